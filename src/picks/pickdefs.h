#pragma once

#include "core/billtypes.h"
#include "core/datatable.h"

#include <QList>
#include <QString>

namespace qv {

enum class PickKind {
    Goods,
    GoodsWithPrice,
    GoodsType,
    Stock,
    Salesman,
    Employee,
    Unit,
    Cust,
    Area,
    Supplier,
    PayMethod,
};

// The four dialog designs the picks share.
enum class PickDesign {
    List,    // a grid; a double click on a row confirms
    Tree,    // a tree over parent links; double click or "确定" confirms
    Partner, // area tree, partner grid and three filter boxes
    Goods,   // category tree, goods grid and two filter boxes
};

// A column a pick dialog shows: the field, its caption and a width in
// characters of the digit '0' (the dialog widens a column whose caption
// needs more).
using PickColumn = TableColumn;

struct PickDef {
    PickKind kind = PickKind::Goods;
    QString dialogName; // object name of the dialog window
    QString caption;
    PickDesign design = PickDesign::List;
    QString sql;         // the rows offered (List and Tree designs)
    QString keyColumn;   // the code of a row
    QString valueColumn; // what the pick writes into the target
    QList<PickColumn> columns;
    // Tree design: the node's name and its parent link.
    QString nameColumn;
    QString parentColumn;
    // Partner design: Cust or GongYing.
    QString partnerTable;
    // Goods design: whether "添加到单据" and "取消" are offered.
    bool withPrices = false;
};

const PickDef& pickDef(PickKind kind);

// The pick that chooses a partner of that kind; throws for PartnerKind::None.
PickKind partnerPickKind(PartnerKind kind);

// Columns of the trees inside the partner and goods picks, and of their grids.
const QList<PickColumn>& areaTreeColumns();
const QList<PickColumn>& goodsTypeTreeColumns();
const QList<PickColumn>& goodsGridColumns();
QList<PickColumn> partnerGridColumns(bool supplier);

} // namespace qv
