/*
 * Builds a horizontal calendar control from three text panels (label, date caption, date), a month
 * bar and a day bar drawn by grid widgets, up/down buttons and an optional scroll bar. The grids
 * hold no data of their own. Through callbacks they ask the calendar for the column count, the
 * column widths, and the left and selected columns; the calendar answers from the current
 * BarCalendarModel and paints each cell. Clicks, keys, buttons and the scroll bar become model
 * calls. The model's listeners then call back to repaint, move the month bar or emit the
 * calendar's own signals. Each change of geometry or font goes through Relayout, which passes the
 * bar width to the model and keeps its left month in range.
 */
#include "ui/barcalendar/TBarCalendar.h"

#include "domain/calendar/MonthWeekNumbers.h"
#include "platform/ui/Ui.h"
#include "ui/barcalendar/TBarGrid.h"
#include "ui/barcalendar/TCalendarUpDown.h"
#include "ui/barcalendar/TDayGrid.h"
#include "ui/barcalendar/WeekNumberPlacement.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QScrollBar>
#include <QSignalBlocker>
#include <algorithm>
#include <cmath>

namespace kv {

namespace {
const QString FontFamily = QStringLiteral("Liberation Sans");

// The built-in fonts are sized in pixels, so fontHeight takes their pixelSize as it is.
QFont pixelFont(int pixels, bool bold = false)
{
    QFont font(FontFamily);
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

// A sunken panel that fills its own background and shows plain text; bevels is the frame's line
// width, and the text is always centred vertically.
QLabel *makePanel(QWidget *parent, Qt::Alignment alignment, int bevels)
{
    auto *panel = new QLabel(parent);
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    panel->setLineWidth(bevels);
    panel->setAlignment(alignment | Qt::AlignVCenter);
    panel->setIndent(3);
    panel->setAutoFillBackground(true);
    panel->setTextFormat(Qt::PlainText);
    return panel;
}

void setBackground(QWidget *widget, const QColor &color)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, color);
    widget->setPalette(palette);
}
} // namespace

