/*
 * Builds the common report frame in its constructor: an A4 portrait page, a title band with the
 * logo, the program name, a version label, a frame and the report title, and a page footer with
 * the print date and the page number. Preview and SavePdf both hand their work to runPrint.
 * runPrint calls KDreportBeforePrint, then the body, then KDreportAfterPrint, and it does so even
 * when the body throws. The before-print step stores the data set's current record as a bookmark,
 * and the after-print step goes back to it and clears it. Preview either only lays out pages or
 * feeds them to the registered preview host, then waits until the host releases the store.
 */
#include "report/forms/TKDrepForm.h"

#include "platform/settings/THMRegistry.h"
#include "report/engine/PageOutput.h"
#include "report/engine/ReportUnits.h"
#include "report/engine/TPageStore.h"
#include "report/engine/TReportImage.h"
#include "report/engine/TReportLabel.h"
#include "report/engine/TReportShape.h"
#include "report/engine/TReportSysData.h"
#include "report/forms/ProductLogo.h"
#include "report/forms/TPreviewHost.h"

#include <QCoreApplication>
#include <QEventLoop>

namespace kv {

namespace {
// Pen colour shared by the program name and the frame around the report title.
const QColor clNavy(0, 0, 128);
} // namespace

TKDrepForm::TKDrepForm()
{
    KDreport.PaperSize = QPageSize::A4;
    KDreport.Orientation = QPageLayout::Portrait;
    KDreport.Margins = QMarginsF(12.7, 12.7, 12.7, 12.7);
    KDreport.FirstPageHeader = true;
    KDreport.LastPageFooter = true;

    QRBand1 = KDreport.AddBand(TBandType::Title, QStringLiteral("QRBand1"), 30.1);
    QRImageStandard = QRBand1->Add<TReportImage>(QStringLiteral("QRImageStandard"));
    QRImageStandard->SetBounds(2.1, 1.9, 10.8, 12.2);
    QRImageStandard->SetPicture(ProductLogo());
    // Kept off while the form is built; KDreportBeforePrint switches the logo on at the start of
    // every print.
    QRImageStandard->SetEnabled(false);

    QRLabelKelvadorn =
        QRBand1->Add<TReportLabel>(QStringLiteral("QRLabelKelvadorn"), QStringLiteral("Kelvadorn Pro"));
    QRLabelKelvadorn->SetBounds(13.3, 2.5, 46.1, 8.7);
    QRLabelKelvadorn->SetAutoSize(true);
    QRLabelKelvadorn->SetFont(ReportFont(20, true, true));
    QRLabelKelvadorn->SetColor(clNavy);

    QRLabel47 = QRBand1->Add<TReportLabel>(QStringLiteral("QRLabel47"), QStringLiteral("Application title"));
    QRLabel47->SetBounds(13.3, 10.8, 19.1, 4.4);
    QRLabel47->SetAutoSize(true);
    QRLabel47->SetFont(ReportFont(8, false, true));
    // The caption is set to the application title and the settings store's version each time the
    // label prints.
    QRLabel47->OnPrint = [this](QString &text) { QRLabel47Print(text); };

    QRShape9 = QRBand1->Add<TReportShape>(QStringLiteral("QRShape9"), TReportShape::Kind::Rectangle);
    QRShape9->SetBounds(98.0, 10.8, 74.3, 15.2);
    QRShape9->SetPenWidth(3);
    QRShape9->SetPenColor(clNavy);

    QRSysRepTitle =
        QRBand1->Add<TReportSysData>(QStringLiteral("QRSysRepTitle"), TReportSysData::Kind::ReportTitle);
    QRSysRepTitle->SetBounds(98.6, 4.9, 25.8, 5.5);
    QRSysRepTitle->SetAutoSize(true);
    QRSysRepTitle->SetFont(ReportFont(12, true, true));

    PageFooterBand = KDreport.AddBand(TBandType::PageFooter, QStringLiteral("PageFooterBand"), 6.6);
    const QFont footerFont = ReportFont(8, false, true);
    QRLabelPrintDatum = PageFooterBand->Add<TReportLabel>(QStringLiteral("QRLabelPrintDatum"),
                                                          QStringLiteral("Afgedrukt op:"));
    QRLabelPrintDatum->SetBounds(4.4, 1.7, 22.0, 3.8);
    QRSysPrintDate =
        PageFooterBand->Add<TReportSysData>(QStringLiteral("QRSysPrintDate"), TReportSysData::Kind::DateTime);
    QRSysPrintDate->SetBounds(27.9, 1.7, 40.0, 3.8);
    QRSysDataPage = PageFooterBand->Add<TReportSysData>(
        QStringLiteral("QRSysDataPage"), TReportSysData::Kind::PageNumber, QStringLiteral("Pagina "));
    QRSysDataPage->SetBounds(165.5, 1.7, 19.1, 3.8);
    QRSysDataPage->SetAlignment(Qt::AlignRight);
    QRSysDataPage->SetAlignToBand(true);
    // All three footer texts get one font and size themselves to their text.
    for (TReportText *text :
         std::initializer_list<TReportText *>{QRLabelPrintDatum, QRSysPrintDate, QRSysDataPage}) {
        text->SetFont(footerFont);
        text->SetAutoSize(true);
    }
}

TKDrepForm::~TKDrepForm() = default;

QString TKDrepForm::ApplicationTitle()
{
    return QCoreApplication::applicationName();
}

void TKDrepForm::KDreportBeforePrint()
{
    QRImageStandard->SetEnabled(true);
    QRLabelKelvadorn->SetCaption(ApplicationTitle());
    // Cleared first, so a data set that is missing, closed or empty leaves no record to return to
    // afterwards.
    remembered_ = TBookmark{};
    if (TDataSet *data = KDreport.DataSet; data && data->Active() && !data->IsEmpty())
        remembered_ = data->GetBookmark();
}

void TKDrepForm::QRLabel47Print(QString &text)
{
    text = ApplicationTitle() + QLatin1Char(' ') + SettingsStore().Version();
}

void TKDrepForm::KDreportPreview(TPageStore &store)
{
    if (TPreviewHost *host = TPreviewHost::Instance())
        host->ShowPreview(store);
}

void TKDrepForm::KDreportAfterPrint()
{
    TDataSet *data = KDreport.DataSet;
    // The bookmark is followed only when it was set, the data set is still active and the record
    // still exists; it is cleared in every case.
    if (remembered_.assigned && data && data->Active() && data->BookmarkValid(remembered_))
        data->GotoBookmark(remembered_);
    remembered_ = TBookmark{};
}

void TKDrepForm::runPrint(const std::function<void()> &body)
{
    try {
        KDreportBeforePrint();
        body();
    } catch (...) {
        KDreportAfterPrint();
        throw;
    }
    KDreportAfterPrint();
}

void TKDrepForm::Preview()
{
    TPageStore store(KDreport.PageLayout());
    store.SetTitle(KDreport.ReportTitle);
    runPrint([&] {
        TPreviewHost *host = TPreviewHost::Instance();
        // Without a preview host the pages are laid out into the store and nothing is shown.
        if (!host) {
            KDreport.Generate(store);
            store.Finish();
            return;
        }
        KDreportPreview(store);
        // The window shows each page as it arrives and may be closed meanwhile.
        KDreport.Generate(store, [&store] {
            // Keeps the event loop turning while pages are generated, and returns false once the
            // window has released the store.
            QCoreApplication::processEvents();
            return !store.Released();
        });
        store.Finish();
        // If the window is still open after the last page, a local event loop blocks until
        // PagesReleased fires, so Preview returns only after the window closes.
        if (!store.Released()) {
            QEventLoop waitForClose;
            QObject::connect(&store, &TPageStore::PagesReleased, &waitForClose, &QEventLoop::quit);
            waitForClose.exec();
        }
    });
}

void TKDrepForm::SavePdf(const QString &path)
{
    // No page store and no window: the PDF is written directly, with the same before-print and
    // after-print steps around it.
    runPrint([&] { SaveReportAsPdf(KDreport, path); });
}

} // namespace kv
