#include "report/engine/TReportText.h"

#include "report/engine/ReportUnits.h"

#include <QPainter>
#include <QTextLayout>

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
    if (wordWrap_)
        printWrapped(painter, area, text);
    else
        printLine(painter, area, text);
}

void TReportText::printLine(QPainter &painter, const QRectF &area, const QString &text)
{
    const QFontMetricsF &fm = metrics();
    QString shown = text;
    // Line breaks in a single-line text print as blanks.
    if (shown.contains(QLatin1Char('\n')) || shown.contains(QLatin1Char('\r')))
        shown = shown.simplified();
    double width = fm.horizontalAdvance(shown);
    if (!autoSize_ && width > area.width()) {
        // Cut at the box, as on paper: the whole characters that fit.
        int fits = 0;
        for (int hi = int(shown.size()); fits < hi;) {
            const int mid = (fits + hi + 1) / 2;
            if (fm.horizontalAdvance(shown.left(mid)) <= area.width())
                fits = mid;
            else
                hi = mid - 1;
        }
        shown.truncate(fits);
        width = fm.horizontalAdvance(shown);
    }
    double x = area.left();
    if (alignment_ & Qt::AlignRight)
        x = area.right() - width;
    else if (alignment_ & Qt::AlignHCenter)
        x = area.left() + (area.width() - width) / 2;
    painter.drawText(QPointF(x, area.top() + fm.ascent()), shown);
}

void TReportText::printWrapped(QPainter &painter, const QRectF &area, const QString &text)
{
    const QFontMetricsF &fm = metrics();
    QString paragraph = text;
    paragraph.replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
        .replace(QLatin1Char('\r'), QLatin1Char('\n'));
    paragraph.replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextLayout layout(paragraph, font_);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    const double lineHeight = fm.height();
    double y = area.top();
    while (y + lineHeight <= area.bottom() + 0.5) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(area.width());
        const QString lineText = paragraph.mid(line.textStart(), line.textLength()).trimmed();
        const double width = fm.horizontalAdvance(lineText);
        double x = area.left();
        if (alignment_ & Qt::AlignRight)
            x = area.right() - width;
        else if (alignment_ & Qt::AlignHCenter)
            x = area.left() + (area.width() - width) / 2;
        painter.drawText(QPointF(x, y + fm.ascent()), lineText);
        y += lineHeight;
    }
    layout.endLayout();
}

} // namespace kv