// The calendar starts on its own model; SetModel may point model_ elsewhere, and ownModel_ stays
// alive as the fallback for a null model.
TBarCalendar::TBarCalendar(QWidget *parent)
    : QFrame(parent), ownModel_(std::make_unique<BarCalendarModel>()), model_(ownModel_.get())
{
    setFrameStyle(QFrame::Panel | QFrame::Raised);
    setLineWidth(1);
    setFocusPolicy(Qt::NoFocus);

    const QPalette system = palette();
    labelFont_ = dateCapFont_ = monthFont_ = pixelFont(13);
    dateFont_ = pixelFont(13, true);
    dateFontColor_ = system.color(QPalette::WindowText);
    labelColor_ = dateCaptionColor_ = dateLabelColor_ = system.color(QPalette::Button);
    periodColor_ = QColor(0, 0, 255);
    monthsColor_ = daysColor_ = system.color(QPalette::Base);
    // Sundays get the button colour darkened, with its value divided by 1.12.
    sunDaysColor_ = system.color(QPalette::Button).darker(112);
    periodSunDaysColor_ = QColor(255, 0, 0);

    resize(200, 60);
    // The start size gives the date panel a third of 200 pixels, which is 66 in integer division.
    datePanelWidth_ = width() / 3;
    dateCaptionWidth_ = 90;
    udBtnWidth_ = ludBtnWidth_ = 32;

    labelPanel_ = makePanel(this, Qt::AlignLeft, 1);
    labelPanel_->setObjectName(QStringLiteral("LabelPanel"));
    dateCaptionPanel_ = makePanel(this, Qt::AlignRight, 1);
    dateCaptionPanel_->setObjectName(QStringLiteral("DateCaptionPanel"));
    datePanel_ = makePanel(this, Qt::AlignRight, 2);
    datePanel_->setObjectName(QStringLiteral("DatePanel"));
    labelPanel_->setText(QStringLiteral("LabelText"));
    dateCaptionPanel_->setText(QStringLiteral("DateCaption"));

    monthUpDown_ = new TCalendarUpDown(this);
    monthUpDown_->setObjectName(QStringLiteral("MonthUpDown"));
    monthUpDown_->setToolTip(QStringLiteral("Maand terug/verder"));
    dayUpDown_ = new TCalendarUpDown(this);
    dayUpDown_->setObjectName(QStringLiteral("DayUpDown"));
    dayUpDown_->setToolTip(QStringLiteral("Dag terug/verder"));
    topDayUpDown_ = new TCalendarUpDown(this);
    topDayUpDown_->setObjectName(QStringLiteral("TopDayUpDown"));
    topDayUpDown_->setToolTip(QStringLiteral("Dag terug/verder"));

    monthGrid_ = new TBarGrid(this);
    monthGrid_->setObjectName(QStringLiteral("MonthGrid"));
    // Month borders stand out; the day bar's lines stay light so Sundays and the period show.
    monthGrid_->SetGridLineColor(system.color(QPalette::Mid));
    // An omitted bar reports zero columns, so its grid draws no cells.
    monthGrid_->ColumnCount = [this] { return omitMonthBar_ ? 0 : model_->MonthColumnCount(); };
    monthGrid_->ColumnWidth = [this](int column) { return model_->MonthColumnWidth(column); };
    monthGrid_->LeftColumn = [this] { return model_->LeftMonthColumn(); };
    monthGrid_->SelectedColumn = [this] { return model_->SelectedMonthColumn(); };
    monthGrid_->OnDrawCell = [this](QPainter &p, int column, const QRect &cell) {
        drawMonthCell(p, column, cell);
    };
    // The calendar's own mouse and key handlers run the date flows of its model, which
    // read records: an error there is shown, never carried into the event loop.
    monthGrid_->OnSelectCell = [this](int column) { runGuarded([&] { selectMonthColumn(column); }); };

    dayGrid_ = new TDayGrid(this);
    dayGrid_->setObjectName(QStringLiteral("DayGrid"));
    dayGrid_->ColumnCount = [this] { return omitDayBar_ ? 0 : model_->DayColumnCount(); };
    dayGrid_->ColumnWidth = [this](int) { return model_->DayCellWidth(); };
    dayGrid_->LeftColumn = [this] { return model_->LeftDayColumn(); };
    dayGrid_->SelectedColumn = [this] { return model_->SelectedDayColumn(); };
    dayGrid_->OnDrawCell = [this](QPainter &p, int column, const QRect &cell) {
        drawDayCell(p, column, cell);
    };
    dayGrid_->OnSelectCell = [this](int column) { runGuarded([&] { selectDayColumn(column); }); };
    dayGrid_->OnKeyDown = [this](QKeyEvent *event) { runGuarded([&] { dayGridKeyDown(event); }); };

    scrollBar_ = new QScrollBar(Qt::Horizontal, this);
    scrollBar_->setObjectName(QStringLiteral("ScrollBar"));
    scrollBar_->setRange(0, 100);
    scrollBar_->setPageStep(20);
    scrollBar_->hide();
    // Scroll values are ignored while the scroll bar is off. Code that sets the bar's value uses a
    // QSignalBlocker, so those updates never loop back here.
    connect(scrollBar_, &QScrollBar::valueChanged, this, [this](int value) {
        if (addScrollBar_)
            runGuarded([&] { ScrollByPercent(value); });
    });

    // The model step runs guarded first; the signal is emitted afterwards with the original
    // button, modifiers and position, even when the step raised an error.
    connect(monthUpDown_, &TCalendarUpDown::back, this,
            [this](Qt::MouseButton b, Qt::KeyboardModifiers m, int x, int y) {
                runGuarded([this] { stepMonths(-1); });
                emit MonthLeft(b, m, x, y);
            });
    connect(monthUpDown_, &TCalendarUpDown::forward, this,
            [this](Qt::MouseButton b, Qt::KeyboardModifiers m, int x, int y) {
                runGuarded([this] { stepMonths(1); });
                emit MonthRight(b, m, x, y);
            });
    // Both day buttons step by one day: the one beside the date panel and the one beside the day
    // bar.
    for (TCalendarUpDown *upDown : {dayUpDown_, topDayUpDown_}) {
        connect(upDown, &TCalendarUpDown::back, this,
                [this](Qt::MouseButton b, Qt::KeyboardModifiers m, int x, int y) {
                    runGuarded([this] { stepDays(-1); });
                    emit DayLeft(b, m, x, y);
                });
        connect(upDown, &TCalendarUpDown::forward, this,
                [this](Qt::MouseButton b, Qt::KeyboardModifiers m, int x, int y) {
                    runGuarded([this] { stepDays(1); });
                    emit DayRight(b, m, x, y);
                });
    }
    // Focus changes across the whole application are watched, so the model learns when focus
    // enters or leaves the calendar or any of its children.
    connect(qApp, &QApplication::focusChanged, this, &TBarCalendar::focusChanged);

    labelPanel_->setFont(labelFont_);
    dateCaptionPanel_->setFont(dateCapFont_);
    datePanel_->setFont(dateFont_);
    monthGrid_->setFont(monthFont_);
    // The colours are applied through the setters, so the panel palettes match the stored colours
    // from the start.
    SetLabelColor(labelColor_);
    SetDateCaptionColor(dateCaptionColor_);
    SetDateLabelColor(dateLabelColor_);
    SetDateFontColor(dateFontColor_);

    attach(*model_);
    // The first layout works out the bar width and hands it to the model.
    relayoutNow();
}

