/*
 * Produces goods labels. A list of requests says which goods to label, in which unit and how many
 * copies. Requests come either from a list of goods numbers (the base unit with one copy, each
 * further unit with none) or from a receipt bill (one per line, with copies from the line's
 * quantity). goodsLabelData turns the requests into one detail row per copy, and
 * defaultLabelTemplate lays out a single label as the detail band of a label sheet. Catalogue
 * loads the goods and unit rows for a whole list of codes in two queries, and both the request
 * builders and goodsLabelData look up names, units, prices and barcodes in it.
 */
#include "printing/labelprint.h"

#include "core/sql.h"
#include "printing/billprint.h"

#include <QHash>
#include <cmath>

namespace qv::layout {

namespace {

struct GoodsRow {
    QString name;
    QString spec;
    QString unit;
    double price = 0;
    QString barcode;
};

struct UnitRow {
    QString name;
    double factor = 1;
    QString barcode;
    QVariant outPrice; // null: the base price × factor
};

// Builds placeholders ":g0, :g1, …" and binds each code to one of them, so the codes reach the IN
// list as parameters; the same params serve both queries.
QString inList(const QStringList& codes, SqlParams& params) {
    QStringList marks;
    for (qsizetype i = 0; i < codes.size(); ++i) {
        marks << QStringLiteral(":g%1").arg(i);
        params.insert(QStringLiteral("g%1").arg(i), codes[i]);
    }
    return marks.join(QStringLiteral(", "));
}

// The goods and their further units, two statements for the whole list.
struct Catalogue {
    QHash<QString, GoodsRow> goods;
    QHash<QString, QList<UnitRow>> units;

    Catalogue(const QSqlDatabase& db, QStringList codes) {
        // Each code is bound only once. An empty list runs no query and leaves both maps empty.
        codes.removeDuplicates();
        if (codes.isEmpty())
            return;
        SqlParams params;
        const QString list = inList(codes, params);
        QSqlQuery g = runSql(db,
                             "SELECT Goods_no, Goods_name, UnitSpec, Unit_name, Price, BarCode FROM goods "
                             "WHERE Goods_no IN (" +
                                 list + ")",
                             params);
        while (g.next())
            goods.insert(g.value(0).toString(),
                         {g.value(1).toString(), g.value(2).toString(), g.value(3).toString(),
                          g.value(4).toDouble(), g.value(5).toString()});
        QSqlQuery u = runSql(
            db,
            "SELECT Goods_no, Unit_name, Factor, BarCode, OutPrice FROM GoodsUnit WHERE Goods_no IN (" +
                list + ") ORDER BY Goods_no, Factor",
            params);
        // Because of the ORDER BY, each goods' unit list runs from the smallest factor upward.
        while (u.next())
            units[u.value(0).toString()]
                << UnitRow{u.value(1).toString(), u.value(2).toDouble(), u.value(3).toString(), u.value(4)};
    }

