#include "reports/reportledgers.h"

#include "core/billtypes.h"
#include "core/money.h"
#include "core/sqlcondition.h"

#include <QHash>
#include <QSqlField>
#include <QSqlRecord>
#include <algorithm>

namespace qv {

namespace {

const QString kBalanceRow = QStringLiteral("'当前余额'");
const QString kBillDate = QStringLiteral("substr(BillNo,3,8)");

QString yyyymmdd(const QDate& day) {
    return day.toString(QStringLiteral("yyyyMMdd"));
}

QSqlRecord record(const QStringList& fields) {
    QSqlRecord r;
    for (const QString& f : fields)
        r.append(QSqlField(f, QMetaType(QMetaType::QString)));
    return r;
}

// A balance moves by in − out; amounts stay at 2 decimals on every step.
struct Balance {
    bool money = false;
    double step(double from, double in, double out) const {
        const double to = from + in - out;
        return money ? roundMoney(to) : to;
    }
};

// The conditions of the definition's filters on the ledger's rows, each
// starting with " AND ". A category takes the goods of every category under it.
SqlCondition filterCondition(const ReportDef& def, const LedgerRunInput& input) {
    SqlCondition c;
    for (int i = 0; i < def.filters.size(); ++i) {
        const QString code = input.codes.value(i);
        if (code.trimmed().isEmpty())
            continue;
        if (def.filters[i].pick == PickKind::GoodsType)
            c.append(QStringLiteral(" AND Goods_no IN (SELECT G.Goods_no FROM GoodsTypeTree T JOIN goods G "
                                    "ON G.GoodsType_no = T.Self_no WHERE T.Indirect_no = %1)"),
                     {code});
        else
            c.append(QStringLiteral(" AND ") + def.filters[i].column + QStringLiteral(" = %1"), {code});
    }
    return c;
}

double number(const QVariant& v) {
    return v.isNull() ? 0 : v.toDouble();
}

QString keyOf(const QVariantList& row, int keys) {
    QStringList parts;
    for (int k = 0; k < keys; ++k)
        parts << row.value(k).toString();
    return parts.join(QChar(0x1f));
}

// --- period figures per key ---

struct Sums {
    double in = 0;
    double out = 0;
};

// The keys as expressions no index serves: grouping by the bare key columns
// lets the planner walk the key index over the whole ledger instead of the
// date index over the period.
QString groupKeys(const QStringList& keys) {
    QStringList out;
    for (const QString& k : keys)
        out << k + QStringLiteral(" || ''");
    return out.join(QStringLiteral(", "));
}

// Days as the bill numbers hold them; empty: no bound.
struct DayRange {
    QString from;
    QString to;
};

QHash<QString, Sums> movementSums(const ReportDef& def, const DayRange& range, const SqlCondition& filter,
                                  const StatementReader& read, QHash<QString, Sums> sums = {}) {
    const LedgerSource& l = def.ledger;
    const QString keys = groupKeys(l.keys);
    SqlCondition c;
    c.text = QStringLiteral(" WHERE BillNo <> ") + kBalanceRow;
    if (!range.from.isEmpty())
        c.append(QStringLiteral(" AND ") + kBillDate + QStringLiteral(" >= %1"), {range.from});
    if (!range.to.isEmpty())
        c.append(QStringLiteral(" AND ") + kBillDate + QStringLiteral(" <= %1"), {range.to});
    c.append(filter);
    const FetchedRows rows =
        read(QStringLiteral("SELECT ") + keys + QStringLiteral(", sum(") + l.in + QStringLiteral("), sum(") +
                 l.out + QStringLiteral(") FROM ") + l.table + c.text + QStringLiteral(" GROUP BY ") + keys,
             c.params);
    const int n = l.keys.size();
    for (const QVariantList& row : rows.rows) {
        Sums& s = sums[keyOf(row, n)];
        s.in += number(row.value(n));
        s.out += number(row.value(n + 1));
    }
    return sums;
}

// Stored sums of the periods from..to (either empty: no bound), times sign,
// as one part of a UNION ALL: read per key of the ledger's balance rows, so
// that each key's range of the sums' primary key is read in one sweep and the
// cost follows the keys and the periods asked for, not the history.
void addStoredPart(SqlCondition& c, const ReportDef& def, const QString& table, const QString& period,
                   const QString& from, const QString& to, int sign, const SqlCondition& filter) {
    const LedgerSource& l = def.ledger;
    QStringList keys, joined;
    for (const QString& k : l.keys) {
        keys << QStringLiteral("c.") + k;
        joined << QStringLiteral("s.%1 = c.%1").arg(k);
    }
    const QString negate = sign < 0 ? QStringLiteral("0 - ") : QString();
    if (!c.text.isEmpty())
        c.text += QStringLiteral(" UNION ALL ");
    c.text += QStringLiteral("SELECT ") + keys.join(QStringLiteral(", ")) + QStringLiteral(", ") + negate +
              QStringLiteral("sum(s.") + l.in + QStringLiteral(") AS qv_in, ") + negate +
              QStringLiteral("sum(s.") + l.out + QStringLiteral(") AS qv_out FROM (SELECT ") +
              l.keys.join(QStringLiteral(", ")) + QStringLiteral(" FROM ") + l.table +
              QStringLiteral(" WHERE BillNo = ") + kBalanceRow;
    c.append(filter);
    c.text +=
        QStringLiteral(") c JOIN ") + table + QStringLiteral(" s ON ") + joined.join(QStringLiteral(" AND "));
    if (!from.isEmpty())
        c.append(QStringLiteral(" AND s.") + period + QStringLiteral(" >= %1"), {from});
    if (!to.isEmpty())
        c.append(QStringLiteral(" AND s.") + period + QStringLiteral(" <= %1"), {to});
    c.text += QStringLiteral(" GROUP BY ") + keys.join(QStringLiteral(", "));
}

// Sums of the whole months from..to (invalid: no bound), in one statement.
// Where the ledger has year sums, whole years come from them, and the months
// of a part of a year from the year less its other months when those are
// fewer.
class WholeMonths {
public:
    WholeMonths(const ReportDef& def, const SqlCondition& filter) : def_(def), filter_(filter) {}