TBarCalendar::~TBarCalendar() = default;

// ---------------------------------------------------------------- model

void TBarCalendar::SetModel(BarCalendarModel *model)
{
    // A null model goes back to the calendar's own model; passing the model already shown changes
    // nothing.
    BarCalendarModel *target = model ? model : ownModel_.get();
    if (target == model_)
        return;
    // The model being left loses its focus flag, since this calendar no longer reports focus
    // changes to it.
    model_->SetHasFocus(false);
    model_ = target;
    attach(*model_);
    relayoutNow();
    invalidateAll();
}

void TBarCalendar::attach(BarCalendarModel &model)
{
    // A model keeps its listeners for its whole life: hook each model once per calendar,
    // and let every listener check that this calendar still shows that model.
    if (!hookedModels_.contains(&model)) {
        hookedModels_.append(&model);
        QPointer<TBarCalendar> self(this);
        BarCalendarModel *m = &model;
        // self is a QPointer, so a listener that outlives the calendar finds it null and does
        // nothing; a listener of a model no longer shown does nothing either.
        auto showing = [self, m] { return self && self->model_ == m; };
        model.OnDateChange([self, showing] {
            if (showing())
                emit self->OnDateChange();
        });
        model.OnChange([self, showing] {
            if (showing())
                emit self->OnChange();
        });
        model.OnLeftMonthChanged([self, showing] {
            if (showing())
                self->leftMonthChanged();
        });
        model.OnInvalidate([self, showing] {
            if (showing())
                self->invalidateAll();
        });
        model.OnFocusRequest([self, showing] {
            if (!showing())
                return;
            // Focus goes to the day bar when it is shown, else to the month bar, else to the month
            // buttons.
            QWidget *target = !self->omitDayBar_     ? static_cast<QWidget *>(self->dayGrid_)
                              : !self->omitMonthBar_ ? static_cast<QWidget *>(self->monthGrid_)
                                                     : static_cast<QWidget *>(self->monthUpDown_);
            target->setFocus(Qt::OtherFocusReason);
        });
    }
    // Each attach refreshes the model's parent and focus flags, also when the model was hooked
    // earlier.
    model.SetHasParent(parentWidget() != nullptr);
    model.SetHasFocus(HasFocus());
}

