#pragma once

#include "core/sqlcondition.h"

#include <optional>

namespace qv {

// The statements behind the goods and partner picks, each a whole statement
// with its bound values (run with runScrollableSql(db, q.text, q.params)).
// Their columns come in the order the grids show them.

// No rows, but the columns, so an empty grid still shows its captions.
SqlCondition emptyGoodsQuery();
// The goods of a category and of every category below it, through the
// closure table GoodsTypeTree, in code order.
SqlCondition goodsOfCategoryQuery(const QString& goodsTypeNo);
// "过滤": goods whose code contains the code box's text, or when that is
// blank, whose name contains the name box's text; nothing when both are
// blank (the list stays as it is).
std::optional<SqlCondition> goodsFilterQuery(const QString& name, const QString& code);

// The same for customers (table Cust) and suppliers (table GongYing), with
// the area's name beside its code.
SqlCondition emptyPartnerQuery(const QString& table);
// The partners of an area and of every area below it, through AreaTree.
SqlCondition partnersOfAreaQuery(const QString& table, const QString& areaNo);
// "过滤": of the boxes code, name, telephone the last one that is not blank
// decides; nothing when all are blank.
std::optional<SqlCondition> partnerFilterQuery(const QString& table, const QString& code, const QString& name,
                                               const QString& telephone);

} // namespace qv
