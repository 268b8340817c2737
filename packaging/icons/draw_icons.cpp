// Draws the PNG icons of the package from the same shapes as quorvel.svg
// (256 units), so that small sizes need no SVG renderer on the desktop.
//   QT_QPA_PLATFORM=offscreen draw_icons <output folder>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <cstdio>

// Draws each icon in the 256-unit coordinates and scales them down to the output size. A
// QGuiApplication is created before any painting.
int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: draw_icons <output folder>\n");
        return 2;
    }
    // One file per size. The first failed save exits with code 1, and the sizes saved before it
    // stay written.
    for (const int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        // At size 16 one unit is 1/16 pixel, so the 240-unit rounded square fills 15 pixels.
        p.scale(size / 256.0, size / 256.0);
        p.setPen(Qt::NoPen);
        QLinearGradient sky(8, 8, 248, 248);
        sky.setColorAt(0, QColor("#2b63a8"));
        sky.setColorAt(1, QColor("#163d73"));
        p.setBrush(sky);
        p.drawRoundedRect(QRectF(8, 8, 240, 240), 44, 44);
        p.setBrush(Qt::white);
        for (const QRectF box : {QRectF(52, 132, 72, 64), QRectF(132, 132, 72, 64), QRectF(92, 60, 72, 64)})
            p.drawRoundedRect(box, 6, 6);
        p.setBrush(QColor("#c9d8ec"));
        // Each strip is centred at the top of its box: the box at x 52, 72 wide, has its centre at
        // 88, and the strip spans 82 to 94.
        for (const QRectF tape : {QRectF(82, 132, 12, 26), QRectF(162, 132, 12, 26), QRectF(122, 60, 12, 26)})
            p.drawRect(tape);
        p.setBrush(QColor("#f0a030"));
        // The bar starts 10 units below the boxes, which end at 196, and spans 52 to 204, as wide
        // as the two lower boxes together.
        p.drawRoundedRect(QRectF(52, 206, 152, 12), 6, 6);
        p.end();
        const QString file =
            QStringLiteral("%1/quorvel-%2.png").arg(QString::fromLocal8Bit(argv[1])).arg(size);
        if (!image.save(file)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
            return 1;
        }
    }
    return 0;
}
