/*
 * Builds the goods bill window and binds its controls to a GoodsBillController. The constructor
 * opens the window's own connection, makes picks (editor mode only), the controller and the lines
 * model, then lays out toolbar, title row, header, grid with footer, notes and bottom fields.
 * Controller signals drive the refresh methods; edits and clicks call controller setters and
 * commands. The controller is opened only after every signal is connected, and the destructor
 * removes what reads the controller before the controller itself.
 */
#include "goodsbills/ui/goodsbillwindow.h"

#include "core/fileutils.h"
#include "core/schema.h"
#include "goodsbills/ui/barcodeedit.h"
#include "goodsbills/ui/billgrid.h"
#include "picks/picks.h"
#include "picks/ui/widgetpickui.h"
#include "security/columnrights.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace qv {

namespace {

// The buddy takes the focus on the label's mnemonic; pick fields pass their pick button as buddy,
// since the name field beside it takes no focus.
QLabel* captionLabel(const QString& caption, QWidget* buddy) {
    auto* label = new QLabel(caption);
    label->setBuddy(buddy);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

// Fields that show data the operator does not type: not in the Enter chain.
QLineEdit* displayField(const QString& caption) {
    // readOnly matches the window's stylesheet selector, so these fields get the window
    // background; NoFocus also keeps Tab and clicks off them.
    auto* edit = new QLineEdit;
    edit->setReadOnly(true);
    edit->setFocusPolicy(Qt::NoFocus);
    edit->setAccessibleName(caption);
    return edit;
}

} // namespace

GoodsBillWindow::GoodsBillWindow(AppContext& context, const MainValues& values, const BillType& type,
                                 Mode mode, QWidget* parent, PickUi* pickUi)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint), context_(context),
      values_(values), type_(type), mode_(mode), dialogs_(context.dialogs) {
    // Makes the application directory the process's current directory, so relative paths resolve
    // against it from here on.
    QDir::setCurrent(GetAppPath());
    setObjectName(mode == Mode::Query ? type.queryWindowKey : type.windowKey);
    setWindowTitle(type.title);
    // Each window has its own connection; the controller gets its database below, so connection_
    // is declared ahead of controller_ and outlives it.
    connection_ = context.data.newOwnConnection();
    connection_->OpenOwnConnection(false);
    // Only editor windows get picks; in query mode picks_ stays empty and the controller receives
    // nullptr.
    if (mode == Mode::Editor) {
        // With no PickUi given, the window owns a WidgetPickUi limited by the operator's column
        // rights; ownPickUi_ is declared ahead of picks_, so it outlives the Picks that refers to
        // it.
        if (!pickUi) {
            auto widgetPicks = std::make_unique<WidgetPickUi>(context.data);
            widgetPicks->setColumnRights(ColumnRights::ofOperator(context));
            ownPickUi_ = std::move(widgetPicks);
            pickUi = ownPickUi_.get();
        }
        picks_ = std::make_unique<Picks>(context.data, *pickUi);
    }
    controller_ = std::make_unique<GoodsBillController>(
        type, context, dialogs_, connection_->database(), picks_.get(),
        GoodsBillController::Rights{values.PostRight, values.UnpostRight}, mode);
    // A Qt child of the window, yet deleted by hand in the destructor so that it goes before the
    // controller.
    model_ = new BillLinesModel(*controller_, dialogs_, this);

    // Editable fields white, the rest on the window's colour: the operator
    // sees where input goes.
    setStyleSheet(QStringLiteral("QLineEdit[readOnly=\"true\"] { background: palette(window); }"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 4, 8, 8);
    layout->setSpacing(6);
    layout->addWidget(buildToolbar());
    layout->addWidget(buildTitleRow());
    layout->addWidget(buildHeader());

    grid_ = new BillGrid(*controller_, *model_, this);
    // One alignment per type column, in column order, for the footer's totals: right for number,
    // Difference and Amount columns, left for the rest.
    QList<Qt::Alignment> alignments;
    for (const LineColumn& c : type.columns) {
        const bool number =
            c.isNumber() || c.kind == LineColumnKind::Difference || c.kind == LineColumnKind::Amount;
        alignments << (number ? Qt::AlignRight : Qt::AlignLeft);
    }
    footer_ = new BillFooter(grid_, alignments, this);
    // Grid and footer share a zero-spacing layout that takes the window's spare height, so the
    // footer stays right under the grid.
    auto* lines = new QVBoxLayout;
    lines->setSpacing(0);
    lines->addWidget(grid_, 1);
    lines->addWidget(footer_);
    layout->addLayout(lines, 1);
    stockNote_ = new QLabel(this);
    stockNote_->setObjectName(QStringLiteral("stockNote"));
    stockNote_->setAccessibleName(QStringLiteral("库存"));
    // Stock and price notes can be selected with the mouse, so the operator can copy them.
    stockNote_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    priceNote_ = new QLabel(this);
    priceNote_->setObjectName(QStringLiteral("priceNote"));
    priceNote_->setAccessibleName(QStringLiteral("上次价格"));
    priceNote_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    scanNote_ = new QLabel(this);
    scanNote_->setObjectName(QStringLiteral("scanNote"));
    scanNote_->setAccessibleName(QStringLiteral("扫描"));
    scanNote_->setStyleSheet(QStringLiteral("color: #d00000;"));
    auto* notes = new QHBoxLayout;
    notes->addWidget(scanNote_);
    notes->addWidget(stockNote_);
    notes->addSpacing(24);
    notes->addWidget(priceNote_, 1);
    layout->addLayout(notes);
    // Only editor windows whose type has a past-price bill type get the history action; F8 works
    // while the focus is in the grid or its editors, and the same action makes up the grid's
    // context menu.
    if (!pastPriceBillType(type_.prefix).isEmpty() && mode_ == Mode::Editor) {
        auto* history = new QAction(QStringLiteral("历史价格"), grid_);
        history->setObjectName(QStringLiteral("priceHistory"));
        history->setShortcut(QKeySequence(Qt::Key_F8));
        history->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        grid_->addAction(history);
        grid_->setContextMenuPolicy(Qt::ActionsContextMenu);
        connect(history, &QAction::triggered, this, &GoodsBillWindow::showPriceHistory);
    }
    layout->addWidget(buildBottom());

    connect(grid_, &BillGrid::lineDoubleClicked, this, &GoodsBillWindow::onDoubleClick);
    // billChanged refreshes header, footer and navigator together; the narrower signals refresh
    // only what they touch.
    connect(controller_.get(), &GoodsBillController::billChanged, this, [this] {
        refreshHeader();
        refreshFooter();
        refreshNavigator();
    });
    connect(controller_.get(), &GoodsBillController::headerChanged, this, &GoodsBillWindow::refreshHeader);
    // The stock note is refreshed on header, current-line and state changes alike, as each can
    // change which stock it shows.
    connect(controller_.get(), &GoodsBillController::headerChanged, this, &GoodsBillWindow::refreshStockNote);
    connect(controller_.get(), &GoodsBillController::currentLineChanged, this,
            &GoodsBillWindow::refreshStockNote);
    connect(controller_.get(), &GoodsBillController::linesReset, this, &GoodsBillWindow::refreshFooter);
    connect(controller_.get(), &GoodsBillController::lineChanged, this, &GoodsBillWindow::refreshFooter);
    connect(controller_.get(), &GoodsBillController::stateChanged, this, &GoodsBillWindow::refreshState);
    connect(controller_.get(), &GoodsBillController::stateChanged, this, &GoodsBillWindow::refreshStockNote);
    // A refused scan must not stop the scanning with a message box: a note
    // and a beep, and the code stays selected for the next scan to replace.
    connect(controller_.get(), &GoodsBillController::scanRefused, this, [this](const QString& text) {
        scanNote_->setText(text);
        QApplication::beep();
    });

    // The note also follows the grid's own current-row changes, not only the controller's
    // currentLineChanged.
    connect(grid_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &GoodsBillWindow::refreshStockNote);

    // open() runs after all connections, so whatever it emits already reaches the refresh methods;
    // refreshState is then called once directly as well.
    controller_->open();
    refreshState();

    // Row header, both frame edges, 40 pixels and every column's width, but at least 900: a
    // 30-pixel header, frame 1 and columns of 700 give 30 + 2 + 40 + 700 = 772, so the window
    // opens 900 wide and 620 high.
    int width = grid_->verticalHeader()->sizeHint().width() + 2 * grid_->frameWidth() + 40;
    for (int i = 0; i < model_->columnCount(); ++i)
        width += grid_->columnWidth(i);
    resize(std::max(width, 900), 620);
}

GoodsBillWindow::~GoodsBillWindow() {
    // What reads the controller goes before it, and the controller before the
    // connection it reads.
    delete footer_;
    // footer_ goes first, as it was built over grid_; the model after the grid that shows it. The
    // remaining child widgets are deleted by the QWidget base only after every member is gone.
    delete grid_;
    delete model_;
    controller_.reset();
}

// The caption is the button's text, object name and buttons_ key. The tooltip is the hint, or the
// caption when there is no hint, followed by the shortcut in native text: hint 保存单据 with Ctrl+S
// gives 保存单据（Ctrl+S） on most desktops.
void GoodsBillWindow::addButton(QLayout* layout, const QString& caption, const QString& hint,
                                const QKeySequence& shortcut, void (GoodsBillWindow::*slot)()) {
    auto* button = new QToolButton;
    button->setText(caption);
    button->setObjectName(caption);
    button->setAccessibleName(caption);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // NoFocus keeps the focus where the operator was typing when a button is clicked or its
    // shortcut pressed.
    button->setFocusPolicy(Qt::NoFocus);
    button->setMinimumWidth(button->fontMetrics().horizontalAdvance(caption) + 28);
    button->setMinimumHeight(button->fontMetrics().height() + 14);
    QString tip = hint.isEmpty() ? caption : hint;
    if (!shortcut.isEmpty()) {
        button->setShortcut(shortcut);
        tip += QStringLiteral("（%1）").arg(shortcut.toString(QKeySequence::NativeText));
    }
    button->setToolTip(tip);
    connect(button, &QToolButton::clicked, this, slot);
    layout->addWidget(button);
    // The key stays the original caption, so button() still finds it after its text is renamed
    // below.
    buttons_.insert(caption, button);
}

QWidget* GoodsBillWindow::buildToolbar() {
    auto* bar = new QWidget;
    bar->setObjectName(QStringLiteral("toolbar"));
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    // Query windows get only 关闭, 打印 and, for the CG prefix, 打印标签; every other command needs editor
    // mode.
    addButton(row, "关闭", {}, {}, &GoodsBillWindow::onClose);
    if (mode_ == Mode::Editor) {
        addButton(row, "新增", {}, QKeySequence(Qt::CTRL | Qt::Key_N), &GoodsBillWindow::onAdd);
        addButton(row, "编辑", "编辑单据", QKeySequence(Qt::CTRL | Qt::Key_E), &GoodsBillWindow::onEdit);
        addButton(row, "删除", "删除单据", {}, &GoodsBillWindow::onDelete);
        addButton(row, "保存", "保存单据", QKeySequence(Qt::CTRL | Qt::Key_S), &GoodsBillWindow::onSave);
        addButton(row, "记帐", {}, {}, &GoodsBillWindow::onPost);
    }
    addButton(row, "打印", {}, QKeySequence(Qt::CTRL | Qt::Key_P), &GoodsBillWindow::onPrint);
    if (type_.prefix == u"CG")
        addButton(row, "打印标签", "为收到的货品打印条码标签", {}, &GoodsBillWindow::onPrintLabels);
    if (mode_ == Mode::Editor) {
        addButton(row, "查找", {}, QKeySequence(Qt::CTRL | Qt::Key_F), &GoodsBillWindow::onSearch);
        addButton(row, "打印格式", {}, {}, &GoodsBillWindow::onPrintFormat);
        if (type_.canUnpost())
            addButton(row, "取消记帐", {}, {}, &GoodsBillWindow::onUnpost);
        if (controller_->canReferenceOrders())
            addButton(row, "引用订单", "带入往来单位未执行完的订单行", {},
                      &GoodsBillWindow::onReferenceOrders);
        // The commands keep their keys; the type says what they are called.
        for (const auto& [key, word] :
             {std::pair{"记帐", type_.captions.post}, std::pair{"取消记帐", type_.captions.unpost}})
            if (QAbstractButton* b = button(QString::fromUtf8(key))) {
                // Text, accessible name and tooltip take the type's word; object name and buttons_
                // key keep 记帐 or 取消记帐. A type without 取消记帐 has no such button, and button()
                // returns nullptr.
                b->setText(word);
                b->setAccessibleName(word);
                b->setToolTip(word);
            }
        if (type_.isOrder())
            addButton(row, "关闭订单", "未执行的数量不再执行", {}, &GoodsBillWindow::onCloseOrder);
    }
    // The stretch keeps the buttons packed to the left.
    row->addStretch(1);
    return bar;
}

QWidget* GoodsBillWindow::buildTitleRow() {
    auto* box = new QWidget;
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);

    listDate_ = new QDateEdit;
    listDate_->setObjectName(QStringLiteral("listDate"));
    listDate_->setCalendarPopup(true);
    listDate_->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    // With keyboard tracking off, dateChanged fires once typing is done rather than per keystroke,
    // so onListDate sees only whole dates.
    listDate_->setKeyboardTracking(false);
    row->addWidget(captionLabel(QStringLiteral("单据日期"), listDate_));
    row->addWidget(listDate_);
    connect(listDate_, &QDateEdit::dateChanged, this, &GoodsBillWindow::onListDate);

    auto* title = new QLabel(type_.title);
    title->setObjectName(QStringLiteral("title"));
    QFont font = title->font();
    font.setPointSize(20);
    font.setBold(true);
    title->setFont(font);
    title->setStyleSheet(QStringLiteral("color: #1040c0;"));
    title->setAlignment(Qt::AlignCenter);
    row->addWidget(title, 1);

    // Each navigator button calls its controller move through a member pointer and is kept in
    // navigator_ under its name for navigatorButton().
    const struct {
        const char* name;
        const char* text;
        void (GoodsBillController::*move)();
    } moves[] = {{"第一张", "|◀", &GoodsBillController::moveFirst},
                 {"上一张", "◀", &GoodsBillController::movePrior},
                 {"下一张", "▶", &GoodsBillController::moveNext},
                 {"最后一张", "▶|", &GoodsBillController::moveLast}};
    for (const auto& m : moves) {
        auto* button = new QToolButton;
        button->setText(QString::fromUtf8(m.text));
        button->setObjectName(QString::fromUtf8(m.name));
        button->setAccessibleName(QString::fromUtf8(m.name));
        button->setToolTip(QString::fromUtf8(m.name));
        button->setFocusPolicy(Qt::NoFocus);
        button->setMinimumWidth(32);
        // The member pointer is captured by value; controller_ is read at click time.
        connect(button, &QToolButton::clicked, this, [this, move = m.move] { (controller_.get()->*move)(); });
        row->addWidget(button);
        navigator_.insert(QString::fromUtf8(m.name), button);
    }
    position_ = new QLabel;
    position_->setObjectName(QStringLiteral("position"));
    // Sized for a four-digit position and count, so the label keeps its width as the numbers
    // change.
    position_->setMinimumWidth(position_->fontMetrics().horizontalAdvance(QStringLiteral("第 0000/0000 张")));
    row->addWidget(position_);
    return box;
}

