/*
 * GoogleTest finds these PrintTo overloads in Qt's namespace by argument-dependent lookup.
 */
#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <ostream>

// Lets GoogleTest print Qt values in failure messages.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& value, std::ostream* os) {
    *os << '"' << value.toStdString() << '"';
}
// Items are joined by " | ", so an empty list prints as [].
inline void PrintTo(const QStringList& value, std::ostream* os) {
    *os << '[' << value.join(QStringLiteral(" | ")).toStdString() << ']';
}
inline void PrintTo(const QVariant& value, std::ostream* os) {
    *os << value.toString().toStdString();
}
QT_END_NAMESPACE
