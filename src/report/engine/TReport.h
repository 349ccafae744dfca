#pragma once

#include "report/engine/TReportBand.h"
#include "report/engine/TReportElement.h"

#include <QFont>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <functional>
#include <memory>
#include <vector>

namespace kv {

class TDataSet;
class TPageSink;

// A banded report: page set-up in millimetres and the bands that fill the pages.
//
// Generation walks the report's data set from its first record: per record the detail
// bands, then per record of each sub-detail band's own data set that band. The title
// band opens the first page; every page starts with the page header and the column
// headers and ends with the page footer. A band that does not fit above the footer goes
// to the next page, under a new column header. A record's detail bands never stand alone
// at the bottom of a page without their first sub-detail, and print again (context
// "continued") above sub-details that go on to a next page, so that every sub-detail has
// its record in sight. A report without records still prints its title, headers, summary
// and footer.
class TReport {
public:
    TReport();
    TReport(const TReport &) = delete;
    TReport &operator=(const TReport &) = delete;

    // --- page set-up ---
    QPageSize::PageSizeId PaperSize = QPageSize::A4;
    QPageLayout::Orientation Orientation = QPageLayout::Portrait;
    QMarginsF Margins{12.7, 12.7, 12.7, 12.7}; // millimetres
    QPageLayout PageLayout() const;
    double PrintableWidth() const;  // millimetres
    double PrintableHeight() const; // millimetres
    // The page header prints on the first page too; the page footer on the last page too.
    bool FirstPageHeader = true;
    bool LastPageFooter = true;

    QString ReportTitle;
    QLocale Locale;
    // The records the detail bands print.
    TDataSet *DataSet = nullptr;
    // Without a data set: asked before each detail; while it answers true the detail
    // bands print once more (reports of values that live in memory).
    std::function<bool()> NeedData;

    TReportBand *AddBand(TBandType type, const QString &name, double heightMm);
    TReportBand *Band(const QString &name) const;
    const std::vector<std::unique_ptr<TReportBand>> &Bands() const { return bands_; }

    // Lays out every page into sink. keepGoing is asked after each page; when it answers
    // false, generation stops there.
    void Generate(TPageSink &sink, const std::function<bool()> &keepGoing = {});

    // Figures of the last generation.
    int PageCount() const { return pageCount_; }
    int DetailCount() const { return context_.detailCount; }
    QDateTime PrintDateTime() const { return context_.printDateTime; }

private:
    class Layout;
    std::vector<TReportBand *> bandsOf(TBandType type) const;

    std::vector<std::unique_ptr<TReportBand>> bands_;
    TPrintContext context_;
    int pageCount_ = 0;
};

} // namespace kv
