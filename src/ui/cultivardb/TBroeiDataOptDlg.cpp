/*
 * Builds the cultivar-settings dialog in code as four tab pages, loads every setting from the
 * settings store and writes them back on OK. After creating the widgets, the constructor calls
 * FormCreate, which narrows the grid to the size column, hides two pages and a check box, and
 * loads the settings. showEvent loads them again on each programmatic show. OKBtnClick confirms a
 * newly granted permission, writes all values, passes the period units to the data module, posts a
 * pending size edit and reopens the cultivar database. The constructor registers two live readers
 * with the data module, and the destructor removes them.
 */
#include "ui/cultivardb/TBroeiDataOptDlg.h"

#include "domain/cultivardb/CultivarFields.h"
#include "domain/cultivardb/TDMod.h"
#include "engine/dataset/TTable.h"
#include "platform/messages/ResourceStrings.h"
#include "platform/settings/THMRegistry.h"
#include "platform/ui/Ui.h"
#include "ui/controls/TNumFld.h"
#include "ui/controls/TRadioGroup.h"
#include "ui/dbcontrols/TDBGrid.h"
#include "ui/dbcontrols/TDBNavigator.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QTabWidget>
#include <QVBoxLayout>
#include <cmath>

namespace kv {

// Points at the first dialog created; later instances leave it alone, and the destructor clears it
// only while it still points at that instance.
TBroeiDataOptDlg *BroeiDataOptDlg = nullptr;

namespace {
// Settings-store keys. OKBtnClick writes under the same keys that LoadSettings reads, so renaming
// one leaves values stored earlier unread.
const QString sShowWeeknrs = QStringLiteral("ShowWeeknrs");
const QString sCanDelEditStdRecs = QStringLiteral("CanDelEditStdRecs");
const QString sTussenTunit = QStringLiteral("TussenTunit");
const QString sKperiodunit = QStringLiteral("Kperiodunit");
const QString sShowBroeiData = QStringLiteral("ShowBroeiData");
const QString sUseKelvadornCdata = QStringLiteral("UseKelvadornCdata");
const QString sKelvadornTypeCdata = QStringLiteral("KelvadornTypeCdata");
const QString sKelvadornDBasePath = QStringLiteral("KelvadornDBasePath");
const QString sMaxpdadjustperc = QStringLiteral("Maxpdadjustperc");
const QString sStdOogstType = QStringLiteral("StdOogstType");

// Creates an empty, named page widget; the tab text comes later from addTab.
QWidget *page(const QString &name, QWidget *parent)
{
    auto *widget = new QWidget(parent);
    widget->setObjectName(name);
    return widget;
}

// Sets the object name and returns the widget, so creating and naming fit in one assignment.
template <typename T> T *named(T *widget, const char *name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

const QStringList unitItems = {QStringLiteral("Dagen"), QStringLiteral("Weken")};
} // namespace

TBroeiDataOptDlg::TBroeiDataOptDlg(TDMod &dmod, QWidget *parent) : QDialog(parent), dmod_(dmod)
{
    setObjectName(QStringLiteral("BroeiDataOptDlg"));
    setWindowTitle(QStringLiteral("Instellingen Cultivargegevens"));
    // A fixed dialog border with only the system menu.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                   Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);

    PageControl1 = named(new QTabWidget(this), "PageControl1");

    SizesTSheet = page(QStringLiteral("SizesTSheet"), PageControl1);
    SizesNavigator = named(new TDBNavigator(SizesTSheet), "SizesNavigator");
    SizesNavigator->SetVisibleButtons({TDBNavigator::Button::First, TDBNavigator::Button::Prior,
                                       TDBNavigator::Button::Next, TDBNavigator::Button::Last,
                                       TDBNavigator::Button::Insert, TDBNavigator::Button::Delete,
                                       TDBNavigator::Button::Post, TDBNavigator::Button::Cancel});
    // The data module refuses a size in use; the navigator asks nothing of its own.
    SizesNavigator->SetConfirmDelete(false);
    // Navigator and grid share dsSizes, so moving, inserting or posting through one shows in the
    // other.
    SizesNavigator->SetDataSource(&dmod_.dsSizes);
    SizesDBGrid = named(new TDBGrid(SizesTSheet), "SizesDBGrid");
    SizesDBGrid->SetDataSource(&dmod_.dsSizes);
    auto *sizes = new QVBoxLayout(SizesTSheet);
    sizes->addWidget(SizesNavigator, 0, Qt::AlignLeft);
    sizes->addWidget(SizesDBGrid, 1);

    BroeiTSheet = page(QStringLiteral("BroeiTSheet"), PageControl1);
    TussenTunitRGroup =
        named(new TRadioGroup(QStringLiteral("Tussentemp. periode in:"), unitItems, 1, BroeiTSheet),
              "TussenTunitRGroup");
    KperiodunitRGroup = named(new TRadioGroup(QStringLiteral("Koelperiode in:"), unitItems, 1, BroeiTSheet),
                              "KperiodunitRGroup");
    CanDelEditStdRecsCBox =
        named(new QCheckBox(QStringLiteral("Sta verwijderen/aanpassen standaard cultivars toe"), BroeiTSheet),
              "CanDelEditStdRecsCBox");
    ShowWeeknrsCBox =
        named(new QCheckBox(QStringLiteral("Weergeven weeknummers"), BroeiTSheet), "ShowWeeknrsCBox");
    ShowBroeiDataCBox =
        named(new QCheckBox(QStringLiteral("Toon Broeigegevens in Cultivar-window"), BroeiTSheet),
              "ShowBroeiDataCBox");
    auto *units = new QHBoxLayout;
    units->addWidget(TussenTunitRGroup);
    units->addWidget(KperiodunitRGroup);
    auto *broei = new QVBoxLayout(BroeiTSheet);
    broei->addLayout(units);
    broei->addSpacing(8);
    broei->addWidget(CanDelEditStdRecsCBox);
    broei->addWidget(ShowWeeknrsCBox);
    broei->addWidget(ShowBroeiDataCBox);
    broei->addStretch();

    KoppelingTSheet = page(QStringLiteral("KoppelingTSheet"), PageControl1);
    UseKelvadornCdataCBox =
        named(new QCheckBox(QStringLiteral("Gebruik Kelvadorn Cultivar gegevens"), KoppelingTSheet),
              "UseKelvadornCdataCBox");
    KelvadornTypeRGroup =
        named(new TRadioGroup(QString(),
                              {QStringLiteral("Kelvadorn Standaard"), QStringLiteral("Kelvadorn Pro"),
                               QStringLiteral("Zoek zelf locatie (op andere PC) :")},
                              1, KoppelingTSheet),
              "KelvadornTypeRGroup");
    KelvadornDBasePathEdit = named(new QLineEdit(KoppelingTSheet), "KelvadornDBasePathEdit");
    BrowseBtn = named(new QPushButton(QStringLiteral("..."), KoppelingTSheet), "BrowseBtn");
    auto *folder = new QHBoxLayout;
    folder->addWidget(KelvadornDBasePathEdit, 1);
    folder->addWidget(BrowseBtn);
    auto *link = new QVBoxLayout(KoppelingTSheet);
    link->addWidget(UseKelvadornCdataCBox);
    link->addWidget(KelvadornTypeRGroup);
    link->addLayout(folder);
    link->addStretch();
    // Both the check box and the type choice re-run EnableLinkControls, so the path controls
    // follow either change.
    connect(UseKelvadornCdataCBox, &QCheckBox::toggled, this, [this] { EnableLinkControls(); });
    connect(KelvadornTypeRGroup, &TRadioGroup::Click, this, [this] { EnableLinkControls(); });

    PlantgoedTSheet = page(QStringLiteral("PlantgoedTSheet"), PageControl1);
    auto *teeltschema =
        named(new QGroupBox(QStringLiteral("Teeltschema"), PlantgoedTSheet), "TeeltschemaGBox");
    MaxpdadjustLabel =
        named(new QLabel(QStringLiteral("Maximale aanpassing plantdichtheid bij automatisch aanpassen "
                                        "plantdichtheid op perceeloppervlak "),
                         teeltschema),
              "MaxpdadjustLabel");
    MaxpdadjustLabel->setWordWrap(true);
    MaxpdadjustpercFld = named(new TNumFld(teeltschema), "MaxpdadjustpercFld");
    // Limited to 0..100, the same range LoadSettings clamps the stored value to.
    MaxpdadjustpercFld->setRange(0, 100);
    PercentLabel = named(new QLabel(QStringLiteral("%"), teeltschema), "PercentLabel");
    auto *density = new QHBoxLayout(teeltschema);
    density->addWidget(MaxpdadjustLabel, 1);
    density->addWidget(MaxpdadjustpercFld);
    density->addWidget(PercentLabel);
    StdOogstTypeRGroup =
        named(new TRadioGroup(
                  QStringLiteral("Standaard instelling voor oogstverwachtingsberekening"),
                  {QStringLiteral("Per plantgoed-zift"), QStringLiteral("Alle ziften samen (Zift 'Alle')")},
                  1, PlantgoedTSheet),
              "StdOogstTypeRGroup");
    auto *plantgoed = new QVBoxLayout(PlantgoedTSheet);
    plantgoed->addWidget(teeltschema);
    plantgoed->addWidget(StdOogstTypeRGroup);
    plantgoed->addStretch();

    PageControl1->addTab(SizesTSheet, QStringLiteral("Zift aanduidingen"));
    PageControl1->addTab(BroeiTSheet, QStringLiteral("Broeigegevens"));
    PageControl1->addTab(KoppelingTSheet, QStringLiteral("Koppeling Kelvadorn"));
    PageControl1->addTab(PlantgoedTSheet, QStringLiteral("Plantgoed"));

    OKBtn = named(new QPushButton(QStringLiteral("OK"), this), "OKBtn");
    OKBtn->setDefault(true);
    CancelBtn = named(new QPushButton(QStringLiteral("Cancel"), this), "CancelBtn");
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(PageControl1, 1);
    layout->addLayout(buttons);
    // OKBtnClick calls accept only at its end, so a declined warning keeps the dialog open.
    connect(OKBtn, &QPushButton::clicked, this, [this] { runGuarded([this] { OKBtnClick(); }); });
    // Escape and the close box answer Cancel, which stores nothing.
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);

