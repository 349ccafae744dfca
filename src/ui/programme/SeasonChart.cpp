/*
 * Shows a programme's ProgrammeResult as a Qt chart. build creates the series and axes of a chart,
 * and fill loads a result's weekly loads, capacities and overflows into them. fitWeekLabels thins
 * the week numbers to the width there is. The widget keeps one Parts for its lifetime, refills it
 * on setProgramme and refits the labels on every resize. render builds a throwaway Parts in a
 * scene of its own for paper, and sets its layout width before filling. Hovers and clicks on the
 * stacked bars become a week tooltip and the weekClicked signal, both indexed by position in
 * result_.weeks.
 */
#include "ui/programme/SeasonChart.h"

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QCategoryAxis>
#include <QChart>
#include <QCursor>
#include <QFontMetrics>
#include <QGraphicsScene>
#include <QLegendMarker>
#include <QLineSeries>
#include <QLocale>
#include <QPainter>
#include <QScatterSeries>
#include <QStackedBarSeries>
#include <QToolTip>
#include <QValueAxis>
#include <algorithm>
#include <cmath>

namespace kv {

namespace {

// OverflowColor is both the selected colour of every bar set and the colour of the overflow marks,
// so a selected bar and its triangle match.
const QColor IntermediateColor(0xE0, 0xB0, 0x40);
const QColor ColdRoomColor(0x40, 0x80, 0xD0);
const QColor GreenhouseColor(0x50, 0xA0, 0x50);
const QColor OverflowColor(0xD0, 0x20, 0x20);
const QColor HarvestColor(0x80, 0x30, 0x90);

// The harvest scale of the chart's right side ends on a round number.
qreal roundedUp(qreal value)
{
    // Zero or less, as in an empty season, still gives the axis a range from 0 to 10.
    if (value <= 0)
        return 10;
    // magnitude is the power of ten at or below value. For 3700 it is 1000, and the loop returns
    // the first of 1000, 2000, 2500, 5000 and 10000 that is not below 3700, here 5000.
    const qreal magnitude = std::pow(10.0, std::floor(std::log10(value)));
    for (const qreal step : {1.0, 2.0, 2.5, 5.0, 10.0})
        if (value <= step * magnitude)
            return step * magnitude;
    return 10 * magnitude;
}

// A week belongs to the month of its Thursday, as ISO weeks belong to years.
int monthOf(const IsoWeek &week)
{
    // The Monday plus three days is the Thursday. A week whose Monday is the 29th of a 30-day
    // month has its Thursday on the 2nd of the next month, so it counts for that next month.
    return week.monday().addDays(3).month();
}

// Grouped as the current locale groups digits, as in the rest of the tooltip.
QString number(qint64 value)
{
    return QLocale().toString(value);
}

// Only method values 0 to 2 have a name in the table; any other value shows as a question mark
// instead of reading past the table.
QString batchName(const BatchResult &batch)
{
    static const char *const methods[] = {"Grond", "Water", "IJstulpen"};
    const char *method = batch.method >= 0 && batch.method < 3 ? methods[batch.method] : "?";
    return QStringLiteral("%1 %2 (%3)").arg(batch.cultivar, batch.size, QLatin1String(method));
}

} // namespace

// Non-owning pointers to the series and axes that the chart holds once they are added. Alongside
// them is what fill and fitWeekLabels keep from their last run, so that they can skip work when
// nothing changed.
struct SeasonChart::Parts {
    QChart *chart = nullptr;
    QStackedBarSeries *bars = nullptr;
    QBarSet *intermediate = nullptr;
    QBarSet *coldRoom = nullptr;
    QBarSet *greenhouse = nullptr;
    QLineSeries *coldCapacity = nullptr;
    QLineSeries *greenhouseCapacity = nullptr;
    QScatterSeries *overflows = nullptr;
    QLineSeries *harvest = nullptr;
    QBarCategoryAxis *weeksAxis = nullptr;
    QCategoryAxis *monthsAxis = nullptr;
    QValueAxis *unitsAxis = nullptr;
    QValueAxis *harvestAxis = nullptr;
    QCategoryAxis *weekLabels = nullptr;
    QList<int> weekNumbers; // along the axis
    IsoWeek firstWeek;
    // The labels and step that fitWeekLabels last drew. A resize that changes neither leaves the
    // axis alone.
    QList<int> labelledWeeks;
    int labelStep = 0;
    // Zero for the chart in the window, where fill measures the chart's own width instead.
    qreal printWidth = 0; // the width a chart drawn for paper is laid out at
};

// Creates every series and axis on the chart and ties them together, but puts no data in. fill
// must follow before the chart shows anything, and both the widget and render call them in that
// order.
void SeasonChart::build(Parts &parts, QChart *chart)
{
    parts.chart = chart;
    chart->setAnimationOptions(QChart::NoAnimation);
    chart->setMargins(QMargins(4, 4, 4, 4));
    chart->legend()->setAlignment(Qt::AlignBottom);
    QFont legendFont = chart->font();
    legendFont.setPointSizeF(8);
    chart->legend()->setFont(legendFont);

    parts.intermediate = new QBarSet(QStringLiteral("Tussentemperatuur"));
    parts.coldRoom = new QBarSet(QStringLiteral("Koelcel"));
    parts.greenhouse = new QBarSet(QStringLiteral("Kas"));
    parts.intermediate->setColor(IntermediateColor);
    parts.coldRoom->setColor(ColdRoomColor);
    parts.greenhouse->setColor(GreenhouseColor);
    // An overflowing week is shown by selecting its bar, so each set's selected colour is the
    // overflow red.
    for (QBarSet *set : {parts.intermediate, parts.coldRoom, parts.greenhouse}) {
        set->setBorderColor(set->color().darker(130));
        set->setSelectedColor(OverflowColor);
    }
    // A bar width of 0.8 of a category leaves a gap between the weeks. The sets stack in the order
    // they are appended, so the intermediate store is at the foot and the greenhouse on top.
    parts.bars = new QStackedBarSeries;
    parts.bars->setBarWidth(0.8);
    parts.bars->append({parts.intermediate, parts.coldRoom, parts.greenhouse});

    parts.coldCapacity = new QLineSeries;
    parts.coldCapacity->setName(QStringLiteral("Capaciteit koelcel"));
    parts.coldCapacity->setPen(QPen(ColdRoomColor.darker(150), 2, Qt::DashLine));
    parts.greenhouseCapacity = new QLineSeries;
    parts.greenhouseCapacity->setName(QStringLiteral("Capaciteit kas"));
    parts.greenhouseCapacity->setPen(QPen(GreenhouseColor.darker(150), 2, Qt::DashLine));
    parts.overflows = new QScatterSeries;
    parts.overflows->setName(QStringLiteral("Overloop"));
    parts.overflows->setMarkerShape(QScatterSeries::MarkerShapeTriangle);
    parts.overflows->setMarkerSize(11);
    parts.overflows->setColor(OverflowColor);
    parts.overflows->setBorderColor(OverflowColor.darker(140));
    parts.harvest = new QLineSeries;
    parts.harvest->setName(QStringLiteral("Oogst"));
    parts.harvest->setPen(QPen(HarvestColor, 2));
    parts.harvest->setPointsVisible(true);

    // The overflow marks go in first: a later series lies over them and would take the
    // clicks meant for the bars.
    for (QAbstractSeries *series : std::initializer_list<QAbstractSeries *>{
             parts.overflows, parts.bars, parts.coldCapacity, parts.greenhouseCapacity, parts.harvest})
        chart->addSeries(series);

    // Two axes share the foot. weeksAxis carries the bar categories with its labels hidden, and
    // weekLabels places the real week numbers at chosen positions. monthsAxis at the top spans the
    // same range.
    QFont small = chart->font();
    small.setPointSizeF(8);
    parts.weeksAxis = new QBarCategoryAxis;
    parts.weeksAxis->setLabelsVisible(false);
    parts.weeksAxis->setGridLineVisible(false);
    parts.weekLabels = new QCategoryAxis;
    parts.weekLabels->setLabelsFont(small);
    parts.weekLabels->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    parts.weekLabels->setGridLineVisible(false);
    parts.weekLabels->setLineVisible(false);
    parts.monthsAxis = new QCategoryAxis;
    parts.monthsAxis->setLabelsFont(small);
    parts.monthsAxis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionCenter);
    parts.monthsAxis->setGridLineVisible(false);
    parts.unitsAxis = new QValueAxis;
    parts.unitsAxis->setLabelsFont(small);
    parts.unitsAxis->setLabelFormat(QStringLiteral("%d"));
    parts.unitsAxis->setTitleText(QStringLiteral("kisten / trays"));
    parts.unitsAxis->setTitleFont(small);
    parts.harvestAxis = new QValueAxis;
    parts.harvestAxis->setLabelsFont(small);
    parts.harvestAxis->setLabelFormat(QStringLiteral("%d"));
    parts.harvestAxis->setTitleText(QStringLiteral("bloemen"));
    parts.harvestAxis->setTitleFont(small);
    parts.harvestAxis->setLabelsColor(HarvestColor);
    parts.harvestAxis->setGridLineVisible(false);
    chart->addAxis(parts.weeksAxis, Qt::AlignBottom);
    chart->addAxis(parts.weekLabels, Qt::AlignBottom);
    chart->addAxis(parts.monthsAxis, Qt::AlignTop);
    chart->addAxis(parts.unitsAxis, Qt::AlignLeft);
    chart->addAxis(parts.harvestAxis, Qt::AlignRight);
    // Every series runs along the bar categories. Only the harvest line uses the flower scale on
    // the right; the others share the units scale.
    for (QAbstractSeries *series : std::initializer_list<QAbstractSeries *>{
             parts.bars, parts.coldCapacity, parts.greenhouseCapacity, parts.overflows, parts.harvest}) {
        series->attachAxis(parts.weeksAxis);
        series->attachAxis(series == parts.harvest ? parts.harvestAxis : parts.unitsAxis);
    }
    // Only the harvest line carries the month and week-number axes. fill gives both the range from
    // -0.5 to count - 0.5, so they line up with the bar categories.
    parts.harvest->attachAxis(parts.monthsAxis);
    parts.harvest->attachAxis(parts.weekLabels);
}

