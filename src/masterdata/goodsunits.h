#pragma once

#include <QHash>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <optional>

namespace qv {

// A further unit of a goods item: how many base units one holds, its own
// barcode and, optionally, its own prices.
struct GoodsUnit {
    QString name;
    double factor = 1;
    QString barcode;
    std::optional<double> inPrice;  // purchase price of one of the unit
    std::optional<double> outPrice; // sale price of one of the unit

    bool operator==(const GoodsUnit&) const = default;
};

// A further unit as typed into the goods window's grid.
struct TypedUnit {
    QString name, factor, barcode, inPrice, outPrice;
    bool operator==(const TypedUnit&) const = default;
};
TypedUnit typedUnit(const GoodsUnit& unit);
// The units typed, parsed; the problem in the operator's words when a
// number is not one (units is then incomplete).
QString parseTypedUnits(const QList<TypedUnit>& typed, QList<GoodsUnit>& units);

// The further units of a goods item, largest first.
QList<GoodsUnit> goodsUnits(const QSqlDatabase& db, const QString& goodsNo);
// Every goods item's further units, largest first: one query for a report run.
QHash<QString, QList<GoodsUnit>> allGoodsUnits(const QSqlDatabase& db);
// nullptr when the item has no further unit of that name.
const GoodsUnit* findUnit(const QList<GoodsUnit>& units, const QString& name);

// A base quantity in the larger units: "3箱5瓶" (largest unit first, the rest
// in the base unit, a leading minus for a negative quantity). Empty when the
// item has no unit larger than its base unit or the quantity is 0.
QString auxiliaryQtyText(double baseQty, const QString& baseUnit, const QList<GoodsUnit>& units);

// What is wrong with the units a goods item is to be saved with, in the
// words shown to the operator; empty when they may be saved. Checks names,
// factors and that every barcode (the base unit's included) is held by no
// other goods item and appears once among the item's own.
QString unitsProblem(const QSqlDatabase& db, const QString& goodsNo, const QString& baseUnit,
                     const QString& baseBarcode, const QList<GoodsUnit>& units);

// A unit whose factor changes or which is removed while a posted bill line
// uses it: the refusal; empty when the change may be saved.
QString unitChangeRefusal(const QSqlDatabase& db, const QString& goodsNo, const QList<GoodsUnit>& stored,
                          const QList<GoodsUnit>& wanted);

// Replaces the item's further units; runs inside the caller's transaction.
void writeGoodsUnits(const QSqlDatabase& db, const QString& goodsNo, const QList<GoodsUnit>& units);

} // namespace qv
