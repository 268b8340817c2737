#pragma once

#include "core/datatable.h"
#include "printing/layouttemplate.h"

namespace qv::layout {

// The built-in layout of a partner statement on A4: the company and the
// title, the partner and the period, the column captions on every page, one
// boxed row per row of "DBPipelineD", the period's totals and the closing
// balance, then the line where the partner confirms, signs and dates it.
//
// The header reads the master source "DBPipelineM": CompanyName,
// CompanyAddressTel, Cust_No, Cust_Name, AddRess, TelNo, DateFrom, DateTo,
// Opening, Increases, Decreases, Closing; the footer the label PrintDate.
// The columns share the page width in proportion to their widths.
struct StatementPrint {
    QString templateName;   // "FrmKHDZD"
    QString title;          // "客 户 对 账 单"
    QString partnerCaption; // "客户名称："
    QString codeCaption;    // "客户编码："
    QList<TableColumn> columns;
    // The fields of the totals row: under these columns the period's
    // increases, decreases and the closing balance.
    QString increaseField;
    QString decreaseField;
    QString balanceField;
};

LayoutTemplate statementLayout(const StatementPrint& print);

// The confirmation line's caption.
inline constexpr const char* kStatementConfirmation = "对方确认：";

} // namespace qv::layout
