/*
 * Reads and writes layout templates as JSON files and works out where a template is read from or
 * saved to. Reader walks a parsed document from the top: root, page, bands, items, then the label
 * sheet. It fills defaults for missing keys and throws an Error naming the file at the first bad
 * value. serializeTemplate writes the same keys back, leaving out values at their defaults and
 * rounding most lengths to a thousandth of a millimetre. Enum values are stored as the names in
 * the tables here, looked up by nameOf when writing and by Reader::enumOf when reading.
 */
#include "printing/templatefile.h"

#include "core/errors.h"
#include "core/fileutils.h"
#include "core/programfolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <cmath>

namespace qv::layout {

namespace {

const QString kFormatTag = QStringLiteral("quorvel-layout");

// Each table pairs an enumerator with its name in the file. An enumerator left out of a table
// would be written as an empty string, which enumOf then rejects.
template <typename Enum> struct Names {
    Enum value;
    const char* name;
};

constexpr Names<BandKind> kBandNames[] = {{BandKind::PageHeader, "pageHeader"},
                                          {BandKind::Title, "title"},
                                          {BandKind::Detail, "detail"},
                                          {BandKind::Summary, "summary"},
                                          {BandKind::PageFooter, "pageFooter"}};
constexpr Names<ItemKind> kItemNames[] = {{ItemKind::Text, "text"},      {ItemKind::Field, "field"},
                                          {ItemKind::Label, "label"},    {ItemKind::Line, "line"},
                                          {ItemKind::Box, "box"},        {ItemKind::PageNumber, "pageNumber"},
                                          {ItemKind::Barcode, "barcode"}};
constexpr Names<BarcodeType> kBarcodeNames[] = {
    {BarcodeType::Code128, "code128"}, {BarcodeType::Ean13, "ean13"}, {BarcodeType::QrCode, "qr"}};
constexpr Names<HAlign> kAlignNames[] = {
    {HAlign::Left, "left"}, {HAlign::Center, "center"}, {HAlign::Right, "right"}};

// A linear search of the table that returns an empty string when the value is not listed.
template <typename Enum, std::size_t N> QString nameOf(const Names<Enum> (&table)[N], Enum value) {
    for (const auto& entry : table)
        if (entry.value == value)
            return QString::fromLatin1(entry.name);
    return {};
}

class Reader {
public:
    explicit Reader(QString origin) : origin_(std::move(origin)) {}

    // Every read error goes through here, so the message names the file in native form.
    // [[noreturn]] lets enumOf end without returning a value.
    [[noreturn]] void fail(const QString& cause) const {
        throw Error(
            QStringLiteral("打印格式文件“%1”无法使用：%2").arg(QDir::toNativeSeparators(origin_), cause));
    }

    // Compares the JSON value as a string, so a missing or non-string value becomes an empty
    // string and fails. The message names the kind of value expected and the value found.
    template <typename Enum, std::size_t N>
    Enum enumOf(const Names<Enum> (&table)[N], const QJsonValue& value, const char* what) const {
        for (const auto& entry : table)
            if (value.toString() == QLatin1String(entry.name))
                return entry.value;
        fail(QStringLiteral("未知的%1“%2”").arg(QString::fromUtf8(what), value.toString()));
    }

    // Missing or null keys give the fallback. Any other non-number fails, so a quoted number such
    // as "10" is refused rather than converted.
    double number(const QJsonObject& o, const char* key, double fallback) const {
        const QJsonValue v = o.value(QLatin1String(key));
        if (v.isUndefined() || v.isNull())
            return fallback;
        if (!v.isDouble())
            fail(QStringLiteral("“%1”应为数字").arg(QLatin1String(key)));
        return v.toDouble();
    }

    // The family falls back to the default, and bold and italic to false, when they are absent or
    // not booleans. A size outside the range (0, 200] is refused.
    FontSpec font(const QJsonObject& o) const {
        FontSpec f;
        f.family = o.value("family").toString(f.family);
        f.pointSize = number(o, "size", f.pointSize);
        f.bold = o.value("bold").toBool(false);
        f.italic = o.value("italic").toBool(false);
        if (f.pointSize <= 0 || f.pointSize > 200)
            fail(QStringLiteral("字号 %1 无效").arg(f.pointSize));
        return f;
    }

