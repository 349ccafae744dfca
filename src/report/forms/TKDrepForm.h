#pragma once

#include "engine/dataset/TDataSet.h"
#include "report/engine/TReport.h"

#include <functional>

namespace kv {

class TPageStore;
class TReportImage;
class TReportLabel;
class TReportShape;
class TReportSysData;

// The common form of the program's reports: A4 page set-up, the title band with the
// logo, program name, version and the frame of the report title, and the page footer
// with the print date and the page number. Reports derive from it and add their bands;
// it is never printed on its own.
//
// Printing or previewing runs the before-print steps (logo on, program name, the data
// set's current record remembered), lays out the pages once, and afterwards goes back to
// the remembered record when it still exists.
//
//   TKDcultivarListRepForm report(dmod);
//   report.Preview();            // shows the preview window, returns when it is closed
//   report.SavePdf(path);        // or straight into a PDF file, no window
class TKDrepForm {
public:
    TKDrepForm();
    virtual ~TKDrepForm();
    TKDrepForm(const TKDrepForm &) = delete;
    TKDrepForm &operator=(const TKDrepForm &) = delete;

    TReport KDreport;

    // Title band (first page only).
    TReportBand *QRBand1;
    TReportImage *QRImageStandard;
    TReportLabel *QRLabelKelvadorn;
    TReportLabel *QRLabel47;
    TReportShape *QRShape9;
    TReportSysData *QRSysRepTitle;
    // Page footer (every page, also the last).
    TReportBand *PageFooterBand;
    TReportLabel *QRLabelPrintDatum;
    TReportSysData *QRSysPrintDate;
    TReportSysData *QRSysDataPage;

    // Lays out the pages while the preview window shows them and returns when the window
    // has been closed. Without a preview window (no windows in this program) it only lays
    // out the pages.
    void Preview();
    // Lays out the pages straight into a PDF file, keeping none of them. Throws
    // kv::Exception when it cannot be written.
    void SavePdf(const QString &path);

    // The application title as reports print it.
    static QString ApplicationTitle();

protected:
    // Before printing or previewing; derived reports run these steps first.
    virtual void KDreportBeforePrint();
    // The version label prints the application title and the settings store's version.
    void QRLabel47Print(QString &text);
    // Hands the page store to the preview window and shows it.
    void KDreportPreview(TPageStore &store);
    // After printing and after previewing: back to the remembered record if it still exists.
    void KDreportAfterPrint();

private:
    // Runs the before-print steps, the body and, in every case, the after-print steps.
    void runPrint(const std::function<void()> &body);

    TBookmark remembered_;
};

} // namespace kv