    // Fixed to the design client size, matching the fixed-size window flags set above.
    setFixedSize(DesignClientWidth, DesignClientHeight);
    runGuarded([this] { FormCreate(); });
    // The callbacks capture this. The destructor unregisters them, so the module does not call
    // into the dialog after it is gone.
    dmod_.RegisterCultivarSettingsDialog({[this] { return CanDelEditStdRecsCBox->isChecked(); },
                                          [this] { return StdOogstTypeRGroup->ItemIndex(); }});
    if (!BroeiDataOptDlg)
        BroeiDataOptDlg = this;
}

TBroeiDataOptDlg::~TBroeiDataOptDlg()
{
    dmod_.UnregisterCultivarSettingsDialog();
    if (BroeiDataOptDlg == this)
        BroeiDataOptDlg = nullptr;
}

void TBroeiDataOptDlg::FormCreate()
{
    // Only the size designation is edited here; the table's other fields stay out of view.
    SizesDBGrid->SetColumns({TDBGridColumn(CultivarField::Size, QStringLiteral("Zift"), 69),
                             TDBGridColumn(CultivarField::QtyUnit),
                             TDBGridColumn(CultivarField::Gebruikstype),
                             TDBGridColumn(CultivarField::StdBroeiKprijs)});
    // mid(1) skips the Size column; the other fields stay defined in the grid but are hidden by
    // field name.
    for (const TDBGridColumn &column : SizesDBGrid->Columns().mid(1))
        SizesDBGrid->SetColumnVisible(column.fieldName, false);
    // The link and plant-material pages stay in the tab widget with their tabs hidden; their
    // controls are still loaded and stored.
    PageControl1->setTabVisible(PageControl1->indexOf(KoppelingTSheet), false);
    PageControl1->setTabVisible(PageControl1->indexOf(PlantgoedTSheet), false);
    ShowBroeiDataCBox->hide();
    // Starts on the sizes tab at creation; later shows keep whichever tab was last selected, since
    // showEvent does not change it.
    PageControl1->setCurrentWidget(SizesTSheet);
    LoadSettings();
}

bool TBroeiDataOptDlg::PageVisible(QWidget *pageWidget) const
{
    return PageControl1->isTabVisible(PageControl1->indexOf(pageWidget));
}

void TBroeiDataOptDlg::Register(Ui &ui)
{
    // Accepted maps to ModalResult::OK; rejection through Cancel, Escape or the close box maps to
    // Cancel.
    ui.registerDialog(DialogName,
                      [this] { return exec() == QDialog::Accepted ? ModalResult::OK : ModalResult::Cancel; });
}

void TBroeiDataOptDlg::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Spontaneous shows come from the window system, such as restoring a minimised window. Only
    // shows started by the program recentre the dialog and reload the settings.
    if (event->spontaneous())
        return;
    // Centres the dialog on the available area of its current screen.
    if (QScreen *shown = screen())
        move(shown->availableGeometry().center() - rect().center());
    // Reloading on each show replaces whatever a cancelled session left in the controls with the
    // stored values.
    runGuarded([this] { LoadSettings(); });
}

