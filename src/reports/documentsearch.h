#pragma once

#include "core/connection.h"
#include "reports/reportcontroller.h"
#include "reports/reportdef.h"

#include <QDate>
#include <QString>

namespace qv {

// The two document search windows: the headers of the purchase receipts and
// returns, or of the sales deliveries and returns, by type, date, warehouse,
// partner and posting state, read on a connection of the window's own. They
// run on the report controller; the posting choice narrows the definition's
// statement.
enum class PostingChoice { All, Unposted, Posted };

inline const QString kPurchaseSearchKey = QStringLiteral("TFrmSearchCGJHTHD");
inline const QString kSalesSearchKey = QStringLiteral("TFrmSearchXSFHTHD");

// sales: "FH"/"XT" with the customer filter, else "CG"/"CT" with the supplier.
// The type choice is "全部" and the two single types, "全部" chosen.
ReportDef documentSearchDef(bool sales);
void setPostingChoice(ReportDef& def, PostingChoice choice);

// The list at opening: today's bills of the first type only (receipts or
// deliveries, not returns). The filters are left as they were.
void listTodaysBills(ReportController& search, const QDate& today);

// Whether "单据" opens the bill of a listed row: its type is one the window
// searches.
bool searchOpensBill(const ReportDef& def, const QString& billNo);

// Runs the controller's statements on the connection (which must outlive it).
void runOnConnection(ReportController& controller, const OwnConnection& connection);

} // namespace qv