// Each field takes a pair of grid columns, caption at 2·column and field at 2·column+1: column 3
// puts the caption in grid column 6 and the field in 7. minChars sets the minimum width in widths
// of the digit 0.
QLineEdit* GoodsBillWindow::addField(QGridLayout* grid, int row, int column, const QString& caption,
                                     int minChars) {
    QLineEdit* edit = displayField(caption);
    edit->setMinimumWidth(edit->fontMetrics().horizontalAdvance(u'0') * minChars);
    grid->addWidget(captionLabel(caption, edit), row, column * 2);
    grid->addWidget(edit, row, column * 2 + 1);
    fields_.insert(caption, edit);
    return edit;
}

// A read-only name field with a … button that calls the given controller pick; the name goes into
// fields_ and the button into pickButtons_ under the caption. The caller places the returned box
// in its grid.
QWidget* GoodsBillWindow::pickField(const QString& caption, void (GoodsBillController::*pick)()) {
    auto* box = new QWidget;
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    QLineEdit* name = displayField(caption);
    auto* button = new QToolButton;
    button->setText(QStringLiteral("…"));
    // The caption is simplified and stripped of spaces, so a spaced caption such as 仓 库 gives
    // 选择仓库.
    button->setAccessibleName(QStringLiteral("选择") + caption.simplified().remove(u' '));
    button->setToolTip(QStringLiteral("选择%1（空格键）").arg(caption.simplified().remove(u' ')));
    connect(button, &QToolButton::clicked, this, [this, pick] { (controller_.get()->*pick)(); });
    row->addWidget(name, 1);
    row->addWidget(button);
    fields_.insert(caption, name);
    pickButtons_.insert(caption, button);
    return box;
}

