#pragma once

#include "domain/programme/Programme.h"
#include "domain/programme/ProgrammeResult.h"
#include "report/forms/TKDrepForm.h"

#include <QRectF>
#include <functional>
#include <memory>

class QPainter;

namespace kv {

struct ProgrammeLayout;

// The forcing programme's print-out ("Broeiprogramma"), landscape A4: a title band with
// the programme, its season and capacities; the season chart, where the caller gives one;
// the batches grouped by the week they are housed, with their dates and week numbers;
// the weekly occupancy of the intermediate store, the cold room and the greenhouse with
// every overflow marked; the order list; the print date and page number at every foot.
// A table that goes on to the next page repeats its headings there.
//
// The chart is drawn by whoever shows it on screen (the programme window's season
// chart): the painter is in report units (hundredths of a millimetre) and the chart
// fills area, scaled from its own size. Without one the chart is left out.
//
//   TKDprogrammeRepForm::PrintProgramme(programme, result, chart);      // preview window
//   TKDprogrammeRepForm::SaveProgrammePdf(programme, result, path);      // a PDF file
class TKDprogrammeRepForm : public TKDrepForm {
public:
    using ChartPainter = std::function<void(QPainter &painter, const QRectF &area)>;

    TKDprogrammeRepForm(const Programme &programme, const ProgrammeResult &result, ChartPainter chart = {});
    ~TKDprogrammeRepForm() override;

    // Shows the print-out in the preview window (print and save as PDF from there) and
    // returns when that is closed.
    static void PrintProgramme(const Programme &programme, const ProgrammeResult &result,
                               const ChartPainter &chart = {});
    // The same print-out into a PDF file; throws kv::Exception when it cannot be written.
    static void SaveProgrammePdf(const Programme &programme, const ProgrammeResult &result,
                                 const QString &path, const ChartPainter &chart = {});

    // The height the chart gets on paper, in millimetres.
    static constexpr double ChartHeight = 95.0;

    // One band carries each block of the print-out in turn (a heading, a table row, the
    // chart); the column header band repeats a table's headings on its next pages.
    TReportBand *BodyBand;
    TReportBand *ColumnHeaderBand;
    // The programme's lines in the title band.
    TReportLabel *ProgrammeNameLabel;
    TReportLabel *SeasonLabel;
    TReportLabel *CapacityLabel;
    TReportLabel *CountsLabel;

protected:
    void KDreportBeforePrint() override;

private:
    void createTitle();
    // Puts the next block of the print-out on the body band; false after the last.
    bool nextBlock();

    Programme programme_;
    ProgrammeResult result_;
    ChartPainter chart_;
    std::unique_ptr<ProgrammeLayout> layout_;
};

} // namespace kv
