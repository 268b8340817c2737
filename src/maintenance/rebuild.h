#pragma once

#include "core/dialogs.h"
#include "core/dmdata.h"

namespace qv {

// The choices of "系统数据重建": true keeps ("保留", the default) the
// master data of that kind, false empties it ("不保留"). Kept orders lose
// what executed them: their executed quantities return to 0.
struct RebuildChoices {
    bool keepAreas = true;
    bool keepCustomers = true;
    bool keepGoodsTypes = true;
    bool keepGoods = true;
    bool keepSuppliers = true;
    bool keepOrders = true;
};

// "开始重建": after the question and a backup of the current data, every bill
// with its lines (the orders too, unless kept) and every ledger row goes, the
// goods' stock figures return to 0, and the chosen master data is emptied,
// all in one transaction. Orders are only kept with the goods and partners
// they name; a customer's own prices go with the customer or the goods.
// Operators, units, warehouses, salesmen, employees, settlement methods and
// the company stay, the company without its closing date (a second question
// asks for that when one is set). Returns whether it rebuilt.
bool rebuildSystemData(DmData& data, Dialogs& dialogs, const RebuildChoices& choices);

} // namespace qv
