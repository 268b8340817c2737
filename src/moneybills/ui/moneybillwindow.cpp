/*
 * Builds the receipt or payment window around a MoneyBillController: a tool bar of commands, a row
 * for the date and navigation, and a grid of bill fields. Every widget is wired to the controller,
 * which owns the list, the edit buffer and every check. Data comes back one way only: each
 * controller change emits changed, and showCurrent rewrites all widgets from current() and
 * enabling(). The showing_ flag is set while the window itself writes to widgets, so the signals
 * those writes raise are not fed back as operator input. In query mode only 关闭 and 打印 are created,
 * and the post right is withheld.
 */
#include "moneybills/ui/moneybillwindow.h"

#include "core/clock.h"
#include "core/money.h"
#include "picks/picks.h"
#include "picks/searchfilters.h"
#include "picks/ui/widgetpickui.h"
#include "printing/ui/billprinting.h"

#include <QAction>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace qv {

namespace {

// A display-only field: it is read-only and left out of the focus chain, since its value comes
// from the controller or from the picks.
QLineEdit* readOnlyBox() {
    auto* box = new QLineEdit;
    box->setReadOnly(true);
    box->setFocusPolicy(Qt::NoFocus);
    return box;
}

// Falls back to the raw text when the value is not a date, so an empty field shows an empty
// string.
QString dateText(const QVariant& value) {
    const QDate date = value.toDate();
    return date.isValid() ? date.toString(QStringLiteral("yyyy-MM-dd")) : value.toString();
}

} // namespace

MoneyBillWindow::MoneyBillWindow(AppContext& context, const MainValues& values, const MoneyBillType& type,
                                 Mode mode, QWidget* parent, PickUi* pickUi)
    : QWidget(parent), context_(context), type_(type), mode_(mode) {
    setWindowTitle(type.title);
    // The object name is the key the window was registered under, which tells the edit and query
    // windows of one type apart.
    setObjectName(mode == Mode::Edit ? type.windowKey : type.queryWindowKey);
    // Left only through 关闭: no buttons in the title bar.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setAttribute(Qt::WA_DeleteOnClose);

    // The window's own connection is opened before the controller is made, because the controller
    // reads and writes bills on it.
    connection_ = context.data.newOwnConnection();
    connection_->OpenOwnConnection(false);
    // Without a supplied pick UI the window makes and owns one; a supplied one is only referenced,
    // so it must outlive the window.
    if (!pickUi)
        pickUi_ = std::make_unique<WidgetPickUi>(context.data);
    picks_ = std::make_unique<Picks>(context.data, pickUi ? *pickUi : *pickUi_);
    filters_ = std::make_unique<SearchFilters>(*picks_);
    controller_ = std::make_unique<MoneyBillController>(
        context, type, connection_->database(), mode == Mode::Edit && values.PostRight, *picks_, *filters_);
    buildUi();
    // Connected before loadDay, so the first list's changed signal already fills the widgets.
    connect(controller_.get(), &MoneyBillController::changed, this, &MoneyBillWindow::showCurrent);
    controller_->loadDay(currentDate());
}

MoneyBillWindow::~MoneyBillWindow() {
    // The controller outlives the window's widgets while members are torn down.
    disconnect(controller_.get(), nullptr, this, nullptr);
}

void MoneyBillWindow::showBill(const QString& billNo) {
    controller_->loadBill(billNo);
}

QAction* MoneyBillWindow::addTool(const QString& caption, const std::function<void()>& run) {
    // There is a single tool bar, and it is parented to the window once it is added to the root
    // layout; addTool must run after that, or findChild returns null.
    auto* toolBar = findChild<QToolBar*>();
    QAction* action = toolBar->addAction(caption);
    action->setObjectName(caption);
    connect(action, &QAction::triggered, this, [run] { run(); });
    // The caption is the key showCurrent uses to enable the action, so the captions there must
    // match these exactly.
    tools_.insert(caption, action);
    return action;
}