// Loads one result into the parts. It fills the three bar sets and the harvest line, draws the
// capacity lines and overflow marks, and scales both value axes. It then refits the week numbers
// and, when the weeks changed, lays out the months anew. It works on any Parts, so the window and
// the print-out draw alike.
void SeasonChart::fill(Parts &parts, const ProgrammeResult &result, const Capacities &capacities)
{
    const QList<WeekLoad> &weeks = result.weeks;
    const int count = int(weeks.size());
    QList<int> numbers;
    QList<qreal> intermediate, coldRoom, greenhouse;
    QList<QPointF> harvest;
    // highest follows the tallest stack, the sum of the three places in a week. It is later raised
    // to any capacity, so bars and capacity lines both fit on the units scale.
    qreal highest = 0, mostFlowers = 0;
    for (int i = 0; i < count; ++i) {
        const WeekLoad &week = weeks.at(i);
        numbers << week.week.week;
        intermediate << qreal(week.intermediate.units);
        coldRoom << qreal(week.coldRoom.units);
        greenhouse << qreal(week.greenhouse.units);
        // A harvest point takes its week's index as x, the same position as that week's bar
        // category.
        harvest << QPointF(i, qreal(week.harvest));
        highest =
            std::max(highest, qreal(week.intermediate.units + week.coldRoom.units + week.greenhouse.units));
        mostFlowers = std::max(mostFlowers, qreal(week.harvest));
    }

    // The same weeks as before (a batch edited): only the values that changed move, so
    // the chart is not laid out anew.
    const bool sameWeeks = parts.weekNumbers == numbers &&
                           parts.firstWeek == (weeks.isEmpty() ? IsoWeek{} : weeks.constFirst().week) &&
                           !numbers.isEmpty();
    // Stored only after the comparison, which needs the previous weeks. The first week takes part
    // because the week numbers alone repeat when a season crosses a year, and an empty season
    // never counts as the same.
    parts.weekNumbers = numbers;
    parts.firstWeek = weeks.isEmpty() ? IsoWeek{} : weeks.constFirst().week;
    const std::pair<QBarSet *, const QList<qreal> *> sets[] = {
        {parts.intermediate, &intermediate}, {parts.coldRoom, &coldRoom}, {parts.greenhouse, &greenhouse}};
    // Bars selected for the previous result's overflows are cleared first; the overflow loop below
    // selects the current ones.
    for (const auto &[set, values] : sets) {
        set->deselectAllBars();
        // With the same weeks, only the values that differ are replaced in place. Otherwise each
        // set is emptied here and refilled below, after the categories are set.
        if (sameWeeks && set->count() == values->size()) {
            for (int i = 0; i < values->size(); ++i)
                if (set->at(i) != values->at(i))
                    set->replace(i, values->at(i));
        } else if (set->count() > 0) {
            set->remove(0, set->count());
        }
    }
    // The categories are only the indexes 0 to count - 1, with at least one so that an empty
    // season still has an axis. The real week numbers are drawn on weekLabels.
    if (!sameWeeks) {
        QStringList categories;
        for (int i = 0; i < std::max(1, count); ++i)
            categories << QString::number(i);
        parts.weeksAxis->setCategories(categories);
        parts.intermediate->append(intermediate);
        parts.coldRoom->append(coldRoom);
        parts.greenhouse->append(greenhouse);
    }
    // The harvest line is replaced whole on either path.
    parts.harvest->replace(harvest);

    // left and right are the outer edges of the first and last bar: with 10 weeks, -0.5 and 9.5.
    const qreal left = -0.5, right = std::max(0, count - 1) + 0.5;
    // A missing capacity hides its line and empties it. A capacity that is set becomes a flat line
    // across the whole range and raises highest, so that it stays on the scale.
    const auto capacityLine = [&](QLineSeries *line, const std::optional<qint64> &capacity) {
        line->setVisible(capacity.has_value());
        line->replace(capacity ? QList<QPointF>{{left, qreal(*capacity)}, {right, qreal(*capacity)}}
                               : QList<QPointF>{});
        if (capacity)
            highest = std::max(highest, qreal(*capacity));
    };
    capacityLine(parts.coldCapacity, capacities.coldRoomBoxes);
    capacityLine(parts.greenhouseCapacity, capacities.greenhouseTrays);

    // Each overflow selects its week's bar in the set of its place, cold room or greenhouse, and
    // puts a mark at the height of the full stack. An overflow for a week that is not along the
    // axis is skipped.
    QList<QPointF> marks;
    for (const Overflow &overflow : result.overflows) {
        const auto at = std::find_if(weeks.cbegin(), weeks.cend(),
                                     [&](const WeekLoad &w) { return w.week == overflow.week; });
        if (at == weeks.cend())
            continue;
        const int index = int(at - weeks.cbegin());
        (overflow.place == Overflow::ColdRoom ? parts.coldRoom : parts.greenhouse)->selectBar(index);
        marks << QPointF(index, qreal(at->intermediate.units + at->coldRoom.units + at->greenhouse.units));
    }
    // Just above the bar, so that the bar hides no part of its mark.
    const qreal top = roundedUp(highest * 1.08);
    // top is worked out from highest just as the units axis maximum below, so 3.5% of it lifts
    // every mark the same height on screen whatever the scale. With top 5000 the lift is 175
    // units.
    for (QPointF &mark : marks) {
        mark.ry() += top * 0.035;
    }
    parts.overflows->replace(marks);
    // The overflow series and its legend entry vanish when there are no marks, and each capacity
    // line's legend entry follows its line's visibility.
    parts.overflows->setVisible(!marks.isEmpty());
    const auto markers = parts.chart->legend()->markers(parts.overflows);
    for (QLegendMarker *marker : markers)
        marker->setVisible(!marks.isEmpty());
    for (QLineSeries *line : {parts.coldCapacity, parts.greenhouseCapacity})
        for (QLegendMarker *marker : parts.chart->legend()->markers(line))
            marker->setVisible(line->isVisible());

    // Both scales get 8% headroom, rounded up. A tallest stack of 3700 becomes 3996 and then 5000;
    // applyNiceNumbers may still move the ends to suit its ticks.
    parts.unitsAxis->setRange(0, roundedUp(highest * 1.08));
    parts.unitsAxis->applyNiceNumbers();
    parts.harvestAxis->setRange(0, roundedUp(mostFlowers * 1.08));
    parts.harvestAxis->applyNiceNumbers();

    // The week numbers are refitted on every fill, with the print width when the chart is drawn
    // for paper, because the weeks may have changed.
    parts.weekLabels->setRange(left, right);
    fitWeekLabels(parts, parts.printWidth > 0 ? parts.printWidth : parts.chart->size().width());
    // The months depend only on the weeks, so an unchanged season keeps the ones it has.
    if (sameWeeks)
        return;
    // The months above the weeks: each label over the weeks whose Thursday lies in it.
    for (const QString &label : parts.monthsAxis->categoriesLabels())
        parts.monthsAxis->remove(label);
    // The old month labels are removed by label. The axis then restarts at the left edge, so that
    // each appended end value closes one month's span.
    parts.monthsAxis->setRange(left, right);
    parts.monthsAxis->setStartValue(left);
    // Groups runs of weeks with the same month. Each label ends at end + 0.5, the right edge of
    // its last week's bar: with weeks 0 to 3 in one month and 4 to 8 in the next, the labels end
    // at 3.5 and 8.5.
    for (int i = 0; i < count;) {
        const int month = monthOf(weeks.at(i).week);
        int end = i;
        while (end + 1 < count && monthOf(weeks.at(end + 1).week) == month)
            ++end;
        const QDate thursday = weeks.at(i).week.monday().addDays(3);
        QString label = QLocale().standaloneMonthName(month, QLocale::ShortFormat);
        // The year, taken from the Thursday, goes on the first label and on every January, so that
        // a season crossing a year shows where the year changes.
        if (i == 0 || month == 1)
            label += QStringLiteral(" ") + QString::number(thursday.year());
        // A month of one week in a narrow chart shows no text rather than a clipped one.
        while (parts.monthsAxis->categoriesLabels().contains(label))
            label += QChar(0x200B);
        parts.monthsAxis->append(label, end + 0.5);
        i = end + 1;
    }
    // With no weeks the axis still gets one blank category up to right.
    if (count == 0)
        parts.monthsAxis->append(QStringLiteral(" "), right);
}

