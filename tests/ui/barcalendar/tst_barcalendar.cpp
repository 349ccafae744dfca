// The bar calendar widget driven with the mouse and the keyboard offscreen, checked on
// its texts, its geometry and the colours it paints.
#include "platform/core/Clock.h"
#include "platform/core/Exceptions.h"
#include "support/ScriptedUi.h"
#include "ui/barcalendar/TBarCalendar.h"
#include "ui/barcalendar/TBarGrid.h"
#include "ui/barcalendar/TCalendarUpDown.h"
#include "ui/barcalendar/TDayGrid.h"
#include "ui/barcalendar/WeekNumberPlacement.h"

#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>

using namespace kv;

namespace {

// Converts a date to the calendar's TDateTime, to which the tests add whole days, as in day(2000,
// 3, 15) + 1.
TDateTime day(int year, int month, int dayOfMonth)
{
    return toDateTime(QDate(year, month, dayOfMonth));
}

// A pixel-sized font of one family, so text sizes and the geometry measured from them do not
// follow the screen's DPI.
QFont font(int pixels, bool bold = false, bool italic = false)
{
    QFont f(QStringLiteral("Liberation Sans"));
    f.setPixelSize(pixels);
    f.setBold(bold);
    f.setItalic(italic);
    return f;
}

// A calendar set up as the schedule window sets up its three calendars.
void configureAsScheduleCalendar(TBarCalendar &cal)
{
    cal.SetLabelFont(font(18));
    cal.SetDateCapFont(font(15));
    cal.SetMonthFont(font(15, false, true));
    cal.SetDateFont(font(18, true));
    cal.SetUDBtnWidth(50);
    cal.SetLUDBtnWidth(0);
    // Two pixels per day plus a one-pixel gap make a three-pixel step per day, which the tests
    // compute as DayCellWidth() + 1.
    cal.SetDayCellWidth(2);
    cal.SetPeriod(7);
    // 24 months from 1 January 2000, so the range runs to 31 December 2001 and month column 12 is
    // January 2001.
    cal.SetMonthRange(24);
    cal.SetUseCurrentDate(false);
    cal.SetStartDate(day(2000, 1, 1));
    cal.SetDateCaptionWidth(170);
    cal.SetDatePanelWidth(251);
    cal.SetLabelColor(Qt::white);
    cal.SetDateCaptionColor(Qt::white);
    cal.SetPeriodSunDaysColor(Qt::black);
}

QColor pixelOfDay(const QImage &image, const TBarCalendar &cal, TDateTime date)
{
    // The date's column in the range, minus the first visible column, times the three-pixel step,
    // plus half the cell. With the bar at its start, 8 January 2000 is column 7 and x = 7 × 3 + 1
    // = 22.
    const int column = static_cast<int>(date - cal.model().RangeStart()) - cal.model().LeftDayColumn();
    const int x = column * (cal.DayCellWidth() + 1) + cal.DayCellWidth() / 2;
    return image.pixelColor(x, image.height() / 2);
}

// Leftmost column with dark ink in the rows [top, bottom) of a cell range.
int leftmostInk(const QImage &image, int left, int right, int top, int bottom)
{
    // Scanning column by column means the first dark pixel found is the leftmost; a gray level
    // under 128 counts as ink. The result is -1 when the region has none.
    for (int x = left; x < right; ++x)
        for (int y = top; y < bottom; ++y)
            if (qGray(image.pixel(x, y)) < 128)
                return x;
    return -1;
}

} // namespace

class TestBarCalendar : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void upDownHasDeadZoneInTheMiddle_data();
    void upDownHasDeadZoneInTheMiddle();
    void monthUpDownClipsTheDay_data();
    void monthUpDownClipsTheDay();
    void monthColumnsLieOverTheirDays_data();
    void monthColumnsLieOverTheirDays();
    void dateTextShowsArrowsOutsideTheRange();
    void dateTextShowsArrowsWhenScrolledAway();
    void firstWeekNumberIsDrawnAtTheTuesday_data();
    void firstWeekNumberIsDrawnAtTheTuesday();
    void weekNumbersNeverRunTogether_data();
    void weekNumbersNeverRunTogether();
    void rightArrowOnTheLastDayDoesNothing();
    void arrowKeysMoveTheDayAndScrollTheMonthBar();
    void saturdayPeriodIsColouredByDayKind_data();
    void saturdayPeriodIsColouredByDayKind();
    void clickingTheDayBarSelectsTheDay();
    void monthBarSelectionClipsTheDay();
    void leftMonthChangeIsReportedOnlyOnARealChange();
    void ownScrollBarFollowsAndScrolls();
    void focusOverAllPartsDrivesTheModelFlag();
    void attachedModelIsDrawnAndFollowed();
    void threeCalendarsWithWeekNumbersLookTidy();
    void failingDateFlowIsShownAndTheCalendarGoesOn();

