/*
 * Checks the help manual against the program from two sides. The book's pages, links and pictures,
 * read from the manual's source folder, are compared with the window keys, report filters and
 * chapter list the code defines. The help window and the F1 key are then driven as a user would
 * drive them. HelpTest points the help folder at the manual before each test and closes any help
 * window left visible afterwards, so no test finds another's window. HelpKeyTest adds a main
 * window over a SQLite test database with a logged-in operator, because its keys are pressed
 * inside really opened windows.
 */
#include "app/windows.h"
#include "core/ui/windowregistry.h"
#include "help/helpbook.h"
#include "help/ui/helpwindow.h"
#include "mainwindow/navigation.h"
#include "mainwindow/ui/mainwindow.h"
#include "reports/analysisdefs.h"
#include "reports/documentsearch.h"
#include "reports/ledgerdefs.h"
#include "reports/reportdef.h"
#include "security/operator_rows.h"
#include "security/securitycomponent.h"
#include "support/recording_dialogs.h"
#include "support/test_database.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QImage>
#include <QListWidget>
#include <QRegularExpression>
#include <QSet>
#include <QTest>
#include <QTextBrowser>
#include <QTreeWidget>

namespace qv::test {
namespace {

using Kind = RecordingDialogs::Kind;

// The windows whose pages the manual has: every entry of the menus, the
// query twins of the bills, and the main window itself. Keys registered or
// added to the menus later are read at run time below as well.
const QStringList kWrittenKeys = {
    "TFrmMain",        "ChangePassword", "TFrmCGJHBill",      "TFrmCGJHBillCX",    "TFrmCGTHBill",
    "TFrmCGTHBillCX",  "TFrmFkBill",     "TFrmFkBillCX",      "TFrmSearchCGJHTHD", "TFrmCGJHMXB",
    "TFrmFKMXB",       "TFrmCGJHHZTJB",  "TFrmCGTHHZTJB",     "TFrmFKBillHZTJB",   "TFrmYFZKHZTJ",
    "TFrmYFZKMXZ",     "TFrmXSFHBill",   "TFrmXSFHBillCX",    "TFrmXSTHBill",      "TFrmXSTHBillCX",
    "TFrmSkBill",      "TFrmSkBillCX",   "TFrmSearchXSFHTHD", "TFrmXSFHMXB",       "TFrmSKMXB",
    "TFrmXSFHHZTJB",   "TFrmXSTHHZTJB",  "TFrmSKBillHZTJB",   "TFrmXiaoShouEFX",   "TFrmLiRunFX",
    "TFrmYSZKHZTJ",    "TFrmYSZKMXZ",    "TFrmLLBill",        "TFrmLLBillCX",      "TFrmTLBill",
    "TFrmTLBillCX",    "TFrmRKBill",     "TFrmRKBillCX",      "TFrmDBBill",        "TFrmDBBillCX",
    "TFrmCKPDBill",    "TFrmHPTJBill",   "TFrmLLBillHZTJB",   "TFrmTLBillHZTJB",   "TFrmCKHPMXZ",
    "TFrmRKBillHZTJB", "TFrmDBHZTJB",    "TFrmCKSFYLB",       "TFrmLedger",        "TFrmGoodsKCBJ",
    "TFrmArea",        "TFrmCust",       "TFrmGongYing",      "TFrmGoodsType",     "TFrmUnit",
    "TFrmGoods",       "TFrmYeWuYuan",   "TFrmYuanGong",      "TFrmStock",         "TFrmSFkCode",
    "TFrmUsers",       "TFrmBackup",     "CompactAndRepair",  "TFrmDataCheck",     "TFrmRebuild",
    "TFrmTools",       "TFrmDanWei",     "TFrmYSZKCSH",       "TFrmYFZKCSH"};

// Scans every top-level widget for a shown HelpWindow. A help window that exists but is hidden
// counts as absent, and null means none is shown.
help::HelpWindow* visibleHelpWindow() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* help = dynamic_cast<help::HelpWindow*>(w); help && help->isVisible())
            return help;
    return nullptr;
}

