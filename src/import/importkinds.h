#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace qv::import {

enum class ImportKind { Goods, GoodsTypes, Customers, Suppliers, OpeningStock, CustPrices };

enum class FieldType {
    Code,          // the row's code: typed, or the next code when blank
    Text,          // text of at most `width` characters
    Name,          // text that must not be empty
    Number,        // a quantity or limit, never negative
    Money,         // a price, never negative, rounded to the cent
    Quantity,      // a quantity that must be above zero
    TreeNode,      // a category or area: its code, or its names from the top, "五金/手动工具"
    Unit,          // a unit's name that the unit table holds
    Warehouse,     // a warehouse's code or name
    ExistingGoods, // the code of a goods item that exists
    ExistingCust,  // the code of a customer that exists
    Barcode,       // a barcode: no other goods item or unit holds it, nor is it another item's code
    Factor,        // base units in one further unit: above 0 and not 1
};

// Goods rows carry further units in groups of columns "单位2/换算2/条码2/进价2/售价2",
// "单位3/…", written into GoodsUnit.
inline constexpr int kFirstUnitGroup = 2;
inline constexpr int kLastUnitGroup = 3;

// One column of an import: the caption its master window shows (the
// template's caption), other captions accepted for it (earlier ones win when
// a file has several), the table column it fills.
struct ImportField {
    QString caption;
    QStringList aliases;
    QString column;
    FieldType type = FieldType::Text;
    int width = 20;
    bool required = false; // the file must have the column
    QString note;          // for the template's "说明" sheet
    QString example;
    QStringList choices = {}; // Text: the values it may hold besides none
    int unitGroup = 0; // 0: a column of the kind's table; else the further unit's number, GoodsUnit's column
};

struct ImportKindDef {
    ImportKind kind;
    QString title; // "货品档案"
    QString table; // empty for opening stock; CustPrice for the customers' own prices
    QString right; // the Users column of the master window; JIzhang for opening stock
    QList<ImportField> fields;
    int codeLength = 6; // of generated codes

    int codeField() const;
    int fieldOf(FieldType type) const;
    int fieldOfColumn(const QString& column) const; // -1 when none
    // The field of a further unit's column ("Factor"), -1 when none.
    int fieldOfUnit(int group, const QString& column) const;
};

const QList<ImportKindDef>& importKinds();
const ImportKindDef& importKind(ImportKind kind);

// A caption as compared: without spaces (full-width too) and a trailing colon,
// case ignored. "货品编码:" and "货品 编码" match "货品编码".
QString captionKey(const QString& caption);

} // namespace qv::import
