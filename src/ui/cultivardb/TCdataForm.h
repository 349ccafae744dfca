#pragma once

#include <QDateTime>
#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <functional>

class QAction;
class QComboBox;
class QGroupBox;
class QLabel;
class QMenu;
class QPushButton;
class QSplitter;
class QTabWidget;
class QToolButton;

namespace kv {

class TDBComboBox;
class TDBEdit;
class TDBGrid;
class TDBIndexComboBox;
class TDBMemo;
class TDBNavigator;
class TDBText;
class TDMod;
class TKDInstAlgForm;

// "Cultivar Gegevens": where the grower keeps the cultivar database. It lists the
// cultivars, shows the general data of the current one, its bulb sizes and, per size,
// the forcing periods of the three methods. It holds no data of its own: every control
// is bound to the cultivar data module's data sources, so an edit here shows at once in
// the schedule window, and every record rule is the module's.
//
// Created once, hidden, at start-up and registered with the module at creation, so the
// module's rules that depend on the window (count text, duplicate-size report, status
// bookkeeping) work from the start; the schedule window's edit button shows it.
//
//   TCdataForm form(dmod);
//   form.show();
class TCdataForm : public QWidget {
    Q_OBJECT
public:
    static constexpr int DesignWidth = 686;
    static constexpr int DesignHeight = 438;
    static constexpr int MinimumWidth = 565;
    static constexpr int MinimumHeight = 383;
    static constexpr int PagesWidth = 421;
    // Letters typed within this many days of the previous one extend the search text
    // (1.296 seconds); a later letter starts a new one.
    static constexpr double TypeAheadInterval = 0.000015;

    explicit TCdataForm(TDMod &dmod, QWidget *parent = nullptr);
    ~TCdataForm() override;

    // --- operations other parts use ---
    // The general settings dialog, whose standard currency the money fields show.
    void SetGeneralSettingsDialog(TKDInstAlgForm *dialog);
    // Opens the programme window ("Broeiprogramma").
    void SetProgrammeOpener(std::function<void()> open) { programmeOpener_ = std::move(open); }
    // The six period-unit labels from the module's label texts for the current units.
    void SetPeriodUnitLabels();
    void SetCountText(const QString &text);
    // The main-group choice (0 = all groups); a new cultivar starts in that group.
    int MainGroupChoice() const;
    QString SearchText() const { return searchText_; }

    // --- event handlers ---
    void FormShow();
    void FormActivate();
    // Answers whether the window may close: every pending edit could be written.
    bool FormCloseQuery();
    void FormClose();
    void HoofdgroepComboBoxChange();
    void DBGrid1KeyPress(const QString &text);
    // Insert and Delete in a list; answers whether the key was taken.
    bool ListKeyDown(TDBGrid *grid, QKeyEvent *event);
    void CopyButtonClick();
    void Button1Click();
    void KopieerGrondnaarwaterBtnMouseDown(Qt::KeyboardModifiers modifiers);
    void KopieernaarClipboard1Click();
    void PrintBtnClick();
    void OptionsBtnClick();
    void ProgrammeBtnClick();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // --- top bar ---
    QComboBox *HoofdgroepComboBox;
    QLabel *CountPanel;
    QToolButton *PrintBtn;
    QToolButton *OptionsBtn;
    QPushButton *ProgrammeBtn;
    QPushButton *Close_or_CancelButton;

    // --- lists ---
    TDBNavigator *DBNavigator1;
    QPushButton *CopyButton;
    TDBGrid *DBGrid1;
    QSplitter *Splitter1;
    QWidget *SizePanel;
    TDBNavigator *DBNavigator2;
    QPushButton *Button1;
    TDBGrid *BroeidataSizesDBGrid;
    QMenu *PopupMenu1;
    QAction *KopieernaarClipboard1;

    // --- pages ---
    QTabWidget *PageControl1;
    QWidget *AlgemeenTSheet;
    QLabel *AlleZiftenLabel;
    QGroupBox *BollenGBox;
    TDBEdit *BolArtikelcodeDBEdit;
    TDBIndexComboBox *HoofdGroepDBIndexComboBox;
    TDBEdit *CertifNrDBEdit;
    TDBComboBox *KlasseDBComboBox;
    TDBComboBox *CountryDBComboBox;
    QGroupBox *BloemenGBox;
    TDBEdit *ArtikelcodeDBEdit;
    TDBIndexComboBox *ProductTypeDBIndexComboBox;
    TDBEdit *KleurDBEdit;
    TDBEdit *BladDBEdit;
    QLabel *StatusLabel;
    TDBText *StatusDBText;
    QGroupBox *OpmerkingenGBox;
    TDBMemo *RemarksDBMemo;

    QWidget *BroeigegevensTSheet;
    TDBText *SizeDBText;
    QTabWidget *PageControl2;
    QWidget *PeriodeTSheet;
    QTabWidget *MethodPageControl;
    QPushButton *KopieerGrondnaarwaterBtn;
    TDBText *SizeStatusDBText;

    // One method page ("Grondbroei", "Waterbroei", "IJs") with its group "Perioden".
    struct MethodPage {
        QWidget *sheet = nullptr;
        QLabel *tussenLabel = nullptr; // "Weken 20oC na G"
        QLabel *koudeLabel = nullptr;  // "Weken Koude:"
        TDBEdit *dnaG20 = nullptr;
        QList<TDBEdit *> koude; // left to right
        QList<TDBEdit *> kas;
    };
    MethodPage Grond;
    MethodPage Water;
    MethodPage IJs;

    void createTopBar();
    void createLists();
    void createAlgemeenPage();
    void createBroeigegevensPage();
    MethodPage createMethodPage(const QString &name, const QString &suffix, bool iceOnly);
    void FormCreate();
    void ConnectDataModule();

    // The copy operations of the module and the print-out of the cultivar list; each is
    // one call so the window's buttons stay wired while those operations grow.
    void CopyCultivar();
    void CopySizeRecord();
    void CopySoilToWaterIce();
    void CopySoilToWaterIceAll();
    void ExportCultivarListToClipboard();
    void PrintCultivarList();

    TDMod &dmod_;
    QPointer<TKDInstAlgForm> generalSettings_;
    std::function<void()> programmeOpener_;
    QString searchText_;
    QDateTime lastKeyTime_;
    // The focus went to a box, dialog or drop-down and comes back from it.
    bool backFromPassingWindow_ = false;
};

// The program's one cultivar data window (null before creation).
extern TCdataForm *CdataForm;

} // namespace kv