    NumberFormat format(const QJsonObject& o) const {
        NumberFormat f;
        // The cast truncates toward zero, so 2.7 decimals reads as 2.
        f.decimals = static_cast<int>(number(o, "decimals", -1));
        f.thousands = o.value("thousands").toBool(false);
        f.blankZero = o.value("blankZero").toBool(false);
        f.dateFormat = o.value("date").toString(f.dateFormat);
        return f;
    }

    // The type is required. An absent align means left, but an unknown align value fails. A Field
    // item must name its field. symbology and hideText are read only for barcodes, so other kinds
    // keep Code 128 and visible text.
    Item item(const QJsonObject& o) const {
        Item i;
        i.kind = enumOf(kItemNames, o.value("type"), "项目类型");
        i.name = o.value("name").toString();
        i.rect = QRectF(number(o, "x", 0), number(o, "y", 0), number(o, "width", 0), number(o, "height", 0));
        i.text = o.value("text").toString();
        i.source = o.value("source").toString();
        i.field = o.value("field").toString();
        i.font = font(o.value("font").toObject());
        i.align = o.contains("align") ? enumOf(kAlignNames, o.value("align"), "对齐方式") : HAlign::Left;
        i.border = o.value("border").toBool(false);
        i.wordWrap = o.value("wordWrap").toBool(false);
        i.lineWidth = number(o, "lineWidth", 0.2);
        i.format = format(o.value("format").toObject());
        if (i.kind == ItemKind::Field && i.field.isEmpty())
            fail(QStringLiteral("字段项目没有字段名"));
        if (i.kind == ItemKind::Barcode) {
            i.barcode = o.contains("symbology") ? enumOf(kBarcodeNames, o.value("symbology"), "条码类型")
                                                : BarcodeType::Code128;
            i.barcodeText = !o.value("hideText").toBool(false);
        }
        return i;
    }

    // The tag and version are checked before anything else: a missing or zero version, or one
    // newer than kFormatVersion, is refused. Page values default to A4 with 10 mm margins, and the
    // page must leave positive content width and height.
    LayoutTemplate layout(const QJsonObject& root) const {
        if (root.value("format").toString() != kFormatTag)
            fail(QStringLiteral("不是本系统的打印格式文件"));
        const int version = static_cast<int>(number(root, "version", 0));
        if (version < 1)
            fail(QStringLiteral("缺少格式版本号"));
        if (version > LayoutTemplate::kFormatVersion)
            fail(QStringLiteral("文件的格式版本（%1）比本程序新，请使用新版本的程序").arg(version));

        LayoutTemplate t;
        t.name = root.value("name").toString();
        const QJsonObject page = root.value("page").toObject();
        t.page.width = number(page, "width", t.page.width);
        t.page.height = number(page, "height", t.page.height);
        t.page.marginTop = number(page, "marginTop", t.page.marginTop);
        t.page.marginLeft = number(page, "marginLeft", t.page.marginLeft);
        t.page.marginRight = number(page, "marginRight", t.page.marginRight);
        t.page.marginBottom = number(page, "marginBottom", t.page.marginBottom);
        if (t.page.contentWidth() <= 0 || t.page.contentHeight() <= 0)
            fail(QStringLiteral("纸张尺寸或页边距无效"));
        t.masterSource = root.value("masterSource").toString(t.masterSource);
        t.detailSource = root.value("detailSource").toString(t.detailSource);
        for (const QJsonValue& b : root.value("bands").toArray()) {
            const QJsonObject o = b.toObject();
            Band band;
            // Every band needs a known kind. Its height may be 0 but not negative, and bands keep
            // their order from the file.
            band.kind = enumOf(kBandNames, o.value("kind"), "区域类型");
            band.height = number(o, "height", 0);
            if (band.height < 0)
                fail(QStringLiteral("区域高度不能为负"));
            for (const QJsonValue& item : o.value("items").toArray())
                band.items << this->item(item.toObject());
            t.bands << band;
        }
        // The label sheet is checked against the page just read, which is why the page keys are
        // read first.
        if (root.contains("labels"))
            t.labels = labels(root.value("labels").toObject(), t.page);
        return t;
    }

