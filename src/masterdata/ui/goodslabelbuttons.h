#pragma once

namespace qv {

struct AppContext;
class MasterWindow;

// The goods window's "打印标签" (the chosen goods in all their units, a
// number of labels each) and "生成条码" (in-store EAN-13 numbers for the
// chosen goods and units that have no barcode). The list lets several rows
// be chosen for them. Called once the window is built.
void addGoodsLabelButtons(MasterWindow& window, AppContext& context);

} // namespace qv
