/*
 * Runs the print preview window for one report at a time: ShowPreview attaches a page store and
 * the window follows it through the store's signals, jumping to page 1 when the first pages arrive
 * and enabling print and PDF output once the store is finished. The zoom box, the zoom buttons and
 * TPreviewControl share the zoom; zoomItemApplied_ records which box item the pages actually show.
 * Printing and printer set-up work on the program-wide printer, whose set-up is restored
 * afterwards, while the report's own paper lives in reportLayout_. Closing detaches the store and
 * releases it. Every handler runs through handle, so each click is guarded alike.
 */
#include "ui/reports/TFormPreview.h"

#include "platform/messages/ResourceStrings.h"
#include "platform/ui/Ui.h"
#include "report/engine/PageOutput.h"
#include "report/engine/TPageStore.h"
#include "ui/printing/PrintIcons.h"
#include "ui/printing/ProgramPrinter.h"
#include "ui/reports/TPreviewControl.h"
#include "ui/reports/ZoomSteps.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPrinter>
#include <QPushButton>
#include <QShortcut>
#include <QShowEvent>
#include <QStatusBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace kv {

namespace {
// Items of the zoom box after the six fixed factors.
constexpr int WholePageItem = 6;
// Item 7 follows item 6; FormShow sets the box to this item on every program-made show.
constexpr int PageWidthItem = 7;
} // namespace

