#pragma once

#include "core/logincontext.h"
#include "core/lookups.h"
#include "printing/reportdata.h"

#include <QSqlDatabase>
#include <QString>

namespace qv::layout {

// Names of the labels that bill layouts offer and the program sets.
inline constexpr const char* kLabelCompanyName = "Label14";
inline constexpr const char* kLabelCompanyAddressTel = "Label16";
inline constexpr const char* kLabelQtyTotal = "Label8";
inline constexpr const char* kLabelAmountTotal = "Label12";
inline constexpr const char* kLabelAmountInWords = "Label30";
inline constexpr const char* kLabelCompanyTaxNo = "LabelTaxNo";
inline constexpr const char* kLabelCompanyBankAccount = "LabelBankAccount";

// Fields of the print line table, in their order.
QStringList printLineFields();

// Pads the line table with blank rows (empty Goods_no, the bill's BillNo)
// up to a multiple of the lines per page; a value below 1 counts as 1.
void padPrintLines(DataSource& lines, const QString& billNo, int linesPerPage);

// Everything a goods-bill layout is given, read afresh from the database:
// the header source "DBPipelineM" with its computed names, the padded line
// source "DBPipelineD" and the five labels. Throws qv::Error when the bill
// does not exist.
ReportData goodsBillPrintData(const QSqlDatabase& db, Lookups& lookups, const LoginContext& login,
                              const QString& billNo, int linesPerPage);

// The same for a receipt or payment bill: the header source with Cust_Name,
// ShouFu_Name and RMBDX, and the four company labels.
ReportData moneyBillPrintData(const QSqlDatabase& db, Lookups& lookups, const LoginContext& login,
                              const QString& billNo);

// Template name of a bill type: "FrmXSFHBill" for FH, "FrmSKBill" for SK, …
QString billTemplateName(const QString& typeCode);

} // namespace qv::layout
