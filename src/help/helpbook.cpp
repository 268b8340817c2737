/*
 * Loads a folder of HTML help pages into HelpPage records and answers page lookups, window-anchor
 * URLs, word searches and link checks. The folder is the override set through setHelpFolder, if
 * any. Otherwise it is a help folder beside the program, when that folder holds the contents page,
 * and failing that the help folder under the installed files. HelpBook reads the contents page
 * first, then the pages it links to in link order, then any other .html files in name order.
 * Regular expressions pull each page's title, h2 sections, id/name anchors, links and images, and
 * QTextDocument supplies plain text for searching.
 */
#include "help/helpbook.h"

#include "core/fileutils.h"
#include "core/programfolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTextDocument>

namespace qv::help {

namespace {

// A function-local static keeps the override for the life of the program; an empty value means no
// override is set.
QString& folderOverride() {
    static QString folder;
    return folder;
}

// Collects capture group 1 of every match, in document order.
QStringList captures(const QString& html, const QRegularExpression& re) {
    QStringList found;
    for (auto it = re.globalMatch(html); it.hasNext();)
        found << it.next().captured(1);
    return found;
}

QString plainText(const QString& html) {
    QTextDocument document;
    document.setHtml(html);
    return document.toPlainText();
}

HelpPage readPage(const QString& folder, const QString& file) {
    HelpPage page;
    page.file = file;
    QFile f(QDir(folder).filePath(file));
    // A file that cannot be opened still gives a page, with only file set and everything else
    // empty.
    if (!f.open(QIODevice::ReadOnly))
        return page;
    const QString html = QString::fromUtf8(f.readAll());
    static const QRegularExpression title(QStringLiteral("<title>(.*?)</title>"),
                                          QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression section(QStringLiteral("<h2 id=\"([^\"]+)\"[^>]*>(.*?)</h2>"),
                                            QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression anchor(QStringLiteral("\\s(?:id|name)=\"([^\"]+)\""));
    static const QRegularExpression link(QStringLiteral("<a\\s[^>]*href=\"([^\"]+)\""));
    static const QRegularExpression picture(QStringLiteral("<img\\s[^>]*src=\"([^\"]+)\""));
    static const QRegularExpression tags(QStringLiteral("<[^>]*>"));
    const auto t = title.match(html);
    // Without a title tag, the page is titled by its file name.
    page.title = t.hasMatch() ? t.captured(1).trimmed() : file;
    for (auto it = section.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        // Tags are stripped from the heading, so <h2 id="a">Intro <b>x</b></h2> becomes the
        // section ("a", "Intro x").
        page.sections.append({m.captured(1), QString(m.captured(2)).remove(tags).trimmed()});
    }
    page.anchors = captures(html, anchor);
    page.links = captures(html, link);
    page.pictures = captures(html, picture);
    page.text = plainText(html);
    return page;
}

} // namespace

QString helpFolder() {
    if (!folderOverride().isEmpty())
        return folderOverride();
    const QString inProgramFolder = GetAppPath() + QStringLiteral("help");
    if (QFileInfo::exists(inProgramFolder + u'/' + QLatin1String(kContentsPage)))
        return inProgramFolder;
    return installedFilesFolder() + QStringLiteral("/help");
}

void setHelpFolder(const QString& folder) {
    folderOverride() = folder;
}

HelpBook::HelpBook(const QString& folder) : folder_(folder) {
    const QString contents = QString::fromLatin1(kContentsPage);
    // Without a contents page the book stays empty, and every lookup then finds nothing.
    if (!QFileInfo::exists(QDir(folder).filePath(contents)))
        return;
    pages_.append(readPage(folder, contents));
    QStringList order;
    for (const QString& link : pages_.first().links) {
        // The part before # is kept, so a.html#top gives a.html. A same-page link such as #top
        // gives an empty name, which fails the .html test.
        const QString file = link.section(u'#', 0, 0);
        if (file.endsWith(QLatin1String(".html")) && file != contents && !order.contains(file))
            order << file;
    }
    for (const QString& file : QDir(folder).entryList({QStringLiteral("*.html")}, QDir::Files, QDir::Name))
        if (file != contents && !order.contains(file))
            order << file;
    // A linked file may not exist, so each name is checked before it is read.
    for (const QString& file : std::as_const(order))
        if (QFileInfo::exists(QDir(folder).filePath(file)))
            pages_.append(readPage(folder, file));
}

// This is a linear scan by file name. The pointer stays valid only while pages_ is not changed.
const HelpPage* HelpBook::page(const QString& file) const {
    for (const HelpPage& p : pages_)
        if (p.file == file)
            return &p;
    return nullptr;
}

QUrl HelpBook::urlOf(const QString& file, const QString& anchor) const {
    QUrl url = QUrl::fromLocalFile(QDir(folder_).filePath(file));
    if (!anchor.isEmpty())
        url.setFragment(anchor);
    return url;
}

// The first page, in reading order, that holds the key as an anchor wins.
QUrl HelpBook::urlForWindow(const QString& key) const {
    if (key.isEmpty())
        return {};
    for (const HelpPage& p : pages_)
        if (p.anchors.contains(key))
            return urlOf(p.file, key);
    return {};
}

QList<SearchHit> HelpBook::search(const QString& query) const {
    const QStringList words = query.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    QList<SearchHit> hits;
    if (words.isEmpty())
        return hits;
    for (const HelpPage& p : pages_) {
        bool all = true;
        // Every word must occur in the page text, ignoring case; the order of the words does not
        // matter.
        for (const QString& w : words)
            all = all && p.text.contains(w, Qt::CaseInsensitive);
        if (!all)
            continue;
        // The excerpt starts 20 characters before the first word's first match and is 60
        // characters long. A match at 50 gives characters 30 to 89, with … put in front because it
        // does not start at 0.
        const qsizetype at = p.text.indexOf(words.first(), 0, Qt::CaseInsensitive);
        const qsizetype from = qMax<qsizetype>(0, at - 20);
        QString excerpt = p.text.mid(from, 60).simplified();
        if (from > 0)
            excerpt.prepend(QStringLiteral("…"));
        hits.append({p.file, p.title, excerpt + QStringLiteral("…")});
    }
    return hits;
}

QStringList HelpBook::brokenLinks() const {
    QStringList broken;
    for (const HelpPage& p : pages_) {
        for (const QString& link : p.links) {
            if (link.contains(u':'))
                continue; // http:, mailto:
            const QString file = link.section(u'#', 0, 0);
            const QString anchor = link.section(u'#', 1);
            // A link with no file part points at an anchor on the same page.
            const HelpPage* target = file.isEmpty() ? &p : page(file);
            if (!target || (!anchor.isEmpty() && !target->anchors.contains(anchor)))
                broken << p.file + QStringLiteral(": ") + link;
        }
        for (const QString& picture : p.pictures)
            if (!QFileInfo::exists(QDir(folder_).filePath(picture)))
                broken << p.file + QStringLiteral(": ") + picture;
    }
    return broken;
}

} // namespace qv::help
