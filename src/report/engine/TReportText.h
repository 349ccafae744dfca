#pragma once

#include "report/engine/TReportElement.h"

#include <QColor>
#include <QFont>
#include <QFontMetricsF>
#include <functional>
#include <optional>

namespace kv {

// A text on a band: one line aligned in its box, or word-wrapped lines that stop at the
// bottom of the box; a text cut at its box ends with an ellipsis, so that the paper never
// shows a shorter value as if it were the whole one. A text that fits its box prints in
// its font; one fitted to its box first shrinks and wraps to stay whole. Subclasses give
// the text: a fixed caption, a field's display text or a system text.
class TReportText : public TReportElement {
public:
    using TReportElement::TReportElement;

    QFont Font() const { return font_; }
    void SetFont(const QFont &font);
    QColor Color() const { return color_; }
    void SetColor(const QColor &color) { color_ = color; }
    // Qt::AlignLeft, Qt::AlignRight or Qt::AlignHCenter within the box.
    Qt::Alignment Alignment() const { return alignment_; }
    void SetAlignment(Qt::Alignment alignment) { alignment_ = alignment; }
    // A single line that grows with its text instead of being cut at the box width.
    bool AutoSize() const { return autoSize_; }
    void SetAutoSize(bool autoSize) { autoSize_ = autoSize; }
    bool WordWrap() const { return wordWrap_; }
    void SetWordWrap(bool wordWrap) { wordWrap_ = wordWrap; }
    // A value that does not fit its box at its font prints smaller (down to
    // MinimumFitPoints), on as many lines as the box is high, rather than being cut.
    bool FitToBox() const { return fitToBox_; }
    void SetFitToBox(bool fit) { fitToBox_ = fit; }
    static constexpr double MinimumFitPoints = 5.0;
    // Aligns within the whole band width instead of the box (a page number at the right).
    bool AlignToBand() const { return alignToBand_; }
    void SetAlignToBand(bool alignToBand) { alignToBand_ = alignToBand; }

    // Called with the text about to print; may change it.
    std::function<void(QString &text)> OnPrint;

    // The text this element would print now.
    virtual QString Text(const TPrintContext &context) const = 0;

    void Print(QPainter &painter, const QPointF &origin, double bandWidth,
               const TPrintContext &context) override;

private:
    void printLine(QPainter &painter, const QRectF &box, const QString &text);
    void printWrapped(QPainter &painter, const QRectF &box, const QString &text);
    void printFitted(QPainter &painter, const QRectF &box, const QString &text);
    void printLines(QPainter &painter, const QRectF &box, const QFont &font, const QStringList &lines);
    const QFontMetricsF &metrics();

    QFont font_;
    std::optional<QFontMetricsF> metrics_;
    QColor color_ = Qt::black;
    Qt::Alignment alignment_ = Qt::AlignLeft;
    bool autoSize_ = false;
    bool wordWrap_ = false;
    bool alignToBand_ = false;
    bool fitToBox_ = false;
};

} // namespace kv
