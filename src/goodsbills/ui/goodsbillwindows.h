#pragma once

namespace qv {

// Registers the ten bill windows (TFrmCGJHBill … TFrmHPTJBill) and the eight
// query windows (TFrmCGJHBillCX … TFrmDBBillCX) with the window registry.
void registerGoodsBillWindows();

} // namespace qv
