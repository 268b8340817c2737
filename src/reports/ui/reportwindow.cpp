/*
 * The window for one report: a tool bar, a filter panel and a grid with a one-row totals table
 * under it, all driven by a ReportController that supplies the grid table, totals, filter names
 * and print data. Filter widgets push each change to the controller unless showing_ is set, and
 * the controller's resultChanged signal repaints the grid through showResult. For list reports the
 * controller streams rows in batches of batchRows, which are appended to the model as they arrive
 * until they end or are stopped. Statements run through an InterruptibleQuery that shows a
 * cancellable progress dialog after kQuietMs. Export and print of a streamed list read every row
 * again through readWithProgress.
 */
#include "reports/ui/reportwindow.h"

#include "core/clock.h"
#include "core/ui/datatablemodel.h"
#include "core/ui/windowframe.h"
#include "core/ui/xlsxexport.h"
#include "picks/ui/pickwidgets.h"
#include "printing/templatefile.h"
#include "printing/ui/layoutdesigner.h"
#include "printing/ui/printpreview.h"
#include "reports/interruptiblequery.h"
#include "reports/reportrights.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <climits>

namespace qv {

namespace {

// A run that ends within this time shows no progress.
constexpr int kQuietMs = 500;

// Rows per streamed batch, shared by every report window in the program; it is read when a list
// window is built, so a change through setFetchBatchRows affects windows opened after it.
int batchRows = 1000;

// True when the layout has a field item naming a column that the full definition has but the
// operator's definition lacks; a field in neither is not counted. It stops at the first such item,
// e.g. a drawn field "cost" present in full but not in shown gives true.
bool printsHiddenColumn(const layout::LayoutTemplate& file, const ReportDef& full, const ReportDef& shown) {
    for (const layout::Band& band : file.bands)
        for (const layout::Item& item : band.items)
            if (item.kind == layout::ItemKind::Field && full.column(item.field) && !shown.column(item.field))
                return true;
    return false;
}

} // namespace

// shown_ is def cut down to the columns the operator's rights allow; def_, the controller and the
// filters work on that, while fullDef_ keeps every column for the print-layout check in
// printTemplate.
ReportWindow::ReportWindow(AppContext& context, const ReportDef& def, QWidget* parent)
    : QWidget(parent), context_(context), fullDef_(def),
      shown_(visibleReportDef(def, ColumnRights::ofOperator(context))), def_(shown_), pickUi_(context.data),
      picks_(context.data, pickUi_), controller_(def_, context.data, context.dialogs, &picks_),
      reader_(context.data.dataLink(), context.data.cntRemote()) {
    // Pick dialogs follow the same column rights as the grid, so a pick cannot show a column the
    // grid hides.
    pickUi_.setColumnRights(ColumnRights::ofOperator(context));
    prepareFrameWindow(this, def.caption, def.key);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 8);
    layout->setSpacing(4);
    // buildToolBar adds its bar through layout(), so it must run after the QVBoxLayout is set on
    // this widget, and before the heading so the bar sits on top.
    buildToolBar();
    layout->addWidget(newHeading(def.caption, this));
    auto* body = new QVBoxLayout;
    body->setContentsMargins(10, 0, 10, 0);
    body->addWidget(buildFilters());
    body->addWidget(buildGrid(), 1);
    layout->addLayout(body, 1);

