// Detail lists read in batches: the first rows at once, the rest in the
// background, the totals from an aggregate of the same condition, sorting
// and export by reading again from the database.
#include "core/money.h"
#include "core/sql.h"
#include "reports/reportcontroller.h"
#include "reports/reportrows.h"

#include <QElapsedTimer>
#include <algorithm>

namespace qv {

namespace {

// The rows a stream keeps ready beyond what was taken.
constexpr int kStreamBuffer = 20000;
// How long a run waits to fill its first batch once the first rows came.
constexpr int kFirstBatchMs = 100;
// The days of the first piece of a list streamed in pieces of its period.
constexpr qint64 kFirstPieceDays = 7;

double number(const QVariant& v, double empty = 0) {
    return v.isNull() || !v.isValid() ? empty : v.toDouble();
}

// The definition's tail split at its ORDER BY: the condition part and the
// order's key list ("BillNo, Goods_no"), which breaks the ties of a sort.
std::pair<QString, QString> splitTail(const QString& tail) {
    const int at = tail.lastIndexOf(QStringLiteral("ORDER BY"), -1, Qt::CaseInsensitive);
    if (at < 0)
        return {tail, QString()};
    return {tail.left(at), tail.mid(at + 8).trimmed()};
}

const QString kLineAmount = QStringLiteral("q.Qty * q.Price * COALESCE(q.ZheKou, 1)");

// A column's value in SQL over the run's rows `q`: what the grid shows,
// so that the database sorts by it.
QString sortExpression(const ReportColumn& c) {
    const QString goods = QStringLiteral("(SELECT g.%1 FROM goods g WHERE g.Goods_no = q.Goods_no)");
    switch (c.compute) {
    case Compute::None:
        return QStringLiteral("q.") + c.column.field;
    case Compute::GoodsName:
        return goods.arg(QStringLiteral("Goods_name"));
    case Compute::GoodsUnit:
        return goods.arg(QStringLiteral("Unit_name"));
    case Compute::GoodsSpec:
        return goods.arg(QStringLiteral("UnitSpec"));
    case Compute::Name: {
        const LookupColumns l = lookupColumns(c.lookup);
        return QStringLiteral("(SELECT n.%1 FROM %2 n WHERE n.%3 = q.%4)")
            .arg(l.name, l.table, l.key, c.from);
    }
    case Compute::LineAmount:
        return kLineAmount;
    case Compute::AveragePrice:
        return QStringLiteral("q.Amt / NULLIF(q.Qty, 0)");
    case Compute::AuxiliaryQty:
        return QStringLiteral("q.") + c.from;
    }
    return QStringLiteral("q.") + c.column.field;
}

bool isSummed(Total total) {
    return total != Total::None && total != Total::Caption;
}

} // namespace

ReportController::~ReportController() {
    stopFetching();
}

void ReportController::setStreaming(DataLink link, int batchRows) {
    streamLink_ = std::move(link);
    batchRows_ = std::max(1, batchRows);
    connect(&pump_, &QTimer::timeout, this, &ReportController::pump, Qt::UniqueConnection);
}

QString ReportController::orderedStatement(const SqlCondition& where) const {
    const ReportColumn* sorted = sortField_.isEmpty() ? nullptr : def_.column(sortField_);
    if (!sorted)
        return where.sql(def_.select, def_.tail);
    const auto [rest, order] = splitTail(def_.tail);
    // Empty values first, as the grid sorts, on both engines.
    QString sql = QStringLiteral("SELECT * FROM (") + where.sql(def_.select, rest) +
                  QStringLiteral(") q ORDER BY ") + sortExpression(*sorted) +
                  (sortDescending_ ? QStringLiteral(" DESC NULLS LAST") : QStringLiteral(" ASC NULLS FIRST"));
    if (!order.isEmpty())
        sql += QStringLiteral(", ") + order;
    return sql;
}

QList<RowStream::Part> ReportController::streamParts() const {
    const QString order = splitTail(def_.tail).second;
    const bool byBillNo = order.startsWith(QStringLiteral("BillNo"), Qt::CaseInsensitive) &&
                          (order.size() == 6 || order.at(6) == u',' || order.at(6) == u' ');
    if (!sortField_.isEmpty() || !byBillNo || appliedPieces_.size() < 2)
        return {{orderedStatement(appliedWhere_), appliedWhere_.params}};
    QList<RowStream::Part> parts;
    for (const SqlCondition& where : appliedPieces_)
        parts << RowStream::Part{where.sql(def_.select, def_.tail), where.params};
    return parts;
}

QList<SqlCondition> ReportController::streamPieces(const QString& billType) const {
    QDate from = dateChecked_ ? from_ : QDate(), to = dateChecked_ ? to_ : QDate();
    if (def_.billHeaders.isEmpty())
        return {condition({billType})};
    if (!from.isValid() || !to.isValid()) {
        // The first and last bill of the type, from the primary key alone.
        QSqlQuery q = runSql(data_.cntRemote(),
                             QStringLiteral("SELECT min(BillNo), max(BillNo) FROM ") + def_.billHeaders,
                             billTypeCondition({billType}));
        if (!q.next())
            return {condition({billType})};
        const auto day = [&](int column) {
            return QDate::fromString(q.value(column).toString().mid(2, 8), QStringLiteral("yyyyMMdd"));
        };
        from = day(0);
        to = day(1);
        if (!from.isValid() || !to.isValid() || from > to)
            return {condition({billType})};
    }
    QList<SqlCondition> pieces;
    qint64 days = kFirstPieceDays;
    for (QDate start = from; start <= to; days *= 2) {
        const QDate end = std::min(start.addDays(days - 1), to);
        pieces << condition({billType}, start, end);
        start = end.addDays(1);
    }
    return pieces;
}

QString ReportController::totalsStatement(const SqlCondition& where) const {
    QStringList sums;
    bool lineAmount = false;
    for (int col = 0; col < def_.columns.size(); ++col) {
        const ReportColumn& c = def_.columns[col];
        if (!isSummed(c.total))
            continue;
        if (c.compute == Compute::None)
            sums << QStringLiteral("sum(q.%1) AS qv_sum%2").arg(c.column.field).arg(col);
        else if (c.compute == Compute::LineAmount)
            lineAmount = true;
    }
    // Each line's amount is rounded on its own: the lines are counted per
    // distinct unrounded amount, so the total is the grid's to the cent.
    QString sql = QStringLiteral("SELECT ");
    if (lineAmount)
        sql += kLineAmount + QStringLiteral(" AS qv_line, ");
    for (const QString& sum : sums)
        sql += sum + QStringLiteral(", ");
    sql += QStringLiteral("count(*) AS qv_rows FROM (") + where.sql(def_.select, splitTail(def_.tail).first) +
           QStringLiteral(") q");
    if (lineAmount)
        sql += QStringLiteral(" GROUP BY ") + kLineAmount;
    return sql;
}

bool ReportController::startStream() {
    stopFetching();
    hasRun_ = false;
    discardRows();
    exactSums_.clear();
    totalRows_ = -1;
    // Until the aggregate comes the totals row shows only its caption.
    result_.totals.clear();
    for (const ReportColumn& c : def_.columns)
        result_.totals << (c.total == Total::Caption ? def_.totalsCaption : QString());
    try {
        stream_ =
            std::make_unique<RowStream>(*streamLink_, data_.cntRemote(), std::max(kStreamBuffer, batchRows_));
        stream_->start(streamParts());
        bool waited = true;
        if (waiter_)
            waited = waiter_(*stream_);
        else
            while (!stream_->waitForRows(1000)) {
            }
        if (!waited) {
            clear();
            return false;
        }
        computer_ = std::make_unique<ReportRowComputer>(def_, data_.lookups(), stream_->fields());
        // The first rows come in small hand-overs: the first screen takes a
        // whole batch when it follows within a moment.
        QElapsedTimer first;
        first.start();
        while (stream_ && result_.rows.size() < batchRows_) {
            if (takeBatch(false) == 0 && stream_ &&
                !stream_->waitForRows(int(kFirstBatchMs - first.elapsed())))
                break;
            if (first.elapsed() >= kFirstBatchMs)
                break;
        }
        // The totals' aggregate starts once the first screen is there, so
        // that it does not compete with the first rows for the server.
        totalsQuery_ = std::make_unique<InterruptibleQuery>(*streamLink_, data_.cntRemote());
        totalsQuery_->start(totalsStatement(appliedWhere_), appliedWhere_.params);
        // A list read whole at once waits for its totals too.
        finishTotals(!stream_);
    } catch (const RunCancelled&) {
        clear();
        return false;
    } catch (...) {
        clear();
        throw;
    }
    hasRun_ = true;
    Q_EMIT resultChanged();
    if (stream_ || totalsQuery_)
        pump_.start(0);
    return true;
}

int ReportController::takeBatch(bool announce) {
    if (!stream_)
        return 0;
    const int want = announce ? batchRows_ : batchRows_ - int(result_.rows.size());
    QList<QVariantList> rows;
    try {
        rows = stream_->take(std::max(1, want));
    } catch (...) {
        stopFetching();
        throw;
    }
    const int first = int(result_.rows.size());
    computer_->compute(rows, result_.rows, exactSums_);
    const bool ended = stream_->atEnd();
    if (ended) {
        stream_.reset();
        computer_.reset();
    }
    if (announce && !rows.isEmpty())
        Q_EMIT rowsAppended(first, int(rows.size()));
    if (announce && ended)
        Q_EMIT fetchStateChanged();
    return int(rows.size());
}

int ReportController::fetchMore() {
    return takeBatch(true);
}

void ReportController::pump() {
    try {
        int taken = 0;
        if (stream_ && backgroundFetch_)
            taken = takeBatch(true);
        finishTotals(false);
        // Rows waiting: the next batch at the next turn of the event loop;
        // else look again shortly instead of spinning.
        pump_.setInterval(taken > 0 ? 0 : 10);
        if (!totalsQuery_ && (!stream_ || !backgroundFetch_))
            pump_.stop();
    } catch (...) {
        pump_.stop();
        throw;
    }
}

void ReportController::finishTotals(bool wait) {
    if (!totalsQuery_ || (!wait && !totalsQuery_->waitFor(0)))
        return;
    FetchedRows groups;
    try {
        groups = totalsQuery_->takeRows();
    } catch (...) {
        totalsQuery_.reset();
        throw;
    }
    totalsQuery_.reset();
    takeTotals(std::move(groups));
    if (!wait)
        Q_EMIT fetchStateChanged();
}

void ReportController::takeTotals(FetchedRows groups) {
    const int lineAt = groups.fields.indexOf(QStringLiteral("qv_line"));
    const int rowsAt = groups.fields.indexOf(QStringLiteral("qv_rows"));
    // Per column where its sum stands; -1 for the line amount, -2 for none.
    QList<int> sumAt;
    for (int col = 0; col < def_.columns.size(); ++col) {
        const ReportColumn& c = def_.columns[col];
        if (!isSummed(c.total))
            sumAt << -2;
        else if (c.compute == Compute::None)
            sumAt << groups.fields.indexOf(QStringLiteral("qv_sum%1").arg(col));
        else
            sumAt << (c.compute == Compute::LineAmount && lineAt >= 0 ? -1 : -2);
    }
    QList<double> sums(def_.columns.size(), 0.0);
    totalRows_ = 0;
    for (const QVariantList& group : groups.rows) {
        const qint64 count = group.value(rowsAt).toLongLong();
        totalRows_ += count;
        for (int col = 0; col < sumAt.size(); ++col) {
            if (sumAt[col] >= 0)
                sums[col] += number(group.value(sumAt[col]));
            else if (sumAt[col] == -1)
                sums[col] += roundMoney(number(group.value(lineAt))) * double(count);
        }
    }
    QHash<int, double> byColumn;
    for (int col = 0; col < sums.size(); ++col)
        byColumn.insert(col, sums[col]);
    fillTotalsFrom(byColumn);
}

void ReportController::stopFetching() {
    pump_.stop();
    if (stream_)
        stream_->cancel();
    stream_.reset();
    computer_.reset();
    totalsQuery_.reset();
}

QList<QVariantList> ReportController::gridRows(int first, int count) const {
    QList<int> from;
    for (const LayoutColumn& c : columns_)
        from << result_.columnIndex(c.field);
    QList<QVariantList> out;
    const int last = std::min(int(result_.rows.size()), first + count);
    out.reserve(std::max(0, last - first));
    for (int r = std::max(0, first); r < last; ++r) {
        const QVariantList& row = result_.rows[r];
        QVariantList cells;
        cells.reserve(from.size());
        for (int c : from)
            cells << (c < 0 ? QVariant() : row.value(c));
        out << cells;
    }
    return out;
}

bool ReportController::readRows(const QList<TableColumn>& columns,
                                const std::function<bool(const QList<QVariantList>& rows)>& sink) const {
    if (!streams() || !hasRun_)
        return sink(result_.select(columns).rows);
    QList<int> from;
    for (const TableColumn& c : columns)
        from << result_.columnIndex(c.field);
    RowStream stream(*streamLink_, data_.cntRemote(), std::max(kStreamBuffer, batchRows_));
    stream.start(streamParts());
    std::unique_ptr<ReportRowComputer> computer;
    QHash<int, double> unused;
    for (;;) {
        stream.waitForRows(50);
        const QList<QVariantList> raw = stream.take(std::max(batchRows_, 1000));
        if (raw.isEmpty() && stream.atEnd())
            return true;
        QList<QVariantList> out;
        if (!raw.isEmpty()) {
            if (!computer)
                computer = std::make_unique<ReportRowComputer>(def_, data_.lookups(), stream.fields());
            QList<QVariantList> full;
            computer->compute(raw, full, unused);
            out.reserve(full.size());
            for (const QVariantList& row : full) {
                QVariantList cells;
                cells.reserve(from.size());
                for (int c : from)
                    cells << (c < 0 ? QVariant() : row.value(c));
                out << cells;
            }
        }
        if (!sink(out)) {
            stream.cancel();
            return false;
        }
    }
}

} // namespace qv