void TBroeiDataOptDlg::LoadSettings()
{
    THMRegistry &store = SettingsStore();
    ShowWeeknrsCBox->setChecked(store.ReadBool(sShowWeeknrs, false));
    CanDelEditStdRecsCBox->setChecked(store.ReadBool(sCanDelEditStdRecs, false));
    // Both units default to 7 (weeks) when nothing is stored. The same normalised value goes to
    // the radio group and, below, to the data module.
    const int tussen = EffectivePeriodUnit(store.ReadInteger(sTussenTunit, 7));
    const int koel = EffectivePeriodUnit(store.ReadInteger(sKperiodunit, 7));
    TussenTunitRGroup->SetItemIndex(UnitIndex(tussen));
    KperiodunitRGroup->SetItemIndex(UnitIndex(koel));
    ShowBroeiDataCBox->setChecked(store.ReadBool(sShowBroeiData, false));
    UseKelvadornCdataCBox->setChecked(store.ReadBool(sUseKelvadornCdata, false));
    // A stored type outside 0..2 is clipped by SetItemIndex; for example, 5 becomes 2 and -3
    // becomes -1.
    KelvadornTypeRGroup->SetItemIndex(store.ReadInteger(sKelvadornTypeCdata, 0));
    KelvadornDBasePathEdit->setText(store.ReadString(sKelvadornDBasePath, QString()));
    // Defaults to 5 and is clamped before it reaches the field; for example, a stored 150 shows as
    // 100.
    MaxpdadjustpercFld->setValue(std::clamp(store.ReadInteger(sMaxpdadjustperc, 5), 0, 100));
    StdOogstTypeRGroup->SetItemIndex(store.ReadInteger(sStdOogstType, 0));
    // The module receives the stored units on every load, so after a Cancel it matches the store
    // again at the next show.
    dmod_.SetPeriodUnitValues(tussen, koel);
    // Runs last, after the check box and the type are set, because the enabled state depends on
    // both.
    EnableLinkControls();
}

