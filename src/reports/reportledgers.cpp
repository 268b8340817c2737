#include "reports/reportledgers.h"

#include "core/billtypes.h"
#include "core/money.h"
#include "core/schema.h"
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

// A range of periods of a stored sums table, from..to (either empty: no
// bound), counted times sign.
struct StoredPart {
    QString table;
    QString period; // its column: "YM" or "Y"
    QString from;
    QString to;
    int sign = 1;
};

// The ranges of stored sums that make up the whole months from..to (invalid:
// no bound). Where the ledger has year sums, whole years come from them, and
// the months of a part of a year from the year less its other months when
// those are fewer.
class WholeMonths {
public:
    explicit WholeMonths(const LedgerSource& ledger) : ledger_(ledger) {}

    QList<StoredPart> parts(const QDate& from, const QDate& to) {
        if (ledger_.yearSums.isEmpty())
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
        return parts_;
    }

private:
    void months(const QDate& from, const QDate& to, int sign) {
        const QString month = QStringLiteral("yyyyMM");
        parts_ << StoredPart{ledger_.sums, QStringLiteral("YM"),
                             from.isValid() ? from.toString(month) : QString(),
                             to.isValid() ? to.toString(month) : QString(), sign};
    }
    void years(const QString& from, const QString& to, int sign) {
        parts_ << StoredPart{ledger_.yearSums, QStringLiteral("Y"), from, to, sign};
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

    const LedgerSource& ledger_;
    QList<StoredPart> parts_;
};

// " AND s.<period> >= from AND s.<period> <= to" of a part; no bound, no term.
void appendPeriodRange(SqlCondition& c, const StoredPart& part) {
    if (!part.from.isEmpty())
        c.append(QStringLiteral(" AND s.") + part.period + QStringLiteral(" >= %1"), {part.from});
    if (!part.to.isEmpty())
        c.append(QStringLiteral(" AND s.") + part.period + QStringLiteral(" <= %1"), {part.to});
}

// What an overview sums of a sums table's rows, as expressions over the row
// aliased %1: in and out within the period; only their difference beside it,
// which moves the balance.
QStringList inAndOut(const LedgerSource& l) {
    return {QStringLiteral("%1.") + l.in, QStringLiteral("%1.") + l.out};
}
QStringList netOf(const LedgerSource& l) {
    return {QStringLiteral("coalesce(%1.") + l.in + QStringLiteral(", 0) - coalesce(%1.") + l.out +
            QStringLiteral(", 0)")};
}

// The parts' sums for the key of balance row b, an expression of the select
// list per measure, and the joins they need. A part of one period joins its
// row by the sums' whole primary key; a range of periods takes a subquery per
// measure. Either is a seek of the primary key per balance row.
struct RowSums {
    QList<SqlCondition> sums;
    SqlCondition joins;
};

RowSums rowSums(const LedgerSource& l, const QList<StoredPart>& parts, const QString& alias,
                const QStringList& measures, bool onSqlite) {
    RowSums r;
    r.sums.resize(measures.size());
    QStringList same;
    for (const QString& k : l.keys)
        same << QStringLiteral("s.%1 = b.%1").arg(k);
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const StoredPart& part = parts[i];
        const QString sign = part.sign < 0 ? QStringLiteral(" - ") : QStringLiteral(" + ");
        const bool onePeriod = !part.from.isEmpty() && part.from == part.to;
        const QString row = alias + QString::number(i);
        if (onePeriod) {
            QStringList on;
            for (const QString& k : l.keys)
                on << QStringLiteral("%1.%2 = b.%2").arg(row, k);
            // A period's rows lie together in its index, where the table
            // would give a page per key; SQLite left alone takes the table.
            const QString index = onSqlite ? schema::periodIndexOf(part.table) : QString();
            r.joins.text += QStringLiteral(" LEFT JOIN ") + part.table + QStringLiteral(" ") + row +
                            (index.isEmpty() ? QString() : QStringLiteral(" INDEXED BY ") + index) +
                            QStringLiteral(" ON ") + on.join(QStringLiteral(" AND "));
            r.joins.append(QStringLiteral(" AND ") + row + QStringLiteral(".") + part.period +
                               QStringLiteral(" = %1"),
                           {part.from});
        }
        for (qsizetype m = 0; m < measures.size(); ++m) {
            SqlCondition& sum = r.sums[m];
            if (onePeriod) {
                sum.text +=
                    sign + QStringLiteral("coalesce(") + measures[m].arg(row) + QStringLiteral(", 0)");
                continue;
            }
            sum.text += sign + QStringLiteral("coalesce((SELECT sum(") +
                        measures[m].arg(QStringLiteral("s")) + QStringLiteral(") FROM ") + part.table +
                        QStringLiteral(" s WHERE ") + same.join(QStringLiteral(" AND "));
            appendPeriodRange(sum, part);
            sum.text += QStringLiteral("), 0)");
        }
    }
    for (SqlCondition& sum : r.sums)
        sum.text = QStringLiteral("(0") + sum.text + QStringLiteral(")");
    return r;
}

