/*
 * Runs the main editing window for cultivar records and for the sizes of the current cultivar,
 * with their forcing periods for soil, water and ice forcing. The constructor builds the top bar,
 * the two lists and the tab pages. ConnectDataModule then binds every control to the data module's
 * cultivar source (dsCdata) or size source (dsCsizes), and registers callbacks through which the
 * module sets the count text, refreshes the unit labels and asks whether the window is shown. Each
 * time the window takes the focus from another window, the main-group filter is applied again and
 * pending edits are posted. Closing first posts what is pending and stays open if that fails, then
 * clears the module's filters. Typing in the cultivar list searches by the first letters of the
 * name.
 */
#include "ui/cultivardb/TCdataForm.h"

#include "domain/cultivardb/CodeTables.h"
#include "domain/cultivardb/CultivarFields.h"
#include "domain/cultivardb/TDMod.h"
#include "platform/core/Clock.h"
#include "platform/core/Exceptions.h"
#include "platform/messages/ResourceStrings.h"
#include "platform/ui/Ui.h"
#include "report/forms/TKDcultivarListRepForm.h"
#include "ui/controls/TRadioGroup.h"
#include "ui/cultivardb/TNewCultivarForm.h"
#include "ui/dbcontrols/GridExport.h"
#include "ui/dbcontrols/TDBComboBox.h"
#include "ui/dbcontrols/TDBEdit.h"
#include "ui/dbcontrols/TDBGrid.h"
#include "ui/dbcontrols/TDBIndexComboBox.h"
#include "ui/dbcontrols/TDBMemo.h"
#include "ui/dbcontrols/TDBNavigator.h"
#include "ui/dbcontrols/TDBText.h"
#include "ui/global/TKDInstAlgForm.h"
#include "ui/reports/TFormPreview.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QShortcut>
#include <QSplitter>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>

#include <utility>

namespace kv {

// Set by the first form that is constructed and cleared only by that form's destructor.
TCdataForm *CdataForm = nullptr;

namespace {
const QString sansFamily = QStringLiteral("Liberation Sans");
const QColor clBlue(0, 0, 255);

// A pixel size gives the same text height in pixels whatever the screen's DPI setting. The style
// hint lets Qt pick another sans-serif font when the named family is missing.
QFont pixelFont(int pixels, bool bold = false)
{
    QFont font(sansFamily);
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

// Returns the widget it was given, so creating and naming fit in one expression.
template <typename T> T *named(T *widget, const QString &name)
{
    widget->setObjectName(name);
    return widget;
}

void setTextColor(QWidget *widget, const QColor &color)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, color);
    widget->setPalette(palette);
}

// The glyphs of the two picture buttons, drawn so that they need no image files.
QIcon printerGlyph()
{
    // An 18-pixel square on a transparent background, so the button's own colour shows around the
    // drawing.
    QPixmap pixmap(18, 18);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setPen(QColor(40, 40, 40));
    painter.setBrush(Qt::white);
    painter.drawRect(5, 1, 8, 6);
    painter.setBrush(QColor(160, 160, 160));
    painter.drawRect(1, 7, 16, 7);
    painter.setBrush(Qt::white);
    painter.drawRect(4, 11, 10, 6);
    painter.setPen(QColor(0, 160, 0));
    painter.drawPoint(14, 9);
    return QIcon(pixmap);
}

QIcon settingsGlyph()
{
    QPixmap pixmap(18, 18);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(9, 9);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(70, 70, 90));
    // Eight teeth, each turned by 45 degrees, make one full turn of 360, so the painter ends as it
    // began.
    for (int tooth = 0; tooth < 8; ++tooth) {
        painter.drawRect(QRectF(-1.5, -8.5, 3, 4));
        painter.rotate(45);
    }
    painter.drawEllipse(QPointF(0, 0), 5.5, 5.5);
    painter.setBrush(Qt::white);
    painter.drawEllipse(QPointF(0, 0), 2.2, 2.2);
    return QIcon(pixmap);
}

// A grid column wide enough for its title, at least the given width.
TDBGridColumn fittedColumn(const QFontMetrics &metrics, const QString &field, const QString &title,
                           int width = 64)
{
    // 14 pixels of room around the title. For example, a title 70 pixels wide gives max(64, 84) =
    // 84, and one 40 pixels wide keeps 64.
    return TDBGridColumn(field, title, std::max(width, metrics.horizontalAdvance(title) + 14));
}

bool editing(const TDataSet &dataSet)
{
    return dataSet.State() == TDataSetState::dsEdit || dataSet.State() == TDataSetState::dsInsert;
}

// Does nothing on a closed table or on one that is only browsing, so it can be called at any time.
void postPending(TDataSet &dataSet)
{
    if (dataSet.Active() && editing(dataSet))
        dataSet.Post();
}

// Captions of the four period columns. createMethodPage takes the entry for period n at index n-1.
const QStringList periodColumnTitles = {QStringLiteral("tot 17/12"), QStringLiteral("17/12-24/1"),
                                        QStringLiteral("25/1-24/2"), QStringLiteral("25/2-24/3")};
} // namespace

