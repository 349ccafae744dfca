/*
 * Builds the general settings dialog with five tab pages, hides the currency and area pages, and
 * moves values between the widgets, the settings store and the database folder's ini file.
 * LoadSettings runs at creation and again on each show the program asks for. It first reads the
 * user-settings location under the local-machine root, then switches the store to the
 * local-machine or current-user root for the other keys. OKBtnClick writes in the same order,
 * reloads and accepts. The first instance built becomes the global KDInstAlgForm.
 */
#include "ui/global/TKDInstAlgForm.h"

#include "domain/global/CurrencySymbol.h"
#include "domain/global/TKDglobalDmod.h"
#include "platform/core/Exceptions.h"
#include "platform/settings/AdminRights.h"
#include "platform/settings/THMRegistry.h"
#include "platform/settings/TIniFile.h"
#include "platform/ui/Ui.h"
#include "ui/controls/TRadioGroup.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QTabWidget>
#include <QVBoxLayout>

namespace kv {

// Only the first constructed dialog sets this; later instances leave it pointing at the first one.
TKDInstAlgForm *KDInstAlgForm = nullptr;

namespace {
// Section and key of the standard currency index in the database ini file. LoadSettings and
// OKBtnClick both read or write through these two names.
const QString currencySection = QStringLiteral("Currency");
const QString currencyKey = QStringLiteral("Index");

// Creates an empty named page. The constructor later adds it to the tab widget with its caption.
QWidget *page(const QString &name, QWidget *parent)
{
    auto *widget = new QWidget(parent);
    widget->setObjectName(name);
    return widget;
}
} // namespace

TKDInstAlgForm::TKDInstAlgForm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("KDInstAlgForm"));
    setWindowTitle(QStringLiteral("Instellingen Algemeen"));
    // With CustomizeWindowHint and only WindowTitleHint, the title bar shows no minimize, maximize
    // or close buttons.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                   Qt::WindowTitleHint);

    PageControl = new QTabWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));

    ValutaTSheet = page(QStringLiteral("ValutaTSheet"), PageControl);
    AdaptCurrencyCBox = new QCheckBox(QStringLiteral("Pas Valutainstellingen aan"), ValutaTSheet);
    AdaptCurrencyCBox->setObjectName(QStringLiteral("AdaptCurrencyCBox"));
    WinCurrency = new QLabel(ValutaTSheet);
    WinCurrency->setObjectName(QStringLiteral("WinCurrency"));
    // Item 0 is Gulden and item 1 is Euro. This index goes unchanged to CurrencySymbol::Text and
    // to the ini file.
    StdCurrencyRGroup = new TRadioGroup(QStringLiteral("Standaard valuta"),
                                        {QStringLiteral("Gulden"), QStringLiteral("Euro")}, 1, ValutaTSheet);
    StdCurrencyRGroup->setObjectName(QStringLiteral("StdCurrencyRGroup"));
    EurSymbolRGroup =
        new TRadioGroup(QStringLiteral("Euro symbool"),
                        {QStringLiteral("\u20AC   (Windows)"), QStringLiteral("eur")}, 1, ValutaTSheet);
    EurSymbolRGroup->setObjectName(QStringLiteral("EurSymbolRGroup"));
    auto *valuta = new QVBoxLayout(ValutaTSheet);
    valuta->addWidget(AdaptCurrencyCBox);
    valuta->addWidget(WinCurrency);
    auto *valutaGroups = new QHBoxLayout;
    valutaGroups->addWidget(StdCurrencyRGroup);
    valutaGroups->addWidget(EurSymbolRGroup);
    valuta->addLayout(valutaGroups);
    valuta->addStretch();

    TabSheet1 = page(QStringLiteral("TabSheet1"), PageControl);
    ColorBWrgroup = new TRadioGroup(QStringLiteral("Afdrukken in"),
                                    {QStringLiteral("Kleur          (of grijstinten volgens printer)"),
                                     QStringLiteral("Zwart-wit   (omzetten grijstinten in zwart/wit)")},
                                    1, TabSheet1);
    ColorBWrgroup->setObjectName(QStringLiteral("ColorBWrgroup"));
    auto *print = new QVBoxLayout(TabSheet1);
    print->addWidget(ColorBWrgroup);
    print->addStretch();

    OppeenhTSheet = page(QStringLiteral("OppeenhTSheet"), PageControl);
    AreaUnitRGroup = new TRadioGroup(
        QString(), {QStringLiteral("m2"), QStringLiteral("Ha"), QStringLiteral("RR")}, 3, OppeenhTSheet);
    AreaUnitRGroup->setObjectName(QStringLiteral("AreaUnitRGroup"));
    AreaUnitRGroup->SetItemIndex(0); // never loaded from the settings
    auto *area = new QVBoxLayout(OppeenhTSheet);
    area->addWidget(AreaUnitRGroup);
    area->addStretch();

    TabSheet2 = page(QStringLiteral("TabSheet2"), PageControl);
    UserSetsLocRGroup =
        new TRadioGroup(QStringLiteral("Gebruikers-instellingen"),
                        {QStringLiteral("delen (iedereen adm.rechten en zelfde instellingen)"),
                         QStringLiteral("apart per gebruikersprofiel (lagere gebr.rechten)")},
                        1, TabSheet2);
    UserSetsLocRGroup->setObjectName(QStringLiteral("UserSetsLocRGroup"));
    auto *user = new QVBoxLayout(TabSheet2);
    user->addWidget(UserSetsLocRGroup);
    user->addStretch();

    TabSheet3 = page(QStringLiteral("TabSheet3"), PageControl);
    Label1 = new QLabel(QStringLiteral("Database versie"), TabSheet3);
    Label1->setObjectName(QStringLiteral("Label1"));
    DBaseVersionLabel = new QLabel(TabSheet3);
    DBaseVersionLabel->setObjectName(QStringLiteral("DBaseVersionLabel"));
    DBaseVersionLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto *database = new QHBoxLayout;
    database->addWidget(Label1);
    database->addSpacing(12);
    database->addWidget(DBaseVersionLabel, 1);
    auto *databasePage = new QVBoxLayout(TabSheet3);
    databasePage->addLayout(database);
    databasePage->addStretch();

    PageControl->addTab(ValutaTSheet, QStringLiteral("Valuta eenheid"));
    PageControl->addTab(TabSheet1, QStringLiteral("Afdruk opties"));
    PageControl->addTab(OppeenhTSheet, QStringLiteral("Oppervlakte eenheid"));
    PageControl->addTab(TabSheet2, QStringLiteral("Gebruikers-instellingen"));
    PageControl->addTab(TabSheet3, QStringLiteral("Database"));

    OKBtn = new QPushButton(QStringLiteral("OK"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton(QStringLiteral("Cancel"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    HelpBtn = new QPushButton(QStringLiteral("&Help"), this);
    HelpBtn->setObjectName(QStringLiteral("HelpBtn"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    buttons->addWidget(HelpBtn);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(PageControl, 1);
    layout->addLayout(buttons);

    // OKBtnClick runs inside runGuarded. Because accept is its last step, a write that throws
    // before that point leaves the dialog open.
    connect(OKBtn, &QPushButton::clicked, this, [this] { runGuarded([this] { OKBtnClick(); }); });
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);

    // The size is fixed right after the initial resize, so the layout cannot grow the dialog
    // later.
    resize(420, 240);
    setFixedSize(size());
    // FormCreate loads settings into the widgets, so it runs only after every widget exists. The
    // global pointer is set after that.
    runGuarded([this] { FormCreate(); });
    if (!KDInstAlgForm)
        KDInstAlgForm = this;
}

void TKDInstAlgForm::FormCreate()
{
    // The hidden radio groups still take part in LoadSettings and OKBtnClick. Only their pages and
    // these two controls are hidden from the user.
    AdaptCurrencyCBox->hide();
    WinCurrency->hide();
    PageControl->setTabVisible(PageControl->indexOf(OppeenhTSheet), false);
    PageControl->setTabVisible(PageControl->indexOf(ValutaTSheet), false);
    PageControl->setCurrentWidget(TabSheet1);
    HelpBtn->hide(); // no help is shipped
    LoadSettings();
}

bool TKDInstAlgForm::PageVisible(QWidget *pageWidget) const
{
    return PageControl->isTabVisible(PageControl->indexOf(pageWidget));
}

void TKDInstAlgForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Only shows requested by the program reload the settings. A spontaneous show from the window
    // system, such as restoring a minimized window, keeps the choices already made in the open
    // dialog.
    if (!event->spontaneous())
        runGuarded([this] { FormShow(); });
}

void TKDInstAlgForm::FormShow()
{
    LoadSettings();
    // The location choice is read and written under the local-machine root, and only an
    // administrator may change it here.
    UserSetsLocRGroup->setEnabled(IsAdministrator());
    const TCustomIniFile *ini = DBaseIni();
    // Without a database ini file the version label is cleared, so no text from an earlier show
    // remains.
    DBaseVersionLabel->setText(
        ini ? ini->ReadString(QStringLiteral("DBase"), QStringLiteral("Version"), QString()) : QString());
}

TCustomIniFile *TKDInstAlgForm::DBaseIni()
{
    // Null while the global data module does not exist. Its DBaseIni member may also be null.
    return KDglobalDmod ? KDglobalDmod->DBaseIni.get() : nullptr;
}

void TKDInstAlgForm::LoadSettings()
{
    THMRegistry &store = SettingsStore();
    // The location choice is always read under local machine. A value of 0 keeps local machine for
    // the remaining keys, and any other value selects current user.
    store.setAppRootKey(rhLocalMachine);
    UserSetsLocRGroup->SetItemIndex(store.ReadInteger(QStringLiteral("UserSetsLoc"), 0));
    store.setAppRootKey(UserSetsLocRGroup->ItemIndex() == 0 ? rhLocalMachine : rhCurrentUser);

    TCustomIniFile *ini = DBaseIni();
    // -1 means the ini file has no value or there is no ini file. For example, a fresh database
    // folder with StdCurrency 1 in the store shows Euro and writes 1 into the ini.
    StdCurrencyRGroup->SetItemIndex(ini ? ini->ReadInteger(currencySection, currencyKey, -1) : -1);
    if (StdCurrencyRGroup->ItemIndex() == -1) {
        StdCurrencyRGroup->SetItemIndex(store.ReadInteger(QStringLiteral("StdCurrency"), 0));
        // The standard currency moves once from the settings into the database folder.
        // It leaves the settings only after the ini file took it; a database folder that
        // is missing or read-only (already reported at start-up) keeps it where it is
        // until a later start.
        if (ini) {
            // An Exception from either the write or the delete is swallowed, so the form still
            // opens using the value taken from the store.
            try {
                ini->WriteInteger(currencySection, currencyKey, StdCurrencyRGroup->ItemIndex());
                store.DeleteValue(QStringLiteral("StdCurrency"));
            } catch (const Exception &) {
            }
        }
    }
    EurSymbolRGroup->SetItemIndex(store.ReadInteger(QStringLiteral("EurSymbol"), 0));
    // The currency symbol is applied on every load. It uses the euro symbol choice read just
    // above, so EurSymbol must be loaded before this call.
    SetCurrencySymbol(StdCurrencyRGroup->ItemIndex());
    // True selects item 1 (black and white); false selects item 0 (colour).
    ColorBWrgroup->SetItemIndex(store.ReadBool(QStringLiteral("PrintBlackWhite"), false) ? 1 : 0);
}

QString TKDInstAlgForm::CurrencySymbolText(int currencyIndex) const
{
    // The euro symbol choice comes from the radio group's current selection, not from the store,
    // so unsaved changes in the dialog affect the result.
    return CurrencySymbol::Text(currencyIndex, EurSymbolRGroup->ItemIndex());
}

int TKDInstAlgForm::StandardCurrencyIndex() const
{
    return StdCurrencyRGroup->ItemIndex();
}

void TKDInstAlgForm::SetCurrencySymbol(int currencyIndex)
{
    CurrencySymbol::Set(CurrencySymbolText(currencyIndex));
}

void TKDInstAlgForm::OKBtnClick()
{
    THMRegistry &store = SettingsStore();
    // The location is written under local machine before the root switches, as LoadSettings
    // expects, so the next load finds it.
    store.setAppRootKey(rhLocalMachine);
    store.WriteInteger(QStringLiteral("UserSetsLoc"), UserSetsLocRGroup->ItemIndex());
    store.setAppRootKey(UserSetsLocRGroup->ItemIndex() == 0 ? rhLocalMachine : rhCurrentUser);
    store.WriteBool(QStringLiteral("PrintBlackWhite"), ColorBWrgroup->ItemIndex() == 1);
    store.WriteInteger(QStringLiteral("AreaUnit"), AreaUnitRGroup->ItemIndex());
    // Without a database ini file the standard currency is not written here at all; no StdCurrency
    // key goes to the store.
    if (TCustomIniFile *ini = DBaseIni())
        ini->WriteInteger(currencySection, currencyKey, StdCurrencyRGroup->ItemIndex());
    store.WriteInteger(QStringLiteral("EurSymbol"), EurSymbolRGroup->ItemIndex());
    // Reloading reads back what was just stored and applies the currency symbol before the dialog
    // closes.
    LoadSettings();
    accept();
}

} // namespace kv