// The parts' sums of every key within the filter that has any (columns the
// keys and qv0, qv1, ... per measure), read straight from the periods' rows.
// The filters name the ledger's key columns, which the sums tables share.
SqlCondition sumsOfPeriods(const LedgerSource& l, const QList<StoredPart>& parts, const QStringList& measures,
                           const SqlCondition& filter) {
    const QString keys = l.keys.join(QStringLiteral(", "));
    SqlCondition c;
    for (const StoredPart& part : parts) {
        const QString negate = part.sign < 0 ? QStringLiteral("0 - (") : QStringLiteral("(");
        c.text +=
            (c.text.isEmpty() ? QStringLiteral("SELECT ") : QStringLiteral(" UNION ALL SELECT ")) + keys;
        for (qsizetype m = 0; m < measures.size(); ++m)
            c.text += QStringLiteral(", ") + negate + measures[m].arg(QStringLiteral("s")) +
                      QStringLiteral(") AS qv") + QString::number(m);
        c.text += QStringLiteral(" FROM ") + part.table + QStringLiteral(" s");
        SqlCondition where = filter;
        appendPeriodRange(where, part);
        if (!where.text.isEmpty())
            where.text.replace(0, 5, QStringLiteral(" WHERE ")); // the first " AND "
        c.append(where);
    }
    QString sums;
    for (qsizetype m = 0; m < measures.size(); ++m)
        sums += QStringLiteral(", sum(qv%1) AS qv%1").arg(m);
    c.text = QStringLiteral("SELECT ") + keys + sums + QStringLiteral(" FROM (") + c.text +
             QStringLiteral(") u GROUP BY ") + keys;
    return c;
}

// The in and out sums per key of the days in range: the movements of the
// partial months at its ends, read, and the stored sums of the whole months
// in it, to be read with other figures.
struct KeySums {
    QHash<QString, Sums> moved;
    QList<StoredPart> stored;
};

// The days of the first and last movement, as the date index holds them;
// invalid: none, or a day that is no date, which leaves that end open.
struct MovementDays {
    QDate first;
    QDate last;
};

MovementDays movementDays(const LedgerSource& l, const StatementReader& read) {
    // Three probes of the date index. The balance rows' "day" sorts after
    // every date; a day after theirs is no date.
    const QString probe = QStringLiteral("(SELECT ") + kBillDate + QStringLiteral(" FROM ") + l.table +
                          QStringLiteral(" %1 ORDER BY ") + kBillDate + QStringLiteral(" %2 LIMIT 1)");
    const QString balanceDay = QStringLiteral("substr(") + kBalanceRow + QStringLiteral(",3,8)");
    const FetchedRows days =
        read(QStringLiteral("SELECT ") + probe.arg(QString(), QString()) + QStringLiteral(", ") +
                 probe.arg(QStringLiteral("WHERE ") + kBillDate + QStringLiteral(" < ") + balanceDay,
                           QStringLiteral("DESC")) +
                 QStringLiteral(", ") +
                 probe.arg(QStringLiteral("WHERE ") + kBillDate + QStringLiteral(" > ") + balanceDay,
                           QStringLiteral("DESC")),
             {});
    const QVariantList row = days.rows.value(0);
    const auto day = [](const QVariant& v) {
        return QDate::fromString(v.toString(), QStringLiteral("yyyyMMdd"));
    };
    return {day(row.value(0)), row.value(2).isNull() ? day(row.value(1)) : QDate()};
}