// The widgets are built before the layouts that hold them. PageControl1 is made before the page
// builders that add tabs to it.
TCdataForm::TCdataForm(TDMod &dmod, QWidget *parent) : QWidget(parent, Qt::Window), dmod_(dmod)
{
    setObjectName(QStringLiteral("CdataForm"));
    setWindowTitle(QStringLiteral("Cultivar Gegevens"));
    setFont(pixelFont(11));

    createTopBar();
    createLists();
    PageControl1 = named(new QTabWidget(this), QStringLiteral("PageControl1"));
    PageControl1->setFixedWidth(PagesWidth);
    createAlgemeenPage();
    createBroeigegevensPage();

    auto *topBar = new QHBoxLayout;
    topBar->setContentsMargins(4, 4, 4, 2);
    topBar->addWidget(HoofdgroepComboBox);
    topBar->addWidget(CountPanel);
    topBar->addStretch(1);
    topBar->addWidget(ProgrammeBtn);
    topBar->addSpacing(8);
    topBar->addWidget(PrintBtn);
    topBar->addWidget(OptionsBtn);
    topBar->addSpacing(8);
    topBar->addWidget(Close_or_CancelButton);

    auto *left = new QWidget(this);
    left->setObjectName(QStringLiteral("LeftPanel"));
    auto *leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    leftLayout->setSpacing(2);
    auto *cultivarBar = new QHBoxLayout;
    cultivarBar->addWidget(DBNavigator1);
    cultivarBar->addWidget(CopyButton);
    cultivarBar->addStretch(1);
    leftLayout->addLayout(cultivarBar);
    leftLayout->addWidget(Splitter1, 1);
    // The lists may narrow only as far as their button bars stay whole.
    left->setMinimumWidth(DBNavigator1->sizeHint().width() + cultivarBar->spacing() + CopyButton->width());

    auto *body = new QHBoxLayout;
    body->setContentsMargins(4, 2, 4, 4);
    body->addWidget(left, 1);
    body->addWidget(PageControl1);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(topBar);
    layout->addLayout(body, 1);

    // With the pages at their fixed width the lists' button bars need more room than the
    // narrowest size of the window's design leaves; the window never gets narrower than
    // what shows every control whole.
    const QSize needed = minimumSizeHint();
    // The minimum is the larger of the design's minimum and what the layout needs. Resize then
    // starts at the design size, but never below that minimum.
    setMinimumSize(std::max(MinimumWidth, needed.width()), std::max(MinimumHeight, needed.height()));
    resize(std::max(DesignWidth, minimumWidth()), std::max(DesignHeight, minimumHeight()));
    // Binding comes after all the widgets exist, because it sets sources on them.
    ConnectDataModule();
    // Activation: the window takes the focus from another window. A message box, a dialog
    // or a drop-down that hands the focus back (most often the error box of a refused
    // post) is no other window: posting the refused edit again would only bring the same
    // box back, without end.
    connect(qApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow *window) {
        // A null window means the focus left the application. The flag is kept, so the next return
        // is judged by the window seen before.
        if (!window)
            return;
        if (window != windowHandle()) {
            // For example, a refused post shows a modal message box, which sets the flag. When the
            // box closes and the focus comes back here, the exchange returns true, clears the flag
            // and skips FormActivate. The next return from an ordinary non-modal window runs it
            // again.
            backFromPassingWindow_ = window->modality() != Qt::NonModal || window->type() == Qt::Popup;
            return;
        }
        if (!std::exchange(backFromPassingWindow_, false) && isVisible())
            runGuarded([this] { FormActivate(); });
    });
    runGuarded([this] { FormCreate(); });
    // Only the first form becomes the global one.
    if (!CdataForm)
        CdataForm = this;
}

TCdataForm::~TCdataForm()
{
    // Both hooks into this form are removed, so neither the module nor TNewCultivarForm calls into
    // a destroyed window.
    dmod_.UnregisterCdataWindow();
    TNewCultivarForm::MainGroupChoice = nullptr;
    if (CdataForm == this)
        CdataForm = nullptr;
}

void TCdataForm::createTopBar()
{
    HoofdgroepComboBox = named(new QComboBox(this), QStringLiteral("HoofdgroepComboBox"));
    HoofdgroepComboBox->setToolTip(QStringLiteral("Selecteer hoofdgroep"));
    HoofdgroepComboBox->addItem(QStringLiteral("Alle"));
    // Item 0 is "Alle", and the remaining indices keep their place in HoofdgroepItems, whose own
    // first item is dropped. The current index is passed unchanged to SetHoofdgroepFilter.
    HoofdgroepComboBox->addItems(HoofdgroepItems().mid(1));
    HoofdgroepComboBox->setCurrentIndex(0);
    HoofdgroepComboBox->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // activated fires only on the user's choice, not on setCurrentIndex, so building the box sets
    // no filter.
    connect(HoofdgroepComboBox, &QComboBox::activated, this,
            [this] { runGuarded([this] { HoofdgroepComboBoxChange(); }); });

    CountPanel = named(new QLabel(this), QStringLiteral("CountPanel"));
    CountPanel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    CountPanel->setAutoFillBackground(true);
    QPalette white = CountPanel->palette();
    white.setColor(QPalette::Window, Qt::white);
    CountPanel->setPalette(white);
    CountPanel->setContentsMargins(4, 0, 4, 0);
    // Leaves room for a count of up to six digits in the sample text, plus 12 pixels.
    CountPanel->setMinimumWidth(
        CountPanel->fontMetrics().horizontalAdvance(QStringLiteral("Totaal 000000 Cultivars")) + 12);

    PrintBtn = named(new QToolButton(this), QStringLiteral("PrintBtn"));
    PrintBtn->setIcon(printerGlyph());
    PrintBtn->setToolTip(QStringLiteral("Print"));
    connect(PrintBtn, &QToolButton::clicked, this, [this] { runGuarded([this] { PrintBtnClick(); }); });
    OptionsBtn = named(new QToolButton(this), QStringLiteral("OptionsBtn"));
    OptionsBtn->setIcon(settingsGlyph());
    OptionsBtn->setToolTip(QStringLiteral("Instellingen"));
    connect(OptionsBtn, &QToolButton::clicked, this, [this] { runGuarded([this] { OptionsBtnClick(); }); });
    ProgrammeBtn =
        named(new QPushButton(QStringLiteral("Broei&programma"), this), QStringLiteral("ProgrammeBtn"));
    ProgrammeBtn->setToolTip(QStringLiteral("Het broeiprogramma van het seizoen"));
    // Like "Sluiten": a click leaves the field being edited as it is.
    ProgrammeBtn->setFocusPolicy(Qt::TabFocus);
    connect(ProgrammeBtn, &QPushButton::clicked, this,
            [this] { runGuarded([this] { ProgrammeBtnClick(); }); });
    Close_or_CancelButton =
        named(new QPushButton(QStringLiteral("&Sluiten"), this), QStringLiteral("Close_or_CancelButton"));
    // The button only closes the window. closeEvent decides whether it really closes.
    connect(Close_or_CancelButton, &QPushButton::clicked, this, &QWidget::close);
    // Like the navigators' buttons, a click acts on the record being edited without first
    // leaving the field: a refused value is reported once, by the action itself.
    Close_or_CancelButton->setFocusPolicy(Qt::TabFocus);
}

