// cultivar-list-report [CULTIVARS]: the cultivar list of a generated database (default
// 10000 cultivars) laid out by the report into a PDF file, against reading the same rows
// with plain SQL and drawing the same texts and rules straight with QPainter on a
// QPdfWriter (the floor); the process's peak memory after the report.

#include "bench/BenchRegistry.h"
#include "bench/PeakMemory.h"
#include "domain/cultivardb/CodeTables.h"
#include "domain/cultivardb/GeneratedDatabase.h"
#include "domain/cultivardb/TDMod.h"
#include "engine/database/TDatabase.h"
#include "engine/session/TSession.h"
#include "engine/sqlite/SqliteConnection.h"
#include "platform/settings/THMRegistry.h"
#include "report/engine/ReportUnits.h"
#include "report/engine/TReportShape.h"
#include "report/forms/ProductLogo.h"
#include "report/forms/TKDcultivarListRepForm.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <cstdio>
#include <sqlite3.h>

namespace kv::bench {

namespace {

// The floor reads the database file with SQLite itself, through the engine's own connection.
sqlite3 *sqliteHandle(TDatabase &database)
{
    // Treats the connection as a SqliteConnection, which holds for the folder database opened in
    // drawStraight.
    return static_cast<SqliteConnection &>(database.connection()).handle();
}

// Their order fixes the column indexes used by drawStraight. 0 and 1 are the keys, 4 (Hoofdgroep)
// and 10 (ProductType) are read as integers, and the rest as text.
const char *cultivarColumns[] = {"Cultivar",       "Source", "Status",   "Remarks",           "Hoofdgroep",
                                 "BolArtikelcode", "Klasse", "CertifNr", "Country_of_Origin", "Artikelcode",
                                 "ProductType",    "Kleur",  "Blad"};
// 0–2 are the keys and 3 is the status. 4–12 are the soil values (DnaG20, then Dk/Kd pairs) and
// 13–21 the water values in the same order. 22 and 23 are the ice values.
const char *sizeColumns[] = {"Cultivar", "Source",   "Size",    "Status",  "DnaG20",   "Dk_p1",
                             "Kd_p1",    "Dk_p2",    "Kd_p2",   "Dk_p3",   "Kd_p3",    "Dk_p4",
                             "Kd_p4",    "DnaG20_w", "Dk_p1_w", "Kd_p1_w", "Dk_p2_w",  "Kd_p2_w",
                             "Dk_p3_w",  "Kd_p3_w",  "Dk_p4_w", "Kd_p4_w", "Dk_p_ice", "Kd_p_ice"};

// A statement over the named columns of a table in key order.
sqlite3_stmt *select(sqlite3 *db, const char *table, const char *const *columns, int count, const char *order)
{
    // Column and table names are quoted, but the ORDER BY text is inserted as given.
    QStringList names;
    for (int c = 0; c < count; ++c)
        names << QStringLiteral("\"%1\"").arg(QString::fromLatin1(columns[c]));
    const QByteArray sql =
        QStringLiteral("SELECT %1 FROM \"%2\" ORDER BY %3")
            .arg(names.join(QLatin1Char(',')), QString::fromLatin1(table), QString::fromLatin1(order))
            .toUtf8();
    sqlite3_stmt *stmt = nullptr;
    sqlite3_prepare_v2(db, sql.constData(), -1, &stmt, nullptr);
    return stmt;
}

// The length comes from sqlite3_column_bytes, and a NULL column yields an empty string.
QString columnText(sqlite3_stmt *stmt, int column)
{
    return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, column)),
                             sqlite3_column_bytes(stmt, column));
}