class HelpTest : public ::testing::Test {
protected:
    // The global folder set here is what showHelp reads. The book member below is built separately
    // from the same folder, so both see the same pages.
    void SetUp() override { help::setHelpFolder(QStringLiteral(QUORVEL_HELP_SOURCE)); }
    void TearDown() override {
        // Closed before the folder is reset, so the next test's visibleHelpWindow cannot pick up
        // this test's window.
        if (help::HelpWindow* w = visibleHelpWindow())
            w->close();
        help::setHelpFolder({});
    }
    help::HelpBook book{QStringLiteral(QUORVEL_HELP_SOURCE)};
};

TEST_F(HelpTest, EveryWindowKeyHasAPage) {
    // Must run before registeredWindowKeys is read, or keys registered only at run time would be
    // missed.
    registerAllWindows();
    // A set, because the written list, the menus and the registry name many of the same keys and
    // each should be checked once.
    QSet<QString> keys(kWrittenKeys.begin(), kWrittenKeys.end());
    for (const NavEntry& entry : navigationEntries())
        if (!entry.window.isEmpty())
            keys.insert(entry.window);
    for (const QString& key : registeredWindowKeys())
        keys.insert(key);
    for (const QString& key : keys) {
        const QUrl url = book.urlForWindow(key);
        EXPECT_FALSE(url.isEmpty()) << "no page for " << key.toStdString();
        // The page anchor must carry the window key itself, so the fragment of every URL equals
        // its key.
        EXPECT_EQ(url.fragment(), key);
    }
    // An unknown key gives an empty URL instead of falling back to the contents page.
    EXPECT_TRUE(book.urlForWindow("TFrmNoSuchWindow").isEmpty());
}

TEST_F(HelpTest, ChaptersInOrderAndEveryLinkAndPictureResolves) {
    ASSERT_TRUE(book.isValid());
    QStringList titles;
    for (const help::HelpPage& page : book.pages())
        titles << page.title;
    // The titles follow the book's page order, so this checks the chapter order as well as the
    // names.
    EXPECT_EQ(titles,
              QStringList({"Quorvel进销存 使用手册", "开始使用", "采购", "销售", "订单", "仓库", "收款与付款",
                           "打印与打印格式", "报表", "系统管理", "多台电脑共用", "常见问题"}));
    EXPECT_EQ(book.brokenLinks(), QStringList());

    int pictures = 0;
    for (const help::HelpPage& page : book.pages())
        for (const QString& picture : page.pictures) {
            EXPECT_FALSE(QImage(book.folder() + u'/' + picture).isNull()) << picture.toStdString();
            ++pictures;
        }
    // A floor on the count, so a manual whose pages list no pictures at all cannot pass the loop
    // above vacuously.
    EXPECT_GE(pictures, 5);

    // The check itself finds a dead link, a missing anchor and a missing picture.
    QTemporaryDir dir;
    QFile index(dir.filePath("index.html"));
    ASSERT_TRUE(index.open(QIODevice::WriteOnly));
    index.write(
        "<html><head><title>t</title></head><body><a id=\"here\"></a><a href=\"gone.html\">x</a>"
        "<a href=\"index.html#nowhere\">y</a><a href=\"#here\">z</a><a href=\"https://example.com\">w</a>"
        "<img src=\"images/none.png\"></body></html>");
    index.close();
    // Traced through the page: gone.html is a missing file, index.html#nowhere names a missing
    // anchor, #here finds the anchor with that id, the external link is not checked, and the image
    // file is missing. Each report is prefixed with the page name and listed in document order.
    EXPECT_EQ(help::HelpBook(dir.path()).brokenLinks(),
              QStringList({"index.html: gone.html", "index.html: index.html#nowhere",
                           "index.html: images/none.png"}));
}