void TBroeiDataOptDlg::EnableLinkControls()
{
    const bool linked = UseKelvadornCdataCBox->isChecked();
    KelvadornTypeRGroup->setEnabled(linked);
    // Only type index 2 with the link turned on enables the path controls. Example: with the link
    // on and type 0, both the edit and the button are disabled.
    const bool ownFolder = linked && KelvadornTypeRGroup->ItemIndex() == 2;
    KelvadornDBasePathEdit->setEnabled(ownFolder);
    BrowseBtn->setEnabled(ownFolder); // has no action of its own
}

void TBroeiDataOptDlg::OKBtnClick()
{
    THMRegistry &store = SettingsStore();
    // The warning appears only when the permission goes from stored-off to on; keeping it on or
    // turning it off stores without asking.
    if (!store.ReadBool(sCanDelEditStdRecs, false) && CanDelEditStdRecsCBox->isChecked()) {
        const ModalResult answer =
            Ui::instance().messageDlg(LoadResString(QStringLiteral("Warning KD 2")), MsgDlgType::Warning,
                                      MsgDlgBtn::OK | MsgDlgBtn::Cancel);
        // Any answer other than OK returns before anything is written.
        if (answer != ModalResult::OK)
            return; // back to the settings, nothing stored
    }
    store.WriteBool(sShowWeeknrs, ShowWeeknrsCBox->isChecked());
    store.WriteBool(sCanDelEditStdRecs, CanDelEditStdRecsCBox->isChecked());
    // Index 1 stores 7, and any other index, including -1 for no choice, stores 1. Example:
    // "Weken" gives 7 and "Dagen" gives 1.
    const int tussen = UnitOf(TussenTunitRGroup->ItemIndex());
    const int koel = UnitOf(KperiodunitRGroup->ItemIndex());
    dmod_.SetPeriodUnitValues(tussen, koel);
    store.WriteInteger(sTussenTunit, tussen);
    store.WriteInteger(sKperiodunit, koel);
    store.WriteBool(sShowBroeiData, ShowBroeiDataCBox->isChecked());
    store.WriteBool(sUseKelvadornCdata, UseKelvadornCdataCBox->isChecked());
    store.WriteInteger(sKelvadornTypeCdata, KelvadornTypeRGroup->ItemIndex());
    store.WriteString(sKelvadornDBasePath, KelvadornDBasePathEdit->text());
    // Rounded to the nearest whole percent; for example, 12.5 stores 13.
    store.WriteInteger(sMaxpdadjustperc,
                       static_cast<int>(std::lround(static_cast<double>(MaxpdadjustpercFld->value()))));
    store.WriteInteger(sStdOogstType, StdOogstTypeRGroup->ItemIndex());
    TTable &sizes = dmod_.tbSizes;
    // A size row still being edited or inserted in the grid is posted, so OK keeps it; a closed or
    // browsing table is left alone.
    if (sizes.Active() &&
        (sizes.State() == TDataSetState::dsEdit || sizes.State() == TDataSetState::dsInsert))
        sizes.Post();
    // The cultivar tables open again in the database the link settings now choose; a
    // database that cannot be opened is reported there and the own database taken.
    dmod_.OpenCultivarDatabase();
    // Ends exec with Accepted, which the registered runner reports as OK.
    accept();
}

} // namespace kv
