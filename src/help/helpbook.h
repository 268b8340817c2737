#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

namespace qv::help {

// The user manual: HTML pages in a folder (help/ beside the program), the
// contents page index.html listing the chapters in order. A window's place
// in the manual is an anchor named after its window key
// (<a id="TFrmXSFHBill">) on the page that explains it.

// Where the manual lives: the folder set by setHelpFolder (tests), else
// "help" in the program folder, else "help" beside the executable.
QString helpFolder();
void setHelpFolder(const QString& folder);

inline constexpr const char* kContentsPage = "index.html";

struct HelpSection {
    QString anchor;
    QString title;
};

struct HelpPage {
    QString file; // name inside the folder, e.g. "sales.html"
    QString title;
    QList<HelpSection> sections; // the <h2 id="..."> headings, in order
    QStringList anchors;         // every id and name on the page
    QStringList links;           // href values
    QStringList pictures;        // img src values
    QString text;                // the page as plain text, for searching
};

struct SearchHit {
    QString file;
    QString title;
    QString excerpt;
};

class HelpBook {
public:
    explicit HelpBook(const QString& folder = helpFolder());

    bool isValid() const { return !pages_.isEmpty(); }
    const QString& folder() const { return folder_; }
    // The contents page first, then the chapters in the order it links them,
    // then any other page of the folder.
    const QList<HelpPage>& pages() const { return pages_; }
    const HelpPage* page(const QString& file) const;

    QUrl urlOf(const QString& file, const QString& anchor = {}) const;
    QUrl contentsUrl() const { return urlOf(QString::fromLatin1(kContentsPage)); }
    // The page and anchor of a window key; an empty URL when no page has it.
    QUrl urlForWindow(const QString& key) const;

    // Pages whose text holds every word of the query (blank-separated, case
    // ignored), in contents order, with the text around the first word.
    QList<SearchHit> search(const QString& query) const;

    // Links to pages or anchors that do not exist and pictures that are not
    // there, each as "page: target". External links (http:, mailto:) are not
    // followed.
    QStringList brokenLinks() const;

private:
    QString folder_;
    QList<HelpPage> pages_;
};

} // namespace qv::help