private:
    // Owns the calendar through Qt parenting; cal_ points into it and is cleared after it.
    std::unique_ptr<QWidget> window_;
    TBarCalendar *cal_ = nullptr;
};

void TestBarCalendar::init()
{
    // A fixed now for every test, so nothing depends on the day the tests run; cleanup resets the
    // clock.
    Clock::setNow(QDateTime(QDate(2000, 9, 15), QTime(10, 0)));
    window_ = std::make_unique<QWidget>();
    // Narrower than the 24-month range, so the month bar has months to scroll to.
    window_->resize(700, 140);
    auto *layout = new QVBoxLayout(window_.get());
    layout->setContentsMargins(0, 0, 0, 0);
    cal_ = new TBarCalendar(window_.get());
    layout->addWidget(cal_);
    configureAsScheduleCalendar(*cal_);
    window_->show();
    // Waiting until exposed lets the layout size the parts before any test measures them.
    QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
}

void TestBarCalendar::cleanup()
{
    window_.reset();
    cal_ = nullptr;
    Clock::reset();
}

void TestBarCalendar::upDownHasDeadZoneInTheMiddle_data()
{
    // The up-down is 50 pixels wide. A click left of 24 steps back a day, 24 to 26 do nothing, and
    // 27 or more steps forward. The rows probe both edges of that dead zone.
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("step");
    QTest::newRow("23 steps back") << 23 << -1;
    QTest::newRow("24 dead") << 24 << 0;
    QTest::newRow("25 dead") << 25 << 0;
    QTest::newRow("26 dead") << 26 << 0;
    QTest::newRow("27 steps forward") << 27 << 1;
}

void TestBarCalendar::upDownHasDeadZoneInTheMiddle()
{
    QFETCH(int, x);
    QFETCH(int, step);
    cal_->SetDate(day(2000, 3, 15));
    QCOMPARE(cal_->DayUpDown()->width(), 50);
    QSignalSpy left(cal_, &TBarCalendar::DayLeft);
    QSignalSpy right(cal_, &TBarCalendar::DayRight);
    QSignalSpy dates(cal_, &TBarCalendar::OnDateChange);

    QTest::mouseClick(cal_->DayUpDown(), Qt::LeftButton, {}, QPoint(x, 5));

    QCOMPARE(cal_->CurrentDate(), day(2000, 3, 15) + step);
    QCOMPARE(left.count(), step < 0 ? 1 : 0);
    QCOMPARE(right.count(), step > 0 ? 1 : 0);
    QCOMPARE(dates.count(), step != 0 ? 1 : 0);
    // The third argument of DayLeft carries the click's x.
    if (step < 0)
        QCOMPARE(left.first().at(2).toInt(), x);
}

void TestBarCalendar::monthUpDownClipsTheDay_data()
{
    // Month steps keep the day of the month where the target month has it, and otherwise give that
    // month's last day. This is checked in both directions in a leap year and a common year. x 40
    // clicks right of the middle, x 5 left of it.
    QTest::addColumn<QDate>("start");
    QTest::addColumn<int>("x");
    QTest::addColumn<QDate>("expected");
    QTest::newRow("31 Jan forward, common year") << QDate(2001, 1, 31) << 40 << QDate(2001, 2, 28);
    QTest::newRow("31 Jan forward, leap year") << QDate(2000, 1, 31) << 40 << QDate(2000, 2, 29);
    QTest::newRow("31 Mar back, leap year") << QDate(2000, 3, 31) << 5 << QDate(2000, 2, 29);
    QTest::newRow("31 Mar back, common year") << QDate(2001, 3, 31) << 5 << QDate(2001, 2, 28);
}

void TestBarCalendar::monthUpDownClipsTheDay()
{
    QFETCH(QDate, start);
    QFETCH(int, x);
    QFETCH(QDate, expected);
    cal_->SetDate(toDateTime(start));
    // Spies on MonthLeft for clicks left of 25 and MonthRight otherwise, matching the rows' x of 5
    // and 40.
    QSignalSpy monthSteps(cal_, x < 25 ? &TBarCalendar::MonthLeft : &TBarCalendar::MonthRight);

    QTest::mouseClick(cal_->MonthUpDown(), Qt::LeftButton, {}, QPoint(x, 5));

    QCOMPARE(toQDate(cal_->CurrentDate()), expected);
    QCOMPARE(monthSteps.count(), 1);
}