void TCdataForm::createLists()
{
    // Both navigators show the same eight buttons, and their hint lists follow this order.
    const QList<TDBNavigator::Button> buttons = {TDBNavigator::Button::First,  TDBNavigator::Button::Prior,
                                                 TDBNavigator::Button::Next,   TDBNavigator::Button::Last,
                                                 TDBNavigator::Button::Insert, TDBNavigator::Button::Delete,
                                                 TDBNavigator::Button::Post,   TDBNavigator::Button::Cancel};
    QFont copyFont(QStringLiteral("Arial"));
    copyFont.setPixelSize(12);
    copyFont.setBold(true);

    DBNavigator1 = named(new TDBNavigator(this), QStringLiteral("DBNavigator1"));
    DBNavigator1->SetVisibleButtons(buttons);
    DBNavigator1->SetHints({QStringLiteral("Eerste cultivar"), QStringLiteral("Vorige cultivar"),
                            QStringLiteral("Volgende cultivar"), QStringLiteral("Laatste cultivar"),
                            QStringLiteral("Voeg cultivar toe"), QStringLiteral("Verwijder cultivar"),
                            QStringLiteral("Verwerk wijziging gegevens"),
                            QStringLiteral("Annuleer wijziging")});
    // The data module asks before a cultivar goes.
    DBNavigator1->SetConfirmDelete(false);
    CopyButton = named(new QPushButton(QStringLiteral("&C"), this), QStringLiteral("CopyButton"));
    CopyButton->setFont(copyFont);
    // Each copy has a key of its own: Alt+C the cultivar (the caption's mnemonic), Alt+Z
    // the size, Alt+G soil to water/ice (Ctrl+Alt+G for every size).
    CopyButton->setToolTip(QStringLiteral("Maak copie van cultivar (Alt+C)"));
    CopyButton->setFixedWidth(28);
    CopyButton->setFocusPolicy(Qt::TabFocus);
    connect(CopyButton, &QPushButton::clicked, this, [this] { runGuarded([this] { CopyButtonClick(); }); });

    Splitter1 = named(new QSplitter(Qt::Vertical, this), QStringLiteral("Splitter1"));
    Splitter1->setChildrenCollapsible(false);
    // The cultivar list is only for browsing and searching. Fields are edited on the pages at the
    // right.
    DBGrid1 = named(new TDBGrid(Splitter1), QStringLiteral("DBGrid1"));
    DBGrid1->SetReadOnly(true);
    DBGrid1->SetRowSelect(true);
    DBGrid1->setToolTip(QStringLiteral("Voor zoeken, type beginletters cultivar"));
    DBGrid1->setMinimumHeight(60);

    SizePanel = named(new QWidget(Splitter1), QStringLiteral("SizePanel"));
    DBNavigator2 = named(new TDBNavigator(SizePanel), QStringLiteral("DBNavigator2"));
    DBNavigator2->SetVisibleButtons(buttons);
    DBNavigator2->SetHints(
        {QStringLiteral("Eerste zift"), QStringLiteral("Vorige zift"), QStringLiteral("Volgende zift"),
         QStringLiteral("Laatste zift"), QStringLiteral("Voeg zift toe"), QStringLiteral("Verwijder zift"),
         QStringLiteral("Verwerk wijziging gegevens"), QStringLiteral("Annuleer wijziging")});
    DBNavigator2->SetConfirmDelete(false);
    // The caption has no mnemonic, so Alt+Z is set as an explicit shortcut.
    Button1 = named(new QPushButton(QStringLiteral("C"), SizePanel), QStringLiteral("Button1"));
    Button1->setFont(copyFont);
    Button1->setShortcut(QKeySequence(Qt::ALT | Qt::Key_Z));
    Button1->setToolTip(QStringLiteral("Maak copie van zift (Alt+Z)"));
    Button1->setFixedWidth(28);
    Button1->setFocusPolicy(Qt::TabFocus);
    connect(Button1, &QPushButton::clicked, this, [this] { runGuarded([this] { Button1Click(); }); });
    // Unlike the cultivar list, the size list stays editable in its cells.
    BroeidataSizesDBGrid = named(new TDBGrid(SizePanel), QStringLiteral("BroeidataSizesDBGrid"));
    BroeidataSizesDBGrid->setMinimumHeight(60);
    auto *sizeBar = new QHBoxLayout;
    sizeBar->addWidget(DBNavigator2);
    sizeBar->addWidget(Button1);
    sizeBar->addStretch(1);
    auto *sizeLayout = new QVBoxLayout(SizePanel);
    sizeLayout->setContentsMargins(0, 2, 0, 0);
    sizeLayout->setSpacing(2);
    sizeLayout->addLayout(sizeBar);
    sizeLayout->addWidget(BroeidataSizesDBGrid, 1);
    Splitter1->setStretchFactor(0, 1);
    Splitter1->setStretchFactor(1, 1);

    // Both lists share one context menu; Ctrl+C works while either has the focus.
    PopupMenu1 = named(new QMenu(this), QStringLiteral("PopupMenu1"));
    KopieernaarClipboard1 = PopupMenu1->addAction(QStringLiteral("Kopieer naar Clipboard"));
    KopieernaarClipboard1->setObjectName(QStringLiteral("KopieernaarClipboard1"));
    KopieernaarClipboard1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_C));
    KopieernaarClipboard1->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(KopieernaarClipboard1, &QAction::triggered, this,
            [this] { runGuarded([this] { KopieernaarClipboard1Click(); }); });
    for (TDBGrid *grid : {DBGrid1, BroeidataSizesDBGrid}) {
        // A shortcut with widget-with-children context works only inside widgets that hold the
        // action, so the action is added to both lists and not only to the menu.
        grid->addAction(KopieernaarClipboard1);
        grid->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(grid, &QWidget::customContextMenuRequested, this,
                [this, grid](const QPoint &at) { PopupMenu1->popup(grid->viewport()->mapToGlobal(at)); });
    }
    // The returned flag tells the grid whether the key was handled here. Delete and Insert come
    // first. Then any key with text and without Ctrl or Alt goes to the type-ahead search, so
    // Shift for capital letters still counts.
    DBGrid1->OnKeyDown = [this](QKeyEvent *event) {
        bool taken = false;
        runGuarded([&] {
            taken = ListKeyDown(DBGrid1, event);
            if (!taken && !event->text().isEmpty() &&
                !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
                DBGrid1KeyPress(event->text());
                taken = true;
            }
        });
        return taken;
    };
    BroeidataSizesDBGrid->OnKeyDown = [this](QKeyEvent *event) {
        bool taken = false;
        // The size list has no type-ahead. Only Delete and Insert are handled here.
        runGuarded([&] { taken = ListKeyDown(BroeidataSizesDBGrid, event); });
        return taken;
    };
}