    // The statement of the stored sums per key (columns the keys, qv_in and
    // qv_out); empty: the period holds no whole month.
    SqlCondition statement(const QDate& from, const QDate& to) {
        if (def_.ledger.yearSums.isEmpty())
            months(from, to, 1);
        else if (from.isValid() && to.isValid() && from.year() == to.year())
            partOfYear(from.year(), from.month(), to.month());
        else {
            if (from.isValid() && from.month() != 1)
                partOfYear(from.year(), from.month(), 12);
            if (to.isValid() && to.month() != 12)
                partOfYear(to.year(), 1, to.month());
            // The whole years between; an invalid bound leaves that side open.
            const int firstYear = from.month() == 1 ? from.year() : from.year() + 1;
            const int lastYear = to.month() == 12 ? to.year() : to.year() - 1;
            if (!from.isValid() || !to.isValid() || firstYear <= lastYear)
                years(from.isValid() ? QString::number(firstYear) : QString(),
                      to.isValid() ? QString::number(lastYear) : QString(), 1);
        }
        if (parts_.text.isEmpty())
            return {};
        const QString keys = def_.ledger.keys.join(QStringLiteral(", "));
        parts_.text = QStringLiteral("SELECT ") + keys +
                      QStringLiteral(", sum(qv_in) AS qv_in, sum(qv_out) AS qv_out FROM (") + parts_.text +
                      QStringLiteral(") u GROUP BY ") + keys;
        return parts_;
    }

private:
    void months(const QDate& from, const QDate& to, int sign) {
        const QString month = QStringLiteral("yyyyMM");
        addStoredPart(parts_, def_, def_.ledger.sums, QStringLiteral("YM"),
                      from.isValid() ? from.toString(month) : QString(),
                      to.isValid() ? to.toString(month) : QString(), sign, filter_);
    }
    void years(const QString& from, const QString& to, int sign) {
        addStoredPart(parts_, def_, def_.ledger.yearSums, QStringLiteral("Y"), from, to, sign, filter_);
    }
    // Months first..last of the year.
    void partOfYear(int year, int first, int last) {
        const int others = (first - 1) + (12 - last);
        if (others >= last - first + 1) {
            months(QDate(year, first, 1), QDate(year, last, 1), 1);
            return;
        }
        years(QString::number(year), QString::number(year), 1);
        if (first > 1)
            months(QDate(year, 1, 1), QDate(year, first - 1, 1), -1);
        if (last < 12)
            months(QDate(year, last + 1, 1), QDate(year, 12, 1), -1);
    }