// The widgets are built before any connect, so no handler can run against a half-made window; the
// update calls at the end set the buttons for an empty preview.
TFormPreview::TFormPreview(QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("FormPreview"));
    setWindowTitle(QStringLiteral("Printvoorbeeld"));
    auto *central = new QWidget(this);
    setCentralWidget(central);

    auto *toolBar = new QFrame(central);
    toolBar->setObjectName(QStringLiteral("ToolBar"));
    toolBar->setFrameShape(QFrame::Panel);
    toolBar->setFrameShadow(QFrame::Raised);
    toolBar->setFixedHeight(40);

    SBPrevious =
        toolButton(QStringLiteral("SBPrevious"), QStringLiteral("Vorige pagina"), PreviousPageIcon());
    SBNext = toolButton(QStringLiteral("SBNext"), QStringLiteral("Volgende pagina"), NextPageIcon());
    SBMinZoom = toolButton(QStringLiteral("SBMinZoom"), QStringLiteral("Verkleinen"), ZoomOutIcon());
    SBPlusZoom = toolButton(QStringLiteral("SBPlusZoom"), QStringLiteral("Vergroten"), ZoomInIcon());
    SBZoomWholePage = toolButton(QStringLiteral("SBZoomWholePage"),
                                 QStringLiteral("Vergroten tot hele pagina"), ZoomWholePageIcon());
    SBZoomPageWidth = toolButton(QStringLiteral("SBZoomPageWidth"),
                                 QStringLiteral("Vergroten tot pagina breedte"), ZoomPageWidthIcon());
    ComboBoxZoom = new QComboBox(toolBar);
    ComboBoxZoom->setObjectName(QStringLiteral("ComboBoxZoom"));
    ComboBoxZoom->setToolTip(QStringLiteral("Vergroting"));
    for (int factor : PreviewZoomFactors)
        ComboBoxZoom->addItem(QStringLiteral("%1%").arg(factor));
    ComboBoxZoom->addItem(QStringLiteral("Hele pagina"));
    ComboBoxZoom->addItem(QStringLiteral("Pagina breedte"));
    SBSavePdf =
        toolButton(QStringLiteral("SBSavePdf"), QStringLiteral("Rapport opslaan als PDF-bestand"), PdfIcon());
    SBSavePdf->setText(QStringLiteral("Opslaan als PDF"));
    SBSavePdf->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    SBSavePdf->setFixedSize(SBSavePdf->sizeHint().width() + 6, 30);
    SBPrintSetup = toolButton(QStringLiteral("SBPrintSetup"), QStringLiteral("Printer instellingen"),
                              PrinterSetupIcon());
    SBPrint = toolButton(QStringLiteral("SBPrint"), QStringLiteral("Rapport afdrukken"), PrinterIcon());
    HelpBtn = new QPushButton(QStringLiteral("&Help"), toolBar);
    HelpBtn->setObjectName(QStringLiteral("HelpBtn"));
    HelpBtn->setToolTip(QStringLiteral("Vraag om help"));
    // SetHelpVisible can bring it back.
    HelpBtn->hide(); // no help is shipped
    CloseBtn = new QPushButton(QStringLiteral("&Sluiten"), toolBar);
    CloseBtn->setObjectName(QStringLiteral("CloseBtn"));
    CloseBtn->setToolTip(QStringLiteral("Afsluiten printvoorbeeld"));

    auto *tools = new QHBoxLayout(toolBar);
    tools->setContentsMargins(4, 4, 4, 4);
    tools->setSpacing(2);
    for (QToolButton *b : {SBPrevious, SBNext, SBMinZoom, SBPlusZoom, SBZoomWholePage, SBZoomPageWidth})
        tools->addWidget(b);
    tools->addSpacing(4);
    tools->addWidget(ComboBoxZoom);
    tools->addStretch(1);
    for (QWidget *w : std::initializer_list<QWidget *>{SBSavePdf, SBPrintSetup, SBPrint, HelpBtn, CloseBtn})
        tools->addWidget(w);

    QRPreview = new TPreviewControl(central);
    auto *layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(toolBar);
    layout->addWidget(QRPreview, 1);

    StatusText = new QLabel(this);
    StatusText->setObjectName(QStringLiteral("StatusText"));
    statusBar()->addWidget(StatusText, 1);
    statusBar()->setSizeGripEnabled(true);

    // The window sees Page Up and Page Down before its controls do.
    auto *pageUp = new QShortcut(QKeySequence(Qt::Key_PageUp), this);
    // Shortcuts fire even while the matching tool button is disabled, so SBPreviousClick and
    // SBNextClick check the page bounds themselves.
    auto *pageDown = new QShortcut(QKeySequence(Qt::Key_PageDown), this);
    connect(pageUp, &QShortcut::activated, this, [this] { handle([this] { SBPreviousClick(); }); });
    connect(pageDown, &QShortcut::activated, this, [this] { handle([this] { SBNextClick(); }); });

    connect(SBPrevious, &QToolButton::clicked, this, [this] { handle([this] { SBPreviousClick(); }); });
    connect(SBNext, &QToolButton::clicked, this, [this] { handle([this] { SBNextClick(); }); });
    connect(SBMinZoom, &QToolButton::clicked, this, [this] { handle([this] { SBMinZoomClick(); }); });
    connect(SBPlusZoom, &QToolButton::clicked, this, [this] { handle([this] { SBPlusZoomClick(); }); });
    connect(SBZoomWholePage, &QToolButton::clicked, this,
            [this] { handle([this] { SBZoomWholePageClick(); }); });
    connect(SBZoomPageWidth, &QToolButton::clicked, this,
            [this] { handle([this] { SBZoomPageWidthClick(); }); });
    connect(ComboBoxZoom, &QComboBox::currentIndexChanged, this,
            [this] { handle([this] { ComboBoxZoomChange(); }); });
    // Picking the item the box already reads applies it too: the box reads "Pagina
    // breedte" on opening while the pages keep the previous preview's zoom.
    connect(ComboBoxZoom, &QComboBox::activated, this, [this](int item) {
        // When currentIndexChanged has already applied this pick, zoomItemApplied_ equals item and
        // the zoom is not worked out twice; when the pick is the item the box already reads but
        // the pages do not show, it is applied here.
        if (item != zoomItemApplied_)
            handle([this] { ComboBoxZoomChange(); });
    });
    connect(SBPrint, &QToolButton::clicked, this, [this] { handle([this] { SBPrintClick(); }); });
    connect(SBPrintSetup, &QToolButton::clicked, this, [this] { handle([this] { SBPrintSetupClick(); }); });
    connect(SBSavePdf, &QToolButton::clicked, this, [this] { handle([this] { SBSavePdfClick(); }); });
    connect(CloseBtn, &QPushButton::clicked, this, &QWidget::close);

    // The size is used when the window opens for the first time; because the window is reused,
    // later previews keep the size the grower gave it.
    resize(DesignWidth, DesignHeight);
    UpdatePageButtons();
    UpdateZoomButtons();
    UpdateOutputButtons();
}

