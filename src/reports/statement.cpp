/*
 * Builds partner statements from the partner ledger. makeDef derives the statement's definition
 * from the ledger window's; ledgerBalances takes opening and closing balances from that ledger's
 * period overview; readBills groups the period's ledger rows into bills, attaches their document
 * lines and runs the balance forward from the opening. readStatement does this for one partner,
 * and printStatements for each selected partner after a single ledgerBalances call. statementTable
 * flattens a statement into an opening row, bill rows and line rows, which statementPrintData
 * turns into the master and detail sources of the layout from statementTemplate.
 */
#include "reports/statement.h"

#include "core/errors.h"
#include "core/money.h"
#include "core/sql.h"
#include "core/sqlcondition.h"
#include "printing/renderer.h"
#include "printing/statementtemplate.h"
#include "printing/templatefile.h"
#include "reports/interruptiblequery.h"
#include "reports/reportledgers.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QSet>
#include <QSqlRecord>

namespace qv {

namespace {

using F = CellFormat;
using namespace reportcolumns;

// Quoted as an SQL literal: ledger rows carrying it as BillNo are excluded by periodRows.
const QString kBalanceRow = QStringLiteral("'当前余额'");
// SQL counts from 1, so this takes characters 3 to 10 of the bill number, its yyyyMMdd date;
// readBills parses the same characters with mid(2, 8).
const QString kBillDate = QStringLiteral("substr(BillNo,3,8)");

// Every kind but Supplier counts as a customer.
bool isCustomer(PartnerKind kind) {
    return kind != PartnerKind::Supplier;
}

QString partnerTable(PartnerKind kind) {
    return isCustomer(kind) ? QStringLiteral("Cust") : QStringLiteral("GongYing");
}

// The ledger window of the kind: its ledger and partner filter are the
// statement's too.
const ReportDef& ledgerDef(PartnerKind kind) {
    // A missing ledger definition throws Error, which fails statementDef, readStatement and a
    // batch alike.
    const ReportDef* def =
        reportDef(isCustomer(kind) ? QStringLiteral("TFrmYSZKMXZ") : QStringLiteral("TFrmYFZKMXZ"));
    if (!def)
        throw Error(QStringLiteral("找不到往来帐的定义"));
    return *def;
}

ReportDef makeDef(PartnerKind kind) {
    const bool customer = isCustomer(kind);
    const ReportDef& ledger = ledgerDef(kind);
    ReportDef d;
    // The ledger table, partner filters, required picks and openable bill types are copied from
    // the ledger window, so the statement reads what that window reads.
    d.kind = ReportKind::RunningBalance;
    d.key = customer ? "TFrmKHDZD" : "TFrmGYSDZD";
    d.caption = customer ? "客户对账单" : "供应商对账单";
    d.runCaption = "查询";
    d.templateName = customer ? "FrmKHDZD" : "FrmGYSDZD";
    d.dateFilter = false;
    d.alwaysDated = true;
    d.ledger = ledger.ledger;
    d.filters = ledger.filters;
    d.requiredPicks = ledger.requiredPicks;
    // A supplier's line prices are purchase prices.
    const ColumnMeaning lineValue = customer ? ColumnMeaning::Plain : ColumnMeaning::PurchasePrice;
    // Only the increase and decrease columns carry a money total; their captions and those of the
    // balance column differ by kind.
    d.columns = {
        plain("BillDate", "日期", 11, F::Date),
        plain("BillNo", "单据号", 21),
        plain("业务类型", "业务类型", 9),
        plain("Goods_no", "货品编码", 10),
        plain("Goods_name", "货品名称", 19),
        plain("Unit_name", "单位", 4),
        plain("Qty", "数量", 7, F::Quantity),
        meaning(plain("Price", "单价", 9, F::Price), lineValue),
        meaning(plain("ZheKou", "折扣", 5, F::Number), lineValue),
        meaning(plain("Amt", "金额", 11, F::Money), lineValue),
        plain("借方发生", customer ? "应收金额" : "应付金额", 11, F::Money, Total::Money),
        plain("贷方发生", customer ? "收款及退货" : "付款及退货", 11, F::Money, Total::Money),
        plain("期末余额", "余额", 12, F::Money),
    };
    d.gridFields = statementGridFields();
    d.exportFields = statementGridFields();
    d.openBillTypes = ledger.openBillTypes;
    return d;
}

// What the statement's queries read: the ledger rows of a partner in the period.
SqlCondition periodRows(const QString& code, const QDate& from, const QDate& to) {
    // Dates compare as yyyyMMdd text, which orders like the dates themselves because the width is
    // fixed; the parameters bind in the order code, from, to.
    SqlCondition c;
    c.append(QStringLiteral(" WHERE Cust_No = %1 AND ") + kBillDate + QStringLiteral(" >= %2 AND ") +
                 kBillDate + QStringLiteral(" <= %3 AND BillNo <> ") + kBalanceRow,
             {code, from.toString(QStringLiteral("yyyyMMdd")), to.toString(QStringLiteral("yyyyMMdd"))});
    return c;
}

StatementReader readerOn(const QSqlDatabase& db) {
    // The connection is captured by value; each query's rows are fetched in full for
    // runLedgerReport.
    return [db](const QString& sql, const SqlParams& params) {
        QSqlQuery query = runSql(db, sql, params);
        return fetchAll(query);
    };
}

struct Balances {
    double opening = 0;
    double closing = 0;
};

// The ledger's own figures per partner: the balance before the period and at
// its end, as the ledger summaries compute them. Only partners with ledger rows.
QHash<QString, Balances> ledgerBalances(const QSqlDatabase& db, PartnerKind kind, const QString& code,
                                        const QDate& from, const QDate& to, const QDate& today) {
    ReportDef overview = ledgerDef(kind);
    // As a PeriodOverview the ledger report returns summary rows per partner, carrying the opening
    // and closing fields the ledger names.
    overview.kind = ReportKind::PeriodOverview;
    LedgerRunInput input{from, to, today, {code}, engineOf(db), {}};
    const FetchedRows rows = runLedgerReport(overview, input, readerOn(db));
    // A missing field gives -1, for which QList::value returns an invalid QVariant that reads as
    // 0.
    const int codeAt = rows.fields.indexOf(QStringLiteral("Cust_No"));
    const int openingAt = rows.fields.indexOf(overview.ledger.opening);
    const int closingAt = rows.fields.indexOf(overview.ledger.closing);
    QHash<QString, Balances> out;
    // Keyed by partner code; a later row with the same code replaces an earlier one.
    for (const QVariantList& row : rows.rows)
        out.insert(row.value(codeAt).toString(), {roundMoney(row.value(openingAt).toDouble()),
                                                  roundMoney(row.value(closingAt).toDouble())});
    return out;
}

// The bills of the period, their lines and the running balance, from the
// opening balance already set.
void readBills(const QSqlDatabase& db, Lookups& lookups, PartnerStatement& s) {
    const QString ledger = ledgerDef(s.kind).ledger.table;
    const SqlCondition period = periodRows(s.code, s.from, s.to);

    // One ledger row per posted bill; should a bill have several, they
    // count as one bill with their sums.
    QSqlQuery moves =
        runSql(db,
               QStringLiteral("SELECT BillNo, 借方发生, 贷方发生 FROM ") + ledger + period.text +
                   QStringLiteral(" ORDER BY ") + kBillDate + QStringLiteral(", 自动编号"),
               period.params);
    // Maps each bill number to its index in s.bills, shared by the moves and lines loops.
    QHash<QString, int> billAt;
    while (moves.next()) {
        const QString billNo = moves.value(0).toString();
        auto found = billAt.constFind(billNo);
        if (found == billAt.constEnd()) {
            StatementBill bill;
            bill.billNo = billNo;
            bill.date = QDate::fromString(billNo.mid(2, 8), QStringLiteral("yyyyMMdd"));
            bill.typeName = GetBillTypeName(billNo.left(2));
            found = billAt.insert(billNo, static_cast<int>(s.bills.size()));
            s.bills << bill;
        }
        StatementBill& bill = s.bills[*found];
        // Several ledger rows of one bill add up, rounded after each addition.
        bill.increase = roundMoney(bill.increase + moves.value(1).toDouble());
        bill.decrease = roundMoney(bill.decrease + moves.value(2).toDouble());
    }

    // The period condition is repeated as a subquery with the same parameters, so only lines of
    // the period's bills are read, in line order within each bill.
    QSqlQuery lines = runSql(db,
                             QStringLiteral("SELECT * FROM CRBillD WHERE BillNo IN (SELECT BillNo FROM ") +
                                 ledger + period.text + QStringLiteral(") ORDER BY BillNo, Line_ID"),
                             period.params);
    while (lines.next()) {
        const QSqlRecord line = lines.record();
        const QString billNo = line.value(QStringLiteral("BillNo")).toString();
        const auto at = billAt.constFind(billNo);
        // A line whose bill has no ledger row in the period is left out.
        if (at == billAt.constEnd())
            continue;
        const QString type = billNo.left(2);
        // A return takes goods and money back: its lines count negative.
        const double sign = (type == u"XT" || type == u"CT") ? -1 : 1;
        // lineFigures picks quantity and amount by bill type; the sign then turns return lines
        // negative.
        const LineFigures figures = lineFigures(type, line);
        const QString goodsNo = line.value(QStringLiteral("Goods_no")).toString();
        // Goods not found fall back to an empty name and unit.
        const GoodsColumns goods = lookups.goodsColumns(goodsNo).value_or(GoodsColumns{});
        const QVariant discount = line.value(QStringLiteral("ZheKou"));
        s.bills[*at].lines << StatementLine{goodsNo,
                                            goods.name,
                                            goods.unitName,
                                            sign * figures.qty,
                                            line.value(QStringLiteral("Price")).toDouble(),
                                            discount.isNull() ? 1.0 : discount.toDouble(),
                                            sign * figures.amount};
    }

    // The balance runs from the opening: opening 100 and a bill adding 50 and taking off 20 gives
    // 130 on that bill. Period sums add up in the same pass, so readBills must run once per
    // statement, with increases and decreases still 0.
    double balance = s.opening;
    for (StatementBill& bill : s.bills) {
        balance = roundMoney(balance + bill.increase - bill.decrease);
        bill.balance = balance;
        s.increases = roundMoney(s.increases + bill.increase);
        s.decreases = roundMoney(s.decreases + bill.decrease);
    }
}

struct PartnerRow {
    QString code;
    QString name;
    QString address;
    QString phone;
};

// where.text begins with WHERE and its parameters bind in order; rows come in code order, which
// the batch follows.
QList<PartnerRow> readPartners(const QSqlDatabase& db, PartnerKind kind, const SqlCondition& where) {
    QSqlQuery query = runSql(db,
                             QStringLiteral("SELECT Cust_No, Cust_Name, AddRess, TelNo FROM ") +
                                 partnerTable(kind) + where.text + QStringLiteral(" ORDER BY Cust_No"),
                             where.params);
    QList<PartnerRow> out;
    while (query.next())
        out << PartnerRow{query.value(0).toString(), query.value(1).toString(), query.value(2).toString(),
                          query.value(3).toString()};
    return out;
}

// Balances and bills stay empty; the caller sets the opening and closing before readBills.
PartnerStatement startStatement(PartnerKind kind, const PartnerRow& partner, const QDate& from,
                                const QDate& to) {
    PartnerStatement s;
    s.kind = kind;
    s.code = partner.code;
    s.name = partner.name;
    s.address = partner.address;
    s.phone = partner.phone;
    s.from = from;
    s.to = to;
    return s;
}

// Fills every column whose field matches case-insensitively; a field not among the columns is
// ignored, which lets statementTable fill any subset.
void setCell(QVariantList& row, const QList<TableColumn>& columns, const QString& field,
             const QVariant& value) {
    for (int c = 0; c < columns.size(); ++c)
        if (columns[c].field.compare(field, Qt::CaseInsensitive) == 0)
            row[c] = value;
}

// Zero becomes a null cell so that a bill's unused side shows blank.
QVariant amountOrBlank(double amount) {
    return amount == 0 ? QVariant() : QVariant(amount);
}

} // namespace

bool PartnerStatement::hasBalanceOrMovement() const {
    // Zero balances at both ends and no bill in the period leave nothing to print.
    return opening != 0 || closing != 0 || !bills.isEmpty();
}

const ReportDef& statementDef(PartnerKind kind) {
    // Both are built on first use; should makeDef throw, the next call tries again, since C++
    // retries a static initialisation that threw.
    static const ReportDef customer = makeDef(PartnerKind::Customer);
    static const ReportDef supplier = makeDef(PartnerKind::Supplier);
    return isCustomer(kind) ? customer : supplier;
}

QStringList statementGridFields() {
    return {"BillDate", "BillNo", "业务类型", "Goods_no", "Goods_name", "Unit_name", "Qty",
            "Price",    "ZheKou", "Amt",      "借方发生", "贷方发生",   "期末余额"};
}

QStringList statementPrintFields() {
    return {"BillDate", "BillNo", "业务类型", "Goods_name", "Unit_name", "Qty",
            "Price",    "ZheKou", "Amt",      "借方发生",   "贷方发生",  "期末余额"};
}

PartnerStatement readStatement(const QSqlDatabase& db, Lookups& lookups, PartnerKind kind,
                               const QString& code, const QDate& from, const QDate& to, const QDate& today) {
    SqlCondition where;
    where.append(QStringLiteral(" WHERE Cust_No = %1"), {code});
    const QList<PartnerRow> found = readPartners(db, kind, where);
    // A code missing from the partner table still gets a statement, with empty name, address and
    // phone.
    PartnerStatement s = startStatement(kind, found.value(0, PartnerRow{code, {}, {}, {}}), from, to);
    // value gives zero Balances when the ledger has no summary row for the partner.
    const Balances balances = ledgerBalances(db, kind, code, from, to, today).value(code);
    s.opening = balances.opening;
    s.closing = balances.closing;
    // readBills runs the balance from the opening, so the opening must be set first.
    readBills(db, lookups, s);
    return s;
}

DataTable statementTable(const PartnerStatement& s, const QList<TableColumn>& columns) {
    DataTable t;
    t.columns = columns;
    // One cell per given column, null unless set.
    const auto blank = [&] { return QVariantList(columns.size()); };

    QVariantList opening = blank();
    setCell(opening, columns, "BillDate", s.from);
    setCell(opening, columns, "业务类型", QStringLiteral("期初余额"));
    setCell(opening, columns, "期末余额", s.opening);
    t.rows << opening;
    // Bill rows carry the ledger figures and balance; each is followed by its line rows, which
    // fill only the goods columns.
    for (const StatementBill& bill : s.bills) {
        QVariantList row = blank();
        setCell(row, columns, "BillDate", bill.date);
        setCell(row, columns, "BillNo", bill.billNo);
        setCell(row, columns, "业务类型", bill.typeName);
        setCell(row, columns, "借方发生", amountOrBlank(bill.increase));
        setCell(row, columns, "贷方发生", amountOrBlank(bill.decrease));
        setCell(row, columns, "期末余额", bill.balance);
        t.rows << row;
        for (const StatementLine& line : bill.lines) {
            QVariantList cells = blank();
            setCell(cells, columns, "Goods_no", line.goodsNo);
            setCell(cells, columns, "Goods_name", line.goodsName);
            setCell(cells, columns, "Unit_name", line.unitName);
            setCell(cells, columns, "Qty", line.qty);
            setCell(cells, columns, "Price", line.price);
            // Only a discount is worth a figure; the full price shows none.
            setCell(cells, columns, "ZheKou", line.discount == 1 ? QVariant() : QVariant(line.discount));
            setCell(cells, columns, "Amt", line.amount);
            t.rows << cells;
        }
    }

    // Totals are text: the caption goes first, then the increase, decrease and balance columns get
    // the period sums and the closing balance, overwriting the caption if the first column is one
    // of them.
    t.totals = QStringList(columns.size());
    if (!columns.isEmpty())
        t.totals[0] = QStringLiteral("本期合计");
    for (int c = 0; c < columns.size(); ++c) {
        const QString& f = columns[c].field;
        if (f == u"借方发生")
            t.totals[c] = formatMoney(s.increases);
        else if (f == u"贷方发生")
            t.totals[c] = formatMoney(s.decreases);
        else if (f == u"期末余额")
            t.totals[c] = formatMoney(s.closing);
    }
    return t;
}

layout::LayoutTemplate statementTemplate(PartnerKind kind, const QList<TableColumn>& columns) {
    const ReportDef& def = statementDef(kind);
    const QString path = layout::templatePath(def.templateName);
    // An operator's template file wins, and the given columns are then not used.
    if (QFile::exists(path))
        return layout::loadTemplate(path);
    const bool customer = isCustomer(kind);
    layout::StatementPrint print;
    print.templateName = def.templateName;
    print.title = customer ? QStringLiteral("客 户 对 账 单") : QStringLiteral("供 应 商 对 账 单");
    print.partnerCaption = customer ? QStringLiteral("客户名称：") : QStringLiteral("供 应 商：");
    print.codeCaption = customer ? QStringLiteral("客户编码：") : QStringLiteral("供应商编码：");
    print.columns = columns;
    print.increaseField = QStringLiteral("借方发生");
    print.decreaseField = QStringLiteral("贷方发生");
    print.balanceField = QStringLiteral("期末余额");
    return layout::statementLayout(print);
}

layout::ReportData statementPrintData(const PartnerStatement& s, const DataTable& table,
                                      const LoginContext& login, const QDate& printDate) {
    // One master row, its values passed in the same order as the field list.
    layout::DataSource master(QStringList{"CompanyName", "CompanyAddressTel", "Cust_No", "Cust_Name",
                                          "AddRess", "TelNo", "DateFrom", "DateTo", "Opening", "Increases",
                                          "Decreases", "Closing"});
    master.addRow({login.CompanyName(), login.CompanyAddressTel(), s.code, s.name, s.address, s.phone, s.from,
                   s.to, s.opening, s.increases, s.decreases, s.closing});
    QStringList fields;
    for (const TableColumn& c : table.columns)
        fields << c.field;
    // Detail fields follow the table's column order, so each row's cells line up with them.
    layout::DataSource detail(fields);
    // The cells print as the grid shows them (prices with 2 to 4 decimals).
    for (const QVariantList& row : table.rows) {
        QVariantList cells;
        for (int c = 0; c < table.columns.size(); ++c)
            cells << formatCell(row.value(c), table.columns[c].format);
        detail.addRow(cells);
    }
    layout::ReportData data;
    data.sources.insert(QStringLiteral("DBPipelineM"), master);
    data.sources.insert(QStringLiteral("DBPipelineD"), detail);
    data.labels.insert(QStringLiteral("PrintDate"), printDate.toString(QStringLiteral("yyyy-MM-dd")));
    return data;
}

QString statementFileName(const QString& code, const QString& name) {
    // Example: code A01 and name x/y. become A01 x_y., then A01 x_y once the trailing dot is
    // chopped, and the result is A01 x_y.pdf.
    QString base = (code + u' ' + name).trimmed();
    for (QChar& c : base)
        if (c.unicode() < 0x20 || QStringLiteral("\\/:*?\"<>|").contains(c))
            c = u'_';
    // A name may not end in a dot or a space on every file system, and a
    // file name is at most 255 bytes.
    while (base.endsWith(u'.') || base.endsWith(u' '))
        base.chop(1);
    // Chopped a character at a time until the UTF-8 form is at most 240 bytes, leaving room for a
    // suffix such as (2) and .pdf.
    while (base.toUtf8().size() > 240)
        base.chop(1);
    // A code and name made only of spaces or dots would leave nothing, so the name falls back to
    // _.
    if (base.isEmpty())
        base = QStringLiteral("_");
    return base + QStringLiteral(".pdf");
}

StatementBatchResult printStatements(const QSqlDatabase& db, Lookups& lookups, const LoginContext& login,
                                     const StatementBatch& batch, const QList<TableColumn>& columns,
                                     const StepControl& control, const QDate& today) {
    StatementBatchResult out;
    const QDir folder(batch.folder);
    // A blank or missing folder refuses the batch before any query runs or any file is written.
    if (batch.folder.trimmed().isEmpty() || !folder.exists()) {
        out.result = StepResult::refused(
            QStringLiteral("文件夹“%1”不存在").arg(QDir::toNativeSeparators(batch.folder)));
        return out;
    }
    try {
        // The layout is read once for the whole batch; an Error anywhere below ends the batch as
        // failed, and files already written stay listed and counted.
        const layout::LayoutTemplate layout = statementTemplate(batch.kind, columns);
        SqlCondition where;
        where.append(QStringLiteral(" WHERE 1 = 1"));
        if (!batch.area.trimmed().isEmpty())
            where.append(
                QStringLiteral(" AND Area_no IN (SELECT Self_no FROM AreaTree WHERE Indirect_no = %1)"),
                {batch.area});
        // Code bounds are trimmed and inclusive; either may be given alone for an open-ended
        // range.
        if (!batch.codeFrom.trimmed().isEmpty())
            where.append(QStringLiteral(" AND Cust_No >= %1"), {batch.codeFrom.trimmed()});
        if (!batch.codeTo.trimmed().isEmpty())
            where.append(QStringLiteral(" AND Cust_No <= %1"), {batch.codeTo.trimmed()});
        const QList<PartnerRow> partners = readPartners(db, batch.kind, where);
        // Read once with an empty code, then each partner is looked up in the result.
        const QHash<QString, Balances> balances =
            ledgerBalances(db, batch.kind, {}, batch.from, batch.to, today);

        QSet<QString> used;
        const qint64 total = partners.size();
        for (qint64 i = 0; i < total; ++i) {
            // Cancel is checked before timeout, both before progress is reported, so a stop never
            // begins another partner.
            if (control.cancelled()) {
                out.result = StepResult::cancelled();
                return out;
            }
            if (control.timedOut()) {
                out.result = StepResult::failed(QStringLiteral("超过了规定的时间"));
                return out;
            }
            // Progress counts partners looked at, skipped ones included; after the loop it is
            // reported as complete.
            control.report(i, total);
            const PartnerRow& partner = partners[i];
            // Without ledger rows a partner has neither balance nor movement.
            const auto found = balances.constFind(partner.code);
            if (found == balances.constEnd())
                continue;
            PartnerStatement s = startStatement(batch.kind, partner, batch.from, batch.to);
            s.opening = found->opening;
            s.closing = found->closing;
            readBills(db, lookups, s);
            if (!s.hasBalanceOrMovement())
                continue;

            QString name = statementFileName(partner.code, partner.name);
            // Codes that differ only in characters a file name cannot hold.
            for (int n = 2; used.contains(name.toLower()); ++n)
                name = statementFileName(partner.code, partner.name).chopped(4) +
                       QStringLiteral(" (%1).pdf").arg(n);
            used.insert(name.toLower());
            const QString path = folder.filePath(name);
            const DataTable table = statementTable(s, columns);
            layout::writePdf(path, layout,
                             layout::layoutPages(layout, statementPrintData(s, table, login, today)));
            // Counted only after writePdf returns, so a failed write is not among the files.
            ++out.written;
            out.files << path;
        }
        control.report(total, total);
        // A finished batch reports the folder it wrote to.
        out.result = StepResult::done(batch.folder);
    } catch (const Error& e) {
        out.result = StepResult::failed(e.message());
    }
    return out;
}

} // namespace qv