QWidget* GoodsBillWindow::buildHeader() {
    auto* box = new QWidget;
    auto* grid = new QGridLayout(box);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(6);
    // Only the odd grid columns, which hold fields, stretch; captions keep their natural width.
    for (int c = 1; c < 8; c += 2)
        grid->setColumnStretch(c, 1);

    QLineEdit* status = addField(grid, 0, 0, "单据状态", 8);
    status->setStyleSheet(QStringLiteral("color: #d00000; font-weight: bold;"));
    addField(grid, 0, 1, "单据号", 20);
    addField(grid, 0, 2, "制单日期", 10);
    addField(grid, 0, 3, type_.captions.date, 10);

    int column = 0;
    // Row 1 fills left to right with what the type has, so with no warehouse the partner takes the
    // first pair of columns.
    const auto place = [&](const QString& caption, QWidget* widget, QWidget* buddy) {
        grid->addWidget(captionLabel(caption, buddy), 1, column * 2);
        grid->addWidget(widget, 1, column * 2 + 1);
        ++column;
    };
    if (type_.hasWarehouse()) {
        QWidget* w = pickField(type_.warehouseLabel, &GoodsBillController::pickWarehouse);
        place(type_.warehouseLabel, w, pickButtons_.value(type_.warehouseLabel));
    }
    if (type_.hasPartner()) {
        QWidget* w = pickField(type_.partnerLabel, &GoodsBillController::pickPartner);
        place(type_.partnerLabel, w, pickButtons_.value(type_.partnerLabel));
    }
    if (type_.hasDueDate) {
        dueDate_ = new QDateEdit;
        dueDate_->setObjectName(QStringLiteral("DueDate"));
        dueDate_->setAccessibleName(QStringLiteral("交货日期"));
        dueDate_->setCalendarPopup(true);
        dueDate_->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        dueDate_->setKeyboardTracking(false);
        // The lowest date stands for none: an order need not name one.
        dueDate_->setMinimumDate(kNoDueDate);
        // Qt shows the special value text when the date equals the minimum, so no due date shows
        // as a blank.
        dueDate_->setSpecialValueText(QStringLiteral(" "));
        connect(dueDate_, &QDateEdit::dateChanged, this,
                [this](const QDate& date) { controller_->setDueDate(date == kNoDueDate ? QDate() : date); });
        place(QStringLiteral("交货日期"), dueDate_, dueDate_);
    }
    if (type_.hasDeliveryFields) {
        auto* address = new QLineEdit;
        address->setObjectName(QStringLiteral("SHAddress"));
        address->setAccessibleName(QStringLiteral("送货地址"));
        // The longest text allowed is the width of the database column it is stored in.
        address->setMaxLength(schema::columnWidth(QStringLiteral("CRBillM"), QStringLiteral("SHAddress")));
        connect(address, &QLineEdit::textChanged, this,
                [this](const QString& text) { controller_->setAddress(text); });
        fields_.insert(QStringLiteral("送货地址"), address);
        place(QStringLiteral("送货地址"), address, address);
        cashSale_ = new QCheckBox(QStringLiteral("现款销售"));
        cashSale_->setObjectName(QStringLiteral("XKFlag"));
        cashSale_->setStyleSheet(QStringLiteral("color: #d00000;"));
        // clicked, unlike toggled, fires only on user action, so setting the box from code never
        // calls setCashSale.
        connect(cashSale_, &QCheckBox::clicked, this, [this](bool on) { controller_->setCashSale(on); });
        // The box goes in the field column of the next pair; it is placed without place(), so
        // column is not advanced.
        grid->addWidget(cashSale_, 1, column * 2 + 1);
    }

    const int barcodeRow = type_.hasWarehouse() ? 2 : 1;
    barcode_ = new BarcodeEdit;
    if (mode_ == Mode::Query)
        barcode_->setPlaceholderText({});
    // The last scan note is cleared first. When no controller exists or it refuses the code, the
    // code is selected so the next scan replaces it; the handler returns whether the code was
    // taken.
    barcode_->setHandler([this](const QString& text) {
        scanNote_->clear();
        const bool taken = controller_ && controller_->scanBarcode(text);
        if (!taken)
            barcode_->selectAll();
        return taken;
    });
    grid->addWidget(captionLabel(QStringLiteral("条形码输入处"), barcode_), barcodeRow, 0);
    // The barcode entry spans grid columns 1 to 3; the line-delete button follows in column 4.
    grid->addWidget(barcode_, barcodeRow, 1, 1, 3);
    auto* deleteLine = new QToolButton;
    deleteLine->setText(QStringLiteral("删除一行"));
    deleteLine->setObjectName(QStringLiteral("删除一行"));
    deleteLine->setAccessibleName(QStringLiteral("删除一行"));
    deleteLine->setToolTip(QStringLiteral("删除当前行（Ctrl+Del）"));
    deleteLine->setFocusPolicy(Qt::NoFocus);
    connect(deleteLine, &QToolButton::clicked, this, &GoodsBillWindow::onDeleteLine);
    grid->addWidget(deleteLine, barcodeRow, 4, 1, 1, Qt::AlignLeft);
    deleteLine_ = deleteLine;
    // The sales type field lands in the fourth pair, grid columns 6 and 7, of the barcode row.
    if (type_.hasDeliveryFields)
        addField(grid, barcodeRow, 3, QStringLiteral("销售类型"), 10);
    return box;
}

