/*
 * A partner's account statement window, for a customer or a supplier. The operator picks a partner
 * and a date range; run reads the statement, and showStatement fills the grid and the line of four
 * balances below it. Print, export and the bill button stay disabled until a statement has been
 * read. printBatch ignores the picked partner and instead writes one PDF per partner in a separate
 * area and code range into a chosen folder, with progress and cancel. Grid and print columns are
 * both narrowed to those the operator's column rights allow.
 */
#include "reports/ui/statementwindow.h"

#include "security/columnrights.h"

#include "core/clock.h"
#include "core/errors.h"
#include "core/money.h"
#include "core/ui/datatablemodel.h"
#include "core/ui/showbillbyno.h"
#include "core/ui/windowframe.h"
#include "core/ui/windowregistry.h"
#include "core/ui/xlsxexport.h"
#include "printing/templatefile.h"
#include "printing/ui/layoutdesigner.h"
#include "printing/ui/printpreview.h"

#include <QAction>
#include <QCoreApplication>
#include <QDateEdit>
#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressDialog>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace qv {

namespace {

// Where a pick writes the chosen code.
class CodeTarget : public PickTarget {
public:
    // Column names are lowercased on write and on read, so "Cust_No" and "cust_no" reach the same
    // value. Cancelling a pending row drops every value.
    void setValue(const QString& column, const QVariant& value) override {
        values_[column.toLower()] = value;
    }
    QVariant value(const QString& column) const override { return values_.value(column.toLower()); }
    void cancelPendingRow() override { values_.clear(); }

private:
    QVariantMap values_;
};

QToolButton* pickButton(QWidget* parent, const QString& name) {
    auto* button = new QToolButton(parent);
    button->setText(QStringLiteral(":::"));
    button->setObjectName(name);
    button->setAccessibleName(QStringLiteral("选择"));
    return button;
}

QLineEdit* nameBox(QWidget* parent, const QString& name) {
    auto* box = new QLineEdit(parent);
    box->setReadOnly(true);
    box->setObjectName(name);
    return box;
}

} // namespace

// The order matters: buildToolBar adds to layout(), so the layout must exist first. showStatement
// runs only after the tool bar is built, because it enables and disables the actions by name.
StatementWindow::StatementWindow(AppContext& context, PartnerKind kind, QWidget* parent)
    : QWidget(parent), context_(context), kind_(kind), def_(statementDef(kind)), pickUi_(context.data),
      picks_(context.data, pickUi_) {
    prepareFrameWindow(this, def_.caption, def_.key);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 8);
    layout->setSpacing(4);
    buildToolBar();
    layout->addWidget(newHeading(def_.caption, this));
    auto* body = new QVBoxLayout;
    body->setContentsMargins(10, 0, 10, 0);
    body->addWidget(buildFilters());
    grid_ = new QTableView(this);
    grid_->setObjectName("grid");
    model_ = new DataTableModel(grid_);
    grid_->setModel(model_);
    DataTable empty;
    empty.columns = gridColumns();
    model_->setTable(empty);
    prepareGrid(grid_, empty.columns);
    connect(grid_, &QTableView::doubleClicked, this, [this] { openBill(); });
    body->addWidget(grid_, 1);
    balances_ = new QLabel(this);
    balances_->setObjectName("balances");
    body->addWidget(balances_);
    layout->addLayout(body, 1);
    showStatement();
    // Wide enough for every column, the balance included, where the screen allows.
    int width = 60;
    for (int c = 0; c < model_->columnCount(); ++c)
        width += grid_->columnWidth(c);
    resize(std::clamp(width, 900, 1500), 660);
}

StatementWindow::~StatementWindow() = default;

void StatementWindow::buildToolBar() {
    QToolBar* bar = newToolBar(this);
    layout()->addWidget(bar);
    // Each button's object name is also its key in actions_, which showStatement uses to turn
    // print, export and bill on and off.
    const auto add = [&](const QString& caption, const char* name, void (StatementWindow::*slot)()) {
        QAction* a = addToolButton(bar, caption, {}, QString::fromLatin1(name));
        connect(a, &QAction::triggered, this, slot);
        actions_.insert(QString::fromLatin1(name), a);
    };
    QAction* close = addToolButton(bar, QStringLiteral("关闭"), {}, QStringLiteral("close"));
    connect(close, &QAction::triggered, this, &QWidget::close);
    actions_.insert(QStringLiteral("close"), close);
    addGap(bar);
    add(QStringLiteral("查询"), "run", &StatementWindow::run);
    add(QStringLiteral("打印"), "print", &StatementWindow::print);
    add(QStringLiteral("单据"), "bill", &StatementWindow::openBill);
    add(QStringLiteral("打印格式"), "design", &StatementWindow::designLayout);
    add(QStringLiteral("导出数据"), "export", &StatementWindow::exportData);
    addGap(bar);
    add(QStringLiteral("批量打印"), "batch", &StatementWindow::printBatch);
}