TFormPreview::~TFormPreview()
{
    // Only clears the host when it is still this window, so a host registered later is left in
    // place and none is left pointing at a destroyed window.
    if (TPreviewHost::Instance() == this)
        TPreviewHost::SetInstance(nullptr);
}

QToolButton *TFormPreview::toolButton(const QString &name, const QString &hint, const QIcon &icon)
{
    auto *b = new QToolButton(this);
    b->setObjectName(name);
    b->setToolTip(hint);
    b->setIcon(icon);
    b->setIconSize(QSize(22, 22));
    b->setAutoRaise(true);
    b->setFixedSize(30, 30);
    return b;
}

void TFormPreview::SetHelpVisible(bool visible)
{
    HelpBtn->setVisible(visible);
}

void TFormPreview::handle(const std::function<void()> &body)
{
    runGuarded(body);
}

// ---------------------------------------------------------------- showing pages

void TFormPreview::ShowPreview(TPageStore &store)
{
    // The previous store's signals are cut from this window, so its late pages cannot move the new
    // preview's buttons or status.
    if (TPageStore *previous = QRPreview->PageStore(); previous && previous != &store)
        previous->disconnect(this);
    QRPreview->SetPageStore(&store);
    reportLayout_ = store.PageLayout();
    connect(&store, &TPageStore::PageAvailable, this,
            [this](int count) { handle([this, count] { QRPreviewPageAvailable(count); }); });
    // Print and PDF wait for the last page: UpdateOutputButtons only enables them on a finished
    // store.
    connect(&store, &TPageStore::PagesFinished, this, [this] { UpdateOutputButtons(); });
    // A store that is destroyed while shown is dropped from the control, so it never paints from a
    // deleted store.
    connect(&store, &QObject::destroyed, this, [this] {
        QRPreview->SetPageStore(nullptr);
        UpdateOutputButtons();
    });
    // The report that asked waits for this window: nothing else may start meanwhile.
    setWindowModality(Qt::ApplicationModal);
    // show() on a window that is already visible sends no show event, so the reset FormShow does
    // must be called here.
    if (isVisible())
        FormShow();
    show();
    raise();
    activateWindow();
    UpdateOutputButtons();
    // Pages that were there before the window heard of the store.
    if (store.PageCount() > 0)
        QRPreviewPageAvailable(store.PageCount());
}

void TFormPreview::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // Spontaneous show events come from the window system, such as a restore after minimising;
    // only a show the program makes resets the zoom box.
    if (!event->spontaneous())
        handle([this] { FormShow(); });
}

void TFormPreview::FormShow()
{
    const QSignalBlocker blocker(ComboBoxZoom);
    // Signals are blocked, so the box reads "Pagina breedte" while the pages keep the previous
    // zoom; the -1 below makes a pick of that item still apply it.
    ComboBoxZoom->setCurrentIndex(PageWidthItem);
    zoomItemApplied_ = -1;
    firstPage_ = true;
}

void TFormPreview::QRPreviewPageAvailable(int)
{
    // SetPageStore sets the page number to 0; the first PageAvailable of a preview moves to page
    // 1, and later ones leave the page the grower has leafed to.
    if (firstPage_) {
        QRPreview->SetPageNumber(1);
        UpdateZoomButtons();
    }
    // "Volgende pagina" comes alive as soon as a second page is there.
    UpdatePageButtons();
    WriteStatus();
    firstPage_ = false;
}