    // Any change of result (a run, a filter that resets it) repaints grid, totals and action
    // states.
    connect(&controller_, &ReportController::resultChanged, this, &ReportWindow::showResult);
    if (def.kind == ReportKind::List) {
        // Detail lists may run to hundreds of thousands of rows: the first
        // screen shows at once, the rest follow while the window stays usable.
        controller_.setStreaming(context.data.dataLink(), batchRows);
        // Called when a stream starts; returning false means the operator cancelled before the
        // first rows came.
        controller_.setRowWaiter([this](RowStream& stream) { return waitForFirstRows(stream); });
        // Each batch is appended to the model rather than resetting it, so the current row and
        // scroll position survive while more rows arrive.
        connect(&controller_, &ReportController::rowsAppended, this, [this](int first, int count) {
            model_->appendRows(controller_.gridRows(first, count));
            showFetchState();
        });
        // A state change may bring the totals computed after the rows: they are narrowed to the
        // grid's columns with select and set as the only totals row; with no totals yet the row is
        // left as it was.
        connect(&controller_, &ReportController::fetchStateChanged, this, [this] {
            QVariantList row;
            for (const QString& text :
                 DataTable{controller_.result().columns, {}, controller_.result().totals}
                     .select(controller_.gridColumns())
                     .totals)
                row << text;
            if (!row.isEmpty())
                totalsModel_->setTable({totalsModel_->table().columns, {row}, {}});
            showFetchState();
        });
        // The model gets two hooks: one tells whether rows are still being read, the other asks
        // the controller for the next batch.
        model_->setFetcher([this] { return controller_.fetching(); }, [this] { controller_.fetchMore(); });
    }
    // Every statement the controller runs goes through readInBackground, so a report that does not
    // stream also shows progress and can be stopped.
    controller_.setStatementRunner(
        [this](const QString& sql, const SqlParams& params) { return readInBackground(sql, params); });
    loadLayout();
    // Leaving the program closes no window: their layouts are kept on the way out.
    connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this, [this] {
        // Only windows still visible keep their layout at quit; a hidden window's layout is not
        // written again.
        if (isVisible())
            keepLayout();
    });
    // Shows the empty result before any run, so columns and the totals row are laid out from the
    // start.
    showResult();
    // A report that runs at opening has no run button: buildToolBar leaves it out for the same
    // flag.
    if (def.runAtOpening)
        runReport();
    // Starting width is 40 pixels plus every column's width, kept within 760..1400: twelve columns
    // of 100 give 1240, twenty give 2040 and so 1400.
    int width = 40;
    for (int c = 0; c < model_->columnCount(); ++c)
        width += grid_->columnWidth(c);
    resize(std::clamp(width, 760, 1400), 640);
}

ReportWindow::~ReportWindow() {
    // The controller outlives this part of the window: nothing of it may call back.
    disconnect(&controller_, nullptr, this, nullptr);
    controller_.stopFetching();
}

void ReportWindow::setFetchBatchRows(int rows) {
    // Zero or negative sizes become 1, e.g. 0 or -5 give batches of one row.
    batchRows = std::max(1, rows);
}

int ReportWindow::fetchBatchRows() {
    return batchRows;
}

void ReportWindow::redefine(const ReportDef& def) {
    // Only shown_ is recomputed, from the new definition and the operator's current rights.
    shown_ = visibleReportDef(def, ColumnRights::ofOperator(context_));
}

// Buttons are stored in actions_ under their keys; showResult looks up "print" and "bill" there
// and enables them, getting null when a button was not made. Run appears only without
// runAtOpening, print and layout design only with a template name, and bill only when bill types
// may be opened.
void ReportWindow::buildToolBar() {
    QToolBar* bar = newToolBar(this);
    layout()->addWidget(bar);
    actions_.insert("close", addToolButton(bar, QStringLiteral("关闭"), {}, "close"));
    connect(actions_["close"], &QAction::triggered, this, &QWidget::close);
    addGap(bar);
    if (!def_.runAtOpening) {
        actions_.insert("run", addToolButton(bar, def_.runCaption, {}, "run"));
        connect(actions_["run"], &QAction::triggered, this, &ReportWindow::runReport);
    }
    if (!def_.templateName.isEmpty()) {
        actions_.insert("print", addToolButton(bar, QStringLiteral("打印"), {}, "print"));
        connect(actions_["print"], &QAction::triggered, this, &ReportWindow::print);
    }
    if (!def_.openBillTypes.isEmpty()) {
        actions_.insert("bill", addToolButton(bar, QStringLiteral("单据"), {}, "bill"));
        connect(actions_["bill"], &QAction::triggered, this, &ReportWindow::openBill);
    }
    if (!def_.templateName.isEmpty()) {
        actions_.insert("design", addToolButton(bar, QStringLiteral("打印格式"), {}, "design"));
        connect(actions_["design"], &QAction::triggered, this, &ReportWindow::designLayout);
    }
    actions_.insert("export", addToolButton(bar, QStringLiteral("导出数据"), {}, "export"));
    connect(actions_["export"], &QAction::triggered, this, &ReportWindow::exportData);
}