QWidget* StatementWindow::buildFilters() {
    auto* panel = new QGroupBox(this);
    panel->setObjectName("filters");
    auto* grid = new QGridLayout(panel);
    grid->setHorizontalSpacing(8);

    auto* dateCaption = new QLabel(QStringLiteral("日  期："), panel);
    const QDate today = currentDate();
    // The range starts on the first day of the current month and ends today.
    from_ = new QDateEdit(QDate(today.year(), today.month(), 1), panel);
    to_ = new QDateEdit(today, panel);
    for (QDateEdit* edit : {from_, to_}) {
        edit->setCalendarPopup(true);
        edit->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    }
    from_->setObjectName("dateFrom");
    to_->setObjectName("dateTo");
    dateCaption->setBuddy(from_);
    auto* dates = new QHBoxLayout;
    dates->addWidget(from_);
    auto* until = new QLabel(QStringLiteral("到"), panel);
    until->setBuddy(to_);
    dates->addWidget(until);
    dates->addWidget(to_);
    dates->addStretch(1);
    grid->addWidget(dateCaption, 0, 0);
    grid->addLayout(dates, 0, 1, 1, 2);

    // Every kind other than Supplier is treated as a customer for captions and texts.
    const bool customer = kind_ != PartnerKind::Supplier;
    auto* partnerCaption =
        new QLabel(customer ? QStringLiteral("客    户：") : QStringLiteral("供应商："), panel);
    partnerName_ = nameBox(panel, "partnerName");
    partnerCaption->setBuddy(partnerName_);
    QToolButton* pickPartnerButton = pickButton(panel, "pickPartner");
    connect(pickPartnerButton, &QToolButton::clicked, this, &StatementWindow::pickPartner);
    grid->addWidget(partnerCaption, 1, 0);
    grid->addWidget(partnerName_, 1, 1);
    grid->addWidget(pickPartnerButton, 1, 2);

    // What narrows 批量打印; a single statement ignores it.
    auto* batch = new QGroupBox(QStringLiteral("批量打印范围"), panel);
    batch->setObjectName("batchRange");
    auto* range = new QGridLayout(batch);
    auto* areaCaption = new QLabel(QStringLiteral("片  区："), batch);
    areaName_ = nameBox(batch, "areaName");
    areaCaption->setBuddy(areaName_);
    QToolButton* pickAreaButton = pickButton(batch, "pickArea");
    connect(pickAreaButton, &QToolButton::clicked, this, &StatementWindow::pickArea);
    range->addWidget(areaCaption, 0, 0);
    range->addWidget(areaName_, 0, 1, 1, 3);
    range->addWidget(pickAreaButton, 0, 4);
    auto* codeCaption = new QLabel(QStringLiteral("编码从："), batch);
    codeFrom_ = new QLineEdit(batch);
    codeFrom_->setObjectName("codeFrom");
    codeCaption->setBuddy(codeFrom_);
    auto* codeUntil = new QLabel(QStringLiteral("到"), batch);
    codeTo_ = new QLineEdit(batch);
    codeTo_->setObjectName("codeTo");
    codeUntil->setBuddy(codeTo_);
    range->addWidget(codeCaption, 1, 0);
    range->addWidget(codeFrom_, 1, 1);
    range->addWidget(codeUntil, 1, 2);
    range->addWidget(codeTo_, 1, 3);
    // The batch range group spans both filter rows in column 3, and columns 1 and 3 share the
    // spare width.
    grid->addWidget(batch, 0, 3, 2, 1);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    return panel;
}

const DataTable& StatementWindow::table() const {
    return model_->table();
}

QList<TableColumn> StatementWindow::gridColumns() const {
    return ColumnRights::ofOperator(context_).visible(def_.tableColumns(def_.gridFields));
}

QList<TableColumn> StatementWindow::printColumns() const {
    return ColumnRights::ofOperator(context_).visible(def_.tableColumns(statementPrintFields()));
}