KeySums keySums(const ReportDef& def, const DayRange& range, const SqlCondition& filter,
                const StatementReader& read, const MovementDays& days) {
    if (def.ledger.sums.isEmpty())
        return {movementSums(def, range, filter, read), {}};
    const auto day = [](const QString& text) { return QDate::fromString(text, QStringLiteral("yyyyMMdd")); };
    const QDate from = day(range.from);
    const QDate to = day(range.to);
    if ((!range.from.isEmpty() && !from.isValid()) || (!range.to.isEmpty() && !to.isValid()))
        return {movementSums(def, range, filter, read), {}};
    // The first and last whole months, and the partial days before and after.
    QDate wholeFrom =
        !from.isValid() || from.day() == 1 ? from : QDate(from.year(), from.month(), 1).addMonths(1);
    QDate wholeTo =
        !to.isValid() || to.day() == to.daysInMonth() ? to : QDate(to.year(), to.month(), 1).addDays(-1);
    if (wholeFrom.isValid() && wholeTo.isValid() && wholeFrom > wholeTo)
        return {movementSums(def, range, filter, read), {}};
    KeySums sums;
    if (from.isValid() && from != wholeFrom)
        sums.moved = movementSums(def, {range.from, yyyymmdd(wholeFrom.addDays(-1))}, filter, read);
    if (to.isValid() && to != wholeTo)
        sums.moved =
            movementSums(def, {yyyymmdd(wholeTo.addDays(1)), range.to}, filter, read, std::move(sums.moved));
    // Only the months from the first movement's to the last's have stored
    // sums: an open end, or one beyond them, stops there, so that a period
    // after the last movement reads nothing and one of a single month or
    // year reads a row per key.
    if (days.first.isValid() && (!wholeFrom.isValid() || wholeFrom < days.first))
        wholeFrom = QDate(days.first.year(), days.first.month(), 1);
    if (days.last.isValid() && (!wholeTo.isValid() || wholeTo > days.last))
        wholeTo = QDate(days.last.year(), days.last.month(), days.last.daysInMonth());
    if (!wholeFrom.isValid() || !wholeTo.isValid() || wholeFrom <= wholeTo)
        sums.stored = WholeMonths(def.ledger).parts(wholeFrom, wholeTo);
    return sums;
}

