/*
 * Builds the forcing programme print-out once, in the constructor, as a list of blocks, and hands
 * them to the report engine one at a time through NeedData. ProgrammeLayout adds the blocks in
 * print order: an optional chart, the batches grouped by housing week, the weekly load table and
 * the order list. Each Table makes its first block carry the section heading and column headings,
 * and points every later block to one shared headings block through continuedUnder. nextBlock
 * gives each block to the body band's TReportBlock and turns on the column header band when the
 * block continues a table. KDreportBeforePrint fills the title frame's labels and resets the block
 * cursor, so each print starts from the first block.
 */
#include "report/forms/TKDprogrammeRepForm.h"

#include "domain/programme/IsoWeek.h"
#include "domain/programme/ProgrammeWording.h"
#include "report/engine/ReportUnits.h"
#include "report/engine/TReportLabel.h"
#include "report/engine/TReportShape.h"
#include "report/engine/TReportSysData.h"

#include <QFontMetricsF>
#include <QLocale>
#include <QMap>
#include <QPainter>
#include <algorithm>
#include <optional>
#include <set>

namespace kv {

namespace {

// Used for overflowing figures, batches that cannot be planned or are late, and order shortfalls.
const QColor OverflowColour(192, 0, 0);
// The status column of a counted batch that is not late takes this colour even when its status
// text is empty.
const QColor WarningColour(176, 96, 0);

// All sizes here are millimetres, converted with mmToUnits only when printing. A row switches to
// TwoLineRowHeight when any of its values is too wide for one line.
constexpr double RowHeight = 4.6;
constexpr double TwoLineRowHeight = 8.0;
// Extra height under a row for its messages line.
constexpr double MessageHeight = 3.6;
// Space a section heading takes: its 6 mm title starts 2.5 mm down, so 0.5 mm is left before the
// column headings.
constexpr double HeadingHeight = 9.0;
constexpr double GroupHeight = 6.2;
// Inset on each side of a column's text; it also keeps neighbouring cells from touching.
constexpr double Padding = 0.8;

// One text of a block, in millimetres from the block's top left corner.
struct Cell {
    // Offsets are relative to the block, so a block prints the same wherever the engine places its
    // band.
    QRectF box;
    QString text;
    QFont font;
    Qt::Alignment alignment = Qt::AlignLeft;
    QColor colour = Qt::black;
};

// A column of a table: its heading, where it starts and how wide it is.
struct Column {
    QString heading;
    // left is the offset from the table's left edge, the sum of all earlier widths.
    double left = 0, width = 0;
    Qt::Alignment alignment = Qt::AlignLeft;
};

// Lays the columns side by side, each starting where the previous one ended. A right-aligned
// column followed by a left-aligned one loses 2.5 mm of width but not of position. For example,
// Regel (13, right) before Cultivar (left) gets width 10.5, while Cultivar still starts at 13.
QList<Column> columns(std::initializer_list<std::tuple<const char *, double, Qt::Alignment>> spec)
{
    QList<Column> result;
    double left = 0;
    for (const auto &[heading, width, alignment] : spec) {
        // A figure followed by a text ends a blank's width earlier, so that they read apart.
        if (!result.isEmpty() && result.last().alignment == Qt::AlignRight && alignment == Qt::AlignLeft)
            result.last().width -= 2.5;
        // left advances by the width given in the spec, not the shortened one, so the 2.5 mm stays
        // as a gap.
        result.append({QString::fromUtf8(heading), left, width, alignment});
        left += width;
    }
    return result;
}

} // namespace

// What the body band prints at one time: a heading, a table row (with the headings and
// the first row of its table or group, so that none stands alone at a page's foot), or
// the chart.
struct ProgrammeBlock {
    // Used as the body band's height for this block; for a table's first block it includes the
    // headings.
    double height = 0;
    QList<Cell> cells;
    // Relative to the block's top, like the cells.
    QList<double> rules; // horizontal rules over the full width, at these heights
    QRectF chart;        // where the chart goes; empty for none
    // The headings to repeat at the top of a next page while this block's table goes on.
    const ProgrammeBlock *continuedUnder = nullptr;
};

// Prints the block it is given in place of fixed elements: the texts through the report's
// own labels, so that a long value shrinks or wraps to stay whole as everywhere.
class TReportBlock : public TReportElement {
public:
    using TReportElement::TReportElement;
    // With no block set, nothing is printed.
    const ProgrammeBlock *block = nullptr;
    TKDprogrammeRepForm::ChartPainter chart;