void TCdataForm::createAlgemeenPage()
{
    AlgemeenTSheet = named(new QWidget(PageControl1), QStringLiteral("AlgemeenTSheet"));
    AlleZiftenLabel =
        named(new QLabel(QStringLiteral("(alle ziften)"), AlgemeenTSheet), QStringLiteral("AlleZiftenLabel"));
    setTextColor(AlleZiftenLabel, clBlue);

    // Caption in column 0 and field in column 1. The buddy links the caption to its field.
    auto labelled = [](QGridLayout *grid, int row, const QString &caption, QWidget *field, QWidget *parent) {
        auto *label = new QLabel(caption, parent);
        label->setBuddy(field);
        grid->addWidget(label, row, 0);
        grid->addWidget(field, row, 1);
    };

    BollenGBox = named(new QGroupBox(QStringLiteral("Bollen"), AlgemeenTSheet), QStringLiteral("BollenGBox"));
    BolArtikelcodeDBEdit = named(new TDBEdit(BollenGBox), QStringLiteral("BolArtikelcodeDBEdit"));
    HoofdGroepDBIndexComboBox =
        named(new TDBIndexComboBox(BollenGBox), QStringLiteral("HoofdGroepDBIndexComboBox"));
    // The full list, including the first item that the top bar drops. SetNullValue(0) later shows
    // an empty code as that first item.
    HoofdGroepDBIndexComboBox->SetItems(HoofdgroepItems());
    CertifNrDBEdit = named(new TDBEdit(BollenGBox), QStringLiteral("CertifNrDBEdit"));
    KlasseDBComboBox = named(new TDBComboBox(BollenGBox), QStringLiteral("KlasseDBComboBox"));
    KlasseDBComboBox->SetItems({QStringLiteral("ALG"), QStringLiteral("ST"), QStringLiteral("I"),
                                QStringLiteral("I Japan"), QStringLiteral("II"), QStringLiteral("T"),
                                QStringLiteral("Telgoed"), QStringLiteral("SEL"), QStringLiteral("S"),
                                QStringLiteral("SE"), QStringLiteral("EE"), QStringLiteral("E")});
    CountryDBComboBox = named(new TDBComboBox(BollenGBox), QStringLiteral("CountryDBComboBox"));
    CountryDBComboBox->SetItems({QStringLiteral("B"), QStringLiteral("DK"), QStringLiteral("D"),
                                 QStringLiteral("E"), QStringLiteral("F"), QStringLiteral("NL"),
                                 QStringLiteral("S"), QStringLiteral("UK"), QStringLiteral("USA")});
    auto *bollen = new QGridLayout(BollenGBox);
    bollen->setContentsMargins(6, 4, 6, 6);
    bollen->setVerticalSpacing(3);
    labelled(bollen, 0, QStringLiteral("Artikelcode"), BolArtikelcodeDBEdit, BollenGBox);
    labelled(bollen, 1, QStringLiteral("Hoofdgroep"), HoofdGroepDBIndexComboBox, BollenGBox);
    labelled(bollen, 2, QStringLiteral("Certificaatnr"), CertifNrDBEdit, BollenGBox);
    labelled(bollen, 3, QStringLiteral("Klasse"), KlasseDBComboBox, BollenGBox);
    labelled(bollen, 4, QStringLiteral("Land van herkomst"), CountryDBComboBox, BollenGBox);
    bollen->setColumnStretch(1, 1);

    BloemenGBox =
        named(new QGroupBox(QStringLiteral("Bloemen"), AlgemeenTSheet), QStringLiteral("BloemenGBox"));
    ArtikelcodeDBEdit = named(new TDBEdit(BloemenGBox), QStringLiteral("ArtikelcodeDBEdit"));
    ProductTypeDBIndexComboBox =
        named(new TDBIndexComboBox(BloemenGBox), QStringLiteral("ProductTypeDBIndexComboBox"));
    ProductTypeDBIndexComboBox->SetItems(ProductTypeItems());
    KleurDBEdit = named(new TDBEdit(BloemenGBox), QStringLiteral("KleurDBEdit"));
    BladDBEdit = named(new TDBEdit(BloemenGBox), QStringLiteral("BladDBEdit"));
    BladDBEdit->setToolTip(QStringLiteral("(n)iet, (v)eel of (w)einig"));
    BladDBEdit->setMaxLength(1);
    // One character only, in a box as wide as "WW" plus 14 pixels.
    BladDBEdit->setFixedWidth(BladDBEdit->fontMetrics().horizontalAdvance(QStringLiteral("WW")) + 14);
    auto *bloemen = new QGridLayout(BloemenGBox);
    bloemen->setContentsMargins(6, 4, 6, 6);
    bloemen->setVerticalSpacing(3);
    labelled(bloemen, 0, QStringLiteral("Artikelcode"), ArtikelcodeDBEdit, BloemenGBox);
    labelled(bloemen, 1, QStringLiteral("ProductType"), ProductTypeDBIndexComboBox, BloemenGBox);
    labelled(bloemen, 2, QStringLiteral("Kleur"), KleurDBEdit, BloemenGBox);
    auto *bladLabel = new QLabel(QStringLiteral("Blad"), BloemenGBox);
    bladLabel->setToolTip(QStringLiteral("(n)iet, (v)eel of (w)einig"));
    bladLabel->setBuddy(BladDBEdit);
    bloemen->addWidget(bladLabel, 3, 0);
    bloemen->addWidget(BladDBEdit, 3, 1, Qt::AlignLeft);
    bloemen->setColumnStretch(1, 1);
    // The empty stretching fifth row keeps the four field rows at the top of the group.
    bloemen->setRowStretch(4, 1);

    StatusLabel = named(new QLabel(QStringLiteral("Status"), AlgemeenTSheet), QStringLiteral("StatusLabel"));
    setTextColor(StatusLabel, clBlue);
    StatusDBText = named(new TDBText(AlgemeenTSheet), QStringLiteral("StatusDBText"));
    StatusDBText->setAutoFillBackground(true);
    QPalette blueOnWhite = StatusDBText->palette();
    blueOnWhite.setColor(QPalette::Window, Qt::white);
    blueOnWhite.setColor(QPalette::WindowText, clBlue);
    StatusDBText->setPalette(blueOnWhite);
    StatusDBText->setMinimumWidth(
        StatusDBText->fontMetrics().horizontalAdvance(QStringLiteral("Toeg.\\Aangep.WW")));

    OpmerkingenGBox = named(new QGroupBox(QStringLiteral("Opmerkingen"), AlgemeenTSheet),
                            QStringLiteral("OpmerkingenGBox"));
    RemarksDBMemo = named(new TDBMemo(OpmerkingenGBox), QStringLiteral("RemarksDBMemo"));
    auto *remarks = new QVBoxLayout(OpmerkingenGBox);
    remarks->setContentsMargins(4, 2, 4, 4);
    remarks->addWidget(RemarksDBMemo);

    auto *groups = new QHBoxLayout;
    groups->addWidget(BollenGBox, 1);
    groups->addWidget(BloemenGBox, 1);
    auto *status = new QHBoxLayout;
    status->addWidget(StatusLabel);
    status->addWidget(StatusDBText);
    status->addStretch(1);
    auto *page = new QVBoxLayout(AlgemeenTSheet);
    page->setContentsMargins(4, 2, 4, 4);
    page->setSpacing(3);
    page->addWidget(AlleZiftenLabel, 0, Qt::AlignRight);
    page->addLayout(groups);
    page->addLayout(status);
    page->addWidget(OpmerkingenGBox, 1);
    PageControl1->addTab(AlgemeenTSheet, QStringLiteral("Algemeen"));
}