// Builds an optional date row, one row per code filter, a hidden label for fixed conditions, and
// to the right a radio group of choices; widgets are kept in members so showFilters and runReport
// can read and write them.
QWidget* ReportWindow::buildFilters() {
    auto* panel = new QGroupBox(this);
    panel->setObjectName("filters");
    auto* row = new QHBoxLayout(panel);
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(8);
    row->addLayout(grid);
    int line = 0;
    // alwaysDated shows the date row even when dateFilter is off, with a caption instead of a
    // check box.
    if (def_.dateFilter || def_.alwaysDated) {
        QWidget* dateCaption = nullptr;
        if (def_.alwaysDated) {
            // Always applied: a caption instead of the check box.
            auto* caption = new QLabel(
                def_.singleDate ? QStringLiteral("截止日期：") : QStringLiteral("日  期："), panel);
            caption->setObjectName("dateCaption");
            dateCaption = caption;
        } else {
            dateBox_ = new QCheckBox(QStringLiteral("制单日期"), panel);
            dateBox_->setObjectName("dateChecked");
            connect(dateBox_, &QCheckBox::toggled, this, [this](bool on) {
                // showing_ is set while the window writes controller values into the widgets, so
                // those writes do not feed back into the controller.
                if (!showing_)
                    controller_.setDateChecked(on);
            });
            dateCaption = dateBox_;
        }
        // Both dates start at currentDate(), i.e. a range of today only.
        from_ = new QDateEdit(currentDate(), panel);
        to_ = new QDateEdit(currentDate(), panel);
        for (QDateEdit* edit : {from_, to_}) {
            edit->setCalendarPopup(true);
            edit->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
            // Wide enough for a ten-character date in the edit's font plus 48 pixels for the
            // calendar button.
            edit->setMinimumWidth(edit->fontMetrics().horizontalAdvance(QStringLiteral("0000-00-00")) + 48);
        }
        from_->setObjectName("dateFrom");
        to_->setObjectName("dateTo");
        from_->setAccessibleName(QStringLiteral("制单日期 从"));
        to_->setAccessibleName(QStringLiteral("制单日期 到"));
        auto* until = new QLabel(QStringLiteral("到"), panel);
        until->setBuddy(to_);
        period_ = new QComboBox(panel);
        period_->setObjectName("period");
        period_->setAccessibleName(QStringLiteral("日期范围"));
        period_->addItems(periodCaptions());
        // The combo index is taken as a PeriodKind, so periodCaptions must list captions in the
        // enum's order. Fixed takes the dates in the edits; any other kind goes with empty dates,
        // and showFilters then writes the dates it resolves to back into the edits.
        connect(period_, &QComboBox::currentIndexChanged, this, [this](int kind) {
            if (showing_)
                return;
            if (kind == static_cast<int>(PeriodKind::Fixed))
                controller_.setDateRange(from_->date(), to_->date());
            else
                controller_.setPeriod({static_cast<PeriodKind>(kind), {}, {}});
            showFilters();
        });
        for (QDateEdit* edit : {from_, to_})
            connect(edit, &QDateEdit::dateChanged, this, [this] {
                // Editing either date makes the range fixed: the combo is switched to Fixed under
                // showing_, so its handler does not set the range a second time.
                if (showing_)
                    return;
                controller_.setDateRange(from_->date(), to_->date());
                showing_ = true;
                period_->setCurrentIndex(static_cast<int>(PeriodKind::Fixed));
                showing_ = false;
            });
        auto* dates = new QHBoxLayout;
        dates->addWidget(from_);
        dates->addWidget(until);
        dates->addWidget(to_);
        dates->addSpacing(8);
        dates->addWidget(period_);
        dates->addStretch();
        // With a single date only the "to" edit shows, under the as-of caption, and the caption's
        // buddy is that edit.
        if (def_.singleDate) {
            from_->hide();
            until->hide();
        }
        // A check box carries its own text and takes no buddy; only a label caption does.
        if (auto* caption = qobject_cast<QLabel*>(dateCaption))
            caption->setBuddy(def_.singleDate ? to_ : from_);
        grid->addWidget(dateCaption, line, 0);
        grid->addLayout(dates, line, 1, 1, 2);
        ++line;
    }
    // Per filter: a check box or, when it always applies, a label; a read-only name; and a pick
    // button. filterBoxes_ gets null for always-applied filters, so index i lines up across
    // filterBoxes_, filterNames_ and the controller.
    for (int i = 0; i < def_.filters.size(); ++i) {
        const CodeFilter& f = def_.filters[i];
        // A pick that always applies has a caption instead of the check box.
        const bool required = def_.alwaysApplies(i);
        QCheckBox* box = required ? nullptr : new QCheckBox(f.caption, panel);
        QLabel* caption = required ? new QLabel(f.caption, panel) : nullptr;
        if (box)
            box->setObjectName(QStringLiteral("filter%1").arg(i));
        auto* name = new QLineEdit(panel);
        name->setReadOnly(true);
        name->setObjectName(QStringLiteral("filterName%1").arg(i));
        // Accessible names drop every space, e.g. "客 户" becomes "客户".
        name->setAccessibleName(f.caption.simplified().remove(u' '));
        name->setMinimumWidth(220);
        auto* pick = new QToolButton(panel);
        pick->setText(QStringLiteral(":::"));
        pick->setObjectName(QStringLiteral("filterPick%1").arg(i));
        pick->setAccessibleName(QStringLiteral("选择") + f.caption.simplified().remove(u' '));
        connect(pick, &QToolButton::clicked, this, [this, i] { pickFilter(i); });
        if (box)
            connect(box, &QCheckBox::toggled, this, [this, i](bool on) {
                if (!showing_)
                    controller_.setFilterChecked(i, on);
            });
        else
            caption->setBuddy(name);
        grid->addWidget(box ? static_cast<QWidget*>(box) : caption, line, 0);
        grid->addWidget(name, line, 1);
        grid->addWidget(pick, line, 2);
        filterBoxes_ << box;
        filterNames_ << name;
        ++line;
    }
    fixedConditions_ = new QLabel(panel);
    fixedConditions_->setObjectName("fixedConditions");
    fixedConditions_->hide();
    grid->addWidget(fixedConditions_, line, 0, 1, 3);
    // One radio button per choice with the first checked; the button id is the choice index passed
    // to setChoice.
    if (!def_.choices.isEmpty()) {
        auto* group = new QGroupBox(panel);
        group->setObjectName("choices");
        auto* items = new QVBoxLayout(group);
        auto* buttons = new QButtonGroup(group);
        for (int i = 0; i < def_.choices.size(); ++i) {
            auto* radio = new QRadioButton(def_.choices[i].caption, group);
            radio->setObjectName(QStringLiteral("choice%1").arg(i));
            radio->setChecked(i == 0);
            buttons->addButton(radio, i);
            items->addWidget(radio);
            choices_ << radio;
        }
        connect(buttons, &QButtonGroup::idClicked, this, [this](int id) { controller_.setChoice(id); });
        row->addSpacing(24);
        row->addWidget(group);
    }
    row->addStretch();
    return panel;
}

