/*
 * Reads one member of a zip archive for a test. It loads the whole file, finds the
 * end-of-central-directory record and walks the central directory headers until a name matches.
 * That header gives the sizes and the local header offset, and the data starts after the local
 * header's fixed 30 bytes plus its own name and extra fields. A stored member comes back as it is;
 * any other is inflated as raw deflate.
 */
#include "xlsx_reader.h"

#include <QFile>
#include <gtest/gtest.h>
#include <zlib.h>

namespace qv::test {

namespace {

// Builds a little-endian value from bytes (at most 4) starting at at, highest byte first: bytes
// 0x34 0x12 with bytes 2 give 0x1234.
quint32 le(const QByteArray& data, qsizetype at, int bytes) {
    quint32 value = 0;
    for (int i = bytes - 1; i >= 0; --i)
        value = (value << 8) | quint8(data.at(at + i));
    return value;
}

QByteArray inflateRaw(const QByteArray& packed, quint32 size) {
    QByteArray out(qsizetype(size), '\0');
    z_stream stream{};
    if (inflateInit2(&stream, -MAX_WBITS) != Z_OK)
        return {};
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.constData()));
    stream.avail_in = uInt(packed.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = uInt(out.size());
    // One inflate call with Z_FINISH into a buffer of exactly size bytes. Any result short of
    // Z_STREAM_END, such as a recorded size that is too small, yields an empty array.
    const int result = inflate(&stream, Z_FINISH);
    inflateEnd(&stream);
    return result == Z_STREAM_END ? out : QByteArray();
}

} // namespace

// Declared ahead because the two wrappers below call it before its definition; required decides
// whether a missing entry fails the test.
QByteArray readZipEntry(const QString& zipPath, const QString& entry, bool required);

// Walks the central directory, which holds the true sizes even when the
// local headers leave them to a data descriptor.
QByteArray readZipEntry(const QString& zipPath, const QString& entry) {
    return readZipEntry(zipPath, entry, true);
}

QByteArray readZipEntryIfAny(const QString& zipPath, const QString& entry) {
    return readZipEntry(zipPath, entry, false);
}

QByteArray readZipEntry(const QString& zipPath, const QString& entry, bool required) {
    QFile file(zipPath);
    if (!file.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "cannot open " << zipPath.toStdString();
        return {};
    }
    const QByteArray zip = file.readAll();
    const qsizetype end = zip.lastIndexOf(QByteArray("PK\x05\x06", 4));
    if (end < 0) {
        ADD_FAILURE() << "no zip directory in " << zipPath.toStdString();
        return {};
    }
    // The entry count is at offset 10 of the record and the directory start at offset 16; each
    // header below is read at the zip format's fixed offsets.
    const quint32 entries = le(zip, end + 10, 2);
    qsizetype at = le(zip, end + 16, 4);
    for (quint32 i = 0; i < entries; ++i) {
        const quint32 method = le(zip, at + 10, 2);
        const quint32 packedSize = le(zip, at + 20, 4);
        const quint32 size = le(zip, at + 24, 4);
        const quint32 nameLength = le(zip, at + 28, 2);
        const quint32 extraLength = le(zip, at + 30, 2);
        const quint32 commentLength = le(zip, at + 32, 2);
        const quint32 local = le(zip, at + 42, 4);
        const QByteArray name = zip.mid(at + 46, nameLength);
        if (QString::fromUtf8(name) == entry) {
            const qsizetype data = local + 30 + le(zip, local + 26, 2) + le(zip, local + 28, 2);
            const QByteArray packed = zip.mid(data, packedSize);
            return method == 0 ? packed : inflateRaw(packed, size);
        }
        // Moves past the fixed 46 header bytes and the three variable-length fields to reach the
        // next header.
        at += 46 + nameLength + extraLength + commentLength;
    }
    if (required)
        ADD_FAILURE() << "no " << entry.toStdString() << " in " << zipPath.toStdString();
    return {};
}

} // namespace qv::test
