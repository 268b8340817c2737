#pragma once

#include <QDate>
#include <QMap>
#include <QSqlDatabase>
#include <QString>
#include <functional>

namespace qv::gen {

// What to make: `bills` bills of all twelve types (goods bills and receipts
// and payments) spread over the `months` months that end on `until`, plus the
// opening stock. The same seed, size and dates give the same company.
struct GeneratorOptions {
    int bills = 1000;
    int months = 3;
    QDate until = QDate::currentDate();
    quint32 seed = 1;
    // Bills written and posted per transaction.
    int batchBills = 500;
    QString operatorId = QStringLiteral("0001");
    QString operatorName = QStringLiteral("系统管理员");
};

struct GeneratedCompany {
    int categories = 0;
    int goods = 0;
    int units = 0;
    int warehouses = 0;
    int areas = 0;
    int customers = 0;
    int suppliers = 0;
    int salesmen = 0;
    int employees = 0;
    int openingBalances = 0; // partners with an opening receivable or payable
    int openingStockBills = 0;
    QMap<QString, int> billsByType; // two-letter prefix -> bills, opening stock included
    qint64 lines = 0;
    QDate from;
    QDate until;
};

// Called after every batch with the bills written so far and the total.
using Progress = std::function<void(int done, int total)>;

// The twelve bill types the generator writes, by prefix.
const QStringList& billTypePrefixes();

// Fills an empty company database (schema in place, no goods and no bills)
// with master data and bills. Every bill is posted through the posting
// engine on its own day, batch by batch in one transaction each, so the
// stock and partner ledgers are the ones the program itself would have
// written. Throws qv::Error when the database already holds a company, and
// DbError or PostingError when writing or posting fails (the batch then rolls
// back).
GeneratedCompany generateCompany(const QSqlDatabase& db, const GeneratorOptions& options,
                                 const Progress& progress = {});

} // namespace qv::gen
