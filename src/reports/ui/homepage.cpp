/*
 * Home page dashboard: clickable figure tiles, a chart of recent daily sales, and a table of this
 * month's ten best-selling goods. A refresh reads HomeFigures on a worker thread over a connection
 * of its own, then queues the result back to the GUI thread. There show fills every widget, and
 * applyRights hides what the user may not open. The running_ and again_ flags allow one read at a
 * time, with at most one more waiting. A one-minute timer refreshes while the page is visible.
 * Tile clicks open the window named in the tile table; the unposted tile opens a bill window
 * directly or through a menu.
 */
#include "reports/ui/homepage.h"

#include "core/clock.h"
#include "core/connection.h"
#include "core/errors.h"
#include "core/money.h"
#include "core/ui/showbillbyno.h"
#include "goodsbills/billtype.h"
#include "moneybills/moneybilltype.h"
#include "reports/orderdefs.h"
#include "reports/ui/reportwindow.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QCursor>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QToolTip>
#include <QUuid>
#include <QValueAxis>
#include <QVBoxLayout>
#include <optional>

namespace qv {

namespace {

// Shared by several tiles; kSalesWindow also decides whether the chart and the top-ten table show.
const QString kSalesWindow = QStringLiteral("TFrmXiaoShouEFX");
const QString kProfitWindow = QStringLiteral("TFrmLiRunFX");
const QColor kSalesColour(0x2e, 0x8b, 0x57);   // the side bar's sales green
const QColor kPurchaseColour(0x2e, 0x6d, 0xb4); // purchase blue
const QColor kStockColour(0xd0, 0x7a, 0x1f);    // warehouse orange
const QColor kOtherColour(0x6a, 0x5a, 0xcd);
// Tiles fill the grid row by row: with nine tiles, the ninth sits at row 2, column 0.
constexpr int kTileColumns = 4;

// An empty window marks the unposted tile, whose click goes to chooseUnposted and whose right
// comes from mayOpenAnyBillWindow.
struct TileDef {
    const char* key;
    const char* caption;
    QColor accent;
    QString window; // whose right shows the tile and which a click opens
};

// Built once; its order is the order of the tiles in the grid, both when they are first placed and
// after rights are applied.
const QList<TileDef>& tileDefs() {
    static const QList<TileDef> defs = {
        {"todaySales", "今日销售额", kSalesColour, kSalesWindow},
        {"todayProfit", "今日毛利", kSalesColour, kProfitWindow},
        {"monthSales", "本月销售额", kSalesColour, kSalesWindow},
        {"monthProfit", "本月毛利", kSalesColour, kProfitWindow},
        {"receivables", "应收款合计", kSalesColour, QStringLiteral("TFrmYSZKHZTJ")},
        {"payables", "应付款合计", kPurchaseColour, QStringLiteral("TFrmYFZKHZTJ")},
        {"alarm", "库存报警", kStockColour, QStringLiteral("TFrmGoodsKCBJ")},
        {"unposted", "未记帐单据", kOtherColour, {}},
        {"overdueOrders", "逾期未完成订单", kSalesColour, QStringLiteral("TFrmXSDDZXQK")},
    };
    return defs;
}

// The bill window of a type and its name ("销售发货单").
struct BillWindow {
    QString key;
    QString name;
};

// Goods bill types are tried before money bill types; the title's spaces are removed, so "销 售 发 货
// 单" becomes "销售发货单".
std::optional<BillWindow> billWindowOf(const QString& prefix) {
    if (const BillType* goods = billTypeByPrefix(prefix))
        return BillWindow{goods->windowKey, QString(goods->title).remove(u' ')};
    if (const MoneyBillType* money = moneyBillTypeOf(prefix))
        return BillWindow{money->windowKey, QString(money->title).remove(u' ')};
    return std::nullopt;
}

// "比上月同期 ▲12.3%": up in red and down in green, as the trade reads them.
QString changeNote(double now, double before) {
    const std::optional<double> change = changePercent(now, before);
    // When changePercent gives no value, the note shows a dash instead of a percentage.
    if (!change)
        return QStringLiteral("比上月同期 —");
    // Zero counts as a rise and shows ▲0.0%; the magnitude is shown with one decimal, so -4.56
    // shows as ▼4.6.
    const bool up = *change >= 0;
    return QStringLiteral("比上月同期 <span style='color:%1'>%2%3%</span>")
        .arg(up ? QStringLiteral("#c0392b") : QStringLiteral("#2e8b57"), up ? QStringLiteral("▲") : QStringLiteral("▼"),
             QString::number(std::abs(*change), 'f', 1));
}

// A quantity without trailing zeros: 12, 2.5, 0.125.
QString quantityText(double qty) {
    // Four fixed decimals always give a point, so the trimming loop stops at it and never eats an
    // integer's zeros: 10 gives "10.0000", then "10.", then "10".
    QString text = QString::number(qty, 'f', 4);
    while (text.endsWith(u'0'))
        text.chop(1);
    if (text.endsWith(u'.'))
        text.chop(1);
    // A tiny negative such as -0.00001 trims to "-0", which is shown as "0".
    return text == u"-0" ? QStringLiteral("0") : text;
}

QLabel* boxHeading(const QString& text) {
    auto* heading = new QLabel(text);
    QFont font = heading->font();
    font.setBold(true);
    font.setPointSizeF(font.pointSizeF() * 1.1);
    heading->setFont(font);
    heading->setStyleSheet(QStringLiteral("color: #1f4e8c;"));
    return heading;
}

QFrame* card() {
    auto* box = new QFrame;
    box->setObjectName(QStringLiteral("HomeCard"));
    // The object-name selector limits the border and background to the frame, so child widgets
    // keep their own look.
    box->setStyleSheet(QStringLiteral("#HomeCard { background: white; border: 1px solid #d5dfeb; border-radius: 6px; }"));
    return box;
}

} // namespace

HomeTile::HomeTile(const QString& caption, const QColor& accent, QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("HomeTile"));
    setCursor(Qt::PointingHandCursor);
    setStyleSheet(QStringLiteral("#HomeTile { background: white; border: 1px solid #d5dfeb; border-left: 5px solid %1;"
                                 " border-radius: 6px; } #HomeTile:hover { background: #f2f7fd; }")
                      .arg(accent.name()));
    setMinimumSize(210, 96);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(14, 8, 10, 8);
    column->setSpacing(2);
    auto* title = new QLabel(caption);
    title->setStyleSheet(QStringLiteral("color: #5a6b80;"));
    // The dash stays until the first figures arrive.
    figure_ = new QLabel(QStringLiteral("—"));
    QFont big = figure_->font();
    big.setPointSizeF(big.pointSizeF() * 1.7);
    big.setBold(true);
    figure_->setFont(big);
    figure_->setStyleSheet(QStringLiteral("color: %1;").arg(accent.darker(120).name()));
    note_ = new QLabel;
    note_->setTextFormat(Qt::RichText);
    note_->setStyleSheet(QStringLiteral("color: #6b7a8c;"));
    // Lets clicks on the texts fall through to the tile, whose mouseReleaseEvent handles them.
    for (QLabel* label : {title, figure_, note_})
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
    column->addWidget(title);
    column->addWidget(figure_);
    column->addWidget(note_);
    column->addStretch();
}

