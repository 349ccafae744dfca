#include "report/engine/TReportText.h"

#include "report/engine/ReportUnits.h"

#include <QPainter>
#include <QTextLayout>
#include <algorithm>
#include <cmath>

namespace kv {

void TReportText::SetFont(const QFont &font)
{
    font_ = font;
    metrics_.reset();
}

const QFontMetricsF &TReportText::metrics()
{
    if (!metrics_)
        metrics_.emplace(font_);
    return *metrics_;
}

void TReportText::Print(QPainter &painter, const QPointF &origin, double bandWidth,
                        const TPrintContext &context)
{
    QString text = Text(context);
    if (OnPrint)
        OnPrint(text);
    if (text.isEmpty())
        return;
    QRectF area = box(origin);
    if (alignToBand_)
        area = QRectF(origin.x(), area.top(), bandWidth, area.height());
    painter.setFont(font_);
    painter.setPen(color_);
    if (fitToBox_ && !autoSize_)
        printFitted(painter, area, text);
    else if (wordWrap_)
        printWrapped(painter, area, text);
    else
        printLine(painter, area, text);
}

namespace {

const QChar Ellipsis(0x2026);

// Line breaks of a text as the text layout reads them.
QString paragraphOf(const QString &text)
{
    QString paragraph = text;
    paragraph.replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
        .replace(QLatin1Char('\r'), QLatin1Char('\n'));
    paragraph.replace(QLatin1Char('\n'), QChar::LineSeparator);
    return paragraph;
}

// The lines of a paragraph wrapped at width, at most maxLines of them; complete is false
// when the text runs on beyond them or a line is wider than width (one long word).
struct WrappedLines {
    QStringList lines;
    bool complete = true;
};

WrappedLines wrapLines(const QString &paragraph, const QFont &font, double width, int maxLines,
                       QTextOption::WrapMode mode = QTextOption::WrapAtWordBoundaryOrAnywhere)
{
    WrappedLines result;
    const QFontMetricsF fm(font);
    QTextLayout layout(paragraph, font);
    QTextOption option;
    option.setWrapMode(mode);
    layout.setTextOption(option);
    layout.beginLayout();
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        if (result.lines.size() == maxLines) {
            result.complete = false;
            break;
        }
        line.setLineWidth(width);
        const QString text = paragraph.mid(line.textStart(), line.textLength()).trimmed();
        if (fm.horizontalAdvance(text) > width + 0.5)
            result.complete = false;
        result.lines << text;
    }
    layout.endLayout();
    return result;
}

// The line shortened until it and an ellipsis fit width: the mark that more follows.
QString withEllipsis(const QFontMetricsF &fm, QString line, double width)
{
    while (!line.isEmpty() && fm.horizontalAdvance(line + Ellipsis) > width) {
        line.chop(line.size() > 1 && line.back().isLowSurrogate() ? 2 : 1);
    }
    return line.trimmed() + Ellipsis;
}

// Lines whose text ran on beyond them: the last one ends with an ellipsis.
QStringList cutLines(const QFont &font, QStringList lines, double width)
{
    if (lines.isEmpty())
        return lines;
    lines.back() = withEllipsis(QFontMetricsF(font), lines.back(), width);
    return lines;
}

int linesInHeight(const QFontMetricsF &fm, double height)
{
    return std::max(1, int((height + 0.5) / fm.height()));
}

} // namespace

void TReportText::printLine(QPainter &painter, const QRectF &area, const QString &text)
{
    const QFontMetricsF &fm = metrics();
    QString shown = text;
    // Line breaks in a single-line text print as blanks.
    if (shown.contains(QLatin1Char('\n')) || shown.contains(QLatin1Char('\r')))
        shown = shown.simplified();
    // Cut at the box, marked: the whole characters that fit and an ellipsis.
    if (!autoSize_ && fm.horizontalAdvance(shown) > area.width() + 0.5)
        shown = withEllipsis(fm, shown, area.width());
    printLines(painter, area, font_, {shown});
}

void TReportText::printWrapped(QPainter &painter, const QRectF &area, const QString &text)
{
    const WrappedLines wrapped =
        wrapLines(paragraphOf(text), font_, area.width(), linesInHeight(metrics(), area.height()));
    printLines(painter, area, font_,
               wrapped.complete ? wrapped.lines : cutLines(font_, wrapped.lines, area.width()));
}

void TReportText::printFitted(QPainter &painter, const QRectF &area, const QString &text)
{
    const QString paragraph = paragraphOf(text);
    // Most values fit on one line as they are.
    if (!paragraph.contains(QChar::LineSeparator) && metrics().horizontalAdvance(paragraph) <= area.width()) {
        printLines(painter, area, font_, {paragraph});
        return;
    }
    const double smallest = pointsToUnits(MinimumFitPoints);
    const double step = pointsToUnits(0.5);
    // Whole words first, smaller if need be (a code or a name stays in one piece); a
    // word broken over two lines only where no letter is small enough to keep it whole.
    for (const QTextOption::WrapMode mode :
         {QTextOption::WordWrap, QTextOption::WrapAtWordBoundaryOrAnywhere}) {
        QFont font = font_;
        for (double pixels = font_.pixelSize();; pixels -= step) {
            font.setPixelSize(int(std::lround(std::max(pixels, smallest))));
            const WrappedLines wrapped = wrapLines(paragraph, font, area.width(),
                                                   linesInHeight(QFontMetricsF(font), area.height()), mode);
            if (wrapped.complete) {
                printLines(painter, area, font, wrapped.lines);
                return;
            }
            if (pixels <= smallest) {
                if (mode == QTextOption::WrapAtWordBoundaryOrAnywhere)
                    printLines(painter, area, font, cutLines(font, wrapped.lines, area.width()));
                break;
            }
        }
    }
}

void TReportText::printLines(QPainter &painter, const QRectF &area, const QFont &font,
                             const QStringList &lines)
{
    const QFontMetricsF fm(font);
    painter.setFont(font);
    double y = area.top();
    for (const QString &line : lines) {
        const double width = fm.horizontalAdvance(line);
        double x = area.left();
        if (alignment_ & Qt::AlignRight)
            x = area.right() - width;
        else if (alignment_ & Qt::AlignHCenter)
            x = area.left() + (area.width() - width) / 2;
        painter.drawText(QPointF(x, y + fm.ascent()), line);
        y += fm.height();
    }
}

} // namespace kv
