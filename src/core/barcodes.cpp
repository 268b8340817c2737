/*
 * Resolves a code to the goods item and unit it stands for, or checks that no item holds it. Both
 * do so through one UNION query over base barcodes, unit barcodes and goods codes, each branch
 * ranked. barcodeOwner takes the first row; isBarcodeFree looks at every row.
 */
#include "core/barcodes.h"

#include "core/sql.h"

namespace qv {

namespace {

// Every holder of the code, most specific first. The partial unique indexes
// carry the condition "BarCode IS NOT NULL AND BarCode <> ''": repeating it
// lets both engines use them.
QSqlQuery holders(const QSqlDatabase& db, const QString& code) {
    // ORDER BY 4 sorts on Rank, so a base barcode beats a unit barcode, which beats a goods code.
    // Each branch gets its own parameter name carrying the same code.
    return runSql(db,
                  "SELECT Goods_no, '' AS Unit_name, 1.0 AS Factor, 1 AS Rank FROM goods"
                  " WHERE BarCode = :code1 AND BarCode IS NOT NULL AND BarCode <> ''"
                  " UNION ALL SELECT Goods_no, Unit_name, Factor, 2 AS Rank FROM GoodsUnit"
                  " WHERE BarCode = :code2 AND BarCode IS NOT NULL AND BarCode <> ''"
                  " UNION ALL SELECT Goods_no, '' AS Unit_name, 1.0 AS Factor, 3 AS Rank FROM goods"
                  " WHERE Goods_no = :code3 ORDER BY 4",
                  {{"code1", code}, {"code2", code}, {"code3", code}});
}

} // namespace

std::optional<BarcodeOwner> barcodeOwner(const QSqlDatabase& db, const QString& code) {
    const QString trimmed = code.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    QSqlQuery rows = holders(db, trimmed);
    if (!rows.next())
        return std::nullopt;
    const double factor = rows.value("Factor").toDouble();
    return BarcodeOwner{rows.value("Goods_no").toString(), rows.value("Unit_name").toString(),
                        factor > 0 ? factor : 1.0};
}

bool isBarcodeFree(const QSqlDatabase& db, const QString& code, const QString& exceptGoodsNo) {
    const QString trimmed = code.trimmed();
    if (trimmed.isEmpty())
        return true;
    QSqlQuery rows = holders(db, trimmed);
    // Any holder other than exceptGoodsNo makes the code taken. With exceptGoodsNo empty, every
    // holder counts.
    while (rows.next())
        if (rows.value("Goods_no").toString() != exceptGoodsNo)
            return false;
    return true;
}

} // namespace qv