    // Each cell goes through a temporary label, the rules are drawn across the whole band width,
    // and the chart is drawn last.
    void Print(QPainter &painter, const QPointF &origin, double bandWidth,
               const TPrintContext &context) override
    {
        if (!block)
            return;
        for (const Cell &cell : block->cells) {
            // Made fresh for every cell on every print, so no label state carries over between
            // blocks.
            TReportLabel label(QStringLiteral("ProgrammeCell"), cell.text);
            label.SetBounds(cell.box.left(), cell.box.top(), cell.box.width(), cell.box.height());
            label.SetFont(cell.font);
            label.SetColor(cell.colour);
            label.SetAlignment(cell.alignment);
            label.SetFitToBox(true);
            label.Print(painter, origin, bandWidth, context);
        }
        painter.setPen(QPen(Qt::black, ReportPenWidth(1)));
        for (const double y : block->rules)
            painter.drawLine(QPointF(origin.x(), origin.y() + mmToUnits(y)),
                             QPointF(origin.x() + bandWidth, origin.y() + mmToUnits(y)));
        // The chart is drawn only when a painter was given and the block has an area; only
        // addChart sets that area.
        if (chart && !block->chart.isEmpty()) {
            const QRectF area(origin.x() + mmToUnits(block->chart.left()),
                              origin.y() + mmToUnits(block->chart.top()), mmToUnits(block->chart.width()),
                              mmToUnits(block->chart.height()));
            // The clip keeps the painter's drawing inside the chart area; save and restore stop
            // the clip and any pen changes from reaching later printing.
            painter.save();
            painter.setClipRect(area);
            chart(painter, area);
            painter.restore();
        }
    }
};

// The print-out as blocks, made once from the computed programme.
struct ProgrammeLayout {
    // In print order; nextBlock walks them by index.
    std::vector<std::unique_ptr<ProgrammeBlock>> blocks;
    // Index of the next block to hand out. KDreportBeforePrint resets it to 0; nextBlock advances
    // it.
    std::size_t next = 0;
    TReportBlock *body = nullptr;
    TReportBlock *columnHeader = nullptr;
    // Printable width in mm. It must be set before any block is added, because headings, messages
    // and the chart take their widths from it.
    double width = 0;

    // Blocks are held by unique_ptr, so their addresses stay fixed when the vector grows. The body
    // band and continuedUnder keep plain pointers to them.
    ProgrammeBlock &add(double height)
    {
        blocks.push_back(std::make_unique<ProgrammeBlock>());
        blocks.back()->height = height;
        return *blocks.back();
    }

    static void text(ProgrammeBlock &block, double left, double top, double width, double height,
                     const QString &text, const QFont &font, Qt::Alignment alignment = Qt::AlignLeft,
                     const QColor &colour = Qt::black)
    {
        block.cells.append({QRectF(left, top, width, height), text, font, alignment, colour});
    }

    // A section heading at top, followed by the table's headings; gives the height used.
    double heading(ProgrammeBlock &block, double top, const QString &title)
    {
        // The title spans the full width; the value returned is where the column headings start.
        text(block, 0, top + 2.5, width, 6.0, title, ReportFont(12, true));
        return top + HeadingHeight;
    }

    // The column headings of a table (a second line of group captions above, where given).
    static double columnHeadings(ProgrammeBlock &block, double top, const QList<Column> &cols,
                                 const QList<std::pair<QString, std::pair<double, double>>> &groups = {})
    {
        // Group captions take a 4.2 mm line above the headings. For example, with groups and top
        // 0, captions sit at 0.4, headings at 4.6, the rule at 9.2, and 9.6 is returned.
        const QFont font = ReportFont(8, true);
        if (!groups.isEmpty()) {
            for (const auto &[caption, span] : groups)
                text(block, span.first + Padding, top + 0.4, span.second - 2 * Padding, 4.0, caption, font,
                     Qt::AlignHCenter);
            top += 4.2;
        }
        for (qsizetype i = 0; i < cols.size(); ++i) {
            const Column &c = cols.at(i);
            // A date's heading stands over its week too.
            double span = c.width;
            for (qsizetype j = i + 1; j < cols.size() && cols.at(j).heading.isEmpty(); ++j)
                span += cols.at(j).width;
            text(block, c.left + Padding, top + 0.4, span - 2 * Padding, 4.0, c.heading, font, c.alignment);
        }
        // The rule under the headings; the 0.4 mm after it keeps the first row clear of the line.
        block.rules.append(top + 5.0);
        return top + 5.4;
    }

