/*
 * Implements the pick and search calls with modal dialogs created on the stack. Each call finds a
 * parent, builds the dialog the request asks for, runs it and returns its answer or whether it was
 * accepted.
 */
#include "picks/ui/widgetpickui.h"

#include "core/dmdata.h"
#include "picks/ui/goodspickdialog.h"
#include "picks/ui/partnerpickdialog.h"
#include "picks/ui/searchdialogs.h"
#include "picks/ui/simplepickdialogs.h"

#include <QApplication>

namespace qv {

namespace {

// The answer is read after exec returns, while the dialog still exists; the dialog goes when the
// caller's scope ends.
template <typename Dialog> PickAnswer run(Dialog& dialog) {
    dialog.exec();
    return dialog.answer();
}

} // namespace

QWidget* WidgetPickUi::parentWindow() {
    // An open modal dialog is preferred as the parent, so the new dialog stays in front of it.
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    return QApplication::activeWindow();
}

PickAnswer WidgetPickUi::showPick(const PickRequest& shownRequest) {
    const QSqlDatabase db = data_.cntRemote();
    PickDef def = shownRequest.def;
    def.columns = rights_.visible(def.columns);
    const PickRequest request{def, shownRequest.addToBill};
    switch (request.def.design) {
    case PickDesign::List: {
        ListPickDialog dialog(request.def, db, parentWindow());
        return run(dialog);
    }
    case PickDesign::Tree: {
        TreePickDialog dialog(request.def, db, parentWindow());
        return run(dialog);
    }
    case PickDesign::Partner: {
        PartnerPickDialog dialog(request.def, db, parentWindow());
        return run(dialog);
    }
    case PickDesign::Goods: {
        GoodsPickDialog dialog(request.def, db, request.addToBill, parentWindow());
        return run(dialog);
    }
    }
    // A design not handled above yields an empty answer.
    return {};
}

bool WidgetPickUi::showBillSearch(BillSearchForm& form) {
    BillSearchDialog dialog(form, parentWindow());
    return dialog.exec() == QDialog::Accepted;
}

bool WidgetPickUi::showListSearch(ListSearchForm& form) {
    ListSearchDialog dialog(form, parentWindow());
    return dialog.exec() == QDialog::Accepted;
}

} // namespace qv