// What a report's paragraph says it filters by: the names in its
// <span class="filters">, read between the window's anchor and the next one.
TEST_F(HelpTest, EachReportParagraphNamesExactlyTheFiltersItsWindowHas) {
    // Every report window with filters, keyed as its anchor is: plain reports, stock and ledger
    // reports, analyses turned into report definitions, and the purchase and sales document
    // searches.
    QList<std::pair<QString, ReportDef>> reports;
    for (const QList<ReportDef>* defs : {&reportDefs(), &stockAndLedgerDefs()})
        for (const ReportDef& d : *defs)
            reports << std::pair{d.key, d};
    for (const AnalysisDef& a : analysisDefs())
        reports << std::pair{a.key, analysisReportDef(a)};
    for (const bool sales : {false, true})
        reports << std::pair{documentSearchDef(sales).key, documentSearchDef(sales)};

    // The three pages are joined so a key may be described in any of them. A page's last paragraph
    // then runs on into the next page until the next anchor.
    QString pages;
    for (const char* page : {"reports.html", "purchase.html", "sales.html"}) {
        QFile file(QStringLiteral(QUORVEL_HELP_SOURCE "/") + QLatin1String(page));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << page;
        pages += QString::fromUtf8(file.readAll());
    }
    const QRegularExpression anchor(QStringLiteral("<a id=\"([^\"]+)\"></a>"));
    const QRegularExpression span(QStringLiteral("<span class=\"filters\">(.*?)</span>"));
    const QRegularExpression name(QStringLiteral("<i>(.*?)</i>"));
    for (const auto& [key, def] : reports) {
        SCOPED_TRACE(key.toStdString());
        // The searched text includes the closing quote, so a key such as TFrmSkBill does not land
        // on the anchor of TFrmSkBillCX.
        const QRegularExpressionMatch at =
            anchor.match(pages, pages.indexOf(QStringLiteral("<a id=\"%1\"").arg(key)));
        ASSERT_TRUE(at.hasMatch()) << "the manual describes the window";
        const QRegularExpressionMatch next = anchor.match(pages, at.capturedEnd());
        // The paragraph runs from the end of this anchor to the start of the next one. With no
        // later anchor, a length of -1 takes the rest of the text.
        QString paragraph =
            pages.mid(at.capturedEnd(), next.hasMatch() ? next.capturedStart() - at.capturedEnd() : -1);
        QStringList named;
        // Only the first filters span is read. Its <i> names are collected in order, then the span
        // is cut out so the check below sees only the prose around it.
        const QRegularExpressionMatch filters = span.match(paragraph);
        if (filters.hasMatch()) {
            for (auto it = name.globalMatch(filters.captured(1)); it.hasNext();)
                named << it.next().captured(1);
            paragraph.remove(filters.capturedStart(), filters.capturedLength());
        }
        QStringList actual;
        for (const CodeFilter& f : def.filters)
            actual << f.caption.simplified().remove(u' ').remove(u'：');
        EXPECT_EQ(named, actual);
        EXPECT_FALSE(paragraph.contains(QStringLiteral("筛选"))) << "filters are named only in the list";
    }
}

TEST_F(HelpTest, WindowShowsContentsSearchesAndGoesBackAndForward) {
    help::HelpWindow* w = help::showHelp();
    ASSERT_NE(w, nullptr);
    // Opened with no window key, the help starts on the contents page, and its tree has one
    // top-level item per page.
    EXPECT_EQ(w->browser()->source(), book.contentsUrl());
    EXPECT_EQ(w->contents()->topLevelItemCount(), book.pages().size());
    // Pictures resolve against the page, as the browser loads them.
    const QVariant image = w->browser()->loadResource(QTextDocument::ImageResource, QUrl("images/main.png"));
    EXPECT_TRUE(image.isValid());

    // Index 5 is the sixth page, the same chapter that sits sixth in the title list checked above;
    // its first child opens stock.html.
    QTreeWidgetItem* stock = w->contents()->topLevelItem(5);
    ASSERT_NE(stock, nullptr);
    EXPECT_EQ(stock->text(0), "仓库");
    Q_EMIT w->contents()->itemClicked(stock->child(0), 0);
    EXPECT_EQ(w->browser()->source().fileName(), "stock.html");
    w->browser()->backward();
    EXPECT_EQ(w->browser()->source(), book.contentsUrl());
    w->browser()->forward();
    EXPECT_EQ(w->browser()->source().fileName(), "stock.html");

    // A two-word query. The first hit must be labelled with the chapter it was found in.
    w->search("盘点 帐面");
    ASSERT_GE(w->hits()->count(), 1);
    EXPECT_TRUE(w->hits()->item(0)->text().startsWith("仓库")) << w->hits()->item(0)->text().toStdString();
    w->search("没有这个词");
    // A query with no matches still leaves exactly one item in the list, carrying the not-found
    // text, instead of an empty list.
    ASSERT_EQ(w->hits()->count(), 1);
    EXPECT_TRUE(w->hits()->item(0)->text().contains("没有找到"));

    // Asking again reuses the one window.
    EXPECT_EQ(help::showHelp("TFrmGoods"), w);
    EXPECT_EQ(w->browser()->source(), book.urlForWindow("TFrmGoods"));
}