    const ReportDef& def_;
    const SqlCondition& filter_;
    SqlCondition parts_;
};

// The in and out sums per key of the days in range: the movements of the
// partial months at its ends, read, and the statement of the stored sums for
// the whole months in it, to be read with others.
struct KeySums {
    QHash<QString, Sums> moved;
    SqlCondition stored; // empty: none
};

KeySums keySums(const ReportDef& def, const DayRange& range, const SqlCondition& filter,
                const StatementReader& read) {
    if (def.ledger.sums.isEmpty())
        return {movementSums(def, range, filter, read), {}};
    const auto day = [](const QString& text) { return QDate::fromString(text, QStringLiteral("yyyyMMdd")); };
    const QDate from = day(range.from);
    const QDate to = day(range.to);
    if ((!range.from.isEmpty() && !from.isValid()) || (!range.to.isEmpty() && !to.isValid()))
        return {movementSums(def, range, filter, read), {}};
    // The first and last whole months, and the partial days before and after.
    const QDate wholeFrom =
        !from.isValid() || from.day() == 1 ? from : QDate(from.year(), from.month(), 1).addMonths(1);
    const QDate wholeTo =
        !to.isValid() || to.day() == to.daysInMonth() ? to : QDate(to.year(), to.month(), 1).addDays(-1);
    if (wholeFrom.isValid() && wholeTo.isValid() && wholeFrom > wholeTo)
        return {movementSums(def, range, filter, read), {}};
    KeySums sums;
    if (from.isValid() && from != wholeFrom)
        sums.moved = movementSums(def, {range.from, yyyymmdd(wholeFrom.addDays(-1))}, filter, read);
    if (to.isValid() && to != wholeTo)
        sums.moved =
            movementSums(def, {yyyymmdd(wholeTo.addDays(1)), range.to}, filter, read, std::move(sums.moved));
    sums.stored = WholeMonths(def, filter).statement(wholeFrom, wholeTo);
    return sums;
}

// The same, read whole.
QHash<QString, Sums> sumsByKey(const ReportDef& def, const DayRange& range, const SqlCondition& filter,
                               const StatementReader& read) {
    KeySums sums = keySums(def, range, filter, read);
    if (sums.stored.text.isEmpty())
        return sums.moved;
    const int n = def.ledger.keys.size();
    for (const QVariantList& row : read(sums.stored.text, sums.stored.params).rows) {
        Sums& s = sums.moved[keyOf(row, n)];
        s.in += number(row.value(n));
        s.out += number(row.value(n + 1));
    }
    return sums.moved;
}

// --- running balance ---

FetchedRows runningBalance(const ReportDef& def, const LedgerRunInput& input, const StatementReader& read) {
    const LedgerSource& l = def.ledger;
    const Balance balance{l.money};
    SqlCondition key = filterCondition(def, input);
    key.text.replace(0, 4, QStringLiteral(" WHERE")); // the first " AND"
    const FetchedRows current = read(QStringLiteral("SELECT ") + l.balance + QStringLiteral(" FROM ") +
                                         l.table + key.text + QStringLiteral(" AND BillNo = ") + kBalanceRow,
                                     key.params);
    const double today = current.rows.isEmpty() ? 0 : number(current.rows.first().value(0));

    SqlCondition period = key;
    period.append(QStringLiteral(" AND ") + kBillDate + QStringLiteral(" >= %1 AND ") + kBillDate +
                      QStringLiteral(" <= %2 AND BillNo <> ") + kBalanceRow,
                  {yyyymmdd(input.from), yyyymmdd(input.to)});
    const QString keys = l.keys.join(QStringLiteral(", "));
    const FetchedRows moves = read(QStringLiteral("SELECT PostDate, BillNo, ") + keys + QStringLiteral(", ") +
                                       l.in + QStringLiteral(", ") + l.out + QStringLiteral(" FROM ") +
                                       l.table + period.text + QStringLiteral(" ORDER BY 自动编号"),
                                   period.params);

    // The balance at the end of the period: today's, less what moved after it.
    Sums later;
    for (const Sums& s :
         sumsByKey(def, {yyyymmdd(input.to.addDays(1)), {}}, filterCondition(def, input), read)) {
        later.in += s.in;
        later.out += s.out;
    }
    const double closing = balance.step(today, later.out, later.in);

    // The opening figure: that balance less what the period moved.
    const int inAt = 2 + l.keys.size();
    double opening = closing;
    for (const QVariantList& row : moves.rows)
        opening = balance.step(opening, -number(row.value(inAt)), -number(row.value(inAt + 1)));

    FetchedRows out;
    QStringList fields{QStringLiteral("PostDate"), QStringLiteral("BillNo")};
    fields << l.keys << l.in << l.out << QStringLiteral("业务类型") << l.opening << l.closing;
    out.fields = record(fields);
    out.rows.reserve(moves.rows.size());
    double before = opening;
    for (QVariantList row : moves.rows) {
        const double after = balance.step(before, number(row.value(inAt)), number(row.value(inAt + 1)));
        row << GetBillTypeName(row.value(1).toString().left(2)) << before << after;
        out.rows << row;
        before = after;
    }
    return out;
}

struct KeyFigures {
    QVariantList keys;
    QVariant postDate;
    QVariant billNo;
    double opening = 0;
    double in = 0;
    double out = 0;
    double closing = 0;
};

OverviewSide nearestSide(const ReportDef& def, const LedgerRunInput& input, const StatementReader& read) {
    // The first movement's day comes from the date index alone.
    const FetchedRows first =
        read(QStringLiteral("SELECT ") + kBillDate + QStringLiteral(" FROM ") + def.ledger.table +
                 QStringLiteral(" ORDER BY ") + kBillDate + QStringLiteral(" LIMIT 1"),
             {});
    const QDate start = first.rows.isEmpty() ? QDate()
                                             : QDate::fromString(first.rows.first().value(0).toString(),
                                                                 QStringLiteral("yyyyMMdd"));
    if (!start.isValid())
        return OverviewSide::Later;
    return start.daysTo(input.from) < input.to.daysTo(input.today) ? OverviewSide::Earlier
                                                                   : OverviewSide::Later;
}

// Every key that has a balance row, in key order, with its figures of the
// period. Movements dated after the period are taken back out.
QList<KeyFigures> periodFigures(const ReportDef& def, const LedgerRunInput& input,
                                const StatementReader& read, OverviewSide side) {
    const LedgerSource& l = def.ledger;
    const Balance balance{l.money};
    const SqlCondition filter = filterCondition(def, input);
    const QString keys = l.keys.join(QStringLiteral(", "));

    const KeySums inPeriod = keySums(def, {yyyymmdd(input.from), yyyymmdd(input.to)}, filter, read);
    if (side == OverviewSide::Nearest)
        side = nearestSide(def, input, read);
    const DayRange beside = side == OverviewSide::Later ? DayRange{yyyymmdd(input.to.addDays(1)), {}}
                                                        : DayRange{{}, yyyymmdd(input.from.addDays(-1))};
    const KeySums outside = keySums(def, beside, filter, read);

    // The balance rows with the stored sums of both beside them, in one
    // statement.
    QStringList columns, on;
    for (const QString& k : l.keys) {
        columns << QStringLiteral("b.") + k;
        on << QStringLiteral("%1.") + k + QStringLiteral(" = b.") + k;
    }
    const QList<std::pair<const KeySums*, QString>> joined = {{&inPeriod, QStringLiteral("p")},
                                                              {&outside, QStringLiteral("o")}};
    SqlCondition q;
    q.text = QStringLiteral("SELECT ") + columns.join(QStringLiteral(", ")) +
             QStringLiteral(", b.PostDate, b.BillNo, b.") + l.balance;
    for (const auto& [sums, alias] : joined)
        if (!sums->stored.text.isEmpty())
            q.text += QStringLiteral(", %1.qv_in, %1.qv_out").arg(alias);
    q.text += QStringLiteral(" FROM (SELECT ") + keys + QStringLiteral(", PostDate, BillNo, ") + l.balance +
              QStringLiteral(" FROM ") + l.table + QStringLiteral(" WHERE BillNo = ") + kBalanceRow;
    q.append(filter);
    q.text += QStringLiteral(") b");
    for (const auto& [sums, alias] : joined)
        if (!sums->stored.text.isEmpty()) {
            q.text += QStringLiteral(" LEFT JOIN (");
            q.append(sums->stored);
            q.text += QStringLiteral(") ") + alias + QStringLiteral(" ON ") +
                      on.join(QStringLiteral(" AND ")).arg(alias);
        }
    q.text += QStringLiteral(" ORDER BY ") + columns.join(QStringLiteral(", "));
    const FetchedRows balances = read(q.text, q.params);

    QList<KeyFigures> figures;
    figures.reserve(balances.rows.size());
    const int n = l.keys.size();
    const auto sumsOf = [&](const KeySums& sums, const QVariantList& row, int at, const QString& key) {
        Sums s = sums.moved.value(key);
        if (!sums.stored.text.isEmpty()) {
            s.in += number(row.value(at));
            s.out += number(row.value(at + 1));
        }
        return s;
    };
    const int periodAt = n + 3;
    const int outsideAt = periodAt + (inPeriod.stored.text.isEmpty() ? 0 : 2);
    for (const QVariantList& row : balances.rows) {
        const QString key = keyOf(row, n);
        const Sums p = sumsOf(inPeriod, row, periodAt, key);
        const Sums o = sumsOf(outside, row, outsideAt, key);
        KeyFigures f;
        f.keys = row.mid(0, n);
        f.postDate = row.value(n);
        f.billNo = row.value(n + 1);
        f.in = p.in;
        f.out = p.out;
        if (side == OverviewSide::Later) {
            f.closing = balance.step(number(row.value(n + 2)), o.out, o.in);
            f.opening = balance.step(f.closing, p.out, p.in);
        } else {
            f.opening = balance.step(0, o.in, o.out);
            f.closing = balance.step(f.opening, p.in, p.out);
        }
        figures << f;
    }
    return figures;
}

FetchedRows periodOverview(const ReportDef& def, const LedgerRunInput& input, const StatementReader& read,
                           OverviewSide side) {
    const LedgerSource& l = def.ledger;
    FetchedRows out;
    QStringList fields = l.keys;
    fields << QStringLiteral("PostDate") << QStringLiteral("BillNo") << l.opening << l.in << l.out
           << l.closing;
    out.fields = record(fields);
    for (const KeyFigures& f : periodFigures(def, input, read, side)) {
        QVariantList row = f.keys;
        row << f.postDate << f.billNo << f.opening << f.in << f.out << f.closing;
        out.rows << row;
    }
    return out;
}

// --- ageing ---

// The debits of the 0–30, 31–60 and 61–90 days before the date per partner;
// older debits need not be read: what the younger ones do not explain is older.
QHash<QString, QList<double>> recentDebits(const ReportDef& def, const QDate& day,
                                           const StatementReader& read) {
    const LedgerSource& l = def.ledger;
    const QString band = QStringLiteral("sum(CASE WHEN ") + kBillDate + QStringLiteral(" >= %1 THEN ") +
                         l.in + QStringLiteral(" ELSE 0 END)");
    SqlCondition c;
    c.text = QStringLiteral("SELECT ") + groupKeys({l.keys.first()}) + QStringLiteral(", ");
    c.append(band, {yyyymmdd(day.addDays(-30))});
    c.append(QStringLiteral(", "));
    c.append(band, {yyyymmdd(day.addDays(-60))});
    c.append(QStringLiteral(", sum(") + l.in + QStringLiteral(") FROM ") + l.table +
                 QStringLiteral(" WHERE ") + kBillDate + QStringLiteral(" >= %1 AND ") + kBillDate +
                 QStringLiteral(" <= %2 AND ") + l.in + QStringLiteral(" > 0 AND BillNo <> ") + kBalanceRow +
                 QStringLiteral(" GROUP BY ") + groupKeys({l.keys.first()}),
             {yyyymmdd(day.addDays(-90)), yyyymmdd(day)});
    QHash<QString, QList<double>> debits;
    for (const QVariantList& row : read(c.text, c.params).rows) {
        const double upTo30 = number(row.value(1));
        const double upTo60 = number(row.value(2));
        const double upTo90 = number(row.value(3));
        debits.insert(row.value(0).toString(), {upTo30, upTo60 - upTo30, upTo90 - upTo60});
    }
    return debits;
}

FetchedRows ageing(const ReportDef& def, const LedgerRunInput& input, const StatementReader& read,
                   OverviewSide side) {
    const LedgerSource& l = def.ledger;
    LedgerRunInput asOf = input;
    asOf.from = input.to;
    const QList<KeyFigures> figures = periodFigures(def, asOf, read, side);
    const QHash<QString, QList<double>> bands = recentDebits(def, input.to, read);

    FetchedRows out;
    QStringList fields{l.keys.first(), QStringLiteral("Balance")};
    fields << kAgeFields << QStringLiteral("CreditBalance");
    out.fields = record(fields);
    for (const KeyFigures& f : figures) {
        const double owed = roundMoney(f.closing);
        if (owed == 0)
            continue;
        const QString code = f.keys.value(0).toString();
        QVariantList row{code, owed};
        if (owed < 0) {
            // Paid ahead: nothing is owed in any band.
            row << 0.0 << 0.0 << 0.0 << 0.0 << -owed;
        } else {
            // Payments settle the oldest debits first, so what is still owed
            // is the youngest debits: fill the bands from the youngest.
            double left = owed;
            for (const double band : bands.value(code, {0, 0, 0})) {
                const double part = roundMoney(std::min(left, std::max(band, 0.0)));
                row << part;
                left = roundMoney(left - part);
            }
            row << left << 0.0;
        }
        out.rows << row;
    }
    return out;
}

} // namespace

FetchedRows runLedgerReport(const ReportDef& def, const LedgerRunInput& input, const StatementReader& read,
                            OverviewSide side) {
    switch (def.kind) {
    case ReportKind::RunningBalance:
        return runningBalance(def, input, read);
    case ReportKind::PeriodOverview:
        return periodOverview(def, input, read, side);
    case ReportKind::Ageing:
        return ageing(def, input, read, side);
    default:
        return {};
    }
}

} // namespace qv