QWidget* ReportWindow::buildGrid() {
    auto* host = new QWidget(this);
    auto* column = new QVBoxLayout(host);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    grid_ = new QTableView(host);
    grid_->setObjectName("grid");
    grid_->setAccessibleName(def_.caption);
    // Both models are children of the window, not of the views; the totals view shares the grid's
    // column definitions.
    model_ = new DataTableModel(this);
    model_->setTable(controller_.gridTable());
    grid_->setModel(model_);
    const QList<TableColumn> columns = def_.tableColumns(def_.gridFields);
    prepareGrid(grid_, columns);
    grid_->horizontalHeader()->setStretchLastSection(true);

    totals_ = new QTableView(host);
    totals_->setObjectName("totals");
    totals_->setAccessibleName(QStringLiteral("合计"));
    totalsModel_ = new DataTableModel(this);
    totals_->setModel(totalsModel_);
    prepareGrid(totals_, columns);
    totals_->horizontalHeader()->setVisible(false);
    totals_->horizontalHeader()->setStretchLastSection(true);
    totals_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    totals_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    totals_->setFocusPolicy(Qt::NoFocus);
    totals_->setSelectionMode(QAbstractItemView::NoSelection);
    // Exactly one row high: the default row height plus both frame widths plus 2 pixels.
    totals_->setFixedHeight(totals_->verticalHeader()->defaultSectionSize() + 2 * totals_->frameWidth() + 2);
    QFont bold = totals_->font();
    bold.setBold(true);
    totals_->setFont(bold);
    totals_->setStyleSheet(QStringLiteral("QTableView { background: #eef3f9; }"));
    // The totals stay under their columns whatever the grid does.
    QHeaderView* header = grid_->horizontalHeader();
    // Moved and clicked sections go to columnsMoved and headerClicked; resized ones are mirrored
    // below.
    header->setSectionsMovable(true);
    header->setSectionsClickable(true);
    // On the header and, for the keyboard's menu key, on the grid itself; both
    // give the place in their viewport.
    const QList<std::pair<QWidget*, QWidget*>> menuHosts = {{header, header->viewport()},
                                                            {grid_, grid_->viewport()}};
    // A fresh menu is made for each request and deletes itself on close; area is copied into the
    // lambda because the loop's binding does not outlive the loop.
    for (const auto& [host, area] : menuHosts) {
        host->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(host, &QWidget::customContextMenuRequested, this, [this, area = area](const QPoint& at) {
            QMenu* menu = columnMenu(this);
            menu->setAttribute(Qt::WA_DeleteOnClose);
            menu->popup(area->mapToGlobal(at));
        });
    }
    connect(header, &QHeaderView::sectionMoved, this, &ReportWindow::columnsMoved);
    connect(header, &QHeaderView::sectionClicked, this, &ReportWindow::headerClicked);
    connect(header, &QHeaderView::sectionResized, this, [this](int section, int, int size) {
        // The totals column follows each width change of the grid column; the width goes to the
        // controller only when the operator set it, not while showing_ writes saved widths.
        totals_->setColumnWidth(section, size);
        // The last column stretches with the window: its width is the window's, not a choice.
        if (!showing_ && section != grid_->horizontalHeader()->count() - 1)
            controller_.setColumnWidth(section, size);
    });
    // The totals view has no scroll bars of its own; it scrolls with the grid so each total stays
    // under its column.
    connect(grid_->horizontalScrollBar(), &QScrollBar::valueChanged, totals_->horizontalScrollBar(),
            &QScrollBar::setValue);
    connect(grid_, &QTableView::doubleClicked, this, [this](const QModelIndex& index) {
        if (index.isValid())
            openRow(index.row());
    });
    column->addWidget(grid_, 1);
    column->addWidget(totals_);
    auto* status = new QHBoxLayout;
    status->setContentsMargins(0, 4, 0, 0);
    fetchStatus_ = new QLabel(host);
    fetchStatus_->setObjectName("fetchStatus");
    stopFetch_ = new QPushButton(QStringLiteral("取消"), host);
    stopFetch_->setObjectName("stopFetch");
    stopFetch_->setAccessibleName(QStringLiteral("取消读取"));
    stopFetch_->hide();
    // fetchStopped_ makes the status line say the rest was cancelled instead of giving a final
    // count; waitForFirstRows clears it on the next run.
    connect(stopFetch_, &QPushButton::clicked, this, [this] {
        controller_.stopFetching();
        fetchStopped_ = true;
        showFetchState();
    });
    status->addWidget(fetchStatus_);
    status->addWidget(stopFetch_);
    status->addStretch();
    column->addLayout(status);
    // The ledgers have no totals row.
    totals_->setVisible(std::any_of(def_.columns.cbegin(), def_.columns.cend(),
                                    [](const ReportColumn& c) { return c.total != Total::None; }));
    return host;
}

