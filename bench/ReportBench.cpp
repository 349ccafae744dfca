// report [PAGES]: a generated report of about PAGES pages (default 2000) of bands laid out
// by the report engine into its page store and written to a PDF file, against drawing
// the same texts and rules straight with QPainter on a QPdfWriter (the floor).

#include "bench/BenchRegistry.h"
#include "bench/PeakMemory.h"
#include "report/engine/PageOutput.h"
#include "report/engine/ReportUnits.h"
#include "report/engine/TPageStore.h"
#include "report/engine/TReportLabel.h"
#include "report/engine/TReportShape.h"
#include "report/forms/TKDrepForm.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <cstdio>
#include <vector>

namespace kv::bench {

namespace {

// Each row is held as the already formatted strings that are printed in its five columns.
struct Row {
    QString name, code, quantity, price, remark;
};

// Rows of generated values: 37 on the first page (under the title), 42 on the others.
std::vector<Row> generateRows(int pages)
{
    std::vector<Row> rows;
    // The count fills the requested number of pages exactly. For 2000 pages it is 37 + 42 × 1999 =
    // 83995 rows. The price is formatted as n%13 and a two-digit n%100, so n = 105 gives "1,05".
    const int count = 37 + 42 * (pages - 1);
    rows.reserve(std::size_t(count));
    for (int n = 0; n < count; ++n)
        rows.push_back({QStringLiteral("Cultivar %1").arg(n), QStringLiteral("TU%1").arg(1000 + n % 9000),
                        QString::number(n % 997),
                        QStringLiteral("%1,%2").arg(n % 13).arg(n % 100, 2, 10, QLatin1Char('0')),
                        QStringLiteral("opmerking bij regel %1").arg(n)});
    return rows;
}

// Where the texts of a row go: left, width (mm) and alignment.
struct Column {
    double left, width;
    Qt::Alignment alignment;
    const char *caption;
};
// The left offsets in millimetres are measured from the page's left margin. The report bands and
// drawStraight share this table, so both lay the columns out alike.
const Column columns[] = {{2, 45, Qt::AlignLeft, "Naam"},
                          {50, 25, Qt::AlignLeft, "Code"},
                          {80, 20, Qt::AlignHCenter, "Aantal"},
                          {105, 25, Qt::AlignRight, "Prijs"},
                          {135, 48, Qt::AlignLeft, "Opmerking"}};
// The heights in millimetres are shared by the detail and header bands and by the straight
// drawing, so both produce the same rows per page.
constexpr double rowHeight = 6.0;
constexpr double headerHeight = 8.0;

// The index follows the order of columns[]. Any index from 4 up returns the remark.
QString field(const Row &row, int column)
{
    switch (column) {
    case 0:
        return row.name;
    case 1:
        return row.code;
    case 2:
        return row.quantity;
    case 3:
        return row.price;
    default:
        return row.remark;
    }
}

// Builds the report's definition in code: a framed header band with five captions, and a detail
// band with five labels, a rule under the row and a divider at 48 mm. NeedData moves to the next
// row and OnPrint fills the labels from it.
class GeneratedReport : public TKDrepForm {
public:
    explicit GeneratedReport(const std::vector<Row> &rows) : rows_(rows)
    {
        KDreport.ReportTitle = QStringLiteral("Proeflijst");
        TReportBand *header =
            KDreport.AddBand(TBandType::ColumnHeader, QStringLiteral("Header"), headerHeight);
        header->SetFrameAll();
        TReportBand *detail = KDreport.AddBand(TBandType::Detail, QStringLiteral("Detail"), rowHeight);
        for (int c = 0; c < 5; ++c) {
            auto *caption = header->Add<TReportLabel>(QStringLiteral("H%1").arg(c),
                                                      QString::fromLatin1(columns[c].caption));
            caption->SetBounds(columns[c].left, 1.5, columns[c].width, 5);
            caption->SetFont(ReportFont(9, true, true, true));
            caption->SetAlignment(columns[c].alignment);
            auto *text = detail->Add<TReportLabel>(QStringLiteral("D%1").arg(c), QString());
            text->SetBounds(columns[c].left, 1, columns[c].width, 4.5);
            text->SetFont(ReportFont(9));
            text->SetAlignment(columns[c].alignment);
            // The lambda reads rows_[next_ - 1], the row that NeedData has just advanced to, so it
            // is valid only after NeedData has returned true at least once. Capturing c by value
            // gives each label its own column.
            text->OnPrint = [this, c](QString &t) { t = field(rows_[next_ - 1], c); };
        }
        auto *rule = detail->Add<TReportShape>(QStringLiteral("Rule"), TReportShape::Kind::HorizontalLine);
        // 184.6 mm is the A4 width less two 12.7 mm margins (210 − 25.4), the same width that
        // drawStraight rules.
        rule->SetBounds(0, rowHeight, 184.6, 0);
        auto *divider =
            detail->Add<TReportShape>(QStringLiteral("Divider"), TReportShape::Kind::VerticalLine);
        divider->SetBounds(48, 0, 0, rowHeight);
        // The lambda returns true and advances next_ while rows remain, and returns false once all
        // rows are used, which ends the detail bands.
        KDreport.NeedData = [this] { return next_ < rows_.size() ? (++next_, true) : false; };
    }
    int Pages() const { return KDreport.PageCount(); }

private:
    // The member is a reference, so the vector must outlive the report. In run the vector is a
    // local that is declared before both reports.
    const std::vector<Row> &rows_;
    std::size_t next_ = 0;
};

// The same page drawn straight: title on the first page, header, rows, footer.
int drawStraight(const std::vector<Row> &rows, const QString &path)
{
    QPdfWriter writer(path);
    writer.setPageLayout(
        QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(), QPageLayout::Millimeter));
    writer.setResolution(1200);
    QPainter painter(&writer);
    // At 1200 dpi a scale of dpi/2540 makes one painter unit 1/2540 inch, that is, a hundredth of
    // a millimetre.
    painter.scale(writer.logicalDpiX() / 2540.0, writer.logicalDpiY() / 2540.0);
    const auto mm = [](double v) { return mmToUnits(v); };
    const QFont title = ReportFont(20, true, true), small = ReportFont(8, false, true),
                repTitle = ReportFont(12, true, true), header = ReportFont(9, true, true, true),
                normal = ReportFont(9);
    const QImage logo = QImage(80, 80, QImage::Format_RGB32);
    // bottom is 284.3 mm. Rows may go no lower than bottom − footer = 277.7 mm, which leaves the
    // 6.6 mm footer free.
    const double left = 12.7, top = 12.7, width = 184.6, bottom = 297 - 12.7, footer = 6.6;
    const QString printed = QLocale().toString(QDateTime::currentDateTime(), QLocale::ShortFormat);
    // The caller gives y as the top of the box. The baseline is placed one ascent below it,
    // because drawText positions text by its baseline.
    const auto text = [&](const QFont &font, double x, double y, double w, Qt::Alignment alignment,
                          const QString &s) {
        painter.setFont(font);
        const QFontMetricsF fm(font);
        double at = mm(x);
        // Alignment is done by hand. room is the box width less the text's advance. Right
        // alignment shifts the text by the whole room, and centring shifts it by half.
        if (alignment & (Qt::AlignRight | Qt::AlignHCenter)) {
            const double room = mm(w) - fm.horizontalAdvance(s);
            at += alignment & Qt::AlignRight ? room : room / 2;
        }
        painter.drawText(QPointF(at, mm(y) + fm.ascent()), s);
    };
    int page = 0;
    std::size_t next = 0;
    // The loop always runs once, so an empty row list still yields one page with a title, a header
    // and a footer.
    while (page == 0 || next < rows.size()) {
        if (page > 0)
            writer.newPage();
        ++page;
        double y = top;
        if (page == 1) {
            painter.drawImage(QRectF(mm(left + 2.1), mm(y + 1.9), mm(10.8), mm(12.2)), logo);
            text(title, left + 13.3, y + 2.5, 46, Qt::AlignLeft, QStringLiteral("Kelvadorn"));
            text(small, left + 13.3, y + 10.8, 19, Qt::AlignLeft, QStringLiteral("Kelvadorn 4.0"));
            painter.setPen(QPen(QColor(0, 0, 128), ReportPenWidth(3)));
            painter.drawRect(QRectF(mm(left + 98), mm(y + 10.8), mm(74.3), mm(15.2)));
            painter.setPen(Qt::black);
            text(repTitle, left + 98.6, y + 4.9, 25, Qt::AlignLeft, QStringLiteral("Proeflijst"));
            // The title block takes 30.1 mm. Rows therefore start at 50.8 mm on page 1, giving
            // floor((277.7 − 50.8) / 6) = 37 rows. On later pages they start at 20.7 mm, giving
            // floor(257 / 6) = 42 rows, as in generateRows.
            y += 30.1;
        }
        painter.setPen(QPen(Qt::black, ReportPenWidth(1)));
        painter.drawRect(QRectF(mm(left), mm(y), mm(width), mm(headerHeight)));
        for (const Column &c : columns)
            text(header, left + c.left, y + 1.5, c.width, c.alignment, QString::fromLatin1(c.caption));
        y += headerHeight;
        for (; next < rows.size() && y + rowHeight <= bottom - footer; ++next, y += rowHeight) {
            for (int c = 0; c < 5; ++c)
                text(normal, left + columns[c].left, y + 1, columns[c].width, columns[c].alignment,
                     field(rows[next], c));
            painter.drawLine(QPointF(mm(left), mm(y + rowHeight)),
                             QPointF(mm(left + width), mm(y + rowHeight)));
            painter.drawLine(QPointF(mm(left + 48), mm(y)), QPointF(mm(left + 48), mm(y + rowHeight)));
        }
        // The footer baseline box starts 1.7 mm into the footer area, at 279.4 mm.
        const double fy = bottom - footer + 1.7;
        text(small, left + 4.4, fy, 22, Qt::AlignLeft, QStringLiteral("Afgedrukt op:"));
        text(small, left + 27.9, fy, 40, Qt::AlignLeft, printed);
        text(small, left, fy, width, Qt::AlignRight, QStringLiteral("Pagina %1").arg(page));
    }
    painter.end();
    return page;
}

int run(const QStringList &args)
{
    const int pages = args.isEmpty() ? 2000 : args.first().toInt();
    QCoreApplication::setApplicationName(QStringLiteral("Kelvadorn"));
    QTemporaryDir dir;
    const std::vector<Row> rows = generateRows(pages);

    // Times are processor times of this process: other programs on a busy machine do not
    // stretch them.
    QElapsedTimer wall;
    wall.start();
    // Each restart returns the processor milliseconds since the previous restart and starts a new
    // count, so every figure covers only the step before it.
    CpuTimer cpu;
    const QString reportPdf = dir.filePath(QStringLiteral("report.pdf"));
    GeneratedReport report(rows);
    // The time includes building the report's definition as well as the layout and the PDF output.
    report.SavePdf(reportPdf);
    const long long reportMs = cpu.restart();
    std::printf(
        "report engine to PDF: %d pages, %lld ms (wall %lld ms), PDF %lld KiB, peak memory %.0f MiB\n",
        report.Pages(), reportMs, wall.restart(), QFileInfo(reportPdf).size() / 1024, PeakMemoryMiB());

    const int floorPages = drawStraight(rows, dir.filePath(QStringLiteral("floor.pdf")));
    const long long floorMs = cpu.restart();
    std::printf("QPainter on QPdfWriter: %d pages, %lld ms (wall %lld ms), PDF %lld KiB\n", floorPages,
                floorMs, wall.restart(), QFileInfo(dir.filePath(QStringLiteral("floor.pdf"))).size() / 1024);

    // The preview's way: pages recorded once into the page store, then replayed into a PDF.
    GeneratedReport previewed(rows);
    // The store is given the report's own page layout, so the replayed pages match the pages laid
    // out directly.
    TPageStore store(previewed.KDreport.PageLayout());
    previewed.KDreport.Generate(store);
    const long long storeMs = cpu.restart();
    SavePageStoreAsPdf(store, dir.filePath(QStringLiteral("store.pdf")));
    // The replay is timed separately from the layout, so the two parts of the preview path can be
    // compared.
    const long long replayMs = cpu.restart();
    std::printf(
        "page store (preview, then \"Opslaan als PDF\"): lay out %lld ms + replay %lld ms, peak memory "
        "%.0f MiB\n",
        storeMs, replayMs, PeakMemoryMiB());
    // The floor is clamped to at least 1 ms to avoid a division by zero. For example, 4200 ms
    // against 1400 ms prints 3.00.
    std::printf("ratio report-%d-pages: %.2f\n", pages, double(reportMs) / double(std::max(1LL, floorMs)));
    return 0;
}

const Registration registration(QStringLiteral("report"), run);

} // namespace

} // namespace kv::bench
