#pragma once

#include <QDialog>
#include <functional>

namespace qv::test {

// Runs action on the next modal dialog that opens (a nested one included),
// from inside its event loop. A dialog the action leaves open fails the test
// and is closed, so a test never hangs.
void onNextModal(std::function<void(QDialog&)> action);

} // namespace qv::test
