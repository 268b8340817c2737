#include "reports/reportrows.h"

#include "core/money.h"

#include <QDate>

namespace qv {

namespace {

double number(const QVariant& v, double empty = 0) {
    return v.isNull() || !v.isValid() ? empty : v.toDouble();
}

QVariant at(const QVariantList& row, int i) {
    return i < 0 ? QVariant() : row.value(i);
}

} // namespace

ReportRowComputer::ReportRowComputer(const ReportDef& def, Lookups& lookups, const QSqlRecord& fields)
    : def_(def), lookups_(lookups), namesSeen_(def.columns.size()) {
    // Where each value comes from, found once.
    bool auxiliary = false;
    for (const ReportColumn& c : def_.columns) {
        const bool fromOther = c.compute == Compute::Name || c.compute == Compute::AuxiliaryQty;
        source_ << fields.indexOf(fromOther ? c.from : c.column.field);
        auxiliary = auxiliary || c.compute == Compute::AuxiliaryQty;
    }
    if (auxiliary)
        units_ = allGoodsUnits(lookups_.database());
    goodsAt_ = fields.indexOf(QStringLiteral("Goods_no"));
    qtyAt_ = fields.indexOf(QStringLiteral("Qty"));
    priceAt_ = fields.indexOf(QStringLiteral("Price"));
    discountAt_ = fields.indexOf(QStringLiteral("ZheKou"));
    amountAt_ = fields.indexOf(QStringLiteral("Amt"));
}

void ReportRowComputer::compute(const QList<QVariantList>& rows, QList<QVariantList>& out,
                                QHash<int, double>& exactSums) {
    for (const QVariantList& row : rows) {
        std::optional<GoodsColumns> goods;
        if (goodsAt_ >= 0) {
            const QString code = row.value(goodsAt_).toString();
            auto found = goodsSeen_.constFind(code);
            if (found == goodsSeen_.constEnd())
                found = goodsSeen_.insert(code, lookups_.goodsColumns(code));
            goods = *found;
        }
        QVariantList cells;
        cells.reserve(def_.columns.size());
        for (int col = 0; col < def_.columns.size(); ++col) {
            const ReportColumn& c = def_.columns[col];
            QVariant v;
            switch (c.compute) {
            case Compute::None:
                v = at(row, source_[col]);
                if (c.total == Total::MoneyOfExact)
                    exactSums[col] += number(v);
                if (v.isNull())
                    v = QVariant();
                else if (c.column.format == CellFormat::Money)
                    v = roundMoney(v.toDouble());
                else if (isNumeric(c.column.format))
                    v = v.toDouble();
                else if (c.column.format == CellFormat::Date)
                    v = v.typeId() == QMetaType::QString
                            ? QVariant(QDate::fromString(v.toString(), Qt::ISODate))
                            : QVariant(v.toDate());
                else
                    v = v.toString();
                break;
            case Compute::GoodsName:
                v = goods ? goods->name : QString();
                break;
            case Compute::GoodsUnit:
                v = goods ? goods->unitName : QString();
                break;
            case Compute::GoodsSpec:
                v = goods ? goods->unitSpec : QString();
                break;
            case Compute::Name: {
                const QString code = at(row, source_[col]).toString();
                QHash<QString, QString>& seen = namesSeen_[col];
                auto found = seen.constFind(code);
                if (found == seen.constEnd())
                    found = seen.insert(code,
                                        code.trimmed().isEmpty() ? QString() : lookups_.name(c.lookup, code));
                v = *found;
                break;
            }
            case Compute::LineAmount:
                v = tradeLineAmount(number(at(row, qtyAt_)), number(at(row, priceAt_)),
                                    number(at(row, discountAt_), 1));
                break;
            case Compute::AuxiliaryQty: {
                const auto found =
                    goodsAt_ >= 0 ? units_.constFind(row.value(goodsAt_).toString()) : units_.constEnd();
                if (found != units_.constEnd() && goods)
                    v = auxiliaryQtyText(number(at(row, source_[col])), goods->unitName, *found);
                else
                    v = QString();
                break;
            }
            case Compute::AveragePrice: {
                const double qty = number(at(row, qtyAt_));
                if (qty != 0)
                    v = roundMoney(roundMoney(number(at(row, amountAt_))) / qty);
                break;
            }
            }
            cells << v;
        }
        out << cells;
    }
}

} // namespace qv
