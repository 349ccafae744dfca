/*
 * Builds the schedule window and keeps its widgets in step with a schedule object that holds all
 * the state. The constructor makes the top panel (logo, selection and cultivar data), three bar
 * calendars, a bottom panel with memo and harvest-end stepping, and a scroll bar, then runs
 * FormCreate. Every user action goes through handle(), which runs the action under runGuarded and
 * then re-renders. RenderSchedule copies the schedule's view into the widgets, and rendering_
 * stops it from re-entering itself or echoing the scroll bar. ConnectDataModule binds the
 * data-aware texts and registers callbacks with the data module. Printing hides the controls and
 * recolours the window, prints it, and then restores it.
 */
#include "ui/schedule/TGMmainform.h"

#include "domain/cultivardb/CultivarFields.h"
#include "domain/cultivardb/TDMod.h"
#include "domain/schedule/ScheduleScenario.h"
#include "platform/core/Clock.h"
#include "platform/settings/THMRegistry.h"
#include "platform/ui/Ui.h"
#include "report/forms/ProductLogo.h"
#include "ui/barcalendar/TBarCalendar.h"
#include "ui/controls/TUpDown.h"
#include "ui/dbcontrols/TDBMemo.h"
#include "ui/dbcontrols/TDBText.h"
#include "ui/global/TVersionInfoForm.h"
#include "ui/printing/FormImagePrinter.h"
#include "ui/printing/PrintIcons.h"
#include "ui/printing/ProgramPrinter.h"
#include "ui/programme/TProgrammeForm.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QScrollBar>
#include <QShowEvent>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>

namespace kv {

namespace {

// The colours of the window's texts and panels.
const QColor clBlue(0, 0, 255);
const QColor clRed(255, 0, 0);
const QColor clYellow(255, 255, 0);
const QColor clGreen(0, 128, 0);
const QColor clPurple(128, 0, 128);
const QColor clAqua(0, 255, 255);
const QColor clSilver(192, 192, 192);
const QColor clLime(0, 255, 0);
const QColor clBlack(0, 0, 0);
const QColor clOlive(128, 128, 0);

// Every font of the window uses this family; the sans serif style hint in pixelFont lets font
// matching choose another sans face when this one is missing.
const QString sansFamily = QStringLiteral("Liberation Sans");

// Sizes are in pixels rather than points, so the text matches the fixed pixel heights and widths
// given to the panels below.
QFont pixelFont(int pixels, bool bold = false, bool italic = false)
{
    QFont font(sansFamily);
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(pixels);
    font.setBold(bold);
    font.setItalic(italic);
    return font;
}

// Takes the Base role of the application palette, the colour behind editable text, rather than the
// Window role used for plain panels.
QColor windowColor()
{
    return QApplication::palette().color(QPalette::Base);
}

// Window, and any value outside the listed cases, falls through the switch to windowColor.
QColor panelColor(PanelColor color)
{
    switch (color) {
    case PanelColor::Aqua:
        return clAqua;
    case PanelColor::Silver:
        return clSilver;
    case PanelColor::Lime:
        return clLime;
    case PanelColor::Window:
        break;
    }
    return windowColor();
}

// Sets both WindowText and Text, so the colour takes effect on widgets that paint with either
// role, such as EMemo, which is a QPlainTextEdit.
void setTextColor(QWidget *widget, const QColor &color)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, color);
    palette.setColor(QPalette::Text, color);
    widget->setPalette(palette);
}

// Returns early when the colour is already set and auto fill is on, so the nine period boxes that
// RenderSchedule paints on every render do not get an unchanged palette set again. Auto fill must
// be on for the Window colour to be painted at all.
void setBackground(QWidget *widget, const QColor &color)
{
    QPalette palette = widget->palette();
    if (palette.color(QPalette::Window) == color && widget->autoFillBackground())
        return;
    palette.setColor(QPalette::Window, color);
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

// An empty hint leaves the tool tip unset.
QPushButton *button(const QString &name, const QString &caption, const QString &hint, QWidget *parent)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(name);
    if (!hint.isEmpty())
        b->setToolTip(hint);
    return b;
}

QLabel *label(const QString &name, const QString &caption, QWidget *parent)
{
    auto *l = new QLabel(caption, parent);
    l->setObjectName(name);
    return l;
}

// A sunken text box of the period panel or the record panel.
TDBText *valueText(const QString &name, QWidget *parent, Qt::Alignment alignment = Qt::AlignCenter)
{
    // The fixed 18-pixel height gives every box of the period grid and the record panel the same
    // row height.
    auto *text = new TDBText(parent);
    text->setObjectName(name);
    text->setFrameShape(QFrame::Panel);
    text->setFrameShadow(QFrame::Sunken);
    text->setAlignment(alignment);
    text->setFixedHeight(18);
    return text;
}

// A hidden widget with this policy keeps its space in the layout, so hiding a caption or the memo
// does not shift the widgets beside it.
void keepSpaceWhenHidden(QWidget *widget)
{
    QSizePolicy policy = widget->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    widget->setSizePolicy(policy);
}

} // namespace

// The order matters. Panel1 must exist before the three create calls that parent into it, and the
// other three regions must exist before the central layout adds them. FormCreate comes last
// because it renders, and rendering touches every widget.
TGMmainform::TGMmainform(QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("GMmainform"));
    setFont(pixelFont(11));
    auto *central = new QWidget(this);
    central->setObjectName(QStringLiteral("ClientArea"));
    setCentralWidget(central);

    Panel1 = new QWidget(central);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFixedHeight(193);
    createLogoPanel();
    createSelectPanel();
    createCultivarGegBox();
    auto *top = new QHBoxLayout(Panel1);
    top->setContentsMargins(0, 0, 0, 0);
    top->setSpacing(0);
    top->addWidget(LogoPanel);
    top->addWidget(SelectPanel);
    // Only the cultivar box stretches; the logo and selection columns have fixed widths of 125 and
    // 196.
    top->addWidget(CultivarGegBox, 1);

    createCalendars();
    createBottomPanel();
    createScrollPanel();

    // The scroll panel is the lowest region: the layout keeps it under the bottom panel
    // at every size, which is all the window's resize rule asks for.
    auto *layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(Panel1);
    // The calendars take all the spare height; the other three rows have fixed heights of 193, 65
    // and 31.
    layout->addWidget(PeriodDatesPanel, 1);
    layout->addWidget(BottomPanel);
    layout->addWidget(SbarPanel);

    resize(DesignWidth, DesignHeight);
    // Smaller than its design the window has no room for its regions; only a smaller
    // screen (where it starts maximised) may squeeze it.
    setMinimumSize(DesignWidth, DesignHeight);
    FormCreate();
}