void ReportWindow::showResult() {
    // The current row is kept across a new result and clamped to its size: row 50 with a new
    // result of 20 rows becomes row 19; no current row means row 0.
    const int current = grid_->currentIndex().isValid() ? grid_->currentIndex().row() : 0;
    const DataTable table = controller_.gridTable();
    model_->setTable(table);
    DataTable totals{table.columns, {}, {}};
    QVariantList row;
    for (const QString& text : table.totals)
        row << text;
    // Without totals a row of empty strings, one per column, keeps the totals table one row high.
    if (row.isEmpty())
        for (int c = 0; c < table.columns.size(); ++c)
            row << QString();
    totals.rows << row;
    totalsModel_->setTable(totals);
    showColumns();
    if (model_->rowCount() > 0)
        grid_->setCurrentIndex(model_->index(std::min(current, model_->rowCount() - 1), 0));
    showFetchState();
    if (QAction* p = actions_.value("print"))
        p->setEnabled(controller_.canPrint());
    if (QAction* b = actions_.value("bill"))
        b->setEnabled(controller_.canOpenBill());
}

// Starts the statement and waits up to kQuietMs; a quick result shows no dialog. Otherwise a
// window-modal busy dialog (range 0..0) shows while the loop waits in 20 ms steps and processes
// events; a cancel cancels the query and the rows taken are whatever it holds then.
FetchedRows ReportWindow::readInBackground(const QString& sql, const SqlParams& params) {
    InterruptibleQuery& query = reader_;
    query.start(sql, params);
    if (!query.waitFor(kQuietMs)) {
        // Longer than a moment: show that it works and let it be stopped.
        QProgressDialog progress(QStringLiteral("正在%1，请稍候……").arg(def_.runCaption),
                                 QStringLiteral("取消"), 0, 0, this);
        progress.setObjectName("runProgress");
        progress.setWindowTitle(def_.caption);
        progress.setWindowModality(Qt::WindowModal);
        progress.setMinimumDuration(0);
        progress.show();
        while (!query.waitFor(20)) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            if (progress.wasCanceled()) {
                query.cancel();
                break;
            }
        }
    }
    return query.takeRows();
}