void MoneyBillWindow::buildUi() {
    auto* root = new QVBoxLayout(this);
    auto* toolBar = new QToolBar;
    toolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    root->addWidget(toolBar);

    MoneyBillController& c = *controller_;
    addTool(QStringLiteral("关闭"), [this] { close(); });
    if (mode_ == Mode::Edit) {
        // Focus moves to the voucher box, the first field typed into on a new bill.
        addTool(QStringLiteral("新增"), [&c, this] {
            c.add();
            voucher_->setFocus();
        });
        addTool(QStringLiteral("编辑"), [&c] { c.edit(); });
        addTool(QStringLiteral("删除"), [&c] { c.remove(); });
        // The amount box commits only on editingFinished, so an amount still being typed is
        // checked and stored here before the save.
        addTool(QStringLiteral("保存"), [&c, this] {
            commitAmount();
            c.save();
        });
        addTool(QStringLiteral("记帐"), [&c] { c.post(); });
    }
    addTool(QStringLiteral("打印"), [this] { print(false); });
    if (mode_ == Mode::Edit) {
        addTool(QStringLiteral("查找"), [&c] { c.search(); });
        addTool(QStringLiteral("打印格式"), [this] { print(true); });
    }

    auto* title = new QLabel(type_.title);
    QFont big = title->font();
    big.setPointSize(20);
    big.setBold(true);
    title->setFont(big);
    title->setStyleSheet(QStringLiteral("color: #1a4fa0"));
    title->setAlignment(Qt::AlignCenter);
    root->addWidget(title);

    auto* navigation = new QHBoxLayout;
    auto* dateLabel = new QLabel(QStringLiteral("单据日期"));
    listDate_ = new QDateEdit(currentDate());
    listDate_->setCalendarPopup(true);
    listDate_->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    dateLabel->setBuddy(listDate_);
    navigation->addWidget(dateLabel);
    navigation->addWidget(listDate_);
    navigation->addStretch();
    // The moves are paired with the arrow glyphs by index, so both lists must keep the same order.
    const QList<std::pair<QString, std::function<void()>>> moves = {
        {QStringLiteral("第一张"), [&c] { c.first(); }},
        {QStringLiteral("上一张"), [&c] { c.prior(); }},
        {QStringLiteral("下一张"), [&c] { c.next(); }},
        {QStringLiteral("最后一张"), [&c] { c.last(); }},
    };
    const QStringList arrows = {QStringLiteral("|◀"), QStringLiteral("◀"), QStringLiteral("▶"),
                                QStringLiteral("▶|")};
    for (int i = 0; i < moves.size(); ++i) {
        auto* button = new QToolButton;
        button->setText(arrows.at(i));
        button->setToolTip(moves.at(i).first);
        button->setAccessibleName(moves.at(i).first);
        connect(button, &QToolButton::clicked, this, moves.at(i).second);
        navigator_ << button;
        navigation->addWidget(button);
    }
    position_ = new QLabel;
    navigation->addWidget(position_);
    root->addLayout(navigation);
    // Skips changes that showCurrent makes and dates equal to the controller's. When the operator
    // keeps an unsaved edit, the box is set back under showing_, so that reset is not sent to the
    // controller again.
    connect(listDate_, &QDateEdit::dateChanged, this, [this](const QDate& day) {
        if (showing_ || day == controller_->listDate())
            return;
        if (!controller_->changeListDate(day)) {
            showing_ = true;
            listDate_->setDate(controller_->listDate());
            showing_ = false;
        }
    });

    auto* grid = new QGridLayout;
    int row = 0;
    // Each logical column takes three grid columns. Column 0 puts its label in grid column 0 and
    // its field in 1; column 1 uses 3 and 4. Grid column 2 is the gap, given a minimum width
    // below, and a pick button sits beside its field in an inner box.
    auto field = [&](const QString& caption, QWidget* widget, int column, QToolButton* button = nullptr,
                     int span = 1) {
        auto* label = new QLabel(caption);
        label->setBuddy(widget);
        grid->addWidget(label, row, column * 3);
        if (button) {
            auto* box = new QHBoxLayout;
            box->setSpacing(2);
            box->addWidget(widget, 1);
            box->addWidget(button);
            grid->addLayout(box, row, column * 3 + 1);
        } else {
            grid->addWidget(widget, row, column * 3 + 1, 1, span);
        }
    };
    postFlag_ = new QLabel;
    postFlag_->setStyleSheet(QStringLiteral("color: red; font-weight: bold"));
    field(QStringLiteral("单据状态"), postFlag_, 0);
    billNo_ = readOnlyBox();
    field(QStringLiteral("单 据 号"), billNo_, 1);
    ++row;
    makeDate_ = readOnlyBox();
    field(QStringLiteral("制单日期"), makeDate_, 0);
    postDate_ = readOnlyBox();
    field(QStringLiteral("记帐日期"), postDate_, 1);
    ++row;
    partner_ = readOnlyBox();
    partnerButton_ = new QToolButton;
    partnerButton_->setText(QStringLiteral("…"));
    // The spaces that pad the label are removed for the accessible name.
    partnerButton_->setAccessibleName(QStringLiteral("选择") + QString(type_.partnerLabel).remove(u' '));
    connect(partnerButton_, &QToolButton::clicked, this, [&c] { c.pickPartner(); });
    field(type_.partnerLabel, partner_, 0, partnerButton_);
    voucher_ = new QLineEdit;
    voucher_->setMaxLength(20);
    connect(voucher_, &QLineEdit::textChanged, this, [&c](const QString& text) { c.setVoucher(text); });
    field(QStringLiteral("票    号"), voucher_, 1);
    ++row;
    method_ = readOnlyBox();
    methodButton_ = new QToolButton;
    methodButton_->setText(QStringLiteral("…"));
    methodButton_->setAccessibleName(QStringLiteral("选择") + type_.methodLabel);
    connect(methodButton_, &QToolButton::clicked, this, [&c] { c.pickMethod(); });
    field(type_.methodLabel, method_, 0, methodButton_);
    amount_ = new QLineEdit;
    amount_->setAlignment(Qt::AlignRight);
    // The amount goes to the controller only when editing ends, because the controller answers
    // text that is not an amount with a message, which would otherwise appear on every half-typed
    // value.
    connect(amount_, &QLineEdit::editingFinished, this, [this] { commitAmount(); });
    field(QStringLiteral("金    额"), amount_, 1);
    ++row;
    inWords_ = new QLabel;
    // Spans grid columns 1 to 4, so the amount in words runs across both field columns.
    field(QStringLiteral("金额大写"), inWords_, 0, nullptr, 4);
    ++row;
    makeBill_ = readOnlyBox();
    field(QStringLiteral("制单："), makeBill_, 0);
    postMan_ = readOnlyBox();
    field(QStringLiteral("记帐："), postMan_, 1);
    ++row;
    remark_ = new QLineEdit;
    remark_->setMaxLength(20);
    connect(remark_, &QLineEdit::textChanged, this, [&c](const QString& text) { c.setRemark(text); });
    field(QStringLiteral("备注："), remark_, 0, nullptr, 4);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(4, 1);
    grid->setColumnMinimumWidth(2, 24);
    root->addLayout(grid);
    root->addStretch();
    resize(720, 360);
}

