/*
 * Converts fetched ledger rows into report rows, column by column, following each column's Compute
 * kind in the definition. The constructor finds once where each column's source field and the
 * goods, quantity, price, discount and amount fields sit in the record. compute then reads cells
 * by those indexes, so every row passed in must share that record's layout. Goods, names and
 * auxiliary units stay cached on the computer across compute calls, so one computer serves one
 * run.
 */
#include "reports/reportrows.h"

#include "core/money.h"

#include <QDate>

namespace qv {

namespace {

// Reads a cell as a number; a null or invalid cell gives the fallback instead, e.g. 1 where a
// caller passes 1 for a missing discount.
double number(const QVariant& v, double empty = 0) {
    return v.isNull() || !v.isValid() ? empty : v.toDouble();
}

} // namespace

// def_ and lookups_ are held by reference, so both must outlive the computer; namesSeen_ and
// lastNames_ get one slot per column, indexed like def.columns.
ReportRowComputer::ReportRowComputer(const ReportDef& def, Lookups& lookups, const QSqlRecord& fields)
    : def_(def), lookups_(lookups), namesSeen_(def.columns.size()), lastNames_(def.columns.size()) {
    // Where each value comes from, found once.
    bool auxiliary = false;
    for (const ReportColumn& c : def_.columns) {
        // Name and AuxiliaryQty columns read the field named in from, the code or quantity they
        // derive from; all others read their own field. A field absent from the record gives -1,
        // which reads as a null cell.
        const bool fromOther = c.compute == Compute::Name || c.compute == Compute::AuxiliaryQty;
        source_ << fields.indexOf(fromOther ? c.from : c.column.field);
        auxiliary = auxiliary || c.compute == Compute::AuxiliaryQty;
    }
    // The units of all goods are read only when some column needs them.
    if (auxiliary)
        units_ = allGoodsUnits(lookups_.database());
    // Fixed fields used by the goods, line amount and average price columns; each stays -1 when
    // the record lacks it.
    goodsAt_ = fields.indexOf(QStringLiteral("Goods_no"));
    qtyAt_ = fields.indexOf(QStringLiteral("Qty"));
    priceAt_ = fields.indexOf(QStringLiteral("Price"));
    discountAt_ = fields.indexOf(QStringLiteral("ZheKou"));
    amountAt_ = fields.indexOf(QStringLiteral("Amt"));
}

void ReportRowComputer::compute(const QList<QVariantList>& rows, QList<QVariantList>& out,
                                QHash<int, double>& exactSums) {
    // at returns a reference, so the out-of-range value must be a static rather than a temporary
    // that would dangle.
    static const QVariant none;
    // A value is read in place: a long list's cells are boxed once, on the
    // way out.
    const auto at = [](const QVariantList& row, int i) -> const QVariant& {
        return i < 0 || i >= row.size() ? none : row.at(i);
    };
    // goods points either here or into goodsSeen_; that hash is only inserted into at the start of
    // a row, so the pointer stays valid for the whole row.
    static const std::optional<GoodsColumns> noGoods;
    for (const QVariantList& row : rows) {
        const std::optional<GoodsColumns>* goods = &noGoods;
        QString goodsNo;
        if (goodsAt_ >= 0) {
            goodsNo = at(row, goodsAt_).toString();
            // A code with no goods is cached too, as an empty optional, so it is looked up only
            // once.
            auto found = goodsSeen_.constFind(goodsNo);
            if (found == goodsSeen_.constEnd())
                found = goodsSeen_.insert(goodsNo, lookups_.goodsColumns(goodsNo));
            goods = &*found;
        }
        QVariantList cells;
        cells.reserve(def_.columns.size());
        for (int col = 0; col < def_.columns.size(); ++col) {
            const ReportColumn& c = def_.columns[col];
            switch (c.compute) {
            case Compute::None: {
                const QVariant& v = at(row, source_[col]);
                // The exact sum takes the raw value before money rounding, so the total is not a
                // sum of rounded cells.
                if (c.total == Total::MoneyOfExact)
                    exactSums[col] += number(v);
                if (v.isNull())
                    cells.emplace_back();
                else if (c.column.format == CellFormat::Money)
                    cells.emplace_back(roundMoney(v.toDouble()));
                else if (isNumeric(c.column.format))
                    cells.emplace_back(v.toDouble());
                else if (c.column.format == CellFormat::Date)
                    cells.emplace_back(v.typeId() == QMetaType::QString
                                           ? QDate::fromString(v.toString(), Qt::ISODate)
                                           : v.toDate());
                else if (v.typeId() == QMetaType::QString)
                    cells.emplace_back(v);
                else
                    cells.emplace_back(v.toString());
                break;
            }
            case Compute::GoodsName:
                cells.emplace_back(*goods ? (*goods)->name : QString());
                break;
            case Compute::GoodsUnit:
                cells.emplace_back(*goods ? (*goods)->unitName : QString());
                break;
            case Compute::GoodsSpec:
                cells.emplace_back(*goods ? (*goods)->unitSpec : QString());
                break;
            case Compute::Name: {
                // Rows come sorted, so a code is mostly the one of the row before.
                const QString code = at(row, source_[col]).toString();
                LastName& last = lastNames_[col];
                // A repeat of the last code skips the hash; a new code goes to this column's
                // cache, and a blank code gets an empty name without a lookup.
                if (!last.known || last.code != code) {
                    QHash<QString, QString>& seen = namesSeen_[col];
                    auto found = seen.constFind(code);
                    if (found == seen.constEnd())
                        found = seen.insert(code, code.trimmed().isEmpty() ? QString()
                                                                           : lookups_.name(c.lookup, code));
                    last = {true, code, *found};
                }
                cells.emplace_back(last.name);
                break;
            }
            case Compute::LineAmount:
                // A missing quantity or price reads as 0 and a missing discount as 1, the full
                // price.
                cells.emplace_back(tradeLineAmount(number(at(row, qtyAt_)), number(at(row, priceAt_)),
                                                   number(at(row, discountAt_), 1)));
                break;
            case Compute::AuxiliaryQty: {
                // Without a goods field no unit list is found; the text needs both the goods'
                // units and its unit name, else the cell is an empty string.
                const auto found = goodsAt_ >= 0 ? units_.constFind(goodsNo) : units_.constEnd();
                if (found != units_.constEnd() && *goods)
                    cells.emplace_back(
                        auxiliaryQtyText(number(at(row, source_[col])), (*goods)->unitName, *found));
                else
                    cells.emplace_back(QString());
                break;
            }
            case Compute::AveragePrice: {
                const double qty = number(at(row, qtyAt_));
                // The amount is rounded, divided by the quantity and rounded again: amount 10 over
                // quantity 4 gives 2.5. A zero quantity leaves the cell null rather than dividing.
                if (qty != 0)
                    cells.emplace_back(roundMoney(roundMoney(number(at(row, amountAt_))) / qty));
                else
                    cells.emplace_back();
                break;
            }
            }
        }
        out.push_back(std::move(cells));
    }
}

} // namespace qv
