#pragma once

#include "domain/schedule/DatasetSizeRecord.h"
#include "domain/schedule/ScheduleCalculation.h"

#include <QDialog>
#include <QMainWindow>
#include <QPointer>
#include <array>
#include <functional>

class QComboBox;
class QPagedPaintDevice;
class QDialog;
class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QScrollBar;

namespace kv {

class TBarCalendar;
class TDBMemo;
class TProgrammeForm;
class TDBText;
class TDMod;
class TUpDown;

// The schedule window, the program's main window; closing it ends the program.
//
// It shows the current cultivar size record with its forcing data for the chosen method,
// lets the grower choose season and method, and shows the forcing schedule on three
// linked bar calendars (G-stage, cooling, housing) with the harvest end and the messages
// of the calculation. The schedule itself lives in a ScheduleCalculation; the window
// draws its calendars and renders its view after every event.
//
//   TGMmainform window;                 // created first, hidden
//   window.ConnectDataModule(dmod);     // binds the record texts, plugs in the size record
//   window.SetCultivarSelectDialog(dlg);
//   window.SetSettingsDialog(settings);
//   window.show();                      // FormShow; the first activation computes
class TGMmainform : public QMainWindow {
    Q_OBJECT
public:
    // Design size of the client area.
    static constexpr int DesignWidth = 692;
    static constexpr int DesignHeight = 547;

    explicit TGMmainform(QWidget *parent = nullptr);
    ~TGMmainform() override;

    // --- wiring to the rest of the program ---
    // Binds the record texts to the module's data sources, reads the schedule's size
    // record from its tbCsizes and registers the window's ApplyMethod and period labels.
    void ConnectDataModule(TDMod &dmod);
    void SetCultivarSelectDialog(QDialog *dialog) { cultivarSelectDialog_ = dialog; }
    void SetSettingsDialog(QDialog *dialog) { settingsDialog_ = dialog; }
    // The cultivar data window: closed with this window.
    void SetCdataForm(QWidget *form) { cdataForm_ = form; }
    // The programme window: closed with this window.
    void SetProgrammeForm(TProgrammeForm *form);

    ScheduleCalculation &schedule() { return schedule_; }
    const ScheduleCalculation &schedule() const { return schedule_; }
    // The record the schedule reads (the current size record of the data module).
    void SetSizeRecord(const SizeRecordSource *record);

    // --- operations used by others ---
    // Re-binds the period texts for the chosen method and re-derives the schedule when
    // this window is the active one.
    void ApplyMethod();
    // Rewrites the two unit captions of the period panel ("Weken 20oC na G", "Weken Koude:").
    void SetPeriodLabels(const QString &tussenLabel, const QString &koudeLabel);

    // --- event handlers ---
    void FormActivate();
    void SeizoenStartJaarClick();
    void BroeiMethodeCBoxChange();
    void CultivarSelBtnClick();
    void CdataButtonClick();
    void ProgrammeButtonClick();
    // "Toevoegen aan programma": the schedule on screen becomes a batch of a programme.
    void ToevoegenButtonClick();
    void OptionsBtnClick();
    void VersionButtonClick();
    void PrintButtonClick();
    // The print-out of the window on one page of device, tidied for paper; the window is
    // back as it was afterwards, also when printing fails.
    void PrintScheduleOn(QPagedPaintDevice &device);
    // The window as the grower leaves it after choosing season and forcing method (the
    // print-out without a grower at the window).
    void ShowSeasonAndMethod(int season, int method);
    void MBackBtnClick() { stepHarvestEnd(-1, 0); }
    void MFwdBtnClick() { stepHarvestEnd(1, 0); }
    void DBackBtnClick() { stepHarvestEnd(0, -1); }
    void DFwdBtnClick() { stepHarvestEnd(0, 1); }
    void CalSBarScroll(int position);

    // Shows the schedule's state in the controls (texts, colours, memo, harvest end,
    // season, scroll bar, calendars).
    void RenderSchedule();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // --- regions ---
    QWidget *Panel1;
    QWidget *LogoPanel;
    QWidget *SelectPanel;
    QGroupBox *CultivarGegBox;
    QWidget *PeriodDatesPanel;
    QWidget *BottomPanel;
    QWidget *EindDatumPanel;
    QWidget *SbarPanel;

    // --- logo panel ---
    QLabel *Image1;
    QPushButton *VersionButton;
    QPushButton *OkButton;
    QPushButton *Close_or_CancelButton;
    QPushButton *HelpButton;
    QLabel *VSlabel;

    // --- selection panel ---
    QPushButton *CultivarSelBtn;
    TDBText *DBText1; // Cultivar
    QLabel *Label1;
    TDBText *DBText3; // Size
    QLabel *Label15;
    TDBText *DBText2; // Source
    QPushButton *CdataButton;
    QPushButton *ProgrammeButton;
    QPushButton *ToevoegenButton;
    QPushButton *OptionsBtn;
    QWidget *SeizoenPanel;
    QLabel *SeasonLab;
    QLabel *SeizoenText;
    TUpDown *SeizoenStartJaar;
    QPushButton *PrintButton;

    // --- cultivar data ---
    QWidget *AlgGegPanel;
    QLabel *Label5;
    QComboBox *BroeiMethodeCBox;
    QLabel *Label8;
    TDBText *DBText7; // Status
    QWidget *PeriodePanel;
    QLabel *WorD20naGLabel;
    TDBText *WnaG;
    QLabel *Label4;
    std::array<QLabel *, 4> columnCaptions; // Label9 .. Label12
    QLabel *WorDkoudeLabel;
    std::array<TDBText *, 4> wk;
    QLabel *Label13;
    std::array<TDBText *, 4> kd;
    QWidget *OpmPanel;
    QLabel *Label2;
    TDBMemo *DBMemo1;

    // --- schedule ---
    TBarCalendar *Gcal;
    TBarCalendar *Kcal;
    TBarCalendar *Ical;
    QPlainTextEdit *EMemo;
    QLabel *Label14;
    QLabel *EDatePanel;
    QPushButton *MBackBtn;
    QPushButton *DBackBtn;
    QPushButton *DFwdBtn;
    QPushButton *MFwdBtn;
    QScrollBar *CalSBar;

    void FormCreate();
    void FormShow();
    void FormClose();
    void PeriodDatesPanelResize();
    void SbarPanelResize();

    void createLogoPanel();
    void createSelectPanel();
    void createCultivarGegBox();
    void createPeriodePanel();
    void createCalendars();
    void createBottomPanel();
    void createScrollPanel();
    void configureCalendar(TBarCalendar *calendar, BarCalendarModel &model, const QString &label,
                           const QString &caption, const QColor &color, bool useCurrentDate);
    void stepHarvestEnd(int months, int days);
    // Runs an event handler body guarded and renders the schedule afterwards.
    void handle(const std::function<void()> &body);
    // Renders the schedule; an error in the render is shown like any event's error.
    void renderGuarded();

    ScheduleCalculation schedule_;
    DatasetSizeRecord sizeRecord_;
    QPointer<QDialog> cultivarSelectDialog_;
    QPointer<QDialog> settingsDialog_;
    QPointer<QWidget> cdataForm_;
    QPointer<TProgrammeForm> programmeForm_;
    TDMod *dmod_ = nullptr;
    bool rendering_ = false;
};

} // namespace kv
