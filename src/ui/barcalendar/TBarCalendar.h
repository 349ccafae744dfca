#pragma once

#include "domain/calendar/BarCalendarModel.h"

#include <QColor>
#include <QFont>
#include <QFrame>
#include <QPointer>
#include <memory>

class QLabel;
class QScrollBar;
class QKeyEvent;

namespace kv {

class TBarGrid;
class TCalendarUpDown;
class TDayGrid;

// The bar calendar: a top row with a label, a date caption, the selected date as text and
// a day up-down; under it a bar of month names with a month up-down, and a day bar with
// a day up-down on which the selected day and the period after it are coloured; an
// optional own scroll bar at the bottom.
//
// The calendar draws a BarCalendarModel. By default it owns one; a window that keeps its
// schedule elsewhere attaches the schedule's model with SetModel, and the calendar then
// tells that model its bar width, whether it has a parent and whether the user works in
// it (the focus flag that lets a date change start the schedule flows).
//
//   auto *cal = new TBarCalendar(panel);
//   cal->SetModel(&schedule.Ical());
//   cal->SetLabelText(QStringLiteral(" Periode Kas"));
//   cal->SetDayCellWidth(2);
//   connect(cal, &TBarCalendar::OnDateChange, window, &Window::IcalDateChange);
class TBarCalendar : public QFrame {
    Q_OBJECT

public:
    explicit TBarCalendar(QWidget *parent = nullptr);
    ~TBarCalendar() override;

    // --- the model ---
    BarCalendarModel &model() { return *model_; }
    const BarCalendarModel &model() const { return *model_; }
    // Draws another model (not owned; it must outlive the calendar or be replaced first).
    // nullptr goes back to the calendar's own model.
    void SetModel(BarCalendarModel *model);

    // --- date ---
    TDateTime CurrentDate() const { return model_->CurrentDate(); }
    void SetDate(TDateTime date) { model_->SetDate(date); }
    void ApplyDate(TDateTime date) { model_->ApplyDate(date); }
    int Day() const { return model_->Day(); }
    int Month() const { return model_->Month(); }
    int Year() const { return model_->Year(); }
    void SetDay(int day) { model_->SetDay(day); }
    void SetMonth(int month) { model_->SetMonth(month); }
    void SetYear(int year) { model_->SetYear(year); }
    bool UseCurrentDate() const { return model_->UseCurrentDate(); }
    void SetUseCurrentDate(bool on) { model_->SetUseCurrentDate(on); }
    int Period() const { return model_->Period(); }
    // A plain value: the day bar shows it at its next repaint.
    void SetPeriod(int days) { model_->SetPeriod(days); }

    // --- range ---
    int StartMonth() const { return model_->StartMonth(); }
    int StartYear() const { return model_->StartYear(); }
    void SetStartMonth(int month) { model_->SetStartMonth(month); }
    void SetStartYear(int year) { model_->SetStartYear(year); }
    int MonthRange() const { return model_->MonthRange(); }
    void SetMonthRange(int months) { model_->SetMonthRange(months); }
    void SetStartDate(TDateTime date) { model_->SetStartDate(date); }
    void SetEndDate(TDateTime date) { model_->SetEndDate(date); }
    int RangePosition(TDateTime date) const { return model_->RangePosition(date); }
    bool AutoRangeAdjust() const { return model_->AutoRangeAdjust(); }
    void SetAutoRangeAdjust(bool on) { model_->SetAutoRangeAdjust(on); }

    // --- scrolling ---
    void SetLeftMonth(int column) { model_->SetLeftMonth(column); }
    void ScrollIntoView(TDateTime date) { model_->ScrollIntoView(date); }
    // Scrolls to a percentage of the months that do not fit; used by the own scroll bar
    // and by windows that scroll several calendars with one bar.
    void ScrollByPercent(int percent);
    int VisiblePosition(TDateTime date) const { return model_->VisiblePosition(date); }
    int LeftMonthColumn() const { return model_->LeftMonthColumn(); }
    int MonthColumnCount() const { return model_->MonthColumnCount(); }
    int VisibleMonthColumnCount() const { return model_->VisibleMonthColumns(); }
    // round(left / (months - visible months) x 100), 0..100; 0 when every month fits.
    int ScrollPercent() const { return model_->ScrollPercent(); }

    // --- marks ---
    void MarkMissing(const QString &text, int kind) { model_->MarkMissing(text, kind); }
    void ClearMark() { model_->ClearMark(); }

    // True while the calendar or any of its parts has the keyboard focus.
    bool HasFocus() const;