QWidget* GoodsBillWindow::buildBottom() {
    auto* box = new QWidget;
    auto* grid = new QGridLayout(box);
    grid->setContentsMargins(0, 0, 0, 0);
    for (int c = 1; c < 8; c += 2)
        grid->setColumnStretch(c, c == 7 ? 3 : 1);
    addField(grid, 0, 0, "制单", 8);
    addField(grid, 0, 1, type_.captions.by, 8);
    if (type_.hasSalesman) {
        // The salesman pick sits in the third pair, grid columns 4 and 5, placed by hand since
        // addField is only for read-only fields.
        QWidget* w = pickField(QStringLiteral("业务员"), &GoodsBillController::pickSalesman);
        grid->addWidget(captionLabel(QStringLiteral("业务员"), pickButtons_.value(QStringLiteral("业务员"))),
                        0, 4);
        grid->addWidget(w, 0, 5);
    }
    auto* remark = new QLineEdit;
    remark->setObjectName(QStringLiteral("Remark"));
    remark->setAccessibleName(QStringLiteral("备注"));
    // Capped, like the delivery address, at the width of its database column.
    remark->setMaxLength(schema::columnWidth(QStringLiteral("CRBillM"), QStringLiteral("Remark")));
    connect(remark, &QLineEdit::textChanged, this,
            [this](const QString& text) { controller_->setRemark(text); });
    fields_.insert(QStringLiteral("备注"), remark);
    grid->addWidget(captionLabel(QStringLiteral("备注"), remark), 0, 6);
    grid->addWidget(remark, 0, 7);
    return box;
}

} // namespace qv