void TBarCalendar::invalidateAll()
{
    // The date text is refreshed first because it may shrink the date panel's font; then every
    // panel and both bars are repainted.
    UpdateDateText();
    labelPanel_->update();
    dateCaptionPanel_->update();
    datePanel_->update();
    monthGrid_->update();
    dayGrid_->update();
}

void TBarCalendar::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::ParentChange) {
        // The model is told whether a parent exists, and the date text is then rebuilt from the
        // model.
        model_->SetHasParent(parentWidget() != nullptr);
        UpdateDateText();
    }
    QFrame::changeEvent(event);
}

// ---------------------------------------------------------------- focus

bool TBarCalendar::ownsWidget(const QWidget *widget) const
{
    // True for the calendar itself and for any widget inside it; false for null.
    return widget && (widget == this || isAncestorOf(widget));
}

bool TBarCalendar::HasFocus() const
{
    return ownsWidget(QApplication::focusWidget());
}

void TBarCalendar::focusChanged(QWidget *old, QWidget *now)
{
    // Only focus moves that touch this calendar reach the model; the flag is true when focus ended
    // up inside it.
    if (ownsWidget(old) || ownsWidget(now))
        model_->SetHasFocus(ownsWidget(now));
}

// ---------------------------------------------------------------- layout

int TBarCalendar::fontHeight(const QFont &font) const
{
    if (font.pixelSize() > 0)
        return font.pixelSize();
    // A point size is turned into pixels with the vertical DPI: for example, 10 points at 96 DPI
    // gives qRound(13.33) = 13 pixels.
    return qRound(font.pointSizeF() * logicalDpiY() / 72.0);
}

int TBarCalendar::BarWidth() const
{
    return monthGrid_->width();
}

void TBarCalendar::Relayout(int w, int h)
{
    // Worked from the start values (200 by 60, bevel 1, 13-pixel fonts, 32-pixel buttons, no
    // scroll bar): month bar 23 high, top row max(22, 19, 19) = 22, bar width 200-32-4-2 = 162,
    // day bar from y 50 with 60-22-23-5-2 = 8 pixels.
    const int bw = BevelWidth();
    const int monthHeight = omitMonthBar_ ? 0 : qRound(1.8 * fontHeight(monthFont_));
    const int topHeight =
        std::max({fontHeight(labelFont_) + 8 + bw, fontHeight(dateCapFont_) + 6, fontHeight(dateFont_) + 6});
    const int scrollHeight = addScrollBar_ ? scrollBar_->sizeHint().height() : 0;
    const int dayHeight =
        omitDayBar_ ? 0 : std::max(0, h - scrollHeight - topHeight - monthHeight - 5 - 2 * bw);
    const int barWidth = std::max(0, w - udBtnWidth_ - 4 - 2 * bw);
    const int dayTop = topHeight + monthHeight + 5;
    const int inset = bw + 1;
    // The date panel may take whatever the caption's requested width and the bevels leave, and the
    // caption then gets what the actual date panel leaves; the date panel wins when both don't
    // fit. At 200 wide the date panel may reach 106, and the caption 130.
    const int datePanelWidth =
        std::clamp(datePanelWidth_, 0, std::max(0, w - dateCaptionWidth_ - 2 * bw - 2));
    const int dateCaptionWidth =
        std::clamp(dateCaptionWidth_, 0, std::max(0, w - datePanelWidth - 2 * bw - 2));

    topDayUpDown_->setGeometry(w - ludBtnWidth_ - 1 - bw, 2, ludBtnWidth_, fontHeight(labelFont_) + 8);
    topDayUpDown_->setVisible(ludBtnWidth_ > 0);
    // Panels are placed from right to left: the date panel beside the top day button, the caption
    // overlapping it by one pixel, and the label filling what remains.
    datePanel_->setGeometry(w - datePanelWidth - ludBtnWidth_ - 1 - bw, inset, datePanelWidth, topHeight);
    dateCaptionPanel_->setGeometry(datePanel_->x() - dateCaptionWidth + 1, inset, dateCaptionWidth,
                                   topHeight);
    labelPanel_->setGeometry(inset, inset, std::max(0, dateCaptionPanel_->x() - bw - 2), topHeight);

    monthUpDown_->setGeometry(w - udBtnWidth_ - 1 - bw, topHeight + 4, udBtnWidth_, monthHeight);
    // A bar with zero height hides both its grid and its button.
    monthUpDown_->setVisible(monthHeight > 0);
    dayUpDown_->setGeometry(w - udBtnWidth_ - 1 - bw, dayTop, udBtnWidth_, dayHeight);
    dayUpDown_->setVisible(dayHeight > 0);
    monthGrid_->setGeometry(inset, topHeight + 4, barWidth, monthHeight);
    monthGrid_->setVisible(monthHeight > 0);
    dayGrid_->setGeometry(inset, dayTop, barWidth, dayHeight);
    dayGrid_->setVisible(dayHeight > 0);
    if (addScrollBar_)
        scrollBar_->setGeometry(0, dayTop + dayHeight, w, scrollHeight);
    scrollBar_->setVisible(addScrollBar_);

    // The model gets the new bar width before the left month is checked against LastLeftMonth,
    // because that limit depends on the width.
    model_->SetBarWidth(barWidth);
    // A wider bar may leave fewer months to scroll; keep the left month in its limits.
    if (model_->LeftMonthColumn() > model_->LastLeftMonth())
        model_->SetLeftMonth(model_->LastLeftMonth());
    fitDateFont();
    invalidateAll();
}