    // --- appearance ---
    QString LabelText() const;
    void SetLabelText(const QString &text);
    QString DateCaption() const;
    void SetDateCaption(const QString &text);
    QString DateText() const; // what the date panel shows now
    QFont LabelFont() const { return labelFont_; }
    void SetLabelFont(const QFont &font);
    QFont DateCapFont() const { return dateCapFont_; }
    void SetDateCapFont(const QFont &font);
    QFont DateFont() const { return dateFont_; }
    void SetDateFont(const QFont &font);
    QFont MonthFont() const { return monthFont_; }
    void SetMonthFont(const QFont &font);
    // Colour of the date text (the date font's colour).
    QColor DateFontColor() const { return dateFontColor_; }
    void SetDateFontColor(const QColor &color);
    QColor LabelColor() const { return labelColor_; }
    void SetLabelColor(const QColor &color);
    QColor DateCaptionColor() const { return dateCaptionColor_; }
    void SetDateCaptionColor(const QColor &color);
    QColor DateLabelColor() const { return dateLabelColor_; }
    void SetDateLabelColor(const QColor &color);
    QColor PeriodColor() const { return periodColor_; }
    void SetPeriodColor(const QColor &color);
    QColor MonthsColor() const { return monthsColor_; }
    void SetMonthsColor(const QColor &color);
    QColor DaysColor() const { return daysColor_; }
    void SetDaysColor(const QColor &color);
    QColor SunDaysColor() const { return sunDaysColor_; }
    void SetSunDaysColor(const QColor &color);
    QColor PeriodSunDaysColor() const { return periodSunDaysColor_; }
    void SetPeriodSunDaysColor(const QColor &color);
    // The colour of the selected day on a weekday.
    QColor SelectedDayColor() const;

    int DatePanelWidth() const { return datePanelWidth_; }
    void SetDatePanelWidth(int width);
    int DateCaptionWidth() const { return dateCaptionWidth_; }
    void SetDateCaptionWidth(int width);
    int UDBtnWidth() const { return udBtnWidth_; }
    void SetUDBtnWidth(int width);
    int LUDBtnWidth() const { return ludBtnWidth_; }
    void SetLUDBtnWidth(int width);
    int BevelWidth() const { return lineWidth(); }
    void SetBevelWidth(int width);
    int DayCellWidth() const { return model_->DayCellWidth(); }
    void SetDayCellWidth(int pixels);

    bool AddScrollBar() const { return addScrollBar_; }
    void SetAddScrollBar(bool on);
    bool OmitMonthBar() const { return omitMonthBar_; }
    void SetOmitMonthBar(bool on);
    bool OmitDayBar() const { return omitDayBar_; }
    void SetOmitDayBar(bool on);
    bool ShowWeeknrs() const { return showWeeknrs_; }
    void SetShowWeeknrs(bool on);

    // --- layout and text ---
    // Places every part for a client of the given size.
    void Relayout(int width, int height);
    void UpdateDateText();
    // Pixel width of the day and month bars.
    int BarWidth() const;

    // --- parts (for the window's tab order and for tests) ---
    QLabel *LabelPanel() const { return labelPanel_; }
    QLabel *DateCaptionPanel() const { return dateCaptionPanel_; }
    QLabel *DatePanel() const { return datePanel_; }
    TCalendarUpDown *MonthUpDown() const { return monthUpDown_; }
    TCalendarUpDown *DayUpDown() const { return dayUpDown_; }
    TCalendarUpDown *TopDayUpDown() const { return topDayUpDown_; }
    TBarGrid *MonthGrid() const { return monthGrid_; }
    TDayGrid *DayGrid() const { return dayGrid_; }
    QScrollBar *ScrollBar() const { return scrollBar_; }

signals:
    void OnDateChange();
    void OnChange();
    void OnLeftMonthChanged();
    void MonthLeft(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, int x, int y);
    void MonthRight(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, int x, int y);
    void DayLeft(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, int x, int y);
    void DayRight(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, int x, int y);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void attach(BarCalendarModel &model);
    void invalidateAll();
    void relayoutNow() { Relayout(width(), height()); }
    // The date panel's font: the date font, smaller where the text would not fit whole.
    void fitDateFont();
    void focusChanged(QWidget *old, QWidget *now);
    bool ownsWidget(const QWidget *widget) const;

    void drawMonthCell(QPainter &painter, int column, const QRect &cell);
    void drawDayCell(QPainter &painter, int column, const QRect &cell);
    void selectDayColumn(int column);
    void selectMonthColumn(int column);
    void dayGridKeyDown(QKeyEvent *event);
    void leftMonthChanged();
    void stepMonths(int months);
    void stepDays(int days);
    // The left month column that makes the given column the right-most visible one.
    int leftColumnShowingAtRight(int column) const;
    int fontHeight(const QFont &font) const;

    std::unique_ptr<BarCalendarModel> ownModel_;
    BarCalendarModel *model_ = nullptr;

    QLabel *labelPanel_;
    QLabel *dateCaptionPanel_;
    QLabel *datePanel_;
    TCalendarUpDown *monthUpDown_;
    TCalendarUpDown *dayUpDown_;
    TCalendarUpDown *topDayUpDown_;
    TBarGrid *monthGrid_;
    TDayGrid *dayGrid_;
    QScrollBar *scrollBar_;

    QFont labelFont_, dateCapFont_, dateFont_, monthFont_;
    QColor dateFontColor_;
    QColor labelColor_, dateCaptionColor_, dateLabelColor_;
    QColor periodColor_, monthsColor_, daysColor_, sunDaysColor_, periodSunDaysColor_;
    int datePanelWidth_ = 0;
    int dateCaptionWidth_ = 0;
    int udBtnWidth_ = 0;
    int ludBtnWidth_ = 0;
    bool addScrollBar_ = false;
    bool omitMonthBar_ = false;
    bool omitDayBar_ = false;
    bool showWeeknrs_ = false;
    QList<const BarCalendarModel *> hookedModels_;
};

} // namespace kv