// The same pages drawn straight, from rows read with plain SQL (periods in weeks).
int drawStraight(const QString &folder, const QString &path)
{
    TDatabase database;
    database.setDatabaseName(folder + QStringLiteral("/."));
    database.open();
    sqlite3_stmt *cultivars =
        select(sqliteHandle(database), "Cdata.DB", cultivarColumns, 13, "Cultivar, Source");
    sqlite3_stmt *sizes =
        select(sqliteHandle(database), "Csizes.DB", sizeColumns, 24, "Cultivar, Source, Size");
    // The size cursor always sits one row ahead. Both statements are ordered by Cultivar and
    // Source, so each cultivar's sizes are consumed in step with the cultivar rows.
    bool sizeRow = sqlite3_step(sizes) == SQLITE_ROW;

    QPdfWriter writer(path);
    writer.setPageLayout(
        QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF(), QPageLayout::Millimeter));
    writer.setResolution(1200);
    QPainter painter(&writer);
    // This scale makes 2540 painter units span one inch, so one unit is 0.01 mm at any resolution.
    painter.scale(writer.logicalDpiX() / 2540.0, writer.logicalDpiY() / 2540.0);
    const auto mm = [](double v) { return mmToUnits(v); };
    const QFont f8 = ReportFont(8), f8i = ReportFont(8, false, true), f9 = ReportFont(9),
                f9b = ReportFont(9, true), f9i = ReportFont(9, false, true),
                f9u = ReportFont(9, false, false, true), f9h = ReportFont(9, true, true, true),
                f10b = ReportFont(10, true), f10i = ReportFont(10, false, true),
                f18 = ReportFont(18, true, true), f20 = ReportFont(20, true, true);
    const QImage logo = ProductLogo();
    const QLocale locale;
    // Measurements are in millimetres on landscape A4, which is 210 mm high. The last band must
    // end at bottom - footer = 190.7.
    const double left = 12.7, top = 12.7, width = 271.5, bottom = 210 - 12.7, footer = 6.6;
    double y = top;
    const QString printed = locale.toString(QDateTime::currentDateTime(), QLocale::ShortFormat);
    const QPen thin(Qt::black, ReportPenWidth(1));
    // x is measured from the left margin and ty from the current y. Right and centred text shift
    // by the free room in width w. For example, 6 mm of text centred in 10 mm moves 2 mm right. ty
    // is the top of the text, since the baseline adds the ascent.
    const auto text = [&](const QFont &font, double x, double ty, double w, Qt::Alignment alignment,
                          const QString &s) {
        painter.setFont(font);
        const QFontMetricsF fm(font);
        double at = mm(left + x);
        if (alignment & (Qt::AlignRight | Qt::AlignHCenter)) {
            const double room = mm(w) - fm.horizontalAdvance(s);
            at += alignment & Qt::AlignRight ? room : room / 2;
        }
        painter.drawText(QPointF(at, mm(y + ty) + fm.ascent()), s);
    };
    const auto vline = [&](double x, double h) {
        painter.drawLine(QPointF(mm(left + x), mm(y)), QPointF(mm(left + x), mm(y + h)));
    };
    const auto hline = [&](double x1, double x2, double ty) {
        painter.drawLine(QPointF(mm(left + x1), mm(y + ty)), QPointF(mm(left + x2), mm(y + ty)));
    };
    int page = 0;
    // Draws the footer in the bottom band and then puts y back, so the caller's position is
    // unchanged.
    const auto pageFooter = [&] {
        const double keep = y;
        y = bottom - footer;
        text(f8i, 4.4, 1.7, 22, Qt::AlignLeft, QStringLiteral("Afgedrukt op:"));
        text(f8i, 27.9, 1.7, 40, Qt::AlignLeft, printed);
        text(f8i, 0, 1.7, width, Qt::AlignRight, QStringLiteral("Pagina %1").arg(page));
        y = keep;
    };
    // Finishes the previous page with its footer before starting a new one. Only page 1 gets the
    // logo, title and legend, which push y down by 29.9. Every page gets the 9.6 mm column header
    // and a 2.3 mm gap.
    const auto newPage = [&] {
        if (page > 0) {
            pageFooter();
            writer.newPage();
        }
        ++page;
        y = top;
        painter.setPen(thin);
        if (page == 1) {
            painter.drawImage(QRectF(mm(left + 2.1), mm(y + 1.9), mm(10.8), mm(12.2)), logo);
            painter.setPen(QColor(0, 0, 128));
            text(f20, 15.2, 2.5, 60, Qt::AlignLeft, QStringLiteral("Kelvadorn Cultivar gegevens"));
            painter.setPen(Qt::black);
            text(f8i, 15.0, 10.4, 19, Qt::AlignLeft, QStringLiteral("Kelvadorn 4.0"));
            text(f18, 79.0, 13.5, 60, Qt::AlignLeft, QStringLiteral("Cultivargegevenstabel"));
            painter.setPen(QPen(Qt::black, ReportPenWidth(3)));
            painter.drawRect(QRectF(mm(left + 158), mm(y + 5.1), mm(108.9), mm(24.3)));
            painter.setPen(thin);
            text(f10i, 158.9, 0.3, 50, Qt::AlignLeft, QStringLiteral("Broeigegevens afkortingen:"));
            const QStringList legend{
                QStringLiteral("Wk_1, Wk_2, Wk_3, Wk_4 ="),
                QStringLiteral(
                    "Weken koude bij inhaaldatum resp. tot 17/12, 17/12-24/1, 25/1-24/2, 25/2-24/3"),
                QStringLiteral("Kd_1, Kd_2, Kd_3, Kd_4 = "),
                QStringLiteral(
                    "kasdagen bij inhaaldatum resp. tot  17/12, 17/12-24/1, 25/1-24/2, 25/2-24/3")};
            for (int n = 0; n < 4; ++n)
                text(f8, 160.9, 6.5 + 3.6 * n, 100, Qt::AlignLeft, legend[n]);
            text(f8, 160.9, 20.9, 100, Qt::AlignLeft, QStringLiteral("WG20=Weken tussentemperatuur"));
            text(f8, 160.9, 24.6, 100, Qt::AlignLeft,
                 QStringLiteral("(bij ijstulpen : een vaste koudeperiode en een vaste kasperiode)"));
            y += 29.9;
        }
        painter.drawRect(QRectF(mm(left), mm(y), mm(width), mm(9.6)));
        const std::pair<double, const char *> upper[] = {
            {1.1, "Cultivar"},     {30.5, "Herkomst"},  {56.4, "Opmerkingen"}, {129.3, "Bollen:"},
            {142.8, "Hoofdgroep"}, {165.4, "Art.code"}, {180.1, "Klasse"},     {191.9, "Land v. Herk."},
            {221.3, "Bloemen:"},   {236.2, "Art.code"}, {261.6, "Kleur"}};
        const std::pair<double, const char *> lower[] = {{30.5, "Status"},
                                                         {142.8, "Afkorting"},
                                                         {180.1, "Certif.nr."},
                                                         {236.2, "Product type"},
                                                         {262.5, "Blad"}};
        for (const auto &[x, caption] : upper)
            text(f9h, x, 0.8, 30, Qt::AlignLeft, QString::fromLatin1(caption));
        for (const auto &[x, caption] : lower)
            text(f9h, x, 5.1, 30, Qt::AlignLeft, QString::fromLatin1(caption));
        vline(220.1, 9.6);
        y += 9.6 + 2.3;
    };
    // The 0.005 mm slack lets a band that exactly fills the page still fit despite rounding in the
    // summed heights. For example, y = 180.3 with h = 10.4 ends at 190.7.
    const auto fits = [&](double h) { return y + h <= bottom - footer + 0.005; };
    // NULL prints nothing. Week values are days/7 with up to four significant digits in the
    // locale's format, so 10 days prints as 1.429 (or 1,429).
    const auto period = [&](sqlite3_stmt *stmt, int column, bool weeks) {
        if (sqlite3_column_type(stmt, column) == SQLITE_NULL)
            return QString();
        const int days = sqlite3_column_int(stmt, column);
        return weeks ? locale.toString(days / 7.0, 'g', 4) : QString::number(days);
    };
    newPage();
    int count = 0;
    // The code lists are read once and reused for every row.
    const QStringList groups = HoofdgroepItems();
    const QStringList products = ProductTypeItems();
    while (sqlite3_step(cultivars) == SQLITE_ROW) {
        ++count;
        // Each cultivar band is 10.4 mm high, and a new page starts when it would run into the
        // footer.
        if (!fits(10.4))
            newPage();
        const QString cultivar = columnText(cultivars, 0);
        const QString source = columnText(cultivars, 1);
        painter.drawRect(QRectF(mm(left), mm(y), mm(width), mm(10.4)));
        painter.setFont(f10b);
        painter.drawText(QRectF(mm(left + 1.1), mm(y + 0.8), mm(28.8), mm(9.4)), Qt::TextWordWrap, cultivar);
        text(f9b, 30.5, 0.8, 25, Qt::AlignLeft, source);
        text(f9, 30.5, 5.4, 25, Qt::AlignLeft, columnText(cultivars, 2));
        painter.setFont(f9);
        painter.drawText(QRectF(mm(left + 56.4), mm(y + 0.8), mm(70.3), mm(7.9)), Qt::TextWordWrap,
                         columnText(cultivars, 3));
        text(f9i, 129.3, 0.8, 20, Qt::AlignLeft, QStringLiteral("Bollen:"));
        // The same Hoofdgroep code gives both the item text and the abbreviation below it.
        const int group = sqlite3_column_int(cultivars, 4);
        text(f9, 142.8, 0.8, 22, Qt::AlignLeft, CodeItemText(groups, group));
        text(f9, 142.8, 5.4, 22, Qt::AlignLeft, HoofdgroepAbbreviation(group));
        text(f9, 165.9, 0.8, 14, Qt::AlignLeft, columnText(cultivars, 5));
        text(f9, 180.1, 0.8, 11, Qt::AlignLeft, columnText(cultivars, 6));
        text(f9, 180.1, 5.4, 35, Qt::AlignLeft, columnText(cultivars, 7));
        text(f9, 191.9, 0.8, 23, Qt::AlignLeft, columnText(cultivars, 8));
        text(f9i, 221.8, 0.8, 20, Qt::AlignLeft, QStringLiteral("Bloemen:"));
        text(f9, 236.5, 0.8, 22, Qt::AlignRight, columnText(cultivars, 9));
        text(f9, 236.2, 5.4, 26, Qt::AlignLeft, CodeItemText(products, sqlite3_column_int(cultivars, 10)));
        text(f9, 262.5, 0.8, 8.5, Qt::AlignRight, columnText(cultivars, 11));
        text(f9, 262.5, 5.4, 8.5, Qt::AlignLeft, columnText(cultivars, 12));
        vline(127.6, 10.4);
        vline(215.6, 10.4);
        y += 10.4;
        // Consumes size rows for as long as their keys equal the current cultivar's, then leaves
        // the cursor on the first row of the next key.
        for (; sizeRow && columnText(sizes, 0) == cultivar && columnText(sizes, 1) == source;
             sizeRow = sqlite3_step(sizes) == SQLITE_ROW) {
            // Each size band is 17.8 mm high and may start a new page on its own, apart from its
            // cultivar band.
            if (!fits(17.8))
                newPage();
            text(f10b, 6.5, 0.8, 10, Qt::AlignLeft, columnText(sizes, 2));
            text(f9i, 19.2, 0.8, 40, Qt::AlignLeft, QStringLiteral("Broeigegevens"));
            text(f9, 19.2, 6.8, 47, Qt::AlignLeft, columnText(sizes, 3));
            const double headings[] = {85.2, 96.5, 107.2, 118.0, 128.1, 138.9, 149.6, 160.0, 170.5};
            const char *captions[] = {"WG20", "Wk_1", "Kd_1", "Wk_2", "Kd_2", "Wk_3", "Kd_3", "Wk_4", "Kd_4"};
            for (int c = 0; c < 9; ++c)
                text(f9u, headings[c], 0.3, 10, Qt::AlignLeft, QString::fromLatin1(captions[c]));
            text(f9, 67.2, 5.4, 16.8, Qt::AlignRight, QStringLiteral("Grondbroei :"));
            text(f9, 67.2, 9.0, 16.8, Qt::AlignRight, QStringLiteral("Waterbroei :"));
            text(f9, 67.2, 12.7, 16.8, Qt::AlignRight, QStringLiteral("IJstulpen :"));
            const double columns[] = {85.2, 96.5, 107.2, 117.7, 128.4, 138.9, 149.6, 160.0, 170.7};
            for (int c = 0; c < 9; ++c) {
                // c = 0 (DnaG20) and the odd c (the Dk columns) are shown in weeks. The even c
                // above 0 (the Kd columns) are shown in days.
                const bool weeks = c % 2 == 1 || c == 0;
                text(f9, columns[c], 5.4, 9.3, Qt::AlignHCenter, period(sizes, 4 + c, weeks));
                text(f9, columns[c], 9.0, 9.3, Qt::AlignHCenter, period(sizes, 13 + c, weeks));
            }
            // The ice line fills only the last two columns: Dk_p_ice in weeks and Kd_p_ice in
            // days.
            text(f9, columns[7], 12.7, 9.3, Qt::AlignHCenter, period(sizes, 22, true));
            text(f9, columns[8], 12.7, 9.3, Qt::AlignHCenter, period(sizes, 23, false));
            for (double x : {5.1, 16.9, 84.4, 245.5})
                vline(x, 17.8);
            hline(16.9, 271.2, 0);
            hline(16.9, 271.2, 17.8);
            hline(5.1, 17.2, 0);
            y += 17.8;
        }
    }
    // The 9.0 mm total band may start a page of its own.
    if (!fits(9.0))
        newPage();
    painter.drawRect(QRectF(mm(left), mm(y), mm(width), mm(9.0)));
    text(f10b, 1.1, 2.0, 50, Qt::AlignLeft, QStringLiteral("Totaal aantal cultivar records:"));
    text(f10b, 54.8, 2.0, 22.6, Qt::AlignRight, QString::number(count));
    // newPage draws footers only for earlier pages, so the last page's footer is drawn here.
    pageFooter();
    painter.end();
    sqlite3_finalize(cultivars);
    sqlite3_finalize(sizes);
    // The page count is printed beside the floor's timing.
    return page;
}