// Registering empty callbacks stops the data module from calling lambdas that capture this window.
// The schedule also drops its record pointer, which ConnectDataModule may have set to the member
// sizeRecord_.
TGMmainform::~TGMmainform()
{
    if (DMod())
        DMod()->RegisterScheduleWindow({});
    schedule_.setRecord(nullptr);
}

// ---------------------------------------------------------------- construction

void TGMmainform::createLogoPanel()
{
    // A 125-pixel column that stacks the logo, the version and close row, the hidden OK button,
    // the help button and the print-only caption.
    LogoPanel = new QWidget(Panel1);
    LogoPanel->setObjectName(QStringLiteral("LogoPanel"));
    LogoPanel->setFixedWidth(125);

    Image1 = label(QStringLiteral("Image1"), QString(), LogoPanel);
    Image1->setFixedSize(80, 80);
    Image1->setScaledContents(true);
    // setScaledContents stretches the logo to the fixed 80 by 80 frame, whatever the image's own
    // size.
    Image1->setPixmap(QPixmap::fromImage(ProductLogo()));
    Image1->setFrameShape(QFrame::Box);

    VersionButton = button(QStringLiteral("VersionButton"), QStringLiteral("&v"),
                           QStringLiteral("Versie informatie"), LogoPanel);
    VersionButton->setFixedWidth(25);
    OkButton = button(QStringLiteral("OkButton"), QStringLiteral("Schema"), QString(), LogoPanel);
    OkButton->hide(); // the schedule's validity shows in the memo and the marks instead
    Close_or_CancelButton =
        button(QStringLiteral("Close_or_CancelButton"), QStringLiteral("&Sluiten"), QString(), LogoPanel);
    HelpButton = button(QStringLiteral("HelpButton"), QStringLiteral("&Help"),
                        QStringLiteral("Vraag om help"), LogoPanel);
    VSlabel = label(QStringLiteral("VSlabel"), QString(), LogoPanel);
    VSlabel->setWordWrap(true);
    VSlabel->hide(); // shown only on the print-out

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(4);
    buttons->addWidget(VersionButton);
    buttons->addWidget(Close_or_CancelButton, 1);
    auto *layout = new QVBoxLayout(LogoPanel);
    layout->setContentsMargins(8, 10, 6, 8);
    layout->setSpacing(8);
    layout->addWidget(Image1, 0, Qt::AlignHCenter);
    layout->addLayout(buttons);
    layout->addWidget(OkButton);
    layout->addWidget(HelpButton);
    layout->addWidget(VSlabel);
    layout->addStretch();

    // Buttons run through handle() so that the window re-renders after each action. Close goes
    // straight to close(), whose closeEvent does its own guarded work.
    connect(VersionButton, &QPushButton::clicked, this, [this] { handle([this] { VersionButtonClick(); }); });
    connect(Close_or_CancelButton, &QPushButton::clicked, this, &QWidget::close);
}