    LabelSheet labels(const QJsonObject& o, const PageSetup& page) const {
        LabelSheet l;
        l.width = number(o, "width", 0);
        l.height = number(o, "height", 0);
        // Columns and rows are truncated by the cast, so 3.9 columns reads as 3.
        l.columns = static_cast<int>(number(o, "columns", 1));
        l.rows = static_cast<int>(number(o, "rows", 1));
        l.gapX = number(o, "gapX", 0);
        l.gapY = number(o, "gapY", 0);
        const QString problem = labelSheetProblem(l, page);
        if (!problem.isEmpty())
            fail(problem);
        return l;
    }

private:
    QString origin_;
};

// Lengths are kept to a thousandth of a millimetre, so files stay readable.
double mm(double value) {
    return std::round(value * 1000.0) / 1000.0;
}

// Family and size are always written, while bold and italic appear only when true, matching
// Reader's false default.
QJsonObject fontObject(const FontSpec& f) {
    QJsonObject o{{"family", f.family}, {"size", f.pointSize}};
    if (f.bold)
        o.insert("bold", true);
    if (f.italic)
        o.insert("italic", true);
    return o;
}

// Writes the keys Reader reads. Empty strings, left alignment, no border, no wrap and the 0.2 mm
// line width are left out because Reader falls back to them. lineWidth is written as is, without
// mm rounding.
QJsonObject itemObject(const Item& i) {
    QJsonObject o{
        {"type", nameOf(kItemNames, i.kind)}, {"x", mm(i.rect.x())},           {"y", mm(i.rect.y())},
        {"width", mm(i.rect.width())},        {"height", mm(i.rect.height())}, {"font", fontObject(i.font)}};
    auto put = [&o](const char* key, const QString& value) {
        if (!value.isEmpty())
            o.insert(QLatin1String(key), value);
    };
    put("name", i.name);
    put("text", i.text);
    put("source", i.source);
    put("field", i.field);
    if (i.align != HAlign::Left)
        o.insert("align", nameOf(kAlignNames, i.align));
    if (i.border)
        o.insert("border", true);
    if (i.wordWrap)
        o.insert("wordWrap", true);
    if (i.lineWidth != 0.2)
        o.insert("lineWidth", i.lineWidth);
    if (i.kind == ItemKind::Barcode) {
        o.insert("symbology", nameOf(kBarcodeNames, i.barcode));
        if (!i.barcodeText)
            o.insert("hideText", true);
    }
    // As soon as any part of the format differs from the default, the whole format is written,
    // date pattern included.
    if (i.format != NumberFormat{}) {
        QJsonObject f{{"decimals", i.format.decimals}};
        if (i.format.thousands)
            f.insert("thousands", true);
        if (i.format.blankZero)
            f.insert("blankZero", true);
        f.insert("date", i.format.dateFormat);
        o.insert("format", f);
    }
    return o;
}

} // namespace

// Returns an empty string when the sheet fits or is inactive; an inactive sheet is refused only
// for a negative size. Example: 3 labels of 63.5 mm with no gap need 190.5 mm. With 10 mm margins
// on A4 the content width is 190, and 190.5 exceeds 190.05, so the sheet is refused.
QString labelSheetProblem(const LabelSheet& l, const PageSetup& page) {
    if (!l.active())
        return l.width < 0 || l.height < 0 ? QStringLiteral("标签尺寸不能为负") : QString();
    if (l.columns < 1 || l.rows < 1)
        return QStringLiteral("每页至少要有一行一列标签");
    if (l.gapX < 0 || l.gapY < 0)
        return QStringLiteral("标签间距不能为负");
    // Rounding of millimetres in the file must not refuse a sheet that fits.
    constexpr double kSlack = 0.05;
    if (l.columns * l.width + (l.columns - 1) * l.gapX > page.contentWidth() + kSlack)
        return QStringLiteral("%1列标签排不下：纸宽减去左右边距只有 %2 mm")
            .arg(l.columns)
            .arg(page.contentWidth(), 0, 'f', 1);
    if (l.rows * l.height + (l.rows - 1) * l.gapY > page.contentHeight() + kSlack)
        return QStringLiteral("%1行标签排不下：纸高减去上下边距只有 %2 mm")
            .arg(l.rows)
            .arg(page.contentHeight(), 0, 'f', 1);
    return {};
}

// The Reader is made first so that JSON syntax errors also name the file. A valid JSON array or
// scalar is refused the same way as a foreign file.
LayoutTemplate parseTemplate(const QByteArray& json, const QString& origin) {
    Reader reader(origin);
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError)
        reader.fail(
            QStringLiteral("格式错误（第 %1 个字符处：%2）").arg(error.offset).arg(error.errorString()));
    if (!document.isObject())
        reader.fail(QStringLiteral("不是本系统的打印格式文件"));
    return reader.layout(document.object());
}

