#pragma once

#include "core/dialogs.h"
#include "core/dmdata.h"

namespace qv {

// The five choices of "系统数据重建": true keeps ("保留", the default) the
// master data of that kind, false empties it ("不保留").
struct RebuildChoices {
    bool keepAreas = true;
    bool keepCustomers = true;
    bool keepGoodsTypes = true;
    bool keepGoods = true;
    bool keepSuppliers = true;
};

// "开始重建": after the question and a backup of the current data, every bill
// with its lines and every ledger row goes, the goods' stock figures return
// to 0, and the chosen master data is emptied, all in one transaction.
// Operators, units, warehouses, salesmen, employees, settlement methods and
// the company stay, the company without its closing date (a second question
// asks for that when one is set). Returns whether it rebuilt.
bool rebuildSystemData(DmData& data, Dialogs& dialogs, const RebuildChoices& choices);

} // namespace qv