void TestBarCalendar::monthColumnsLieOverTheirDays_data()
{
    // A month's cell is its days times the three-pixel step, minus the gap: 31 × 3 − 1 = 92, 29 ×
    // 3 − 1 = 86, 28 × 3 − 1 = 83 and 30 × 3 − 1 = 89. Column 1 is February 2000 and column 13
    // February 2001.
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("width");
    QTest::newRow("January, 31 days") << 0 << 92;
    QTest::newRow("February 2000, 29 days") << 1 << 86;
    QTest::newRow("February 2001, 28 days") << 13 << 83;
    QTest::newRow("April, 30 days") << 3 << 89;
}

void TestBarCalendar::monthColumnsLieOverTheirDays()
{
    QFETCH(int, column);
    QFETCH(int, width);
    cal_->SetLeftMonth(column);
    QCOMPARE(cal_->LeftMonthColumn(), column);
    const QRect cell = cal_->MonthGrid()->cellRect(column);
    QCOMPARE(cell.width(), width);
    // The next month starts right over the first day of its own days on the day bar.
    const int days = toQDate(BarCalendarModel::AddMonths(cal_->model().RangeStart(), column)).daysInMonth();
    const int step = cal_->DayCellWidth() + 1;
    QCOMPARE(cal_->MonthGrid()->cellRect(column + 1).left(), days * step);
    // The day grid maps that pixel to the column days past the left one, and that column's date is
    // the first of the next month.
    QCOMPARE(cal_->DayGrid()->columnAt(days * step), cal_->model().LeftDayColumn() + days);
    QCOMPARE(cal_->model().DayColumnDate(cal_->model().LeftDayColumn() + days),
             BarCalendarModel::AddMonths(cal_->model().RangeStart(), column + 1));
}

void TestBarCalendar::dateTextShowsArrowsOutsideTheRange()
{
    // 10 May 2000 lies inside the range and shows plain with two trailing spaces. 3 November 1999
    // lies before the range and gets a leading <<<, while 3 February 2002 lies after it and gets a
    // trailing >>>. Out-of-range dates leave the selected column unchanged.
    cal_->SetDate(day(2000, 5, 10));
    const int selectedDay = cal_->model().SelectedDayColumn();
    const QString inRange = cal_->DateText();
    QVERIFY(!inRange.startsWith(QStringLiteral("<<< ")));
    QVERIFY(!inRange.endsWith(QStringLiteral(" >>>")));
    QCOMPARE(inRange, QLocale().toString(QDate(2000, 5, 10), QLocale::LongFormat) + QStringLiteral("  "));

    cal_->SetDate(day(1999, 11, 3));
    QCOMPARE(cal_->DateText(), QStringLiteral("<<< ") +
                                   QLocale().toString(QDate(1999, 11, 3), QLocale::LongFormat) +
                                   QStringLiteral("  "));
    QCOMPARE(cal_->model().SelectedDayColumn(), selectedDay);

    cal_->SetDate(day(2002, 2, 3));
    QCOMPARE(cal_->DateText(),
             QLocale().toString(QDate(2002, 2, 3), QLocale::LongFormat) + QStringLiteral("   >>>"));
    QCOMPARE(cal_->model().SelectedDayColumn(), selectedDay);
}

void TestBarCalendar::dateTextShowsArrowsWhenScrolledAway()
{
    // Arrows also mark an in-range date that is scrolled out of view. February lies left of a view
    // starting at month 6, and December 2001 lies right of a view at month 0. ScrollIntoView
    // brings the date to visible position 0 and the arrow goes.
    cal_->SetDate(day(2000, 2, 10));
    cal_->SetLeftMonth(6);
    QVERIFY(cal_->DateText().startsWith(QStringLiteral("<<< ")));
    cal_->SetDate(day(2001, 12, 20));
    cal_->SetLeftMonth(0);
    QVERIFY(cal_->DateText().endsWith(QStringLiteral(" >>>")));
    cal_->ScrollIntoView(cal_->CurrentDate());
    QCOMPARE(cal_->VisiblePosition(cal_->CurrentDate()), 0);
    QVERIFY(!cal_->DateText().endsWith(QStringLiteral(" >>>")));
}