void SeasonChart::fitWeekLabels(Parts &parts, qreal chartWidth)
{
    // Where two digits do not fit beside each other, every second (or fourth) week is
    // numbered. The numbers stand on an axis of their own, each under its week.
    const int weeks = int(parts.weekNumbers.size());
    // 130 pixels are taken as the room lost to axes and margins, and perWeek is what is left
    // shared out over the weeks. The step doubles up to 8 until step weeks can hold 1.8 times the
    // width of "53". With 10 pixels per week against 25 needed, the step goes 1, 2, 4 and stops at
    // 4.
    const qreal perWeek = (chartWidth - 130) / std::max(1, weeks);
    const qreal needed =
        QFontMetrics(parts.weekLabels->labelsFont()).horizontalAdvance(QStringLiteral("53")) * 1.8;
    int step = 1;
    while (step < 8 && perWeek * step < needed)
        step *= 2;
    // Nothing is redrawn when the step and the weeks are those last drawn, so repeated resizes
    // cost little.
    if (step == parts.labelStep && parts.labelledWeeks == parts.weekNumbers)
        return;
    parts.labelStep = step;
    parts.labelledWeeks = parts.weekNumbers;
    for (const QString &label : parts.weekLabels->categoriesLabels())
        parts.weekLabels->remove(label);
    parts.weekLabels->setStartValue(-0.5);
    for (int i = 0; i < weeks; ++i) {
        const int number = parts.weekNumbers.at(i);
        // The week number is filtered, not the position. With step 2 only even week numbers show,
        // so the same weeks are labelled whatever week the season starts on.
        if (number % step != 0)
            continue;
        // Each label is its own: a season longer than a year meets a number twice.
        QString label = QString::number(number);
        // A character is appended until the text is new on the axis, because the axis tells its
        // categories apart by label.
        while (parts.weekLabels->categoriesLabels().contains(label))
            label += QChar(0x200B);
        // Each label is placed at its week's index i, which with labels on their values is the
        // centre of that week's bar.
        parts.weekLabels->append(label, i);
    }
}