void TGMmainform::createSelectPanel()
{
    SelectPanel = new QWidget(Panel1);
    SelectPanel->setObjectName(QStringLiteral("SelectPanel"));
    SelectPanel->setFixedWidth(196);

    CultivarSelBtn = button(QStringLiteral("CultivarSelBtn"), QStringLiteral("&Selecteer Cultivar"),
                            QString(), SelectPanel);
    // Unframed, bold and blue; it shows the cultivar field once ConnectDataModule binds it.
    DBText1 = valueText(QStringLiteral("DBText1"), SelectPanel, Qt::AlignLeft | Qt::AlignVCenter);
    DBText1->setFrameShape(QFrame::NoFrame);
    DBText1->setFont(pixelFont(13, true));
    setTextColor(DBText1, clBlue);
    Label1 = label(QStringLiteral("Label1"), QStringLiteral("Zift"), SelectPanel);
    DBText3 = valueText(QStringLiteral("DBText3"), SelectPanel, Qt::AlignLeft | Qt::AlignVCenter);
    Label15 = label(QStringLiteral("Label15"), QStringLiteral("Herkomst"), SelectPanel);
    DBText2 = valueText(QStringLiteral("DBText2"), SelectPanel, Qt::AlignLeft | Qt::AlignVCenter);
    CdataButton = button(QStringLiteral("CdataButton"), QStringLiteral("&Bewerken gegevens"),
                         QStringLiteral("Bewerken gegevens in Cultivar database"), SelectPanel);
    ProgrammeButton = button(QStringLiteral("ProgrammeButton"), QStringLiteral("Broei&programma"),
                             QStringLiteral("Het broeiprogramma van het seizoen"), SelectPanel);
    ToevoegenButton =
        button(QStringLiteral("ToevoegenButton"), QStringLiteral("&Toevoegen aan programma"),
               QStringLiteral("Dit schema als partij toevoegen aan het broeiprogramma"), SelectPanel);
    // Icon-only buttons; the tool tip is their only text.
    OptionsBtn = button(QStringLiteral("OptionsBtn"), QString(), QStringLiteral("Instellingen"), SelectPanel);
    OptionsBtn->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    OptionsBtn->setFixedSize(30, 26);
    PrintButton =
        button(QStringLiteral("PrintButton"), QString(), QStringLiteral("Print window"), SelectPanel);
    PrintButton->setIcon(PrinterIcon());
    PrintButton->setFixedSize(30, 26);

    SeizoenPanel = new QFrame(SelectPanel);
    SeizoenPanel->setObjectName(QStringLiteral("SeizoenPanel"));
    static_cast<QFrame *>(SeizoenPanel)->setFrameShape(QFrame::Panel);
    static_cast<QFrame *>(SeizoenPanel)->setFrameShadow(QFrame::Sunken);
    SeasonLab = label(QStringLiteral("SeasonLab"), QStringLiteral(" Seizoen:"), SeizoenPanel);
    SeizoenText = label(QStringLiteral("SeizoenText"), QString(), SeizoenPanel);
    SeizoenText->setFont(pixelFont(13, true));
    auto *season = new QVBoxLayout(SeizoenPanel);
    season->setContentsMargins(2, 1, 2, 1);
    season->setSpacing(0);
    season->addWidget(SeasonLab);
    season->addWidget(SeizoenText, 0, Qt::AlignHCenter);
    SeizoenStartJaar = new TUpDown(SelectPanel);
    SeizoenStartJaar->setObjectName(QStringLiteral("SeizoenStartJaar"));
    SeizoenStartJaar->setToolTip(QStringLiteral("Ga naar volgend/vorig seizoen"));
    // The year 1997 lasts only until the first render, which FormCreate runs inside the
    // constructor and which sets the position to the schedule's season year.
    SeizoenStartJaar->SetRange(SeasonModel::MinYear, SeasonModel::MaxYear);
    SeizoenStartJaar->SetPosition(1997);
    SeizoenStartJaar->setFixedSize(17, 34);

    auto *record = new QGridLayout;
    record->setHorizontalSpacing(6);
    record->setVerticalSpacing(3);
    record->addWidget(Label1, 0, 0);
    record->addWidget(DBText3, 0, 1);
    record->addWidget(Label15, 1, 0);
    record->addWidget(DBText2, 1, 1);
    record->setColumnStretch(1, 1);

    auto *seasonRow = new QHBoxLayout;
    seasonRow->setSpacing(3);
    seasonRow->addWidget(SeizoenPanel, 1);
    seasonRow->addWidget(SeizoenStartJaar);
    seasonRow->addSpacing(4);
    seasonRow->addWidget(OptionsBtn);
    seasonRow->addWidget(PrintButton);

    auto *layout = new QVBoxLayout(SelectPanel);
    layout->setContentsMargins(4, 8, 6, 8);
    layout->setSpacing(4);
    layout->addWidget(CultivarSelBtn);
    layout->addWidget(DBText1);
    layout->addLayout(record);
    layout->addWidget(CdataButton);
    layout->addWidget(ProgrammeButton);
    layout->addWidget(ToevoegenButton);
    layout->addStretch();
    layout->addLayout(seasonRow);

    connect(CultivarSelBtn, &QPushButton::clicked, this,
            [this] { handle([this] { CultivarSelBtnClick(); }); });
    connect(CdataButton, &QPushButton::clicked, this, [this] { handle([this] { CdataButtonClick(); }); });
    connect(ProgrammeButton, &QPushButton::clicked, this,
            [this] { handle([this] { ProgrammeButtonClick(); }); });
    connect(ToevoegenButton, &QPushButton::clicked, this,
            [this] { handle([this] { ToevoegenButtonClick(); }); });
    connect(OptionsBtn, &QPushButton::clicked, this, [this] { handle([this] { OptionsBtnClick(); }); });
    connect(PrintButton, &QPushButton::clicked, this, [this] { handle([this] { PrintButtonClick(); }); });
    // SeizoenStartJaarClick reads the up-down's new position, so the season follows each step of
    // the arrows.
    connect(SeizoenStartJaar, &TUpDown::Click, this, [this] { handle([this] { SeizoenStartJaarClick(); }); });
}

void TGMmainform::createCultivarGegBox()
{
    CultivarGegBox = new QGroupBox(QStringLiteral(" Cultivar gegevens "), Panel1);
    CultivarGegBox->setObjectName(QStringLiteral("CultivarGegBox"));

    AlgGegPanel = new QWidget(CultivarGegBox);
    AlgGegPanel->setObjectName(QStringLiteral("AlgGegPanel"));
    Label5 = label(QStringLiteral("Label5"), QStringLiteral("Broeimethode"), AlgGegPanel);
    BroeiMethodeCBox = new QComboBox(AlgGegPanel);
    BroeiMethodeCBox->setObjectName(QStringLiteral("BroeiMethodeCBox"));
    // The item index is the method number that FormShow reads from settings, FormClose writes back
    // and the schedule receives. Reordering these items changes what the saved values mean.
    BroeiMethodeCBox->addItems(
        {QStringLiteral("Grond"), QStringLiteral("Water"), QStringLiteral("IJstulpen")});
    BroeiMethodeCBox->setMinimumWidth(90);
    Label8 = label(QStringLiteral("Label8"), QStringLiteral("Status"), AlgGegPanel);
    DBText7 = valueText(QStringLiteral("DBText7"), AlgGegPanel, Qt::AlignLeft | Qt::AlignVCenter);
    setTextColor(DBText7, clRed);
    auto *general = new QHBoxLayout(AlgGegPanel);
    general->setContentsMargins(0, 0, 0, 0);
    general->setSpacing(6);
    general->addWidget(Label5);
    general->addWidget(BroeiMethodeCBox);
    general->addSpacing(8);
    general->addWidget(Label8);
    general->addWidget(DBText7, 1);

    // Must run here: the panel is parented to CultivarGegBox, and the layout below adds it.
    createPeriodePanel();

    OpmPanel = new QWidget(CultivarGegBox);
    OpmPanel->setObjectName(QStringLiteral("OpmPanel"));
    Label2 = label(QStringLiteral("Label2"), QStringLiteral("Opmerkingen: "), OpmPanel);
    DBMemo1 = new TDBMemo(OpmPanel);
    DBMemo1->setObjectName(QStringLiteral("DBMemo1"));
    DBMemo1->SetReadOnly(true);
    DBMemo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    DBMemo1->setMinimumHeight(30);
    // The Ignored vertical policy leaves out the memo's size hint, so the memo takes whatever
    // height the box has left, down to its 30-pixel minimum.
    DBMemo1->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Ignored);
    auto *remarks = new QHBoxLayout(OpmPanel);
    remarks->setContentsMargins(0, 0, 0, 0);
    remarks->setSpacing(6);
    remarks->addWidget(Label2, 0, Qt::AlignTop);
    remarks->addWidget(DBMemo1, 1);

    auto *layout = new QVBoxLayout(CultivarGegBox);
    layout->setContentsMargins(6, 4, 6, 6);
    layout->setSpacing(4);
    layout->addWidget(AlgGegPanel);
    // A fixed vertical policy on the period panel sends all spare height of the box to OpmPanel,
    // which has stretch 1.
    PeriodePanel->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    layout->addWidget(PeriodePanel);
    layout->addWidget(OpmPanel, 1);

    // FormShow and ShowSeasonAndMethod set the index under a QSignalBlocker, so this handler runs
    // only when the user picks a method.
    connect(BroeiMethodeCBox, &QComboBox::currentIndexChanged, this,
            [this] { handle([this] { BroeiMethodeCBoxChange(); }); });
}