void TestBarCalendar::firstWeekNumberIsDrawnAtTheTuesday_data()
{
    // Days from the first of the month to its first Tuesday: 1 January 2001 is a Monday, giving 1;
    // 1 October 2002 is a Tuesday, giving 0; 1 January 2000 is a Saturday, giving 3.
    QTest::addColumn<QDate>("rangeStart");
    QTest::addColumn<int>("tuesdayOffset");
    QTest::newRow("month starting on a Monday") << QDate(2001, 1, 1) << 1;
    QTest::newRow("month starting on a Tuesday") << QDate(2002, 10, 1) << 0;
    QTest::newRow("month starting on a Saturday") << QDate(2000, 1, 1) << 3;
}

void TestBarCalendar::firstWeekNumberIsDrawnAtTheTuesday()
{
    QFETCH(QDate, rangeStart);
    QFETCH(int, tuesdayOffset);
    cal_->SetStartDate(toDateTime(rangeStart));
    cal_->SetMonthsColor(Qt::white);
    cal_->SetShowWeeknrs(true);
    const QImage image = cal_->MonthGrid()->grab().toImage();
    // The numbers are taken to sit in a band at the bottom of the month bar, whose top is 0.8 of
    // the 15-pixel month font plus one above the bottom: 12 + 1 = 13 rows. The scan starts two
    // rows below that top.
    const int weekNumberTop = image.height() - qRound(0.8 * 15) - 1;
    const int step = cal_->DayCellWidth() + 1;
    // The scan covers only the first six days' columns; ink must begin within three pixels right
    // of the Tuesday's left edge.
    const int ink = leftmostInk(image, 0, 6 * step, weekNumberTop + 2, image.height());
    QVERIFY2(ink >= tuesdayOffset * step && ink <= tuesdayOffset * step + 3,
             qPrintable(QStringLiteral("ink at %1").arg(ink)));
}

void TestBarCalendar::weekNumbersNeverRunTogether_data()
{
    QTest::addColumn<QDate>("month");
    QTest::addColumn<int>("step");
    // December 2002 has its fifth Tuesday on the 31st, whose number ends at the cell's edge.
    for (const int step : {1, 2, 3, 4, 6})
        QTest::addRow("last Tuesday on the 31st, %d px a day", step) << QDate(2002, 12, 1) << step;
    // A month that starts on a Tuesday has its first number at the cell's very left edge.
    QTest::newRow("month starting on a Tuesday, 3 px a day") << QDate(2002, 10, 1) << 3;
}

void TestBarCalendar::weekNumbersNeverRunTogether()
{
    QFETCH(QDate, month);
    QFETCH(int, step);
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPixelSize(12);
    const QFontMetrics metrics(font);
    const int cellLeft = 100;
    // The last pixel is inclusive: with a step of 3 in a 31-day month the cell runs from 100 to
    // 192.
    const int cellRight = cellLeft + step * month.daysInMonth() - 1;
    const QList<MonthWeekNumbers::Mark> marks = MonthWeekNumbers::of(month);
    const QList<WeekNumberPlacement::Placed> placed =
        WeekNumberPlacement::of(marks, metrics, cellLeft, cellRight, step);
    QVERIFY(!placed.isEmpty());
    QCOMPARE(placed.first().text, QString::number(marks.first().number));
    QCOMPARE(placed.first().left, cellLeft + step * marks.first().dayOffset);
    // Neighbouring numbers must keep at least one space's width between them.
    const int blank = metrics.horizontalAdvance(QLatin1Char(' '));
    for (qsizetype i = 0; i < placed.size(); ++i) {
        const WeekNumberPlacement::Placed &number = placed.at(i);
        QCOMPARE(number.width, metrics.horizontalAdvance(number.text));
        QVERIFY(number.left >= cellLeft && number.left + number.width <= cellRight + 1);
        if (i > 0) {
            const WeekNumberPlacement::Placed &before = placed.at(i - 1);
            QVERIFY2(number.left >= before.left + before.width + blank,
                     qPrintable(QStringLiteral("%1 at %2 touches %3 at %4")
                                    .arg(number.text)
                                    .arg(number.left)
                                    .arg(before.text)
                                    .arg(before.left)));
            // Numbers keep increasing. Narrow steps may drop some, which is why only steps of 4
            // and up must place all of them.
            QVERIFY(number.text.toInt() > before.text.toInt());
        }
    }
    // Where there is room every week has its number.
    if (step >= 4)
        QCOMPARE(placed.size(), marks.size());
}

