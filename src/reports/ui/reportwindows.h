#pragma once

namespace qv {

// Registers the detail lists and summaries with the main window.
void registerReportWindows();

} // namespace qv
