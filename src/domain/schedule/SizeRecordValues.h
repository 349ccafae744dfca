#pragma once

#include "domain/schedule/SizeRecordSource.h"

#include <QHash>

namespace kv {

// A size record held in memory: fields set by name, every other field null.
class SizeRecordValues : public SizeRecordSource {
public:
    QVariant value(const QString &field) const override { return values_.value(field); }
    void set(const QString &field, const QVariant &value) { values_.insert(field, value); }
    void clear(const QString &field) { values_.remove(field); }

    // Parses "DnaG20=21,Dk_p1=70,...,Gstagemin=01/09": day counts as whole numbers, Gstagemin
    // as day/month (or an ISO date). Throws kv::Exception naming the first bad item.
    static SizeRecordValues parse(const QString &text);

private:
    QHash<QString, QVariant> values_;
};

} // namespace kv
