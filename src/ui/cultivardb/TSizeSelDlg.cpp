/*
 * Shows the module's size records from dsSizes as a single read-only "Zift" column with whole-row
 * selection, in a fixed 300 by 260 window. Double-clicking a row or pressing OK accepts, and
 * Cancel rejects. The dialog keeps no selection of its own; its result is only accept or reject.
 * Register gives the Ui seam a factory that builds a fresh dialog per run, placed over the active
 * window.
 */
#include "ui/cultivardb/TSizeSelDlg.h"

#include "domain/cultivardb/CultivarFields.h"
#include "domain/cultivardb/TDMod.h"
#include "platform/ui/Ui.h"
#include "ui/controls/ShowDialogModal.h"
#include "ui/dbcontrols/TDBGrid.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace kv {

TSizeSelDlg::TSizeSelDlg(TDMod &dmod, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("SizeSelDlg"));
    setWindowTitle(QStringLiteral("Selecteer Zift"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);

    DBGrid1 = new TDBGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->SetReadOnly(true);
    DBGrid1->SetRowSelect(true);
    DBGrid1->SetDataSource(&dmod.dsSizes);
    DBGrid1->SetColumns({TDBGridColumn(CultivarField::Size, QStringLiteral("Zift"), 149)});
    // A double-click on a row accepts just like OK.
    connect(DBGrid1, &QAbstractItemView::doubleClicked, this, &QDialog::accept);

    OKBtn = new QPushButton(QStringLiteral("OK"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton(QStringLiteral("Cancel"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);

    auto *buttons = new QVBoxLayout;
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    buttons->addStretch();
    auto *layout = new QHBoxLayout(this);
    // The stretch factor 1 gives the grid all the width the button column leaves.
    layout->addWidget(DBGrid1, 1);
    layout->addLayout(buttons);
    resize(300, 260);
    // Pins the 300 by 260 size set just above, so the window cannot be resized.
    setFixedSize(size());
}

void TSizeSelDlg::Register(Ui &ui, QWidget *owner)
{
    QPointer<QWidget> guardedOwner(owner);
    // As in the other dialogs, a deleted owner reads as null. Without a data module the run
    // answers Cancel and shows nothing.
    ui.registerDialog(DialogName, [guardedOwner] {
        TDMod *dmod = DMod();
        if (!dmod)
            return ModalResult::Cancel;
        // Over the window the grower works in (the cultivar data window), else the owner.
        QWidget *over = QApplication::activeWindow() ? QApplication::activeWindow() : guardedOwner.data();
        return ShowDialogModal<TSizeSelDlg>(over, *dmod);
    });
}

} // namespace kv