void TestBarCalendar::rightArrowOnTheLastDayDoesNothing()
{
    // The range's last day: a step right would leave the range, so the date and the scroll stay
    // put and no signal fires.
    cal_->SetDate(day(2001, 12, 31));
    cal_->ScrollIntoView(cal_->CurrentDate());
    const int left = cal_->LeftMonthColumn();
    cal_->DayGrid()->setFocus();
    QSignalSpy dates(cal_, &TBarCalendar::OnDateChange);
    QSignalSpy scrolled(cal_, &TBarCalendar::OnLeftMonthChanged);

    QTest::keyClick(cal_->DayGrid(), Qt::Key_Right);

    QCOMPARE(cal_->CurrentDate(), day(2001, 12, 31));
    QCOMPARE(cal_->LeftMonthColumn(), left);
    QCOMPARE(dates.count(), 0);
    QCOMPARE(scrolled.count(), 0);
}

void TestBarCalendar::arrowKeysMoveTheDayAndScrollTheMonthBar()
{
    cal_->SetDate(day(2000, 1, 10));
    QTest::keyClick(cal_->DayGrid(), Qt::Key_Right);
    QCOMPARE(cal_->CurrentDate(), day(2000, 1, 11));
    QTest::keyClick(cal_->DayGrid(), Qt::Key_Left);
    QTest::keyClick(cal_->DayGrid(), Qt::Key_Left);
    QCOMPARE(cal_->CurrentDate(), day(2000, 1, 9));

    // Walking right off the visible days scrolls the month bar one month.
    const int visibleDays = cal_->model().VisibleDayColumns();
    // Column visibleDays − 2 is the last-but-one visible day with the bar at month 0, so one step
    // right reaches the edge.
    cal_->SetDate(cal_->model().RangeStart() + visibleDays - 2);
    QCOMPARE(cal_->LeftMonthColumn(), 0);
    QTest::keyClick(cal_->DayGrid(), Qt::Key_Right);
    QCOMPARE(cal_->LeftMonthColumn(), 1);
    QCOMPARE(cal_->VisiblePosition(cal_->CurrentDate()), 0);
    // Walking left onto the first visible day scrolls back.
    cal_->SetDate(cal_->model().RangeStart() + cal_->model().LeftDayColumn() + 1);
    QTest::keyClick(cal_->DayGrid(), Qt::Key_Left);
    QCOMPARE(cal_->LeftMonthColumn(), 0);
}

void TestBarCalendar::saturdayPeriodIsColouredByDayKind_data()
{
    // 8 January 2000 is a Saturday and the period is 7 days, so it covers the 8th to the 14th. The
    // 8th shows as selected, the 9th as the period's Sunday, and the 10th to the 14th in the
    // period colour. The 15th and 16th fall after the period and the 7th before it.
    QTest::addColumn<int>("daysAfter");
    QTest::addColumn<QString>("kind");
    QTest::newRow("selected Saturday") << 0 << QStringLiteral("selected");
    QTest::newRow("Sunday in the period") << 1 << QStringLiteral("periodSunday");
    for (int i = 2; i <= 6; ++i)
        QTest::addRow("weekday %d in the period", i) << i << QStringLiteral("period");
    QTest::newRow("Saturday after the period") << 7 << QStringLiteral("day");
    QTest::newRow("Sunday after the period") << 8 << QStringLiteral("sunday");
    QTest::newRow("Friday before") << -1 << QStringLiteral("day");
}

void TestBarCalendar::saturdayPeriodIsColouredByDayKind()
{
    QFETCH(int, daysAfter);
    QFETCH(QString, kind);
    cal_->SetPeriodColor(QColor(255, 255, 0));
    cal_->SetPeriodSunDaysColor(QColor(200, 0, 0));
    cal_->SetSunDaysColor(QColor(192, 192, 192));
    cal_->SetDaysColor(Qt::white);
    const TDateTime saturday = day(2000, 1, 8);
    QCOMPARE(toQDate(saturday).dayOfWeek(), int(Qt::Saturday));
    cal_->SetDate(saturday);
    const QMap<QString, QColor> colours{{QStringLiteral("selected"), cal_->SelectedDayColor()},
                                        {QStringLiteral("periodSunday"), QColor(200, 0, 0)},
                                        {QStringLiteral("period"), QColor(255, 255, 0)},
                                        {QStringLiteral("day"), QColor(Qt::white)},
                                        {QStringLiteral("sunday"), QColor(192, 192, 192)}};

    const QImage image = cal_->DayGrid()->grab().toImage();

    // The middle pixel of the day's cell must carry exactly the colour for the row's kind.
    QCOMPARE(pixelOfDay(image, *cal_, saturday + daysAfter), colours.value(kind));
}