// Always writes kFormatVersion, so a file saved here passes Reader's version check. The label
// sheet is written only when active, and a file without it reads back as an inactive sheet.
QByteArray serializeTemplate(const LayoutTemplate& layout) {
    QJsonArray bands;
    for (const Band& band : layout.bands) {
        QJsonArray items;
        for (const Item& item : band.items)
            items << itemObject(item);
        bands << QJsonObject{
            {"kind", nameOf(kBandNames, band.kind)}, {"height", mm(band.height)}, {"items", items}};
    }
    const PageSetup& p = layout.page;
    QJsonObject root{
        {"format", kFormatTag},
        {"version", LayoutTemplate::kFormatVersion},
        {"name", layout.name},
        {"page", QJsonObject{{"width", mm(p.width)},
                             {"height", mm(p.height)},
                             {"marginTop", mm(p.marginTop)},
                             {"marginLeft", mm(p.marginLeft)},
                             {"marginRight", mm(p.marginRight)},
                             {"marginBottom", mm(p.marginBottom)}}},
        {"masterSource", layout.masterSource},
        {"detailSource", layout.detailSource},
        {"bands", bands},
    };
    if (const LabelSheet& l = layout.labels; l.active())
        root.insert("labels", QJsonObject{{"width", mm(l.width)},
                                          {"height", mm(l.height)},
                                          {"columns", l.columns},
                                          {"rows", l.rows},
                                          {"gapX", mm(l.gapX)},
                                          {"gapY", mm(l.gapY)}});
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

// Existence is checked separately so a missing file and an unreadable one give different messages.
// Parse errors then name the same path.
LayoutTemplate loadTemplate(const QString& path) {
    QFile file(path);
    if (!file.exists())
        throw Error(QStringLiteral("打印格式文件“%1”不存在").arg(QDir::toNativeSeparators(path)));
    if (!file.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("打印格式文件“%1”无法读取：%2")
                        .arg(QDir::toNativeSeparators(path), file.errorString()));
    return parseTemplate(file.readAll(), path);
}

void saveTemplate(const LayoutTemplate& layout, const QString& path) {
    // An installed program's data folder gets Report/ with its first changed
    // layout; any other missing folder stays an error.
    const QString folder = QFileInfo(path).absolutePath();
    // Both sides are absolute paths, so a relative path to the program's Report folder still
    // matches.
    if (folder == QDir(GetAppPath() + QStringLiteral("Report")).absolutePath())
        QDir().mkpath(folder);
    // Written aside and renamed, so a failed save never leaves half a layout.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(serializeTemplate(layout)) < 0 || !file.commit())
        throw Error(QStringLiteral("打印格式文件“%1”无法保存：%2")
                        .arg(QDir::toNativeSeparators(path), file.errorString()));
}

// The path a layout is saved to. GetAppPath's result is joined without a separator, so it must
// already end in one.
QString templatePath(const QString& templateName) {
    return GetAppPath() + QStringLiteral("Report/") + templateName + QStringLiteral(".rtm");
}

// Prefers the program's own Report copy, then the delivered one under installedFilesFolder. When
// neither exists it returns the own path, so the later load error names the file a save would
// create.
QString templateReadPath(const QString& templateName) {
    const QString own = templatePath(templateName);
    if (QFileInfo::exists(own))
        return own;
    const QString delivered =
        installedFilesFolder() + QStringLiteral("/Report/") + templateName + QStringLiteral(".rtm");
    return QFileInfo::exists(delivered) ? delivered : own;
}

} // namespace qv::layout