bool ReportWindow::waitForFirstRows(RowStream& stream) {
    // A new stream is a fresh read, so a cancel from an earlier run no longer shows in the status
    // line.
    fetchStopped_ = false;
    if (stream.waitForRows(kQuietMs))
        return true;
    // The first rows take longer than a moment (a sort over every row):
    // show that it works and let it be stopped.
    QProgressDialog progress(QStringLiteral("正在%1，请稍候……").arg(def_.runCaption), QStringLiteral("取消"),
                             0, 0, this);
    progress.setObjectName("runProgress");
    progress.setWindowTitle(def_.caption);
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(0);
    progress.show();
    // Same wait as readInBackground, but a cancel stops the stream and returns false so the
    // controller shows no rows.
    while (!stream.waitForRows(20)) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        if (progress.wasCanceled()) {
            stream.cancel();
            return false;
        }
    }
    return true;
}

void ReportWindow::showFetchState() {
    if (!fetchStatus_ || !controller_.streams()) {
        if (fetchStatus_)
            fetchStatus_->hide();
        return;
    }
    // Status lines in order: nothing before a run; while fetching, shown rows with the total when
    // known (e.g. 1000 of 250000); after a stop, rows shown and cancelled; while totals are
    // pending, count and a note; then the final count.
    const qsizetype shown = controller_.result().rows.size();
    const qint64 total = controller_.totalRows();
    QString text;
    if (!controller_.hasRun())
        text.clear();
    else if (controller_.fetching())
        text = total >= 0 ? QStringLiteral("已显示 %1 行，共 %2 行，正在读取其余的行……").arg(shown).arg(total)
                          : QStringLiteral("已显示 %1 行，正在读取其余的行……").arg(shown);
    else if (fetchStopped_)
        text = QStringLiteral("已显示 %1 行，已取消读取其余的行").arg(shown);
    else if (controller_.totalsPending())
        text = QStringLiteral("共 %1 行，正在计算合计……").arg(shown);
    else
        text = QStringLiteral("共 %1 行").arg(shown);
    fetchStatus_->setText(text);
    fetchStatus_->setVisible(!text.isEmpty());
    // The cancel button shows only while rows are still being read.
    stopFetch_->setVisible(controller_.fetching());
}