void TestBarCalendar::clickingTheDayBarSelectsTheDay()
{
    // Wide enough for seven months and a good part of the eighth.
    window_->resize(760, 140);
    // QTRY_COMPARE waits for the layout to apply the resize before anything is measured.
    QTRY_COMPARE(cal_->width(), 760);
    cal_->SetDate(day(2000, 1, 1));
    QSignalSpy dates(cal_, &TBarCalendar::OnDateChange);
    const int step = cal_->DayCellWidth() + 1;
    // x = 20 × 3 + 1 = 61 lies inside column 20, which is 21 January.
    QTest::mouseClick(cal_->DayGrid(), Qt::LeftButton, {}, QPoint(20 * step + 1, 5));
    QCOMPARE(cal_->CurrentDate(), day(2000, 1, 21));
    QCOMPARE(dates.count(), 1);
    // A click on the partly shown month at the right end scrolls it fully into view.
    const int lastVisibleMonth = cal_->LeftMonthColumn() + cal_->VisibleMonthColumnCount();
    const QDate partlyShown =
        toQDate(BarCalendarModel::AddMonths(cal_->model().RangeStart(), lastVisibleMonth));
    // right() + 2 is the next month's left edge: a 92-wide January ends at 91 and February starts
    // at 93. Three steps further is that month's fourth day.
    const int x = cal_->MonthGrid()->cellRect(lastVisibleMonth - 1).right() + 2 + step * 3;
    QVERIFY(x < cal_->DayGrid()->width());
    QTest::mouseClick(cal_->DayGrid(), Qt::LeftButton, {}, QPoint(x, 5));
    QCOMPARE(toQDate(cal_->CurrentDate()), partlyShown.addDays(3));
    QVERIFY(cal_->LeftMonthColumn() > 0);
    QVERIFY(cal_->model().SelectedMonthColumn() < cal_->LeftMonthColumn() + cal_->VisibleMonthColumnCount());
}

void TestBarCalendar::monthBarSelectionClipsTheDay()
{
    cal_->SetDate(day(2001, 1, 31));
    QSignalSpy dates(cal_, &TBarCalendar::OnDateChange);
    // With the range starting in January 2000, column 12 is January 2001, 13 is February 2001 and
    // 17 is June 2001.
    cal_->SetLeftMonth(12);
    const QRect february = cal_->MonthGrid()->cellRect(13);
    QVERIFY(february.isValid());
    QTest::mouseClick(cal_->MonthGrid(), Qt::LeftButton, {}, february.center());
    QCOMPARE(toQDate(cal_->CurrentDate()), QDate(2001, 2, 28));
    // First to 28 January, then into February.
    QCOMPARE(dates.count(), 2);

    const QRect june = cal_->MonthGrid()->cellRect(17);
    QVERIFY(june.isValid());
    QTest::mouseClick(cal_->MonthGrid(), Qt::LeftButton, {}, june.center());
    // The day stays 28: the step to June starts from the already clipped 28 February, not from the
    // original 31.
    QCOMPARE(toQDate(cal_->CurrentDate()), QDate(2001, 6, 28));
}

void TestBarCalendar::leftMonthChangeIsReportedOnlyOnARealChange()
{
    QSignalSpy scrolled(cal_, &TBarCalendar::OnLeftMonthChanged);
    // Setting the left month it already has emits nothing. An out-of-range 1000 is clamped to
    // LastLeftMonth and emits once, and ScrollByPercent(0) goes back to month 0 with one more
    // emission.
    cal_->SetLeftMonth(0);
    QCOMPARE(scrolled.count(), 0);
    cal_->SetLeftMonth(3);
    QCOMPARE(scrolled.count(), 1);
    // Month 3 starts after January, a leap-year February and March: 31 + 29 + 31 = 91 days.
    QCOMPARE(cal_->model().LeftDayColumn(), 31 + 29 + 31);
    cal_->SetLeftMonth(3);
    QCOMPARE(scrolled.count(), 1);
    cal_->SetLeftMonth(1000);
    QCOMPARE(cal_->LeftMonthColumn(), cal_->model().LastLeftMonth());
    QCOMPARE(scrolled.count(), 2);
    cal_->ScrollByPercent(0);
    QCOMPARE(cal_->LeftMonthColumn(), 0);
    QCOMPARE(scrolled.count(), 3);
}

