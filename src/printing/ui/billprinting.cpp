/*
 * Builds a bill's print data and opens either the print preview or the layout designer on the
 * template for the bill's type. The first two letters of the bill number choose both the template
 * name and whether money-bill or goods-bill data is read. The preview and the designer both load
 * from templateReadPath, but the designer saves to templatePath.
 */
#include "printing/ui/billprinting.h"

#include "printing/billprint.h"
#include "printing/templatefile.h"
#include "printing/ui/layoutdesigner.h"
#include "printing/ui/printpreview.h"

namespace qv::layout {

namespace {

bool isMoneyBill(const QString& billNo) {
    return billNo.startsWith(u"SK") || billNo.startsWith(u"FK");
}

ReportData printData(AppContext& context, const QSqlDatabase& db, const QString& billNo, int linesPerPage) {
    if (isMoneyBill(billNo))
        return moneyBillPrintData(db, context.data.lookups(), context.login, billNo);
    return goodsBillPrintData(db, context.data.lookups(), context.login, billNo, linesPerPage);
}

} // namespace

void printBill(QWidget* parent, AppContext& context, const QSqlDatabase& db, const QString& billNo,
               int linesPerPage) {
    const ReportData data = printData(context, db, billNo, linesPerPage);
    const LayoutTemplate layout = loadTemplate(templateReadPath(billTemplateName(billNo.left(2))));
    RenderOptions options;
    // Only goods bills are split by line count, and the count is raised to at least 1, so a
    // linesPerPage of 0 still gives one detail row per page.
    if (!isMoneyBill(billNo))
        options.maxDetailRowsPerPage = std::max(1, linesPerPage);
    showPrintPreview(parent, context.dialogs, layout, data, options);
}

void designBillLayout(QWidget* parent, AppContext& context, const QSqlDatabase& db, const QString& billNo,
                      int linesPerPage) {
    ReportData data = printData(context, db, billNo, linesPerPage);
    const QString name = billTemplateName(billNo.left(2));
    LayoutDesigner designer(loadTemplate(templateReadPath(name)), templatePath(name), std::move(data),
                            context.dialogs, parent);
    designer.exec();
}

} // namespace qv::layout
