#pragma once

#include <QDialog>

class QPushButton;

namespace kv {

class TDBGrid;
class TDMod;
class Ui;

// "Selecteer Zift": picks a size designation from Sizes.DB for a size copy. The caller
// puts Sizes.DB on its first record first and, after OK, takes the current record's Size.
// Created per use and freed.
class TSizeSelDlg : public QDialog {
    Q_OBJECT
public:
    static inline const QString DialogName = QStringLiteral("SizeSelect");

    TSizeSelDlg(TDMod &dmod, QWidget *parent = nullptr);

    // Registers the dialog with the Ui seam: a fresh dialog owned by owner per run.
    static void Register(Ui &ui, QWidget *owner);

private:
    TDBGrid *DBGrid1;
    QPushButton *OKBtn;
    QPushButton *CancelBtn;
};

} // namespace kv