void HomeTile::setFigure(const QString& figure, const QString& note) {
    figure_->setText(figure);
    note_->setText(note);
}

QString HomeTile::figureText() const {
    return figure_->text();
}

QString HomeTile::noteText() const {
    return note_->text();
}

// Without a handler a click does nothing; the method can also be called directly to act as a
// click.
void HomeTile::click() {
    if (onClick_)
        onClick_();
}

void HomeTile::mouseReleaseEvent(QMouseEvent* event) {
    QFrame::mouseReleaseEvent(event);
    // Only a left-button release inside the tile counts, so pressing and dragging out cancels the
    // click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        click();
}

HomePage::HomePage(DataLink link, HomeHost host, QWidget* parent)
    : QWidget(parent), link_(std::move(link)), host_(std::move(host)) {
    setObjectName(QStringLiteral("HomePage"));
    setAutoFillBackground(true);
    QPalette pale = palette();
    pale.setColor(QPalette::Window, QColor(0xf3, 0xf6, 0xfa));
    setPalette(pale);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(18, 14, 18, 14);
    column->setSpacing(12);

    auto* top = new QHBoxLayout;
    auto* heading = boxHeading(QStringLiteral("经营概况"));
    QFont headingFont = heading->font();
    headingFont.setPointSizeF(headingFont.pointSizeF() * 1.25);
    heading->setFont(headingFont);
    status_ = new QLabel;
    status_->setStyleSheet(QStringLiteral("color: #5a6b80;"));
    auto* again = new QPushButton(QStringLiteral("刷新"));
    connect(again, &QPushButton::clicked, this, [this] { refresh(); });
    top->addWidget(heading);
    top->addStretch();
    top->addWidget(status_);
    top->addWidget(again);
    column->addLayout(top);

    auto* grid = new QGridLayout;
    grid->setSpacing(12);
    // buildTiles also keeps the grid in grid_ for applyRights to re-lay later.
    buildTiles(grid);
    column->addLayout(grid);

    auto* lower = new QHBoxLayout;
    lower->setSpacing(12);

    QFrame* chartCard = card();
    chartBox_ = chartCard;
    auto* chartColumn = new QVBoxLayout(chartCard);
    chartColumn->addWidget(boxHeading(QStringLiteral("近%1天销售额").arg(kHomeChartDays)));
    chart_ = new QChart;
    chart_->legend()->hide();
    chart_->setBackgroundVisible(false);
    chart_->setMargins(QMargins(4, 4, 4, 4));
    // The amounts axis groups thousands as the tiles do.
    chart_->setLocalizeNumbers(true);
    chart_->setLocale(QLocale(QLocale::Chinese, QLocale::China));
    auto* series = new QBarSeries;
    bars_ = new QBarSet(QStringLiteral("销售额"));
    bars_->setColor(QColor(0x4a, 0x90, 0xcf));
    bars_->setBorderColor(QColor(0x4a, 0x90, 0xcf));
    series->append(bars_);
    series->setBarWidth(0.7);
    chart_->addSeries(series);
    auto* days = new QBarCategoryAxis;
    // A day number wider than its bar would otherwise become "...".
    days->setTruncateLabels(false);
    auto* amounts = new QValueAxis;
    amounts->setLabelFormat(QStringLiteral("%.0f"));
    chart_->addAxis(days, Qt::AlignBottom);
    chart_->addAxis(amounts, Qt::AlignLeft);
    series->attachAxis(days);
    series->attachAxis(amounts);
    // The index is checked against figures_.lastDays because the bar set can be hovered before
    // figures arrive or after they change.
    connect(bars_, &QBarSet::hovered, this, [this](bool on, int index) {
        if (!on || index < 0 || index >= figures_.lastDays.size()) {
            QToolTip::hideText();
            return;
        }
        const DaySales& day = figures_.lastDays.at(index);
        QToolTip::showText(QCursor::pos(), day.day.toString(QStringLiteral("M月d日")) + QStringLiteral("  销售额 ") +
                                               formatMoney(day.sales));
    });
    auto* view = new QChartView(chart_);
    view->setRenderHint(QPainter::Antialiasing);
    view->setMinimumHeight(220);
    chartColumn->addWidget(view, 1);
    lower->addWidget(chartCard, 3);

    QFrame* topCard = card();
    topBox_ = topCard;
    auto* topColumn = new QVBoxLayout(topCard);
    topColumn->addWidget(boxHeading(QStringLiteral("本月销售前十名")));
    topGoods_ = new QTableWidget(0, 5);
    topGoods_->setHorizontalHeaderLabels(
        {QStringLiteral("名次"), QStringLiteral("货品编码"), QStringLiteral("货品名称"), QStringLiteral("数量"),
         QStringLiteral("金额")});
    topGoods_->verticalHeader()->hide();
    topGoods_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    topGoods_->setSelectionBehavior(QAbstractItemView::SelectRows);
    topGoods_->setFocusPolicy(Qt::NoFocus);
    topGoods_->setShowGrid(false);
    topGoods_->setAlternatingRowColors(true);
    topGoods_->setFrameShape(QFrame::NoFrame);
    QHeaderView* header = topGoods_->horizontalHeader();
    header->setSectionResizeMode(QHeaderView::ResizeToContents);
    // Every column fits its contents except the goods name, which takes the remaining width.
    header->setSectionResizeMode(2, QHeaderView::Stretch);
    topGoods_->verticalHeader()->setDefaultSectionSize(topGoods_->fontMetrics().height() + 6);
    topColumn->addWidget(topGoods_, 1);
    lower->addWidget(topCard, 2);
    column->addLayout(lower, 1);

    minute_ = new QTimer(this);
    // A hidden page skips the tick; refresh itself merges ticks that come during a running read.
    connect(minute_, &QTimer::timeout, this, [this] {
        if (isVisible())
            refresh();
    });
    minute_->start(60 * 1000);
}

