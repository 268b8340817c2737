/*
 * Draws the about dialog entirely in paintEvent: a gradient fill, a border, a glyph tile, and the
 * three lines from texts(), which tests can read without painting. showEvent centres the dialog on
 * its screen once the base class has shown it. Any single or double click accepts it, which ends
 * exec().
 */
#include "mainwindow/ui/aboutbox.h"

#include "core/fileutils.h"
#include "mainwindow/ui/pictures.h"

#include <QLinearGradient>
#include <QPainter>
#include <QScreen>

namespace qv {

// Frameless, so there is no title bar. The fixed 440×260 size is what the hard-coded rectangles in
// paintEvent assume.
AboutBox::AboutBox(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint) {
    setObjectName("AboutBox");
    setWindowTitle(QStringLiteral("关于"));
    setFixedSize(440, 260);
}

QStringList AboutBox::texts() const {
    return {QStringLiteral("Quorvel进销存"), QStringLiteral("支持单机、网络"),
            QStringLiteral("版本：") + GetAppVersionText()};
}

void AboutBox::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The gradient runs diagonally from the top-left corner to the bottom-right one.
    QLinearGradient sky(0, 0, width(), height());
    sky.setColorAt(0, QColor(0x1f, 0x4e, 0x8c));
    sky.setColorAt(1, QColor(0x52, 0x9b, 0xd6));
    p.fillRect(rect(), sky);
    p.setPen(QColor(0x16, 0x3a, 0x69));
    // A 440-pixel-wide rect has its right edge at x=440, just outside the widget. Shrinking it by
    // one keeps the border on the last visible column and row.
    p.drawRect(rect().adjusted(0, 0, -1, -1));

    // The 72-pixel tile at x=32 ends at x=104, left of where the text starts.
    p.drawPixmap(32, 44, glyphTile(QStringLiteral("进"), QColor(0xd0, 0x7a, 0x1f), 72));

    // Order matters: lines[0] is the title, [1] the subtitle, [2] the version.
    const QStringList lines = texts();
    QFont title = font();
    title.setPointSize(22);
    title.setBold(true);
    p.setFont(title);
    p.setPen(Qt::white);
    // Text boxes start at 124 and are width()-140 wide, so with the fixed 440 width they end at
    // 424, leaving a 16-pixel margin.
    p.drawText(QRect(124, 40, width() - 140, 48), Qt::AlignLeft | Qt::AlignVCenter, lines[0]);
    QFont normal = font();
    normal.setPointSize(12);
    p.setFont(normal);
    p.drawText(QRect(126, 92, width() - 140, 28), Qt::AlignLeft | Qt::AlignVCenter, lines[1]);
    p.setPen(QColor(0xdd, 0xea, 0xf7));
    p.drawText(QRect(126, 124, width() - 140, 28), Qt::AlignLeft | Qt::AlignVCenter, lines[2]);

    QFont hint = font();
    hint.setPointSize(9);
    p.setFont(hint);
    p.drawText(QRect(0, height() - 36, width(), 24), Qt::AlignCenter, QStringLiteral("单击任意处关闭"));
}

void AboutBox::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Without a screen the position is left unchanged. Subtracting rect().center(), (219,129) for
    // this size, puts the dialog's middle on the middle of the available area.
    if (QScreen* s = screen())
        move(s->availableGeometry().center() - rect().center());
}

void AboutBox::mousePressEvent(QMouseEvent*) {
    accept();
}

void AboutBox::mouseDoubleClickEvent(QMouseEvent*) {
    accept();
}

} // namespace qv
