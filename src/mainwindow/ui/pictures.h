#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QString>

namespace qv {

// The main window's pictures, drawn rather than shipped: a rounded tile with
// one Chinese character, in the colour of its group.
QPixmap glyphTile(const QString& glyph, const QColor& color, int size);
QIcon glyphIcon(const QString& glyph, const QColor& color, int size);

// The character and colour for a side-bar item or a client-area button.
QString glyphForCaption(const QString& caption);
QColor colorForGroup(const QString& group);

} // namespace qv
