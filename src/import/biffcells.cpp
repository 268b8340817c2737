/*
 * Reads one worksheet of a BIFF8 .xls file straight from its bytes. CompoundFile walks the OLE
 * container's sector tables to pull out the workbook stream, and Records cuts that stream into
 * type-length-body records. readBiffSheet reads the global records first, learning the date
 * system, the number format codes, the cell styles and where the wanted sheet starts. It then
 * reads that sheet's records into BiffSheet::cells. All byte readers are little-endian and return
 * 0 for a read past the end, so truncated input yields zeros rather than out-of-range reads.
 */
#include "import/biffcells.h"

#include <QFile>
#include <QSet>
#include <cstring>

namespace qv::import {

namespace {

quint8 u8(const QByteArray& b, qsizetype at) {
    return at >= 0 && at < b.size() ? quint8(b[at]) : 0;
}

quint16 u16(const QByteArray& b, qsizetype at) {
    if (at < 0 || at + 2 > b.size())
        return 0;
    return quint16(quint8(b[at]) | (quint8(b[at + 1]) << 8));
}

// If only the low half lies inside the array, the high half reads as 0.
quint32 u32(const QByteArray& b, qsizetype at) {
    return quint32(u16(b, at)) | (quint32(u16(b, at + 2)) << 16);
}

// Copies the 8 bytes as stored, so the host's double must have the file's little-endian IEEE
// layout.
double f64(const QByteArray& b, qsizetype at) {
    double v = 0;
    if (at >= 0 && at + 8 <= b.size())
        std::memcpy(&v, b.constData() + at, 8);
    return v;
}

// Sector numbers at or above this are end-of-chain or marker values, never a real sector.
constexpr quint32 kEndOfChain = 0xFFFFFFFE;

// The streams of an OLE compound file, as far as a workbook needs them.
class CompoundFile {
public:
    explicit CompoundFile(QByteArray bytes) : data_(std::move(bytes)) {}

    // Returns the first stream entry whose name matches any of names, case ignored. The result is
    // empty when the file is no compound file, its sector shifts are out of range, or no entry
    // matches. For example, shift 9 gives 512-byte sectors and miniShift 6 gives 64-byte mini
    // sectors.
    QByteArray stream(const QStringList& names) {
        if (!data_.startsWith(QByteArray::fromHex("D0CF11E0A1B11AE1")) || data_.size() < 512)
            return {};
        const int shift = u16(data_, 30);
        const int miniShift = u16(data_, 32);
        if (shift < 7 || shift > 16 || miniShift < 2 || miniShift > shift)
            return {};
        sectorSize_ = qsizetype(1) << shift;
        miniSize_ = qsizetype(1) << miniShift;
        readFat();
        const QByteArray directory = chain(u32(data_, 48), fat_, -1);
        QByteArray miniStream;
        // Directory entries are 128 bytes: the UTF-16 name at the start, its byte length
        // (terminator included) at 64, the type at 66, the first sector at 116 and the size at
        // 120. A length of 10 gives the 4 characters of "Book".
        for (qsizetype at = 0; at + 128 <= directory.size(); at += 128) {
            const int nameBytes = std::min<int>(u16(directory, at + 64), 64);
            const QString name =
                QString::fromUtf16(reinterpret_cast<const char16_t*>(directory.constData() + at),
                                   std::max(0, nameBytes / 2 - 1));
            const quint8 type = quint8(directory[at + 66]);
            const quint32 start = u32(directory, at + 116);
            const qint64 size = u32(directory, at + 120);
            if (type == 5) {
                miniStream = chain(start, fat_, size);
            } else if (type == 2 && names.contains(name, Qt::CaseInsensitive)) {
                // Streams at least as large as the cutoff in header field 56 sit in normal
                // sectors. Smaller ones sit in the mini stream, chained through the mini FAT whose
                // first sector is in field 60.
                if (size >= qint64(u32(data_, 56)))
                    return chain(start, fat_, size);
                QList<quint32> miniFat;
                const QByteArray table = chain(u32(data_, 60), fat_, -1);
                for (qsizetype i = 0; i + 4 <= table.size(); i += 4)
                    miniFat << u32(table, i);
                return miniChain(start, miniFat, miniStream, size);
            }
        }
        return {};
    }

private:
    // The header lists up to 109 FAT sectors from offset 76. More are listed in a DIFAT chain
    // starting at field 68, where each DIFAT sector's last entry names the next one; the seen set
    // stops a chain that loops back on itself.
    void readFat() {
        QList<quint32> fatSectors;
        for (int i = 0; i < 109; ++i)
            fatSectors << u32(data_, 76 + 4 * i);
        quint32 difat = u32(data_, 68);
        QSet<quint32> seen;
        while (difat < kEndOfChain && !seen.contains(difat)) {
            seen.insert(difat);
            // Sector n starts at (n+1) sector sizes because the header fills the first block; with
            // 512-byte sectors, sector 0 starts at byte 512.
            const qsizetype at = (qsizetype(difat) + 1) * sectorSize_;
            const qsizetype entries = sectorSize_ / 4 - 1;
            for (qsizetype i = 0; i < entries; ++i)
                fatSectors << u32(data_, at + 4 * i);
            difat = u32(data_, at + 4 * entries);
        }
        for (quint32 sector : fatSectors) {
            if (sector >= kEndOfChain - 2) // free, end of chain, FAT and DIFAT marks
                continue;
            const qsizetype at = (qsizetype(sector) + 1) * sectorSize_;
            for (qsizetype i = 0; i < sectorSize_ / 4; ++i)
                fat_ << u32(data_, at + 4 * i);
        }
    }

