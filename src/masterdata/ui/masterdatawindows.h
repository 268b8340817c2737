#pragma once

namespace qv {

// Registers the master-data windows under the main window's keys: the frame
// for every definition (TFrmGoods, TFrmCust, TFrmUnit, ...), the operators
// window TFrmUsers and the company window TFrmDanWei.
void registerMasterDataWindows();

} // namespace qv