bool ReportWindow::readWithProgress(const QString& text, const QList<TableColumn>& columns,
                                    const std::function<void(const QList<QVariantList>&)>& take) {
    // The dialog's maximum is the row total capped at INT_MAX, e.g. 3000000000 becomes 2147483647;
    // an unknown or zero total gives range 0..0, a busy bar. It appears only after kQuietMs.
    const qint64 total = controller_.totalRows();
    QProgressDialog progress(text, QStringLiteral("取消"), 0,
                             total > 0 ? int(std::min<qint64>(total, INT_MAX)) : 0, this);
    progress.setObjectName("streamProgress");
    progress.setWindowTitle(def_.caption);
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(kQuietMs);
    qint64 done = 0;
    // Each batch is handed to take, counted and followed by event processing; returning false
    // after a cancel tells readRows to stop, and its result is returned as whether the read went
    // through.
    return controller_.readRows(columns, [&](const QList<QVariantList>& rows) {
        take(rows);
        done += rows.size();
        if (total > 0)
            progress.setValue(int(std::min(done, total)));
        QCoreApplication::processEvents();
        return !progress.wasCanceled();
    });
}

void ReportWindow::pickFilter(int filter) {
    // Nothing changes when the controller's pick returns false.
    if (!controller_.pickFilter(filter))
        return;
    filterNames_[filter]->setText(controller_.filterName(filter));
    // A code chosen is meant to apply: its box is ticked with it, and an
    // unticked box is the operator's own choice, not a forgotten click.
    if (QCheckBox* box = filterBoxes_.value(filter)) {
        box->setChecked(true);
        controller_.setFilterChecked(filter, true);
    }
}

void ReportWindow::openBill() {
    // Needs an open-bill handler, the controller's permission and a current row; a row with no
    // openable bill number opens nothing.
    if (!openBill_ || !controller_.canOpenBill() || !grid_->currentIndex().isValid())
        return;
    const QString billNo = controller_.openableBillNo(grid_->currentIndex().row());
    if (!billNo.isEmpty())
        openBill_(billNo);
}

void ReportWindow::runReport() {
    // The widgets' state is pushed to the controller before the run, so the run uses what the
    // panel shows.
    if (from_) {
        if (dateBox_)
            controller_.setDateChecked(dateBox_->isChecked());
        // A relative period is read again: a window left open over midnight
        // at the month's end runs on the new month.
        if (controller_.period().kind == PeriodKind::Fixed)
            controller_.setDateRange(from_->date(), to_->date());
        else
            controller_.setPeriod(controller_.period());
        showFilters();
    }
    controller_.run();
}

