#pragma once

#include "domain/programme/ProgrammeResult.h"

#include <QChartView>
#include <QList>
#include <memory>
#include <optional>

class QBarCategoryAxis;
class QBarSet;
class QCategoryAxis;
class QChart;
class QLineSeries;
class QPainter;
class QStackedBarSeries;
class QValueAxis;

namespace kv {

// The season of a forcing programme at a glance: per ISO week the boxes in the
// intermediate store and in the cold room and the trays in the greenhouse as stacked
// bars, each capacity as a line, the weeks over a capacity in red, and the week's
// harvest in flowers as a second series on its own scale. Week numbers run along the
// foot, the months above.
//
//   SeasonChart chart;
//   chart.setProgramme(calculation.compute(programme), programme.coldRoomBoxes, programme.greenhouseTrays);
//   chart.renderInto(painter, QRectF(0, 0, 270, 90)); // as a picture on paper
class SeasonChart : public QChartView {
    Q_OBJECT
public:
    struct Capacities {
        std::optional<qint64> coldRoomBoxes;
        std::optional<qint64> greenhouseTrays;
    };

    explicit SeasonChart(QWidget *parent = nullptr);
    ~SeasonChart() override;

    void setProgramme(const ProgrammeResult &result, const Capacities &capacities);

    // The chart drawn into target on any painter (a printer's, a PDF's, an image's),
    // laid out as if it were layoutSize device pixels large (the painter scales it to
    // target): the chart of the print-out.
    void renderInto(QPainter &painter, const QRectF &target,
                    const QSizeF &layoutSize = QSizeF(1100, 420)) const;
    static void render(QPainter &painter, const QRectF &target, const ProgrammeResult &result,
                       const Capacities &capacities, const QSizeF &layoutSize = QSizeF(1100, 420));

    // The weeks along the axis and what a hover over the bar of week index shows.
    const QList<WeekLoad> &weeks() const { return result_.weeks; }
    QString weekToolTip(int index) const;
    // The rows of the programme's batches that are in the nursery or harvest in that week.
    QList<int> batchesInWeek(int index) const;
    // The weeks over a capacity, as their index along the axis.
    QList<int> overflowingWeeks() const;

protected:
    void resizeEvent(QResizeEvent *event) override;

signals:
    // The grower clicked the bar of this week: the batches in it are meant.
    void weekClicked(int index);

private:
    struct Parts;
    // Fills a chart from a programme's figures (the window's and the print-out's alike).
    static void fill(Parts &parts, const ProgrammeResult &result, const Capacities &capacities);
    static void build(Parts &parts, QChart *chart);
    static void fitWeekLabels(Parts &parts, qreal chartWidth);

    std::unique_ptr<Parts> parts_;
    ProgrammeResult result_;
    Capacities capacities_;
};

} // namespace kv
