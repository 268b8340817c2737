/*
 * Handles a goods item's further units: converts them between the grid's text rows and GoodsUnit
 * values, reads them from GoodsUnit, checks them and writes them back. A save is expected to run
 * parseTypedUnits, then unitsProblem, then unitChangeRefusal, and only then writeGoodsUnits inside
 * the caller's transaction. Each check returns the first problem as operator text, and an empty
 * string means it passed. auxiliaryQtyText is separate from this chain: it uses the units to show
 * a base quantity in larger units.
 */
#include "masterdata/goodsunits.h"

#include "core/billguard.h"
#include "core/money.h"
#include "core/numberinput.h"
#include "core/sql.h"
#include "core/barcodes.h"

#include <QSet>
#include <algorithm>
#include <cmath>
#include <tuple>

namespace qv {

namespace {

// A SQL NULL becomes an empty optional, never 0.
std::optional<double> optionalNumber(const QVariant& value) {
    return value.isNull() ? std::nullopt : std::optional<double>(value.toDouble());
}

// An empty optional binds as a NULL typed as double.
QVariant nullable(const std::optional<double>& value) {
    return value ? QVariant(*value) : QVariant(QMetaType::fromType<double>());
}

// Builds the unit in GoodsUnit's member order: name, factor, barcode, in price, out price. A NULL
// factor reads as 0.
GoodsUnit unitOf(const QSqlQuery& row) {
    return {row.value("Unit_name").toString(), row.value("Factor").toDouble(),
            row.value("BarCode").toString(), optionalNumber(row.value("InPrice")),
            optionalNumber(row.value("OutPrice"))};
}

// The shared SELECT. Callers append their own WHERE and ORDER BY.
const char* const kUnitColumns =
    "SELECT Goods_no, Unit_name, Factor, BarCode, InPrice, OutPrice FROM GoodsUnit";

} // namespace

// Prices show with 2 decimals, so 3 becomes "3.00", and a missing price shows as empty text. The
// factor uses up to 12 significant digits, so 12 becomes "12" and 0.5 becomes "0.5".
TypedUnit typedUnit(const GoodsUnit& unit) {
    const auto price = [](const std::optional<double>& value) {
        return value ? QString::number(*value, 'f', 2) : QString();
    };
    return {unit.name, QString::number(unit.factor, 'g', 12), unit.barcode, price(unit.inPrice),
            price(unit.outPrice)};
}

// units is cleared first and holds only the rows before a failing one. Names and barcodes are
// trimmed. The factor must parse. An empty price stays absent, and any other price must be a
// non-negative number that fits the money column; it is then rounded to the column scale.
QString parseTypedUnits(const QList<TypedUnit>& typed, QList<GoodsUnit>& units) {
    units.clear();
    for (const TypedUnit& row : typed) {
        GoodsUnit unit;
        unit.name = row.name.trimmed();
        unit.barcode = row.barcode.trimmed();
        const TypedNumber factor = parseTypedNumber(row.factor);
        if (!factor.ok())
            return QStringLiteral("单位“%1”的换算必须是数字！").arg(unit.name);
        unit.factor = factor.value;
        // Both prices go through the same checks. Each tuple points at the member it fills.
        for (const auto& [text, target, caption] :
             {std::tuple{row.inPrice, &unit.inPrice, QStringLiteral("进价")},
              std::tuple{row.outPrice, &unit.outPrice, QStringLiteral("售价")}}) {
            const TypedNumber price = parseTypedNumber(text);
            if (price.status == TypedNumber::Status::Empty)
                continue;
            if (!price.ok() || price.value < 0 || !fitsMoneyColumn(price.value))
                return QStringLiteral("单位“%1”的%2必须是不小于0的数字！").arg(unit.name, caption);
            *target = roundToColumnScale(price.value);
        }
        units << unit;
    }
    return {};
}

QList<GoodsUnit> goodsUnits(const QSqlDatabase& db, const QString& goodsNo) {
    QSqlQuery rows = runSql(
        db, QString::fromLatin1(kUnitColumns) + " WHERE Goods_no = :goodsNo ORDER BY Factor DESC, Unit_name",
        {{"goodsNo", goodsNo}});
    QList<GoodsUnit> units;
    while (rows.next())
        units << unitOf(rows);
    return units;
}

// A single query grouped by goods code. Because rows come ordered by code and then by factor, each
// item's list keeps the same order as in goodsUnits.
QHash<QString, QList<GoodsUnit>> allGoodsUnits(const QSqlDatabase& db) {
    QSqlQuery rows =
        runSql(db, QString::fromLatin1(kUnitColumns) + " ORDER BY Goods_no, Factor DESC, Unit_name");
    QHash<QString, QList<GoodsUnit>> units;
    while (rows.next())
        units[rows.value("Goods_no").toString()] << unitOf(rows);
    return units;
}

// The first exact, case-sensitive name match. The pointer is valid only while the list lives
// unchanged.
const GoodsUnit* findUnit(const QList<GoodsUnit>& units, const QString& name) {
    for (const GoodsUnit& unit : units)
        if (unit.name == name)
            return &unit;
    return nullptr;
}

// Units with a factor of 1 or less are ignored. The rest are used largest first. For example, with
// a box of factor 12, a base quantity of -29 and base unit "pc", 29/12 gives 2 boxes, leaving 5,
// which gives "-2box5pc". With only that box, 5 gives "5pc".
QString auxiliaryQtyText(double baseQty, const QString& baseUnit, const QList<GoodsUnit>& units) {
    QList<GoodsUnit> larger;
    for (const GoodsUnit& unit : units)
        if (unit.factor > 1)
            larger << unit;
    if (larger.isEmpty() || baseQty == 0)
        return {};
    std::sort(larger.begin(), larger.end(),
              [](const GoodsUnit& a, const GoodsUnit& b) { return a.factor > b.factor; });
    // Quantities are held at their precision; a rest below it is no rest.
    const double epsilon = 1e-9;
    double rest = std::fabs(baseQty);
    QString text;
    for (const GoodsUnit& unit : larger) {
        // Without epsilon, a quotient just under a whole number, such as 1.9999999999, would count
        // one unit too few.
        const double count = std::floor(rest / unit.factor + epsilon);
        if (count < 1)
            continue;
        text += QString::number(count, 'f', 0) + unit.name;
        // Keeps rounding after the subtraction from leaving a tiny negative rest.
        rest = std::max(0.0, rest - count * unit.factor);
    }
    if (rest > epsilon)
        text += QString::number(rest, 'g', 12) + baseUnit;
    // Reached only when the quantity is within epsilon of zero and no larger unit was counted.
    if (text.isEmpty())
        return {};
    return baseQty < 0 ? u'-' + text : text;
}

// The widths of GoodsUnit.Unit_name and of the barcode columns: a longer
// text would fail on the server's column instead of with a message.
constexpr int kUnitNameWidth = 20;
constexpr int kBarcodeWidth = 30;

// Returns the first problem found. The base barcode is checked first, under the base unit's name,
// and then each further unit: name, width, clash with the base unit, duplicate name and factor,
// and then its barcode. The barcodes set is shared across all calls, so the base barcode and every
// unit barcode must differ from each other.
QString unitsProblem(const QSqlDatabase& db, const QString& goodsNo, const QString& baseUnit,
                     const QString& baseBarcode, const QList<GoodsUnit>& units) {
    QSet<QString> names;
    QSet<QString> barcodes;
    const auto checkBarcode = [&](const QString& code, const QString& unitName) -> QString {
        if (code.isEmpty())
            return {};
        if (code.size() > kBarcodeWidth)
            return QStringLiteral("条码“%1”超过%2个字符！").arg(code).arg(kBarcodeWidth);
        if (code.contains(u'*'))
            return QStringLiteral("单位“%1”的条码“%2”不能含有“*”！").arg(unitName, code);
        // Only a further unit's barcode may not equal the goods code. The base unit's barcode may.
        if (barcodes.contains(code) || (!unitName.isEmpty() && unitName != baseUnit && code == goodsNo))
            return QStringLiteral("条码“%1”在本货品中重复！").arg(code);
        barcodes.insert(code);
        // The database check comes last, after the cheaper checks within the item.
        if (!isBarcodeFree(db, code, goodsNo))
            return QStringLiteral("条码“%1”已被其他货品使用！").arg(code);
        return {};
    };
    if (QString problem = checkBarcode(baseBarcode.trimmed(), baseUnit); !problem.isEmpty())
        return problem;
    for (const GoodsUnit& unit : units) {
        const QString name = unit.name.trimmed();
        if (name.isEmpty())
            return QStringLiteral("单位名称不能为空！");
        if (name.size() > kUnitNameWidth)
            return QStringLiteral("单位名称“%1”超过%2个字符！").arg(name).arg(kUnitNameWidth);
        if (name == baseUnit.trimmed())
            return QStringLiteral("单位“%1”与基本单位相同！").arg(name);
        if (names.contains(name))
            return QStringLiteral("单位“%1”重复！").arg(name);
        names.insert(name);
        // A factor of 1 is refused along with non-positive and non-finite ones. A factor between 0
        // and 1 passes.
        if (!std::isfinite(unit.factor) || unit.factor <= 0 || unit.factor == 1)
            return QStringLiteral("单位“%1”的换算必须大于0且不等于1！").arg(name);
        if (QString problem = checkBarcode(unit.barcode.trimmed(), name); !problem.isEmpty())
            return problem;
    }
    return {};
}

// Only stored units that are gone from wanted, or whose factor differs exactly, are checked. New
// units and changes to barcode or price alone always pass. A unit counts as used when any posted
// bill line of this goods has it as its line unit. The query's single row makes the scalar valid.
QString unitChangeRefusal(const QSqlDatabase& db, const QString& goodsNo, const QList<GoodsUnit>& stored,
                          const QList<GoodsUnit>& wanted) {
    for (const GoodsUnit& unit : stored) {
        const GoodsUnit* kept = findUnit(wanted, unit.name);
        if (kept && kept->factor == unit.factor)
            continue;
        const bool used =
            sqlScalar(db,
                      "SELECT 1 FROM CRBillD D JOIN CRBillM M ON M.BillNo = D.BillNo"
                      " WHERE D.Goods_no = :goodsNo AND D.LineUnit = :unit AND M.PostFlag = :posted LIMIT 1",
                      {{"goodsNo", goodsNo}, {"unit", unit.name}, {"posted", kPostedFlag}})
                .isValid();
        if (used)
            return QStringLiteral("单位“%1”已有记帐单据使用，不能%2！")
                .arg(unit.name, kept ? QStringLiteral("修改换算") : QStringLiteral("删除"));
    }
    return {};
}

// Delete-then-insert, so an empty list leaves the item with no further units. Names are trimmed,
// and an empty barcode is stored as a NULL string. There is no transaction of its own.
void writeGoodsUnits(const QSqlDatabase& db, const QString& goodsNo, const QList<GoodsUnit>& units) {
    runSql(db, "DELETE FROM GoodsUnit WHERE Goods_no = :goodsNo", {{"goodsNo", goodsNo}});
    for (const GoodsUnit& unit : units) {
        const QString barcode = unit.barcode.trimmed();
        runSql(db,
               "INSERT INTO GoodsUnit (Goods_no, Unit_name, Factor, BarCode, InPrice, OutPrice)"
               " VALUES (:goodsNo, :name, :factor, :barcode, :inPrice, :outPrice)",
               {{"goodsNo", goodsNo},
                {"name", unit.name.trimmed()},
                {"factor", unit.factor},
                {"barcode", barcode.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(barcode)},
                {"inPrice", nullable(unit.inPrice)},
                {"outPrice", nullable(unit.outPrice)}});
    }
}

} // namespace qv