    // size < 0: the whole chain.
    QByteArray chain(quint32 start, const QList<quint32>& table, qint64 size) const {
        QByteArray out;
        quint32 sector = start;
        qsizetype steps = 0;
        // steps caps the walk at one more than the table size, so a cycle in the table cannot loop
        // forever. The walk also stops at a sector past the table or past the file's end.
        while (sector < kEndOfChain && sector < quint32(table.size()) && steps++ <= table.size()) {
            const qsizetype at = (qsizetype(sector) + 1) * sectorSize_;
            if (at + sectorSize_ > data_.size())
                break;
            out.append(data_.constData() + at, sectorSize_);
            if (size >= 0 && out.size() >= size)
                break;
            sector = table[sector];
        }
        // When a size is given, the slack of the last sector is cut off: a 700-byte stream read as
        // two 512-byte sectors becomes 700 bytes.
        if (size >= 0)
            out.truncate(size);
        return out;
    }

    QByteArray miniChain(quint32 start, const QList<quint32>& table, const QByteArray& mini,
                         qint64 size) const {
        QByteArray out;
        quint32 sector = start;
        qsizetype steps = 0;
        while (sector < kEndOfChain && sector < quint32(table.size()) && steps++ <= table.size()) {
            // Mini sectors count from the start of the mini stream with no header to skip: mini
            // sector 3 of 64 bytes starts at 192.
            const qsizetype at = qsizetype(sector) * miniSize_;
            if (at + miniSize_ > mini.size())
                break;
            out.append(mini.constData() + at, miniSize_);
            if (out.size() >= size)
                break;
            sector = table[sector];
        }
        out.truncate(size);
        return out;
    }

