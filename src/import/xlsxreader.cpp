/*
 * Reads an .xlsx package into a SheetCollector by streaming its zip entries through
 * QXmlStreamReader. locateParts finds the data sheet, the shared strings and the styles from
 * workbook.xml and its relationships. cellFormats turns the styles into one number format per cell
 * style. readXlsx then streams the sheet row by row: cells that refer to shared strings are queued
 * as Pending and filled in by a single later pass over the shared strings. Merged cells are
 * rejected once the whole sheet has been read.
 */
#include "import/sheetfile.h"

#include "import/numberformat.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QIODevice>
#include <QRegularExpression>
#include <QSet>
#include <QXmlStreamReader>
#include <algorithm>
#include <unzip.h>

namespace qv::import {

namespace {

QString notAWorkbook(const QString& path) {
    return QStringLiteral("文件%1不是有效的Excel工作簿，无法读取。").arg(QFileInfo(path).fileName());
}

// The package, opened with the minizip that the .xlsx writer already brings
// into the program (a second zip library exporting the same C names would
// take over the writer's calls).
class Package {
public:
    // A failed open leaves zip_ null, which ok() reports.
    explicit Package(const QString& path) : zip_(unzOpen64(QFile::encodeName(path).constData())) {}
    ~Package() {
        if (zip_)
            unzClose(zip_);
    }
    // Copies are forbidden because each copy's destructor would close the same handle.
    Package(const Package&) = delete;
    Package& operator=(const Package&) = delete;
    bool ok() const { return zip_ != nullptr; }
    unzFile handle() const { return zip_; }

private:
    unzFile zip_;
};

// One entry of the package as a stream: a large sheet is inflated piece by
// piece as the reader asks for it, never held whole. One entry of a package
// is open at a time.
class EntryDevice : public QIODevice {
public:
    EntryDevice(const Package& package, const QString& name) : zip_(package.handle()) {
        // The name is looked up ignoring case; if the lookup or the open fails, the device stays
        // closed and entryOpen() is false.
        if (unzLocateFile(zip_, name.toUtf8().constData(), 2) != UNZ_OK) // 2: any case
            return;
        if (unzOpenCurrentFile(zip_) != UNZ_OK)
            return;
        entryOpen_ = true;
        QIODevice::open(QIODevice::ReadOnly);
    }
    ~EntryDevice() override {
        if (entryOpen_)
            unzCloseCurrentFile(zip_);
    }
    bool isSequential() const override { return true; }
    bool entryOpen() const { return entryOpen_; }

protected:
    qint64 readData(char* data, qint64 maxSize) override {
        // Each read asks for at most 1 MiB, which keeps the length within minizip's unsigned
        // count. A negative result from minizip becomes -1, which the XML reader sees as an error.
        const int n = unzReadCurrentFile(zip_, data, unsigned(std::min<qint64>(maxSize, 1 << 20)));
        return n < 0 ? -1 : n;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    unzFile zip_;
    bool entryOpen_ = false;
};

class Entry {
public:
    Entry(const Package& package, const QString& name) : device_(package, name) {
        if (device_.entryOpen())
            xml.setDevice(&device_);
    }
    bool ok() const { return device_.entryOpen(); }
    QXmlStreamReader xml;

private:
    EntryDevice device_;
};

QString attribute(const QXmlStreamReader& xml, QStringView name) {
    for (const QXmlStreamAttribute& a : xml.attributes())
        if (a.name() == name)
            return a.value().toString();
    return {};
}

// "xl/" + a target of workbook.xml.rels, which may also be absolute.
QString partPath(const QString& target) {
    // "worksheets/sheet1.xml" becomes "xl/worksheets/sheet1.xml", and "/xl/worksheets/sheet1.xml"
    // becomes "xl/worksheets/sheet1.xml".
    if (target.startsWith(u'/'))
        return target.mid(1);
    return QStringLiteral("xl/") + target;
}

// The text of an <si> or <is> element: its <t> and the <t> of its runs, but
// not the phonetic guide (<rPh>).
QString richText(QXmlStreamReader& xml) {
    // Called with the reader on the start element; reading stops at the end tag of the same name.
    const QString end = xml.name().toString();
    QString text;
    int phonetic = 0;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            // A counter rather than a flag, so nested rPh elements still end at the right depth.
            // For example, <si><r><t>ab</t></r><rPh><t>x</t></rPh></si> gives "ab".
            if (xml.name() == u"rPh")
                ++phonetic;
            else if (xml.name() == u"t" && phonetic == 0)
                text += xml.readElementText(QXmlStreamReader::IncludeChildElements);
        } else if (xml.isEndElement()) {
            if (xml.name() == u"rPh")
                --phonetic;
            else if (xml.name() == end)
                break;
        }
    }
    return text;
}

int columnIndex(const QString& ref) {
    int index = 0;
    for (QChar c : ref) {
        if (!c.isLetter())
            break;
        // Letters are read as base-26 digits: "AB12" gives 1*26+2 = 28, so the index is 27, and
        // "A1" gives 0. Non-letters end the scan.
        index = index * 26 + (c.toUpper().unicode() - u'A' + 1);
    }
    return index - 1;
}

int rowOfRef(const QString& ref) {
    static const QRegularExpression digits(QStringLiteral("(\\d+)$"));
    const auto m = digits.match(ref);
    // "D250" gives 250; a reference with no trailing digits gives 0.
    return m.hasMatch() ? m.captured(1).toInt() : 0;
}

struct Workbook {
    QString sheet;
    QString sharedStrings;
    QString styles;
    bool date1904 = false;
};

// Returns the package paths of the data sheet, the shared strings and the styles, plus the 1904
// date flag. A missing workbook.xml or relationships entry means the file is not a workbook.
Workbook locateParts(const Package& zip, const QString& path) {
    QString firstId;
    QString otherId;
    bool date1904 = false;
    {
        Entry book(zip, QStringLiteral("xl/workbook.xml"));
        if (!book.ok())
            throw ImportError(notAWorkbook(path));
        while (!book.xml.atEnd()) {
            book.xml.readNext();
            if (book.xml.isStartElement() && book.xml.name() == u"workbookPr") {
                const QString flag = attribute(book.xml, u"date1904");
                // The flag counts as set when it is "1" or "true" in any case.
                date1904 = flag == u"1" || flag.compare(u"true", Qt::CaseInsensitive) == 0;
            }
            if (!book.xml.isStartElement() || book.xml.name() != u"sheet")
                continue;
            QString id;
            for (const QXmlStreamAttribute& a : book.xml.attributes())
                if (a.name() == u"id")
                    id = a.value().toString();
            // The template's notes sheet is never the data.
            if (attribute(book.xml, u"name") == u"说明") {
                if (otherId.isEmpty())
                    otherId = id;
            } else if (firstId.isEmpty()) {
                firstId = id;
            }
        }
    }
    if (firstId.isEmpty())
        firstId = otherId;
    // The conventional paths stand in for the shared strings and styles when the relationships do
    // not name them.
    Workbook parts{QString(), QStringLiteral("xl/sharedStrings.xml"), QStringLiteral("xl/styles.xml"),
                   date1904};
    Entry rels(zip, QStringLiteral("xl/_rels/workbook.xml.rels"));
    if (!rels.ok())
        throw ImportError(notAWorkbook(path));
    while (!rels.xml.atEnd()) {
        rels.xml.readNext();
        if (!rels.xml.isStartElement() || rels.xml.name() != u"Relationship")
            continue;
        const QString type = attribute(rels.xml, u"Type");
        const QString target = partPath(attribute(rels.xml, u"Target"));
        // The relationship whose Id is the chosen sheet's id gives the sheet path. The type
        // suffixes pick out the shared strings and the styles.
        if (attribute(rels.xml, u"Id") == firstId)
            parts.sheet = target;
        else if (type.endsWith(u"/sharedStrings"))
            parts.sharedStrings = target;
        else if (type.endsWith(u"/styles"))
            parts.styles = target;
    }
    // When no relationship matches, there is no sheet to read.
    if (parts.sheet.isEmpty())
        throw ImportError(QStringLiteral("工作簿中没有工作表。"));
    return parts;
}

// The number format of every cell style.
QList<NumberFormat> cellFormats(const Package& zip, const QString& name) {
    // A missing styles entry gives an empty list, and formats.value(style) then yields a default
    // format for every cell.
    QList<NumberFormat> styles;
    Entry entry(zip, name);
    if (!entry.ok())
        return styles;
    QHash<int, QString> codes;
    bool inCellXfs = false;
    QXmlStreamReader& xml = entry.xml;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            if (xml.name() == u"numFmt")
                codes.insert(attribute(xml, u"numFmtId").toInt(), attribute(xml, u"formatCode"));
            else if (xml.name() == u"cellXfs")
                inCellXfs = true;
            else if (inCellXfs && xml.name() == u"xf") {
                const int id = attribute(xml, u"numFmtId").toInt();
                // The n-th xf inside cellXfs is style n, matching a cell's s attribute. xf entries
                // outside cellXfs are ignored.
                styles << NumberFormat::builtIn(id, codes.value(id));
            }
        } else if (xml.isEndElement() && xml.name() == u"cellXfs") {
            inCellXfs = false;
        }
    }
    return styles;
}