// The code is trimmed; an empty code clears the name, and otherwise the name comes from the
// lookups.
void StatementWindow::setPartner(const QString& code) {
    partner_ = code.trimmed();
    partnerName_->setText(partner_.isEmpty() ? QString()
                                             : qv::partnerName(context_.data.lookups(), kind_, partner_));
}

// The pick writes into a throwaway CodeTarget; a cancelled pick leaves the current partner as it
// was.
void StatementWindow::pickPartner() {
    CodeTarget target;
    if (picks_.pick(partnerPickKind(kind_), target, QStringLiteral("Cust_No")))
        setPartner(target.value(QStringLiteral("Cust_No")).toString());
}

// A cancelled pick keeps the current area. A chosen code that trims to empty clears both the area
// and its name.
void StatementWindow::pickArea() {
    CodeTarget target;
    if (!picks_.PickArea(target, QStringLiteral("Area_no")))
        return;
    area_ = target.value(QStringLiteral("Area_no")).toString().trimmed();
    areaName_->setText(area_.isEmpty() ? QString() : context_.data.lookups().GetAreaName(area_));
}

// Equal dates pass. Only a start date later than the end date warns and stops the caller.
bool StatementWindow::periodIsValid() {
    if (from_->date() <= to_->date())
        return true;
    context_.dialogs.ShowWarning(QStringLiteral("开始日期不能晚于结束日期!"));
    return false;
}

// Without a partner, the first required pick's text is shown as the warning. A successful run
// replaces statement_ and redraws the grid and balances.
void StatementWindow::run() {
    if (partner_.isEmpty()) {
        context_.dialogs.ShowWarning(def_.requiredPicks.value(0));
        return;
    }
    if (!periodIsValid())
        return;
    statement_ = readStatement(context_.data.cntRemote(), context_.data.lookups(), kind_, partner_,
                               from_->date(), to_->date());
    showStatement();
}

// With no statement, the grid keeps its columns with no rows and the balance line is empty. The
// increase and decrease captions follow the kind: receivable and receipts for customers, payable
// and payments for suppliers.
void StatementWindow::showStatement() {
    const bool shown = statement_.has_value();
    DataTable t;
    if (shown) {
        t = statementTable(*statement_, gridColumns());
    } else {
        t.columns = gridColumns();
    }
    model_->setTable(t);
    const bool customer = kind_ != PartnerKind::Supplier;
    balances_->setText(
        shown ? QStringLiteral("期初余额：%1    %2：%3    %4：%5    期末余额：%6")
                    .arg(formatMoney(statement_->opening),
                         customer ? QStringLiteral("本期应收") : QStringLiteral("本期应付"),
                         formatMoney(statement_->increases),
                         customer ? QStringLiteral("本期收款及退货") : QStringLiteral("本期付款及退货"),
                         formatMoney(statement_->decreases), formatMoney(statement_->closing))
              : QString());
    // The three actions are looked up by their names from buildToolBar.
    for (const char* name : {"print", "export", "bill"})
        actions_.value(QString::fromLatin1(name))->setEnabled(shown);
}

layout::LayoutTemplate StatementWindow::printTemplate() const {
    return statementTemplate(kind_, printColumns());
}

// Before any run, a blank statement of the window's kind gives the designer a template and data to
// lay out. Both branches print the columns the operator may see, dated today.
layout::ReportData StatementWindow::printData() const {
    if (!statement_) {
        PartnerStatement blank;
        blank.kind = kind_;
        return statementPrintData(blank, statementTable(blank, printColumns()), context_.login,
                                  currentDate());
    }
    return statementPrintData(*statement_, statementTable(*statement_, printColumns()), context_.login,
                              currentDate());
}

// Nothing is previewed until a statement has been read.
void StatementWindow::print() {
    if (!statement_)
        return;
    layout::showPrintPreview(this, context_.dialogs, printTemplate(), printData());
}

// The designer opens even before a run, showing the blank data from printData, and saves to the
// definition's template file path.
void StatementWindow::designLayout() {
    layout::LayoutDesigner designer(printTemplate(), layout::templatePath(def_.templateName), printData(),
                                    context_.dialogs, this);
    designer.exec();
}

// Exports the rows as the grid shows them; chooseFile_ decides the file name.
void StatementWindow::exportData() {
    if (!statement_)
        return;
    exportWorkbook(this, context_.dialogs, def_.caption, table(), chooseFile_);
}