// Field names are the base name plus the method's suffix. For example, period 2 with "_w" binds
// "Dk_p2_w" and "Kd_p2_w". The ice page binds only Dk_p_ice and Kd_p_ice, in column 4. Only the
// data fields are set here. The data source follows in ConnectDataModule. MethodPageControl must
// already exist, as it parents the sheet.
TCdataForm::MethodPage TCdataForm::createMethodPage(const QString &name, const QString &suffix, bool iceOnly)
{
    MethodPage method;
    method.sheet = named(new QWidget(MethodPageControl), name + QStringLiteral("TSheet"));
    auto *group =
        named(new QGroupBox(QStringLiteral("Perioden"), method.sheet), name + QStringLiteral("PeriodenGBox"));
    auto *grid = new QGridLayout(group);
    grid->setContentsMargins(6, 4, 6, 6);
    grid->setHorizontalSpacing(4);
    grid->setVerticalSpacing(3);

    auto edit = [&](const QString &field) {
        auto *box = named(new TDBEdit(group), field + QStringLiteral("DBEdit"));
        box->SetDataField(field);
        box->setAlignment(Qt::AlignRight);
        box->setMinimumWidth(40);
        return box;
    };
    method.tussenLabel =
        named(new QLabel(QStringLiteral("Weken 20oC na G"), group), name + QStringLiteral("TussenLabel"));
    method.dnaG20 = edit(CultivarField::DnaG20 + suffix);
    grid->addWidget(method.tussenLabel, 0, 0);
    grid->addWidget(method.dnaG20, 0, 1);

    auto *header = new QLabel(QStringLiteral("Periode van inhalen"), group);
    header->setAlignment(Qt::AlignCenter);
    // The header spans the four period columns, 1 to 4.
    grid->addWidget(header, 1, 1, 1, 4);
    method.koudeLabel =
        named(new QLabel(QStringLiteral("Weken Koude:"), group), name + QStringLiteral("KoudeLabel"));
    auto *kasLabel = new QLabel(QStringLiteral("Kasdagen:"), group);
    grid->addWidget(method.koudeLabel, 3, 0);
    grid->addWidget(kasLabel, 4, 0);
    if (iceOnly) {
        // Ice tulips have one period, in the place of the fourth column.
        auto *caption = new QLabel(QStringLiteral("IJstulpen"), group);
        caption->setAlignment(Qt::AlignCenter);
        grid->addWidget(caption, 2, 4);
        method.koude << edit(CultivarField::Dk_p_ice);
        method.kas << edit(CultivarField::Kd_p_ice);
        grid->addWidget(method.koude.first(), 3, 4);
        grid->addWidget(method.kas.first(), 4, 4);
    } else {
        for (int period = 1; period <= 4; ++period) {
            auto *caption = new QLabel(periodColumnTitles.at(period - 1), group);
            caption->setAlignment(Qt::AlignCenter);
            grid->addWidget(caption, 2, period);
            method.koude << edit(QStringLiteral("Dk_p%1").arg(period) + suffix);
            method.kas << edit(QStringLiteral("Kd_p%1").arg(period) + suffix);
            grid->addWidget(method.koude.last(), 3, period);
            grid->addWidget(method.kas.last(), 4, period);
        }
    }
    // Columns 1-4 stretch even on the ice page, so its single pair of fields sits where the fourth
    // period sits on the other pages.
    for (int column = 1; column <= 4; ++column)
        grid->setColumnStretch(column, 1);
    // Tab goes from the period after the G-stage along the cold fields, then along the
    // greenhouse days, left to right.
    QWidget *previous = method.dnaG20;
    // For the soil page the order is DnaG20, Dk_p1 to Dk_p4, then Kd_p1 to Kd_p4.
    for (TDBEdit *box : method.koude + method.kas) {
        QWidget::setTabOrder(previous, box);
        previous = box;
    }
    auto *page = new QVBoxLayout(method.sheet);
    page->setContentsMargins(4, 4, 4, 4);
    page->addWidget(group);
    page->addStretch(1);
    return method;
}

