/*
 * Converts between a ReportDef and an operator's saved window arrangement. defaultLayout derives a
 * layout from the definition, layoutToJson and layoutFromJson convert it to and from compact JSON,
 * and the load, save and forget functions keep that JSON in ReportLayouts per operator and window
 * key. layoutFromJson starts from defaultLayout and overwrites only the pieces that check out, so
 * it returns a complete layout whatever the stored text holds. resolvePeriod turns a stored
 * period, relative or fixed, into the dates of a run.
 */
#include "reports/reportlayout.h"

#include "core/sql.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlQuery>
#include <algorithm>

namespace qv {

namespace {

// This list is indexed by PeriodKind's value, so its order must follow the enum. The JSON stores
// these keys, not the numbers.
const QStringList kPeriodKeys = {"fixed", "today", "thisMonth", "lastMonth"};

QString dateText(const QDate& day) {
    return day.isValid() ? day.toString(Qt::ISODate) : QString();
}

} // namespace

// Fixed needs both dates valid; otherwise it falls back to today alone. ThisMonth ends the day
// before next month's 1st, which is the 29th in a leap February. LastMonth ends the day before
// this month's 1st, so in January it covers the previous year's December.
DateRange resolvePeriod(const Period& period, const QDate& today) {
    const QDate monthStart(today.year(), today.month(), 1);
    switch (period.kind) {
    case PeriodKind::Fixed:
        if (period.from.isValid() && period.to.isValid())
            return {period.from, period.to};
        return {today, today};
    case PeriodKind::Today:
        return {today, today};
    case PeriodKind::ThisMonth:
        return {monthStart, monthStart.addMonths(1).addDays(-1)};
    case PeriodKind::LastMonth:
        return {monthStart.addMonths(-1), monthStart.addDays(-1)};
    }
    return {today, today};
}

const QStringList& periodCaptions() {
    static const QStringList captions = {"指定日期", "今天", "本月", "上月"};
    return captions;
}

QStringList ReportLayout::fields() const {
    QStringList out;
    for (const LayoutColumn& c : columns)
        out << c.field;
    return out;
}

// Grid fields come first, then export fields. A field listed in both, in any letter case, appears
// once, spelled as its column spells it. A field that no column has is skipped.
QStringList layoutFields(const ReportDef& def) {
    QStringList fields;
    for (const QStringList* list : {&def.gridFields, &def.exportFields})
        for (const QString& field : *list)
            if (!fields.contains(field, Qt::CaseInsensitive) && def.column(field))
                fields << def.column(field)->column.field;
    return fields;
}

// Shows only the grid fields, each at width 0, and gives filterChecked and filterCodes one entry
// per filter. layoutFromJson relies on those sizes when it writes by index.
ReportLayout defaultLayout(const ReportDef& def) {
    ReportLayout layout;
    for (const QString& field : def.gridFields)
        if (const ReportColumn* c = def.column(field))
            layout.columns << LayoutColumn{c->column.field, 0};
    layout.dateChecked = def.alwaysDated;
    for (int i = 0; i < def.filters.size(); ++i) {
        layout.filterChecked << def.alwaysApplies(i);
        layout.filterCodes << QString();
    }
    return layout;
}

QString layoutToJson(const ReportLayout& layout) {
    QJsonArray columns;
    for (const LayoutColumn& c : layout.columns)
        columns.append(QJsonObject{{"field", c.field}, {"width", c.width}});
    QJsonArray filters;
    for (int i = 0; i < layout.filterChecked.size(); ++i)
        filters.append(
            QJsonObject{{"checked", layout.filterChecked[i]}, {"code", layout.filterCodes.value(i)}});
    const QJsonObject period{{"kind", kPeriodKeys.value(static_cast<int>(layout.period.kind))},
                             {"from", dateText(layout.period.from)},
                             {"to", dateText(layout.period.to)}};
    const QJsonObject root{{"columns", columns},
                           {"sortField", layout.sortField},
                           {"sortDescending", layout.sortDescending},
                           {"dateChecked", layout.dateChecked},
                           {"period", period},
                           {"filters", filters},
                           {"choice", layout.choice}};
    return QString::fromUtf8(QJsonDocument(root).toJson(QJsonDocument::Compact));
}

ReportLayout layoutFromJson(const ReportDef& def, const QString& json) {
    ReportLayout layout = defaultLayout(def);
    // Text that is not a JSON object yields an empty root, and the defaults are returned whole.
    const QJsonObject root = QJsonDocument::fromJson(json.toUtf8()).object();
    if (root.isEmpty())
        return layout;
    const QStringList known = layoutFields(def);
    QList<LayoutColumn> columns;
    for (const QJsonValue& v : root.value("columns").toArray()) {
        const QString field = v.toObject().value("field").toString();
        // The field must match a known field exactly, including case. A repeated field keeps its
        // first entry, and a negative width becomes 0.
        const int at = known.indexOf(field);
        if (at >= 0 && std::none_of(columns.cbegin(), columns.cend(),
                                    [&](const LayoutColumn& c) { return c.field == known[at]; }))
            columns << LayoutColumn{known[at], std::max(0, v.toObject().value("width").toInt())};
    }
    if (!columns.isEmpty()) // a grid without columns is no layout anyone chose
        layout.columns = columns;
    const QString sortField = root.value("sortField").toString();
    // An unknown or empty sort field keeps the default (the statement's own order), and its
    // direction is not read.
    if (known.contains(sortField)) {
        layout.sortField = sortField;
        layout.sortDescending = root.value("sortDescending").toBool();
    }
    if (!def.alwaysDated)
        layout.dateChecked = root.value("dateChecked").toBool();
    const QJsonObject period = root.value("period").toObject();
    // An unknown kind leaves the default Today. A Fixed period with a missing or unreadable date
    // resets to Today rather than keeping half a range.
    const int kind = kPeriodKeys.indexOf(period.value("kind").toString());
    if (kind >= 0) {
        layout.period.kind = static_cast<PeriodKind>(kind);
        if (layout.period.kind == PeriodKind::Fixed) {
            layout.period.from = QDate::fromString(period.value("from").toString(), Qt::ISODate);
            layout.period.to = QDate::fromString(period.value("to").toString(), Qt::ISODate);
            if (!layout.period.from.isValid() || !layout.period.to.isValid())
                layout.period = {};
        }
    }
    const QJsonArray filters = root.value("filters").toArray();
    // Only a filter list of the definition's length is read. A filter that always applies stays
    // checked whatever was saved.
    if (filters.size() == def.filters.size())
        for (int i = 0; i < filters.size(); ++i) {
            const QJsonObject f = filters[i].toObject();
            layout.filterChecked[i] = def.alwaysApplies(i) || f.value("checked").toBool();
            layout.filterCodes[i] = f.value("code").toString();
        }
    // A missing choice reads as 0. An out-of-range choice, or any choice when the definition has
    // none, keeps 0.
    const int choice = root.value("choice").toInt();
    if (choice >= 0 && choice < def.choices.size())
        layout.choice = choice;
    return layout;
}

std::optional<ReportLayout> loadReportLayout(const QSqlDatabase& db, const QString& operatorId,
                                             const ReportDef& def) {
    QSqlQuery q = runSql(db, "SELECT Layout FROM ReportLayouts WHERE UserId = :user AND WindowKey = :key",
                         {{"user", operatorId}, {"key", def.key}});
    // No row gives nullopt; a row with unreadable JSON still gives the defaults.
    if (!q.next())
        return std::nullopt;
    return layoutFromJson(def, q.value(0).toString());
}

void saveReportLayout(const QSqlDatabase& db, const QString& operatorId, const QString& windowKey,
                      const ReportLayout& layout) {
    // One statement that inserts or replaces: the same operator closing the
    // window at two workstations at once leaves the later layout, where a
    // delete and an insert would have the second one fail on the key.
    runSql(db,
           "INSERT INTO ReportLayouts (UserId, WindowKey, Layout) VALUES (:user, :key, :layout) "
           "ON CONFLICT (UserId, WindowKey) DO UPDATE SET Layout = excluded.Layout",
           {{"user", operatorId}, {"key", windowKey}, {"layout", layoutToJson(layout)}});
}

// After this, loadReportLayout finds no row for the pair and returns nullopt.
void forgetReportLayout(const QSqlDatabase& db, const QString& operatorId, const QString& windowKey) {
    runSql(db, "DELETE FROM ReportLayouts WHERE UserId = :user AND WindowKey = :key",
           {{"user", operatorId}, {"key", windowKey}});
}

} // namespace qv
