#pragma once

#include <QDateTime>
#include <optional>

namespace kv {

// The one source of "now" in the program, replaceable by tests so that seasons,
// week numbers and type-ahead timing are exact.
class Clock {
public:
    static QDateTime now() { return override_ ? *override_ : QDateTime::currentDateTime(); }
    static QDate today() { return now().date(); }
    static void setNow(const QDateTime &value) { override_ = value; }
    static void advanceMSecs(qint64 ms) { override_ = now().addMSecs(ms); }
    static void reset() { override_.reset(); }

private:
    static inline std::optional<QDateTime> override_;
};

} // namespace kv
