#pragma once

#include <QObject>
#include <QString>
#include <QtTest>

#include <source_location>
#include <stdexcept>

namespace kv::test {

// The widget of this object name and type under root, the way a window test finds every
// control it clicks or reads. A missing widget fails the test at the caller's line with
// the widget's name and stops the test program there, rather than crashing on a null
// pointer later.
//
//   auto *ok = widget<QPushButton>(window, "OkButton");
template <typename T>
T *widget(const QObject *root, const QString &objectName,
          const std::source_location where = std::source_location::current())
{
    T *found = root ? root->findChild<T *>(objectName) : nullptr;
    if (!found) {
        const QByteArray message = "no widget \"" + objectName.toUtf8() + "\" of type " +
                                   T::staticMetaObject.className() + " under " +
                                   (root ? root->objectName().toUtf8() : QByteArray("null"));
        QTest::qFail(message.constData(), where.file_name(), int(where.line()));
        throw std::runtime_error(message.toStdString());
    }
    return found;
}

template <typename T>
T *widget(const QObject *root, const char *name,
          const std::source_location where = std::source_location::current())
{
    return widget<T>(root, QString::fromLatin1(name), where);
}

} // namespace kv::test
