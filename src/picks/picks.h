#pragma once

#include "picks/pickdefs.h"
#include "picks/picktarget.h"
#include "picks/pickui.h"

namespace qv {

class DmData;

// The pick routines: each shows its dialog modally and, when it is closed
// with OK, writes the code of the chosen row into a column of the target.
// OK with no current row (an empty list) cancels the target's pending row;
// any other way of closing changes nothing. Each returns true when it wrote
// a code.
//
// The routines work on the shared connection of the data module. A window
// that needs them is given the program's Picks (built on WidgetPickUi).
class Picks {
public:
    Picks(DmData& data, PickUi& ui) : data_(data), ui_(ui) {}

    bool PickGoods(PickTarget& target, const QString& column) {
        return pick(PickKind::Goods, target, column);
    }
    bool PickGoodsType(PickTarget& target, const QString& column) {
        return pick(PickKind::GoodsType, target, column);
    }
    bool PickStock(PickTarget& target, const QString& column) {
        return pick(PickKind::Stock, target, column);
    }
    bool PickSalesman(PickTarget& target, const QString& column) {
        return pick(PickKind::Salesman, target, column);
    }
    bool PickEmployee(PickTarget& target, const QString& column) {
        return pick(PickKind::Employee, target, column);
    }
    // Writes the unit's name, which is what goods keep.
    bool PickUnit(PickTarget& target, const QString& column) { return pick(PickKind::Unit, target, column); }
    bool PickCust(PickTarget& target, const QString& column) { return pick(PickKind::Cust, target, column); }
    bool PickArea(PickTarget& target, const QString& column) { return pick(PickKind::Area, target, column); }
    bool PickSupplier(PickTarget& target, const QString& column) {
        return pick(PickKind::Supplier, target, column);
    }
    bool PickPayMethod(PickTarget& target, const QString& column) {
        return pick(PickKind::PayMethod, target, column);
    }

    // The goods pick of the bill lines: on OK writes the goods' code, price
    // and average cost into the three columns of the current line.
    // "添加到单据" writes them into the current line, saves it and appends a
    // new line, and the dialog stays open for the next goods item.
    bool PickGoodsWithPrice(BillLineTarget& target, const QString& goodsColumn, const QString& priceColumn,
                            const QString& avgPriceColumn);

    bool pick(PickKind kind, PickTarget& target, const QString& column);

    DmData& data() { return data_; }
    PickUi& ui() { return ui_; }

private:
    DmData& data_;
    PickUi& ui_;
};

} // namespace qv