// Only the week numbers depend on the width, so a resize refits them and nothing else.
void SeasonChart::resizeEvent(QResizeEvent *event)
{
    QChartView::resizeEvent(event);
    fitWeekLabels(*parts_, width());
}

// The chart is filled once with the empty result_, so its axes have a range before any programme
// is set.
SeasonChart::SeasonChart(QWidget *parent) : QChartView(parent), parts_(std::make_unique<Parts>())
{
    setObjectName(QStringLiteral("SeasonChart"));
    auto *chart = new QChart;
    build(*parts_, chart);
    setChart(chart);
    setRenderHint(QPainter::Antialiasing);
    // Below this the axis above has no room for the months.
    setMinimumHeight(215);
    fill(*parts_, result_, capacities_);

    // A hover or click reports the category index, which is the week's position in result_.weeks.
    // The bar set is ignored, so each place in the stack gives the same week.
    connect(parts_->bars, &QStackedBarSeries::hovered, this, [this](bool status, int index, QBarSet *) {
        if (status)
            QToolTip::showText(QCursor::pos(), weekToolTip(index), this);
        else
            QToolTip::hideText();
    });
    connect(parts_->bars, &QStackedBarSeries::clicked, this,
            [this](int index, QBarSet *) { emit weekClicked(index); });
}

