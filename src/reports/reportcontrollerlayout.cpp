// What the operator arranges (columns, sort, the filters kept with them) and
// where a summary's row leads.
#include "reports/reportcontroller.h"

#include "core/clock.h"

#include <algorithm>

namespace qv {

// Takes a snapshot of what the operator arranged, to be stored and later passed back to
// applyLayout. Filter states go into two parallel lists in codes_ order, so index i of
// filterChecked and filterCodes refers to the same filter.
ReportLayout ReportController::layout() const {
    ReportLayout l;
    l.columns = columns_;
    l.sortField = sortField_;
    l.sortDescending = sortDescending_;
    l.dateChecked = dateChecked_;
    l.period = period_;
    for (const CodeState& state : codes_) {
        l.filterChecked << state.checked;
        l.filterCodes << state.code;
    }
    l.choice = choice_;
    return l;
}

void ReportController::applyLayout(const ReportLayout& layout) {
    // A definition marked alwaysDated keeps its date condition whatever the saved layout says.
    dateChecked_ = def_.alwaysDated || layout.dateChecked;
    setPeriod(layout.period);
    for (int i = 0; i < codes_.size(); ++i) {
        // When the layout holds fewer filters than codes_, value(i) gives false and an empty code,
        // so those filters end up unchecked and blank unless alwaysApplies holds.
        codes_[i].checked = def_.alwaysApplies(i) || layout.filterChecked.value(i);
        setFilterCode(i, layout.filterCodes.value(i));
    }
    // The bound is at least 1, so choice 0 is accepted even when the definition lists no choices.
    // Any other out-of-range choice falls back to 0: with 3 choices, a stored 5 becomes 0.
    choice_ = layout.choice >= 0 && layout.choice < std::max<int>(1, def_.choices.size()) ? layout.choice : 0;
    // An empty column list restores the definition's default columns instead of leaving the grid
    // empty.
    columns_ = layout.columns.isEmpty() ? defaultLayout(def_).columns : layout.columns;
    sortField_ = layout.sortField;
    sortDescending_ = layout.sortDescending;
    // Rows are sorted before the signal, so listeners see them in the new order. For a streamed
    // list, sortRows restarts the read instead.
    sortRows();
    Q_EMIT resultChanged();
}

void ReportController::setColumns(const QList<LayoutColumn>& columns) {
    columns_ = columns;
    Q_EMIT resultChanged();
}

void ReportController::setSort(const QString& field, bool descending) {
    sortField_ = field;
    sortDescending_ = descending;
    sortRows();
    // For a streamed list that has run, startStream (reached through sortRows) emits resultChanged
    // itself, so only an in-memory sort signals here.
    if (!streams())
        Q_EMIT resultChanged();
}

void ReportController::sortRows() {
    // A list read in batches has only part of its rows: the database sorts.
    if (streams()) {
        if (hasRun_)
            startStream();
        return;
    }
    // An empty or unknown sort field gives -1, which restores the order the statement returned.
    const int at = sortField_.isEmpty() ? -1 : result_.columnIndex(sortField_);
    if (at < 0) {
        // statementOrder_ is used only when it holds exactly as many rows as the result; otherwise
        // the rows keep their current order.
        if (statementOrder_.size() == result_.rows.size())
            result_.rows = statementOrder_;
        return;
    }
    // Empty cells first, numbers and dates by value, texts by their code points
    // (codes sort as typed).
    auto less = [at](const QVariantList& a, const QVariantList& b) {
        const QVariant& x = a.at(at);
        const QVariant& y = b.at(at);
        // A null cell sorts before any non-null one. Two nulls compare equal and keep their order
        // under the stable sort.
        if (x.isNull() || y.isNull())
            return x.isNull() && !y.isNull();
        // If either cell is a date, both are compared as dates; likewise for doubles; anything
        // else compares as strings.
        if (x.typeId() == QMetaType::QDate || y.typeId() == QMetaType::QDate)
            return x.toDate() < y.toDate();
        if (x.typeId() == QMetaType::Double || y.typeId() == QMetaType::Double)
            return x.toDouble() < y.toDouble();
        return x.toString() < y.toString();
    };
    // Descending swaps the arguments rather than negating the result, so equal rows still keep
    // their relative order, and nulls come last.
    if (sortDescending_)
        std::stable_sort(result_.rows.begin(), result_.rows.end(),
                         [&](const QVariantList& a, const QVariantList& b) { return less(b, a); });
    else
        std::stable_sort(result_.rows.begin(), result_.rows.end(), less);
}

// A required filter needs a non-blank code whether or not it is checked; a code of only spaces
// counts as empty.
bool ReportController::hasRequiredPicks() const {
    for (int i = 0; i < def_.filters.size(); ++i)
        if (def_.isRequired(i) && codes_[i].code.trimmed().isEmpty())
            return false;
    return true;
}

std::optional<DrillRequest> ReportController::drillRequest(int row) const {
    const ReportDef* target = reportDef(def_.drill.target);
    if (!target || row < 0 || row >= result_.rows.size())
        return std::nullopt;
    DrillRequest r;
    r.target = target->key;
    r.choice = def_.drill.choice;
    // An undated source counts every day: a ledger, always dated, then
    // starts before any bill.
    const bool dated = dateChecked_;
    r.dateChecked = dated;
    // An undated run drills from kEarliestDay up to today.
    r.from = dated ? from_ : kEarliestDay;
    r.to = dated ? to_ : currentDate();
    // Every target filter starts unchecked and empty, one per target filter, so indexing by j
    // below stays in range.
    for (int j = 0; j < target->filters.size(); ++j) {
        r.filterChecked << false;
        r.filterCodes << QString();
    }
    // Returns the first target filter whose column matches ignoring case and, when a lookup is
    // given, whose lookup is equal; -1 if none matches.
    auto targetFilter = [&](const QString& column, const std::optional<LookupTable>& lookup) {
        for (int j = 0; j < target->filters.size(); ++j)
            if (target->filters[j].column.compare(column, Qt::CaseInsensitive) == 0 &&
                (!lookup || target->filters[j].lookup == *lookup))
                return j;
        return -1;
    };
    for (int i = 0; i < def_.filters.size(); ++i) {
        const CodeState& state = codes_[i];
        if (!state.checked || state.code.trimmed().isEmpty())
            continue;
        const CodeFilter& f = def_.filters[i];
        if (const int j = targetFilter(f.column, f.lookup); j >= 0) {
            r.filterChecked[j] = true;
            r.filterCodes[j] = state.code;
        } else if (!isLedgerKind(target->kind)) {
            r.fixed << FixedCondition{f.column, state.code, f.printCaption.simplified().remove(u' '),
                                      f.lookup};
        }
    }
    for (const FixedCondition& c : fixed_)
        if (!isLedgerKind(target->kind) && targetFilter(c.column, c.lookup) < 0)
            r.fixed << c;
    // Row fields are applied last, so they override a code copied from this report's filters into
    // the same target filter.
    for (const QString& field : def_.drill.rowFields) {
        const QString code = result_.value(row, field).toString();
        const int j = targetFilter(field, std::nullopt);
        if (code.trimmed().isEmpty() || j < 0)
            return std::nullopt;
        r.filterChecked[j] = true;
        r.filterCodes[j] = code;
    }
    return r;
}

void ReportController::applyDrill(const DrillRequest& request) {
    dateChecked_ = def_.alwaysDated || request.dateChecked;
    setDateRange(request.from, request.to);
    for (int i = 0; i < codes_.size(); ++i) {
        codes_[i].checked = def_.alwaysApplies(i) || request.filterChecked.value(i);
        setFilterCode(i, request.filterCodes.value(i));
    }
    choice_ = request.choice >= 0 && request.choice < def_.choices.size() ? request.choice : 0;
    fixed_ = request.fixed;
    // fixedNames_ is rebuilt index-aligned with fixed_. Blank codes get an empty name without any
    // lookup.
    fixedNames_.clear();
    for (const FixedCondition& c : fixed_)
        fixedNames_ << (c.code.trimmed().isEmpty() ? QString() : data_.lookups().name(c.lookup, c.code));
}

} // namespace qv