// A four-row grid: row 0 holds the intermediate value and the period heading, row 1 the column
// captions, row 2 the cold weeks and row 3 the greenhouse days. Columns 1 to 4 each hold one
// period.
void TGMmainform::createPeriodePanel()
{
    PeriodePanel = new QFrame(CultivarGegBox);
    PeriodePanel->setObjectName(QStringLiteral("PeriodePanel"));
    static_cast<QFrame *>(PeriodePanel)->setFrameShape(QFrame::StyledPanel);
    WorD20naGLabel = label(QStringLiteral("WorD20naGLabel"), QStringLiteral("Weken 20oC na G"), PeriodePanel);
    WnaG = valueText(QStringLiteral("WnaG"), PeriodePanel);
    Label4 = label(QStringLiteral("Label4"), QStringLiteral("Periode van inhalen"), PeriodePanel);
    Label4->setAlignment(Qt::AlignCenter);
    keepSpaceWhenHidden(Label4);
    WorDkoudeLabel = label(QStringLiteral("WorDkoudeLabel"), QStringLiteral("Weken Koude:"), PeriodePanel);
    Label13 = label(QStringLiteral("Label13"), QStringLiteral("Kasdagen:"), PeriodePanel);

    auto *grid = new QGridLayout(PeriodePanel);
    grid->setContentsMargins(4, 3, 4, 3);
    grid->setHorizontalSpacing(4);
    grid->setVerticalSpacing(2);
    grid->addWidget(WorD20naGLabel, 0, 0);
    grid->addWidget(WnaG, 0, 1);
    // The heading of the period columns sits beside the intermediate value, so the
    // panel needs only four rows in the 193 pixels of the top panel.
    grid->addWidget(Label4, 0, 2, 1, 3);
    grid->addWidget(WorDkoudeLabel, 2, 0);
    grid->addWidget(Label13, 3, 0);
    for (int n = 0; n < 4; ++n) {
        QLabel *caption =
            label(QStringLiteral("Label%1").arg(9 + n), SeasonModel::PeriodName(n + 1), PeriodePanel);
        caption->setAlignment(Qt::AlignCenter);
        keepSpaceWhenHidden(caption);
        columnCaptions[n] = caption;
        // The names wk1 to wk4 and kd1 to kd4 are also the keys that RenderSchedule passes to
        // view.colorOf, so renaming them breaks the colouring of these boxes.
        wk[n] = valueText(QStringLiteral("wk%1").arg(n + 1), PeriodePanel);
        kd[n] = valueText(QStringLiteral("kd%1").arg(n + 1), PeriodePanel);
        grid->addWidget(caption, 1, n + 1);
        grid->addWidget(wk[n], 2, n + 1);
        grid->addWidget(kd[n], 3, n + 1);
        grid->setColumnStretch(n + 1, 1);
        // Each period column stretches equally but keeps at least 52 pixels.
        grid->setColumnMinimumWidth(n + 1, 52);
    }
}

// The calendars sit in a panel with no layout; the event filter sends the panel's resizes to
// PeriodDatesPanelResize, which places the three calendars by hand.
void TGMmainform::createCalendars()
{
    PeriodDatesPanel = new QWidget(centralWidget());
    PeriodDatesPanel->setObjectName(QStringLiteral("PeriodDatesPanel"));
    PeriodDatesPanel->installEventFilter(this);
    Gcal = new TBarCalendar(PeriodDatesPanel);
    Kcal = new TBarCalendar(PeriodDatesPanel);
    Ical = new TBarCalendar(PeriodDatesPanel);
    // Each calendar is bound to its own model held by schedule_. Only the G calendar uses the
    // current date.
    configureCalendar(Gcal, schedule_.Gcal(), QStringLiteral(" Tussentemperatuur"),
                      QStringLiteral("G-stadium: "), clYellow, true);
    configureCalendar(Kcal, schedule_.Kcal(), QStringLiteral(" Periode Koeling"),
                      QStringLiteral("Begindatum koeling: "), clBlue, false);
    configureCalendar(Ical, schedule_.Ical(), QStringLiteral(" Periode Kas"), QStringLiteral("Inhaaldatum: "),
                      clGreen, false);
    Gcal->setObjectName(QStringLiteral("Gcal"));
    Kcal->setObjectName(QStringLiteral("Kcal"));
    Ical->setObjectName(QStringLiteral("Ical"));
}

// All three calendars get the same widths, fonts and background colours; only the texts, the
// colour and useCurrentDate differ.
void TGMmainform::configureCalendar(TBarCalendar *calendar, BarCalendarModel &model, const QString &labelText,
                                    const QString &caption, const QColor &color, bool useCurrentDate)
{
    calendar->SetModel(&model);
    calendar->SetDatePanelWidth(251);
    calendar->SetDateCaptionWidth(170);
    calendar->SetUDBtnWidth(50);
    calendar->SetLUDBtnWidth(0);
    calendar->SetDayCellWidth(2);
    calendar->SetPeriod(7);
    calendar->SetMonthRange(24);
    calendar->SetLabelColor(windowColor());
    calendar->SetDateCaptionColor(windowColor());
    // The date texts sit on the classic silver button face, on which the yellow G-stage
    // date stays readable.
    calendar->SetDateLabelColor(clSilver);
    calendar->SetPeriodSunDaysColor(clBlack);
    calendar->SetLabelFont(pixelFont(18));
    calendar->SetDateCapFont(pixelFont(15));
    calendar->SetMonthFont(pixelFont(15, false, true));
    calendar->SetDateFont(pixelFont(18, true));
    calendar->SetLabelText(labelText);
    calendar->SetDateCaption(caption);
    // PrintScheduleOn swaps the G calendar's colour to olive on both of these and restores yellow
    // afterwards with a literal clYellow, so a different colour passed here would not survive a
    // print.
    calendar->SetDateFontColor(color);
    calendar->SetPeriodColor(color);
    calendar->SetUseCurrentDate(useCurrentDate);
    // The flows run inside the model's own date-change events; the window only shows
    // what they left behind.
    connect(calendar, &TBarCalendar::OnDateChange, this, [this] { renderGuarded(); });
    // renderGuarded rather than handle: the calendar has already acted on its model, and the
    // window only needs to show the result.
    connect(calendar, &TBarCalendar::OnLeftMonthChanged, this, [this] { renderGuarded(); });
}