void MoneyBillWindow::commitAmount() {
    // Does nothing outside editing, or while showCurrent is writing the box.
    if (!controller_->isEditing() || showing_)
        return;
    const QString typed = amount_->text();
    // Text equal to the controller's amount in the same money format is not sent again, so leaving
    // the box without typing raises no message.
    if (typed == formatMoney(controller_->current().value(QStringLiteral("Amt")).toDouble()))
        return;
    // On refusal the controller keeps the old value; focus goes back to the box with its text
    // selected for retyping.
    if (!controller_->setAmountText(typed)) {
        amount_->setFocus();
        amount_->selectAll();
    }
}

void MoneyBillWindow::print(bool design) {
    const QString billNo = controller_->text(QStringLiteral("BillNo"));
    // A new bill has no saved number to print from, so it is refused like a missing bill.
    if (billNo.isEmpty() || controller_->isNew()) {
        context_.dialogs.ShowWarning(billchecks::noBillText(BillCommand::Print));
        return;
    }
    if (design)
        layout::designBillLayout(this, context_, connection_->database(), billNo, 0);
    else
        layout::printBill(this, context_, connection_->database(), billNo, 0);
}

void MoneyBillWindow::showCurrent() {
    // Set for the whole update, because the setText and setDate calls below raise signals that the
    // handlers skip while it is true.
    showing_ = true;
    const MoneyBillController& c = *controller_;
    const QSqlRecord bill = c.current();
    postFlag_->setText(bill.value(QStringLiteral("PostFlag")).toString());
    billNo_->setText(bill.value(QStringLiteral("BillNo")).toString());
    makeDate_->setText(dateText(bill.value(QStringLiteral("MakeDate"))));
    postDate_->setText(dateText(bill.value(QStringLiteral("PostDate"))));
    partner_->setText(c.partnerName());
    method_->setText(c.methodName());
    voucher_->setText(bill.value(QStringLiteral("原始单据")).toString());
    // An empty record shows an empty amount rather than a formatted zero.
    amount_->setText(bill.isEmpty() ? QString() : formatMoney(bill.value(QStringLiteral("Amt")).toDouble()));
    inWords_->setText(c.amountInWords());
    makeBill_->setText(bill.value(QStringLiteral("MakeBill")).toString());
    postMan_->setText(bill.value(QStringLiteral("PostMan")).toString());
    remark_->setText(bill.value(QStringLiteral("Remark")).toString());
    // An invalid list date leaves the date box as it is.
    if (c.listDate().isValid() && listDate_->date() != c.listDate())
        listDate_->setDate(c.listDate());
    // The position is one-based: index 0 of 3 bills shows "1 / 3".
    position_->setText(c.count() > 0 ? QStringLiteral("%1 / %2").arg(c.currentIndex() + 1).arg(c.count())
                                     : QStringLiteral("无单据"));

    const MoneyBillController::Enabling e = c.enabling();
    // These captions must match the ones given to addTool; actions not created in query mode are
    // missing from tools_ and are skipped.
    const QList<std::pair<const char*, bool>> tools = {
        {"关闭", e.close}, {"新增", e.add},   {"编辑", e.edit},   {"删除", e.remove},    {"保存", e.save},
        {"记帐", e.post},  {"打印", e.print}, {"查找", e.search}, {"打印格式", e.design}};
    for (const auto& [caption, enabled] : tools)
        if (QAction* action = tools_.value(QString::fromUtf8(caption)))
            action->setEnabled(enabled);
    for (QToolButton* button : navigator_)
        button->setEnabled(e.navigator);
    for (QWidget* input : {static_cast<QWidget*>(partnerButton_), static_cast<QWidget*>(methodButton_)})
        input->setEnabled(e.fields);
    // The typed boxes are made read-only rather than disabled, so their text stays readable and
    // selectable.
    for (QLineEdit* input : {voucher_, amount_, remark_})
        input->setReadOnly(!e.fields);
    showing_ = false;
}

} // namespace qv