SeasonChart::~SeasonChart() = default;

// The result and capacities are kept as members. Tooltips, batchesInWeek, overflowingWeeks and
// renderInto all answer from them.
void SeasonChart::setProgramme(const ProgrammeResult &result, const Capacities &capacities)
{
    result_ = result;
    capacities_ = capacities;
    fill(*parts_, result_, capacities_);
}

// Draws what setProgramme last gave the widget on a separate chart, so the chart on screen is not
// disturbed.
void SeasonChart::renderInto(QPainter &painter, const QRectF &target, const QSizeF &layoutSize) const
{
    render(painter, target, result_, capacities_, layoutSize);
}

void SeasonChart::render(QPainter &painter, const QRectF &target, const ProgrammeResult &result,
                         const Capacities &capacities, const QSizeF &layoutSize)
{
    // The scene lives on the stack and the chart is added to it, so both go when render returns.
    QGraphicsScene scene;
    auto *chart = new QChart;
    scene.addItem(chart);
    Parts parts;
    build(parts, chart);
    // Filled for its size before it is laid out at that size: the axes take their labels
    // when the chart is laid out, and nothing lays it out again before it is drawn.
    parts.printWidth = layoutSize.width();
    fill(parts, result, capacities);
    chart->setGeometry(QRectF(QPointF(0, 0), layoutSize));
    chart->setBackgroundRoundness(0);
    chart->setBackgroundBrush(Qt::white);
    scene.setSceneRect(QRectF(QPointF(0, 0), layoutSize));
    // save and restore leave the caller's painter settings as they were after the antialiasing
    // hint is set.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // KeepAspectRatio scales the scene of layoutSize into target without distorting it, so a
    // target of another shape keeps a margin.
    scene.render(&painter, target, scene.sceneRect(), Qt::KeepAspectRatio);
    painter.restore();
}

