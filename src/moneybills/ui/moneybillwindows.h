#pragma once

namespace qv {

// Registers the receipt and payment windows, their query twins and the two
// opening-balance windows with the main window.
void registerMoneyBillWindows();

} // namespace qv
