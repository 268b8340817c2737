/*
 * Computes EAN-13 check digits and hands out in-store barcodes made of a prefix, a ten-digit
 * sequence and the check digit. assignInStoreBarcodes collects the goods rows and unit rows that
 * still lack a barcode. It asks inStoreNumbersInUse for every thirteen-digit code already taken
 * under the prefix, and nextInStoreNumbers picks that many free numbers. The new numbers are
 * written back inside one transaction.
 */
#include "core/ean13.h"

#include "core/sql.h"

#include <algorithm>

namespace qv {

namespace {

constexpr int kSequenceDigits = 10;

bool allDigits(const QString& text) {
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

QString withCheckDigit(const QString& twelve) {
    return twelve + QChar(u'0' + ean13CheckDigit(twelve));
}

// Holds the codes a list of goods codes binds, as ":g0, :g1, …".
QString boundList(const QStringList& codes, SqlParams& params) {
    // For codes {"A", "B"} this returns ":g0, :g1" and adds g0 = "A" and g1 = "B" to params, so
    // the goods codes reach the IN clause as bound values.
    QStringList marks;
    for (qsizetype i = 0; i < codes.size(); ++i) {
        marks << QStringLiteral(":g%1").arg(i);
        params.insert(QStringLiteral("g%1").arg(i), codes[i]);
    }
    return marks.join(QStringLiteral(", "));
}

} // namespace

int ean13CheckDigit(const QString& twelveDigits) {
    if (twelveDigits.size() != 12 || !allDigits(twelveDigits))
        return -1;
    // Weights alternate 1, 3, 1, … from the first digit. For "200000000001" the sum is 2·1 + 1·3 =
    // 5, so the check digit is (10 − 5) % 10 = 5. The outer % 10 turns a sum ending in 0 into
    // check digit 0 rather than 10.
    int sum = 0;
    for (int i = 0; i < 12; ++i)
        sum += (twelveDigits[i].unicode() - u'0') * (i % 2 == 0 ? 1 : 3);
    return (10 - sum % 10) % 10;
}

bool isValidEan13(const QString& code) {
    return code.size() == 13 && allDigits(code) &&
           ean13CheckDigit(code.left(12)) == code[12].unicode() - u'0';
}

QSet<QString> inStoreNumbersInUse(const QSqlDatabase& db, const QString& prefix) {
    QSet<QString> used;
    const SqlParams params = {{"prefix", prefix}};
    // Goods numbers are collected as well, so a new barcode never equals a thirteen-digit goods
    // code with the prefix.
    for (const char* sql : {"SELECT BarCode FROM goods WHERE substr(BarCode, 1, 2) = :prefix",
                            "SELECT Goods_no FROM goods WHERE substr(Goods_no, 1, 2) = :prefix",
                            "SELECT BarCode FROM GoodsUnit WHERE substr(BarCode, 1, 2) = :prefix"}) {
        QSqlQuery query = runSql(db, QString::fromLatin1(sql), params);
        while (query.next())
            if (const QString code = query.value(0).toString(); code.size() == 13)
                used.insert(code);
    }
    return used;
}

QStringList nextInStoreNumbers(const QSet<QString>& inUse, int count, const QString& prefix) {
    // The sequence is what stands between the prefix and the check digit; a
    // used code with a wrong check digit still takes its sequence number.
    QSet<qint64> taken;
    qint64 highest = 0;
    for (const QString& code : inUse) {
        if (code.size() != 13 || !code.startsWith(prefix) || !allDigits(code))
            continue;
        const qint64 sequence = code.mid(prefix.size(), 12 - prefix.size()).toLongLong();
        taken.insert(sequence);
        highest = std::max(highest, sequence);
    }
    // last is the largest sequence the free digits hold: 10^10 − 1 for the two-digit prefix.
    qint64 last = 1;
    for (int i = 0; i < 12 - prefix.size(); ++i)
        last *= 10;
    --last;
    QStringList numbers;
    auto take = [&](qint64 sequence) {
        taken.insert(sequence);
        numbers << withCheckDigit(prefix +
                                  QString::number(sequence).rightJustified(12 - prefix.size(), u'0'));
    };
    for (qint64 s = highest + 1; s <= last && numbers.size() < count; ++s)
        take(s);
    // This loop only has work left when the run above highest reached last before count numbers
    // were found. Sequence 0 is never handed out.
    for (qint64 s = 1; s <= last && numbers.size() < count; ++s)
        if (!taken.contains(s))
            take(s);
    return numbers;
}

QList<AssignedBarcode> assignInStoreBarcodes(const QSqlDatabase& db, const QStringList& goodsNos) {
    if (goodsNos.isEmpty())
        return {};
    Transaction transaction(db);
    SqlParams params;
    const QString list = boundList(goodsNos, params);
    QList<AssignedBarcode> wanted;
    QSqlQuery goods =
        runSql(db,
               "SELECT Goods_no FROM goods WHERE (BarCode IS NULL OR BarCode = '') AND Goods_no IN (" + list +
                   ") ORDER BY Goods_no",
               params);
    // Base-unit rows are listed before any unit row, and unit rows follow by goods number, then
    // Factor. The numbers are handed out in this order.
    while (goods.next())
        wanted << AssignedBarcode{goods.value(0).toString(), {}, {}};
    QSqlQuery units =
        runSql(db,
               "SELECT Goods_no, Unit_name FROM GoodsUnit WHERE (BarCode IS NULL OR BarCode = '') "
               "AND Goods_no IN (" +
                   list + ") ORDER BY Goods_no, Factor",
               params);
    while (units.next())
        wanted << AssignedBarcode{units.value(0).toString(), units.value(1).toString(), {}};
    if (wanted.isEmpty())
        return {};
    const QStringList numbers = nextInStoreNumbers(inStoreNumbersInUse(db), static_cast<int>(wanted.size()));
    // Fewer numbers than rows means the sequence is exhausted. The throw leaves before commit, so
    // no barcode from this call is committed.
    if (numbers.size() < wanted.size())
        throw Error(QStringLiteral("店内条码（%1开头）已经用完，无法再生成条码").arg(kInStorePrefix));
    for (qsizetype i = 0; i < wanted.size(); ++i) {
        AssignedBarcode& a = wanted[i];
        a.barcode = numbers[i];
        if (a.unitName.isEmpty())
            runSql(db, "UPDATE goods SET BarCode = :code WHERE Goods_no = :goods",
                   {{"code", a.barcode}, {"goods", a.goodsNo}});
        else
            runSql(db, "UPDATE GoodsUnit SET BarCode = :code WHERE Goods_no = :goods AND Unit_name = :unit",
                   {{"code", a.barcode}, {"goods", a.goodsNo}, {"unit", a.unitName}});
    }
    transaction.commit();
    return wanted;
}

} // namespace qv
