#pragma once

#include <QString>
#include <stdexcept>

namespace qv {

// Base of every error the program raises on purpose. The message is the text
// shown to the operator, so it is Chinese where it is ours and carries the
// driver's own words where the database refused something.
class Error : public std::runtime_error {
public:
    explicit Error(const QString& message) : std::runtime_error(message.toStdString()), message_(message) {}
    const QString& message() const { return message_; }

private:
    QString message_;
};

// A database call failed; the message holds the driver's text, nativeCode
// the engine's own error code (PostgreSQL SQLSTATE, e.g. "40001" for a
// serialization failure, "23505" for a unique violation; SQLite's result code).
class DbError : public Error {
public:
    explicit DbError(const QString& message, QString nativeCode = {})
        : Error(message), nativeCode_(std::move(nativeCode)) {}
    const QString& nativeCode() const { return nativeCode_; }

private:
    QString nativeCode_;
};

// The data-link file could not be read or names something we cannot open.
class DataLinkError : public Error {
public:
    using Error::Error;
};

// Text of any exception, for the error handler and message boxes.
QString errorText(const std::exception& e);

} // namespace qv