// Joining is required because destroying a joinable std::thread calls std::terminate.
HomePage::~HomePage() {
    if (worker_.joinable())
        worker_.join();
}

// True when any goods bill window, or the receipt or payment window, may be opened; this is the
// unposted tile's right.
bool HomePage::mayOpenAnyBillWindow() const {
    for (const BillType& type : billTypes())
        if (host_.mayOpen(type.windowKey))
            return true;
    return host_.mayOpen(receiptBillType().windowKey) || host_.mayOpen(paymentBillType().windowKey);
}

void HomePage::buildTiles(QGridLayout* grid) {
    grid_ = grid;
    int at = 0;
    for (const TileDef& def : tileDefs()) {
        auto* tile = new HomeTile(QString::fromUtf8(def.caption), def.accent);
        const QString key = QString::fromUtf8(def.key);
        tiles_.insert(key, tile);
        tileWindows_.insert(key, def.window);
        // Three kinds of click: the unposted tile chooses among bill types, the overdue tile opens
        // its report with a drill, and every other tile just opens its window.
        if (def.window.isEmpty())
            tile->setOnClick([this] { chooseUnposted(); });
        else if (key == u"overdueOrders")
            // The execution report, run at once on the overdue lines.
            tile->setOnClick([this, window = def.window] {
                // The drill is applied only when the opened widget is a report window; otherwise
                // the open alone stands.
                if (auto* report = qobject_cast<ReportWindow*>(host_.open(window)))
                    report->applyDrill(DrillRequest{window, false, {}, {}, kOverdueChoice, {}, {}, {}});
            });
        else
            tile->setOnClick([this, window = def.window] { host_.open(window); });
        grid->addWidget(tile, at / kTileColumns, at % kTileColumns);
        ++at;
    }
    for (int c = 0; c < kTileColumns; ++c)
        grid->setColumnStretch(c, 1);
}