void TGMmainform::createBottomPanel()
{
    BottomPanel = new QWidget(centralWidget());
    BottomPanel->setObjectName(QStringLiteral("BottomPanel"));
    BottomPanel->setFixedHeight(65);

    EMemo = new QPlainTextEdit(BottomPanel);
    EMemo->setObjectName(QStringLiteral("EMemo"));
    EMemo->setReadOnly(true);
    EMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // This text stays only until RenderSchedule writes the view's memo lines.
    EMemo->setPlainText(QStringLiteral("Waarschuwing/Error:"));
    setTextColor(EMemo, clRed);
    // RenderSchedule hides the memo when memoVisible is false; keeping its space holds the end
    // date panel at the right edge.
    keepSpaceWhenHidden(EMemo);

    EindDatumPanel = new QFrame(BottomPanel);
    EindDatumPanel->setObjectName(QStringLiteral("EindDatumPanel"));
    // Fixed width; the memo beside it takes the rest of the bottom row.
    EindDatumPanel->setFixedWidth(392);
    Label14 = label(QStringLiteral("Label14"), QStringLiteral("Einde Kas oogst:"), EindDatumPanel);
    Label14->setFont(pixelFont(15));
    EDatePanel = label(QStringLiteral("EDatePanel"), QString(), EindDatumPanel);
    EDatePanel->setFrameShape(QFrame::Panel);
    EDatePanel->setFrameShadow(QFrame::Sunken);
    EDatePanel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    EDatePanel->setFont(pixelFont(16, true));
    setTextColor(EDatePanel, clPurple);
    // Gives the end date the same entry-field background as the value boxes above.
    setBackground(EDatePanel, windowColor());

    MBackBtn = button(QStringLiteral("MBackBtn"), QStringLiteral("Maand"), QStringLiteral("Maand terug"),
                      EindDatumPanel);
    DBackBtn = button(QStringLiteral("DBackBtn"), QStringLiteral("Dag"), QStringLiteral("Dag terug"),
                      EindDatumPanel);
    DFwdBtn = button(QStringLiteral("DFwdBtn"), QStringLiteral("Dag"), QStringLiteral("Dag verder"),
                     EindDatumPanel);
    MFwdBtn = button(QStringLiteral("MFwdBtn"), QStringLiteral("Maand"), QStringLiteral("Maand verder"),
                     EindDatumPanel);
    MBackBtn->setIcon(style()->standardIcon(QStyle::SP_MediaSeekBackward));
    DBackBtn->setIcon(style()->standardIcon(QStyle::SP_ArrowLeft));
    DFwdBtn->setIcon(style()->standardIcon(QStyle::SP_ArrowRight));
    MFwdBtn->setIcon(style()->standardIcon(QStyle::SP_MediaSeekForward));
    // The forward buttons carry their arrow on the right.
    DFwdBtn->setLayoutDirection(Qt::RightToLeft);
    MFwdBtn->setLayoutDirection(Qt::RightToLeft);

    auto *dateRow = new QHBoxLayout;
    dateRow->setSpacing(6);
    dateRow->addWidget(Label14);
    dateRow->addWidget(EDatePanel, 1);
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(4);
    for (QPushButton *b : {MBackBtn, DBackBtn, DFwdBtn, MFwdBtn}) {
        b->setFixedHeight(22);
        buttons->addWidget(b);
    }
    auto *panel = new QVBoxLayout(EindDatumPanel);
    panel->setContentsMargins(6, 4, 4, 4);
    panel->setSpacing(4);
    panel->addLayout(dateRow);
    panel->addLayout(buttons);

    auto *layout = new QHBoxLayout(BottomPanel);
    layout->setContentsMargins(2, 2, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(EMemo, 1);
    layout->addWidget(EindDatumPanel);

    // Each stepping button runs its handler through handle(), so the window re-renders after every
    // step.
    connect(MBackBtn, &QPushButton::clicked, this, [this] { handle([this] { MBackBtnClick(); }); });
    connect(DBackBtn, &QPushButton::clicked, this, [this] { handle([this] { DBackBtnClick(); }); });
    connect(DFwdBtn, &QPushButton::clicked, this, [this] { handle([this] { DFwdBtnClick(); }); });
    connect(MFwdBtn, &QPushButton::clicked, this, [this] { handle([this] { MFwdBtnClick(); }); });
}

// Another panel with no layout: SbarPanelResize places the bar on each resize.
void TGMmainform::createScrollPanel()
{
    SbarPanel = new QWidget(centralWidget());
    SbarPanel->setObjectName(QStringLiteral("SbarPanel"));
    SbarPanel->setFixedHeight(31);
    SbarPanel->installEventFilter(this);
    CalSBar = new QScrollBar(Qt::Horizontal, SbarPanel);
    CalSBar->setObjectName(QStringLiteral("CalSBar"));
    CalSBar->setToolTip(QStringLiteral("Verschuiven Kalender over seizoen"));
    // The range 0 to 100 is a percentage: CalSBarScroll passes the value to each calendar's
    // ScrollByPercent.
    CalSBar->setRange(0, 100);
    CalSBar->setPageStep(16);
    CalSBar->setSingleStep(4);
    connect(CalSBar, &QScrollBar::valueChanged, this, [this](int position) {
        // RenderSchedule sets the bar's value from the view; while rendering_ is set, that change
        // must not come back as a scroll of the calendars.
        if (!rendering_)
            handle([this, position] { CalSBarScroll(position); });
    });
}

// ---------------------------------------------------------------- form events

void TGMmainform::FormCreate()
{
    // Top left of the screen; a screen too small for the window gets it maximised.
    move(0, 0);
    // primaryScreen can be null, for example with no display; the window then stays at 0,0 at its
    // design size.
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect available = screen->availableGeometry();
        move(available.topLeft());
        // Keeps 20 pixels of vertical slack. For example, with 740 pixels free and a window 730
        // high, 720 is below 730, so the window is maximised.
        if (available.width() < width() || available.height() - 20 < height()) {
            // Maximised, the window gets the screen's free area less the window manager's
            // title bar and borders: no minimum of its own may push it past the bottom.
            setMinimumSize(0, 0);
            setWindowState(windowState() | Qt::WindowMaximized);
        }
    }
    HelpButton->hide(); // no help is shipped
    // Until it is shown and activated the window computes nothing: the data module may
    // report its first records long before.
    schedule_.view().windowVisible = false;
    schedule_.view().windowActive = false;
    schedule_.setLocale(QLocale());
    // The first render, while both window flags are still false.
    RenderSchedule();
}