// An index off the axis gives an empty tip. A place's line names its capacity when that week has
// an overflow in that place. At most 12 batches are listed and then a count of the rest, so 15
// batches show 12 names and "en nog 3".
QString SeasonChart::weekToolTip(int index) const
{
    if (index < 0 || index >= result_.weeks.size())
        return QString();
    const WeekLoad &week = result_.weeks.at(index);
    const auto over = [&](Overflow::Place place) {
        for (const Overflow &overflow : result_.overflows)
            if (overflow.week == week.week && overflow.place == place)
                return QStringLiteral(" \u2014 meer dan de capaciteit van %1").arg(number(overflow.capacity));
        return QString();
    };
    QStringList lines;
    lines << QStringLiteral("Week %1 (%2, vanaf %3)")
                 .arg(week.week.week)
                 .arg(week.week.year)
                 .arg(QLocale().toString(week.week.monday(), QStringLiteral("d MMMM yyyy")));
    lines << QStringLiteral("Tussentemperatuur: %1 kisten (%2 bollen)")
                 .arg(number(week.intermediate.units), number(week.intermediate.bulbs));
    lines << QStringLiteral("Koelcel: %1 kisten (%2 bollen)%3")
                 .arg(number(week.coldRoom.units), number(week.coldRoom.bulbs), over(Overflow::ColdRoom));
    lines << QStringLiteral("Kas: %1 trays (%2 bollen)%3")
                 .arg(number(week.greenhouse.units), number(week.greenhouse.bulbs),
                      over(Overflow::Greenhouse));
    lines << QStringLiteral("Oogst: %1 bloemen").arg(number(week.harvest));
    const QList<int> rows = batchesInWeek(index);
    if (!rows.isEmpty()) {
        lines << QStringLiteral("Partijen:");
        constexpr int Listed = 12;
        for (int i = 0; i < std::min<int>(Listed, rows.size()); ++i)
            lines << QStringLiteral("  ") + batchName(result_.batches.at(rows.at(i)));
        if (rows.size() > Listed)
            lines << QStringLiteral("  en nog %1").arg(rows.size() - Listed);
    }
    return lines.join(QLatin1Char('\n'));
}

// A batch counts for every week from its first nursery week up to and including the week of its
// harvest end. That first week is the one of gStage when it has gDays, else the one of
// coolingStart. Batches that are not counted are skipped, and rows index result_.batches.
QList<int> SeasonChart::batchesInWeek(int index) const
{
    QList<int> rows;
    if (index < 0 || index >= result_.weeks.size())
        return rows;
    const IsoWeek week = result_.weeks.at(index).week;
    for (int row = 0; row < result_.batches.size(); ++row) {
        const BatchResult &batch = result_.batches.at(row);
        if (!batch.counted())
            continue;
        const IsoWeek first = IsoWeek::of(batch.gDays > 0 ? batch.gStage : batch.coolingStart);
        if (first <= week && week <= IsoWeek::of(batch.harvestEnd))
            rows << row;
    }
    return rows;
}

// Each week index is listed once, in axis order, even when the week overflows in both places.
QList<int> SeasonChart::overflowingWeeks() const
{
    QList<int> indexes;
    for (int i = 0; i < result_.weeks.size(); ++i)
        for (const Overflow &overflow : result_.overflows)
            if (overflow.week == result_.weeks.at(i).week && !indexes.contains(i))
                indexes << i;
    return indexes;
}

} // namespace kv