void ReportWindow::exportData() {
    // A report that does not stream, or has not run, exports the controller's table in memory in
    // one go.
    if (!controller_.streams() || !controller_.hasRun()) {
        exportWorkbook(this, context_.dialogs, def_.caption, controller_.exportTable(), chooseFile_);
        return;
    }
    // A long list is read again from the database and written as it comes.
    const QString path = chooseXlsxFile(this, chooseFile_);
    if (path.isEmpty())
        return;
    const QList<TableColumn> columns = controller_.exportColumns();
    XlsxStreamWriter writer(path, def_.caption, columns);
    const bool whole = readWithProgress(QStringLiteral("正在导出数据……"), columns,
                                        [&](const QList<QVariantList>& rows) { writer.addRows(rows); });
    // After a cancel the file is left unfinished, and the operator is told nothing was written.
    if (!whole) {
        context_.dialogs.ShowInfo(
            QStringLiteral("导出已取消，没有写入文件 %1").arg(QDir::toNativeSeparators(path)));
        return; // the writer removes its unfinished file
    }
    writer.finish();
    context_.dialogs.ShowInfo(QStringLiteral("已导出 %1 行数据到 %2")
                                  .arg(writer.rowsWritten())
                                  .arg(QDir::toNativeSeparators(path)));
}

// A layout file is used only if its serialized form differs from the default built from the full
// definition and it prints no hidden column; otherwise the fitted list is built from the grid's
// width of '0' in pixels and whether other conditions exist to print.
layout::LayoutTemplate ReportWindow::printTemplate() const {
    // A layout drawn in 打印格式 prints as drawn; the shipped one is the
    // built-in list, which follows the operator's columns and fits the paper.
    // A drawn layout that prints a column the operator may not see prints as
    // the built-in list instead.
    const QString path = layout::templateReadPath(def_.templateName);
    if (QFile::exists(path)) {
        layout::LayoutTemplate file = layout::loadTemplate(path);
        if (layout::serializeTemplate(file) != layout::serializeTemplate(defaultReportTemplate(fullDef_)) &&
            !printsHiddenColumn(file, fullDef_, def_))
            return file;
    }
    const int charWidth = grid_->fontMetrics().horizontalAdvance(QLatin1Char('0'));
    return fittedReportTemplate(def_, controller_.printColumns(charWidth),
                                !controller_.otherConditions().isEmpty());
}

layout::ReportData ReportWindow::printData() const {
    return controller_.printData(currentDate());
}

// Empty optional means the operator cancelled the read; a non-streamed or unrun report prints the
// data already held.
std::optional<layout::ReportData> ReportWindow::readPrintData() {
    if (!controller_.streams() || !controller_.hasRun())
        return printData();
    QList<QVariantList> rows;
    if (!readWithProgress(QStringLiteral("正在准备打印……"), controller_.gridColumns(),
                          [&](const QList<QVariantList>& batch) { rows.append(batch); }))
        return std::nullopt;
    return controller_.printData(currentDate(), rows);
}

void ReportWindow::print() {
    if (!controller_.canPrint())
        return;
    const std::optional<layout::ReportData> data = readPrintData();
    // A cancelled read shows a notice and opens no preview.
    if (!data) {
        context_.dialogs.ShowInfo(QStringLiteral("打印已取消"));
        return;
    }
    layout::showPrintPreview(this, context_.dialogs, printTemplate(), *data);
}

void ReportWindow::designLayout() {
    if (def_.templateName.isEmpty())
        return;
    // The designer starts from the layout that would print now and saves to templatePath, which
    // may differ from the templateReadPath printing reads.
    layout::LayoutDesigner designer(printTemplate(), layout::templatePath(def_.templateName), printData(),
                                    context_.dialogs, this);
    designer.exec();
}

} // namespace qv