void TBarCalendar::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    relayoutNow();
}

// ---------------------------------------------------------------- text

void TBarCalendar::UpdateDateText()
{
    const QString text = model_->DateText(locale());
    // The text is set only when it changed, but the font is fitted every time because the panel
    // may have been resized.
    if (datePanel_->text() != text)
        datePanel_->setText(text);
    fitDateFont();
}

void TBarCalendar::fitDateFont()
{
    // A long date with its out-of-view marker ("<<< woensdag 29 september 2027") is wider
    // than the panel in the chosen font: it is shown whole in a smaller one instead of
    // being cut on the left.
    constexpr int SmallestPixels = 8;
    const QString text = datePanel_->text();
    // room leaves out the frame and the indent on both sides; when room is zero or less, the
    // chosen font stays as it is.
    const int room = datePanel_->contentsRect().width() - 2 * datePanel_->indent();
    QFont font = dateFont_;
    const bool pixels = font.pixelSize() > 0;
    // Pixel fonts shrink by one pixel down to 8, point fonts by half a point down to about 6; a
    // text still too wide then stays in that smallest size.
    while (room > 0 && QFontMetrics(font).horizontalAdvance(text) > room) {
        if (pixels && font.pixelSize() > SmallestPixels)
            font.setPixelSize(font.pixelSize() - 1);
        else if (!pixels && font.pointSizeF() > 6)
            font.setPointSizeF(font.pointSizeF() - 0.5);
        else
            break;
    }
    // Each fit starts from dateFont_, so a shorter text gets the full size back.
    if (datePanel_->font() != font)
        datePanel_->setFont(font);
}

QString TBarCalendar::DateText() const
{
    return datePanel_->text();
}

QString TBarCalendar::LabelText() const
{
    return labelPanel_->text();
}

void TBarCalendar::SetLabelText(const QString &text)
{
    if (labelPanel_->text() != text)
        labelPanel_->setText(text);
}

QString TBarCalendar::DateCaption() const
{
    return dateCaptionPanel_->text();
}

void TBarCalendar::SetDateCaption(const QString &text)
{
    dateCaptionPanel_->setText(text);
}

