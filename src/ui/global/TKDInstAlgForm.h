#pragma once

#include <QDialog>

class QCheckBox;
class QLabel;
class QPushButton;
class QTabWidget;

namespace kv {

class TCustomIniFile;
class TRadioGroup;

// "Instellingen Algemeen": how prints are coloured, where user settings are kept, the
// database version, and (on pages kept hidden) the standard currency, the euro symbol and
// the area unit. Created once at start-up and shown modally from the schedule window.
//
// The standard currency lives in KDDBase.ini of the database folder ("Currency"/"Index"),
// shared by everybody who uses that database; a value still in the settings store
// ("StdCurrency", from older versions) moves there once.
class TKDInstAlgForm : public QDialog {
    Q_OBJECT
public:
    explicit TKDInstAlgForm(QWidget *parent = nullptr);

    void LoadSettings();
    // "fl " for currency 0, else "eur " or the euro sign by the euro symbol choice.
    QString CurrencySymbolText(int currencyIndex) const;
    void SetCurrencySymbol(int currencyIndex);
    // Money fields show the symbol of the chosen standard currency.
    void ApplyStandardCurrency() { SetCurrencySymbol(StandardCurrencyIndex()); }
    int StandardCurrencyIndex() const;
    void OKBtnClick();
    // Whether the page of the given widget is shown in the page control.
    bool PageVisible(QWidget *page) const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    QTabWidget *PageControl;
    QWidget *ValutaTSheet;
    QCheckBox *AdaptCurrencyCBox;
    QLabel *WinCurrency;
    TRadioGroup *StdCurrencyRGroup;
    TRadioGroup *EurSymbolRGroup;
    QWidget *TabSheet1;
    TRadioGroup *ColorBWrgroup;
    QWidget *OppeenhTSheet;
    TRadioGroup *AreaUnitRGroup;
    QWidget *TabSheet2;
    TRadioGroup *UserSetsLocRGroup;
    QWidget *TabSheet3;
    QLabel *Label1;
    QLabel *DBaseVersionLabel;
    QPushButton *OKBtn;
    QPushButton *CancelBtn;
    QPushButton *HelpBtn;

    void FormCreate();
    void FormShow();
    // KDDBase.ini of the database folder; null when the database folder is unknown.
    static TCustomIniFile *DBaseIni();
};

// The program's one general settings dialog (null before creation).
extern TKDInstAlgForm *KDInstAlgForm;

} // namespace kv