void TFormPreview::WriteStatus()
{
    // The resource string SPageOf is filled with the current page and the page count.
    StatusText->setText(ResFmt(QStringLiteral("SPageOf"), {QRPreview->PageNumber(), QRPreview->PageCount()}));
}

void TFormPreview::UpdatePageButtons()
{
    // With no pages the page number and count are both 0, so both buttons are off; with 3 pages on
    // page 1, only "Volgende" is on.
    SBPrevious->setEnabled(QRPreview->PageNumber() >= 2);
    SBNext->setEnabled(QRPreview->PageNumber() < QRPreview->PageCount());
}

void TFormPreview::UpdateZoomButtons()
{
    // Zooming stops at 25 and 200 percent.
    SBPlusZoom->setEnabled(QRPreview->Zoom() < 200);
    SBMinZoom->setEnabled(QRPreview->Zoom() > 25);
}

void TFormPreview::UpdateOutputButtons()
{
    const TPageStore *store = QRPreview->PageStore();
    // Released covers a store that the close released but that still exists; a finished store with
    // no pages offers nothing to print either.
    const bool complete = store && store->Finished() && !store->Released() && store->PageCount() > 0;
    SBPrint->setEnabled(complete);
    SBSavePdf->setEnabled(complete);
}

// ---------------------------------------------------------------- leafing

void TFormPreview::SBPreviousClick()
{
    if (QRPreview->PageNumber() < 2)
        return;
    QRPreview->SetPageNumber(QRPreview->PageNumber() - 1);
    WriteStatus();
    UpdatePageButtons();
}

void TFormPreview::SBNextClick()
{
    if (QRPreview->PageNumber() >= QRPreview->PageCount())
        return;
    QRPreview->SetPageNumber(QRPreview->PageNumber() + 1);
    WriteStatus();
    UpdatePageButtons();
}

// ---------------------------------------------------------------- zooming

void TFormPreview::ComboBoxZoomChange()
{
    const int item = ComboBoxZoom->currentIndex();
    zoomItemApplied_ = item;
    // Items 0 to 5 index the fixed factors, 6 fits the whole page and 7 the width; -1, an empty
    // box, changes no zoom.
    if (item >= 0 && item < int(PreviewZoomFactors.size()))
        QRPreview->SetZoom(PreviewZoomFactors[std::size_t(item)]);
    else if (item == WholePageItem)
        QRPreview->ZoomToFit();
    else if (item == PageWidthItem)
        QRPreview->ZoomToWidth();
    UpdateZoomButtons();
}

void TFormPreview::SBPlusZoomClick()
{
    // A negative item means no further step in that direction, so the zoom stays as it is.
    const int item = ZoomInItem(QRPreview->Zoom());
    if (item < 0)
        return;
    {
        // Blocked so currentIndexChanged does not apply the zoom as well; the direct call below
        // applies it once and records the item.
        const QSignalBlocker blocker(ComboBoxZoom);
        ComboBoxZoom->setCurrentIndex(item);
    }
    ComboBoxZoomChange();
}

void TFormPreview::SBMinZoomClick()
{
    const int item = ZoomOutItem(QRPreview->Zoom());
    if (item < 0)
        return;
    {
        const QSignalBlocker blocker(ComboBoxZoom);
        ComboBoxZoom->setCurrentIndex(item);
    }
    ComboBoxZoomChange();
}

void TFormPreview::SBZoomWholePageClick()
{
    // The fit is applied directly and the box is set with its signals blocked, so
    // ComboBoxZoomChange does not fit the page a second time.
    QRPreview->ZoomToFit();
    const QSignalBlocker blocker(ComboBoxZoom);
    ComboBoxZoom->setCurrentIndex(WholePageItem);
    zoomItemApplied_ = WholePageItem;
    UpdateZoomButtons();
}

