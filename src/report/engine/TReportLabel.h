/*
 * Declares a text element whose text is a fixed caption. The caption is the same whatever the
 * print context, so it can be changed between prints with SetCaption.
 */
#pragma once

#include "report/engine/TReportText.h"

namespace kv {

// A fixed text on a band.
class TReportLabel : public TReportText {
public:
    TReportLabel(const QString &name, const QString &caption) : TReportText(name), caption_(caption) {}
    QString Caption() const { return caption_; }
    void SetCaption(const QString &caption) { caption_ = caption; }
    // The context is ignored, so every page and record shows the same caption.
    QString Text(const TPrintContext &) const override { return caption_; }

private:
    QString caption_;
};

} // namespace kv