int run(const QStringList &args)
{
    // The default is 10000 cultivars.
    const int count = args.isEmpty() ? 10000 : args.first().toInt();
    QCoreApplication::setApplicationName(QStringLiteral("Kelvadorn"));
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("db"));
    QDir().mkpath(folder);
    // Unlike PrepareKelvaFolder, this sets no alias and reloads no configuration. The data
    // module's tables are pointed at the folder directly below.
    qputenv("KELVADORN_MACHINE_CONFIG", dir.filePath(QStringLiteral("machine")).toUtf8());
    qputenv("KELVADORN_USER_CONFIG", dir.filePath(QStringLiteral("user")).toUtf8());
    CreateSettingsStore();
    const auto counts = GeneratedDatabase::Create(folder, count);
    std::printf("generated %d cultivars, %d sizes\n", counts.cultivars, counts.sizes);
    // This reading is printed next to the peak after the report, for comparison.
    const double before = PeakMemoryMiB();

    QElapsedTimer wall;
    wall.start();
    CpuTimer cpu;
    const QString reportPdf = dir.filePath(QStringLiteral("report.pdf"));
    {
        // The block ends before the timers are read, so closing the data module counts in the
        // report's time.
        TDMod dmod;
        dmod.SetPeriodUnits(7, 7);
        // Each cultivar table must name the folder before OpenCultivarTables opens them.
        for (TTable *table :
             {&dmod.tbCdata, &dmod.tbCsizes, &dmod.tbAllCsizes, &dmod.tbCstdOogst, &dmod.tbSizes})
            table->SetDatabaseName(folder);
        dmod.OpenCultivarTables();
        TKDcultivarListRepForm::SaveCultivarListPdf(dmod, reportPdf);
    }
    const long long reportMs = cpu.restart();
    const double peak = PeakMemoryMiB();
    std::printf(
        "cultivar list report: %lld ms (wall %lld ms), PDF %lld KiB; peak memory %.0f MiB (%.0f MiB before "
        "the report)\n",
        reportMs, wall.restart(), QFileInfo(reportPdf).size() / 1024, peak, before);

    // The floor runs after the report and writes its own PDF, so both files are measured
    // separately.
    const int pages = drawStraight(folder, dir.filePath(QStringLiteral("floor.pdf")));
    const long long floorMs = cpu.restart();
    std::printf("plain SQL and QPainter on QPdfWriter: %d pages, %lld ms (wall %lld ms), PDF %lld KiB\n",
                pages, floorMs, wall.restart(),
                QFileInfo(dir.filePath(QStringLiteral("floor.pdf"))).size() / 1024);
    // The floor time is clamped to at least 1 ms, so a very fast floor cannot divide by zero.
    std::printf("ratio cultivar-list-%d: %.2f\n", count, double(reportMs) / double(std::max(1LL, floorMs)));
    // This is the peak reading taken right after the report, before the floor ran.
    std::printf("mib cultivar-list-%d: %.0f\n", count, peak);
    return 0;
}

const Registration registration(QStringLiteral("cultivar-list-report"), run);

} // namespace

} // namespace kv::bench