// A shared string the sheet refers to, filled in after the sheet was read.
struct Pending {
    // Index into out.rows(); it stays -1 until the cell's row has been added.
    qsizetype row;
    int column;
    int index;
};

} // namespace

void readXlsx(const QString& path, SheetCollector& out) {
    Package zip(path);
    if (!zip.ok())
        throw ImportError(notAWorkbook(path));
    const Workbook parts = locateParts(zip, path);
    const QList<NumberFormat> formats = cellFormats(zip, parts.styles);

    QList<Pending> pending;
    QStringList merged;
    {
        // The sheet entry is closed at the end of this scope, before the shared strings entry
        // opens.
        Entry sheet(zip, parts.sheet);
        if (!sheet.ok())
            throw ImportError(notAWorkbook(path));
        QXmlStreamReader& xml = sheet.xml;
        qint64 expectedRows = 0;
        int rowNumber = 0;
        SheetRow row;
        QStringList& cells = row.cells;
        bool inRow = false;
        auto finishRow = [&] {
            const qsizetype before = out.rows().size();
            // Pending entries still at -1 belong to the row being finished.
            const bool hasPending = !pending.isEmpty() && pending.last().row == -1;
            row.number = rowNumber;
            // The collector is told whether the row still waits for shared strings.
            out.add(row, hasPending);
            if (hasPending) {
                // All trailing -1 entries get the index the row took in out.rows().
                for (qsizetype i = pending.size() - 1; i >= 0 && pending[i].row == -1; --i)
                    pending[i].row = before;
            }
            if (rowNumber % 1000 == 0)
                out.report(rowNumber, expectedRows);
        };
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isStartElement()) {
                const QStringView name = xml.name();
                if (name == u"dimension") {
                    // For ref "A1:D250" the last part is "D250", so 250 rows are expected. A
                    // single "A1" gives 1.
                    expectedRows = rowOfRef(attribute(xml, u"ref").section(u':', -1));
                } else if (name == u"row") {
                    const int r = attribute(xml, u"r").toInt();
                    // A row without r follows the previous one.
                    rowNumber = r > 0 ? r : rowNumber + 1;
                    // The row object is reused, so its cells, shown texts and faults are cleared
                    // for each new row.
                    cells.clear();
                    row.shown.clear();
                    row.faults.clear();
                    inRow = true;
                } else if (name == u"c" && inRow) {
                    const QString ref = attribute(xml, u"r");
                    // A cell without a reference takes the next column after the cells so far.
                    const int column = ref.isEmpty() ? int(cells.size()) : columnIndex(ref);
                    const QString type = attribute(xml, u"t");
                    const int style = attribute(xml, u"s").toInt();
                    QString value;
                    QString inlineText;
                    bool hasInline = false;
                    bool hasValue = false;
                    bool hasFormula = false;
                    // All children are read up to </c> before anything is stored, so the type can
                    // be decided from the whole cell.
                    while (!xml.atEnd()) {
                        xml.readNext();
                        if (xml.isStartElement()) {
                            if (xml.name() == u"v") {
                                value = xml.readElementText();
                                hasValue = true;
                            } else if (xml.name() == u"f") {
                                hasFormula = true;
                                xml.skipCurrentElement();
                            } else if (xml.name() == u"is") {
                                inlineText = richText(xml);
                                hasInline = true;
                            } else
                                xml.skipCurrentElement();
                        } else if (xml.isEndElement() && xml.name() == u"c") {
                            break;
                        }
                    }
                    // Columns outside Excel's range A..XFD are dropped after their element has
                    // been consumed.
                    if (column < 0 || column > 16383)
                        continue;
                    // Skipped columns are padded with empty strings, so cells[column] always
                    // exists.
                    while (cells.size() <= column)
                        cells << QString();
                    if (type == u"s") {
                        bool ok = false;
                        const int index = value.toInt(&ok);
                        // A shared-string index that is not a number is dropped, and the cell
                        // stays empty.
                        if (ok)
                            pending.append({-1, column, index});
                    } else if (type == u"inlineStr" || hasInline) {
                        cells[column] = inlineText;
                    } else if (hasFormula && !hasValue) {
                        // Written by a program that leaves the computing to the
                        // spreadsheet: blank here would pass for a value.
                        row.faults.insert(column, uncomputedFormulaFault());
                    } else if (type == u"e") {
                        cells[column] = value;
                        row.faults.insert(column, errorValueFault(value));
                    } else if (type == u"str") {
                        cells[column] = value;
                    } else if (type == u"b") {
                        // Only "1" counts as TRUE.
                        cells[column] = value == u"1" ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
                    } else if (!value.isEmpty()) {
                        bool ok = false;
                        const double number = value.toDouble(&ok);
                        if (ok)
                            putNumberCell(row, column, number, formats.value(style), parts.date1904);
                        else
                            cells[column] = value;
                    }
                } else if (name == u"mergeCell") {
                    merged << attribute(xml, u"ref");
                }
            } else if (xml.isEndElement() && xml.name() == u"row") {
                inRow = false;
                finishRow();
            }
        }
        // An XML error, including a failed inflate, means the file is unreadable.
        if (xml.hasError())
            throw ImportError(notAWorkbook(path));
    }
    if (!merged.isEmpty())
        throw ImportError(
            QStringLiteral("工作表中有合并单元格（%1），请取消合并、每个单元格填上自己的值后再导入。")
                .arg(merged.mid(0, 3).join(QStringLiteral("、"))));
    // With no shared-string cells, the strings entry is never opened.
    if (pending.isEmpty())
        return;

    // Only the strings the kept rows use are held.
    QSet<int> wanted;
    for (const Pending& p : pending)
        wanted.insert(p.index);
    QHash<int, QString> strings;
    Entry shared(zip, parts.sharedStrings);
    // The sheet refers to shared strings, so a missing entry makes the file unreadable.
    if (!shared.ok())
        throw ImportError(notAWorkbook(path));
    int index = 0;
    while (!shared.xml.atEnd()) {
        shared.xml.readNext();
        if (shared.xml.isStartElement() && shared.xml.name() == u"si") {
            const QString text = richText(shared.xml);
            if (wanted.contains(index))
                strings.insert(index, text);
            // Every si advances the index, including ones that are not wanted, so indexes match
            // the sheet's references.
            ++index;
        }
    }
    QList<SheetRow>& rows = out.rows();
    for (const Pending& p : pending)
        if (p.row >= 0 && p.row < rows.size())
            rows[p.row].cells[p.column] = strings.value(p.index);
}

} // namespace qv::import
