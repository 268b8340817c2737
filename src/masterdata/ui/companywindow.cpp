/*
 * Builds the company record window: a tool bar with close, edit and save, and two tab pages, one
 * with a line edit per CompanyController field and one with the business controls for negative
 * stock, credit and closing date. The controller holds every value. Edits in the widgets reach it
 * through setText and the level and date setters, and its valuesChanged and stateChanged signals
 * drive refreshValues and refreshStates back into the widgets. refreshing_ is raised while
 * refreshValues writes the widgets, so that their own change signals do not send the same values
 * back to the controller. The constructor opens the controller only after both pages exist,
 * because the refresh slots touch every widget.
 */
#include "masterdata/ui/companywindow.h"

#include "core/clock.h"
#include "core/schema.h"
#include "masterdata/ui/windowparts.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScopedValueRollback>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>

namespace qv {

namespace {

QFormLayout* newForm(QWidget* panel) {
    auto* form = new QFormLayout(panel);
    form->setContentsMargins(16, 16, 16, 16);
    form->setHorizontalSpacing(14);
    form->setVerticalSpacing(10);
    return form;
}

QComboBox* levelBox(const QString& name, const QStringList& texts, QWidget* parent) {
    auto* box = new QComboBox(parent);
    box->setObjectName(name);
    box->addItems(texts);
    // The minimum width is the first text's width plus 60 pixels; first() needs texts to hold at
    // least one item.
    box->setMinimumWidth(box->fontMetrics().horizontalAdvance(texts.first()) + 60);
    return box;
}

// A short box at the start of its row, not stretched over the page.
QHBoxLayout* leftAligned(QWidget* widget) {
    auto* row = new QHBoxLayout;
    row->addWidget(widget);
    row->addStretch();
    return row;
}

QLabel* hint(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    // Placeholder colour sets the explanations apart from the boxes they describe.
    label->setForegroundRole(QPalette::PlaceholderText);
    return label;
}

} // namespace

CompanyWindow::CompanyWindow(AppContext& context, QWidget* parent, bool mayChangeClosingDate)
    : QWidget(parent), controller_(context.data, context.dialogs, mayChangeClosingDate) {
    const QString caption = QStringLiteral("系统选项设置");
    prepareFrameWindow(this, caption, QStringLiteral("TFrmDanWei"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 12);
    QToolBar* bar = newToolBar(this);
    layout->addWidget(bar);
    actions_.insert("close", addToolButton(bar, "关闭", "关闭", "close"));
    addGap(bar);
    actions_.insert("edit", addToolButton(bar, "编辑", "编辑单据", "edit"));
    actions_.insert("save", addToolButton(bar, "保存", "保存单据", "save"));
    layout->addWidget(newHeading(caption, this));

    auto* pages = new QTabWidget(this);
    pages->setObjectName(QStringLiteral("pages"));
    pages->addTab(buildCompanyPage(), QStringLiteral("单位信息"));
    pages->addTab(buildControlsPage(), QStringLiteral("业务控制"));
    auto* body = new QVBoxLayout;
    body->setContentsMargins(12, 0, 12, 0);
    body->addWidget(pages);
    body->addStretch();
    layout->addLayout(body, 1);

    connect(actions_["close"], &QAction::triggered, this, &QWidget::close);
    connect(actions_["edit"], &QAction::triggered, this, [this] {
        controller_.edit();
        // Once editing has started, the cursor is placed in the company name box.
        boxes_.value(QStringLiteral("单位名称"))->setFocus();
    });
    connect(actions_["save"], &QAction::triggered, &controller_, &CompanyController::save);
    connect(&controller_, &CompanyController::valuesChanged, this, &CompanyWindow::refreshValues);
    connect(&controller_, &CompanyController::stateChanged, this, &CompanyWindow::refreshStates);
    controller_.open();
    resize(560, 480);
}

QWidget* CompanyWindow::buildCompanyPage() {
    auto* panel = new QWidget;
    QFormLayout* form = newForm(panel);
    for (const CompanyField& f : CompanyController::fields()) {
        auto* box = new QLineEdit(panel);
        box->setObjectName("box_" + f.column);
        box->setAccessibleName(f.label);
        // A positive width from the schema for the DanWei column caps the typed length; zero or
        // less leaves the box unlimited.
        const int width = schema::columnWidth(QStringLiteral("DanWei"), f.column);
        if (width > 0)
            box->setMaxLength(width);
        // Boxes with a nonzero lineCount are kept narrow and right-aligned, like numbers.
        if (f.lineCount) {
            box->setMaximumWidth(80);
            box->setAlignment(Qt::AlignRight);
        }
        // The column is copied for the lambda, since the loop's reference f does not outlive the
        // loop.
        const QString column = f.column;
        // Any way text reaches the box counts, the window's own refresh aside.
        connect(box, &QLineEdit::textChanged, this, [this, box, column](const QString& text) {
            // Writes made by refreshValues are skipped, and so are read-only boxes: every box
            // outside editing, and the company code box always.
            if (!refreshing_ && !box->isReadOnly())
                controller_.setText(column, text);
        });
        auto* label = new QLabel(f.label, panel);
        label->setBuddy(box);
        form->addRow(label, box);
        // Boxes are keyed by column, the same key that controller_.text and box() use.
        boxes_.insert(f.column, box);
    }
    return panel;
}

QWidget* CompanyWindow::buildControlsPage() {
    auto* panel = new QWidget;
    QFormLayout* form = newForm(panel);

    negativeStock_ = levelBox(QStringLiteral("negativeStock"), negativeStockLevelTexts(), panel);
    auto* stockLabel = new QLabel(QStringLiteral("负库存"), panel);
    stockLabel->setBuddy(negativeStock_);
    form->addRow(stockLabel, leftAligned(negativeStock_));
    form->addRow(QString(), hint(QStringLiteral("单据记帐或取消记帐后，货品在其仓库的库存将低于零时："
                                                "允许照常进行，提醒先询问，禁止不能进行。"),
                                 panel));

    credit_ = levelBox(QStringLiteral("creditControl"), creditLevelTexts(), panel);
    auto* creditLabel = new QLabel(QStringLiteral("信用额度控制"), panel);
    creditLabel->setBuddy(credit_);
    form->addRow(creditLabel, leftAligned(credit_));
    form->addRow(QString(), hint(QStringLiteral("单据记帐或取消记帐使客户应收款增加并将超过其信用额度时："
                                                "不控制照常进行，提醒先询问，禁止不能进行。"
                                                "信用额度在客户档案中设置，0 表示不限。"),
                                 panel));

    closing_ = new QCheckBox(QStringLiteral("关帐至"), panel);
    closing_->setObjectName(QStringLiteral("closing"));
    closingDate_ = new QDateEdit(panel);
    closingDate_->setObjectName(QStringLiteral("closingDate"));
    closingDate_->setAccessibleName(QStringLiteral("关帐日期"));
    closingDate_->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    closingDate_->setCalendarPopup(true);
    // Starts on today, so ticking the box without choosing a date proposes the current day;
    // refreshValues replaces it only when a closing date is stored.
    closingDate_->setDate(currentDate());
    auto* closingRow = new QHBoxLayout;
    closingRow->addWidget(closing_);
    closingRow->addWidget(closingDate_);
    closingRow->addStretch();
    auto* closingLabel = new QLabel(QStringLiteral("关帐日期"), panel);
    // The label's buddy is the check box, so its mnemonic toggles the closing rather than opening
    // the date.
    closingLabel->setBuddy(closing_);
    form->addRow(closingLabel, closingRow);
    QString closingHint = QStringLiteral("关帐日期及以前的单据、收付款单和期初余额不能再新增、修改、删除、"
                                         "记帐或取消记帐。");
    // Operators without the right see why the closing controls stay disabled.
    if (!controller_.mayChangeClosingDate())
        closingHint += QStringLiteral("修改关帐日期需要取消记帐的权限。");
    form->addRow(QString(), hint(closingHint, panel));

    connect(negativeStock_, &QComboBox::currentIndexChanged, this, [this](int index) {
        // A combo index is cast straight to ControlLevel, so the texts must follow the enum's
        // order; -1, an emptied combo, is ignored.
        if (!refreshing_ && index >= 0)
            controller_.setNegativeStockLevel(static_cast<ControlLevel>(index));
    });
    connect(credit_, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (!refreshing_ && index >= 0)
            controller_.setCreditLevel(static_cast<ControlLevel>(index));
    });
    const auto closingChanged = [this] {
        if (refreshing_)
            return;
        // An unticked box stores a null QDate, meaning no closing date; refreshStates follows at
        // once, so the date edit is enabled only while the box is ticked.
        controller_.setClosingDate(closing_->isChecked() ? closingDate_->date() : QDate());
        refreshStates();
    };
    connect(closing_, &QCheckBox::toggled, this, closingChanged);
    connect(closingDate_, &QDateEdit::dateChanged, this, closingChanged);
    return panel;
}

void CompanyWindow::refreshValues() {
    // Restores the previous value on return, so a nested refresh cannot clear the flag early.
    const QScopedValueRollback<bool> refreshing(refreshing_, true);
    for (auto it = boxes_.cbegin(); it != boxes_.cend(); ++it)
        if (it.value()->text() != controller_.text(it.key()))
            it.value()->setText(controller_.text(it.key()));
    const BusinessControls& controls = controller_.controls();
    negativeStock_->setCurrentIndex(static_cast<int>(controls.negativeStock));
    credit_->setCurrentIndex(static_cast<int>(controls.credit));
    closing_->setChecked(controls.closingDate.isValid());
    // With no closing date only the check box clears; the date edit keeps its last date for the
    // next tick.
    if (controls.closingDate.isValid())
        closingDate_->setDate(controls.closingDate);
}

void CompanyWindow::refreshStates() {
    const bool editing = controller_.isEditing();
    actions_["edit"]->setEnabled(!editing);
    actions_["save"]->setEnabled(editing);
    for (auto it = boxes_.cbegin(); it != boxes_.cend(); ++it) {
        // The company code is never editable. Every box is disabled and read-only together, which
        // also silences the textChanged handler.
        const bool enabled = editing && it.key() != QStringLiteral("单位编码");
        it.value()->setEnabled(enabled);
        it.value()->setReadOnly(!enabled);
    }
    negativeStock_->setEnabled(editing);
    credit_->setEnabled(editing);
    const bool closingEditable = editing && controller_.mayChangeClosingDate();
    closing_->setEnabled(closingEditable);
    // The date edit needs the right, editing and a ticked box all at once.
    closingDate_->setEnabled(closingEditable && closing_->isChecked());
}

} // namespace qv
