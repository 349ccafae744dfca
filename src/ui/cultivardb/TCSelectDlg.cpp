/*
 * Runs a modal dialog for picking a cultivar and one of its sizes. The dialog browses the data
 * module's cultivar list and size list and keeps no data of its own, so whatever is current when
 * it closes is the choice. A filter on the whole application catches the keys typed while the
 * dialog is open and passes them to FormKeyPress, which collects the first letters of a cultivar
 * name and moves the cultivar table to the first match. ConnectDataModule must run before the
 * dialog is shown. FormShow reads the stock-only choice from the settings, and FormClose, reached
 * through done, writes it back and clears the module's filters.
 */
#include "ui/cultivardb/TCSelectDlg.h"

#include "domain/cultivardb/CultivarFields.h"
#include "domain/cultivardb/TDMod.h"
#include "platform/core/Clock.h"
#include "platform/core/Exceptions.h"
#include "platform/settings/THMRegistry.h"
#include "platform/ui/Ui.h"
#include "ui/dbcontrols/TDBGrid.h"
#include "ui/dbcontrols/TDBNavigator.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStatusBar>
#include <QVBoxLayout>

namespace kv {

// Set by the first dialog that is constructed and cleared only by that dialog's destructor, so a
// later instance never replaces it.
TCSelectDlg *CSelectDlg = nullptr;

namespace {
// Settings key for the stock-only checkbox: FormShow reads it and FormClose writes it.
const QString stockOnlySetting = QStringLiteral("CSelectVoorraadOnly");

} // namespace

TCSelectDlg::TCSelectDlg(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("CSelectDlg"));
    setWindowTitle(QStringLiteral("Selecteer Cultivar en Zift"));
    // CustomizeWindowHint turns off the default title-bar buttons, so only the system menu and
    // close button are shown: there is no minimise or maximise.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);

