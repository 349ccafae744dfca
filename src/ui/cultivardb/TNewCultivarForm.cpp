/*
 * Builds a fixed-size dialog whose three data-aware controls edit the cultivar module's current
 * record through dsCdata: name, origin and main group. When the program shows it, FormShow locks
 * the name during a copy and, for a pending new record, seeds the main group from the cultivar
 * window's filter. OK pulls the typed values into the record, refuses a blank name, posts, then
 * accepts. done() stops every close except Cancel while the name is blank. Register gives the Ui
 * seam a factory that builds a fresh dialog per run.
 */
#include "ui/cultivardb/TNewCultivarForm.h"

#include "domain/cultivardb/CodeTables.h"
#include "domain/cultivardb/CultivarFields.h"
#include "domain/cultivardb/TDMod.h"
#include "platform/core/Exceptions.h"
#include "platform/ui/Ui.h"
#include "ui/controls/ShowDialogModal.h"
#include "ui/dbcontrols/TDBEdit.h"
#include "ui/dbcontrols/TDBIndexComboBox.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace kv {

namespace {
// True only in insert or edit state. In browse state nothing is pending, so FormShow writes no
// group and OK accepts without posting.
bool isEditing(const TDataSet &dataSet)
{
    return dataSet.State() == TDataSetState::dsEdit || dataSet.State() == TDataSetState::dsInsert;
}
} // namespace

TNewCultivarForm::TNewCultivarForm(TDMod &dmod, QWidget *parent) : QDialog(parent), dmod_(dmod)
{
    setObjectName(QStringLiteral("NewCultivarForm"));
    setWindowTitle(QStringLiteral("Vul Cultivar / Herkomst in"));
    // CustomizeWindowHint with only a title hint leaves the frame without a close button, so
    // Cancel (reject) is the only way out without a name.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::MSWindowsFixedSizeDialogHint);

    Label1 = new QLabel(QStringLiteral("Cultivar naam"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    DBEdit1 = new TDBEdit(this);
    DBEdit1->setObjectName(QStringLiteral("DBEdit1"));
    DBEdit1->SetDataSource(&dmod.dsCdata);
    DBEdit1->SetDataField(CultivarField::Cultivar);
    Label2 = new QLabel(QStringLiteral("Herkomst"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    DBEdit2 = new TDBEdit(this);
    DBEdit2->setObjectName(QStringLiteral("DBEdit2"));
    DBEdit2->SetDataSource(&dmod.dsCdata);
    DBEdit2->SetDataField(CultivarField::Source);
    Label3 = new QLabel(QStringLiteral("Hoofdgroep"), this);
    Label3->setObjectName(QStringLiteral("Label3"));
    HoofdGroepDBIndexComboBox = new TDBIndexComboBox(this);
    HoofdGroepDBIndexComboBox->setObjectName(QStringLiteral("HoofdGroepDBIndexComboBox"));
    HoofdGroepDBIndexComboBox->SetItems(HoofdgroepItems());
    HoofdGroepDBIndexComboBox->SetDataSource(&dmod.dsCdata);
    HoofdGroepDBIndexComboBox->SetDataField(CultivarField::Hoofdgroep);

    Button1 = new QPushButton(QStringLiteral("OK"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setDefault(true);
    Button2 = new QPushButton(QStringLiteral("Cancel"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    connect(Button1, &QPushButton::clicked, this, [this] { runGuarded([this] { Button1Click(); }); });
    // reject reaches done() with Rejected, the one result that done() lets through while the name
    // is blank.
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);

    auto *fields = new QGridLayout;
    fields->addWidget(Label1, 0, 0);
    fields->addWidget(DBEdit1, 0, 1);
    fields->addWidget(Label2, 1, 0);
    fields->addWidget(DBEdit2, 1, 1);
    fields->addWidget(Label3, 2, 0);
    fields->addWidget(HoofdGroepDBIndexComboBox, 2, 1);
    fields->setColumnMinimumWidth(1, 220);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addLayout(buttons);
    // The size is pinned to the layout's hint, and setColumnMinimumWidth above keeps the edit
    // column at least 220 pixels wide.
    setFixedSize(sizeHint());
}

void TNewCultivarForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, such as a restore after minimising.
    // Skipping them stops FormShow from resetting the focus and the group the grower may already
    // have changed.
    if (!event->spontaneous())
        runGuarded([this] { FormShow(); });
}

void TNewCultivarForm::FormShow()
{
    // A copied cultivar keeps its name; only origin and main group can change.
    DBEdit1->setEnabled(!dmod_.CopyInProgress);
    if (DBEdit1->isEnabled())
        DBEdit1->setFocus();
    else
        DBEdit2->setFocus();
    if (!dmod_.CopyInProgress && isEditing(dmod_.tbCdata)) {
        // MainGroupChoice stays empty until the cultivar window sets it, which gives 0. A negative
        // choice, such as -1, is also stored as 0.
        const int group = MainGroupChoice ? MainGroupChoice() : 0;
        dmod_.tbCdata.FieldByName(CultivarField::Hoofdgroep)->SetAsInteger(group < 0 ? 0 : group);
    }
}

bool TNewCultivarForm::NameIsEmpty() const
{
    // A missing field counts as empty. Trimming makes a name of blanks, such as "   ", count as
    // empty too.
    const TField *name = dmod_.tbCdata.FindField(CultivarField::Cultivar);
    return !name || name->AsString().trimmed().isEmpty();
}

void TNewCultivarForm::Button1Click()
{
    if (isEditing(dmod_.tbCdata)) {
        // Writes the controls' pending text into the fields first, so NameIsEmpty checks what was
        // typed rather than the last stored value.
        dmod_.tbCdata.UpdateRecord();
        // A name of blanks only would pass the required check and leave a nameless
        // cultivar behind: it is refused with the same message as an empty one.
        if (NameIsEmpty()) {
            DBEdit1->setFocus();
            throw EDatabaseError(
                QStringLiteral("Field '%1' must have a value")
                    .arg(dmod_.tbCdata.FieldByName(CultivarField::Cultivar)->DisplayLabel()));
        }
        dmod_.tbCdata.Post(); // a failure leaves the dialog open, the record still in insert or edit
    }
    accept();
}

// Button1Click already refuses a blank name before accepting; this also stops any other accept
// path, so no result other than Rejected can close over a nameless record.
void TNewCultivarForm::done(int result)
{
    // Cancel always closes; anything else waits for a name.
    if (result != QDialog::Rejected && NameIsEmpty())
        return;
    QDialog::done(result);
}

void TNewCultivarForm::Register(Ui &ui, QWidget *owner)
{
    QPointer<QWidget> guardedOwner(owner);
    // The QPointer turns a deleted owner into null rather than a dangling pointer. The module is
    // fetched again on each run, and without one the run answers Cancel without showing anything.
    ui.registerDialog(DialogName, [guardedOwner] {
        TDMod *dmod = DMod();
        if (!dmod)
            return ModalResult::Cancel;
        // Over the window the grower works in (the cultivar data window), else the owner.
        QWidget *over = QApplication::activeWindow() ? QApplication::activeWindow() : guardedOwner.data();
        return ShowDialogModal<TNewCultivarForm>(over, *dmod);
    });
}

} // namespace kv
