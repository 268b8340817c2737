#pragma once

#include "reports/reportdef.h"

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <optional>

namespace qv {

// How a report window's dates are chosen. A relative choice is kept as such,
// so that a layout saved in November opens on December's dates in December.
enum class PeriodKind { Fixed, Today, ThisMonth, LastMonth };

struct Period {
    PeriodKind kind = PeriodKind::Today;
    QDate from; // Fixed only
    QDate to;
    bool operator==(const Period&) const = default;
};

struct DateRange {
    QDate from;
    QDate to;
};
DateRange resolvePeriod(const Period& period, const QDate& today);

// The captions of the period choice, in PeriodKind order.
const QStringList& periodCaptions();

struct LayoutColumn {
    QString field;
    int width = 0; // pixels as the operator left it; 0: the column's own width
    bool operator==(const LayoutColumn&) const = default;
};

// What an operator arranged in a report window: the columns shown with their
// order and widths, the sort, and the filter settings.
struct ReportLayout {
    QList<LayoutColumn> columns;
    QString sortField; // empty: the statement's own order
    bool sortDescending = false;

    bool dateChecked = false;
    Period period;
    QList<bool> filterChecked; // per filter of the definition
    QStringList filterCodes;
    int choice = 0;

    QStringList fields() const;
    bool operator==(const ReportLayout&) const = default;
};

// The columns the operator may show: the grid's, then the other ones the
// export knows, so that a hidden code column can be brought into view.
QStringList layoutFields(const ReportDef& def);

// The layout of the definition itself; "恢复默认" returns to it.
ReportLayout defaultLayout(const ReportDef& def);

QString layoutToJson(const ReportLayout& layout);
// Unknown fields, out-of-range choices and a filter list of another length
// (a newer or older program version) fall back to the definition's defaults
// piece by piece rather than losing the whole layout.
ReportLayout layoutFromJson(const ReportDef& def, const QString& json);

// The layouts kept per operator and window key (table ReportLayouts), so that
// they follow the operator to any workstation.
std::optional<ReportLayout> loadReportLayout(const QSqlDatabase& db, const QString& operatorId,
                                             const ReportDef& def);
void saveReportLayout(const QSqlDatabase& db, const QString& operatorId, const QString& windowKey,
                      const ReportLayout& layout);
void forgetReportLayout(const QSqlDatabase& db, const QString& operatorId, const QString& windowKey);

} // namespace qv
