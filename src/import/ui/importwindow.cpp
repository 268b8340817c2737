/*
 * Turns a spreadsheet file into database rows in three steps, each driven by the user: read the
 * file into sheet_, check it into plan_ for the chosen kind and existing-code option, then write
 * plan_. Each step runs under a modal progress dialog from progressFor. A change of kind, of the
 * skip/update choice or of the file rebuilds plan_ from the kept sheet_ through recheck, which
 * ends in showPlan refreshing the grid, the counts and the Import button. The preview model only
 * points into plan_, so clearPlan detaches it before plan_ is reset. A successful import drops
 * both sheet_ and plan_.
 */
#include "import/ui/importwindow.h"

#include "core/ui/windowframe.h"
#include "core/ui/windowregistry.h"
#include "import/importtemplate.h"
#include "import/importwriter.h"
#include "security/rights.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressDialog>
#include <QRadioButton>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

namespace qv::import {

namespace {

const QString kCaption = QStringLiteral("Excel数据导入");
const QString kNoRight = QStringLiteral("此用户无此操作权限，请修改权限设置或切换别的用户");

} // namespace

ImportWindow::ImportWindow(AppContext& context, QList<ImportKind> allowed, QWidget* parent)
    : QWidget(parent), context_(context) {
    // The frame name passed here is the same one registerWindow registers the factory under.
    prepareFrameWindow(this, kCaption, QStringLiteral("TFrmImport"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 8);
    layout->setSpacing(4);

    QToolBar* bar = newToolBar(this);
    QAction* close =
        addToolButton(bar, QStringLiteral("关闭"), QStringLiteral("关闭"), QStringLiteral("close"));
    addGap(bar);
    QAction* templ = addToolButton(bar, QStringLiteral("下载模板"), QStringLiteral("保存所选内容的Excel模板"),
                                   QStringLiteral("template"));
    QAction* open = addToolButton(bar, QStringLiteral("选择文件"),
                                  QStringLiteral("选择要导入的Excel或CSV文件"), QStringLiteral("open"));
    import_ = addToolButton(bar, QStringLiteral("导入"), QStringLiteral("把预览中的数据写入数据库"),
                            QStringLiteral("import"));
    layout->addWidget(bar);
    layout->addWidget(newHeading(kCaption, this));

    auto* form = new QGridLayout;
    form->setContentsMargins(10, 0, 10, 0);
    auto* kindLabel = new QLabel(QStringLiteral("导入内容："), this);
    kinds_ = new QComboBox(this);
    kinds_->setObjectName("kinds");
    // Each allowed kind is stored with its enum value as item data, which kind() and setKind read
    // back; the combo keeps the order of allowed.
    for (ImportKind k : allowed)
        kinds_->addItem(importKind(k).title, static_cast<int>(k));
    kindLabel->setBuddy(kinds_);
    form->addWidget(kindLabel, 0, 0);
    form->addWidget(kinds_, 0, 1);

    auto* existingLabel = new QLabel(QStringLiteral("已存在的编码："), this);
    skip_ = new QRadioButton(QStringLiteral("跳过"), this);
    skip_->setObjectName("skipExisting");
    update_ = new QRadioButton(QStringLiteral("更新"), this);
    update_->setObjectName("updateExisting");
    // Skipping existing codes is the default; the button group keeps the two choices exclusive.
    skip_->setChecked(true);
    auto* group = new QButtonGroup(this);
    group->addButton(skip_);
    group->addButton(update_);
    existingLabel->setBuddy(skip_);
    auto* existing = new QHBoxLayout;
    existing->addWidget(skip_);
    existing->addWidget(update_);
    existing->addStretch();
    form->addWidget(existingLabel, 0, 2);
    form->addLayout(existing, 0, 3);

    auto* fileLabel = new QLabel(QStringLiteral("文件："), this);
    file_ = new QLineEdit(this);
    file_->setObjectName("file");
    // The path only changes through loadFile, never by typing.
    file_->setReadOnly(true);
    fileLabel->setBuddy(file_);
    form->addWidget(fileLabel, 1, 0);
    form->addWidget(file_, 1, 1, 1, 3);
    form->setColumnStretch(3, 1);
    layout->addLayout(form);

    counts_ = new QLabel(this);
    counts_->setObjectName("counts");
    unknown_ = new QLabel(this);
    unknown_->setObjectName("unknownColumns");
    unknown_->setWordWrap(true);
    errorsOnly_ = new QCheckBox(QStringLiteral("只显示有错误的行"), this);
    errorsOnly_->setObjectName("errorsOnly");
    auto* info = new QVBoxLayout;
    info->setContentsMargins(10, 4, 10, 0);
    auto* countsRow = new QHBoxLayout;
    countsRow->addWidget(counts_, 1);
    countsRow->addWidget(errorsOnly_);
    info->addLayout(countsRow);
    info->addWidget(unknown_);
    layout->addLayout(info);

    grid_ = new QTableView(this);
    grid_->setObjectName("preview");
    grid_->setModel(&model_);
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    // The preview is read-only and selects whole rows.
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->verticalHeader()->hide();
    grid_->verticalHeader()->setDefaultSectionSize(grid_->fontMetrics().height() + 8);
    grid_->horizontalHeader()->setStretchLastSection(true);
    auto* gridBox = new QVBoxLayout;
    gridBox->setContentsMargins(10, 0, 10, 0);
    gridBox->addWidget(grid_);
    layout->addLayout(gridBox, 1);

    connect(close, &QAction::triggered, this, &QWidget::close);
    connect(templ, &QAction::triggered, this, &ImportWindow::chooseTemplateFile);
    connect(open, &QAction::triggered, this, &ImportWindow::chooseFile);
    connect(import_, &QAction::triggered, this, &ImportWindow::runImport);
    connect(kinds_, &QComboBox::currentIndexChanged, this, &ImportWindow::recheck);
    // Only update_ is connected: switching the exclusive pair toggles update_ once either way, so
    // connecting skip_ too would run the check twice per switch.
    connect(update_, &QRadioButton::toggled, this, &ImportWindow::recheck);
    // Showing only error rows resets the model over the same plan; nothing is rechecked.
    connect(errorsOnly_, &QCheckBox::toggled, &model_, &PreviewModel::setErrorsOnly);
    setTabOrder(kinds_, skip_);
    setTabOrder(skip_, update_);
    setTabOrder(update_, errorsOnly_);
    setTabOrder(errorsOnly_, grid_);
    // With no sheet and no plan yet, this disables Import and shows the prompt to choose a kind
    // and a file.
    showPlan();
    resize(1100, 680);
}

ImportKind ImportWindow::kind() const {
    return static_cast<ImportKind>(kinds_->currentData().toInt());
}

void ImportWindow::setKind(ImportKind kind) {
    // A kind not in the allowed list is not in the combo; findData then gives -1 and the selection
    // stays as it was. An actual change of index runs recheck through the signal.
    const int index = kinds_->findData(static_cast<int>(kind));
    if (index >= 0)
        kinds_->setCurrentIndex(index);
}

// The callback maps done/total onto the dialog's 0–1000 range, e.g. 3 of 7 gives 3*1000/7 = 428; a
// total of 0 leaves the bar where it was. It returns false once Cancel has been pressed. The
// dialog and the timer are shared by every copy of the callback.
Progress ImportWindow::progressFor(const QString& label) {
    // The dialog appears only for work that takes more than a moment.
    auto dialog = std::make_shared<QProgressDialog>(label, QStringLiteral("取消"), 0, 1000, this);
    dialog->setWindowTitle(kCaption);
    // The import's transaction is open on the main connection while events
    // are processed: no other window may take input meanwhile, or a save
    // there would write inside it.
    dialog->setWindowModality(Qt::ApplicationModal);
    // The dialog waits 400 ms before showing.
    dialog->setMinimumDuration(400);
    // Without auto-reset, reaching the maximum neither hides nor resets the dialog while the work
    // still reports.
    dialog->setAutoReset(false);
    auto timer = std::make_shared<QElapsedTimer>();
    // Timers due meanwhile (the backup's beat) get their turn at the first
    // report already, however fast the work goes: what they do must be safe
    // inside the work's transaction, and a fast machine must not hide it.
    return [dialog, timer](qint64 done, qint64 total) {
        if (total > 0)
            dialog->setValue(int(std::min<qint64>(1000, done * 1000 / total)));
        // Until the dialog shows (and blocks the window), clicks wait: a
        // second command must not start inside the first one.
        if (!timer->isValid() || timer->elapsed() > 50) {
            QApplication::processEvents(dialog->isVisible() ? QEventLoop::AllEvents
                                                            : QEventLoop::ExcludeUserInputEvents);
            // Events are processed at most about every 50 ms. The very first report always
            // processes them because the timer starts out invalid.
            timer->restart();
        }
        return !dialog->wasCanceled();
    };
}

bool ImportWindow::saveTemplate(const QString& path) {
    try {
        // A failure while writing the template is shown here and turned into false, so callers
        // only see the outcome.
        writeTemplate(path, kind());
    } catch (const Error& e) {
        context_.dialogs.ShowWarning(e.message());
        return false;
    }
    return true;
}

void ImportWindow::chooseTemplateFile() {
    // Suggests "<kind title>导入模板.xlsx" in the home folder.
    const QString suggested =
        QDir::home().filePath(importKind(kind()).title + QStringLiteral("导入模板.xlsx"));
    QString path = QFileDialog::getSaveFileName(this, QStringLiteral("保存模板"), suggested,
                                                QStringLiteral("Excel工作簿 (*.xlsx)"));
    if (path.isEmpty())
        return;
    // A name typed without the extension gets ".xlsx". The check ignores case, so "a.XLSX" is kept
    // as typed.
    if (!path.endsWith(QStringLiteral(".xlsx"), Qt::CaseInsensitive))
        path += QStringLiteral(".xlsx");
    if (saveTemplate(path))
        context_.dialogs.ShowInfo(QStringLiteral("模板已保存到 %1").arg(QDir::toNativeSeparators(path)));
}

void ImportWindow::chooseFile() {
    const QString path =
        QFileDialog::getOpenFileName(this, QStringLiteral("选择要导入的文件"), QDir::homePath(),
                                     QStringLiteral("Excel或CSV文件 (*.xlsx *.xls *.csv);;所有文件 (*)"));
    // An empty path means the dialog was cancelled; the current preview stays.
    if (!path.isEmpty())
        loadFile(path);
}

void ImportWindow::clearPlan() {
    // The grid lets go of the rows before they go.
    model_.setPlan(nullptr);
    plan_.reset();
}

bool ImportWindow::loadFile(const QString& path) {
    // The old plan and sheet go first, so a failed read never leaves the previous file's preview
    // on screen.
    clearPlan();
    sheet_.reset();
    file_->setText(QDir::toNativeSeparators(path));
    try {
        sheet_ = readSheet(path, progressFor(QStringLiteral("正在读取文件…")));
    } catch (const ImportCancelled&) {
        // A cancelled read also clears the file name; on a read error the name stays beside the
        // warning.
        file_->clear();
        showPlan();
        return false;
    } catch (const Error& e) {
        showPlan();
        context_.dialogs.ShowWarning(e.message());
        return false;
    }
    recheck();
    // True only when the check produced a plan. A file that reads fine but whose check fails or is
    // cancelled still gives false.
    return plan_.has_value();
}

void ImportWindow::recheck() {
    clearPlan();
    if (sheet_) {
        ImportOptions options;
        // The options are rebuilt from the radio buttons on each check, so the plan always matches
        // the current choice.
        options.updateExisting = update_->isChecked();
        try {
            plan_ = checkSheet(context_.data.cntRemote(), kind(), *sheet_, options,
                               progressFor(QStringLiteral("正在检查数据…")));
        } catch (const ImportCancelled&) {
        } catch (const Error& e) {
            context_.dialogs.ShowWarning(e.message());
        }
    }
    showPlan();
}

void ImportWindow::showPlan() {
    model_.setPlan(plan());
    // Import is enabled whenever a plan exists, and only then.
    import_->setEnabled(plan_.has_value());
    if (!plan_) {
        // The prompt appears only before any file is loaded. With a sheet but no plan, the counts
        // line is empty.
        counts_->setText(sheet_ ? QString() : QStringLiteral("请选择要导入的内容，再选择文件。"));
        unknown_->clear();
        unknown_->hide();
        return;
    }
    // For example, 10 rows with 6 added, 2 updated, 1 skipped and 1 error show those five numbers
    // in this order.
    QString text = QStringLiteral("共 %1 行：新增 %2，更新 %3，跳过 %4，错误 %5")
                       .arg(plan_->rows.size())
                       .arg(plan_->added)
                       .arg(plan_->updated)
                       .arg(plan_->skipped)
                       .arg(plan_->errorRows);
    // Nodes the import would create are called regions for the customer and supplier kinds, and
    // categories for every other kind.
    if (!plan_->newNodes.isEmpty())
        text += QStringLiteral("；将新建%1 %2 个")
                    .arg(plan_->kind == ImportKind::Customers || plan_->kind == ImportKind::Suppliers
                             ? QStringLiteral("区域")
                             : QStringLiteral("类别"))
                    .arg(plan_->newNodes.size());
    if (plan_->errorRows > 0)
        text += QStringLiteral("。有错误的行改正后才能导入。");
    counts_->setText(text);
    // Any error row turns the whole counts line red as well as bold.
    counts_->setStyleSheet(plan_->errorRows > 0 ? QStringLiteral("color: #b00000; font-weight: bold;")
                                                : QStringLiteral("font-weight: bold;"));
    unknown_->setVisible(!plan_->unknownColumns.isEmpty());
    unknown_->setText(
        QStringLiteral("以下列不认识，已忽略：%1").arg(plan_->unknownColumns.join(QStringLiteral("、"))));
    grid_->resizeColumnsToContents();
    // The reasons may be long; the whole text is also the row's tool tip.
    for (int c = 0; c + 1 < model_.columnCount(); ++c)
        grid_->setColumnWidth(c, std::min(grid_->columnWidth(c), c == 2 ? 560 : 240));
    // Sizing to the contents fixed the last column too; let it fill the grid again.
    grid_->horizontalHeader()->setStretchLastSection(false);
    grid_->horizontalHeader()->setStretchLastSection(true);
}

bool ImportWindow::runImport() {
    // Without a plan there is nothing to write; it returns false without a message.
    if (!plan_)
        return false;
    ImportResult result;
    try {
        // writePlan receives the logged-in operator's id and name along with the plan.
        result = writePlan(context_.data, *plan_, context_.login.OperatorId(), context_.login.OperatorName(),
                           progressFor(QStringLiteral("正在导入，按“取消”放弃全部导入…")));
    } catch (const ImportCancelled&) {
        // Both a cancellation and a database failure tell the user that nothing was written.
        context_.dialogs.ShowWarning(QStringLiteral("导入已取消，没有写入任何数据。"));
        return false;
    } catch (const DbError& e) {
        context_.dialogs.ShowError(QStringLiteral("导入失败，没有写入任何数据：%1").arg(e.message()));
        return false;
    } catch (const Error& e) {
        context_.dialogs.ShowWarning(e.message());
        return false;
    }
    QString text;
    // An opening-stock import yields bills that are not yet posted. The message lists their
    // numbers and counts the added rows as their lines.
    if (plan_->kind == ImportKind::OpeningStock) {
        text = QStringLiteral("导入完成：生成 %1 张产品进仓单（%2），共 %3 行，尚未记帐，请审核后记帐。")
                   .arg(result.bills.size())
                   .arg(result.bills.join(QStringLiteral("、")))
                   .arg(result.added);
    } else {
        text = QStringLiteral("导入完成：新增 %1 条，更新 %2 条，跳过 %3 条。")
                   .arg(result.added)
                   .arg(result.updated)
                   .arg(result.skipped);
        // The created-node count is labelled goods categories for Goods and regions for every
        // other kind.
        if (result.nodesCreated > 0)
            text += QStringLiteral("新建%1 %2 个。")
                        .arg(plan_->kind == ImportKind::Goods ? QStringLiteral("货品类别")
                                                              : QStringLiteral("区域"))
                        .arg(result.nodesCreated);
    }
    // The rows are in now: importing the same preview again would double them.
    clearPlan();
    sheet_.reset();
    file_->clear();
    showPlan();
    context_.dialogs.ShowInfo(text);
    return true;
}

void ImportWindow::registerWindow() {
    // The operator's rights are loaded each time the window is opened. Only kinds whose right the
    // operator holds are offered; if there are none, a warning is shown and no window is created.
    qv::registerWindow(QStringLiteral("TFrmImport"), [](const WindowHost& host) -> QWidget* {
        const OperatorRights rights =
            OperatorRights::load(host.context.data.cntRemote(), host.context.login.OperatorId());
        QList<ImportKind> allowed;
        for (const ImportKindDef& def : importKinds())
            if (rights.has(def.right))
                allowed << def.kind;
        if (allowed.isEmpty()) {
            host.context.dialogs.ShowWarning(kNoRight);
            return nullptr;
        }
        return new ImportWindow(host.context, allowed, host.parent);
    });
}

} // namespace qv::import
