#pragma once

#include "core/billtypes.h"
#include "core/clock.h"
#include "core/datatable.h"
#include "core/logincontext.h"
#include "core/lookups.h"
#include "maintenance/stepresult.h"
#include "printing/layouttemplate.h"
#include "printing/reportdata.h"
#include "reports/reportdef.h"

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>

namespace qv {

// A statement (对账单) of one customer or supplier over a period: the balance
// before the first day, every bill that moved the partner's ledger in the
// period with its lines, the balance after each bill and the balance at the
// end. It is read from the partner ledger (receivables for customers,
// payables for suppliers), so it holds only posted bills and always closes on
// the ledger's balance at the period end. A cash sale never enters the
// receivable ledger and so never a statement.

struct StatementLine {
    QString goodsNo;
    QString goodsName;
    QString unitName;
    double qty = 0; // returns count negative
    double price = 0;
    double discount = 1; // ZheKou: the share of the price charged
    double amount = 0;   // returns count negative
};

struct StatementBill {
    QDate date; // the date in the bill number
    QString billNo;
    QString typeName;    // "销售发货", "初始化"
    double increase = 0; // what the bill added to the balance
    double decrease = 0; // what it took off (receipts, payments, returns)
    double balance = 0;  // after the bill
    QList<StatementLine> lines;
};

struct PartnerStatement {
    PartnerKind kind = PartnerKind::Customer;
    QString code;
    QString name;
    QString address;
    QString phone;
    QDate from;
    QDate to;
    double opening = 0;
    double increases = 0;
    double decreases = 0;
    double closing = 0;
    QList<StatementBill> bills; // in date order, bills of one day in posting order

    // What the batch prints: a balance at either end or a bill in the period.
    bool hasBalanceOrMovement() const;
};

// Customers or suppliers: the window key, caption, template and the columns
// every grid, export and print of the statement takes its columns from.
const ReportDef& statementDef(PartnerKind kind);
// The fields of the window's grid and its export, and those of the print.
QStringList statementGridFields();
QStringList statementPrintFields();

// Reads the statement; a partner without ledger rows gets an empty one with
// balances 0. Throws DbError.
PartnerStatement readStatement(const QSqlDatabase& db, Lookups& lookups, PartnerKind kind,
                               const QString& code, const QDate& from, const QDate& to,
                               const QDate& today = currentDate());

// The rows in the given columns (a subset of statementDef's, in any order):
// the opening row, each bill followed by its lines, and the totals (the
// period's increases and decreases and the closing balance).
DataTable statementTable(const PartnerStatement& statement, const QList<TableColumn>& columns);

// The layout the statement prints with: Report/<template>.rtm when the
// operator drew one, else the built-in one over the given columns.
layout::LayoutTemplate statementTemplate(PartnerKind kind, const QList<TableColumn>& columns);
// What that layout is given: the master source "DBPipelineM" (company,
// partner, period, balances), the detail source "DBPipelineD" (the rows of
// statementTable) and the print date label.
layout::ReportData statementPrintData(const PartnerStatement& statement, const DataTable& table,
                                      const LoginContext& login, const QDate& printDate);

// "批量打印": the partners of the kind, narrowed by area (with the areas
// under it) and an inclusive code range when given.
struct StatementBatch {
    PartnerKind kind = PartnerKind::Customer;
    QDate from = {};
    QDate to = {};
    QString area = {};     // empty: all
    QString codeFrom = {}; // empty: from the first
    QString codeTo = {};   // empty: to the last
    QString folder = {};
};

struct StatementBatchResult {
    StepResult result;
    int written = 0; // PDF files written, also when cancelled or failed midway
    QStringList files;
};

// The file name "<code> <name>.pdf" with what a file system refuses
// (\ / : * ? " < > | and control characters) replaced by "_".
QString statementFileName(const QString& code, const QString& name);

// One PDF per partner with a balance or a movement in the period, in code
// order, into the folder; progress counts the partners looked at. A cancel
// stops before the next partner; what was written stays.
StatementBatchResult printStatements(const QSqlDatabase& db, Lookups& lookups, const LoginContext& login,
                                     const StatementBatch& batch, const QList<TableColumn>& columns,
                                     const StepControl& control, const QDate& today = currentDate());

} // namespace qv