void TCdataForm::createBroeigegevensPage()
{
    // MethodPageControl is created before createMethodPage runs, because each method sheet is
    // parented to it.
    BroeigegevensTSheet = named(new QWidget(PageControl1), QStringLiteral("BroeigegevensTSheet"));
    SizeDBText = named(new TDBText(BroeigegevensTSheet), QStringLiteral("SizeDBText"));
    setTextColor(SizeDBText, clBlue);
    PageControl2 = named(new QTabWidget(BroeigegevensTSheet), QStringLiteral("PageControl2"));
    PeriodeTSheet = named(new QWidget(PageControl2), QStringLiteral("PeriodeTSheet"));
    MethodPageControl = named(new QTabWidget(PeriodeTSheet), QStringLiteral("MethodPageControl"));
    KopieerGrondnaarwaterBtn =
        named(new QPushButton(QStringLiteral("Copie &grond->water/ijs"), MethodPageControl),
              QStringLiteral("KopieerGrondnaarwaterBtn"));
    KopieerGrondnaarwaterBtn->setToolTip(
        QStringLiteral("Kopieer de grondbroeigegevens naar de water/ijsbroeigegevens; "
                       "houdt Ctrl toets ingedruk voor kopieeren van alle records"));
    // The copy runs on the mouse press itself or on its keys (Alt+G, with Ctrl for every
    // size), never on a click: the button takes no focus, Space and Enter do not reach it.
    KopieerGrondnaarwaterBtn->setFocusPolicy(Qt::NoFocus);
    // Routes the button's mouse presses and its caption shortcut to eventFilter.
    KopieerGrondnaarwaterBtn->installEventFilter(this);
    // The shortcut's parent is the button, so it fires while the button's window is active.
    auto *copyAllKey = new QShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_G), KopieerGrondnaarwaterBtn);
    connect(copyAllKey, &QShortcut::activated, this,
            [this] { runGuarded([this] { KopieerGrondnaarwaterBtnMouseDown(Qt::ControlModifier); }); });
    // The button sits in the method tabs' top-right corner, so it stays visible on all three
    // method pages.
    MethodPageControl->setCornerWidget(KopieerGrondnaarwaterBtn, Qt::TopRightCorner);

    // Suffixes "", "_w" and "_ice" pick the field set of each method. Only the ice page has the
    // single period.
    Grond = createMethodPage(QStringLiteral("Grond"), QString(), false);
    Water = createMethodPage(QStringLiteral("Water"), QStringLiteral("_w"), false);
    IJs = createMethodPage(QStringLiteral("IJs"), QStringLiteral("_ice"), true);
    MethodPageControl->addTab(Grond.sheet, QStringLiteral("Grondbroei"));
    MethodPageControl->addTab(Water.sheet, QStringLiteral("Waterbroei"));
    const int ice = MethodPageControl->addTab(IJs.sheet, QStringLiteral("IJs"));
    MethodPageControl->setTabToolTip(ice, QStringLiteral("IJstulpen"));

    SizeStatusDBText = named(new TDBText(PeriodeTSheet), QStringLiteral("SizeStatusDBText"));
    setTextColor(SizeStatusDBText, clBlue);
    auto *periode = new QVBoxLayout(PeriodeTSheet);
    periode->setContentsMargins(4, 4, 4, 4);
    periode->addWidget(MethodPageControl);
    periode->addWidget(SizeStatusDBText);
    periode->addStretch(1);
    PageControl2->addTab(PeriodeTSheet, QStringLiteral("Periode/Schemageg."));

    auto *page = new QVBoxLayout(BroeigegevensTSheet);
    page->setContentsMargins(4, 2, 4, 4);
    page->setSpacing(2);
    page->addWidget(SizeDBText, 0, Qt::AlignRight);
    page->addWidget(PageControl2, 1);
    PageControl1->addTab(BroeigegevensTSheet, QStringLiteral("Broeigegevens"));
}

