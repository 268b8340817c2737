#pragma once

namespace qv {

// Registers the two analyses and the two document searches with the main window.
void registerAnalysisWindows();

} // namespace qv
