#pragma once

#include "report/engine/TReportText.h"

namespace kv {

// A text the report itself knows, after an optional fixed prefix ("Pagina ").
class TReportSysData : public TReportText {
public:
    // Continued prints its prefix alone, and only on a detail band repeated at the top of
    // a page because its sub-details went on there.
    enum class Kind { PageNumber, DateTime, Date, Time, ReportTitle, DetailCount, Continued };

    TReportSysData(const QString &name, Kind kind, const QString &prefix = QString())
        : TReportText(name), kind_(kind), prefix_(prefix)
    {
    }
    Kind DataKind() const { return kind_; }
    QString Prefix() const { return prefix_; }
    void SetPrefix(const QString &prefix) { prefix_ = prefix; }
    QString Text(const TPrintContext &context) const override;

private:
    Kind kind_;
    QString prefix_;
};

} // namespace kv
