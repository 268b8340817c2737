/*
 * Turns a master window's list print into a layout and its data: the built-in template takes its
 * columns and number formats from the table shape the controller builds, and the data adds a dated
 * footer.
 */
#include "masterdata/masterlistprint.h"

namespace qv {

layout::LayoutTemplate defaultListTemplate(const MasterDef& def) {
    const ListPrint& print = *def.print;
    // The number formats come with the table the controller builds.
    const DataTable shape = MasterDataController::shapeOf(def, print.columns);
    return layout::columnListTemplate({print.templateName, print.title, shape.columns, false, {}, false});
}

layout::ReportData listPrintData(const MasterDataController& controller, const QDate& printed) {
    const MasterDef& def = controller.def();
    // Without a print definition, the window's own list columns are printed.
    return layout::columnListData(controller.table(def.print ? def.print->columns : def.columns),
                                  QStringLiteral("打印日期：") +
                                      printed.toString(QStringLiteral("yyyy-MM-dd")));
}

} // namespace qv