// Every tile is taken out of the grid and only allowed ones are re-added in table order: with
// receivables and payables hidden, alarm moves from index 6 to 4, which is row 1, column 0.
void HomePage::applyRights() {
    // Hidden tiles leave no holes: the shown ones close up in their order.
    int at = 0;
    for (const TileDef& def : tileDefs()) {
        HomeTile* tile = tiles_.value(QString::fromUtf8(def.key));
        const bool allowed = def.window.isEmpty() ? mayOpenAnyBillWindow() : host_.mayOpen(def.window);
        tile->setVisible(allowed);
        grid_->removeWidget(tile);
        if (allowed) {
            grid_->addWidget(tile, at / kTileColumns, at % kTileColumns);
            ++at;
        }
    }
    // The chart and top-ten cards follow the sales analysis right, since both show sales figures.
    const bool sales = host_.mayOpen(kSalesWindow);
    chartBox_->setVisible(sales);
    topBox_->setVisible(sales);
}

void HomePage::refresh() {
    // During a read, further requests only set again_, so they collapse into one extra read after
    // it.
    if (running_) {
        again_ = true;
        return;
    }
    startRead();
}

void HomePage::startRead() {
    // The previous worker has already queued its result by the time startRead runs again, so this
    // join only waits for it to finish returning.
    if (worker_.joinable())
        worker_.join();
    running_ = true;
    again_ = false;
    // Today is taken on the GUI thread, and the link is copied into the thread, so the worker
    // reads neither link_ nor the clock's state.
    const QDate today = currentDate();
    worker_ = std::thread([this, link = link_, today] {
        HomeFigures read;
        QString failure;
        // A fresh name per read keeps this read's connection apart from any other named
        // connection.
        const QString name = QStringLiteral("home-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
        try {
            read = readHomeFigures(openConnection(link, name), today);
        } catch (const std::exception& e) {
            // Nothing may leave the thread: the page says what went wrong.
            failure = errorText(e);
        }
        // Runs after both success and failure, so every read's connection is closed.
        closeConnection(name);
        // Queued onto the page's own thread, so show and showFailure touch widgets only on the GUI
        // thread.
        QMetaObject::invokeMethod(
            this,
            [this, read = std::move(read), failure] {
                if (failure.isEmpty())
                    show(read);
                else
                    showFailure(failure);
                // running_ is cleared before the check so that startRead, if called, begins a
                // clean read.
                running_ = false;
                if (again_)
                    startRead();
            },
            Qt::QueuedConnection);
    });
}

void HomePage::showFailure(const QString& message) {
    // Escaped because the message is placed inside an HTML span.
    status_->setText(QStringLiteral("<span style='color:#c0392b'>首页数据读取失败：%1</span>").arg(message.toHtmlEscaped()));
}

void HomePage::show(const HomeFigures& f) {
    // Kept for the chart's hover tooltips and for opening unposted bills later.
    figures_ = f;
    hasFigures_ = true;
    const QLocale chinese(QLocale::Chinese, QLocale::China);
    status_->setText(chinese.toString(f.today, QStringLiteral("yyyy年M月d日 dddd")) + QStringLiteral("　更新于 ") +
                     currentDateTime().toString(QStringLiteral("HH:mm:ss")));

    // Sales below half a cent show a dash instead of dividing; profit 250 on sales 1000 gives 毛利率
    // 25.0%.
    const auto margin = [](const SalesFigure& s) {
        return std::abs(s.sales) < 0.005 ? QStringLiteral("毛利率 —")
                                         : QStringLiteral("毛利率 %1%").arg(s.profit / s.sales * 100.0, 0, 'f', 1);
    };
    tile(QStringLiteral("todaySales"))->setFigure(formatMoney(f.todaySales.sales), f.today.toString(QStringLiteral("M月d日")));
    tile(QStringLiteral("todayProfit"))->setFigure(formatMoney(f.todaySales.profit), margin(f.todaySales));
    // The 上月 amount is all of last month, while the change compares with last month up to the same
    // day.
    tile(QStringLiteral("monthSales"))
        ->setFigure(formatMoney(f.thisMonth.sales), QStringLiteral("上月 %1　").arg(formatMoney(f.lastMonth.sales)) +
                                                       changeNote(f.thisMonth.sales, f.lastMonthToDate.sales));
    tile(QStringLiteral("monthProfit"))
        ->setFigure(formatMoney(f.thisMonth.profit), QStringLiteral("上月 %1　").arg(formatMoney(f.lastMonth.profit)) +
                                                        changeNote(f.thisMonth.profit, f.lastMonthToDate.profit));
    tile(QStringLiteral("receivables"))->setFigure(formatMoney(f.receivables), QStringLiteral("全部客户的当前应收余额"));
    tile(QStringLiteral("payables"))->setFigure(formatMoney(f.payables), QStringLiteral("全部供应商的当前应付余额"));
    tile(QStringLiteral("alarm"))
        ->setFigure(QStringLiteral("%1 种").arg(f.alarmGoods), QStringLiteral("高于最高或低于最低库存的货品"));
    tile(QStringLiteral("overdueOrders"))
        ->setFigure(QStringLiteral("%1 行").arg(f.overdueOrderLines), QStringLiteral("已过交货日期仍未发完货的销售订单行"));

    int goodsBills = 0;
    int moneyBills = 0;
    // Only bill types the user may open are counted; types known to moneyBillTypeOf count as 收付款单
    // and the rest as goods bills.
    for (const UnpostedBills& bills : openableUnposted())
        (moneyBillTypeOf(bills.prefix) ? moneyBills : goodsBills) += bills.count;
    tile(QStringLiteral("unposted"))
        ->setFigure(QStringLiteral("%1 张").arg(goodsBills + moneyBills),
                    QStringLiteral("货品单据 %1　收付款单 %2").arg(goodsBills).arg(moneyBills));

    QStringList labels;
    QList<qreal> values;
    double highest = 0;
    for (int i = 0; i < f.lastDays.size(); ++i) {
        const DaySales& day = f.lastDays[i];
        // Thirty day numbers do not fit a small screen: every third day,
        // counted back from today, is named; the categories must stay
        // distinct, so the others are blanks of different lengths.
        const bool named = (f.lastDays.size() - 1 - i) % 3 == 0;
        labels << (named ? QString::number(day.day.day()) : QString(i + 1, QChar(0x200B)));
        values << day.sales;
        highest = std::max(highest, day.sales);
    }
    // Every old bar is removed before the new values are appended, so the bar count always equals
    // the number of days.
    bars_->remove(0, bars_->count());
    bars_->append(values);
    // The first horizontal and vertical axes are the day and amount axes attached in the
    // constructor.
    auto* days = static_cast<QBarCategoryAxis*>(chart_->axes(Qt::Horizontal).value(0));
    days->setCategories(labels);
    auto* amounts = static_cast<QValueAxis*>(chart_->axes(Qt::Vertical).value(0));
    double lowest = 0;
    for (qreal v : values)
        lowest = std::min<double>(lowest, v);
    // Whole amounts label the axis: a range under 100 would repeat them.
    amounts->setRange(lowest, std::max(highest * 1.1, 100.0));
    amounts->applyNiceNumbers();

    // Rows are rebuilt from scratch; each rank is its row index plus one.
    topGoods_->setRowCount(0);
    for (const TopGoods& goods : f.topGoods) {
        const int row = topGoods_->rowCount();
        topGoods_->insertRow(row);
        const QStringList cells = {QString::number(row + 1), goods.goodsNo, goods.goodsName,
                                   quantityText(goods.qty),
                                   formatMoney(goods.amount)};
        for (int c = 0; c < cells.size(); ++c) {
            auto* item = new QTableWidgetItem(cells[c]);
            // Rank, quantity and amount are right-aligned; code and name keep the default
            // alignment.
            if (c == 0 || c >= 3)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            topGoods_->setItem(row, c, item);
        }
    }
    // Run after every show, so tile visibility and the grid layout follow the user's rights each
    // time figures arrive.
    applyRights();
}

QList<UnpostedBills> HomePage::openableUnposted() const {
    QList<UnpostedBills> openable;
    for (const UnpostedBills& bills : figures_.unposted) {
        const std::optional<BillWindow> window = billWindowOf(bills.prefix);
        // Drops prefixes that have no known bill window or whose window the user may not open.
        if (window && host_.mayOpen(window->key))
            openable << bills;
    }
    return openable;
}

QWidget* HomePage::openUnposted(const QString& prefix) {
    for (const UnpostedBills& bills : figures_.unposted) {
        // Uses the first entry with the prefix; if the prefix is not in the current figures,
        // nothing opens and nullptr is returned.
        if (bills.prefix != prefix)
            continue;
        const std::optional<BillWindow> window = billWindowOf(prefix);
        QWidget* opened = window ? host_.open(window->key) : nullptr;
        // Only a window that can show a bill by number jumps to the earliest unposted bill; any
        // other window just opens.
        if (auto* byNumber = dynamic_cast<BillByNumberWindow*>(opened))
            byNumber->showBill(bills.firstBillNo);
        return opened;
    }
    return nullptr;
}

void HomePage::chooseUnposted() {
    const QList<UnpostedBills> openable = openableUnposted();
    if (openable.isEmpty())
        return;
    // A single openable type opens at once; several are offered in a menu.
    if (openable.size() == 1) {
        openUnposted(openable.first().prefix);
        return;
    }
    QMenu menu(this);
    for (const UnpostedBills& bills : openable) {
        // Every entry in openable passed billWindowOf in openableUnposted, so the optional is set
        // here.
        const QString name = billWindowOf(bills.prefix)->name;
        QAction* action = menu.addAction(QStringLiteral("%1　%2 张（最早 %3）").arg(name).arg(bills.count).arg(bills.firstBillNo));
        connect(action, &QAction::triggered, this, [this, prefix = bills.prefix] { openUnposted(prefix); });
    }
    // exec blocks until a choice is made or the menu closes; the menu and its actions die with
    // this call.
    menu.exec(QCursor::pos());
}

} // namespace qv