    DBNavigator1 = new TDBNavigator(this);
    DBNavigator1->setObjectName(QStringLiteral("DBNavigator1"));
    // The hints are given in the same order as the visible buttons: first, prior, next, last.
    DBNavigator1->SetVisibleButtons({TDBNavigator::Button::First, TDBNavigator::Button::Prior,
                                     TDBNavigator::Button::Next, TDBNavigator::Button::Last});
    DBNavigator1->SetHints({QStringLiteral("Eerste"), QStringLiteral("Vorige"), QStringLiteral("Volgende"),
                            QStringLiteral("Laatste")});
    Label2 = new QLabel(QStringLiteral("Blader of click tabel en type eerste letter(s) cultivar:"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    FirstChars = new QLabel(this);
    FirstChars->setObjectName(QStringLiteral("FirstChars"));
    QPalette blue = FirstChars->palette();
    blue.setColor(QPalette::WindowText, QColor(0, 0, 255));
    FirstChars->setPalette(blue);
    QFont bold = FirstChars->font();
    bold.setBold(true);
    FirstChars->setFont(bold);

    DBGrid1 = new TDBGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid2 = new TDBGrid(this);
    DBGrid2->setObjectName(QStringLiteral("DBGrid2"));
    // Both lists can only be browsed. A double-click accepts the dialog, so the row under the
    // mouse, being current, becomes the selection.
    for (TDBGrid *grid : {DBGrid1, DBGrid2}) {
        grid->SetReadOnly(true);
        grid->SetRowSelect(true);
        connect(grid, &QAbstractItemView::doubleClicked, this, &QDialog::accept);
    }

    AlleenVoorraadCBox = new QCheckBox(QStringLiteral("Alleen Voorraad"), this);
    AlleenVoorraadCBox->setObjectName(QStringLiteral("AlleenVoorraadCBox"));
    AlleenVoorraadCBox->setToolTip(QStringLiteral("Laat alleen records met voorraad>0 zien"));
    connect(AlleenVoorraadCBox, &QCheckBox::clicked, this,
            [this] { runGuarded([this] { AlleenVoorraadCBoxClick(); }); });

    OKBtn = new QPushButton(QStringLiteral("OK"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    // As the default button it also takes Enter. FormKeyPress ignores Enter as a non-character, so
    // Enter still reaches the dialog and accepts it.
    OKBtn->setDefault(true);
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    HelpBtn = new QPushButton(QStringLiteral("Help"), this);
    HelpBtn->setObjectName(QStringLiteral("HelpBtn"));
    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(false);

    auto *search = new QHBoxLayout;
    search->addWidget(Label2);
    search->addWidget(FirstChars, 1);
    auto *grids = new QHBoxLayout;
    grids->addWidget(DBGrid1, 3);
    grids->addWidget(DBGrid2, 2);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(AlleenVoorraadCBox);
    buttons->addStretch();
    buttons->addWidget(OKBtn);
    buttons->addWidget(HelpBtn);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 0);
    layout->addWidget(DBNavigator1, 0, Qt::AlignLeft);
    layout->addLayout(search);
    layout->addLayout(grids, 1);
    layout->addLayout(buttons);
    layout->addWidget(StatusBar1);

    // This is only the starting size: fitColumnsToContents changes the width again on every show.
    setFixedSize(560, 380);
    // Runs after the layout exists, because it hides widgets that the layout already holds.
    FormCreate();
    if (!CSelectDlg)
        CSelectDlg = this;
}

TCSelectDlg::~TCSelectDlg()
{
    // Removes the application-wide filter even when the dialog is destroyed while open, without
    // passing through done.
    QApplication::instance()->removeEventFilter(this);
    if (CSelectDlg == this)
        CSelectDlg = nullptr;
}

void TCSelectDlg::FormCreate()
{
    HelpBtn->hide(); // no help is shipped
    AlleenVoorraadCBox->hide();
}

// Must be called before the first show. Without it dmod_ stays null, the grids stay unbound,
// FormShow and the checkbox skip the filter, and the typed letters never move the list.
void TCSelectDlg::ConnectDataModule(TDMod &dmod)
{
    dmod_ = &dmod;
    DBNavigator1->SetDataSource(&dmod.dsCdata);
    DBGrid1->SetDataSource(&dmod.dsCdata);
    DBGrid1->SetColumns({TDBGridColumn(CultivarField::Cultivar, QString(), 100),
                         TDBGridColumn(CultivarField::Source, QStringLiteral("Herkomst"), 68),
                         TDBGridColumn(CultivarField::Status, QString(), 121)});
    DBGrid2->SetDataSource(&dmod.dsCsizes);
    DBGrid2->SetColumns({TDBGridColumn(CultivarField::Size, QStringLiteral("Zift"), 45),
                         TDBGridColumn(CultivarField::Aantal, QStringLiteral("Voorraad"), 70,
                                       Qt::AlignRight | Qt::AlignVCenter),
                         TDBGridColumn(CultivarField::Geboekt, QString(), 70),
                         TDBGridColumn(QStringLiteral("Resterend"), QString(), 70),
                         TDBGridColumn(CultivarField::Status, QString(), 78)});
    // The dialog shows per size only the size and its status.
    for (const QString &field : {CultivarField::Aantal, CultivarField::Geboekt, QStringLiteral("Resterend")})
        DBGrid2->SetColumnVisible(field, false);
}

void TCSelectDlg::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Non-spontaneous shows come from show() or exec() in the program. A window-system re-show,
    // such as a restore from minimised, does not repeat FormShow.
    if (!event->spontaneous())
        runGuarded([this] { FormShow(); });
}

void TCSelectDlg::FormShow()
{
    // Every key typed while the dialog is open reaches the dialog first.
    QApplication::instance()->installEventFilter(this);
    // Each opening starts with no letters typed and a fresh key time.
    FirstChars->clear();
    lastKeyTime_ = Clock::now();
    // The box is hidden by FormCreate, but its stored state still sets the module's stock-only
    // filter here.
    AlleenVoorraadCBox->setChecked(SettingsStore().ReadBool(stockOnlySetting, false));
    if (dmod_) {
        dmod_->StockOnlyFilter = AlleenVoorraadCBox->isChecked();
        dmod_->ApplyCultivarFilter();
    }
    // Sized before activation, so the dialog is already wide enough and centred when it gets the
    // keyboard.
    fitColumnsToContents();
    // The keyboard goes to the cultivar list, so the dialog must be the active window.
    activateWindow();
    DBGrid1->setFocus();
}

void TCSelectDlg::fitColumnsToContents()
{
    // Cultivar names and origins are shown whole: each column as wide as its widest
    // text, the dialog as wide as its lists then need, within the screen, in its centre.
    for (TDBGrid *grid : {DBGrid1, DBGrid2}) {
        grid->resizeColumnsToContents();
        // Width of each grid: both frame edges, the scroll bar's hinted width (always reserved),
        // the vertical header when it is shown, and the visible columns. For example, a frame of
        // 1, a scroll bar of 16 and columns of 100, 68 and 121 give 2 + 16 + 289 = 307.
        int width = 2 * grid->frameWidth() + grid->verticalScrollBar()->sizeHint().width() +
                    (grid->verticalHeader()->isVisible() ? grid->verticalHeader()->width() : 0);
        for (int column = 0; column < grid->horizontalHeader()->count(); ++column)
            if (!grid->isColumnHidden(column))
                width += grid->columnWidth(column);
        grid->setMinimumWidth(width);
    }
    const QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    const QRect available = screen ? screen->availableGeometry() : QRect(0, 0, 4096, 4096);
    // A fixed size, as a dialog has: a window manager then offers no maximise button.
    setFixedSize(std::min(std::max(width(), minimumSizeHint().width()), available.width()), height());
    // Centres the dialog on the usable part of the screen.
    move(available.center() - rect().center());
}

void TCSelectDlg::AlleenVoorraadCBoxClick()
{
    // With no data module connected, a click only toggles the box.
    if (!dmod_)
        return;
    dmod_->StockOnlyFilter = AlleenVoorraadCBox->isChecked();
    dmod_->ApplyCultivarFilter();
}

bool TCSelectDlg::eventFilter(QObject *watched, QEvent *event)
{
    // The filter sees every event of every object in the application. Only key presses while the
    // dialog is shown are looked at.
    if (event->type() == QEvent::KeyPress && isVisible()) {
        // A key goes first to the focused control and then up to its parents; the
        // dialog takes it once, at its first receiver.
        auto *widget = qobject_cast<QWidget *>(watched);
        // When nothing has the focus, the dialog itself counts as the first receiver.
        QWidget *first = QApplication::focusWidget() ? QApplication::focusWidget() : this;
        // A key typed in another window, for example a message box over the dialog, is left alone.
        if (widget && widget == first && widget->window() == this) {
            auto *key = static_cast<QKeyEvent *>(event);
            // Only the key code and the text are passed on, not the event itself.
            runGuarded([this, key] { FormKeyPress(key->key(), key->text()); });
        }
    }
    // The key is never consumed, so the focused grid still handles arrows, Page keys and Enter as
    // usual.
    return QDialog::eventFilter(watched, event);
}

void TCSelectDlg::FormKeyPress(int key, const QString &text)
{
    // Escape clears the letters and leaves the key time as it was.
    if (key == Qt::Key_Escape) {
        FirstChars->clear();
        return;
    }
    const QDateTime now = Clock::now();
    QString chars = FirstChars->text();
    if (key == Qt::Key_Backspace) {
        // Backspace shortens the text whatever time has passed, then searches again with the
        // shorter text.
        chars.chop(1);
    } else {
        if (text.isEmpty() || !text.front().isPrint())
            return; // not a character: arrows, function keys, Enter
        // msecsTo gives milliseconds and 86400000 converts them to days. For example, 1000 ms
        // gives 0.0000116 days, which is within TypeAheadInterval, so "T" then "u" makes "Tu".
        // After 2000 ms the value is 0.0000231, so "u" starts a new search.
        const double sinceLast = lastKeyTime_.msecsTo(now) / 86400000.0;
        chars = sinceLast <= TypeAheadInterval ? chars + text : text;
    }
    // The letters are shown even when no cultivar matches them.
    FirstChars->setText(chars);
    // A search is made only on an open table: case-insensitive and matching the start of the name.
    if (dmod_ && dmod_->tbCdata.Active())
        dmod_->tbCdata.Locate(CultivarField::Cultivar, chars, loCaseInsensitive | loPartialKey);
    // Only keys that changed the text restart the interval. Escape and non-character keys return
    // before this line.
    lastKeyTime_ = now;
}

void TCSelectDlg::keyPressEvent(QKeyEvent *event)
{
    // The dialog has no Cancel button: Escape only clears the typed letters.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        // Accepting Escape here keeps QDialog from rejecting, so the dialog stays open.
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TCSelectDlg::done(int result)
{
    // Every way out (OK, double-click, the close button) goes through done, so FormClose runs once
    // on each closing.
    FormClose();
    QDialog::done(result);
}

void TCSelectDlg::FormClose()
{
    // The filter is removed first, so keys stop being caught even if the steps below fail.
    QApplication::instance()->removeEventFilter(this);
    // The list is unfiltered again for the other windows; nothing here may keep the
    // dialog from closing.
    try {
        // Only std::exception is caught. Writing the setting and clearing the filters do not hold
        // up the close.
        SettingsStore().WriteBool(stockOnlySetting, AlleenVoorraadCBox->isChecked());
        if (dmod_)
            dmod_->ClearCultivarFilters();
    } catch (const std::exception &) {
    }
}

} // namespace kv