void TFormPreview::SBZoomPageWidthClick()
{
    QRPreview->ZoomToWidth();
    const QSignalBlocker blocker(ComboBoxZoom);
    ComboBoxZoom->setCurrentIndex(PageWidthItem);
    zoomItemApplied_ = PageWidthItem;
    UpdateZoomButtons();
}

// ---------------------------------------------------------------- output

void TFormPreview::SBPrintClick()
{
    TPageStore *store = QRPreview->PageStore();
    if (!store || store->PageCount() == 0)
        return;
    // The report prints on its own paper and orientation; the grower's printer set-up is
    // back as it was for the next print-out, whatever happens.
    QPrinter &printer = ProgramPrinter();
    // The keeper puts the printer's set-up back when it goes out of scope, also on the early
    // return after a cancelled dialog.
    const PrinterSetupKeeper keeper(printer);
    printer.setPageLayout(reportLayout_);
    printer.setFullPage(true);
    // From 0 to 0 asks for no page range; printer.fromPage and toPage then pass on what the dialog
    // chose.
    printer.setFromTo(0, 0);
    if (Ui::instance().runDialog(PrintDialogName) != ModalResult::OK)
        return;
    // Set once more after the dialog, so the pages are still placed from the paper's edge whatever
    // the dialog left.
    printer.setFullPage(true);
    const auto busy = Ui::instance().busyCursor();
    PrintPageStore(*store, printer, printer.fromPage(), printer.toPage());
}

void TFormPreview::SBPrintSetupClick()
{
    // The dialog sets up this report's paper: what the grower chooses there is what the
    // report prints on, and no other print-out.
    QPrinter &printer = ProgramPrinter();
    // The printer itself is restored on leaving; only reportLayout_ keeps the choice, and the next
    // print-out of this report picks it up.
    const PrinterSetupKeeper keeper(printer);
    try {
        printer.setPageLayout(reportLayout_);
        if (Ui::instance().runDialog(PrinterSetupDialogName) == ModalResult::OK)
            reportLayout_ = printer.pageLayout();
    } catch (...) {
        // A printer that cannot be set up changes nothing; printing reports it.
    }
}

void TFormPreview::SBSavePdfClick()
{
    TPageStore *store = QRPreview->PageStore();
    if (!store || store->PageCount() == 0)
        return;
    // A report titled "Voorraad" suggests Voorraad.pdf in the home folder, one without a title
    // rapport.pdf.
    QString suggested = store->Title().isEmpty() ? QStringLiteral("rapport") : store->Title();
    suggested = QDir::home().filePath(suggested + QStringLiteral(".pdf"));
    QString path = ChoosePdfFile
                       ? ChoosePdfFile(suggested)
                       : QFileDialog::getSaveFileName(this, QStringLiteral("Opslaan als PDF"), suggested,
                                                      QStringLiteral("PDF-bestanden (*.pdf)"));
    if (path.isEmpty())
        return;
    // The check ignores case: "lijst.PDF" is kept as it is, "lijst" becomes "lijst.pdf".
    if (!path.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive))
        path += QStringLiteral(".pdf");
    const auto busy = Ui::instance().busyCursor();
    SavePageStoreAsPdf(*store, path);
}

// ---------------------------------------------------------------- closing

void TFormPreview::closeEvent(QCloseEvent *event)
{
    // The store is let go before the base class closes the window.
    FormClose();
    QMainWindow::closeEvent(event);
}

void TFormPreview::FormClose()
{
    try {
        if (TPageStore *store = QRPreview->PageStore()) {
            // Its signals are cut first and the control detached second, so nothing paints or
            // reacts to the store while Release runs; Release comes last.
            store->disconnect(this);
            QRPreview->SetPageStore(nullptr);
            store->Release();
        }
    } catch (...) {
        // Releasing pages cannot go wrong in a way the grower could act on.
    }
    StatusText->clear();
    // With no store, both the page count and the page number read 0, so leafing, print and PDF are
    // all disabled for the next opening.
    UpdatePageButtons();
    UpdateOutputButtons();
}

} // namespace kv
