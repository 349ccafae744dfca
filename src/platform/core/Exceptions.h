#pragma once

#include <QByteArray>
#include <QString>
#include <exception>

namespace kv {

// Base of every error the program raises; carries the text the user sees.
class Exception : public std::exception {
public:
    explicit Exception(QString message) : message_(std::move(message)), utf8_(message_.toUtf8()) {}
    const QString &message() const { return message_; }
    const char *what() const noexcept override { return utf8_.constData(); }

private:
    QString message_;
    QByteArray utf8_;
};

// A database or validation error; its message is shown in an error box.
class EDatabaseError : public Exception {
public:
    using Exception::Exception;
};

// The silent abort: refuses an action without any message.
class EAbort : public Exception {
public:
    EAbort() : Exception(QStringLiteral("Operation aborted")) {}
};

} // namespace kv
