#pragma once

#include <QDateTime>
#include <QDialog>

class QCheckBox;
class QLabel;
class QPushButton;
class QStatusBar;

namespace kv {

class TDBGrid;
class TDBNavigator;
class TDMod;

// "Selecteer Cultivar en Zift": browses the cultivar list and the sizes of the current
// cultivar of the cultivar data module. What is current when it closes is the selection;
// the dialog keeps no data of its own. Typing the first letters of a cultivar name moves
// the list to the first cultivar that starts with them. Created once and reused.
//
//   TCSelectDlg dialog(mainWindow);
//   dialog.ConnectDataModule(dmod);
//   dialog.exec();
class TCSelectDlg : public QDialog {
    Q_OBJECT
public:
    // Letters typed within this many days of the previous one extend the search text
    // (1.296 seconds); a later letter starts a new one.
    static constexpr double TypeAheadInterval = 0.000015;

    explicit TCSelectDlg(QWidget *parent = nullptr);
    ~TCSelectDlg() override;

    void ConnectDataModule(TDMod &dmod);

    // The type-ahead of one typed key (Escape, Backspace or a character).
    void FormKeyPress(int key, const QString &text);
    void AlleenVoorraadCBoxClick();

    void done(int result) override;

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    TDBNavigator *DBNavigator1;
    QLabel *Label2;
    QLabel *FirstChars;
    TDBGrid *DBGrid1;
    TDBGrid *DBGrid2;
    QCheckBox *AlleenVoorraadCBox;
    QPushButton *OKBtn;
    QPushButton *HelpBtn;
    QStatusBar *StatusBar1;

    void FormCreate();
    void FormShow();
    void fitColumnsToContents();
    void FormClose();

    TDMod *dmod_ = nullptr;
    QDateTime lastKeyTime_;
};

// The program's one selection dialog (null before creation).
extern TCSelectDlg *CSelectDlg;

} // namespace kv
