/*
 * Builds spreadsheet files byte by byte for the import tests. XlsBook collects cell records in
 * cells_ and widens rows_ and columns_ as each cell goes in, so cells may be added in any order.
 * save then wraps those records, together with format, style and sheet records, in a compound file
 * holding one Workbook stream. The style and builtInStyle calls hand out the style index that
 * number and formula cells carry, so they must run before the cells that use that index are added.
 * writeRawXlsx zips hand-written XML parts into a minimal xlsx, and xlsxCell builds the cell
 * elements it is given.
 */
#include "sheet_builders.h"

#include <QFile>
#include <QtEndian>
#include <cstring>
#include <zip.h>

namespace qv::test {

namespace {

// Writes the low byte first, so 0x1234 becomes the bytes 34 12; every multi-byte field in the
// files below goes through this helper or put32.
void put16(QByteArray& out, quint16 v) {
    out.append(char(v & 0xFF)).append(char(v >> 8));
}
// The low 16 bits go first, then the high 16, which gives four little-endian bytes.
void put32(QByteArray& out, quint32 v) {
    put16(out, quint16(v & 0xFFFF));
    put16(out, quint16(v >> 16));
}
// Copies the eight bytes of the double in host byte order, with no conversion.
void putDouble(QByteArray& out, double v) {
    char bytes[8];
    std::memcpy(bytes, &v, 8);
    out.append(bytes, 8);
}

// Every record is its type, then the body length as 16 bits, then the body, so a record adds 4
// bytes to its body's size; save counts on that 4 when it works out offsets.
QByteArray record(quint16 type, const QByteArray& body) {
    QByteArray out;
    put16(out, type);
    put16(out, quint16(body.size()));
    return out + body;
}

// XLUnicodeString: a 16-bit length, then UTF-16 characters.
QByteArray unicodeString(const QString& s) {
    // The length counts UTF-16 code units, so a character outside the BMP counts as two; the byte
    // 1 that follows the length is written before the 16-bit characters.
    QByteArray out;
    put16(out, quint16(s.size()));
    out.append(char(1));
    for (QChar c : s)
        put16(out, c.unicode());
    return out;
}

// Callers pass 0x0005 for the workbook globals and 0x0010 for the sheet; the other fields are the
// same in both.
QByteArray bof(quint16 kind) {
    QByteArray body;
    put16(body, 0x0600);
    put16(body, kind);
    put16(body, 0x0DBB);
    put16(body, 0x07CC);
    put32(body, 0);
    put32(body, 0x06);
    return record(0x0809, body);
}

// The compound file: header, one FAT sector, one directory sector, the stream.
QByteArray compoundFile(QByteArray stream) {
    const quint32 end = 0xFFFFFFFE;
    const quint32 none = 0xFFFFFFFF;
    const qsizetype size = stream.size();
    // Pads the stream to whole 512-byte sectors, while size keeps the unpadded length for the
    // directory entry: a 4100-byte stream becomes 4608 bytes, which is 9 sectors.
    stream.append(QByteArray((512 - stream.size() % 512) % 512, '\0'));
    const quint32 sectors = quint32(stream.size() / 512);
    QByteArray header("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    header.append(QByteArray(16, '\0'));
    put16(header, 0x003E);
    put16(header, 0x0003);
    put16(header, 0xFFFE);
    put16(header, 9);
    put16(header, 6);
    header.append(QByteArray(6, '\0'));
    put32(header, 0);
    put32(header, 1);
    put32(header, 1);
    put32(header, 0);
    put32(header, 4096);
    put32(header, end);
    put32(header, 0);
    put32(header, end);
    put32(header, 0);
    put32(header, 0);
    // The header ends with 109 sector slots; one was written just above and the other 108 are
    // filled with none.
    for (int i = 1; i < 109; ++i)
        put32(header, none);
    // The layout is sector 0 for this FAT, sector 1 for the directory and sectors 2 onward for the
    // stream. Entry 0 marks the FAT sector, and entry 1 ends the directory's chain after one
    // sector.
    QByteArray fat;
    put32(fat, 0xFFFFFFFD);
    put32(fat, end);
    for (quint32 i = 0; i < sectors; ++i)
        put32(fat, i + 1 < sectors ? 3 + i : end);
    while (fat.size() < 512)
        put32(fat, none);
    // Each entry is 128 bytes: a 64-byte UTF-16 name, the name length in bytes counting a
    // terminator ("Workbook" gives 18), the type, left and right siblings set to none, the child,
    // zeros, the start sector and the byte size.
    auto entry = [](const QString& name, quint8 type, quint32 child, quint32 start, quint32 bytes) {
        QByteArray e;
        for (QChar c : name)
            put16(e, c.unicode());
        e.append(QByteArray(64 - e.size(), '\0'));
        put16(e, name.isEmpty() ? 0 : quint16((name.size() + 1) * 2));
        e.append(char(type)).append(char(1));
        put32(e, 0xFFFFFFFF);
        put32(e, 0xFFFFFFFF);
        put32(e, child);
        e.append(QByteArray(16 + 4 + 16, '\0'));
        put32(e, start);
        put32(e, bytes);
        put32(e, 0);
        return e;
    };
    // Four entries fill exactly one 512-byte directory sector. The root's child 1 is the Workbook
    // entry, which starts at sector 2 and records the unpadded stream size.
    QByteArray dir = entry("Root Entry", 5, 1, end, 0) + entry("Workbook", 2, none, 2, quint32(size)) +
                     entry(QString(), 0, none, 0, 0) + entry(QString(), 0, none, 0, 0);
    // This order matches the sector numbers used in the FAT above.
    return header + fat + dir + stream;
}

} // namespace

// The format's id is 163 plus the list size after the append, so the first custom format gets 164.
// That is the id save writes for formats_[0].
int XlsBook::style(const QString& formatCode) {
    formats_ << formatCode;
    return builtInStyle(163 + int(formats_.size()));
}

int XlsBook::builtInStyle(int id) {
    styles_ << id;
    // save writes a general style at index 0 ahead of styles_, so the first call returns 1 and the
    // second returns 2.
    return int(styles_.size()); // style 0 is the general one
}

// Row, column and style index, each as 16 bits; these are the first six bytes of every cell record
// below.
QByteArray XlsBook::cellHeader(int row, int column, int style) const {
    QByteArray body;
    put16(body, quint16(row));
    put16(body, quint16(column));
    put16(body, quint16(style));
    return body;
}

// Text cells always use style 0. Like every cell method here, it widens rows_ and columns_ so that
// the dimensions record in save covers the cell.
void XlsBook::text(int row, int column, const QString& value) {
    cells_ += record(0x0204, cellHeader(row, column, 0) + unicodeString(value));
    rows_ = std::max(rows_, row + 1);
    columns_ = std::max(columns_, column + 1);
}

void XlsBook::number(int row, int column, double value, int style) {
    QByteArray body = cellHeader(row, column, style);
    putDouble(body, value);
    cells_ += record(0x0203, body);
    rows_ = std::max(rows_, row + 1);
    columns_ = std::max(columns_, column + 1);
}

void XlsBook::error(int row, int column, quint8 code) {
    QByteArray body = cellHeader(row, column, 0);
    body.append(char(code)).append(char(1));
    cells_ += record(0x0205, body);
    rows_ = std::max(rows_, row + 1);
    columns_ = std::max(columns_, column + 1);
}

namespace {
// A formula's tokens: the integer constant 1 (its result is what the cell caches).
QByteArray formulaTail(QByteArray body) {
    // The 3 is the token length in bytes: one token byte plus the 16-bit constant that follows it.
    put16(body, 0);
    put32(body, 0);
    put16(body, 3);
    body.append(char(0x1E));
    put16(body, 1);
    return body;
}
} // namespace

// Unlike formulaNumber, the eight cached-result bytes here are not a double. They carry the error
// code in a fixed pattern, and formulaText uses the same shape for its own result.
void XlsBook::formulaError(int row, int column, quint8 code) {
    QByteArray body = cellHeader(row, column, 0);
    body.append(char(2)).append(char(0)).append(char(code)).append(QByteArray(3, '\0'));
    put16(body, 0xFFFF);
    cells_ += record(0x0006, formulaTail(body));
    rows_ = std::max(rows_, row + 1);
    columns_ = std::max(columns_, column + 1);
}

void XlsBook::formulaNumber(int row, int column, double value, int style) {
    QByteArray body = cellHeader(row, column, style);
    putDouble(body, value);
    cells_ += record(0x0006, formulaTail(body));
    rows_ = std::max(rows_, row + 1);
    columns_ = std::max(columns_, column + 1);
}

void XlsBook::formulaText(int row, int column, const QString& value) {
    QByteArray body = cellHeader(row, column, 0);
    body.append(QByteArray(6, '\0'));
    put16(body, 0xFFFF);
    cells_ += record(0x0006, formulaTail(body));
    // The formula's text result goes in a separate record written right after the formula record.
    cells_ += record(0x0207, unicodeString(value));
    rows_ = std::max(rows_, row + 1);
    columns_ = std::max(columns_, column + 1);
}

bool XlsBook::save(const QString& path) const {
    QByteArray globals = bof(0x0005);
    QByteArray body;
    put16(body, 0x04B0);
    globals += record(0x0042, body);
    body.clear();
    // Writes 1 or 0 from date1904_, so the reader can pick the date system used for number cells.
    put16(body, date1904_ ? 1 : 0);
    globals += record(0x0022, body);
    // One record per custom format, with id 164+i to match the ids style handed out.
    for (int i = 0; i < formats_.size(); ++i) {
        body.clear();
        put16(body, quint16(164 + i));
        globals += record(0x041E, body + unicodeString(formats_[i]));
    }
    // The <= writes styles_.size()+1 records: the general style at index 0, then one per entry.
    // With two styles registered, three records are written.
    for (int i = 0; i <= styles_.size(); ++i) {
        body.clear();
        put16(body, 0);
        put16(body, quint16(i == 0 ? 0 : styles_[i - 1]));
        put16(body, 0);
        body.append(QByteArray(14, '\0'));
        globals += record(0x00E0, body);
    }
    // A stream under 4096 bytes would belong in the mini stream; a record no
    // reader acts on fills it.
    const QString name = QStringLiteral("数据");
    QByteArray sheetName;
    // Sheet name as a one-byte character count, a flag byte 1, then each character low byte first.
    sheetName.append(char(name.size())).append(char(1));
    for (QChar c : name)
        sheetName.append(char(c.unicode() & 0xFF)).append(char(c.unicode() >> 8));
    // The sheet-entry record's full size: a 4-byte record header, a 4-byte stream offset, 2 flag
    // bytes and the name.
    const qsizetype boundsheetSize = 4 + 4 + 2 + sheetName.size();
    QByteArray sheet = bof(0x0010);
    body.clear();
    put32(body, 0);
    put32(body, quint32(rows_));
    put16(body, 0);
    put16(body, quint16(columns_));
    put16(body, 0);
    sheet += record(0x0200, body) + cells_ + record(0x000A, {});
    // The offset where the sheet would begin: the globals, the sheet-entry record and the 4-byte
    // end record that follows it.
    const qsizetype before = globals.size() + boundsheetSize + 4;
    // Each filler record costs 4 header bytes plus its body. If before plus the sheet comes to
    // 3000 bytes, fill is 1096, one record with a 1092-byte body is added, and fill drops to 0.
    // When fill is 4 or less, an empty record is added, which can overshoot by up to 3 bytes.
    qsizetype fill = 4096 - before - sheet.size();
    while (fill > 0) {
        const qsizetype chunk = std::min<qsizetype>(fill - 4 > 0 ? fill - 4 : 0, 8000);
        globals += record(0x00EF, QByteArray(chunk, '\0'));
        fill -= chunk + 4;
    }
    body.clear();
    // The sheet's offset is taken after the padding, because the filler records sit in globals
    // ahead of the sheet.
    put32(body, quint32(globals.size() + boundsheetSize + 4));
    body.append(char(0)).append(char(0));
    globals += record(0x0085, body + sheetName) + record(0x000A, {});
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // Reports success only when some bytes were written; a failed open returns false before this.
    return file.write(compoundFile(globals + sheet)) > 0;
}

QString xlsxCell(const QString& ref, const QString& attributes, const QString& content) {
    // The attributes get a leading space only when there are any, so an empty string gives <c
    // r="A1">.
    return QStringLiteral("<c r=\"%1\"%2>%3</c>")
        .arg(ref, attributes.isEmpty() ? QString() : " " + attributes, content);
}

bool writeRawXlsx(const QString& path, const QString& cells, const QStringList& numberFormats,
                  bool date1904) {
    const QString ns = QStringLiteral("xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"");
    const QString rel = QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships");
    QString formats;
    QString xfs = QStringLiteral("<xf numFmtId=\"0\"/>");
    for (int i = 0; i < numberFormats.size(); ++i) {
        // An entry that starts with kBuiltInFormat adds only an xf with the id after the prefix,
        // and no numFmt. Because i counts every entry, entry i is always cell style index i+1, and
        // custom ids can skip numbers.
        if (numberFormats[i].startsWith(kBuiltInFormat)) {
            xfs += QStringLiteral("<xf numFmtId=\"%1\" applyNumberFormat=\"1\"/>")
                       .arg(numberFormats[i].mid(kBuiltInFormat.size()).toInt());
            continue;
        }
        QString code = numberFormats[i];
        // The & is replaced first so that the ampersands of the entities added next are not
        // escaped again.
        code.replace('&', "&amp;").replace('"', "&quot;").replace('<', "&lt;");
        formats += QStringLiteral("<numFmt numFmtId=\"%1\" formatCode=\"%2\"/>").arg(164 + i).arg(code);
        xfs += QStringLiteral("<xf numFmtId=\"%1\" applyNumberFormat=\"1\"/>").arg(164 + i);
    }
    const QList<std::pair<QString, QString>> parts = {
        {"[Content_Types].xml",
         "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"/>"},
        {"xl/workbook.xml",
         QStringLiteral("<workbook %1 xmlns:r=\"%2\"><workbookPr%3/><sheets>"
                        "<sheet name=\"数据\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>")
             .arg(ns, rel, date1904 ? " date1904=\"1\"" : "")},
        {"xl/_rels/workbook.xml.rels",
         QStringLiteral(
             "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
             "<Relationship Id=\"rId1\" Type=\"%1/worksheet\" Target=\"worksheets/sheet1.xml\"/>"
             "<Relationship Id=\"rId2\" Type=\"%1/styles\" Target=\"styles.xml\"/></Relationships>")
             .arg(rel)},
        {"xl/styles.xml",
         QStringLiteral("<styleSheet %1><numFmts>%2</numFmts><cellXfs>%3</cellXfs></styleSheet>")
             .arg(ns, formats, xfs)},
        {"xl/worksheets/sheet1.xml",
         QStringLiteral("<worksheet %1><sheetData>%2</sheetData></worksheet>").arg(ns, cells)},
    };
    // Opens a new zip through minizip, creating the file.
    zipFile zip = zipOpen64(QFile::encodeName(path).constData(), APPEND_STATUS_CREATE);
    if (!zip)
        return false;
    bool ok = true;
    for (const auto& [name, text] : parts) {
        const QByteArray bytes = text.toUtf8();
        zip_fileinfo info = {};
        // Once ok is false, the && skips every later zip call, but the loop still runs to its end.
        ok = ok && zipOpenNewFileInZip64(zip, name.toUtf8().constData(), &info, nullptr, 0, nullptr, 0,
                                         nullptr, Z_DEFLATED, Z_DEFAULT_COMPRESSION, 0) == ZIP_OK;
        ok = ok && zipWriteInFileInZip(zip, bytes.constData(), unsigned(bytes.size())) == ZIP_OK;
        ok = ok && zipCloseFileInZip(zip) == ZIP_OK;
    }
    // The archive is closed whether or not a part failed, and both results must succeed.
    return zipClose(zip, nullptr) == ZIP_OK && ok;
}

} // namespace qv::test