void TCdataForm::ConnectDataModule()
{
    DBNavigator1->SetDataSource(&dmod_.dsCdata);
    DBGrid1->SetDataSource(&dmod_.dsCdata);
    // The header font measures the titles, because the titles are drawn in it.
    const QFontMetrics metrics = DBGrid1->horizontalHeader()->fontMetrics();
    DBGrid1->SetColumns(
        {TDBGridColumn(CultivarField::Cultivar, CultivarField::Cultivar, 110),
         fittedColumn(metrics, CultivarField::Source, QStringLiteral("Herkomst")),
         fittedColumn(metrics, CultivarField::Hoofdgroep, QStringLiteral("Hoofdgroep"), 90),
         fittedColumn(metrics, CultivarField::BolArtikelcode, QStringLiteral("Artikelcode bollen")),
         fittedColumn(metrics, CultivarField::CertifNr, QStringLiteral("CertifNr")),
         fittedColumn(metrics, CultivarField::Artikelcode, QStringLiteral("Artikelcode bloemen")),
         fittedColumn(metrics, CultivarField::ProductType, QStringLiteral("Producttype bloemen"))});

    DBNavigator2->SetDataSource(&dmod_.dsCsizes);
    BroeidataSizesDBGrid->SetDataSource(&dmod_.dsCsizes);
    TDBGridColumn size(QStringLiteral("SizeLU"), QStringLiteral("Zift"), 60);
    // The size column opens a drop-down of up to 14 rows.
    size.dropDownRows = 14;
    BroeidataSizesDBGrid->SetColumns(
        {size, TDBGridColumn(CultivarField::Status, CultivarField::Status, 100)});

    // Cultivar text fields, bound by name to dsCdata.
    const struct {
        TDBEdit *edit;
        const char *field;
    } cultivarEdits[] = {{BolArtikelcodeDBEdit, "BolArtikelcode"},
                         {CertifNrDBEdit, "CertifNr"},
                         {ArtikelcodeDBEdit, "Artikelcode"},
                         {KleurDBEdit, "Kleur"},
                         {BladDBEdit, "Blad"}};
    for (const auto &bound : cultivarEdits) {
        bound.edit->SetDataSource(&dmod_.dsCdata);
        bound.edit->SetDataField(QString::fromLatin1(bound.field));
    }
    HoofdGroepDBIndexComboBox->SetDataSource(&dmod_.dsCdata);
    HoofdGroepDBIndexComboBox->SetDataField(CultivarField::Hoofdgroep);
    // An empty code reads as "(algemeen)", as the lists show it.
    HoofdGroepDBIndexComboBox->SetNullValue(0);
    // Product type uses the same null reading as the main group: an empty value shows item 0.
    ProductTypeDBIndexComboBox->SetNullValue(0);
    ProductTypeDBIndexComboBox->SetDataSource(&dmod_.dsCdata);
    ProductTypeDBIndexComboBox->SetDataField(CultivarField::ProductType);
    KlasseDBComboBox->SetDataSource(&dmod_.dsCdata);
    KlasseDBComboBox->SetDataField(CultivarField::Klasse);
    CountryDBComboBox->SetDataSource(&dmod_.dsCdata);
    CountryDBComboBox->SetDataField(CultivarField::Country_of_Origin);
    StatusDBText->SetDataSource(&dmod_.dsCdata);
    StatusDBText->SetDataField(CultivarField::Status);
    RemarksDBMemo->SetDataSource(&dmod_.dsCdata);
    RemarksDBMemo->SetDataField(CultivarField::Remarks);

    SizeDBText->SetDataSource(&dmod_.dsCsizes);
    SizeDBText->SetDataField(CultivarField::Size);
    SizeStatusDBText->SetDataSource(&dmod_.dsCsizes);
    SizeStatusDBText->SetDataField(CultivarField::Status);
    // Every period field of the three pages reads from the size source. Their field names were set
    // in createMethodPage.
    for (const MethodPage *method : {&Grond, &Water, &IJs})
        for (TDBEdit *edit : QList<TDBEdit *>{method->dnaG20} + method->koude + method->kas)
            edit->SetDataSource(&dmod_.dsCsizes);

    // Three callbacks: set the count text; after a settings change, refresh the unit labels and,
    // only while shown, repeat the show steps; report whether the window is shown. The destructor
    // removes them with UnregisterCdataWindow.
    dmod_.RegisterCdataWindow({[this](const QString &text) { SetCountText(text); },
                               [this] {
                                   SetPeriodUnitLabels();
                                   if (isVisible())
                                       FormShow();
                               },
                               [this] { return isVisible(); }});
    // TNewCultivarForm reads the top bar's main-group index through this hook, until the
    // destructor clears it.
    TNewCultivarForm::MainGroupChoice = [this] { return MainGroupChoice(); };
}

void TCdataForm::FormCreate()
{
    // Opens on the general page, the period tab and the soil method.
    SetPeriodUnitLabels();
    PageControl1->setCurrentWidget(AlgemeenTSheet);
    PageControl2->setCurrentWidget(PeriodeTSheet);
    MethodPageControl->setCurrentWidget(Grond.sheet);
}

// ---------------------------------------------------------------- operations

void TCdataForm::SetPeriodUnitLabels()
{
    for (const MethodPage *method : {&Grond, &Water, &IJs}) {
        // All three method pages get the same labels from the module, so a unit change reaches
        // each of them.
        method->tussenLabel->setText(dmod_.TussenLabelText());
        method->koudeLabel->setText(dmod_.KoudeLabelText());
    }
}

void TCdataForm::SetGeneralSettingsDialog(TKDInstAlgForm *dialog)
{
    // May stay null. FormShow then skips the currency step.
    generalSettings_ = dialog;
}

void TCdataForm::SetCountText(const QString &text)
{
    CountPanel->setText(text);
}

int TCdataForm::MainGroupChoice() const
{
    // 0 means "Alle". Any other index is the main group at that place in HoofdgroepItems.
    return HoofdgroepComboBox->currentIndex();
}

// ---------------------------------------------------------------- show, activate, close

void TCdataForm::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Only shows made by the program, not window-system re-shows, run FormShow.
    if (!event->spontaneous())
        runGuarded([this] { FormShow(); });
}

void TCdataForm::FormShow()
{
    if (generalSettings_)
        generalSettings_->ApplyStandardCurrency();
    // Changes that other users stored show; a pending edit is written first.
    for (TTable *table : {&dmod_.tbCdata, &dmod_.tbCsizes}) {
        // Posting comes before Refresh for each table, cultivars first and then sizes.
        postPending(*table);
        if (table->Active())
            table->Refresh();
    }
    if (isMinimized())
        showNormal();
    // The count is refreshed after the tables are re-read, so it reflects their new contents.
    dmod_.RefreshCultivarCount();
    // Each show starts a new search with a fresh key time.
    searchText_.clear();
    lastKeyTime_ = Clock::now();
}

void TCdataForm::FormActivate()
{
    // Another window (the selection dialog) may have reset the filters meanwhile.
    dmod_.SetHoofdgroepFilter(MainGroupChoice());
    // Posting order here: tbCstdOogst, tbCsizes, then tbCdata.
    postPending(dmod_.tbCstdOogst);
    postPending(dmod_.tbCsizes);
    postPending(dmod_.tbCdata);
    // The selection dialog may have switched on the stock-only filter. This window always shows
    // the records whatever their stock.
    dmod_.StockOnlyFilter = false;
    dmod_.ApplyCultivarFilter();
}

void TCdataForm::closeEvent(QCloseEvent *event)
{
    // A hidden window closes without posting anything.
    if (!isVisible()) {
        event->accept();
        return;
    }
    // If the pending edits cannot be written, the close is refused and the window stays open with
    // its edit.
    if (!FormCloseQuery()) {
        event->ignore();
        return;
    }
    event->accept();
    // FormClose runs only once the close is accepted.
    FormClose();
}