// Walks up from the current row to the nearest row with a bill number, and treats that number's
// first two characters as its type. If that bill's type does not open, the walk stops rather than
// looking further up. With no current row, the row is -1 and nothing opens.
void StatementWindow::openBill() {
    if (!statement_ || !openBill_)
        return;
    const int row = grid_->currentIndex().row();
    // A line row belongs to the bill above it.
    for (int r = row; r >= 0; --r) {
        const QString billNo = table().value(r, QStringLiteral("BillNo")).toString();
        if (billNo.isEmpty())
            continue;
        if (def_.openBillTypes.contains(billNo.left(2)))
            openBill_(billNo);
        return;
    }
}

// The dates are checked first, then the folder comes from chooseFolder_ or a dialog; an empty
// folder means the operator gave up. The batch takes the window's dates, area and code range.
void StatementWindow::printBatch() {
    if (!periodIsValid())
        return;
    const QString folder =
        chooseFolder_ ? chooseFolder_()
                      : QFileDialog::getExistingDirectory(this, QStringLiteral("选择保存对账单的文件夹"),
                                                          QDir::homePath());
    if (folder.isEmpty())
        return;
    StatementBatch batch;
    batch.kind = kind_;
    batch.from = from_->date();
    batch.to = to_->date();
    batch.area = area_;
    batch.codeFrom = codeFrom_->text();
    batch.codeTo = codeTo_->text();
    batch.folder = folder;

    QProgressDialog progress(QStringLiteral("正在生成对账单……"), QStringLiteral("取消"), 0, 100, this);
    progress.setObjectName("batchProgress");
    progress.setWindowTitle(kAppTitle);
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(300);
    StepControl control;
    // The maximum is kept at least 1, so a total of 0 gives no empty range. processEvents keeps
    // the dialog drawn and lets a click on 取消 register, which control.cancel then reads.
    control.progress = [&progress](qint64 done, qint64 total) {
        progress.setMaximum(static_cast<int>(std::max<qint64>(total, 1)));
        progress.setValue(static_cast<int>(done));
        QCoreApplication::processEvents();
    };
    control.cancel = [&progress] { return progress.wasCanceled(); };
    const StatementBatchResult r = printStatements(context_.data.cntRemote(), context_.data.lookups(),
                                                   context_.login, batch, printColumns(), control);
    // The progress dialog is closed before the outcome message so the two do not overlap.
    progress.reset();

    const QString where = QDir::toNativeSeparators(folder);
    // Every outcome except Refused reports how many files were already written and where. Done
    // with none written says no partner in the range had a balance or movement in the period.
    switch (r.result.outcome) {
    case StepResult::Outcome::Done:
        context_.dialogs.ShowInfo(
            r.written == 0
                ? QStringLiteral("所选范围内没有期间内有余额或发生额的%1，没有生成文件。")
                      .arg(kind_ == PartnerKind::Supplier ? QStringLiteral("供应商") : QStringLiteral("客户"))
                : QStringLiteral("已生成 %1 个对账单 PDF 文件，保存在“%2”。").arg(r.written).arg(where));
        break;
    case StepResult::Outcome::Cancelled:
        context_.dialogs.ShowWarning(
            QStringLiteral("批量打印已取消，取消前已生成 %1 个对账单 PDF 文件，保存在“%2”。")
                .arg(r.written)
                .arg(where));
        break;
    case StepResult::Outcome::Refused:
        context_.dialogs.ShowWarning(QStringLiteral("批量打印没有进行：%1。").arg(r.result.detail));
        break;
    case StepResult::Outcome::Failed:
        context_.dialogs.ShowWarning(
            QStringLiteral("批量打印失败：%1。失败前已生成 %2 个对账单 PDF 文件，保存在“%3”。")
                .arg(r.result.detail)
                .arg(r.written)
                .arg(where));
        break;
    }
}

// Registers both kinds; unlike report windows, each statement window always gets a bill opener.
void registerStatementWindows() {
    for (const PartnerKind kind : {PartnerKind::Customer, PartnerKind::Supplier}) {
        registerWindow(statementDef(kind).key, [kind](const WindowHost& host) -> QWidget* {
            auto* window = new StatementWindow(host.context, kind, host.parent);
            window->setBillOpener([&context = host.context, &values = host.values,
                                   parent = host.parent](const QString& billNo) {
                ShowBillByNo(WindowHost{context, values, parent}, billNo);
            });
            return window;
        });
    }
}

} // namespace qv
