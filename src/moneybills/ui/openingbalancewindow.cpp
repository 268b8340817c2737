/*
 * Shows one ledger's opening balances in a read-only table, with a form for the selected partner
 * below it, and forwards the commands to an OpeningBalanceController that it owns by value. The
 * controller's refresh callback rebuilds the table and the form after every change. showing_
 * guards the table's selection signal while the rows are rewritten, so filling the table does not
 * move the controller's selection. The amount box is read back only when 保存 or 记帐 is pressed.
 */
#include "moneybills/ui/openingbalancewindow.h"

#include "core/money.h"

#include <QAction>
#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>
#include <QToolBar>
#include <QVBoxLayout>

namespace qv {

OpeningBalanceWindow::OpeningBalanceWindow(AppContext& context, PartnerLedger ledger, QWidget* parent)
    : QWidget(parent), context_(context), controller_(context, ledger) {
    setWindowTitle(controller_.title());
    setObjectName(ledger == PartnerLedger::Receivable ? QStringLiteral("TFrmYSZKCSH")
                                                      : QStringLiteral("TFrmYFZKCSH"));
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setAttribute(Qt::WA_DeleteOnClose);

    auto* root = new QVBoxLayout(this);
    auto* toolBar = new QToolBar;
    toolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    root->addWidget(toolBar);
    auto tool = [this, toolBar](const QString& caption, auto run) {
        QAction* action = toolBar->addAction(caption);
        action->setObjectName(caption);
        connect(action, &QAction::triggered, this, run);
        return action;
    };
    tool(QStringLiteral("关闭"), [this] { close(); });
    // Selects the whole amount, so typing replaces it.
    edit_ = tool(QStringLiteral("编辑"), [this] {
        controller_.edit();
        amount_->setFocus();
        amount_->selectAll();
    });
    save_ = tool(QStringLiteral("保存"), [this] {
        // save runs only when the text is an amount; otherwise setAmountText has already shown the
        // message, and editing goes on.
        if (controller_.setAmountText(amount_->text()))
            controller_.save();
    });
    tool(QStringLiteral("记帐"), [this] {
        // While editing, the typed amount is taken first so that post saves it; outside editing
        // the box is ignored.
        if (controller_.isEditing() && !controller_.setAmountText(amount_->text()))
            return;
        controller_.post();
    });

    const QStringList captions = controller_.columnCaptions();
    table_ = new QTableWidget(0, 3);
    table_->setHorizontalHeaderLabels(captions);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->verticalHeader()->hide();
    table_->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    table_->setColumnWidth(0, 120);
    table_->setColumnWidth(2, 140);
    root->addWidget(table_, 1);
    // Only the new row is used; changes made by showRows are skipped, and the controller itself
    // refuses moves while editing.
    connect(table_, &QTableWidget::currentCellChanged, this, [this](int row) {
        if (!showing_)
            controller_.setCurrentIndex(row);
    });

    auto* form = new QFormLayout;
    code_ = new QLineEdit;
    name_ = new QLineEdit;
    amount_ = new QLineEdit;
    amount_->setAlignment(Qt::AlignRight);
    // Code and name are never edited here; showCurrent enables the amount box only while editing.
    code_->setEnabled(false);
    name_->setEnabled(false);
    const QList<QLineEdit*> boxes = {code_, name_, amount_};
    for (int i = 0; i < 3; ++i) {
        auto* label = new QLabel(captions.at(i));
        label->setBuddy(boxes.at(i));
        form->addRow(label, boxes.at(i));
    }
    root->addLayout(form);

    // Set before reload, so the first read already fills the table.
    controller_.refresh = [this] {
        showRows();
        showCurrent();
    };
    controller_.reload();
    resize(640, 560);
}

void OpeningBalanceWindow::showRows() {
    showing_ = true;
    const auto& rows = controller_.rows();
    // Every row is rebuilt with new items on each refresh, including a plain change of selection.
    table_->setRowCount(static_cast<int>(rows.size()));
    for (int r = 0; r < rows.size(); ++r) {
        table_->setItem(r, 0, new QTableWidgetItem(rows.at(r).code));
        table_->setItem(r, 1, new QTableWidgetItem(rows.at(r).name));
        auto* amount = new QTableWidgetItem(formatMoney(rows.at(r).amount));
        amount->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        table_->setItem(r, 2, amount);
    }
    // With no rows the current index is -1, and no cell is selected.
    if (controller_.currentIndex() >= 0)
        table_->setCurrentCell(controller_.currentIndex(), 0);
    showing_ = false;
}

void OpeningBalanceWindow::showCurrent() {
    const int index = controller_.currentIndex();
    const bool has = index >= 0;
    code_->setText(has ? controller_.rows().at(index).code : QString());
    name_->setText(has ? controller_.rows().at(index).name : QString());
    // While editing, the box keeps what the operator typed, because refresh runs again on every
    // notify.
    if (!controller_.isEditing())
        amount_->setText(has ? formatMoney(controller_.rows().at(index).amount) : QString());
    const bool editing = controller_.isEditing();
    // The table is disabled while editing, so the selection cannot leave the row being edited.
    table_->setEnabled(!editing);
    edit_->setEnabled(!editing);
    save_->setEnabled(editing);
    amount_->setEnabled(editing);
}

} // namespace qv