    // Returns the first unit with that name, or null when the goods has no further units or none
    // with that name.
    const UnitRow* unit(const QString& goodsNo, const QString& unitName) const {
        const auto found = units.constFind(goodsNo);
        if (found == units.cend())
            return nullptr;
        for (const UnitRow& u : *found)
            if (u.name == unitName)
                return &u;
        return nullptr;
    }
};

FontSpec font(double size, bool bold = false) {
    FontSpec f;
    f.pointSize = size;
    f.bold = bold;
    return f;
}

// For Text the string is the printed text; for every other kind it names a field of "DBPipelineD".
Item item(ItemKind kind, const QString& fieldOrText, double x, double y, double w, double h, FontSpec f,
          HAlign align = HAlign::Left) {
    Item i;
    i.kind = kind;
    i.rect = QRectF(x, y, w, h);
    i.font = f;
    i.align = align;
    if (kind == ItemKind::Text) {
        i.text = fieldOrText;
    } else {
        i.source = QStringLiteral("DBPipelineD");
        i.field = fieldOrText;
    }
    return i;
}

} // namespace

QStringList labelFields() {
    // The order must match the values list built in goodsLabelData.
    return {"Goods_no", "Goods_name", "UnitSpec", "Unit_name", "Factor", "Price", "BarCode", "LabelCode"};
}

QList<LabelRequest> goodsLabelRequests(const QSqlDatabase& db, const QStringList& goodsNos) {
    const Catalogue catalogue(db, goodsNos);
    QList<LabelRequest> requests;
    // Codes with no goods row are skipped. The base unit asks for one label and each further unit
    // for none, so by default only the base label prints.
    for (const QString& code : goodsNos) {
        const auto goods = catalogue.goods.constFind(code);
        if (goods == catalogue.goods.cend())
            continue;
        requests << LabelRequest{code, {}, 1, goods->name, goods->unit};
        for (const UnitRow& unit : catalogue.units.value(code))
            requests << LabelRequest{code, unit.name, 0, goods->name, unit.name};
    }
    return requests;
}

QList<LabelRequest> receiptLabelRequests(const QSqlDatabase& db, const QString& billNo) {
    struct Line {
        QString goodsNo;
        QString unit;
        double qty;
    };
    QList<Line> lines;
    QStringList codes;
    QSqlQuery query = runSql(db,
                             "SELECT Goods_no, Qty, LineUnit, UnitFactor FROM CRBillD WHERE BillNo = :billNo "
                             "ORDER BY Goods_no, Line_ID",
                             {{"billNo", billNo}});
    while (query.next()) {
        // A null or non-positive factor counts as 1. Dividing Qty by the factor gives the quantity
        // in the line's unit, e.g. Qty 30 at factor 12 → 2.5.
        const double factor =
            query.value(3).isNull() || query.value(3).toDouble() <= 0 ? 1 : query.value(3).toDouble();
        lines << Line{query.value(0).toString(), query.value(2).toString(),
                      query.value(1).toDouble() / factor};
        codes << lines.last().goodsNo;
    }
    const Catalogue catalogue(db, codes);
    QList<LabelRequest> requests;
    for (const Line& line : lines) {
        // An unknown goods number gives an empty GoodsRow, so its name and unit are blank.
        const GoodsRow goods = catalogue.goods.value(line.goodsNo);
        // A unit removed since the receipt falls back to the base unit's label.
        const QString unit = catalogue.unit(line.goodsNo, line.unit) ? line.unit : QString();
        // 2.5 boxes need three labels; a rounding crumb (2.0000001) does not.
        const int count = line.qty > 0 ? static_cast<int>(std::ceil(line.qty - 1e-6)) : 0;
        requests << LabelRequest{line.goodsNo, unit, count, goods.name, unit.isEmpty() ? goods.unit : unit};
    }
    return requests;
}

ReportData goodsLabelData(const QSqlDatabase& db, const LoginContext& login,
                          const QList<LabelRequest>& requests) {
    QStringList codes;
    // Only requests that print anything are looked up.
    for (const LabelRequest& r : requests)
        if (r.count > 0)
            codes << r.goodsNo;
    const Catalogue catalogue(db, codes);
    DataSource rows(labelFields());
    for (const LabelRequest& r : requests) {
        const auto goods = catalogue.goods.constFind(r.goodsNo);
        if (r.count <= 0 || goods == catalogue.goods.cend())
            continue;
        QString unitName = goods->unit;
        double factor = 1;
        double price = goods->price;
        QString barcode = goods->barcode;
        // An empty or unknown unit name keeps the base unit's name, factor 1, base price and base
        // barcode.
        if (const UnitRow* unit = r.unitName.isEmpty() ? nullptr : catalogue.unit(r.goodsNo, r.unitName)) {
            unitName = unit->name;
            factor = unit->factor;
            // Without its own OutPrice, a unit costs the base price times its factor, e.g. 2.50 ×
            // 12 = 30.00.
            price = unit->outPrice.isNull() ? goods->price * unit->factor : unit->outPrice.toDouble();
            barcode = unit->barcode;
        }
        const QVariantList values = {
            r.goodsNo, goods->name, goods->spec, unitName,
            factor,    price,       barcode,     barcode.isEmpty() ? r.goodsNo : barcode};
        // One identical row per copy, so the sheet prints count labels of this goods.
        for (int i = 0; i < r.count; ++i)
            rows.addRow(values);
    }
    // The company name goes in as a one-row master source and, below, also as a label.
    DataSource master(QStringList{QStringLiteral("CompanyName")});
    master.addRow({login.CompanyName()});
    ReportData data;
    data.sources.insert(QStringLiteral("DBPipelineM"), master);
    data.sources.insert(QStringLiteral("DBPipelineD"), rows);
    data.labels.insert(kLabelCompanyName, login.CompanyName());
    return data;
}

LayoutTemplate defaultLabelTemplate() {
    LayoutTemplate t;
    t.name = kGoodsLabelTemplate;
    // The common A4 sheet of 24 labels.
    t.page = PageSetup{210, 297, 12.9, 7.25, 7.25, 12.9};
    t.labels = LabelSheet{63.5, 33.9, 3, 8, 2.5, 0};
    // The detail band is exactly one label tall, matching what DesignerModel::setLabels keeps when
    // the sheet changes.
    Band label{BandKind::Detail, t.labels.height, {}};
    label.items << item(ItemKind::Field, "Goods_name", 2, 1.2, 59.5, 5.5, font(10, true));
    label.items << item(ItemKind::Field, "Goods_no", 2, 6.8, 28, 4.5, font(7.5));
    label.items << item(ItemKind::Field, "UnitSpec", 30, 6.8, 31.5, 4.5, font(7.5), HAlign::Right);
    label.items << item(ItemKind::Text, "售价", 2, 11.4, 8, 5.5, font(8));
    Item price = item(ItemKind::Field, "Price", 10, 11.4, 30, 5.5, font(12, true));
    // The price always prints with two decimals and thousands separators.
    price.format.decimals = 2;
    price.format.thousands = true;
    label.items << price;
    Item unit = item(ItemKind::Field, "Unit_name", 40, 11.4, 21.5, 5.5, font(8), HAlign::Right);
    label.items << unit;
    Item barcode = item(ItemKind::Barcode, "LabelCode", 2, 17.2, 59.5, 15.5, font(7), HAlign::Center);
    label.items << barcode;
    t.bands = {label};
    return t;
}

} // namespace qv::layout