void TGMmainform::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // Qt also sends spontaneous show events from the window system, such as when a minimised
    // window is restored. Skipping those runs FormShow once for each show() the application makes.
    if (!event->spontaneous())
        handle([this] { FormShow(); });
}

void TGMmainform::hideEvent(QHideEvent *event)
{
    QMainWindow::hideEvent(event);
    // Minimising sends spontaneous hide events, so a minimised window still counts as visible for
    // the schedule.
    if (!event->spontaneous())
        schedule_.view().windowVisible = false;
}

// Sets the window flags, the title and the print caption, then reads the saved season and method
// and hands both to the schedule in one call.
void TGMmainform::FormShow()
{
    schedule_.view().windowVisible = true;
    schedule_.view().windowActive = isActiveWindow();
    schedule_.setLocale(QLocale());
    const QString caption =
        QCoreApplication::applicationName() + QLatin1Char(' ') + SettingsStore().Version();
    setWindowTitle(caption);
    VSlabel->setText(QStringLiteral("Hollmer Services ") + caption);
    const int season = SettingsStore().ReadInteger(QStringLiteral("Season"), 0);
    // A missing key reads as 0 for both values.
    const int method = SettingsStore().ReadInteger(QStringLiteral("BroeiMethode"), 0);
    {
        const QSignalBlocker blocker(BroeiMethodeCBox);
        // An index outside the box falls back to 0; with three items, a stored 5 becomes Grond.
        // The blocker keeps ApplyMethod from running before schedule_.FormShow has both values.
        BroeiMethodeCBox->setCurrentIndex(method >= 0 && method < BroeiMethodeCBox->count() ? method : 0);
    }
    schedule_.FormShow(season, BroeiMethodeCBox->currentIndex());
}

void TGMmainform::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    // Only activation changes matter here. Gaining focus runs FormActivate through handle; losing
    // it clears the flag without a render.
    if (event->type() != QEvent::ActivationChange)
        return;
    if (isActiveWindow())
        handle([this] { FormActivate(); });
    else
        schedule_.view().windowActive = false;
}

void TGMmainform::FormActivate()
{
    schedule_.view().windowActive = true;
    CultivarGegBox->show();
    schedule_.FormActivate();
    // The week-number setting is read again on each activation, so a change made in the settings
    // dialog shows once the window is active again.
    const bool weekNumbers = SettingsStore().ReadBool(QStringLiteral("ShowWeeknrs"), false);
    for (TBarCalendar *calendar : {Ical, Kcal, Gcal})
        calendar->SetShowWeeknrs(weekNumbers);
}

void TGMmainform::closeEvent(QCloseEvent *event)
{
    // The event is never ignored here, so the window closes after FormClose has run.
    runGuarded([this] { FormClose(); });
    QMainWindow::closeEvent(event);
}

void TGMmainform::FormClose()
{
    // The child forms close first; then the season year and method index are saved, the same keys
    // that FormShow reads.
    if (cdataForm_)
        cdataForm_->close();
    if (programmeForm_)
        programmeForm_->close();
    SettingsStore().WriteInteger(QStringLiteral("Season"), schedule_.season().year());
    SettingsStore().WriteInteger(QStringLiteral("BroeiMethode"), BroeiMethodeCBox->currentIndex());
}

bool TGMmainform::eventFilter(QObject *watched, QEvent *event)
{
    // Only the two panels without layouts are watched. The event always goes on to the base class,
    // so nothing is consumed.
    if (event->type() == QEvent::Resize) {
        if (watched == PeriodDatesPanel)
            PeriodDatesPanelResize();
        else if (watched == SbarPanel)
            SbarPanelResize();
    }
    return QMainWindow::eventFilter(watched, event);
}

void TGMmainform::PeriodDatesPanelResize()
{
    const int width = PeriodDatesPanel->width();
    const int height = PeriodDatesPanel->height();
    const int third = height / 3;
    Gcal->setGeometry(0, 0, width, third);
    Ical->setGeometry(0, height - third, width, third);
    Kcal->setGeometry(0, third, width, height - 2 * third);
}

void TGMmainform::SbarPanelResize()
{
    const int barHeight = CalSBar->sizeHint().height();
    // Centred vertically, 2 pixels in from the left and 3 from the right, with the width clamped
    // at 0 for a narrow panel. For example, a 31-pixel panel and a 17-pixel bar give y = 7.
    CalSBar->setGeometry(2, (SbarPanel->height() - barHeight) / 2, std::max(0, SbarPanel->width() - 5),
                         barHeight);
}

// ---------------------------------------------------------------- controls

void TGMmainform::SeizoenStartJaarClick()
{
    schedule_.SetSeason(SeizoenStartJaar->Position(), 1, 24);
}

void TGMmainform::BroeiMethodeCBoxChange()
{
    ApplyMethod();
}

void TGMmainform::ApplyMethod()
{
    // ConnectDataModule also registers this with the data module, so it renders by itself rather
    // than relying on handle.
    schedule_.setMethodIndex(BroeiMethodeCBox->currentIndex());
    schedule_.ApplyMethod();
    RenderSchedule();
}

