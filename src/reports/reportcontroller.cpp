/*
 * Holds the state of a report window's filters and turns it, with its ReportDef, into an SQL
 * condition and statement. It runs that statement and keeps the computed rows and their totals
 * row. The constructor seeds the filters from the definition and the setters change them. run()
 * checks the required picks, records the labels it applies and builds runStatement().
 * runStatement() reads either the lines, or the stored sums joined by UNION ALL with the lines
 * they do not hold. The fetched rows then go through ReportRowComputer, sortRows and fillTotals
 * before resultChanged. The free functions build the bill-type and sums WHERE clauses and the
 * print header, and fit a print's columns onto the paper.
 */
#include "reports/reportcontroller.h"

#include "core/billguard.h"
#include "core/clock.h"
#include "core/money.h"
#include "core/schema.h"
#include "core/sql.h"
#include "picks/picks.h"
#include "reports/interruptiblequery.h"
#include "reports/reportledgers.h"
#include "reports/reportrows.h"

#include <QHash>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QThreadPool>
#include <algorithm>
#include <utility>

namespace qv {

namespace {

// The key shared by filterLabels(), which fills it with otherConditions_, and the header line that
// fittedReportTemplate adds for it.
constexpr const char* kConditionsLabel = "Conditions";

QString yyyymmdd(const QDate& day) {
    return day.toString(QStringLiteral("yyyyMMdd"));
}

// The type code after this one ("CG" -> "CH"): the bill numbers of a type are
// the keys from the type up to, not including, its successor.
QString nextTypeCode(const QString& type) {
    QString next = type;
    // Only the last character moves, so every number that starts with the type sorts below the
    // result.
    next[next.size() - 1] = QChar(next.back().unicode() + 1);
    return next;
}

// Null or invalid cells count as the given value, so empty cells add nothing to a total.
double number(const QVariant& v, double empty = 0) {
    return v.isNull() || !v.isValid() ? empty : v.toDouble();
}

} // namespace

ReportController::ReportController(const ReportDef& def, DmData& data, Dialogs& dialogs, Picks* picks)
    : def_(def), data_(data), dialogs_(dialogs), picks_(picks) {
    // One CodeState per definition filter, at the same index; every index-based access here relies
    // on that.
    codes_.resize(def.filters.size());
    // Filters without a check box always apply.
    dateChecked_ = def.alwaysDated;
    for (int i = 0; i < def.filters.size(); ++i)
        codes_[i].checked = def.alwaysApplies(i);
    columns_ = defaultLayout(def).columns;
    // The default period is resolved against today, so a new window starts with its dates filled
    // in.
    const DateRange today = resolvePeriod(period_, currentDate());
    from_ = today.from;
    to_ = today.to;
    // The result holds every definition column in definition order; fillTotals and fillTotalsFrom
    // index rows by that position.
    result_.columns = def.tableColumns([&] {
        QStringList all;
        for (const ReportColumn& c : def.columns)
            all << c.column.field;
        return all;
    }());
}

void ReportController::setDateRange(const QDate& from, const QDate& to) {
    from_ = from;
    to_ = to;
    period_ = {PeriodKind::Fixed, from, to};
}

void ReportController::setPeriod(const Period& period) {
    period_ = period;
    const DateRange range = resolvePeriod(period, currentDate());
    from_ = range.from;
    to_ = range.to;
    // A fixed period is stored again with the resolved dates, so period_ and from_/to_ agree.
    if (period_.kind == PeriodKind::Fixed)
        period_ = {PeriodKind::Fixed, from_, to_};
}

QString ReportController::fixedConditionName(int i) const {
    return fixedNames_.value(i);
}

QStringList ReportController::layoutFieldList() const {
    QStringList fields;
    for (const LayoutColumn& c : columns_)
        fields << c.field;
    return fields;
}

QString ReportController::describeOtherConditions() const {
    QStringList parts;
    for (int i = 0; i < fixed_.size(); ++i)
        parts << fixed_[i].caption + (fixedNames_.value(i).isEmpty() ? fixed_[i].code : fixedNames_[i]);
    if (!def_.choices.isEmpty())
        parts << QStringLiteral("类别：") + def_.choices.value(choice_, def_.choices.first()).caption;
    return parts.join(QStringLiteral("；"));
}

QHash<QString, QString> ReportController::filterLabels() const {
    QHash<QString, QString> labels;
    // An unticked date leaves its label empty, so the print's date line shows nothing.
    labels.insert(QStringLiteral("DateFrom"), dateChecked_ ? yyyymmdd(from_) : QString());
    labels.insert(QStringLiteral("DateTo"), dateChecked_ ? yyyymmdd(to_) : QString());
    for (int i = 0; i < def_.filters.size(); ++i)
        labels.insert(def_.filters[i].printLabel, codes_[i].checked ? codes_[i].name : QString());
    labels.insert(QString::fromLatin1(kConditionsLabel), otherConditions_);
    return labels;
}

QList<TableColumn> ReportController::printColumns(int pixelsPerChar) const {
    QList<TableColumn> out;
    for (const LayoutColumn& c : columns_) {
        const ReportColumn* column = def_.column(c.field);
        if (!column)
            continue;
        TableColumn printed = column->column;
        if (c.width > 0 && pixelsPerChar > 0)
            printed.chars = std::max(1, (c.width - 12 + pixelsPerChar / 2) / pixelsPerChar);
        // As on screen, a column is never narrower than its caption: a Chinese
        // character takes two '0's, and a little room stays beside it.
        int caption = 1;
        for (const QChar ch : printed.caption)
            caption += ch.unicode() >= 0x2E80 ? 2 : 1;
        printed.chars = std::max(printed.chars, caption);
        out << printed;
    }
    return out;
}

bool ReportController::pickFilter(int filter) {
    if (!picks_)
        return false;
    const CodeFilter& f = def_.filters.at(filter);
    // The scratch record is blanked before every pick. The code is read out even when the pick is
    // cancelled, but it is used only when picked.
    scratch_.start();
    const bool picked = picks_->pick(f.pick, scratch_, f.scratchColumn);
    const QString code = scratch_.text(f.scratchColumn);
    scratch_.cancelPendingRow(); // the scratch row is never kept
    if (!picked)
        return false;
    setFilterCode(filter, code);
    return true;
}

void ReportController::setFilterCode(int filter, const QString& code) {
    CodeState& state = codes_[filter];
    state.code = code;
    // A blank code clears the name without a lookup.
    state.name =
        code.trimmed().isEmpty() ? QString() : data_.lookups().name(def_.filters.at(filter).lookup, code);
}

QStringList ReportController::chosenBillTypes() const {
    if (def_.choices.isEmpty())
        return def_.billTypes;
    return def_.choices.value(choice_, def_.choices.first()).billTypes;
}

// Bill numbers are the type followed by yyyyMMdd. For example, XD from day D to day E gives XD+D
// <= BillNo < XD+(E+1), so every number of day E falls inside. Undated, XD reaches up to XE.
SqlCondition billTypeCondition(const QStringList& types, const QDate& from, const QDate& to) {
    SqlCondition c;
    const bool dated = from.isValid() && to.isValid();
    // Each type is a range of bill numbers, so the primary key finds the
    // bills of the type (and, with the date range, of the days) instead of
    // every line being read and tested; the date test on substr(BillNo,3,8)
    // stays for the date index and for exactness.
    QStringList ranges;
    for (const QString& type : types) {
        const QString low = dated ? type + yyyymmdd(from) : type;
        const QString high = dated ? type + yyyymmdd(to.addDays(1)) : nextTypeCode(type);
        ranges << QStringLiteral("(BillNo >= %1 AND BillNo < %2)").arg(c.bind(low), c.bind(high));
    }
    // Without bill types the definition's select holds the WHERE.
    if (ranges.size() == 1)
        c.text = QStringLiteral(" WHERE ") + ranges.first();
    else if (!ranges.isEmpty())
        c.text = QStringLiteral(" WHERE (") + ranges.join(QStringLiteral(" OR ")) + u')';
    // Without types this AND follows the WHERE that the definition's own select holds.
    if (dated)
        c.append(QStringLiteral(" AND substr(BillNo,3,8) >= %1 AND substr(BillNo,3,8) <= %2"),
                 {yyyymmdd(from), yyyymmdd(to)});
    return c;
}

namespace {

const schema::SumSource& sumSource(const QString& table) {
    for (const schema::SumSource& s : schema::sumSources())
        if (s.table == table)
            return s;
    // Callers pass only tables that schema::sumSources() lists.
    Q_UNREACHABLE();
}

// Day sums are keyed by the day, month sums by the month.
bool isDaySums(const schema::SumSource& s) {
    return s.keys.contains(QStringLiteral("Day"));
}

} // namespace

SqlCondition sumsCondition(const QString& table, const QStringList& types, const QDate& from,
                           const QDate& to) {
    SqlCondition c;
    QStringList marks;
    for (const QString& type : types)
        marks << c.bind(type);
    // Without types, WHERE 1 = 1 keeps the appended AND clauses valid.
    c.text = marks.isEmpty()
                 ? QStringLiteral(" WHERE 1 = 1")
                 : QStringLiteral(" WHERE BillType IN (") + marks.join(QStringLiteral(", ")) + u')';
    if (from.isValid() && to.isValid()) {
        // Day sums compare yyyyMMdd keys. Month sums compare yyyyMM, so any day in a month
        // includes that whole month; runStatement narrows the range to whole months first.
        if (isDaySums(sumSource(table)))
            c.append(QStringLiteral(" AND Day >= %1 AND Day <= %2"), {yyyymmdd(from), yyyymmdd(to)});
        else
            c.append(QStringLiteral(" AND YM >= %1 AND YM <= %2"),
                     {from.toString(QStringLiteral("yyyyMM")), to.toString(QStringLiteral("yyyyMM"))});
    }
    return c;
}

SqlCondition salesSumsCondition(const QStringList& types, const QDate& from, const QDate& to) {
    return sumsCondition(QStringLiteral("SalesDaySum"), types, from, to);
}

SqlCondition ReportController::condition() const {
    return condition(chosenBillTypes());
}

SqlCondition ReportController::condition(const QStringList& billTypes) const {
    return condition(billTypes, dateChecked_ ? from_ : QDate(), dateChecked_ ? to_ : QDate());
}

SqlCondition ReportController::condition(const QStringList& billTypes, const QDate& from,
                                         const QDate& to) const {
    // A definition whose select reads SalesDaySum itself needs a condition on its BillType and Day
    // columns instead of bill-number ranges.
    return withFilters(def_.storedSums.selectsSums ? salesSumsCondition(billTypes, from, to)
                                                   : billTypeCondition(billTypes, from, to));
}

SqlCondition ReportController::withFilters(SqlCondition c) const {
    for (int i = 0; i < def_.filters.size(); ++i) {
        const CodeState& state = codes_[i];
        // A ticked filter with a blank code applies nothing rather than matching an empty code.
        if (state.checked && !state.code.trimmed().isEmpty())
            c.append(QStringLiteral(" AND ") + def_.filters[i].column + QStringLiteral(" = %1"),
                     {state.code});
    }
    for (const FixedCondition& fixed : fixed_)
        c.append(QStringLiteral(" AND ") + fixed.column + QStringLiteral(" = %1"), {fixed.code});
    if (!def_.choices.isEmpty())
        c.append(def_.choices.value(choice_, def_.choices.first()).condition);
    return c;
}

// The sums keep only their keys (the month sums a line's type, goods and
// month; the day sums also its warehouse, customer and day), not a salesman
// or a price: a filter on anything else needs the lines.
const SumsRead* ReportController::answeringSums() const {
    // A choice condition may name columns outside the sums' keys, so any choice with a condition
    // reads the lines.
    if (!def_.choices.isEmpty() && !def_.choices.value(choice_, def_.choices.first()).condition.isEmpty())
        return nullptr;
    // The first SumsRead in definition order whose keys cover every applied filter and fixed
    // condition wins, so the order of storedSums.from matters.
    for (const SumsRead& read : def_.storedSums.from) {
        const QStringList& keys = sumSource(read.table).keys;
        bool answers = true;
        for (int i = 0; i < def_.filters.size(); ++i)
            if (codes_[i].checked && !codes_[i].code.trimmed().isEmpty() &&
                !keys.contains(def_.filters[i].column, Qt::CaseInsensitive))
                answers = false;
        for (const FixedCondition& fixed : fixed_)
            if (!keys.contains(fixed.column, Qt::CaseInsensitive))
                answers = false;
        if (answers)
            return &read;
    }
    return nullptr;
}

SqlCondition ReportController::runStatement() const {
    const SumsRead* sums = answeringSums();
    if (!sums) {
        SqlCondition where = condition();
        where.text = def_.select + where.text + def_.tail;
        return where;
    }
    // Every line is posted (and in the sums) or not (and read as a line).
    // Month sums hold the months the period covers whole; the days before
    // the first and after the last are read as lines, posted or not.
    const StoredSumsRead& read = def_.storedSums;
    const bool dated = dateChecked_ && from_.isValid() && to_.isValid();
    const QDate from = dated ? from_ : QDate(), to = dated ? to_ : QDate();
    const bool byMonth = dated && !isDaySums(sumSource(sums->table));
    QDate first = from, last = to;
    if (byMonth) {
        // Month sums cover only whole months. From on the 15th moves first to the 1st of the next
        // month. To on a month's last day stays, otherwise last goes back to the end of the
        // previous month. For example, the 10th to the 20th of one month gives first after last:
        // the sums select no month, and every day falls outside first..last and is read as lines.
        first = from.day() == 1 ? from : QDate(from.year(), from.month(), 1).addMonths(1);
        last = to.addDays(1).day() == 1 ? to : QDate(to.year(), to.month(), 1).addDays(-1);
    }
    SqlCondition both;
    // The definition's grouped select runs over the union, so sums and lines come out as one
    // result.
    both.text = read.grouped + QStringLiteral(" FROM (") + sums->sums;
    // The sums use the narrowed first..last, while the bills below use the full from..to.
    both.append(withFilters(sumsCondition(sums->table, chosenBillTypes(), first, last)));
    both.text += QStringLiteral(" UNION ALL ") + read.lines;
    // The bills whose lines the sums do not hold are found by their headers
    // first: joined from the lines, every line of the type would be read for
    // the few bills not posted.
    SqlCondition bills = billTypeCondition(chosenBillTypes(), from, to);
    // No bill types gives an empty condition, so WHERE 1 = 1 takes its place before the ANDs.
    if (bills.isEmpty())
        bills.text = QStringLiteral(" WHERE 1 = 1");
    // With month sums, the lines are those of unposted bills plus posted bills on days outside the
    // whole months. With day sums or no dates, every posted line is in the sums, so only unposted
    // bills are read.
    if (byMonth)
        bills.append(QStringLiteral(" AND (COALESCE(PostFlag, '') <> %1 OR substr(BillNo,3,8) < %2"
                                    " OR substr(BillNo,3,8) > %3)"),
                     {kPostedFlag, yyyymmdd(first), yyyymmdd(last)});
    else
        bills.append(QStringLiteral(" AND COALESCE(PostFlag, '') <> %1"), {kPostedFlag});
    SqlCondition lines;
    lines.text = QStringLiteral(" WHERE BillNo IN (SELECT BillNo FROM CRBillM");
    lines.append(bills);
    lines.text += u')';
    // The code filters apply to the lines too, so read.lines must expose the same filter columns
    // as the sums.
    both.append(withFilters(lines));
    both.text += QStringLiteral(") T") + read.tail;
    return both;
}

QString ReportController::statement() const {
    return runStatement().text;
}

// Hundreds of thousands of rows take a while to free: a run after a long
// list hands them to another thread instead of freeing them first.
void ReportController::discardRows() {
    // Below kRowsFreedAside (20000) rows in all, freeing on this thread is quick enough. Otherwise
    // std::exchange moves both lists into the task and leaves them empty here at once.
    if (result_.rows.size() + statementOrder_.size() < kRowsFreedAside) {
        result_.rows.clear();
        statementOrder_.clear();
        return;
    }
    QThreadPool::globalInstance()->start(
        [rows = std::exchange(result_.rows, {}), order = std::exchange(statementOrder_, {})]() mutable {
            rows.clear();
            order.clear();
        });
}

void ReportController::clear() {
    stopFetching();
    discardRows();
    exactSums_.clear();
    result_.totals.clear();
    // Even with no rows the totals row is rebuilt: captions stay and money columns show a
    // formatted zero.
    fillTotals();
    Q_EMIT resultChanged();
}

bool ReportController::run() {
    // A missing required pick stops before anything changes.
    for (int i = 0; i < def_.filters.size(); ++i)
        if (def_.isRequired(i) && codes_[i].code.trimmed().isEmpty()) {
            dialogs_.ShowWarning(def_.requiredPicks[i]);
            return false;
        }
    // "打印" and "单据" follow only a run that gave its result.
    hasRun_ = false;
    // The print's header says what this run applied, whatever is ticked later.
    otherConditions_ = describeOtherConditions();
    appliedLabels_ = filterLabels();
    discardRows();
    result_.totals.clear();
    exactSums_.clear();
    const SqlCondition where = condition();
    const SqlCondition read = runStatement();
    const QString& sql = read.text;
    // Any stream of the previous run stops before appliedWhere_ and appliedPieces_ are replaced.
    stopFetching();
    appliedWhere_ = where;
    appliedPieces_.clear();
    if (streams()) {
        QStringList types = chosenBillTypes();
        // Types prefix the bill numbers, so reading the types in sorted order reads the pieces in
        // ascending bill-number order.
        std::sort(types.begin(), types.end());
        for (const QString& type : types)
            appliedPieces_ << streamPieces(type);
        return startStream();
    }
    try {
        if (isLedgerKind(def_.kind)) {
            LedgerRunInput input{from_, to_, currentDate(), {}, engineOf(data_.cntRemote()), {}};
            // Unticked filters pass an empty code, keeping each code at its filter's index for the
            // ledger engine.
            for (const CodeState& state : codes_)
                input.codes << (state.checked ? state.code : QString());
            // The installed runner is used when set; otherwise the statement runs synchronously on
            // the shared connection.
            const StatementReader read =
                runner_ ? StatementReader(runner_) : [this](const QString& text, const SqlParams& params) {
                    QSqlQuery query = runSql(data_.cntRemote(), text, params);
                    return fetchAll(query);
                };
            computeRows(runLedgerReport(def_, input, read));
        } else if (runner_) {
            computeRows(runner_(sql, read.params));
        } else {
            QSqlQuery query = runSql(data_.cntRemote(), sql, read.params);
            computeRows(fetchAll(query));
        }
    } catch (const RunCancelled&) {
        clear();
        return false;
    } catch (...) {
        clear();
        throw;
    }
    hasRun_ = true;
    // The unsorted rows are kept so that an empty sort field can return to the statement's order.
    statementOrder_ = result_.rows;
    sortRows();
    fillTotals();
    Q_EMIT resultChanged();
    return true;
}

void ReportController::computeRows(const FetchedRows& fetched) {
    ReportRowComputer computer(def_, data_.lookups(), fetched.fields);
    result_.rows.reserve(fetched.rows.size());
    computer.compute(fetched.rows, result_.rows, exactSums_);
}

void ReportController::fillTotals() {
    QHash<int, double> sums;
    for (int col = 0; col < def_.columns.size(); ++col) {
        const Total total = def_.columns[col].total;
        double& sum = sums[col];
        // MoneyOfExact columns take the sums the row computer kept before rounding, rather than
        // adding the rounded cells.
        if (total == Total::MoneyOfExact)
            sum = exactSums_.value(col);
        else if (total != Total::None && total != Total::Caption)
            for (const QVariantList& row : result_.rows) // first row to last; the grid's row stays
                sum += number(row.value(col));
    }
    fillTotalsFrom(sums);
}

void ReportController::fillTotalsFrom(const QHash<int, double>& sums) {
    result_.totals.clear();
    for (int col = 0; col < def_.columns.size(); ++col) {
        const Total total = def_.columns[col].total;
        const double sum = sums.value(col);
        switch (total) {
        case Total::None:
            result_.totals << QString();
            break;
        case Total::Caption:
            result_.totals << def_.totalsCaption;
            break;
        case Total::Money:
        case Total::MoneyOfExact:
        case Total::Quantity2:
            // Money and Quantity2 totals are rounded to money precision. Quantity4 is formatted
            // with four decimals and no roundMoney.
            result_.totals << formatMoney(roundMoney(sum));
            break;
        case Total::Quantity4:
            result_.totals << formatMoney(sum, 4);
            break;
        }
    }
}

QList<layout::HeaderLabel> reportHeaderLabels(const ReportDef& def) {
    QList<layout::HeaderLabel> labels;
    // Only one date form is printed: singleDate before alwaysDated before dateFilter. None of them
    // means no date line.
    if (def.singleDate)
        labels << layout::HeaderLabel{QStringLiteral("截止日期："), QStringLiteral("DateTo")};
    else if (def.alwaysDated)
        labels << layout::HeaderLabel{QStringLiteral("日期：起  "), QStringLiteral("DateFrom"), false}
               << layout::HeaderLabel{QStringLiteral(" 止 "), QStringLiteral("DateTo"), true};
    else if (def.dateFilter)
        labels << layout::HeaderLabel{QStringLiteral("日期："), QStringLiteral("DateFrom"), false}
               << layout::HeaderLabel{QStringLiteral("到"), QStringLiteral("DateTo"), true};
    for (const CodeFilter& f : def.filters)
        labels << layout::HeaderLabel{f.printCaption, f.printLabel, false};
    return labels;
}

layout::LayoutTemplate defaultReportTemplate(const ReportDef& def) {
    // Caption counts as a total here, so a definition with only a caption column still prints a
    // totals row.
    const bool totals = std::any_of(def.columns.cbegin(), def.columns.cend(),
                                    [](const ReportColumn& c) { return c.total != Total::None; });
    return layout::columnListTemplate({def.templateName, def.caption, def.tableColumns(def.gridFields),
                                       def.landscape, reportHeaderLabels(def), totals});
}

QString ReportController::openableBillNo(int row) const {
    const int at = result_.columnIndex(QStringLiteral("BillNo"));
    // A result without a BillNo column, or a row out of range, has nothing to open.
    if (at < 0 || row < 0 || row >= result_.rows.size())
        return {};
    const QString billNo = result_.rows[row].value(at).toString();
    // The first two characters of the number are its type.
    return def_.openBillTypes.contains(billNo.left(2)) ? billNo : QString();
}

layout::ReportData ReportController::printData(const QDate& printed) const {
    return printData(printed, gridTable().rows);
}

layout::ReportData ReportController::printData(const QDate& printed, const QList<QVariantList>& rows) const {
    // After a successful run the print shows the labels that run applied; before one, the current
    // filters.
    const QHash<QString, QString> labels = hasRun_ ? appliedLabels_ : filterLabels();
    // A table with no rows reorders the totals to the grid's columns, matching the rows printed.
    const QStringList totals = DataTable{result_.columns, {}, result_.totals}.select(gridColumns()).totals;
    return layout::columnListData(
        {gridColumns(), rows, totals},
        QStringLiteral("打印日期：") + printed.toString(QStringLiteral("yyyy-MM-dd")), labels);
}

PrintFit fitPrint(const ReportDef& def, const QList<TableColumn>& columns) {
    int chars = 0;
    for (const TableColumn& c : columns)
        chars += c.chars;
    const double needed = chars * layout::kMmPerChar;
    const double portrait = layout::contentWidth(false);
    const double landscape = layout::contentWidth(true);
    // A landscape definition never prints portrait, even when its columns would fit.
    if (!def.landscape && needed <= portrait)
        return {false, 1};
    if (needed <= landscape)
        return {true, 1};
    // Columns that need twice the landscape width print at scale 0.5.
    return {true, landscape / needed};
}

layout::LayoutTemplate fittedReportTemplate(const ReportDef& def, const QList<TableColumn>& columns,
                                            bool otherConditions) {
    const bool totals = std::any_of(def.columns.cbegin(), def.columns.cend(),
                                    [](const ReportColumn& c) { return c.total != Total::None; });
    const PrintFit fit = fitPrint(def, columns);
    layout::ColumnListPrint print{def.templateName,        def.caption, columns, fit.landscape,
                                  reportHeaderLabels(def), totals};
    if (otherConditions)
        print.headerLabels << layout::HeaderLabel{QStringLiteral("其他条件："),
                                                  QString::fromLatin1(kConditionsLabel), false, true};
    print.scale = fit.scale;
    return layout::columnListTemplate(print);
}

} // namespace qv
