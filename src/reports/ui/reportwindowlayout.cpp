// The report window's part that the operator arranges: the kept layout, the
// column menu and the header's moves and sorts, and the drill-down.
#include "reports/ui/reportwindow.h"

#include "core/errors.h"
#include "core/ui/windowframe.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QTableView>
#include <algorithm>

namespace qv {

// Starts from the definition's default layout and replaces it whole with the operator's kept one
// when there is one. It then hands the result to the controller and copies the controller's
// filters into the controls, so the controller, not the layout, is what the controls show.
void ReportWindow::loadLayout() {
    openedLayout_ = defaultLayout(def_);
    if (const std::optional<ReportLayout> kept =
            loadReportLayout(context_.data.cntRemote(), context_.login.OperatorId(), def_))
        openedLayout_ = *kept;
    controller_.applyLayout(openedLayout_);
    showFilters();
}

// Takes the controller's current layout. After a drill-down, only the filter fields are set back
// to those the window opened with. Columns, sort and widths the operator changed are still kept,
// but the drilled row's dates, codes and choice are not.
void ReportWindow::saveLayout() {
    ReportLayout layout = controller_.layout();
    if (drilled_) {
        // A drill-down's filters were the row's, not the operator's choice.
        layout.dateChecked = openedLayout_.dateChecked;
        layout.period = openedLayout_.period;
        layout.filterChecked = openedLayout_.filterChecked;
        layout.filterCodes = openedLayout_.filterCodes;
        layout.choice = openedLayout_.choice;
    }
    saveReportLayout(context_.data.cntRemote(), context_.login.OperatorId(), def_.key, layout);
}

// The kept layout is forgotten in the database first, so a later loadLayout also finds only the
// default. The drill-down's fixed conditions are cleared, and drilled_ is reset so that saveLayout
// takes the controller's filters again.
void ReportWindow::restoreDefaultLayout() {
    forgetReportLayout(context_.data.cntRemote(), context_.login.OperatorId(), def_.key);
    openedLayout_ = defaultLayout(def_);
    drilled_ = false;
    controller_.clearFixedConditions();
    controller_.applyLayout(openedLayout_);
    showFilters();
}

void ReportWindow::keepLayout() {
    // A layout that cannot be kept is no reason to keep the window open.
    try {
        saveLayout();
    } catch (const Error& e) {
        context_.dialogs.ShowError(e.message());
    }
}

void ReportWindow::closeEvent(QCloseEvent* event) {
    // A closed window reads no more rows.
    controller_.stopFetching();
    // A save error is shown rather than thrown, so the close always goes on to
    // QWidget::closeEvent.
    keepLayout();
    QWidget::closeEvent(event);
}

// showing_ brackets the whole update so that change signals from the controls do not write back
// into the controller. A filter's line shows its looked-up name, or the bare code when the name is
// empty. to_ is set together with from_ and is used whenever from_ exists.
void ReportWindow::showFilters() {
    showing_ = true;
    if (dateBox_)
        dateBox_->setChecked(controller_.dateChecked());
    if (from_) {
        from_->setDate(controller_.dateFrom());
        to_->setDate(controller_.dateTo());
    }
    // The combo's index is the period kind's numeric value, so the combo's items follow the enum's
    // order.
    if (period_)
        period_->setCurrentIndex(static_cast<int>(controller_.period().kind));
    for (int i = 0; i < filterNames_.size(); ++i) {
        if (QCheckBox* box = filterBoxes_.value(i))
            box->setChecked(controller_.filterChecked(i));
        const QString name = controller_.filterName(i);
        filterNames_[i]->setText(name.isEmpty() ? controller_.filterCode(i) : name);
    }
    if (QRadioButton* choice = choices_.value(controller_.choice()))
        choice->setChecked(true);
    // Each fixed condition reads as its caption followed by its name, or its code when there is no
    // name; two of them give "另按：A；B". The label is hidden when there are none.
    QStringList fixed;
    for (int i = 0; i < controller_.fixedConditions().size(); ++i) {
        const FixedCondition& c = controller_.fixedConditions()[i];
        const QString name = controller_.fixedConditionName(i);
        fixed << c.caption + (name.isEmpty() ? c.code : name);
    }
    fixedConditions_->setText(QStringLiteral("另按：") + fixed.join(QStringLiteral("；")));
    fixedConditions_->setVisible(!fixed.isEmpty());
    showing_ = false;
}

// drilled_ is set before the controller takes the drill, so a later save keeps the filters the
// window opened with. When a required pick is still missing the window does not run and leaves the
// filters for the operator to complete.
void ReportWindow::applyDrill(const DrillRequest& request) {
    drilled_ = true;
    controller_.applyDrill(request);
    showFilters();
    if (controller_.hasRequiredPicks())
        runReport();
}

// A summary that can drill takes the double click even when the row yields no request. Only
// otherwise does the row open a bill: the definition must list bill types, and the controller must
// give a non-empty bill number.
void ReportWindow::openRow(int row) {
    if (openDrill_ && controller_.canDrill()) {
        if (const std::optional<DrillRequest> request = controller_.drillRequest(row))
            openDrill_(*request);
        return;
    }
    if (openBill_ && !def_.openBillTypes.isEmpty()) {
        const QString billNo = controller_.openableBillNo(row);
        if (!billNo.isEmpty())
            openBill_(billNo);
    }
}

// Lists every field from layoutFields, checked where the current layout shows it. The menu belongs
// to parent, so the caller decides how long it lives. Each toggle goes straight to setColumnShown,
// which changes the controller's columns.
QMenu* ReportWindow::columnMenu(QWidget* parent) {
    auto* menu = new QMenu(parent);
    menu->setObjectName("columnMenu");
    const QStringList shown = controller_.layout().fields();
    for (const QString& field : layoutFields(def_)) {
        QAction* a = menu->addAction(def_.column(field)->column.caption);
        a->setObjectName(QStringLiteral("column_") + field);
        a->setCheckable(true);
        a->setChecked(shown.contains(field));
        // The last column stays: a grid without columns shows nothing to bring one back by.
        a->setEnabled(!(shown.size() == 1 && shown.contains(field)));
        connect(a, &QAction::toggled, this, [this, field](bool on) { setColumnShown(field, on); });
    }
    menu->addSeparator();
    QAction* restore = menu->addAction(QStringLiteral("恢复默认"));
    restore->setObjectName("restoreLayout");
    connect(restore, &QAction::triggered, this, &ReportWindow::restoreDefaultLayout);
    return menu;
}

// A shown column is appended with width 0, which showColumns takes to mean the column's own width.
// Hiding never removes the last column. A request that would change nothing returns before
// touching the controller.
void ReportWindow::setColumnShown(const QString& field, bool shown) {
    QList<LayoutColumn> columns = controller_.columns();
    const auto at =
        std::find_if(columns.begin(), columns.end(), [&](const LayoutColumn& c) { return c.field == field; });
    if (shown && at == columns.end())
        columns << LayoutColumn{field, 0};
    else if (!shown && at != columns.end() && columns.size() > 1)
        columns.erase(at);
    else
        return;
    controller_.setColumns(columns);
}

// Rebuilds the column list in the header's visual order: position v takes the layout column at
// logicalIndex(v). For example, dragging the third of three columns to the front gives columns 2,
// 0, 1.
void ReportWindow::columnsMoved() {
    if (showing_)
        return;
    QHeaderView* header = grid_->horizontalHeader();
    const QList<LayoutColumn> before = controller_.columns();
    QList<LayoutColumn> after;
    for (int visual = 0; visual < header->count(); ++visual)
        after << before.value(header->logicalIndex(visual));
    controller_.setColumns(after);
}

// A click on the field already sorted ascending flips it to descending. Any other click, including
// one on a descending column, sorts that field ascending.
void ReportWindow::headerClicked(int section) {
    if (showing_)
        return;
    const QString field = controller_.columns().value(section).field;
    const bool descending = controller_.sortField() == field && !controller_.sortDescending();
    controller_.setSort(field, descending);
}

void ReportWindow::showColumns() {
    // The model holds the columns in the operator's order, so the header shows
    // them unmoved; widths come from the layout or the column's own width.
    showing_ = true;
    // Each logical section is moved back to its own position from left to right. The model already
    // holds the operator's order, so any visual move left over from a drag is undone.
    QHeaderView* header = grid_->horizontalHeader();
    for (int logical = 0; logical < header->count(); ++logical)
        if (header->visualIndex(logical) != logical)
            header->moveSection(header->visualIndex(logical), logical);
    const QList<LayoutColumn>& columns = controller_.columns();
    const QList<TableColumn> table = def_.tableColumns(controller_.layout().fields());
    for (int c = 0; c < table.size(); ++c) {
        // A width of 0 or less, or a missing layout column at that index, falls back to
        // columnWidth. The totals row gets the same width so its cells line up under the grid.
        const int width = columns.value(c).width > 0 ? columns[c].width : columnWidth(grid_, table[c]);
        grid_->setColumnWidth(c, width);
        totals_->setColumnWidth(c, width);
    }
    // indexOf gives -1 when the sort field is not among the shown fields, and the indicator is
    // then hidden.
    const int sorted = controller_.layout().fields().indexOf(controller_.sortField());
    header->setSortIndicator(sorted, controller_.sortDescending() ? Qt::DescendingOrder : Qt::AscendingOrder);
    header->setSortIndicatorShown(sorted >= 0);
    showing_ = false;
}

} // namespace qv
