/*
 * Draws the main window's pictures at run time instead of loading files. glyphTile paints a
 * rounded tile with a top-to-bottom gradient and one bold white character. glyphIcon wraps that
 * tile in an icon. glyphForCaption and colorForGroup choose the character and the colour by
 * looking for fixed substrings in a caption, checked in order with a default at the end.
 */
#include "mainwindow/ui/pictures.h"

#include <QApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace qv {

QPixmap glyphTile(const QString& glyph, const QColor& color, int size) {
    // The pixmap is made in device pixels and tagged with the ratio, so it draws sharply on dense
    // screens. Without an application object the ratio is 1. For example, size 48 at ratio 2 gives
    // a 96×96 pixmap that paints as 48×48.
    const qreal ratio = qApp ? qApp->devicePixelRatio() : 1.0;
    QPixmap pixmap(QSize(size, size) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    // The one-pixel inset keeps the one-pixel outline inside the pixmap's edges.
    const QRectF tile(1, 1, size - 2, size - 2);
    QLinearGradient fill(tile.topLeft(), tile.bottomLeft());
    fill.setColorAt(0, color.lighter(125));
    fill.setColorAt(1, color.darker(110));
    QPainterPath path;
    path.addRoundedRect(tile, size * 0.22, size * 0.22);
    p.fillPath(path, fill);
    p.setPen(QPen(color.darker(130), 1));
    p.drawPath(path);
    QFont font = QApplication::font();
    // The character is about 56% of the tile. For size 48 that is qRound(26.88) = 27 pixels.
    font.setPixelSize(qRound(size * 0.56));
    font.setBold(true);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(tile, Qt::AlignCenter, glyph);
    return pixmap;
}

QIcon glyphIcon(const QString& glyph, const QColor& color, int size) {
    // The same picture when selected: a tinted tile reads as disabled.
    const QPixmap tile = glyphTile(glyph, color, size);
    QIcon icon(tile);
    icon.addPixmap(tile, QIcon::Selected);
    return icon;
}

QString glyphForCaption(const QString& caption) {
    static const struct {
        const char* part;
        const char* glyph;
    } rules[] = {
        {"首页", "首"},     {"采购管理", "购"}, {"销售管理", "销"}, {"仓库管理", "库"}, {"退出", "退"}, {"汇总", "汇"},
        {"查询", "查"},     {"明细帐", "帐"},   {"分析", "析"},     {"余额", "余"},
    };
    // The first rule whose part appears in the caption wins, so the order of the table decides
    // overlaps. A caption containing both 汇总 and 查询 gets 汇. A caption matching no rule falls
    // through to 单.
    for (const auto& rule : rules)
        if (caption.contains(QString::fromUtf8(rule.part)))
            return QString::fromUtf8(rule.glyph);
    return QStringLiteral("单");
}

// The tests run in order. A name containing none of the parts gets the last colour.
QColor colorForGroup(const QString& group) {
    if (group.contains(u"采购"))
        return QColor(0x2e, 0x6d, 0xb4);
    if (group.contains(u"销售"))
        return QColor(0x2e, 0x8b, 0x57);
    if (group.contains(u"仓库"))
        return QColor(0xd0, 0x7a, 0x1f);
    if (group.contains(u"退出"))
        return QColor(0xb0, 0x3a, 0x2e);
    return QColor(0x6a, 0x5a, 0xcd);
}

} // namespace qv
