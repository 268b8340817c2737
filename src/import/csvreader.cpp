/*
 * Reads a CSV or tab-separated file into a SheetCollector, one record at a time. The encoding is
 * chosen from the first 64 KiB: UTF-8 if that sample decodes cleanly, else GB18030. The separator
 * is tab only when the first line has tabs and no commas. The file is then decoded in 1 MiB chunks
 * and split by a quote-aware state machine, with progress reported after each chunk; cells holding
 * a spreadsheet error text get a fault on their row.
 */
#include "import/sheetfile.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

namespace qv::import {

namespace {

// UTF-8 when the start of the file decodes without a fault (a character cut
// at the end of the sample does not count), otherwise GBK as Chinese Excel
// writes it.
bool looksLikeUtf8(const QByteArray& sample, bool complete) {
    // When the sample is cut short, up to three continuation bytes at its end and the lead byte
    // they follow are dropped. A character split by the 64 KiB limit then does not count as an
    // error: a sample ending in E4 B8 loses both bytes, one ending in plain ASCII loses none.
    QByteArray bytes = sample;
    if (!complete) {
        // Back off to the start of the last character.
        qsizetype end = bytes.size();
        for (int back = 0; back < 4 && end > 0; ++back) {
            const auto b = static_cast<unsigned char>(bytes.at(end - 1));
            if ((b & 0xC0) != 0x80) {
                if (b >= 0xC0)
                    --end;
                break;
            }
            --end;
        }
        bytes.truncate(end);
    }
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString decoded = decoder(bytes);
    return !decoder.hasError() && decoded.size() >= 0;
}

// A spreadsheet program saves a cell holding an error value as the error's
// text; as a name or a code it would pass for one.
bool isErrorValue(const QString& text) {
    static const QStringList errors = {QStringLiteral("#NULL!"),  QStringLiteral("#DIV/0!"),
                                       QStringLiteral("#VALUE!"), QStringLiteral("#REF!"),
                                       QStringLiteral("#NAME?"),  QStringLiteral("#NUM!"),
                                       QStringLiteral("#N/A"),    QStringLiteral("#SPILL!"),
                                       QStringLiteral("#CALC!"),  QStringLiteral("#GETTING_DATA")};
    return errors.contains(text.trimmed());
}

} // namespace

void readCsv(const QString& path, SheetCollector& out) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw ImportError(QStringLiteral("无法打开文件：%1").arg(QFileInfo(path).fileName()));
    const qint64 size = file.size();
    const QByteArray sample = file.peek(1 << 16);
    // A sample as long as the file is complete, so its last character must be whole too.
    QStringDecoder decoder = looksLikeUtf8(sample, sample.size() == size)
                                 ? QStringDecoder(QStringDecoder::Utf8)
                                 : QStringDecoder("GB18030");
    if (!decoder.isValid())
        throw ImportError(QStringLiteral("无法识别文件%1的文字编码。").arg(QFileInfo(path).fileName()));

    QChar separator = u',';
    {
        // Only the ASCII comma and tab are looked for, and they read the same under either
        // encoding.
        const QString firstLine = QStringDecoder(QStringDecoder::Utf8)(sample.left(sample.indexOf('\n')));
        if (!firstLine.contains(u',') && firstLine.contains(u'\t'))
            separator = u'\t';
    }

    QStringList cells;
    QString field;
    bool quoted = false;
    bool afterQuote = false;
    int rowNumber = 1;
    int rowStart = 1;
    auto endField = [&] {
        cells << field;
        field.clear();
        afterQuote = false;
    };
    auto endRow = [&] {
        endField();
        SheetRow row{rowStart, cells, {}, {}};
        for (int c = 0; c < cells.size(); ++c)
            if (isErrorValue(cells[c]))
                row.faults.insert(c, errorValueFault(cells[c].trimmed()));
        out.add(std::move(row));
        cells.clear();
        rowStart = rowNumber;
    };
    bool first = true;
    while (!file.atEnd()) {
        // The decoder keeps its state between reads, so a multi-byte character split between two
        // chunks is decoded whole.
        QString text = decoder(file.read(1 << 20));
        if (first && text.startsWith(QChar(0xFEFF)))
            text.remove(0, 1);
        first = false;
        for (qsizetype i = 0; i < text.size(); ++i) {
            const QChar c = text.at(i);
            if (quoted) {
                if (c == u'"') {
                    // Inside quotes, a doubled quote is one literal quote. A single quote ends the
                    // quoting, and characters after it up to the separator are added plainly.
                    if (i + 1 < text.size() && text.at(i + 1) == u'"') {
                        field += c;
                        ++i;
                    } else {
                        quoted = false;
                        afterQuote = true;
                    }
                } else {
                    if (c == u'\n')
                        ++rowNumber;
                    field += c;
                }
            } else if (c == u'"' && field.isEmpty() && !afterQuote) {
                quoted = true;
            } else if (c == separator) {
                endField();
            } else if (c == u'\n') {
                ++rowNumber;
                endRow();
            } else if (c != u'\r') {
                field += c;
            }
        }
        out.report(file.pos(), size);
    }
    if (decoder.hasError())
        throw ImportError(QStringLiteral("无法识别文件%1的文字编码。").arg(QFileInfo(path).fileName()));
    // A last line without a newline still becomes a row, while a trailing newline adds no empty
    // row.
    if (!field.isEmpty() || !cells.isEmpty())
        endRow();
}

} // namespace qv::import
