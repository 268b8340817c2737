/*
 * A help viewer over a HelpBook. The constructor builds a tool bar, a tab widget holding a
 * contents tree and a search list, and a text browser, then fills the tree from the book and opens
 * the contents page. Tree items and search hits carry their target URL under kUrlRole, so clicking
 * either one only reads that URL and passes it to showUrl. showHelp keeps a single window in a
 * static guarded pointer and builds a new one when the manual folder changes. An application-wide
 * event filter, installed once by installHelpKey, turns F1 in any window into showHelp for that
 * window's key.
 */
#include "help/ui/helpwindow.h"

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTextBrowser>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace qv::help {

namespace {

// One role shared by the tree items and the list items, so showUrl and openHit read the target the
// same way.
constexpr int kUrlRole = Qt::UserRole + 1;

// Where F1 takes the operator; the main window and windows without a page
// of their own open the contents.
class HelpKeyFilter : public QObject {
public:
    using QObject::QObject;

protected:
    // Installed on the application, this sees the events of every object. Returning false for
    // anything but F1 lets those events go on unchanged.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress || static_cast<QKeyEvent*>(event)->key() != Qt::Key_F1)
            return false;
        // The first widget the key reaches answers it for its whole window.
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!widget)
            return false;
        QWidget* window = widget->window();
        // F1 inside the help window itself is swallowed and does nothing. Elsewhere, a null result
        // from showHelp means the manual has no pages, and the warning names the folder it looked
        // in.
        if (!dynamic_cast<HelpWindow*>(window) && !showHelp(windowKeyOf(window)))
            QMessageBox::warning(window, QStringLiteral("【Quorvel进销存】"), missingManualText());
        // True consumes the F1 press, so the focused widget does not also handle it.
        return true;
    }
};

} // namespace

HelpWindow::HelpWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
    setWindowTitle(QStringLiteral("Quorvel进销存 使用手册"));
    setObjectName(QStringLiteral("HelpWindow"));
    resize(1100, 760);

    auto* toolbar = new QToolBar(this);
    toolbar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    QAction* back = toolbar->addAction(QStringLiteral("后退"));
    QAction* forward = toolbar->addAction(QStringLiteral("前进"));
    QAction* home = toolbar->addAction(QStringLiteral("目录"));
    toolbar->addSeparator();
    QAction* close = toolbar->addAction(QStringLiteral("关闭"));
    back->setShortcut(QKeySequence::Back);
    forward->setShortcut(QKeySequence::Forward);
    // Both buttons start disabled; the browser's backwardAvailable and forwardAvailable signals
    // enable them once there is history.
    back->setEnabled(false);
    forward->setEnabled(false);

    tabs_ = new QTabWidget(this);
    contents_ = new QTreeWidget(tabs_);
    contents_->setHeaderHidden(true);
    contents_->setAccessibleName(QStringLiteral("目录"));
    tabs_->addTab(contents_, QStringLiteral("目录"));

    auto* searchPage = new QWidget(tabs_);
    query_ = new QLineEdit(searchPage);
    query_->setObjectName(QStringLiteral("query"));
    auto* queryLabel = new QLabel(QStringLiteral("查找内容："), searchPage);
    queryLabel->setBuddy(query_);
    auto* find = new QPushButton(QStringLiteral("搜索"), searchPage);
    hits_ = new QListWidget(searchPage);
    hits_->setAccessibleName(QStringLiteral("搜索结果"));
    hits_->setWordWrap(true);
    auto* row = new QHBoxLayout;
    row->addWidget(query_);
    row->addWidget(find);
    auto* searchLayout = new QVBoxLayout(searchPage);
    searchLayout->addWidget(queryLabel);
    searchLayout->addLayout(row);
    searchLayout->addWidget(hits_);
    tabs_->addTab(searchPage, QStringLiteral("搜索"));

    browser_ = new QTextBrowser(this);
    browser_->setOpenLinks(true);
    // Links are followed inside the browser. In the anchorClicked connection below, links that are
    // neither relative nor local files are also handed to the desktop's handler.
    browser_->setOpenExternalLinks(false);
    browser_->document()->setDefaultStyleSheet(
        QStringLiteral("body { font-size: 11pt; } h1 { color: #1f4e79; } h2 { color: #1f4e79; } "
                       "td, th { padding: 3px 6px; } th { background: #dde7f3; } .key { color: #555; }"));

    auto* splitter = new QSplitter(this);
    splitter->addWidget(tabs_);
    splitter->addWidget(browser_);
    splitter->setStretchFactor(1, 1);
    // The stretch factor sends any extra width to the page, not to the contents pane.
    splitter->setSizes({280, 820});

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(toolbar);
    layout->addWidget(splitter);

    connect(back, &QAction::triggered, browser_, &QTextBrowser::backward);
    connect(forward, &QAction::triggered, browser_, &QTextBrowser::forward);
    connect(home, &QAction::triggered, this, [this] { showUrl(book_.contentsUrl()); });
    connect(close, &QAction::triggered, this, &QWidget::close);
    connect(browser_, &QTextBrowser::backwardAvailable, back, &QAction::setEnabled);
    connect(browser_, &QTextBrowser::forwardAvailable, forward, &QAction::setEnabled);
    connect(browser_, &QTextBrowser::anchorClicked, this, [this](const QUrl& url) {
        if (!url.isLocalFile() && !url.isRelative())
            QDesktopServices::openUrl(url);
    });
    connect(contents_, &QTreeWidget::itemActivated, this,
            [this](QTreeWidgetItem* item) { showUrl(item->data(0, kUrlRole).toUrl()); });
    // Both activation (Enter, double click) and a single click open an item, so one click is
    // enough.
    connect(contents_, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem* item) { showUrl(item->data(0, kUrlRole).toUrl()); });
    connect(find, &QPushButton::clicked, this, [this] { search(query_->text()); });
    connect(query_, &QLineEdit::returnPressed, this, [this] { search(query_->text()); });
    connect(hits_, &QListWidget::itemActivated, this,
            [this](QListWidgetItem* item) { openHit(hits_->row(item)); });
    connect(hits_, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { openHit(hits_->row(item)); });

    fillContents();
    // book_ was built from the default folder before this body ran, so the tree and the first page
    // come from the same book.
    showUrl(book_.contentsUrl());
}