void TGMmainform::CultivarSelBtnClick()
{
    // exec blocks until the dialog closes; without a dialog the recalculation below still runs.
    if (cultivarSelectDialog_)
        cultivarSelectDialog_->exec();
    // Whatever was browsed is the current record now, also after Cancel; the window is
    // the active one again once its dialog has closed. An unchanged record keeps the
    // schedule the grower left.
    schedule_.view().windowActive = true;
    schedule_.RecalcIfInputsChanged();
}

void TGMmainform::CdataButtonClick()
{
    // Does nothing while no cultivar data form is set.
    if (cdataForm_) {
        // A minimised window comes back as the grower left it (maximised or not).
        if (cdataForm_->isMinimized())
            cdataForm_->setWindowState(cdataForm_->windowState() & ~Qt::WindowMinimized);
        cdataForm_->show();
        cdataForm_->raise();
        cdataForm_->activateWindow();
    }
}

void TGMmainform::SetProgrammeForm(TProgrammeForm *form)
{
    programmeForm_ = form;
    if (form)
        form->SetSeasonSource([this] { return schedule_.season().year(); });
}

void TGMmainform::ProgrammeButtonClick()
{
    if (programmeForm_)
        programmeForm_->ShowProgramme();
}

void TGMmainform::ToevoegenButtonClick()
{
    // Nothing happens, silently, without a programme form or a data module. Any other reason for
    // lacking a schedule (an inactive or empty table, no harvest end, or status 2 or above) gets
    // the warning.
    if (!programmeForm_ || !dmod_)
        return;
    if (!dmod_->tbCsizes.Active() || dmod_->tbCsizes.IsEmpty() || !schedule_.hasHarvestEnd() ||
        schedule_.status() >= 2) {
        Ui::instance().messageDlg(
            QStringLiteral("Er is geen schema met een oogsteind om aan het programma toe te "
                           "voegen."),
            MsgDlgType::Warning, MsgDlgBtn::OK);
        return;
    }
    // Copies the current record's cultivar, source and size together with the window's method,
    // season and harvest end date into a value that the programme form receives.
    TProgrammeForm::ScheduleOnScreen onScreen;
    onScreen.cultivar = dmod_->tbCsizes.FieldByName(CultivarField::Cultivar)->AsString();
    onScreen.origin = dmod_->tbCsizes.FieldByName(CultivarField::Source)->AsString();
    onScreen.size = dmod_->tbCsizes.FieldByName(CultivarField::Size)->AsString();
    onScreen.method = BroeiMethodeCBox->currentIndex();
    onScreen.season = schedule_.season().year();
    onScreen.harvestEnd = toQDate(schedule_.harvestEnd());
    programmeForm_->AddSchedule(onScreen);
}

void TGMmainform::OptionsBtnClick()
{
    if (settingsDialog_)
        settingsDialog_->exec();
    // Runs even when there is no dialog; FormActivate reloads the week-number setting, and handle
    // re-renders afterwards.
    FormActivate();
}

void TGMmainform::VersionButtonClick()
{
    // A modal dialog on the stack, destroyed when the click handler returns.
    TVersionInfoForm form(this);
    form.exec();
}

void TGMmainform::PrintButtonClick()
{
    QPrinter &printer = ProgramPrinter();
    // The print-out goes inside the grower's margins; the printer keeps the grower's set-up.
    const PrinterSetupKeeper keeper(printer);
    // Set before the dialog so it shows the margins mode, and again after it so the print uses
    // that mode whatever the dialog left. Cancelling returns before anything is printed.
    printer.setFullPage(false);
    if (Ui::instance().runDialog(PrintDialogName) != ModalResult::OK)
        return;
    printer.setFullPage(false);
    PrintScheduleOn(printer);
}

void TGMmainform::PrintScheduleOn(QPagedPaintDevice &device)
{
    // Only these two buttons get back their earlier visibility; the controls in the list are
    // always shown again.
    const bool okVisible = !OkButton->isHidden();
    const bool closeVisible = !Close_or_CancelButton->isHidden();
    const QList<QWidget *> controls{CdataButton,    ProgrammeButton, ToevoegenButton, PrintButton,
                                    CultivarSelBtn, OptionsBtn,      MBackBtn,        DBackBtn,
                                    MFwdBtn,        DFwdBtn,         CalSBar};
    // The print-date label is made once, on the first print, and found again by its object name on
    // later prints.
    auto *printDate = SbarPanel->findChild<QLabel *>(QStringLiteral("SbarPanelCaption"));
    if (!printDate) {
        printDate = label(QStringLiteral("SbarPanelCaption"), QString(), SbarPanel);
        printDate->setFont(pixelFont(23, true));
        printDate->setAlignment(Qt::AlignCenter);
    }
    // Whatever happens while printing, the window is back as it was afterwards.
    const auto restore = [&] {
        VSlabel->hide();
        for (QWidget *control : controls)
            control->show();
        printDate->clear();
        printDate->hide();
        Gcal->SetPeriodColor(clYellow);
        Gcal->SetDateFontColor(clYellow);
        OkButton->setVisible(okVisible);
        Close_or_CancelButton->setVisible(closeVisible);
    };
    try {
        for (QWidget *control : controls)
            control->hide();
        printDate->setGeometry(SbarPanel->rect());
        printDate->setText(QLocale().toString(Clock::today(), QLocale::LongFormat));
        printDate->show();
        // Yellow does not show on paper.
        Gcal->SetPeriodColor(clOlive);
        Gcal->SetDateFontColor(clOlive);
        VSlabel->setFont(pixelFont(18, true));
        VSlabel->setAlignment(Qt::AlignCenter);
        VSlabel->show();
        OkButton->hide();
        Close_or_CancelButton->hide();
        // Activating the layouts gives VSlabel its position and width with the caption shown and
        // the buttons hidden, before the free room is measured.
        LogoPanel->layout()->activate();
        centralWidget()->layout()->activate();
        // The name must show whole under the logo: a smaller letter where 18 pixels need
        // more lines than the panel has room for.
        const int room = LogoPanel->height() - VSlabel->y() - LogoPanel->layout()->contentsMargins().bottom();
        // Tries smaller sizes down to 10 pixels. For example, with room 40 and a wrapped height of
        // 54 at 18 pixels, it tries 17, 16 and so on, and keeps the first size whose height is at
        // most 40, or 10 if none fits.
        for (int pixels = 17; pixels >= 10 && VSlabel->heightForWidth(VSlabel->width()) > room; --pixels)
            VSlabel->setFont(pixelFont(pixels, true));
        PrintWidgetImage(centralWidget(), device);
    } catch (...) {
        restore();
        throw;
    }
    restore();
}

