#pragma once

#include "domain/cultivardb/PeriodRules.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace kv {

class TDBGrid;
class TDBNavigator;
class TDMod;
class TNumFld;
class TRadioGroup;
class Ui;

// "Instellingen Cultivargegevens": the settings that belong to the cultivar database —
// the size designations, the units of the two forcing periods, the permission to change
// standard cultivars and the week numbers of the schedule window's calendars. It also
// loads and stores the link to another cultivar database, the plant-density adjustment
// and the default harvest-expectation basis, which it keeps on pages never shown.
//
// Created once at start-up; the cultivar data module shows it modally by name:
//   TBroeiDataOptDlg dialog(dmod, mainWindow);
//   dialog.Register(Ui::instance());
//   Ui::instance().runDialog(TBroeiDataOptDlg::DialogName);   // OK or Cancel
//
// The module reads the permission check box and the harvest-expectation choice directly,
// so they count as soon as they change, also after Cancel.
class TBroeiDataOptDlg : public QDialog {
    Q_OBJECT
public:
    static inline const QString DialogName = QStringLiteral("BroeiDataOpt");
    static constexpr int DesignClientWidth = 444;
    static constexpr int DesignClientHeight = 411;

    explicit TBroeiDataOptDlg(TDMod &dmod, QWidget *parent = nullptr);
    ~TBroeiDataOptDlg() override;

    // Reads every value from the settings store into its control and hands the stored
    // period units to the data module.
    void LoadSettings();
    void OKBtnClick();
    // The link controls are usable only as far as the link settings reach.
    void EnableLinkControls();
    // Whether the page of the given widget is shown in the page control.
    bool PageVisible(QWidget *page) const;

    // Registers this dialog with the Ui seam under DialogName.
    void Register(Ui &ui);

protected:
    void showEvent(QShowEvent *event) override;

private:
    QTabWidget *PageControl1;
    // "Zift aanduidingen"
    QWidget *SizesTSheet;
    TDBNavigator *SizesNavigator;
    TDBGrid *SizesDBGrid;
    // "Broeigegevens"
    QWidget *BroeiTSheet;
    TRadioGroup *TussenTunitRGroup;
    TRadioGroup *KperiodunitRGroup;
    QCheckBox *CanDelEditStdRecsCBox;
    QCheckBox *ShowWeeknrsCBox;
    QCheckBox *ShowBroeiDataCBox; // never shown
    // "Koppeling Kelvadorn" (never shown)
    QWidget *KoppelingTSheet;
    QCheckBox *UseKelvadornCdataCBox;
    TRadioGroup *KelvadornTypeRGroup;
    QLineEdit *KelvadornDBasePathEdit;
    QPushButton *BrowseBtn;
    // "Plantgoed" (never shown)
    QWidget *PlantgoedTSheet;
    QLabel *MaxpdadjustLabel;
    TNumFld *MaxpdadjustpercFld;
    QLabel *PercentLabel;
    TRadioGroup *StdOogstTypeRGroup;

    QPushButton *OKBtn;
    QPushButton *CancelBtn;

    void FormCreate();
    // "Weken" (index 1) is 7 days, "Dagen" (index 0) one day; 7 loads as "Weken", any
    // other value as "Dagen".
    // Any stored unit other than days is weeks, as the cultivar data module takes it.
    static int UnitIndex(int storedUnit)
    {
        return EffectivePeriodUnit(storedUnit) == PeriodUnit::Weeks ? 1 : 0;
    }
    static int UnitOf(int itemIndex) { return itemIndex == 1 ? 7 : 1; }

    TDMod &dmod_;
};

// The program's one cultivar data settings dialog (null before creation).
extern TBroeiDataOptDlg *BroeiDataOptDlg;

} // namespace kv
