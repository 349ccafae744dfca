#include "report/engine/TReport.h"

#include "engine/dataset/TDataSet.h"
#include "platform/core/Clock.h"
#include "report/engine/ReportUnits.h"
#include "report/engine/TPageSink.h"

#include <QPainter>

namespace kv {

namespace {
// Generation stopped because nobody wants further pages.
struct Stopped {};
} // namespace

// Places bands on pages: the running position on the current page and the page breaks.
class TReport::Layout {
public:
    Layout(TReport &report, TPageSink &sink, const std::function<bool()> &keepGoing)
        : report_(report), sink_(sink), keepGoing_(keepGoing)
    {
        left_ = mmToUnits(report.Margins.left());
        top_ = mmToUnits(report.Margins.top());
        width_ = mmToUnits(report.PrintableWidth());
        bottom_ = top_ + mmToUnits(report.PrintableHeight());
        for (TReportBand *band : report.bandsOf(TBandType::PageFooter))
            footerHeight_ += mmToUnits(band->Height());
        details_ = report.bandsOf(TBandType::Detail);
        subDetails_ = report.bandsOf(TBandType::SubDetail);
    }

    void Run()
    {
        beginPage();
        if (TDataSet *data = report_.DataSet) {
            for (data->First(); !data->Eof(); data->Next())
                printDetail();
        } else if (report_.NeedData) {
            while (report_.NeedData())
                printDetail();
        }
        for (TReportBand *band : report_.bandsOf(TBandType::Summary))
            place(*band);
        endPage(true);
    }

private:
    // The detail bands of the current record and the sub-detail bands of its details. The
    // detail starts a new page rather than stand alone at the bottom of one, and prints
    // again, marked as continued, above sub-details that go on to a next page.
    void printDetail()
    {
        ++report_.context_.detailCount;
        double detailHeight = 0;
        for (TReportBand *band : details_)
            detailHeight += mmToUnits(band->Height());
        if (pageHasBody_ && !fits(detailHeight + firstSubDetailHeight()))
            newPage();
        for (TReportBand *band : details_)
            place(*band);
        for (TReportBand *band : subDetails_) {
            TDataSet *records = band->DataSet();
            if (!records)
                continue;
            for (records->First(); !records->Eof(); records->Next()) {
                if (!fits(mmToUnits(band->Height()))) {
                    newPage();
                    repeatDetails();
                }
                place(*band);
            }
        }
    }

    // The height of the first sub-detail band that has records for this detail.
    double firstSubDetailHeight() const
    {
        for (TReportBand *band : subDetails_)
            if (TDataSet *records = band->DataSet(); records && !records->IsEmpty())
                return mmToUnits(band->Height());
        return 0;
    }

    void repeatDetails()
    {
        report_.context_.continued = true;
        for (TReportBand *band : details_)
            print(*band);
        report_.context_.continued = false;
        pageHasBody_ = true;
    }

    bool fits(double height) const { return y_ + height <= bottom_ - footerHeight_ + 0.5; }

    void newPage()
    {
        endPage(false);
        beginPage();
    }

    void beginPage()
    {
        painter_ = &sink_.BeginPage();
        ++report_.pageCount_;
        report_.context_.pageNumber = report_.pageCount_;
        y_ = top_;
        pageHasBody_ = false;
        if (report_.pageCount_ == 1)
            for (TReportBand *band : report_.bandsOf(TBandType::Title))
                print(*band);
        if (report_.pageCount_ > 1 || report_.FirstPageHeader)
            for (TReportBand *band : report_.bandsOf(TBandType::PageHeader))
                print(*band);
        for (TReportBand *band : report_.bandsOf(TBandType::ColumnHeader))
            print(*band);
    }

    void endPage(bool last)
    {
        if (!last || report_.LastPageFooter) {
            double y = bottom_ - footerHeight_;
            for (TReportBand *band : report_.bandsOf(TBandType::PageFooter)) {
                band->Print(*painter_, QPointF(left_, y), width_, report_.context_);
                y += mmToUnits(band->Height());
            }
        }
        sink_.EndPage();
        painter_ = nullptr;
        if (!last && keepGoing_ && !keepGoing_())
            throw Stopped{};
    }

    // A body band: on this page when it fits above the footer, otherwise on the next.
    // A band taller than an empty page prints anyway, cut at the page's end.
    void place(TReportBand &band)
    {
        if (pageHasBody_ && !fits(mmToUnits(band.Height())))
            newPage();
        print(band);
        pageHasBody_ = true;
    }

    void print(TReportBand &band)
    {
        band.Print(*painter_, QPointF(left_, y_), width_, report_.context_);
        y_ += mmToUnits(band.Height());
    }

    TReport &report_;
    TPageSink &sink_;
    const std::function<bool()> &keepGoing_;
    std::vector<TReportBand *> details_;
    std::vector<TReportBand *> subDetails_;
    QPainter *painter_ = nullptr;
    double left_ = 0, top_ = 0, width_ = 0, bottom_ = 0, footerHeight_ = 0, y_ = 0;
    bool pageHasBody_ = false;
};

TReport::TReport() : Locale(QLocale()) {}

QPageLayout TReport::PageLayout() const
{
    return QPageLayout(QPageSize(PaperSize), Orientation, QMarginsF(), QPageLayout::Millimeter);
}

double TReport::PrintableWidth() const
{
    return PageLayout().fullRect(QPageLayout::Millimeter).width() - Margins.left() - Margins.right();
}

double TReport::PrintableHeight() const
{
    return PageLayout().fullRect(QPageLayout::Millimeter).height() - Margins.top() - Margins.bottom();
}

TReportBand *TReport::AddBand(TBandType type, const QString &name, double heightMm)
{
    bands_.push_back(std::make_unique<TReportBand>(type, name, heightMm));
    return bands_.back().get();
}

TReportBand *TReport::Band(const QString &name) const
{
    for (const auto &band : bands_)
        if (band->Name() == name)
            return band.get();
    return nullptr;
}

std::vector<TReportBand *> TReport::bandsOf(TBandType type) const
{
    std::vector<TReportBand *> result;
    for (const auto &band : bands_)
        if (band->BandType() == type && band->Enabled())
            result.push_back(band.get());
    return result;
}

void TReport::Generate(TPageSink &sink, const std::function<bool()> &keepGoing)
{
    pageCount_ = 0;
    context_ = TPrintContext{};
    context_.printDateTime = Clock::now();
    context_.reportTitle = ReportTitle;
    context_.locale = Locale;
    // Windows bound to the detail data sets stay still while the report walks them. The
    // master keeps telling its details where it is: they follow it through that.
    std::vector<TDataSet *> walked;
    for (TReportBand *band : bandsOf(TBandType::SubDetail))
        if (band->DataSet())
            walked.push_back(band->DataSet());
    for (TDataSet *data : walked)
        data->DisableControls();
    const auto enableControls = [&walked] {
        for (auto it = walked.rbegin(); it != walked.rend(); ++it)
            (*it)->EnableControls();
    };
    try {
        Layout(*this, sink, keepGoing).Run();
    } catch (const Stopped &) {
    } catch (...) {
        enableControls();
        throw;
    }
    enableControls();
}

} // namespace kv