void TestBarCalendar::ownScrollBarFollowsAndScrolls()
{
    cal_->SetAddScrollBar(true);
    QVERIFY(cal_->ScrollBar()->isVisible());
    QCOMPARE(cal_->ScrollBar()->y(), cal_->DayGrid()->geometry().bottom() + 1);
    const int last = cal_->model().LastLeftMonth();
    QVERIFY(last > 0);
    cal_->SetLeftMonth(last);
    // The last left month is 100 percent, and 50 percent gives the rounded half of it.
    QCOMPARE(cal_->ScrollBar()->value(), 100);
    cal_->ScrollBar()->setValue(50);
    QCOMPARE(cal_->LeftMonthColumn(), qRound(last * 0.5));

    // All months fit: the position formula has nothing to divide by and gives 0.
    cal_->SetMonthRange(2);
    QCOMPARE(cal_->model().LastLeftMonth(), 0);
    QCOMPARE(cal_->LeftMonthColumn(), 0);
    QCOMPARE(cal_->ScrollPercent(), 0);
    cal_->ScrollByPercent(80);
    QCOMPARE(cal_->LeftMonthColumn(), 0);

    cal_->SetAddScrollBar(false);
    QVERIFY(!cal_->ScrollBar()->isVisible());
}

void TestBarCalendar::focusOverAllPartsDrivesTheModelFlag()
{
    // A line edit beside the calendar, used to take the focus away from it.
    auto *other = new QLineEdit(window_.get());
    window_->layout()->addWidget(other);
    other->show();
    window_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window_.get()));
    other->setFocus();
    QVERIFY(!cal_->HasFocus());
    QVERIFY(!cal_->model().HasFocus());

    // A click on any of these three parts gives the calendar and its model the focus, and moving
    // the focus to the line edit takes it from both.
    for (QWidget *part :
         {static_cast<QWidget *>(cal_->DayUpDown()), static_cast<QWidget *>(cal_->MonthGrid()),
          static_cast<QWidget *>(cal_->DayGrid())}) {
        QTest::mouseClick(part, Qt::LeftButton, {}, QPoint(5, 5));
        QVERIFY2(cal_->HasFocus(), qPrintable(part->objectName()));
        QVERIFY(cal_->model().HasFocus());
        other->setFocus();
        QVERIFY(!cal_->HasFocus());
        QVERIFY(!cal_->model().HasFocus());
    }

    // The up-down has the focus by the time the date changes.
    bool focusedAtChange = false;
    connect(cal_, &TBarCalendar::OnDateChange, this, [&] { focusedAtChange = cal_->model().HasFocus(); });
    // x 45 is right of the dead zone, so the click steps the date forward and fires OnDateChange.
    QTest::mouseClick(cal_->DayUpDown(), Qt::LeftButton, {}, QPoint(45, 5));
    QVERIFY(focusedAtChange);

    // The model can ask for the focus itself.
    other->setFocus();
    cal_->model().SetFocus();
    QVERIFY(cal_->DayGrid()->hasFocus());
}

void TestBarCalendar::attachedModelIsDrawnAndFollowed()
{
    // An outside model with its own range from 2003. The calendar must draw it, pass the model's
    // date changes on as OnDateChange, move it with its buttons and size its visible days. After
    // SetModel(nullptr) the model's changes no longer reach the calendar.
    BarCalendarModel external;
    external.SetMonthRange(24);
    external.SetStartDate(day(2003, 1, 1));
    external.SetUseCurrentDate(false);
    external.SetDayCellWidth(2);
    external.ApplyDate(day(2003, 4, 5));
    cal_->SetModel(&external);
    QSignalSpy dates(cal_, &TBarCalendar::OnDateChange);
    QCOMPARE(cal_->DateText(),
             QLocale().toString(QDate(2003, 4, 5), QLocale::LongFormat) + QStringLiteral("  "));
    external.SetDate(day(2003, 4, 6));
    QCOMPARE(dates.count(), 1);
    // x 45 steps one day forward on the attached model: 6 April becomes 7 April.
    QTest::mouseClick(cal_->DayUpDown(), Qt::LeftButton, {}, QPoint(45, 5));
    QCOMPARE(external.CurrentDate(), day(2003, 4, 7));
    QCOMPARE(external.VisibleDayColumns(), cal_->model().VisibleDayColumns());
    QVERIFY(external.VisibleDayColumns() < external.DayColumnCount());

    cal_->SetModel(nullptr);
    external.SetDate(day(2003, 5, 1));
    QCOMPARE(dates.count(), 2);
}