    QByteArray data_;
    qsizetype sectorSize_ = 512;
    qsizetype miniSize_ = 64;
    QList<quint32> fat_;
};

// An XLUnicodeString (16-bit length) or ShortXLUnicodeString (8-bit).
QString unicodeString(const QByteArray& b, qsizetype at, bool shortLength) {
    // Flag 0x01 means two bytes per character; otherwise each character is one byte. The rich-text
    // run count and phonetic size fields sit before the characters and are skipped. For example,
    // count 3, flags 0 and bytes "abc" give "abc".
    const int count = shortLength ? u8(b, at) : u16(b, at);
    at += shortLength ? 1 : 2;
    const quint8 flags = u8(b, at++);
    if (flags & 0x08)
        at += 2; // rich text runs
    if (flags & 0x04)
        at += 4; // phonetic block
    QString out;
    for (int i = 0; i < count && at < b.size(); ++i) {
        if (flags & 0x01) {
            out += QChar(u16(b, at));
            at += 2;
        } else {
            out += QChar(quint8(b[at++])); // Latin-1 for the compressed form
        }
    }
    return out;
}

// An RK number: a 30-bit integer or the high bits of a double, maybe /100.
double rkNumber(quint32 rk) {
    // With bit 1 set, the upper 30 bits are a signed integer, shifted arithmetically. Otherwise
    // they are the top 30 bits of a double whose low 32 bits are zero. Bit 0 divides the result by
    // 100: 0x192 is 100, 0x193 is 1.00.
    double value = 0;
    if (rk & 0x02) {
        value = double(qint32(rk) >> 2);
    } else {
        const quint64 bits = quint64(rk & 0xFFFFFFFC) << 32;
        std::memcpy(&value, &bits, 8);
    }
    return (rk & 0x01) ? value / 100 : value;
}

QString errorText(quint8 code) {
    switch (code) {
    case 0x00:
        return QStringLiteral("#NULL!");
    case 0x07:
        return QStringLiteral("#DIV/0!");
    case 0x0F:
        return QStringLiteral("#VALUE!");
    case 0x17:
        return QStringLiteral("#REF!");
    case 0x1D:
        return QStringLiteral("#NAME?");
    case 0x24:
        return QStringLiteral("#NUM!");
    case 0x2A:
        return QStringLiteral("#N/A");
    default:
        // Any other code shows as "#" and its decimal value, e.g. 5 gives "#5".
        return QStringLiteral("#%1").arg(code);
    }
}

struct Record {
    quint16 type;
    QByteArray body;
};

class Records {
public:
    Records(const QByteArray& stream, qsizetype at) : stream_(stream), at_(at) {}
    // Each record is a 2-byte type, a 2-byte length and that many bytes. A record that would run
    // past the end stops the iteration, as does the end of the stream.
    std::optional<Record> next() {
        if (at_ + 4 > stream_.size())
            return std::nullopt;
        const quint16 type = u16(stream_, at_);
        const quint16 length = u16(stream_, at_ + 2);
        if (at_ + 4 + length > stream_.size())
            return std::nullopt;
        Record r{type, stream_.mid(at_ + 4, length)};
        at_ += 4 + length;
        return r;
    }

private:
    // Holds a reference, so the stream must outlive the Records object.
    const QByteArray& stream_;
    qsizetype at_;
};

} // namespace

const NumberFormat& BiffSheet::format(int style) const {
    static const NumberFormat general;
    // A style out of range, e.g. -1 or past the list, gets one shared default-constructed format.
    return style >= 0 && style < styles.size() ? styles[style] : general;
}

std::optional<BiffSheet> readBiffSheet(const QString& path, const QString& sheetName) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray stream =
        CompoundFile(file.readAll()).stream({QStringLiteral("Workbook"), QStringLiteral("Book")});
    if (stream.isEmpty())
        return std::nullopt;

    BiffSheet sheet;
    QHash<int, QString> codes;
    QList<int> styleFormats;
    qint64 sheetAt = -1;
    Records globals(stream, 0);
    bool first = true;
    while (const std::optional<Record> r = globals.next()) {
        // The first record must be type 0x0809 with version 0x0600, or nothing is read.
        if (first && (r->type != 0x0809 || u16(r->body, 0) != 0x0600))
            return std::nullopt; // only BIFF8 is read here
        first = false;
        // Type 0x000A ends the global records.
        if (r->type == 0x000A)
            break;
        // From the globals this keeps the date-system flag, each format code by its number, and
        // the format number of each style in order. A cell's style index is therefore a position
        // in styleFormats. It also keeps the stream offset of the first sheet entry whose name
        // equals sheetName.
        switch (r->type) {
        case 0x0022:
            sheet.date1904 = u16(r->body, 0) == 1;
            break;
        case 0x041E:
            codes.insert(u16(r->body, 0), unicodeString(r->body, 2, false));
            break;
        case 0x00E0:
            styleFormats << u16(r->body, 2);
            break;
        case 0x0085:
            if (sheetAt < 0 && unicodeString(r->body, 6, true) == sheetName)
                sheetAt = u32(r->body, 0);
            break;
        default:
            break;
        }
    }
    if (sheetAt < 0)
        return std::nullopt;
    // Each style's format comes from builtIn, given the workbook's own code for that number when
    // it defined one, else an empty text.
    for (int id : styleFormats)
        sheet.styles << NumberFormat::builtIn(id, codes.value(id));