// ---------------------------------------------------------------- appearance

void TBarCalendar::SetLabelFont(const QFont &font)
{
    labelFont_ = font;
    labelPanel_->setFont(font);
    relayoutNow();
}

void TBarCalendar::SetDateCapFont(const QFont &font)
{
    dateCapFont_ = font;
    dateCaptionPanel_->setFont(font);
    relayoutNow();
}

void TBarCalendar::SetDateFont(const QFont &font)
{
    dateFont_ = font;
    datePanel_->setFont(font);
    relayoutNow();
    fitDateFont();
}

void TBarCalendar::SetMonthFont(const QFont &font)
{
    monthFont_ = font;
    monthGrid_->setFont(font);
    relayoutNow();
}

void TBarCalendar::SetDateFontColor(const QColor &color)
{
    dateFontColor_ = color;
    QPalette palette = datePanel_->palette();
    palette.setColor(QPalette::WindowText, color);
    datePanel_->setPalette(palette);
}

void TBarCalendar::SetLabelColor(const QColor &color)
{
    labelColor_ = color;
    setBackground(labelPanel_, color);
}

void TBarCalendar::SetDateCaptionColor(const QColor &color)
{
    dateCaptionColor_ = color;
    setBackground(dateCaptionPanel_, color);
}

void TBarCalendar::SetDateLabelColor(const QColor &color)
{
    dateLabelColor_ = color;
    setBackground(datePanel_, color);
}

void TBarCalendar::SetPeriodColor(const QColor &color)
{
    if (color == periodColor_)
        return;
    periodColor_ = color;
    dayGrid_->update();
}

void TBarCalendar::SetMonthsColor(const QColor &color)
{
    monthsColor_ = color;
    monthGrid_->update();
}

void TBarCalendar::SetDaysColor(const QColor &color)
{
    daysColor_ = color;
    dayGrid_->update();
}

void TBarCalendar::SetSunDaysColor(const QColor &color)
{
    sunDaysColor_ = color;
    dayGrid_->update();
}

void TBarCalendar::SetPeriodSunDaysColor(const QColor &color)
{
    periodSunDaysColor_ = color;
    dayGrid_->update();
}

QColor TBarCalendar::SelectedDayColor() const
{
    // The selected day uses the palette's active highlight colour, not one of the stored colours.
    return palette().color(QPalette::Active, QPalette::Highlight);
}

// The two panel widths are kept as asked and limited to what the control's width leaves
// each time it is laid out: a window sets them before its layout gives the calendar its
// final width.
void TBarCalendar::SetDatePanelWidth(int width)
{
    // A width equal to the current one is ignored; a negative width becomes zero.
    if (width == datePanelWidth_)
        return;
    datePanelWidth_ = std::max(0, width);
    relayoutNow();
}

void TBarCalendar::SetDateCaptionWidth(int width)
{
    if (width == dateCaptionWidth_)
        return;
    dateCaptionWidth_ = std::max(0, width);
    relayoutNow();
}

void TBarCalendar::SetUDBtnWidth(int width)
{
    udBtnWidth_ = std::max(0, width);
    relayoutNow();
}

void TBarCalendar::SetLUDBtnWidth(int width)
{
    ludBtnWidth_ = std::max(0, width);
    relayoutNow();
}

void TBarCalendar::SetBevelWidth(int width)
{
    // Stored as the frame's line width; a negative width becomes zero.
    setLineWidth(std::max(0, width));
    relayoutNow();
}

void TBarCalendar::SetDayCellWidth(int pixels)
{
    // The model keeps the day cell width; the relayout that follows checks the left month again.
    model_->SetDayCellWidth(pixels);
    relayoutNow();
}

