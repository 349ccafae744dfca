#pragma once

#include "platform/core/Exceptions.h"

#include <QString>
#include <functional>

namespace kv::test {

// The message of the program's error the action raised: "<abort>" for a silent abort,
// an empty text when it raised none.
inline QString errorOf(const std::function<void()> &action)
{
    try {
        action();
    } catch (const EAbort &) {
        return QStringLiteral("<abort>");
    } catch (const Exception &error) {
        return error.message();
    }
    return QString();
}

} // namespace kv::test