void TestBarCalendar::threeCalendarsWithWeekNumbersLookTidy()
{
    // Builds the schedule window's three calendars with their own labels, colours, periods and
    // dates. It checks at month 8 that their parts do not overlap and that every date is in view.
    // With KELVADORN_SCREENSHOT set, a picture of the window is saved to that path.
    QWidget window;
    window.resize(692, 330);
    auto *layout = new QVBoxLayout(&window);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(0);
    struct Setup {
        QString label, caption;
        QColor color;
        QDate date;
        int period;
    };
    const QList<Setup> setups{{QStringLiteral(" Tussentemperatuur"), QStringLiteral("G-stadium: "),
                               QColor(255, 255, 0), QDate(2000, 9, 15), 21},
                              {QStringLiteral(" Periode Koeling"), QStringLiteral("Begindatum koeling: "),
                               QColor(0, 0, 255), QDate(2000, 10, 6), 98},
                              {QStringLiteral(" Periode Kas"), QStringLiteral("Inhaaldatum: "),
                               QColor(0, 128, 0), QDate(2001, 1, 12), 21}};
    QList<TBarCalendar *> calendars;
    for (const Setup &setup : setups) {
        auto *cal = new TBarCalendar(&window);
        configureAsScheduleCalendar(*cal);
        cal->SetLabelText(setup.label);
        cal->SetDateCaption(setup.caption);
        // Yellow calendars get (160, 140, 0) as their date colour; the blue calendar keeps the
        // default period colour.
        cal->SetDateFontColor(setup.color == QColor(255, 255, 0) ? QColor(160, 140, 0) : setup.color);
        if (setup.color != QColor(0, 0, 255))
            cal->SetPeriodColor(setup.color);
        cal->SetPeriod(setup.period);
        cal->SetDate(toDateTime(setup.date));
        cal->SetShowWeeknrs(true);
        layout->addWidget(cal);
        calendars << cal;
    }
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    for (TBarCalendar *cal : calendars) {
        // Month 8 is September 2000, so the three dates from 15 September 2000 to 12 January 2001
        // are all to be in view, without a >>> marker.
        cal->SetLeftMonth(8);
        // Parts do not overlap and the bars are tall enough to see.
        QVERIFY(cal->LabelPanel()->geometry().right() < cal->DateCaptionPanel()->geometry().left());
        QVERIFY(cal->MonthGrid()->geometry().bottom() < cal->DayGrid()->geometry().top());
        QVERIFY(cal->DayGrid()->height() >= 20);
        QVERIFY(cal->DayGrid()->geometry().right() < cal->DayUpDown()->geometry().left());
        QVERIFY(!cal->DateText().contains(QStringLiteral(">>>")));
    }
    const QByteArray target = qgetenv("KELVADORN_SCREENSHOT");
    if (!target.isEmpty())
        QVERIFY(window.grab().save(QString::fromLocal8Bit(target)));
}

QTEST_MAIN(TestBarCalendar)
#include "tst_barcalendar.moc"

void TestBarCalendar::failingDateFlowIsShownAndTheCalendarGoesOn()
{
    // Collects the error messages; installed for this test only and removed at its end.
    ScriptedUi ui;
    Ui::setInstance(&ui);
    bool failing = false;
    // The handler throws only while failing is set, so the SetDate below still succeeds.
    cal_->model().OnDateChange([&failing] {
        if (failing)
            throw Exception(QStringLiteral("Record onleesbaar"));
    });
    cal_->SetDate(day(2000, 1, 1));
    failing = true;

    // Mouse on the day bar, the day buttons and the keyboard: each error is shown once.
    QTest::mouseClick(cal_->DayGrid(), Qt::LeftButton, {}, QPoint(5 * (cal_->DayCellWidth() + 1) + 1, 5));
    QTest::mouseClick(cal_->DayUpDown(), Qt::LeftButton, {}, QPoint(45, 5));
    cal_->DayGrid()->setFocus();
    QTest::keyClick(cal_->DayGrid(), Qt::Key_Right);
    QCOMPARE(ui.messages.size(), 3);
    for (const ScriptedUi::Message &message : ui.messages)
        QCOMPARE(message.text, QStringLiteral("Record onleesbaar"));

    failing = false;
    const TDateTime before = cal_->CurrentDate();
    QTest::keyClick(cal_->DayGrid(), Qt::Key_Right);
    // Once the handler stops throwing, the calendar steps a day again, so the earlier errors left
    // it working.
    QCOMPARE(cal_->CurrentDate(), before + 1);
    Ui::setInstance(nullptr);
}
