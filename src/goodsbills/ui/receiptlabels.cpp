// "打印标签" of the purchase receipt: a label per unit received, in the unit
// each line was entered in; the counts can be changed before printing.
#include "goodsbills/ui/goodsbillwindow.h"
#include "printing/ui/labeldialog.h"

namespace qv {

void GoodsBillWindow::onPrintLabels() {
    if (!controller_->checkPrintable())
        return;
    // The labels follow the saved lines; unsaved edits would print otherwise than shown.
    if (controller_->isEditing()) {
        dialogs_.ShowWarning(QStringLiteral("请先保存单据，再打印标签！"));
        return;
    }
    try {
        const QSqlDatabase db = controller_->database();
        layout::LabelDialog dialog(context_, db, layout::receiptLabelRequests(db, controller_->billNo()),
                                   this);
        dialog.exec();
    } catch (const Error& failure) {
        dialogs_.ShowError(failure.message());
    }
}

} // namespace qv