void TGMmainform::stepHarvestEnd(int months, int days)
{
    // Forwards the steps to the schedule, which moves the harvest end date.
    schedule_.StepHarvestEnd(months, days);
}

void TGMmainform::CalSBarScroll(int position)
{
    // All three calendars get the same percentage, so they scroll together.
    for (TBarCalendar *calendar : {Gcal, Kcal, Ical})
        calendar->ScrollByPercent(position);
}

void TGMmainform::handle(const std::function<void()> &body)
{
    // Runs the action and the render in separate runGuarded calls, so the render is asked for even
    // after the action has failed.
    runGuarded(body);
    renderGuarded();
}

void TGMmainform::renderGuarded()
{
    runGuarded([this] { RenderSchedule(); });
}

// ---------------------------------------------------------------- data module

void TGMmainform::ShowSeasonAndMethod(int season, int method)
{
    {
        // The blocker stops the combo box from calling ApplyMethod. The schedule then gets the
        // index the box actually holds, which can differ from the one requested.
        const QSignalBlocker blocker(BroeiMethodeCBox);
        BroeiMethodeCBox->setCurrentIndex(method);
    }
    ScheduleScenario::Show(schedule_, season, BroeiMethodeCBox->currentIndex());
    RenderSchedule();
}

void TGMmainform::SetSizeRecord(const SizeRecordSource *record)
{
    // Replaces the record the schedule reads; ConnectDataModule sets it to sizeRecord_.
    schedule_.setRecord(record);
}

void TGMmainform::ConnectDataModule(TDMod &dmod)
{
    for (TDBText *text : {DBText1, DBText2, DBText3, DBText7})
        text->SetDataSource(&dmod.dsCsizes);
    DBText1->SetDataField(CultivarField::Cultivar);
    DBText2->SetDataField(CultivarField::Source);
    DBText3->SetDataField(CultivarField::Size);
    DBText7->SetDataField(CultivarField::Status);
    // WnaG and the period boxes get only their data source here; RenderSchedule sets their fields
    // on each render from the view.
    WnaG->SetDataSource(&dmod.dsCsizes);
    for (int n = 0; n < 4; ++n) {
        wk[n]->SetDataSource(&dmod.dsCsizes);
        kd[n]->SetDataSource(&dmod.dsCsizes);
    }
    DBMemo1->SetDataSource(&dmod.dsCdata);
    DBMemo1->SetDataField(CultivarField::Remarks);
    // The data module is stored and the record wrapper is bound to its size table before the
    // schedule receives the record, and the callbacks are registered last, before the render.
    dmod_ = &dmod;
    sizeRecord_.setDataSet(&dmod.tbCsizes);
    schedule_.setRecord(&sizeRecord_);
    dmod.RegisterScheduleWindow(
        {[this](const QString &tussen, const QString &koude) { SetPeriodLabels(tussen, koude); },
         [this] { ApplyMethod(); }});
    RenderSchedule();
}

void TGMmainform::SetPeriodLabels(const QString &tussenLabel, const QString &koudeLabel)
{
    WorD20naGLabel->setText(tussenLabel);
    WorDkoudeLabel->setText(koudeLabel);
    // Runs no render of its own.
    schedule_.PeriodUnitsChanged();
}

// ---------------------------------------------------------------- rendering

void TGMmainform::RenderSchedule()
{
    // A widget change made below may emit a signal that calls back into this method; the nested
    // call returns at once.
    if (rendering_)
        return;
    rendering_ = true;
    // A render that fails must not leave the window believing it is still rendering.
    const auto renderingDone = qScopeGuard([this] { rendering_ = false; });
    // Copies the view into the widgets. Besides the memo text compare, nothing is read back from
    // them.
    const ScheduleView &view = schedule_.view();

    Label4->setVisible(view.periodCaptionVisible);
    // The first three captions are shown or hidden together; the last one gets its text from the
    // view instead.
    for (int n = 0; n < 3; ++n)
        columnCaptions[n]->setVisible(view.columnCaptionsVisible);
    columnCaptions[3]->setText(view.lastColumnCaption);
    WnaG->SetDataField(view.wnaGField);
    setBackground(WnaG, panelColor(view.colorOf(QStringLiteral("WnaG"))));
    for (int n = 0; n < 4; ++n) {
        wk[n]->SetDataField(view.wkFields[n]);
        kd[n]->SetDataField(view.kdFields[n]);
        setBackground(wk[n], panelColor(view.colorOf(QStringLiteral("wk%1").arg(n + 1))));
        setBackground(kd[n], panelColor(view.colorOf(QStringLiteral("kd%1").arg(n + 1))));
    }

    const QString memoText = view.memoLines.join(QLatin1Char('\n'));
    // Writes the memo only when its text changed, so an unchanged memo keeps its scroll position.
    // A new text scrolls back to the first line.
    if (EMemo->toPlainText() != memoText) {
        EMemo->setPlainText(memoText);
        EMemo->verticalScrollBar()->setValue(0);
    }
    EMemo->setVisible(view.memoVisible);
    EDatePanel->setText(view.harvestEndText);
    OkButton->setEnabled(view.okEnabled);
    SeizoenText->setText(view.seasonCaption);
    // Keeps the up-down on the season year, which may also change without its own clicks.
    SeizoenStartJaar->SetPosition(schedule_.season().year());
    // This emits valueChanged, but rendering_ is still set, so the calendars do not scroll in
    // response.
    CalSBar->setValue(view.seasonScrollPosition);
    for (TBarCalendar *calendar : {Gcal, Kcal, Ical}) {
        // The date texts are refreshed first; update() then schedules a repaint with them.
        calendar->UpdateDateText();
        calendar->update();
    }
}

} // namespace kv