class HelpKeyTest : public HelpTest {
protected:
    // Builds in dependency order: database, operator row, login, security connection, then the
    // context that holds references to data, login and dialogs, and last the window over that
    // context.
    MainWindow& mainWindow() {
        data = database.open();
        addOperator(data->cntRemote(), "0002", "张会计", "", {});
        login.SetLoginContext("0002", "张会计", "系统默认", "", "", "", "");
        security.setDatabaseConnection(data->connectionName());
        security.setLogin("0002", "张会计", "系统默认", "");
        context = std::make_unique<AppContext>(AppContext{*data, login, dialogs});
        window = std::make_unique<MainWindow>(*context, security);
        window->show();
        return *window;
    }
    void TearDown() override {
        HelpTest::TearDown();
        // The window is declared last, so it would also be destroyed first. Resetting it here ends
        // it while the database, context and security it uses are still alive.
        window.reset();
    }

    TestDatabase database{Engine::Sqlite};
    std::unique_ptr<DmData> data;
    LoginContext login;
    SecurityComponent security;
    RecordingDialogs dialogs;
    std::unique_ptr<AppContext> context;
    std::unique_ptr<MainWindow> window;
};

TEST_F(HelpKeyTest, F1OpensThePageOfTheWindowItIsPressedIn) {
    registerAllWindows();
    MainWindow& w = mainWindow();
    for (const char* caption : {"销售发货单", "货品资料", "销售收款单", "应收帐款初始化"}) {
        const NavEntry* entry = entryByCaption(QString::fromUtf8(caption));
        ASSERT_NE(entry, nullptr) << caption;
        ASSERT_TRUE(isWindowRegistered(entry->window)) << caption;
        // Runs the menu entry as a click would. The opened window is then found by its windowKey
        // property.
        w.run(*entry);
        QWidget* opened = nullptr;
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->isVisible() && top->property("windowKey").toString() == entry->window)
                opened = top;
        ASSERT_NE(opened, nullptr) << caption;
        // F1 goes to the focused child when there is one, so the key has to travel up to the
        // window as a real key press would.
        QWidget* target = opened->focusWidget() ? opened->focusWidget() : opened;
        QTest::keyClick(target, Qt::Key_F1);
        help::HelpWindow* help = visibleHelpWindow();
        // The help window is not closed inside the loop; later iterations expect the same shown
        // window to move to the next page.
        ASSERT_NE(help, nullptr) << caption;
        EXPECT_EQ(help->browser()->source(), book.urlForWindow(entry->window)) << caption;
        // Closed so the next entry's window is the only one of its kind left open.
        opened->close();
    }

    // F1 in the main window opens its page, the help menu the contents.
    QTest::keyClick(&w, Qt::Key_F1);
    EXPECT_EQ(visibleHelpWindow()->browser()->source(), book.urlForWindow("TFrmMain"));
    visibleHelpWindow()->close();
    // The menu caption is matched exactly as written, inner spaces included.
    w.menuAction("帮    助")->trigger();
    ASSERT_NE(visibleHelpWindow(), nullptr);
    EXPECT_EQ(visibleHelpWindow()->browser()->source(), book.contentsUrl());
    // None of the steps may have raised a dialog.
    EXPECT_TRUE(dialogs.messages().empty());
}

TEST_F(HelpKeyTest, WithoutTheManualTheHelpMenuSaysSo) {
    MainWindow& w = mainWindow();
    QTemporaryDir empty;
    // The folder is changed after the main window exists, so the check happens when the menu is
    // used, not at start-up.
    help::setHelpFolder(empty.path());
    w.menuAction("帮    助")->trigger();
    EXPECT_EQ(visibleHelpWindow(), nullptr);
    // Exactly one warning, and no help window is shown.
    ASSERT_EQ(dialogs.texts(Kind::Warning).size(), 1);
    EXPECT_TRUE(dialogs.texts(Kind::Warning)[0].contains("找不到使用手册"));
}

} // namespace
} // namespace qv::test