// The same, read whole.
QHash<QString, Sums> sumsByKey(const ReportDef& def, const DayRange& range, const SqlCondition& filter,
                               const StatementReader& read) {
    KeySums sums = keySums(def, range, filter, read, movementDays(def.ledger, read));
    if (sums.stored.isEmpty())
        return sums.moved;
    const SqlCondition stored = sumsOfPeriods(def.ledger, sums.stored, inAndOut(def.ledger), filter);
    const int n = def.ledger.keys.size();
    for (const QVariantList& row : read(stored.text, stored.params).rows) {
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

OverviewSide nearestSide(const LedgerRunInput& input, const MovementDays& days) {
    if (!days.first.isValid())
        return OverviewSide::Later;
    return days.first.daysTo(input.from) < input.to.daysTo(input.today) ? OverviewSide::Earlier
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

    const MovementDays days = movementDays(l, read);
    const KeySums inPeriod = keySums(def, {yyyymmdd(input.from), yyyymmdd(input.to)}, filter, read, days);
    if (side == OverviewSide::Nearest)
        side = nearestSide(input, days);
    const DayRange beside = side == OverviewSide::Later ? DayRange{yyyymmdd(input.to.addDays(1)), {}}
                                                        : DayRange{{}, yyyymmdd(input.from.addDays(-1))};
    const KeySums outside = keySums(def, beside, filter, read, days);

    // The balance rows with the stored sums of both beside them, in one
    // statement: a row's fetch costs more than its sums.
    QStringList columns;
    for (const QString& k : l.keys)
        columns << QStringLiteral("b.") + k;
    SqlCondition q;
    q.text = QStringLiteral("SELECT ") + columns.join(QStringLiteral(", ")) +
             QStringLiteral(", b.PostDate, b.BillNo, b.") + l.balance;
    // SQLite walks the balance rows along their index, in the sums' key
    // order, so that each seek of the sums lands beside the one before; it
    // would take them by bill number, in no order of the keys, and sort the
    // result all the same.
    const QString balanceIndex =
        input.engine == SqlEngine::Sqlite ? schema::balanceIndexOf(l.table) : QString();
    const QString walk = balanceIndex.isEmpty() ? QString() : QStringLiteral(" INDEXED BY ") + balanceIndex;
    SqlCondition from;
    from.text = QStringLiteral(" FROM (SELECT ") + keys + QStringLiteral(", PostDate, BillNo, ") + l.balance +
                QStringLiteral(" FROM ") + l.table + walk + QStringLiteral(" WHERE BillNo = ") + kBalanceRow;
    from.append(filter);
    from.text += QStringLiteral(") b");
    struct Side {
        const KeySums* sums;
        QString alias;
        QStringList measures;
    };
    for (const Side& side :
         {Side{&inPeriod, QStringLiteral("p"), inAndOut(l)}, Side{&outside, QStringLiteral("o"), netOf(l)}}) {
        if (side.sums->stored.isEmpty())
            for (qsizetype m = 0; m < side.measures.size(); ++m)
                q.text += QStringLiteral(", NULL");
        else if (input.form.value_or(input.engine) == SqlEngine::Sqlite) {
            // SQLite seeks the sums' primary key per balance row; a join to
            // grouped sums would build and index temporary tables first.
            const RowSums r =
                rowSums(l, side.sums->stored, side.alias, side.measures, input.engine == SqlEngine::Sqlite);
            for (const SqlCondition& sum : r.sums) {
                q.text += QStringLiteral(", ");
                q.append(sum);
            }
            from.append(r.joins);
        } else {
            // PostgreSQL groups the periods' rows by hash and joins them so,
            // where a subquery per row would cost an index scan each. Keys
            // without a balance row drop out at the join.
            for (qsizetype m = 0; m < side.measures.size(); ++m)
                q.text += QStringLiteral(", %1.qv%2").arg(side.alias).arg(m);
            QStringList on;
            for (const QString& k : l.keys)
                on << side.alias + QStringLiteral(".") + k + QStringLiteral(" = b.") + k;
            from.text += QStringLiteral(" LEFT JOIN (");
            from.append(sumsOfPeriods(l, side.sums->stored, side.measures, filter));
            from.text +=
                QStringLiteral(") ") + side.alias + QStringLiteral(" ON ") + on.join(QStringLiteral(" AND "));
        }
    }
    q.append(from);
    q.text += QStringLiteral(" ORDER BY ") + columns.join(QStringLiteral(", "));
    const FetchedRows balances = read(q.text, q.params);

    QList<KeyFigures> figures;
    figures.reserve(balances.rows.size());
    const int n = l.keys.size();
    // Beside the period only the difference is read; it counts as in.
    const auto sumsOf = [&](const KeySums& sums, const QVariantList& row, int at, bool net) {
        Sums s{number(row.value(at)), net ? 0 : number(row.value(at + 1))};
        if (!sums.moved.isEmpty()) {
            const Sums moved = sums.moved.value(keyOf(row, n));
            s.in += moved.in;
            s.out += moved.out;
        }
        return s;
    };
    for (const QVariantList& row : balances.rows) {
        const Sums p = sumsOf(inPeriod, row, n + 3, false);
        const Sums o = sumsOf(outside, row, n + 5, true);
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
