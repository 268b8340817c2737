#pragma once

namespace qv {

// Registers every window the main window can open (core/ui/windowregistry.h).
void registerAllWindows();

} // namespace qv
