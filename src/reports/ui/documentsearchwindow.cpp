/*
 * Builds the purchase or sales bill search window on top of the report window. The delegating
 * constructor makes the owned definition, and the window then opens a connection of its own and
 * routes the controller through it before anything is read. The posting choice rewrites the owned
 * definition and redefines the report, as the analysis window does with its period. Opening a bill
 * reads the row's BillNo, asks searchOpensBill whether that bill may be opened, and hands it to
 * ShowBillByNo.
 */
#include "reports/ui/documentsearchwindow.h"

#include "core/clock.h"
#include "core/ui/showbillbyno.h"
#include "reports/documentsearch.h"
#include "reports/ui/reportwindowparts.h"

#include <QAction>
#include <QButtonGroup>
#include <QRadioButton>
#include <QTableView>

namespace qv {

DocumentSearchWindow::DocumentSearchWindow(const WindowHost& host, bool sales)
    : DocumentSearchWindow(host, std::make_unique<ReportDef>(documentSearchDef(sales))) {}

// Members initialise in declaration order, so ownDef_ takes the definition before the connection
// is created.
DocumentSearchWindow::DocumentSearchWindow(const WindowHost& host, std::unique_ptr<ReportDef> def)
    : ReportWindow(host.context, *def, host.parent), ownDef_(std::move(def)), appContext_(host.context),
      values_(host.values), mainWindow_(host.parent), connection_(host.context.data.newOwnConnection()) {
    // The connection must be open and bound to the controller before listTodaysBills runs its
    // first read.
    connection_->OpenOwnConnection(false);
    runOnConnection(controller(), *connection_);

    // Headers only: no totals, nothing to export.
    totalsRow()->hide();
    action(QStringLiteral("export"))->setVisible(false);
    // Placed before the hidden export action, so 单据 takes that action's place on the toolbar.
    QAction* bill = insertToolButton(this, QStringLiteral("单据"), QStringLiteral("bill"),
                                     action(QStringLiteral("export")));
    connect(bill, &QAction::triggered, this, &DocumentSearchWindow::openCurrentBill);
    connect(grid(), &QTableView::doubleClicked, this,
            [this](const QModelIndex& index) { openBillAt(index.row()); });

    QButtonGroup* posting =
        addChoiceGroup(this, QStringLiteral("posting"),
                       {QStringLiteral("全部"), QStringLiteral("未记帐"), QStringLiteral("已记帐")}, false);
    connect(posting, &QButtonGroup::idClicked, this, [this](int id) {
        setPostingChoice(*ownDef_, static_cast<PostingChoice>(id));
        redefine(*ownDef_);
    });

    listTodaysBills(controller(), currentDate());
    resize(900, 600);
}

DocumentSearchWindow::~DocumentSearchWindow() = default;

QRadioButton* DocumentSearchWindow::postingButton(int item) const {
    return findChild<QRadioButton*>(QStringLiteral("posting%1").arg(item));
}

QWidget* DocumentSearchWindow::openCurrentBill() {
    const QModelIndex current = grid()->currentIndex();
    return current.isValid() ? openBillAt(current.row()) : nullptr;
}

QWidget* DocumentSearchWindow::openBillAt(int row) {
    // Row comes from the current cell or a double click; a row without a BillNo gives an empty
    // string for searchOpensBill to judge.
    const QString billNo = controller().result().value(row, QStringLiteral("BillNo")).toString();
    if (!searchOpensBill(*ownDef_, billNo))
        return nullptr;
    // Rebuilds a host from the stored context, values and main window, so the bill opens under the
    // main window rather than under this search.
    return ShowBillByNo(WindowHost{appContext_, values_, mainWindow_}, billNo);
}

} // namespace qv