    // Number cells are kept only when their style's format is not the general one, as
    // BiffSheet::cells promises.
    auto numberCell = [&sheet](quint16 row, quint16 column, int style, double value) {
        const NumberFormat& format = sheet.format(style);
        if (!format.isGeneral())
            sheet.cells.insert(BiffSheet::cellKey(row, column), {BiffCell::Kind::Number, value, {}, style});
    };
    Records cells(stream, sheetAt);
    quint64 pendingString = 0;
    bool hasPendingString = false;
    while (const std::optional<Record> r = cells.next()) {
        const QByteArray& b = r->body;
        if (r->type == 0x000A)
            break;
        switch (r->type) {
        case 0x0203: // NUMBER
            numberCell(u16(b, 0), u16(b, 2), u16(b, 4), f64(b, 6));
            break;
        case 0x027E: // RK
            numberCell(u16(b, 0), u16(b, 2), u16(b, 4), rkNumber(u32(b, 6)));
            break;
        case 0x00BD: { // MULRK
            const quint16 row = u16(b, 0);
            quint16 column = u16(b, 2);
            // The body is row, first column, then 6-byte entries of style and RK value, and ends
            // in a 2-byte last column. An 18-byte body holds two cells, at column and column + 1.
            for (qsizetype at = 4; at + 6 <= b.size() - 2; at += 6, ++column)
                numberCell(row, column, u16(b, at), rkNumber(u32(b, at + 2)));
            break;
        }
        case 0x0205: { // BOOLERR
            const quint64 key = BiffSheet::cellKey(u16(b, 0), u16(b, 2));
            const quint8 value = u8(b, 6);
            // Byte 7 tells an error from a boolean; byte 6 holds the error code or the truth
            // value.
            if (u8(b, 7))
                sheet.cells.insert(key, {BiffCell::Kind::Error, 0, errorText(value), u16(b, 4)});
            else
                sheet.cells.insert(key, {BiffCell::Kind::Boolean, double(value != 0), {}, u16(b, 4)});
            break;
        }
        case 0x0006: { // FORMULA with its last result
            const quint64 key = BiffSheet::cellKey(u16(b, 0), u16(b, 2));
            const int style = u16(b, 4);
            // Every formula clears a pending string, so a STRING record only fills the formula
            // directly before it.
            hasPendingString = false;
            // The 8-byte result at offset 6 is a double unless its last two bytes are 0xFFFF. In
            // that case byte 6 says which kind of non-number result it is.
            if (u16(b, 12) != 0xFFFF) {
                sheet.cells.insert(key, {BiffCell::Kind::Number, f64(b, 6), {}, style});
                break;
            }
            switch (u8(b, 6)) {
            case 0: // the text follows in a STRING record
                sheet.cells.insert(key, {BiffCell::Kind::Text, 0, {}, style});
                pendingString = key;
                hasPendingString = true;
                break;
            case 1:
                sheet.cells.insert(key, {BiffCell::Kind::Boolean, double(u8(b, 8) != 0), {}, style});
                break;
            case 2:
                sheet.cells.insert(key, {BiffCell::Kind::Error, 0, errorText(u8(b, 8)), style});
                break;
            default:
                sheet.cells.insert(key, {BiffCell::Kind::Empty, 0, {}, style});
                break;
            }
            break;
        }
        case 0x0207: // STRING
            if (hasPendingString)
                sheet.cells[pendingString].text = unicodeString(b, 0, false);
            hasPendingString = false;
            break;
        default:
            break;
        }
    }
    return sheet;
}

} // namespace qv::import
