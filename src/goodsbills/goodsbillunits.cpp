// The units of the bill lines, and scanning goods into the bill: a scan
// resolves to a goods item in one of its units and counts up its line.

#include "core/numberinput.h"
#include "goodsbills/billstore.h"
#include "goodsbills/goodsbillcontroller.h"
#include "core/barcodes.h"
#include "masterdata/goodsunits.h"

namespace qv {

namespace {

const QString kGoodsNo = QStringLiteral("Goods_no");
const QString kLineUnit = QStringLiteral("LineUnit");
const QString kUnitFactor = QStringLiteral("UnitFactor");

QVariant unitValue(const QString& unit) {
    return unit.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(unit);
}

// The unit's own price on a bill with this partner: what is bought is bought
// at the purchase price, what is sold at the sale price.
std::optional<double> ownPrice(const GoodsUnit* unit, PartnerKind partner) {
    if (!unit)
        return std::nullopt;
    if (partner == PartnerKind::Customer)
        return unit->outPrice;
    if (partner == PartnerKind::Supplier)
        return unit->inPrice;
    return std::nullopt;
}

} // namespace

double GoodsBillController::unitFactor(int row) const {
    const QVariant factor = lines_.at(row).value(kUnitFactor);
    return factor.isNull() || factor.toDouble() <= 0 ? 1.0 : factor.toDouble();
}

QString GoodsBillController::unitName(int row) const {
    const QString unit = lines_.at(row).value(kLineUnit).toString();
    return unit.isEmpty() ? goodsOf(row).unitName : unit;
}

QStringList GoodsBillController::unitChoices(int row) const {
    if (row < 0 || row >= lineCount())
        return {};
    const QString goodsNo = lines_.at(row).value(kGoodsNo).toString();
    if (goodsNo.isEmpty())
        return {};
    QStringList names = {goodsOf(row).unitName};
    for (const GoodsUnit& unit : goodsUnits(mainDb(), goodsNo))
        names << unit.name;
    return names;
}

bool GoodsBillController::setLineUnit(int row, const QString& name) {
    const QString goodsNo = lines_.at(row).value(kGoodsNo).toString();
    if (goodsNo.isEmpty()) {
        dialogs_.ShowWarning(QStringLiteral("请先输入货品编码，再选择单位！"));
        return false;
    }
    const QString wanted = name.trimmed();
    const QString baseUnit = goodsOf(row).unitName;
    const QList<GoodsUnit> units = goodsUnits(mainDb(), goodsNo);
    const bool toBase = wanted.isEmpty() || wanted == baseUnit;
    const GoodsUnit* unit = toBase ? nullptr : findUnit(units, wanted);
    if (!toBase && !unit) {
        dialogs_.ShowWarning(QStringLiteral("货品“%1”没有单位“%2”！").arg(goodsNo, wanted));
        return false;
    }
    const QString before = lines_.at(row).value(kLineUnit).toString();
    if (before == (unit ? unit->name : QString()))
        return true;
    const double oldFactor = unitFactor(row);
    const double newFactor = unit ? unit->factor : 1.0;
    const PartnerKind partner = type_.partner();
    const bool ownBefore = ownPrice(findUnit(units, before), partner).has_value();
    writeLineValue(row, kLineUnit, unitValue(unit ? unit->name : QString()));
    writeLineValue(row, kUnitFactor, newFactor);
    // The quantity typed stays as typed, now counted in the new unit; the
    // book quantity of a stock-taking line is the warehouse's and stays.
    for (const QString& field : {QStringLiteral("Qty"), QStringLiteral("ShiJiQty")}) {
        const QVariant stored = lines_.at(row).value(field);
        if (!stored.isNull() && type_.columnOf(field) >= 0 &&
            type_.columns.at(type_.columnOf(field)).kind == LineColumnKind::Quantity)
            writeLineValue(row, field, stored.toDouble() / oldFactor * newFactor);
    }
    // A price per base unit is the same price in any unit; only a unit's own
    // price replaces it, and leaving such a unit goes back to the usual price.
    if (ownPrice(unit, partner))
        applyUnitPrice(row);
    else if (ownBefore)
        fillLine(row);
    return true;
}

void GoodsBillController::applyUnitPrice(int row) {
    if (row < 0 || row >= lineCount() || type_.columnOf(QStringLiteral("Price")) < 0)
        return;
    const QString unitName = lines_.at(row).value(kLineUnit).toString();
    if (unitName.isEmpty())
        return;
    const QList<GoodsUnit> units = goodsUnits(mainDb(), lines_.at(row).value(kGoodsNo).toString());
    const GoodsUnit* unit = findUnit(units, unitName);
    // Unrounded per base unit, so that the amount in the unit is exact to the cent.
    if (const std::optional<double> price = ownPrice(unit, type_.partner()))
        writeLineValue(row, QStringLiteral("Price"), *price / unit->factor);
}

int GoodsBillController::scanTarget(const QString& goodsNo, const QString& unit) const {
    // A stock-taking line holds the goods' book quantity: one line per goods
    // item, counted up in whichever unit is scanned.
    const bool anyUnit = type_.repeatScan == RepeatScan::AddOneToCounted;
    for (int i = 0; i < lineCount(); ++i)
        if (lines_.at(i).value(kGoodsNo).toString() == goodsNo &&
            (anyUnit || lines_.at(i).value(kLineUnit).toString() == unit))
            return i;
    return -1;
}

bool GoodsBillController::scanBarcode(const QString& text) {
    if (!editing_ || mode_ != Mode::Editor)
        return false;
    if (type_.hasWarehouse() && stockName().isEmpty()) {
        dialogs_.ShowWarning(QStringLiteral("仓库不能为空！"));
        return false;
    }
    QString code = text.trimmed();
    if (code.isEmpty())
        return true;
    double count = 1;
    if (const qsizetype star = code.indexOf(u'*'); star >= 0) {
        const TypedNumber typed = parseTypedNumber(code.left(star));
        if (type_.repeatScan == RepeatScan::SelectLine || !typed.ok() || !(typed.value > 0) ||
            typed.value > 1e9) {
            Q_EMIT scanRefused(
                QStringLiteral("“%1”：“*”前应是大于0的数量，没有添加").arg(code.left(star).trimmed()));
            return false;
        }
        count = typed.value;
        code = code.mid(star + 1).trimmed();
    }
    const std::optional<BarcodeOwner> owner = barcodeOwner(mainDb(), code);
    if (!owner) {
        Q_EMIT scanRefused(QStringLiteral("条码“%1”不存在，没有添加").arg(code));
        return false;
    }
    finishLine();
    if (!editing_)
        return true;
    const QString unit = type_.hasLineUnits() ? owner->unitName : QString();
    const double factor = unit.isEmpty() ? 1.0 : owner->factor;
    const QString quantity =
        type_.repeatScan == RepeatScan::AddOneToCounted ? QStringLiteral("ShiJiQty") : QStringLiteral("Qty");
    int row = scanTarget(owner->goodsNo, unit);
    if (row >= 0 && type_.repeatScan == RepeatScan::SelectLine) {
        currentLine_ = row;
        Q_EMIT currentLineChanged(row);
        return true;
    }
    if (row >= 0) {
        currentLine_ = row;
        writeLineValue(row, quantity, lines_.at(row).value(quantity).toDouble() + count * factor);
        if (!finishLine())
            return true;
    } else {
        row = appendLine();
        if (row < 0)
            return true;
        writeLineValue(row, kGoodsNo, owner->goodsNo);
        if (!unit.isEmpty()) {
            writeLineValue(row, kLineUnit, unit);
            writeLineValue(row, kUnitFactor, factor);
        }
        // The new price of a price adjustment is typed, not scanned.
        if (type_.repeatScan != RepeatScan::SelectLine)
            writeLineValue(row, quantity, count * factor);
        if (!fillLine(row))
            return false;
        if (!finishLine())
            return true;
    }
    lines_ = billstore::readLines(db_, billNo());
    currentLine_ = scanTarget(owner->goodsNo, unit);
    Q_EMIT linesReset();
    Q_EMIT currentLineChanged(currentLine_);
    return true;
}

} // namespace qv