void TBarCalendar::SetAddScrollBar(bool on)
{
    if (on == addScrollBar_)
        return;
    addScrollBar_ = on;
    relayoutNow();
    if (on) {
        // Turning the bar on moves it to the model's scroll percent without firing valueChanged,
        // so the view doesn't jump.
        const QSignalBlocker blocker(scrollBar_);
        scrollBar_->setValue(model_->ScrollPercent());
    }
}

void TBarCalendar::SetOmitMonthBar(bool on)
{
    if (on == omitMonthBar_)
        return;
    omitMonthBar_ = on;
    relayoutNow();
}

void TBarCalendar::SetOmitDayBar(bool on)
{
    if (on == omitDayBar_)
        return;
    omitDayBar_ = on;
    relayoutNow();
}

void TBarCalendar::SetShowWeeknrs(bool on)
{
    if (on == showWeeknrs_)
        return;
    showWeeknrs_ = on;
    relayoutNow();
}

// ---------------------------------------------------------------- painting

void TBarCalendar::drawMonthCell(QPainter &painter, int column, const QRect &cell)
{
    painter.fillRect(cell, monthsColor_);
    QFont font = monthFont_;
    // With week numbers the month name shrinks to 80% of the month font's height and moves to the
    // top: 13 pixels become qRound(10.4) = 10.
    if (showWeeknrs_)
        font.setPixelSize(std::max(1, qRound(0.8 * fontHeight(monthFont_))));
    painter.setFont(font);
    painter.setPen(palette().color(QPalette::Text));
    const QString name = model_->MonthColumnName(column, locale());
    painter.drawText(cell, Qt::AlignHCenter | (showWeeknrs_ ? Qt::AlignTop : Qt::AlignVCenter), name);
    if (!showWeeknrs_)
        return;

    const QFontMetrics metrics(font);
    // Week numbers sit on the cell's bottom line; top is the cell height minus one text line and
    // one pixel, for example 23-10-1 = 12.
    const int top = cell.height() - fontHeight(font) - 1;
    // One day column is the cell width plus one grid line, which places each number over its day.
    const int step = model_->DayCellWidth() + 1;
    const QDate first = toQDate(BarCalendarModel::AddMonths(model_->RangeStart(), column));
    for (const WeekNumberPlacement::Placed &number :
         WeekNumberPlacement::of(MonthWeekNumbers::of(first), metrics, cell.left(), cell.right(), step))
        painter.drawText(QRect(number.left, cell.top() + top, number.width, cell.height() - top),
                         Qt::AlignLeft | Qt::AlignTop, number.text);
}

void TBarCalendar::drawDayCell(QPainter &painter, int column, const QRect &cell)
{
    QColor color;
    // Selected outranks the period and Sunday colours; a selected Sunday takes the period-Sunday
    // colour.
    switch (model_->DayCellKind(column)) {
    case BarCalendarModel::DayCell::Selected:
        color = SelectedDayColor();
        break;
    case BarCalendarModel::DayCell::SelectedSunday:
    case BarCalendarModel::DayCell::PeriodSunday:
        color = periodSunDaysColor_;
        break;
    case BarCalendarModel::DayCell::Period:
        color = periodColor_;
        break;
    case BarCalendarModel::DayCell::Sunday:
        color = sunDaysColor_;
        break;
    case BarCalendarModel::DayCell::Day:
        color = daysColor_;
        break;
    }
    painter.fillRect(cell, color);
}

// ---------------------------------------------------------------- interaction

void TBarCalendar::stepMonths(int months)
{
    model_->SetDate(BarCalendarModel::AddMonths(model_->CurrentDate(), months));
}

void TBarCalendar::stepDays(int days)
{
    model_->SetDate(model_->CurrentDate() + days);
}

int TBarCalendar::leftColumnShowingAtRight(int column) const
{
    // Walks left from column, adding each month width plus its grid line until the bar is full.
    // With a 162-pixel bar (163 counting the last line) and 31-pixel months, columns 10 to 6 use
    // 160, and a sixth month would need 192, so column 10 gives left 6.
    const int available = BarWidth() + 1;
    int used = 0;
    int left = column;
    for (int c = column; c >= 0; --c) {
        used += model_->MonthColumnWidth(c) + 1;
        if (used > available)
            break;
        left = c;
    }
    return left;
}

