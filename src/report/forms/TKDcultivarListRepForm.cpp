/*
 * Builds a landscape report over the cultivar table. It has a title band with a legend, a framed
 * two-row column header, one framed detail band per cultivar with a sub-detail band of forcing
 * data for each of its sizes, and a summary holding the cultivar count. The constructor lays out
 * every band once. KDreportBeforePrint refreshes the data and rewords the captions that name a
 * period unit, so one layout serves either unit. The two static entry points build a report for a
 * data module and either preview it or save it as PDF.
 */
#include "report/forms/TKDcultivarListRepForm.h"

#include "domain/cultivardb/CodeTables.h"
#include "domain/cultivardb/CultivarFields.h"
#include "domain/cultivardb/TDMod.h"
#include "platform/messages/ResourceStrings.h"
#include "report/engine/ReportUnits.h"
#include "report/engine/TReportDBText.h"
#include "report/engine/TReportImage.h"
#include "report/engine/TReportLabel.h"
#include "report/engine/TReportShape.h"
#include "report/engine/TReportSysData.h"

namespace kv {

namespace {

// Texts of the design, adapted to the period units before each print.
const QString Legend2Design =
    QStringLiteral("Weken koude bij inhaaldatum resp. tot 17/12, 17/12-24/1, 25/1-24/2, 25/2-24/3");
// adaptToPeriodUnits keeps only what follows the first blank, " tussentemperatuur", and puts the
// heading and a unit word before it.
const QString TussenLineDesign = QStringLiteral("WG20=weken tussentemperatuur");

// The flowers' columns right of their rule: article code and product type, colour and
// leaf each in a column of their own, wide enough for their captions.
constexpr double FlowersRule = 215.6;
// The header's "Bloemen:" caption starts 0.7 mm right of the rule; the detail band's caption
// starts 0.5 mm further right.
constexpr double FlowersLeft = 216.3;
// Flower code fields stop a millimetre short of the colour column: 253.0 - 1.0 - 231.5 = 20.5 mm
// wide.
constexpr double FlowerCodeLeft = 231.5;
constexpr double ColourLeft = 253.0;
// Colour and leaf fields run up to this edge, so they are 271.3 - 253.0 = 18.3 mm wide.
constexpr double RightEdge = 271.3;

// Labels are auto-sized single lines. Their 30 x 4 mm box only places them: a longer caption runs
// past it instead of being cut with an ellipsis.
TReportLabel *addLabel(TReportBand *band, const QString &name, const QString &caption, double left,
                       double top, const QFont &font)
{
    auto *label = band->Add<TReportLabel>(name, caption);
    label->SetBounds(left, top, 30, 4);
    label->SetAutoSize(true);
    label->SetFont(font);
    return label;
}

// A value in its own box: one that does not fit prints smaller or on more lines, never
// over its neighbour and never cut without a mark.
TReportDBText *addField(TReportBand *band, TDataSet *dataSet, const QString &field, double left, double top,
                        double width, const QFont &font, double height = 4.4)
{
    // The element's name is the field name after "QRDB". The box is 4.4 mm high unless a height is
    // given.
    auto *text = band->Add<TReportDBText>(QStringLiteral("QRDB") + field, dataSet, field);
    text->SetBounds(left, top, width, height);
    text->SetFont(font);
    // Fitting lets a value that is too wide shrink and wrap inside its box instead of running into
    // the next column.
    text->SetFitToBox(true);
    return text;
}

void addRule(TReportBand *band, const QString &name, TReportShape::Kind kind, double left, double top,
             double width, double height)
{
    // A width or height of 0 gives a rule along that edge of the box. The pen keeps the shape's
    // default width and colour.
    auto *rule = band->Add<TReportShape>(name, kind);
    rule->SetBounds(left, top, width, height);
}

// The unit word of a period unit (1 = days, any other = weeks).
QString unitWord(int unit)
{
    return LoadResString(unit == 1 ? QStringLiteral("SDagen") : QStringLiteral("SWeken"));
}

} // namespace

// dmod_ is a reference, so the form must not outlive the TDMod it was built with.
TKDcultivarListRepForm::TKDcultivarListRepForm(TDMod &dmod) : dmod_(dmod)
{
    KDreport.Orientation = QPageLayout::Landscape;
    KDreport.ReportTitle = QStringLiteral("Cultivargegevenstabel");
    // The report walks the cultivar table, and each of its records prints one detail band.
    KDreport.DataSet = &dmod.tbCdata;
    createTitle();
    createColumnHeader();
    createCultivarBand();
    createForcingBand();
    createSummary();
    // This must come last. It sets captions through the label pointers that createTitle and
    // createForcingBand store.
    adaptToPeriodUnits();
}

// The title band's elements used here already exist as members. This sizes and moves them, and
// adds the legend of abbreviations inside the frame of QRShape9, which spans 158.0 to 266.9 mm.
void TKDcultivarListRepForm::createTitle()
{
    QRBand1->SetHeight(29.9);
    QRLabelKelvadorn->SetBounds(15.2, 2.5, 60.0, 8.7);
    QRLabel47->SetBounds(15.0, 10.4, 19.1, 4.4);
    // Under the line of the program title, which runs on past 79 mm at 20 pt.
    QRSysRepTitle->SetBounds(79.0, 13.5, 60.0, 7.5);
    QRSysRepTitle->SetFont(ReportFont(18, true, true));
    // The frame of the report title holds the legend here.
    QRShape9->SetBounds(158.0, 5.1, 108.9, 24.3);
    QRShape9->SetPenColor(Qt::black);

    addLabel(QRBand1, QStringLiteral("QRLabelLegend"), QStringLiteral("Broeigegevens afkortingen:"), 158.9,
             0.3, ReportFont(10, false, true));
    const QFont small = ReportFont(8);
    const QStringList design{
        QStringLiteral("Wk_1, Wk_2, Wk_3, Wk_4 ="), Legend2Design,
        QStringLiteral("Kd_1, Kd_2, Kd_3, Kd_4 = "),
        QStringLiteral("kasdagen bij inhaaldatum resp. tot  17/12, 17/12-24/1, 25/1-24/2, 25/2-24/3")};
    // The legend lines sit 3.6 mm apart from 6.5 mm: 6.5, 10.1, 13.7 and 17.3 mm. The pointers are
    // kept so that adaptToPeriodUnits can reword the first two.
    for (int n = 0; n < 4; ++n)
        LegendLines[std::size_t(n)] = addLabel(QRBand1, QStringLiteral("QRLegendLine%1").arg(n + 1),
                                               design[n], 160.9, 6.5 + 3.6 * n, small);
    // At 20.9 mm this line continues the 3.6 mm spacing as a fifth line.
    TussenLegendLine =
        addLabel(QRBand1, QStringLiteral("QRLabelTussen"), TussenLineDesign, 160.9, 20.9, small);
    addLabel(QRBand1, QStringLiteral("QRLabelIce"),
             QStringLiteral("(bij ijstulpen : een vaste koudeperiode en een vaste kasperiode)"), 160.9, 24.6,
             small);
}

// Each column gets an upper caption at 0.8 mm and, where one is given, a lower caption at 5.1 mm.
// Because n counts columns, the third column's captions are QRHeader3 and QRHeader3b.
void TKDcultivarListRepForm::createColumnHeader()
{
    ColumnHeaderBand = KDreport.AddBand(TBandType::ColumnHeader, QStringLiteral("ColumnHeaderBand1"), 9.6);
    // The frame on all four sides boxes both caption rows as one strip.
    ColumnHeaderBand->SetFrameAll();
    const QFont caption = ReportFont(9, true, true, true);
    struct Column {
        double left;
        const char *upper;
        double lowerLeft;
        const char *lower;
    };
    // A null lower caption means the column has a single caption. Most lefts match the detail
    // fields printed beneath them.
    const Column columns[] = {
        {1.1, "Cultivar", 0, nullptr},
        {30.5, "Herkomst", 30.5, "Status"},
        {56.4, "Opmerkingen", 0, nullptr},
        {129.3, "Bollen:", 0, nullptr},
        {142.8, "Hoofdgroep", 142.8, "Afkorting"},
        {165.4, "Art.code", 0, nullptr},
        {180.1, "Klasse", 180.1, "Certif.nr."},
        {191.9, "Land v. Herk.", 0, nullptr},
        {FlowersLeft, "Bloemen:", 0, nullptr},
        {FlowerCodeLeft, "Art.code", FlowerCodeLeft, "Product type"},
        {ColourLeft, "Kleur", ColourLeft, "Blad"},
    };
    int n = 0;
    for (const Column &column : columns) {
        addLabel(ColumnHeaderBand, QStringLiteral("QRHeader%1").arg(++n), QString::fromUtf8(column.upper),
                 column.left, 0.8, caption);
        if (column.lower)
            addLabel(ColumnHeaderBand, QStringLiteral("QRHeader%1b").arg(n), QString::fromUtf8(column.lower),
                     column.lowerLeft, 5.1, caption);
    }
    // A full-height rule splits the bulb captions from the flower captions, at the same place as
    // the detail band's rule.
    addRule(ColumnHeaderBand, QStringLiteral("QRShapeHeader"), TReportShape::Kind::VerticalLine, FlowersRule,
            0, 0, 9.6);
    // This second, empty column header band prints after the first, because bands of one type
    // print in the order they were added. It leaves a 2.3 mm gap above the details.
    KDreport.AddBand(TBandType::ColumnHeader, QStringLiteral("SpacerBand"), 2.3);
}

// Lays out one cultivar in two rows, the upper at 0.8 mm and the lower at 5.4 mm. Two vertical
// rules divide it into remarks, bulbs and flowers. Every value is fitted to its box except the
// remarks.
void TKDcultivarListRepForm::createCultivarBand()
{
    TDataSet *cdata = &dmod_.tbCdata;
    CultivarBand = KDreport.AddBand(TBandType::Detail, QStringLiteral("DetailBand1"), 10.4);
    CultivarBand->SetFrameAll();
    const QFont normal = ReportFont(9);
    const QFont bold = ReportFont(9, true);
    const double upper = 0.8;
    const double lower = 5.4;
    // Columns whose lower row stays empty give their value both rows.
    const double bothRows = 9.4;
    // The cultivar name spans both rows at 9.4 mm high, so a long name can shrink and wrap onto a
    // second line before it would be cut.
    addField(CultivarBand, cdata, CultivarField::Cultivar, 1.1, upper, 28.8, ReportFont(10, true), bothRows);
    addField(CultivarBand, cdata, CultivarField::Source, 30.5, upper, 25.4, bold);
    addField(CultivarBand, cdata, CultivarField::Status, 30.5, lower, 25.4, normal);
    // The remarks are cut at their box, as the grower's design has it (marked by an ellipsis).
    TReportDBText *remarks =
        addField(CultivarBand, cdata, CultivarField::Remarks, 56.4, upper, 70.3, normal, 7.9);
    // With fitting off, the remarks go through word wrap. They take as many lines as 7.9 mm holds,
    // and the last line ends with an ellipsis when the text runs on.
    remarks->SetFitToBox(false);
    remarks->SetWordWrap(true);
    addLabel(CultivarBand, QStringLiteral("QRLabelBollen"), QStringLiteral("Bollen:"), 129.3, upper,
             ReportFont(9, false, true));
    // A band repeated at the top of a page above the rest of its sizes says so.
    auto *continued = CultivarBand->Add<TReportSysData>(
        QStringLiteral("QRSysDataVervolg"), TReportSysData::Kind::Continued, QStringLiteral("(vervolg)"));
    // It shares the lower row under the "Bollen:" caption. It shows "(vervolg)" only when the
    // context marks this detail band as continued, and is empty otherwise.
    continued->SetBounds(129.3, lower, 13.0, 4.4);
    continued->SetFont(ReportFont(9, false, true));
    continued->SetFitToBox(true);
    // Main group and product type print as their list texts, also where no cultivar data
    // window exists (the command line).
    addField(CultivarBand, cdata, CultivarField::Hoofdgroep, 142.8, upper, 22.6, normal)->FieldText =
        [](const TField &field) { return CodeItemText(HoofdgroepItems(), field.AsInteger()); };
    // The abbreviation is named by a literal rather than a CultivarField constant, and prints its
    // display text unchanged.
    addField(CultivarBand, cdata, QStringLiteral("HoofdGroepAfk"), 142.8, lower, 22.6, normal);
    addField(CultivarBand, cdata, CultivarField::BolArtikelcode, 165.9, upper, 14.0, normal, bothRows);
    addField(CultivarBand, cdata, CultivarField::Klasse, 180.1, upper, 11.6, normal);
    // The certificate number runs under the country column, which has no lower value, and ends at
    // 215.1 mm, just short of the flowers' rule.
    addField(CultivarBand, cdata, CultivarField::CertifNr, 180.1, lower, 35.0, normal);
    addField(CultivarBand, cdata, CultivarField::Country_of_Origin, 191.9, upper, 23.5, normal);
    addLabel(CultivarBand, QStringLiteral("QRLabelBloemen"), QStringLiteral("Bloemen:"), FlowersLeft + 0.5,
             upper, ReportFont(9, false, true));
    addField(CultivarBand, cdata, CultivarField::Artikelcode, FlowerCodeLeft, upper,
             ColourLeft - 1.0 - FlowerCodeLeft, normal);
    addField(CultivarBand, cdata, CultivarField::ProductType, FlowerCodeLeft, lower,
             ColourLeft - 1.0 - FlowerCodeLeft, normal)
        ->FieldText = [](const TField &field) { return CodeItemText(ProductTypeItems(), field.AsInteger()); };
    addField(CultivarBand, cdata, CultivarField::Kleur, ColourLeft, upper, RightEdge - ColourLeft, normal);
    addField(CultivarBand, cdata, CultivarField::Blad, ColourLeft, lower, RightEdge - ColourLeft, normal);
    // This rule at 127.6 mm falls between the remarks, which end at 126.7 mm, and the bulb
    // caption.
    addRule(CultivarBand, QStringLiteral("QRShapeCultivar1"), TReportShape::Kind::VerticalLine, 127.6, 0, 0,
            10.4);
    addRule(CultivarBand, QStringLiteral("QRShapeCultivar2"), TReportShape::Kind::VerticalLine, FlowersRule,
            0, 0, 10.4);
}

// Prints once for each record of tbCsizes under the current cultivar. The size stands at the left,
// and the forcing data fill a grid of nine columns and three rows. The band has no frame of its
// own; its rules draw the grid's edges.
void TKDcultivarListRepForm::createForcingBand()
{
    TDataSet *sizes = &dmod_.tbCsizes;
    ForcingBand = KDreport.AddBand(TBandType::SubDetail, QStringLiteral("SubDetailBand1"), 17.8);
    // This names the records the sub-detail band walks.
    ForcingBand->SetDataSet(sizes);
    const QFont normal = ReportFont(9);
    addField(ForcingBand, sizes, CultivarField::Size, 6.5, 0.8, 10.2, ReportFont(10, true), 16.5);
    addLabel(ForcingBand, QStringLiteral("QRLabelBroeigegevens"), QStringLiteral("Broeigegevens"), 19.2, 0.8,
             ReportFont(9, false, true));
    addField(ForcingBand, sizes, CultivarField::Status, 19.2, 6.8, 47.0, normal);

    const QFont heading = ReportFont(9, false, false, true);
    // One WG20 column comes first, then Wk and Kd columns alternate for the four periods. Index 1
    // + 2p holds Wk for period p + 1 and index 2 + 2p holds Kd, so for p = 0 they are 96.5 and
    // 107.2 mm.
    const double headingLefts[] = {85.2, 96.5, 107.2, 118.0, 128.1, 138.9, 149.6, 160.0, 170.5};
    WG20Heading = addLabel(ForcingBand, QStringLiteral("QRLabelWG20"), QStringLiteral("WG20"),
                           headingLefts[0], 0.3, heading);
    // Only the Wk headings are kept, because they are the ones adaptToPeriodUnits rewords.
    for (int p = 0; p < 4; ++p) {
        ColdHeadings[std::size_t(p)] =
            addLabel(ForcingBand, QStringLiteral("QRLabelWk%1").arg(p + 1),
                     QStringLiteral("Wk_%1").arg(p + 1), headingLefts[1 + 2 * p], 0.3, heading);
        addLabel(ForcingBand, QStringLiteral("QRLabelKd%1").arg(p + 1), QStringLiteral("Kd_%1").arg(p + 1),
                 headingLefts[2 + 2 * p], 0.3, heading);
    }

    const char *rows[] = {"Grondbroei :", "Waterbroei :", "IJstulpen :"};
    const double rowTops[] = {5.4, 9.0, 12.7};
    for (int r = 0; r < 3; ++r) {
        auto *label = ForcingBand->Add<TReportLabel>(QStringLiteral("QRLabelRow%1").arg(r + 1),
                                                     QString::fromUtf8(rows[r]));
        // A hair left of the rule at 84.4 mm, so that the colon stays clear of it.
        label->SetBounds(67.2, rowTops[r], 84.0 - 67.2, 4.0);
        // Right alignment ends each caption at 84.0 mm. Auto-size keeps a caption whole and lets
        // it grow leftwards if it is wider than its 16.8 mm box.
        label->SetAlignment(Qt::AlignRight);
        label->SetAutoSize(true);
        label->SetFont(normal);
    }
    const double columnLefts[] = {85.2, 96.5, 107.2, 117.7, 128.4, 138.9, 149.6, 160.0, 170.7};
    // These are the field names per column. The water row adds "_w", so the second column reads
    // Dk_p1 and then Dk_p1_w.
    const QStringList fields{CultivarField::DnaG20,   QStringLiteral("Dk_p1"), QStringLiteral("Kd_p1"),
                             QStringLiteral("Dk_p2"), QStringLiteral("Kd_p2"), QStringLiteral("Dk_p3"),
                             QStringLiteral("Kd_p3"), QStringLiteral("Dk_p4"), QStringLiteral("Kd_p4")};
    // Nine columns times two rows give 18 centred values, each 9.3 mm wide, in the ground and
    // water rows.
    for (int c = 0; c < 9; ++c)
        for (const auto &[suffix, top] :
             {std::pair{QString(), rowTops[0]}, std::pair{QStringLiteral("_w"), rowTops[1]}}) {
            TReportDBText *value =
                addField(ForcingBand, sizes, fields[c] + suffix, columnLefts[c], top, 9.3, normal);
            value->SetAlignment(Qt::AlignHCenter);
        }
    // The ice row has values only in the last period's two columns, at 160.0 and 170.7 mm.
    for (const auto &[field, left] : {std::pair{CultivarField::Dk_p_ice, columnLefts[7]},
                                      std::pair{CultivarField::Kd_p_ice, columnLefts[8]}}) {
        TReportDBText *value = addField(ForcingBand, sizes, field, left, rowTops[2], 9.3, normal);
        value->SetAlignment(Qt::AlignHCenter);
    }

    using Kind = TReportShape::Kind;
    addRule(ForcingBand, QStringLiteral("QRShapeLeft"), Kind::VerticalLine, 5.1, 0, 0, 17.8);
    addRule(ForcingBand, QStringLiteral("QRShapeSize"), Kind::VerticalLine, 16.9, 0, 0, 17.8);
    addRule(ForcingBand, QStringLiteral("QRShapeRows"), Kind::VerticalLine, 84.4, 0, 0, 17.8);
    addRule(ForcingBand, QStringLiteral("QRShapeRight"), Kind::VerticalLine, 245.5, 0, 0, 17.8);
    // These rules have zero height, so they lie along their box's edge. Top and bottom run 254.3
    // mm from the size rule at 16.9 mm, at 0 and 17.8 mm.
    addRule(ForcingBand, QStringLiteral("QRShapeTop"), Kind::HorizontalLine, 16.9, 0, 271.2 - 16.9, 0);
    addRule(ForcingBand, QStringLiteral("QRShapeBottom"), Kind::HorizontalLine, 16.9, 17.8, 271.2 - 16.9, 0);
    // Only the top of the size column gets a rule here, 12.1 mm long from 5.1 mm.
    addRule(ForcingBand, QStringLiteral("QRShapeSizeTop"), Kind::HorizontalLine, 5.1, 0, 17.2 - 5.1, 0);
}

void TKDcultivarListRepForm::createSummary()
{
    // One framed band after the last cultivar holds a caption and the count of detail records
    // printed.
    SummaryBand = KDreport.AddBand(TBandType::Summary, QStringLiteral("SummaryBand1"), 9.0);
    SummaryBand->SetFrameAll();
    const QFont bold = ReportFont(10, true);
    addLabel(SummaryBand, QStringLiteral("QRLabelTotaal"), QStringLiteral("Totaal aantal cultivar records:"),
             1.1, 2.0, bold);
    auto *count =
        SummaryBand->Add<TReportSysData>(QStringLiteral("QRSysDataCount"), TReportSysData::Kind::DetailCount);
    // The count is right-aligned in a 22.6 mm box, so its last digit ends at 77.4 mm whatever the
    // number of digits.
    count->SetBounds(54.8, 2.0, 77.4 - 54.8, 4.4);
    count->SetAlignment(Qt::AlignRight);
    count->SetFont(bold);
}

void TKDcultivarListRepForm::KDreportBeforePrint()
{
    // The base work runs first. Then the title caption is rebuilt and the data set is reattached
    // and refreshed, so the report walks the current records. Finally the period captions are
    // redone, in case the units changed since the report was constructed.
    TKDrepForm::KDreportBeforePrint();
    QRLabelKelvadorn->SetCaption(ApplicationTitle() + QLatin1Char(' ') +
                                 LoadResString(QStringLiteral("SCultivarGegevens")));
    KDreport.DataSet = &dmod_.tbCdata;
    dmod_.tbCdata.Refresh();
    adaptToPeriodUnits();
}

// Rewords the captions that name a period unit: a unit of 1 means days, any other value weeks.
// With Kperiodunit() equal to 1, the first legend line reads "Dk_1, Dk_2, Dk_3, Dk_4 =" and the
// headings read Dk_1 to Dk_4. With TussenTunit() equal to 1, the heading reads DG20 and its legend
// line is "DG20=", then the days word, then " tussentemperatuur".
void TKDcultivarListRepForm::adaptToPeriodUnits()
{
    const bool coolingInDays = dmod_.Kperiodunit() == 1;
    const QString cold = coolingInDays ? QStringLiteral("Dk") : QStringLiteral("Wk");
    LegendLines[0]->SetCaption(QStringLiteral("%1_1, %1_2, %1_3, %1_4 =").arg(cold));
    for (int p = 0; p < 4; ++p)
        ColdHeadings[std::size_t(p)]->SetCaption(QStringLiteral("%1_%2").arg(cold).arg(p + 1));
    // The first word of the design text gives way to the unit word.
    LegendLines[1]->SetCaption(unitWord(dmod_.Kperiodunit()) +
                               Legend2Design.mid(Legend2Design.indexOf(QLatin1Char(' '))));
    const QString tussenHeading = dmod_.TussenTunit() == 1 ? QStringLiteral("DG20") : QStringLiteral("WG20");
    WG20Heading->SetCaption(tussenHeading);
    TussenLegendLine->SetCaption(tussenHeading + QLatin1Char('=') + unitWord(dmod_.TussenTunit()) +
                                 TussenLineDesign.mid(TussenLineDesign.indexOf(QLatin1Char(' '))));
}

void TKDcultivarListRepForm::PrintCultivarList(TDMod &dmod)
{
    // The report is built for this call alone and is destroyed when Preview returns.
    TKDcultivarListRepForm report(dmod);
    report.Preview();
}

void TKDcultivarListRepForm::SaveCultivarListPdf(TDMod &dmod, const QString &path)
{
    // This is the same as the preview, except the report is written to the given path as PDF.
    TKDcultivarListRepForm report(dmod);
    report.SavePdf(path);
}

} // namespace kv