// One top-level item per page in pages() order, with a child item per h2 section. For a page
// sales.html with a section anchored "bill", the child holds the URL that urlOf gives for
// sales.html and "bill".
void HelpWindow::fillContents() {
    for (const HelpPage& page : book_.pages()) {
        auto* item = new QTreeWidgetItem(contents_, {page.title});
        item->setData(0, kUrlRole, book_.urlOf(page.file));
        for (const HelpSection& s : page.sections) {
            auto* child = new QTreeWidgetItem(item, {s.title});
            child->setData(0, kUrlRole, book_.urlOf(page.file, s.anchor));
        }
    }
    if (QTreeWidgetItem* first = contents_->topLevelItem(0))
        first->setExpanded(true);
}

// An empty URL is ignored, so the page already shown stays.
void HelpWindow::showUrl(const QUrl& url) {
    if (url.isEmpty())
        return;
    browser_->setSource(url);
}

// Also writes the words into the field and switches to the search tab, so a call from outside
// gives the same view as a typed search. With no hit, one line says so; it carries no URL, and
// openHit relies on that to do nothing.
void HelpWindow::search(const QString& words) {
    query_->setText(words);
    tabs_->setCurrentIndex(1);
    hits_->clear();
    const QList<SearchHit> found = book_.search(words);
    for (const SearchHit& hit : found) {
        auto* item = new QListWidgetItem(hit.title + u'\n' + hit.excerpt, hits_);
        item->setData(kUrlRole, book_.urlOf(hit.file));
    }
    if (found.isEmpty())
        new QListWidgetItem(QStringLiteral("没有找到“%1”。").arg(words), hits_);
}

void HelpWindow::openHit(int row) {
    const QUrl url = hits_->item(row)->data(kUrlRole).toUrl();
    if (url.isEmpty())
        return;
    showUrl(url);
    // The first blank-separated word of the query, e.g. "退货" from "退货 单据", is looked up in the
    // shown page so that the browser selects it.
    const QString first = query_->text().split(u' ', Qt::SkipEmptyParts).value(0);
    if (!first.isEmpty())
        browser_->find(first);
}

QString missingManualText() {
    return QStringLiteral("找不到使用手册：程序文件夹里应有“help”文件夹（%1），请重新安装程序。")
        .arg(QDir::toNativeSeparators(helpFolder()));
}

HelpWindow* showHelp(const QString& windowKey) {
    // The QPointer clears itself when the window is deleted, including by the delete below, so the
    // next call builds a new window.
    static QPointer<HelpWindow> window;
    if (window && window->book().folder() != helpFolder())
        delete window; // the manual moved (tests point at another folder)
    if (!window) {
        // A temporary book tests the folder before any window is made. With no pages, the caller
        // gets nullptr and no window exists.
        if (!HelpBook(helpFolder()).isValid())
            return nullptr;
        window = new HelpWindow;
    }
    const QUrl page = window->book().urlForWindow(windowKey);
    // A key that no page holds, or an empty key, falls back to the contents page.
    window->showUrl(page.isEmpty() ? window->book().contentsUrl() : page);
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}

QString windowKeyOf(const QWidget* window) {
    if (!window)
        return {};
    const QVariant key = window->property("windowKey");
    // With no windowKey property set, the object name is used. A null window gives an empty key,
    // which opens the contents page.
    return key.isValid() ? key.toString() : window->objectName();
}

void installHelpKey() {
    // The static guard makes repeated calls install the filter only once. The filter is parented
    // to the application.
    static QPointer<HelpKeyFilter> filter;
    if (!filter)
        qApp->installEventFilter(filter = new HelpKeyFilter(qApp));
}

} // namespace qv::help
