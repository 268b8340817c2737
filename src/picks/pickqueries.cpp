/*
 * Builds the statements behind the goods and partner picks as SqlCondition text with bound values.
 * statement() joins a select, a where part and an order. The filter queries return nullopt when
 * every box is blank. Open sales order lines, those with a BillNo from 'XD' up to but not
 * including 'XE', reduce KeYongQty by their unexecuted quantity.
 */
#include "picks/pickqueries.h"

#include <stdexcept>

namespace qv {

namespace {

// Text of spaces only counts as blank, so such a box does not filter.
bool isBlank(const QString& text) {
    return text.trimmed().isEmpty();
}

// 可用数量: the stock less what approved, open sales orders still promise,
// summed once per query rather than asked per goods item.
const QString kGoodsSelect = QStringLiteral(
    "SELECT G.Goods_no, G.Goods_name, G.UnitSpec, G.Unit_name, G.StockSum, "
    "G.StockSum - COALESCE(R.Promised, 0) AS KeYongQty, G.AvgPrice, G.Price, G.GoodsType_no FROM goods G"
    " LEFT JOIN (SELECT o.Goods_no, sum(COALESCE(o.Qty, 0) - COALESCE(o.ExecQty, 0)) AS Promised"
    " FROM CRBillD o JOIN CRBillM m ON m.BillNo = o.BillNo"
    " WHERE o.BillNo >= 'XD' AND o.BillNo < 'XE' AND m.PostFlag = '已记帐' AND m.CloseDate IS NULL"
    " AND COALESCE(o.Qty, 0) > COALESCE(o.ExecQty, 0) GROUP BY o.Goods_no) R ON R.Goods_no = G.Goods_no");
const QString kGoodsOrder = QStringLiteral(" ORDER BY G.Goods_no");

// The table name is pasted into the text rather than bound, which is why only the names Cust and
// GongYing are accepted; any other throws std::invalid_argument.
QString partnerSelect(const QString& table) {
    // The table name comes from the pick definitions, never from input.
    if (table != QLatin1String("Cust") && table != QLatin1String("GongYing"))
        throw std::invalid_argument("not a partner table");
    return QStringLiteral(
               "SELECT G.Cust_No, G.Cust_Name, G.LianXR, G.TelNo, G.ShouJiNo, G.ChuanZhen, G.PostNo, "
               "G.AddRess, G.BankName, G.BankAccount, G.TaxNo, G.Remark, G.Email, G.Http, G.Area_no, "
               "A.Area_Name FROM ") +
           table + QStringLiteral(" G LEFT JOIN Area A ON A.Area_no = G.Area_no");
}

const QString kPartnerOrder = QStringLiteral(" ORDER BY G.Cust_No");

// Appends where after the select and then the order, so where must begin with " WHERE " and order
// may be empty.
SqlCondition statement(const QString& select, SqlCondition where, const QString& order) {
    SqlCondition q;
    q.text = select;
    q.append(where);
    q.text += order;
    return q;
}

} // namespace

// "1 = 0" returns no rows but keeps the columns. No order is needed.
SqlCondition emptyGoodsQuery() {
    return statement(kGoodsSelect, SqlCondition{QStringLiteral(" WHERE 1 = 0"), {}}, {});
}

SqlCondition goodsOfCategoryQuery(const QString& goodsTypeNo) {
    // IN rather than a join: a pair stored twice in the closure table must
    // not list its goods twice.
    SqlCondition where;
    where.append(" WHERE G.GoodsType_no IN (SELECT T.Self_no FROM GoodsTypeTree T WHERE T.Indirect_no = %1)",
                 {goodsTypeNo});
    return statement(kGoodsSelect, where, kGoodsOrder);
}

// Only one box is used. Code wins over name, so with both filled, for example code "01" and name
// "bolt", only codes containing "01" are listed.
std::optional<SqlCondition> goodsFilterQuery(const QString& name, const QString& code) {
    SqlCondition where;
    if (!isBlank(code))
        where.appendContains(" WHERE ", "G.Goods_no", code);
    else if (!isBlank(name))
        where.appendContains(" WHERE ", "G.Goods_name", name);
    else
        return std::nullopt;
    return statement(kGoodsSelect, where, kGoodsOrder);
}

SqlCondition emptyPartnerQuery(const QString& table) {
    return statement(partnerSelect(table), SqlCondition{QStringLiteral(" WHERE 1 = 0"), {}}, {});
}

// Same shape as the goods category query, through AreaTree on the partner's Area_no.
SqlCondition partnersOfAreaQuery(const QString& table, const QString& areaNo) {
    SqlCondition where;
    where.append(" WHERE G.Area_no IN (SELECT T.Self_no FROM AreaTree T WHERE T.Indirect_no = %1)", {areaNo});
    return statement(partnerSelect(table), where, kPartnerOrder);
}

// Telephone wins over name, and name over code. With name and telephone both filled, only the
// telephone filters.
std::optional<SqlCondition> partnerFilterQuery(const QString& table, const QString& code, const QString& name,
                                               const QString& telephone) {
    SqlCondition where;
    if (!isBlank(telephone))
        where.appendContains(" WHERE ", "G.TelNo", telephone);
    else if (!isBlank(name))
        where.appendContains(" WHERE ", "G.Cust_Name", name);
    else if (!isBlank(code))
        where.appendContains(" WHERE ", "G.Cust_No", code);
    else
        return std::nullopt;
    return statement(partnerSelect(table), where, kPartnerOrder);
}

} // namespace qv
