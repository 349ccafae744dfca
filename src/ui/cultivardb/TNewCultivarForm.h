#pragma once

#include <QDialog>
#include <functional>

class QLabel;
class QPushButton;

namespace kv {

class TDBEdit;
class TDBIndexComboBox;
class TDMod;
class Ui;

// "Vul Cultivar / Herkomst in": name, origin and main group of a new cultivar record, or
// the new origin of a copied cultivar. It edits the cultivar data module's current
// cultivar record directly; OK posts it. Created per use and freed.
//
// The cultivar insert rule asks for it by name through the Ui seam:
//   TNewCultivarForm::Register(Ui::instance(), mainWindow);
//   Ui::instance().runDialog(TNewCultivarForm::DialogName);   // OK or Cancel
class TNewCultivarForm : public QDialog {
    Q_OBJECT
public:
    static inline const QString DialogName = QStringLiteral("NewCultivar");
    // The main group chosen in the cultivar data window's main-group filter (its item
    // index; 0 = all groups); the new record starts in that group. Until that window
    // exists every new cultivar starts as "(algemeen)".
    static inline std::function<int()> MainGroupChoice;

    TNewCultivarForm(TDMod &dmod, QWidget *parent = nullptr);

    void Button1Click();
    void done(int result) override;

    // Registers the dialog with the Ui seam: a fresh dialog owned by owner per run.
    static void Register(Ui &ui, QWidget *owner);

protected:
    void showEvent(QShowEvent *event) override;

private:
    QLabel *Label1;
    TDBEdit *DBEdit1;
    QLabel *Label2;
    TDBEdit *DBEdit2;
    QLabel *Label3;
    TDBIndexComboBox *HoofdGroepDBIndexComboBox;
    QPushButton *Button1;
    QPushButton *Button2;

    void FormShow();
    bool NameIsEmpty() const;

    TDMod &dmod_;
};

} // namespace kv