void TBarCalendar::selectDayColumn(int column)
{
    // Columns outside the day bar are ignored.
    if (column < 0 || column >= model_->DayColumnCount())
        return;
    model_->SetDate(model_->DayColumnDate(column));
    // A calendar without a parent sets the date but leaves the month bar where it is.
    if (!parentWidget())
        return;
    // Keep the month of the selected day in view on the month bar.
    const int month = model_->SelectedMonthColumn();
    const int left = model_->LeftMonthColumn();
    if (month < left)
        model_->SetLeftMonth(month);
    else if (month >= left + model_->VisibleMonthColumns())
        model_->SetLeftMonth(leftColumnShowingAtRight(month));
}

void TBarCalendar::dayGridKeyDown(QKeyEvent *event)
{
    // Right selects the next day and, when the selection reaches the last visible day cell, moves
    // the month bar one month right while it can; Left does the mirror image at the first visible
    // cell. Other keys are left unaccepted.
    const int last = model_->DayColumnCount() - 1;
    if (event->key() == Qt::Key_Right) {
        if (model_->SelectedDayColumn() < last)
            selectDayColumn(model_->SelectedDayColumn() + 1);
        const int selected = model_->SelectedDayColumn();
        const int lastVisible = model_->LeftDayColumn() + model_->VisibleDayColumns() - 1;
        // At the very last day column the month bar is not moved.
        if (selected >= lastVisible && selected != last &&
            model_->LeftMonthColumn() < model_->LastLeftMonth())
            model_->SetLeftMonth(model_->LeftMonthColumn() + 1);
        event->accept();
    } else if (event->key() == Qt::Key_Left) {
        if (model_->SelectedDayColumn() > 0)
            selectDayColumn(model_->SelectedDayColumn() - 1);
        if (model_->SelectedDayColumn() <= model_->LeftDayColumn() && model_->LeftMonthColumn() > 0)
            model_->SetLeftMonth(model_->LeftMonthColumn() - 1);
        event->accept();
    } else {
        event->ignore();
    }
}

void TBarCalendar::selectMonthColumn(int column)
{
    if (column < 0 || column >= model_->MonthColumnCount())
        return;
    const QDate month = toQDate(BarCalendarModel::AddMonths(model_->RangeStart(), column));
    // Picking a month keeps the day where that month has it: from the 31st, choosing a 28-day
    // February first sets the model's day to 28 and then the date to the 28th.
    const int day = model_->Day();
    // A day the selected month lacks first moves the date to the end of its own month.
    if (day > month.daysInMonth())
        model_->SetDay(month.daysInMonth());
    model_->SetDate(toDateTime(QDate(month.year(), month.month(), std::min(day, month.daysInMonth()))));
    const int left = model_->LeftMonthColumn();
    // The clicked month is then brought fully into view: at the left edge when it lies before the
    // view, or at the right edge when it lies past it.
    if (column < left)
        model_->SetLeftMonth(column);
    else if (column >= left + model_->VisibleMonthColumns())
        model_->SetLeftMonth(leftColumnShowingAtRight(column));
}

void TBarCalendar::leftMonthChanged()
{
    // The scroll bar follows the new left month under a signal blocker, so it doesn't scroll the
    // model back.
    if (addScrollBar_) {
        const QSignalBlocker blocker(scrollBar_);
        scrollBar_->setValue(model_->ScrollPercent());
    }
    invalidateAll();
    emit OnLeftMonthChanged();
}

void TBarCalendar::ScrollByPercent(int percent)
{
    model_->ScrollByPercent(percent);
    // The date text is refreshed after the model moves its view, since the text can mark a date
    // that is out of view.
    UpdateDateText();
}

} // namespace kv