    // A table: its heading and column headings go with its first row; its next rows
    // repeat the column headings at the top of each page they open.
    struct Table {
        // Blocks are appended to this layout and the shared headings block goes into its headers.
        ProgrammeLayout &layout;
        QList<Column> cols;
        QList<std::pair<QString, std::pair<double, double>>> groups;
        // The headings block repeated on later pages. It is created on the first block() call and
        // stays null until then.
        ProgrammeBlock *repeat = nullptr;
        QString title;
        // Set once the first block, carrying the section heading, has been made.
        bool started = false;

        // A block of the table: the first carries the headings above its own content.
        ProgrammeBlock &block(double height)
        {
            // The repeat block holds only the column headings from top 0, so its height is theirs
            // alone: 5.4 mm, or 9.6 mm with group captions.
            if (!repeat) {
                layout.headers.push_back(std::make_unique<ProgrammeBlock>());
                repeat = layout.headers.back().get();
                repeat->height = columnHeadings(*repeat, 0, cols, groups);
            }
            // Later blocks hold just their content and name the headings block to repeat if they
            // open a page.
            if (started) {
                ProgrammeBlock &b = layout.add(height);
                b.continuedUnder = repeat;
                return b;
            }
            // The first block has no continuedUnder, because it prints its own heading and
            // headings. For example, with a 4.6 mm row and a 6.2 mm week caption, the content
            // starts at 9 + 5.4 = 14.4 and the block is 25.2 mm high.
            started = true;
            ProgrammeBlock &b = layout.add(0);
            const double top = columnHeadings(b, layout.heading(b, 0, title), cols, groups);
            b.height = top + height;
            offset = top;
            return b;
        }
        // Where the content of the block just made starts.
        double offset = 0;
        // Gives the content offset of the block just made once and resets it to 0. Call it right
        // after block(), before the next block() call.
        double take()
        {
            const double at = offset;
            offset = 0;
            return at;
        }
    };

    // The chart box runs from under its heading to 1 mm above the block's bottom; the block gets
    // no headings and no continuedUnder.
    void addChart(double height)
    {
        ProgrammeBlock &block = add(height);
        const double top = heading(block, 0, QStringLiteral("Seizoensgrafiek"));
        block.chart = QRectF(0, top, width, height - top - 1.0);
    }

    void addBatches(const ProgrammeResult &result);
    void addWeeks(const Programme &programme, const ProgrammeResult &result);
    void addOrders(const ProgrammeResult &result);

    // Kept apart from blocks so that nextBlock never hands them to the body. Owning them here
    // keeps every continuedUnder pointer valid as long as the layout lives.
    std::vector<std::unique_ptr<ProgrammeBlock>> headers; // printed only at page tops

