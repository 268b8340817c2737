#pragma once

#include "help/helpbook.h"

#include <QWidget>

class QLineEdit;
class QListWidget;
class QTabWidget;
class QTextBrowser;
class QTreeWidget;

namespace qv::help {

// "使用手册": the contents tree and a full-text search on the left, the page
// on the right, with back and forward as in a web browser.
class HelpWindow : public QWidget {
public:
    explicit HelpWindow(QWidget* parent = nullptr);

    void showUrl(const QUrl& url);
    void search(const QString& words);

    QTextBrowser* browser() const { return browser_; }
    QTreeWidget* contents() const { return contents_; }
    QListWidget* hits() const { return hits_; }
    const HelpBook& book() const { return book_; }

private:
    void fillContents();
    void openHit(int row);

    HelpBook book_;
    QTabWidget* tabs_ = nullptr;
    QTreeWidget* contents_ = nullptr;
    QLineEdit* query_ = nullptr;
    QListWidget* hits_ = nullptr;
    QTextBrowser* browser_ = nullptr;
};

// The one help window of the program, created on first use, raised and
// showing the page of the window key (the contents page when the key has no
// page of its own, or is empty). nullptr when the manual is not installed;
// missingManualText() says so to the operator.
HelpWindow* showHelp(const QString& windowKey = {});
QString missingManualText();

// The window key of a window: what openWindow() recorded on it, else its
// object name. Empty for windows of no key.
QString windowKeyOf(const QWidget* window);

// F1 anywhere in the program opens the page of the window it was pressed in.
void installHelpKey();

} // namespace qv::help
