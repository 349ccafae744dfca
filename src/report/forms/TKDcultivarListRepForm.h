#pragma once

#include "report/forms/TKDrepForm.h"

#include <array>

namespace kv {

class TDMod;
class TReportDBText;
class TReportLabel;

// The cultivar list ("Cultivargegevenstabel"), landscape: per cultivar of the cultivar
// data window's list (its main-group filter, in the order Cultivar, Source) its general
// data, and per bulb size its forcing periods for soil, water and ice tulips, in the
// period units of the cultivar data module; a legend of the abbreviations on the first
// page and the number of cultivars at the end.
//
//   TKDcultivarListRepForm::PrintCultivarList(dmod);            // through the preview window
//   TKDcultivarListRepForm::SaveCultivarListPdf(dmod, path);    // straight into a PDF file
class TKDcultivarListRepForm : public TKDrepForm {
public:
    explicit TKDcultivarListRepForm(TDMod &dmod);

    // Creates the report for one print, shows it in the preview window until that is
    // closed, and frees it. The cultivar table is back on the cultivar that was current.
    static void PrintCultivarList(TDMod &dmod);
    // The same report into a PDF file; throws kv::Exception when it cannot be written.
    static void SaveCultivarListPdf(TDMod &dmod, const QString &path);

    // Legend and headings that follow the period units (filled before printing).
    std::array<TReportLabel *, 4> LegendLines;
    TReportLabel *TussenLegendLine;
    TReportLabel *WG20Heading;
    std::array<TReportLabel *, 4> ColdHeadings;

    TReportBand *ColumnHeaderBand;
    TReportBand *CultivarBand;
    TReportBand *ForcingBand;
    TReportBand *SummaryBand;

protected:
    void KDreportBeforePrint() override;

private:
    void createTitle();
    void createColumnHeader();
    void createCultivarBand();
    void createForcingBand();
    void createSummary();
    void adaptToPeriodUnits();

    TDMod &dmod_;
};

} // namespace kv