    // Fills as many columns as there are values, so a shorter list leaves the last columns empty.
    // Colours and bold default to black and normal where their lists are short or empty. The text
    // box is 0.3 mm inside the row at top and bottom.
    static void row(ProgrammeBlock &block, double top, double height, const QList<Column> &cols,
                    const QStringList &values, const QList<QColor> &colours = {},
                    const QList<bool> &bold = {})
    {
        for (qsizetype i = 0; i < cols.size() && i < values.size(); ++i) {
            const Column &c = cols.at(i);
            const bool strong = i < bold.size() && bold.at(i);
            text(block, c.left + Padding, top + 0.3, c.width - 2 * Padding, height - 0.6, values.at(i),
                 ReportFont(8, strong), c.alignment, i < colours.size() ? colours.at(i) : QColor(Qt::black));
        }
    }
};

namespace {

// Short names so the column specs below fit on one line each.
constexpr Qt::Alignment L = Qt::AlignLeft;
constexpr Qt::Alignment R = Qt::AlignRight;

// Whether a value prints on one line of its column at the rows' own size.
bool fitsOneLine(const QFontMetricsF &metrics, const QString &value, double columnWidth)
{
    // The text's advance and the column width less both paddings are compared in the same report
    // units.
    return metrics.horizontalAdvance(value) <= mmToUnits(columnWidth - 2 * Padding);
}

// A date with its week: "1-2-2027 wk 5".
QString dated(const QDate &day)
{
    return ProgrammeWording::date(day) + QStringLiteral(" ") + ProgrammeWording::week(day);
}

QString count(const std::optional<qint64> &value)
{
    // An absent figure prints as an empty cell, not as zero.
    return value ? ProgrammeWording::count(*value) : QString();
}

// The batch's status in a word or two; its messages print on a line of their own.
QString statusText(const BatchResult &b)
{
    // A batch that cannot be planned gets only this text, whatever its lateness or status.
    // Otherwise, for example, 3 late days give "te laat: 3 dagen", and status 1 adds
    // "waarschuwing" after a "; ". Other statuses add no word here.
    if (!b.counted())
        return QStringLiteral("niet planbaar");
    QStringList parts;
    if (b.lateDays > 0)
        parts << QStringLiteral("te laat: %1 %2")
                     .arg(b.lateDays)
                     .arg(b.lateDays == 1 ? QStringLiteral("dag") : QStringLiteral("dagen"));
    if (b.status == 1)
        parts << QStringLiteral("waarschuwing");
    return parts.join(QStringLiteral("; "));
}

QList<Column> batchColumns()
{
    // The fixed widths add up to 242 mm, so Status takes what is left of 271.6 mm, which is 29.6
    // mm.
    return columns({{"Regel", 13, R},
                    {"Cultivar", 36, L},
                    {"Herkomst", 26, L},
                    {"Zift", 13, L},
                    {"Methode", 15, L},
                    {"Bollen", 15, R},
                    {"Kisten", 11, R},
                    {"Trays", 13, R},
                    {"G-stadium", 25, L},
                    {"Koelen", 25, L},
                    {"Inhalen", 25, L},
                    {"Oogsteind", 25, L},
                    {"Status", 271.6 - 242, L}});
}

QStringList batchValues(const BatchResult &b)
{
    // The values follow the order of batchColumns; row() and the fit check in addBatches pair them
    // by index.
    QStringList values{QString::number(b.line),
                       b.cultivar,
                       b.origin,
                       b.size,
                       ProgrammeWording::method(b.method),
                       ProgrammeWording::count(b.bulbs),
                       count(b.boxes),
                       count(b.trays)};
    // Dates print only for counted batches, as the others have no planned dates.
    for (const QDate &day : {b.gStage, b.coolingStart, b.housing, b.harvestEnd})
        values << (b.counted() ? dated(day) : QString());
    values << statusText(b);
    return values;
}

QList<Column> weekColumns()
{
    // The fixed widths add up to 204 mm, so Overloop gets 67.6 mm. The three Bollen columns are
    // told apart by the group captions that addWeeks places over columns 40, 76 and 130 mm.
    return columns({{"Week", 20, L},
                    {"Maandag", 20, L},
                    {"Bollen", 20, R},
                    {"Kisten", 16, R},
                    {"Bollen", 20, R},
                    {"Kisten", 16, R},
                    {"Bezetting", 18, R},
                    {"Bollen", 20, R},
                    {"Trays", 16, R},
                    {"Bezetting", 18, R},
                    {"Oogst", 20, R},
                    {"Overloop", 271.6 - 204, L}});
}

// Left empty when there is no capacity or it is zero or negative, which also avoids dividing by
// zero. Otherwise the share is rounded to a whole percent in Dutch notation: 90 of 120 gives "75
// %", and 150 of 120 gives "125 %".
QString fullness(qint64 units, const std::optional<qint64> &capacity)
{
    if (!capacity || *capacity <= 0)
        return QString();
    return QStringLiteral("%1 %").arg(QLocale(QLocale::Dutch, QLocale::Netherlands)
                                          .toString(double(units) * 100.0 / double(*capacity), 'f', 0));
}

QList<Column> orderColumns()
{
    // Eight columns totalling 245 mm, so this table does not reach the full width.
    return columns({{"Cultivar", 50, L},
                    {"Herkomst", 40, L},
                    {"Zift", 20, L},
                    {"Bollen", 25, R},
                    {"Resterend", 25, R},
                    {"Tekort", 25, R},
                    {"Eerste G-stadium", 30, L},
                    {"Eerste koelstart", 30, L}});
}

} // namespace

// With no batches, the table still prints its heading and headings, with one message row under
// them.
void ProgrammeLayout::addBatches(const ProgrammeResult &result)
{
    Table table{*this, batchColumns(), {}, nullptr, QStringLiteral("Partijen per inhaalweek")};
    if (result.batches.isEmpty()) {
        ProgrammeBlock &block = table.block(RowHeight);
        text(block, Padding, table.take() + 0.3, width, RowHeight,
             QStringLiteral("Dit programma heeft geen partijen."), ReportFont(8, false, true));
        return;
    }
    // Points into result.batches, which must outlive this loop only; the cells keep copies of the
    // texts.
    QList<const BatchResult *> order;
    struct Group {
        qint64 batches = 0, bulbs = 0, trays = 0;
    };
    // Totals per ISO week of the housing date, counting only batches that can be planned; a
    // missing tray count adds 0.
    QMap<IsoWeek, Group> groups;
    qint64 unplanned = 0;
    for (const BatchResult &b : result.batches) {
        order.append(&b);
        if (!b.counted()) {
            ++unplanned;
            continue;
        }
        Group &g = groups[IsoWeek::of(b.housing)];
        ++g.batches;
        g.bulbs += b.bulbs;
        g.trays += b.trays.value_or(0);
    }
    // By housing date, then as the grower wrote them; those that cannot be planned last.
    std::stable_sort(order.begin(), order.end(), [](const BatchResult *a, const BatchResult *b) {
        if (a->counted() != b->counted())
            return a->counted();
        return a->counted() && a->housing < b->housing;
    });
    const auto batches = [](qint64 n) {
        return n == 1 ? QStringLiteral("1 partij") : QStringLiteral("%1 partijen").arg(n);
    };
    const QFontMetricsF rowMetrics(ReportFont(8));
    std::optional<IsoWeek> group;
    bool unplannedShown = false;
    for (const BatchResult *b : std::as_const(order)) {
        QString groupTitle;
        // Because of the sort, each housing week forms one run, so its caption appears once,
        // before its first batch. The uncounted caption likewise appears once, before the first
        // uncounted batch.
        if (b->counted() && (!group || IsoWeek::of(b->housing) != *group)) {
            group = IsoWeek::of(b->housing);
            const Group &g = groups.value(*group);
            groupTitle = QStringLiteral("Inhalen in week %1 (%2): %3 t/m %4 — %5, %6 bollen, %7 trays")
                             .arg(group->week)
                             .arg(group->year)
                             .arg(ProgrammeWording::date(group->monday()),
                                  ProgrammeWording::date(group->monday().addDays(6)), batches(g.batches),
                                  ProgrammeWording::count(g.bulbs), ProgrammeWording::count(g.trays));
        } else if (!b->counted() && !unplannedShown) {
            unplannedShown = true;
            groupTitle =
                QStringLiteral("Niet planbaar — %1, in geen enkel totaal geteld").arg(batches(unplanned));
        }
        const QStringList values = batchValues(*b);
        // A long name gets a second line rather than very small letters.
        double valuesHeight = RowHeight;
        for (qsizetype i = 0; i < values.size(); ++i)
            if (!fitsOneLine(rowMetrics, values.at(i), table.cols.at(i).width))
                valuesHeight = TwoLineRowHeight;
        // Messages print only for a status above 0, joined with spaces and with runs of whitespace
        // collapsed.
        const QString messages = b->status > 0 ? b->messages.join(u' ').simplified() : QString();
        const double rowHeight = valuesHeight + (messages.isEmpty() ? 0 : MessageHeight);
        // The group caption shares its first batch's block, so a caption never ends a page on its
        // own.
        ProgrammeBlock &block = table.block(rowHeight + (groupTitle.isEmpty() ? 0 : GroupHeight));
        double top = table.take();
        if (!groupTitle.isEmpty()) {
            text(block, Padding, top + 1.4, width - 2 * Padding, 4.6, groupTitle, ReportFont(9, true),
                 Qt::AlignLeft, b->counted() ? QColor(Qt::black) : OverflowColour);
            top += GroupHeight;
        }
        QList<QColor> colours(table.cols.size(), Qt::black);
        // The status column, and the messages line below it, are red for uncounted or late batches
        // and amber otherwise.
        colours.last() = (!b->counted() || b->lateDays > 0) ? OverflowColour : WarningColour;
        row(block, top, valuesHeight, table.cols, values, colours);
        if (!messages.isEmpty()) {
            // The messages line starts under the Cultivar column and runs to the right edge.
            const double left = table.cols.at(1).left + Padding;
            text(block, left, top + valuesHeight - 0.2, width - left - Padding, MessageHeight, messages,
                 ReportFont(7.5, false, true), Qt::AlignLeft, colours.last());
        }
    }
}

void ProgrammeLayout::addWeeks(const Programme &programme, const ProgrammeResult &result)
{
    // The group spans match the column positions: 40 + 36 covers columns 3 and 4, and 76 + 54 and
    // 130 + 54 each cover three columns.
    Table table{*this,
                weekColumns(),
                {{QStringLiteral("Tussentemperatuur"), {40, 36}},
                 {QStringLiteral("Koelcel"), {76, 54}},
                 {QStringLiteral("Kas"), {130, 54}}},
                nullptr,
                QStringLiteral("Bezetting per week")};
    // With no weeks, the table still prints its headings and one message row.
    if (result.weeks.isEmpty()) {
        ProgrammeBlock &block = table.block(RowHeight);
        text(block, Padding, table.take() + 0.3, width, RowHeight,
             QStringLiteral("Geen weken: het programma heeft geen planbare partijen."),
             ReportFont(8, false, true));
        return;
    }
    for (const WeekLoad &w : result.weeks) {
        std::optional<Overflow> cold, greenhouse;
        // A week can have one overflow per place; a later entry for the same week and place
        // replaces an earlier one. Any place other than the cold room counts as greenhouse.
        for (const Overflow &o : result.overflows)
            if (o.week == w.week)
                (o.place == Overflow::ColdRoom ? cold : greenhouse) = o;
        QStringList over;
        if (cold)
            over << QStringLiteral("koelcel +%1 kisten")
                        .arg(ProgrammeWording::count(cold->units - cold->capacity));
        if (greenhouse)
            over << QStringLiteral("kas +%1 trays")
                        .arg(ProgrammeWording::count(greenhouse->units - greenhouse->capacity));
        // An overflowing figure is marked so that it shows also on a black-and-white print.
        const auto marked = [](qint64 units, bool overflowing) {
            return ProgrammeWording::count(units) + (overflowing ? QStringLiteral(" !") : QString());
        };
        const QStringList values{w.week.text(),
                                 ProgrammeWording::date(w.week.monday()),
                                 ProgrammeWording::count(w.intermediate.bulbs),
                                 ProgrammeWording::count(w.intermediate.units),
                                 ProgrammeWording::count(w.coldRoom.bulbs),
                                 marked(w.coldRoom.units, bool(cold)),
                                 fullness(w.coldRoom.units, programme.coldRoomBoxes),
                                 ProgrammeWording::count(w.greenhouse.bulbs),
                                 marked(w.greenhouse.units, bool(greenhouse)),
                                 fullness(w.greenhouse.units, programme.greenhouseTrays),
                                 ProgrammeWording::count(w.harvest),
                                 over.join(QStringLiteral("; "))};
        QList<QColor> colours(values.size(), Qt::black);
        QList<bool> bold(values.size(), false);
        // A cold-room overflow marks indices 5 and 6, its boxes and fullness; a greenhouse
        // overflow marks 8 and 9, its trays and fullness. Both also mark the last column, the
        // overflow text. These indices depend on the order of values above.
        for (const auto &[overflowing, first] : {std::pair{bool(cold), 5}, std::pair{bool(greenhouse), 8}})
            if (overflowing)
                for (const int i : {first, first + 1, int(values.size()) - 1}) {
                    colours[i] = OverflowColour;
                    bold[i] = true;
                }
        // One block per week, so the table can break after any week.
        ProgrammeBlock &block = table.block(RowHeight);
        row(block, table.take(), RowHeight, table.cols, values, colours, bold);
    }
}

void ProgrammeLayout::addOrders(const ProgrammeResult &result)
{
    // The order list follows the same table pattern, with a totals row after the orders.
    Table table{*this, orderColumns(), {}, nullptr, QStringLiteral("Bestellijst")};
    if (result.orders.isEmpty()) {
        ProgrammeBlock &block = table.block(RowHeight);
        text(block, Padding, table.take() + 0.3, width, RowHeight, QStringLiteral("Niets te bestellen."),
             ReportFont(8, false, true));
        return;
    }
    qint64 bulbs = 0, shortfall = 0;
    for (const BulbOrder &o : result.orders) {
        bulbs += o.bulbs;
        shortfall += o.shortfall;
        QList<QColor> colours(table.cols.size(), Qt::black);
        // Index 5 is the Tekort column.
        colours[5] = o.shortfall > 0 ? OverflowColour : QColor(Qt::black);
        ProgrammeBlock &block = table.block(RowHeight);
        row(block, table.take(), RowHeight, table.cols,
            {o.cultivar, o.origin, o.size, ProgrammeWording::count(o.bulbs),
             ProgrammeWording::count(o.remaining), ProgrammeWording::count(o.shortfall), dated(o.firstGStage),
             dated(o.firstCoolingStart)},
            colours);
    }
    // The total is a table block too, so if it opens a page the headings are repeated. It is 0.6
    // mm taller than a row to make room for the rule over it.
    ProgrammeBlock &total = table.block(RowHeight + 0.6);
    const double top = table.take();
    total.rules.append(top + 0.3);
    // Only the bulbs and the shortfall are summed. Six values fill the first six columns in bold;
    // the two date columns stay empty.
    row(total, top + 0.6, RowHeight, table.cols,
        {QStringLiteral("Totaal"), QString(), QString(), ProgrammeWording::count(bulbs), QString(),
         ProgrammeWording::count(shortfall)},
        {}, QList<bool>(6, true));
}

// Order matters here: the width must be known before createTitle and the blocks use it. The report
// asks for data through NeedData, so this object must outlive its printing.
TKDprogrammeRepForm::TKDprogrammeRepForm(const Programme &programme, const ProgrammeResult &result,
                                         ChartPainter chart)
    : programme_(programme), result_(result), chart_(std::move(chart)),
      layout_(std::make_unique<ProgrammeLayout>())
{
    KDreport.Orientation = QPageLayout::Landscape;
    KDreport.ReportTitle = QStringLiteral("Broeiprogramma");
    KDreport.NeedData = [this] { return nextBlock(); };
    layout_->width = KDreport.PrintableWidth();
    createTitle();
    // The page number stands at the right edge of the landscape page.
    QRSysDataPage->SetBounds(layout_->width - 40.0, 1.7, 40.0, 3.8);

    // Both bands start at height 0; nextBlock sets their heights for each block. The header band
    // starts disabled, so no repeated headings appear until a continued table needs them.
    ColumnHeaderBand = KDreport.AddBand(TBandType::ColumnHeader, QStringLiteral("ColumnHeaderBand"), 0);
    ColumnHeaderBand->SetEnabled(false);
    layout_->columnHeader = ColumnHeaderBand->Add<TReportBlock>(QStringLiteral("ProgrammeColumnHeader"));
    BodyBand = KDreport.AddBand(TBandType::Detail, QStringLiteral("BodyBand"), 0);
    layout_->body = BodyBand->Add<TReportBlock>(QStringLiteral("ProgrammeBlock"));
    layout_->body->chart = chart_;

    // The chart block comes first and is added only when a painter is given.
    if (chart_)
        layout_->addChart(ChartHeight);
    layout_->addBatches(result_);
    layout_->addWeeks(programme_, result_);
    layout_->addOrders(result_);
}

// Defined here, where ProgrammeLayout is a complete type, as the unique_ptr's deleter needs.
TKDprogrammeRepForm::~TKDprogrammeRepForm() = default;

// The frame runs from 160 mm to the right edge, 26 mm high. Its four labels start 2 mm inside it,
// are 5.5 mm high each, and sit at 3, 9.5, 15 and 20.5 mm.
void TKDprogrammeRepForm::createTitle()
{
    // The programme's own lines in the frame at the right.
    QRShape9->SetBounds(160.0, 2.0, layout_->width - 160.0, 26.0);
    QRSysRepTitle->SetBounds(88.0, 4.9, 70.0, 7.5);
    QRSysRepTitle->SetFont(ReportFont(18, true, true));
    const auto line = [this](const QString &name, double top, const QFont &font) {
        auto *label = QRBand1->Add<TReportLabel>(name, QString());
        label->SetBounds(162.0, top, layout_->width - 164.0, 5.5);
        label->SetFont(font);
        label->SetFitToBox(true);
        return label;
    };
    ProgrammeNameLabel = line(QStringLiteral("ProgrammeNameLabel"), 3.0, ReportFont(13, true));
    SeasonLabel = line(QStringLiteral("SeasonLabel"), 9.5, ReportFont(10));
    CapacityLabel = line(QStringLiteral("CapacityLabel"), 15.0, ReportFont(9));
    CountsLabel = line(QStringLiteral("CountsLabel"), 20.5, ReportFont(9));
}

// The captions are filled on each print from the programme and result. A missing name or capacity
// gets a fixed text in its place.
void TKDprogrammeRepForm::KDreportBeforePrint()
{
    TKDrepForm::KDreportBeforePrint();
    ProgrammeNameLabel->SetCaption(programme_.name.isEmpty() ? QStringLiteral("(zonder naam)")
                                                             : programme_.name);
    SeasonLabel->SetCaption(QStringLiteral("Seizoen ") + ProgrammeWording::season(result_.season));
    const auto capacity = [](const std::optional<qint64> &value, const char *units) {
        return value ? QStringLiteral("%1 %2").arg(ProgrammeWording::count(*value), QLatin1String(units))
                     : QStringLiteral("geen grens");
    };
    CapacityLabel->SetCaption(QStringLiteral("Koelcel: %1; kas: %2")
                                  .arg(capacity(programme_.coldRoomBoxes, "kisten"),
                                       capacity(programme_.greenhouseTrays, "trays")));
    // Only counted batches add to the planned count and to the bulbs.
    qint64 planned = 0, bulbs = 0;
    for (const BatchResult &b : std::as_const(result_.batches))
        if (b.counted()) {
            ++planned;
            bulbs += b.bulbs;
        }
    // A set, so a week with both a cold-room and a greenhouse overflow counts once.
    std::set<IsoWeek> overflowing;
    for (const Overflow &o : std::as_const(result_.overflows))
        overflowing.insert(o.week);
    // The batch count is the window's; the bulbs are those of the batches that can be planned,
    // as in every total of the print.
    const qsizetype unplanned = result_.batches.size() - planned;
    // With 12 batches of which 2 cannot be planned, this reads "12 partijen: 10 planbaar met …
    // bollen, 2 niet planbaar". With none unplanned, the short form is used.
    QString counts =
        unplanned == 0
            ? QStringLiteral("%1 partijen, %2 bollen")
                  .arg(ProgrammeWording::count(planned), ProgrammeWording::count(bulbs))
            : QStringLiteral("%1 partijen: %2 planbaar met %3 bollen, %4 niet planbaar")
                  .arg(ProgrammeWording::count(result_.batches.size()), ProgrammeWording::count(planned),
                       ProgrammeWording::count(bulbs), ProgrammeWording::count(unplanned));
    counts += overflowing.empty()
                  ? QStringLiteral("; geen overloop")
                  : QStringLiteral("; overloop in %1 %2")
                        .arg(qint64(overflowing.size()))
                        .arg(overflowing.size() == 1 ? QStringLiteral("week") : QStringLiteral("weken"));
    CountsLabel->SetCaption(counts);
    // Resetting here means each print, such as a second pass or a repeated preview, starts again
    // at the first block.
    layout_->next = 0;
}

// Returns false after the last block, which ends the report's data.
bool TKDprogrammeRepForm::nextBlock()
{
    ProgrammeLayout &l = *layout_;
    if (l.next >= l.blocks.size())
        return false;
    // The body element keeps a pointer, which stays valid because the layout owns the block.
    const ProgrammeBlock &block = *l.blocks.at(l.next++);
    l.body->block = &block;
    BodyBand->SetHeight(block.height);
    // A page that this block opens repeats the headings of the table it continues.
    l.columnHeader->block = block.continuedUnder;
    ColumnHeaderBand->SetEnabled(block.continuedUnder != nullptr);
    ColumnHeaderBand->SetHeight(block.continuedUnder ? block.continuedUnder->height : 0);
    return true;
}

void TKDprogrammeRepForm::PrintProgramme(const Programme &programme, const ProgrammeResult &result,
                                         const ChartPainter &chart)
{
    // The report and all its blocks are freed when this function returns.
    TKDprogrammeRepForm report(programme, result, chart);
    report.Preview();
}

void TKDprogrammeRepForm::SaveProgrammePdf(const Programme &programme, const ProgrammeResult &result,
                                           const QString &path, const ChartPainter &chart)
{
    TKDprogrammeRepForm report(programme, result, chart);
    report.SavePdf(path);
}

} // namespace kv