bool TCdataForm::FormCloseQuery()
{
    // written is set only after all three posts return without an exception. Otherwise it stays
    // false.
    bool written = false;
    runGuarded([&] {
        postPending(dmod_.tbCdata);
        postPending(dmod_.tbCsizes);
        postPending(dmod_.tbCstdOogst);
        written = true;
    });
    return written;
}

void TCdataForm::FormClose()
{
    // Every other window sees all cultivars again; the choice stays for the next time.
    // Resetting the filter posts what is still pending, so a refusal must reach the grower.
    runGuarded([this] { dmod_.ClearCultivarFilters(); });
}

// ---------------------------------------------------------------- lists

void TCdataForm::HoofdgroepComboBoxChange()
{
    // Applies the chosen main group at once. FormActivate applies it again on each activation.
    dmod_.SetHoofdgroepFilter(MainGroupChoice());
}

void TCdataForm::DBGrid1KeyPress(const QString &text)
{
    const QDateTime now = Clock::now();
    // msecsTo gives milliseconds and 86400000 converts them to days, the unit of
    // TypeAheadInterval. For example, "k" then "a" 800 ms apart (0.0000093 days) makes "ka". After
    // 1500 ms (0.0000174 days) "a" starts a new search.
    const double sinceLast = lastKeyTime_.msecsTo(now) / 86400000.0;
    // Unlike the selection dialog, the search text is not shown anywhere.
    searchText_ = sinceLast <= TypeAheadInterval ? searchText_ + text : text;
    // The search is case-insensitive and matches the start of the name.
    if (dmod_.tbCdata.Active())
        dmod_.tbCdata.Locate(CultivarField::Cultivar, searchText_, loCaseInsensitive | loPartialKey);
    lastKeyTime_ = now;
}

bool TCdataForm::ListKeyDown(TDBGrid *grid, QKeyEvent *event)
{
    // While a cell editor is open the keys are the editor's.
    if (grid->EditorActive() || (event->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
        return false;
    TDataSet *dataSet = grid->DataSet();
    // A grid with no open data set leaves the key to the grid.
    if (!dataSet || !dataSet->Active())
        return false;
    if (event->key() == Qt::Key_Delete) {
        dataSet->Delete();
        return true;
    }
    if (event->key() == Qt::Key_Insert) {
        dataSet->Insert();
        return true;
    }
    return false;
}

bool TCdataForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == KopieerGrondnaarwaterBtn && event->type() == QEvent::MouseButtonPress) {
        const auto modifiers = static_cast<QMouseEvent *>(event)->modifiers();
        runGuarded([this, modifiers] { KopieerGrondnaarwaterBtnMouseDown(modifiers); });
        // The press is consumed: the button never receives it and so never emits clicked. The Ctrl
        // held at the moment of the press chooses every size.
        return true;
    }
    if (watched == KopieerGrondnaarwaterBtn && event->type() == QEvent::Shortcut) {
        // The caption's Alt+G: the current size only.
        runGuarded([this] { KopieerGrondnaarwaterBtnMouseDown(Qt::NoModifier); });
        // The shortcut is consumed too, so the button's own mnemonic handling never runs.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// ---------------------------------------------------------------- buttons

void TCdataForm::CopyButtonClick()
{
    CopyCultivar();
}

void TCdataForm::Button1Click()
{
    CopySizeRecord();
}

void TCdataForm::KopieerGrondnaarwaterBtnMouseDown(Qt::KeyboardModifiers modifiers)
{
    // The cultivar list takes the keyboard afterwards, also after an error or Cancel.
    struct FocusList {
        TDBGrid *list;
        // The destructor runs when the function returns and also when an exception leaves it.
        ~FocusList() { list->setFocus(); }
    } focusList{DBGrid1};
    if (!(modifiers & Qt::ControlModifier)) {
        CopySoilToWaterIce();
        return;
    }
    // Copying every size needs confirmation. Anything other than OK copies nothing.
    const ModalResult answer =
        Ui::instance().messageDlg(LoadResString(QStringLiteral("SConfirmCopySoilAll")),
                                  MsgDlgType::Confirmation, MsgDlgBtn::OK | MsgDlgBtn::Cancel);
    if (answer == ModalResult::OK)
        CopySoilToWaterIceAll();
}

void TCdataForm::KopieernaarClipboard1Click()
{
    // The whole window is disabled while the export runs.
    setEnabled(false);
    auto enableAgain = [this] {
        setEnabled(true);
        raise();
        activateWindow();
    };
    try {
        ExportCultivarListToClipboard();
    } catch (...) {
        enableAgain();
        throw;
    }
    enableAgain();
}

void TCdataForm::PrintBtnClick()
{
    PrintCultivarList();
}

void TCdataForm::ProgrammeBtnClick()
{
    // With no opener set, the button does nothing.
    if (programmeOpener_)
        programmeOpener_();
}

void TCdataForm::OptionsBtnClick()
{
    // The module runs the dialog, applies the units and calls back for the labels and
    // the show steps.
    dmod_.EditCultivarDataSettings();
}

// ---------------------------------------------------------------- module operations

void TCdataForm::CopyCultivar()
{
    dmod_.CopyCultivar();
}

void TCdataForm::CopySizeRecord()
{
    dmod_.CopySizeRecord();
}

void TCdataForm::CopySoilToWaterIce()
{
    dmod_.CopySoilToWaterIce();
}

void TCdataForm::CopySoilToWaterIceAll()
{
    dmod_.CopySoilToWaterIceAll();
}

void TCdataForm::ExportCultivarListToClipboard()
{
    // Always the cultivar list, whichever list the menu was opened on.
    CopyDBGridToClipboard(DBGrid1);
}

void TCdataForm::PrintCultivarList()
{
    // The help button of the preview is hidden only when the preview host is a TFormPreview.
    if (auto *preview = dynamic_cast<TFormPreview *>(TPreviewHost::Instance()))
        preview->SetHelpVisible(false);
    // Shows the report in the preview window until that is closed.
    TKDcultivarListRepForm::PrintCultivarList(dmod_);
    // The table must be open before the cultivar list is moved back to its first record.
    if (dmod_.tbCdata.Active())
        dmod_.tbCdata.First();
}

} // namespace kv
