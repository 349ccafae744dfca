#pragma once

#include <QObject>
#include <QString>
#include <QtTest>

#include <stdexcept>

namespace kv::test {

// The widget of this object name and type under root, the way a window test finds every
// control it clicks or reads. A missing widget fails the running test with its name and
// stops it, rather than crashing on a null pointer.
//
//   auto *ok = widget<QPushButton>(window, "OkButton");
template <typename T> T *widget(const QObject *root, const QString &objectName)
{
    T *found = root ? root->findChild<T *>(objectName) : nullptr;
    if (!found) {
        const QByteArray message = "no widget \"" + objectName.toUtf8() + "\" of type " +
                                   T::staticMetaObject.className() + " under " +
                                   (root ? root->objectName().toUtf8() : QByteArray("null"));
        QTest::qFail(message.constData(), __FILE__, __LINE__);
        throw std::runtime_error(message.toStdString());
    }
    return found;
}

template <typename T> T *widget(const QObject *root, const char *name)
{
    return widget<T>(root, QString::fromLatin1(name));
}

} // namespace kv::test
