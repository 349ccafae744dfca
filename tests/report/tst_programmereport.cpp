// The forcing programme's print-out, checked through the PDF it writes: every figure of
// the weeks, the batches and the orders under its own heading as the programme computes
// it, the overflows marked, batches grouped by housing week, headings and page numbers on
// every page of a long programme, and the chart drawn through its seam or left out.
#include "support/PdfFile.h"
#include "support/TestEnvironment.h"

#include "domain/programme/ProgrammeCalculation.h"
#include "domain/programme/ProgrammeWording.h"
#include "domain/season/SeasonModel.h"
#include "report/engine/ReportUnits.h"
#include "report/engine/TPageStore.h"
#include "report/forms/TKDprogrammeRepForm.h"
#include "report/forms/TPreviewHost.h"

#include <QPainter>
#include <QtTest>
#include <algorithm>
#include <cmath>
#include <optional>

using namespace kv;
using namespace kv::test;

namespace {

const char *const soil = "DnaG20=21,Dk_p1=70,Dk_p2=84,Dk_p3=98,Dk_p4=105,Kd_p1=28,Kd_p2=24,Kd_p3=21,Kd_p4=18";

// Builds one batch with a record of its own. The value string is parsed first, then five fixed
// fields are set over it, so every test batch carries the same Nperbox, Npertray, Npertray_w,
// Aantal and Oogstdagen figures whatever string it was given. Origin is always Flevoland, which
// the batch and order checks compare against.
ProgrammeBatch batch(int line, const QString &cultivar, const QString &size, const QDate &market,
                     qint64 bulbs, const char *values = soil, int method = MethodGrond)
{
    // A fresh record per call, so the set() calls below change only this batch's values.
    auto record = std::make_shared<SizeRecordValues>(SizeRecordValues::parse(QString::fromLatin1(values)));
    record->set(QStringLiteral("Nperbox"), 100);
    record->set(QStringLiteral("Npertray"), 40);
    record->set(QStringLiteral("Npertray_w"), 50);
    record->set(QStringLiteral("Aantal"), 2000);
    record->set(QStringLiteral("Oogstdagen"), 5);
    ProgrammeBatch b;
    b.line = line;
    b.cultivar = cultivar;
    b.origin = QStringLiteral("Flevoland");
    b.size = size;
    b.method = method;
    b.marketDate = market;
    b.bulbs = bulbs;
    b.record = std::move(record);
    return b;
}

// The print-out as a grower reads it: lines of words, and a table's cells found under
// their headings on the page.
class PrintedProgramme {
public:
    // Extracts the words of every page once; pages[i] holds the words of page i, counted from
    // zero.
    explicit PrintedProgramme(const QString &pdf) : pages(pdfPageWords(pdf)) {}

    // Words that share a vertical middle on one page; page stays -1 only in a default-made Line.
    struct Line {
        int page = -1;
        QList<PdfWord> words; // left to right
    };

    // The line of the first word with this text on or after page `from`.
    std::optional<Line> lineOf(const QString &text, int from = 0) const
    {
        // Pages in order, words in extraction order, with an exact whole-word match; "first" is
        // the first word extracted, not necessarily the topmost one on the page.
        for (int page = from; page < pages.size(); ++page)
            for (const PdfWord &w : pages[page])
                if (w.text == text)
                    return lineAt(page, (w.top + w.bottom) / 2);
        return std::nullopt;
    }
    // Takes every word whose vertical middle lies within 1.2 units of `middle`, so a row's words
    // come together even when their heights differ slightly. Two rows closer than that would merge
    // into one Line.
    Line lineAt(int page, double middle) const
    {
        Line line{page, {}};
        for (const PdfWord &w : pages[page])
            if (std::abs((w.top + w.bottom) / 2 - middle) < 1.2)
                line.words.append(w);
        // Left-to-right order is what cells() and headingSpans() rely on when they walk a line.
        std::sort(line.words.begin(), line.words.end(),
                  [](const PdfWord &a, const PdfWord &b) { return a.left < b.left; });
        return line;
    }

    // The cells of a row under the headings of the nearest heading line above it that
    // holds all of `headings` (a heading ending in '>' is right-aligned, as its values): a
    // left-aligned column starts where its heading starts, a right-aligned one ends where
    // its heading ends. Empty when the headings are not there.
    QStringList cells(const Line &row, const QStringList &headings) const
    {
        // Strips each trailing '>' and records, column by column, whether that column's values are
        // right-aligned.
        QStringList names = headings;
        QList<bool> right;
        for (QString &name : names) {
            right.append(name.endsWith(u'>'));
            if (right.last())
                name.chop(1);
        }
        // Without a heading line above the row that holds every heading, the result is an empty
        // list, so size checks fail instead of indexing past the end.
        const std::optional<QList<std::pair<double, double>>> spans = headingSpans(row, names);
        if (!spans)
            return {};
        // One boundary between each pair of neighbouring columns. If the next column is
        // left-aligned, the boundary sits 0.3 units before its heading starts. If only this column
        // is right-aligned, it sits 0.3 past this heading's end. If only the next one is
        // right-aligned, it is the midpoint: a heading ending at 50 and a right-aligned heading
        // starting at 60 give 55.
        QList<double> boundaries;
        for (qsizetype k = 0; k + 1 < spans->size(); ++k)
            boundaries.append(!right[k + 1] ? (*spans)[k + 1].first - 0.3
                              : right[k]    ? (*spans)[k].second + 0.3
                                            : ((*spans)[k].second + (*spans)[k + 1].first) / 2);
        // One empty string per heading, so a column with no word under it prints as empty rather
        // than shortening the list.
        QStringList result(names.size());
        // Each word goes to the column whose range holds its horizontal middle. The words of one
        // cell are concatenated without spaces, which is why expected texts such as dated() and
        // the overflow notes carry no spaces.
        for (const PdfWord &w : row.words) {
            const double middle = (w.left + w.right) / 2;
            qsizetype column = 0;
            // A word left of the first boundary lands in column 0, and one right of the last
            // boundary lands in the final column; no word is dropped.
            while (column < boundaries.size() && middle > boundaries[column])
                ++column;
            result[column] += w.text;
        }
        return result;
    }

    // Which page holds the text, -1 for none.
    int pageOf(const QString &text) const
    {
        // First page whose word list holds the text, found with findWord over that page's words.
        for (int page = 0; page < pages.size(); ++page)
            if (findWord(pages[page], text))
                return page;
        return -1;
    }

    // Public so tests can scan raw word positions themselves.
    QList<QList<PdfWord>> pages;

private:
    // Every word above the row that matches the first heading's first word is a candidate. For
    // each one, its line is read and the headings are walked left to right. A heading containing
    // spaces, such as "Eerste G-stadium", spans its first word plus one more word per space.
    std::optional<QList<std::pair<double, double>>> headingSpans(const Line &row,
                                                                 const QStringList &headings) const
    {
        // The heading line nearest above the row on its page.
        std::optional<QList<std::pair<double, double>>> best;
        // bestTop starts below every real top. Candidates higher than the best complete line found
        // so far are skipped, so the lowest complete heading line above the row, the nearest one,
        // wins.
        double bestTop = -1;
        for (const PdfWord &first : pages[row.page]) {
            // Skips any word that is not the first heading's first word, that lies at or below the
            // row's top, or that lies above the current best; an empty row never matches.
            if (first.text != headings.first().section(u' ', 0, 0) || row.words.isEmpty() ||
                first.top >= row.words.first().top || first.top < bestTop)
                continue;
            const Line line = lineAt(row.page, (first.top + first.bottom) / 2);
            QList<std::pair<double, double>> spans;
            qsizetype at = 0;
            for (const QString &heading : headings) {
                // The search only moves forward, so headings must appear in the given order. A
                // repeated word such as "Bollen" matches its next occurrence after the previous
                // heading.
                while (at < line.words.size() && line.words[at].text != heading.section(u' ', 0, 0))
                    ++at;
                // A missing heading stops the walk with fewer spans, and the check below then
                // discards this candidate.
                if (at == line.words.size())
                    break;
                const double left = line.words[at].left;
                at += heading.count(u' ');
                spans.append({left, line.words[at].right});
                ++at;
            }
            // Only a line holding every heading replaces the current best.
            if (spans.size() == headings.size()) {
                best = spans;
                bestTop = first.top;
            }
        }
        return best;
    }
};

// Week headings in print order. "Bollen", "Kisten" and "Bezetting" repeat, once per block, and are
// matched in turn. None ends in '>', so every boundary sits 0.3 units before the next heading's
// left edge.
const QStringList weekHeadings{
    QStringLiteral("Week"),      QStringLiteral("Maandag"), QStringLiteral("Bollen"),
    QStringLiteral("Kisten"),    QStringLiteral("Bollen"),  QStringLiteral("Kisten"),
    QStringLiteral("Bezetting"), QStringLiteral("Bollen"),  QStringLiteral("Trays"),
    QStringLiteral("Bezetting"), QStringLiteral("Oogst"),   QStringLiteral("Overloop")};
// Batch headings; cells 8 to 11 are the four dates and cell 12 is the status, as the batch test
// indexes them.
const QStringList batchHeadings{
    QStringLiteral("Regel"),  QStringLiteral("Cultivar"), QStringLiteral("Herkomst"),
    QStringLiteral("Zift"),   QStringLiteral("Methode"),  QStringLiteral("Bollen"),
    QStringLiteral("Kisten"), QStringLiteral("Trays"),    QStringLiteral("G-stadium"),
    QStringLiteral("Koelen"), QStringLiteral("Inhalen"),  QStringLiteral("Oogsteind"),
    QStringLiteral("Status")};
// Order headings; the last two contain a space, so each spans two printed words.
const QStringList orderHeadings{
    QStringLiteral("Cultivar"),         QStringLiteral("Herkomst"),        QStringLiteral("Zift"),
    QStringLiteral("Bollen"),           QStringLiteral("Resterend"),       QStringLiteral("Tekort"),
    QStringLiteral("Eerste G-stadium"), QStringLiteral("Eerste koelstart")};

// Date and week wording joined, with every space removed to match how cells() glues a cell's words
// together.
QString dated(const QDate &day)
{
    QString text = ProgrammeWording::date(day) + ProgrammeWording::week(day);
    return text.remove(u' ');
}

// A preview window that looks at the pages until the report has finished, then closes.
class ClosingPreview : public TPreviewHost {
public:
    // Shows nothing. When the store reports its pages finished, it records the count and releases
    // the store. Using the store as the connection's context ties the connection to the store's
    // lifetime.
    void ShowPreview(TPageStore &store) override
    {
        QObject::connect(&store, &TPageStore::PagesFinished, &store, [this, &store] {
            pages = store.PageCount();
            store.Release();
        });
    }
    // Stays 0 if PagesFinished never arrives, which the preview test's check for at least one page
    // catches.
    int pages = 0;
};

} // namespace

class TestProgrammeReport : public QObject {
    Q_OBJECT

    TestEnvironment env;
    // One calculation shared by every test, built with the nl_NL locale.
    ProgrammeCalculation calculation{QLocale(QStringLiteral("nl_NL"))};

    // A season with an overflowing cold room and greenhouse, a late batch, a warning and a
    // batch that cannot be planned.
    Programme season() const
    {
        // The capacities of 60 boxes and 150 trays are repeated as literals in the week test's
        // overflow notes and percentages; change both together.
        Programme p;
        p.name = QStringLiteral("Voorjaar 2001");
        p.season = 2000;
        p.coldRoomBoxes = 60;
        p.greenhouseTrays = 150;
        // Listed out of market order: Carola's market date comes before Abba's, so housing order
        // differs from list order, which the grouping test asserts. Estella gets only one value
        // instead of the full default string.
        p.batches << batch(2, QStringLiteral("Abba"), QStringLiteral("10/11"), QDate(2001, 2, 9), 5000)
                  << batch(3, QStringLiteral("Bellona"), QStringLiteral("12/+"), QDate(2001, 2, 16), 2500)
                  << batch(4, QStringLiteral("Carola"), QStringLiteral("11/12"), QDate(2001, 2, 2), 1200)
                  << batch(5, QStringLiteral("Dordogne"), QStringLiteral("12/+"), QDate(2001, 5, 3), 800)
                  << batch(6, QStringLiteral("Estella"), QStringLiteral("10/11"), QDate(2001, 2, 9), 300,
                           "DnaG20=21");
        return p;
    }

    // Each call writes a newly numbered file (programma1.pdf, programma2.pdf, …), so no two calls
    // share a path. The default is an empty chart painter.
    QString pdf(const Programme &programme, const ProgrammeResult &result,
                const TKDprogrammeRepForm::ChartPainter &chart = {})
    {
        const QString path = env.path(QStringLiteral("programma%1.pdf").arg(++pdfs));
        TKDprogrammeRepForm::SaveProgrammePdf(programme, result, path, chart);
        return path;
    }
    // Number of the last PDF written; the empty-programme test rebuilds that file's path from it.
    int pdfs = 0;

private slots:
    void initTestCase()
    {
        // A failed environment aborts the whole test case.
        QVERIFY(env.isValid());
        QCoreApplication::setApplicationName(QStringLiteral("Kelvadorn"));
        // Fixes the environment's current time, so whatever the report takes from the clock is the
        // same on every run.
        env.setNow(QDateTime(QDate(2000, 8, 20), QTime(10, 5)));
    }

    void everyWeekPrintsItsFiguresUnderTheirHeadingsWithTheOverflowsMarked()
    {
        const Programme programme = season();
        const ProgrammeResult result = calculation.compute(programme);
        // Without overflows, the marks checked below would never be exercised.
        QVERIFY(!result.overflows.isEmpty());
        const PrintedProgramme printed(pdf(programme, result));
        int coldOverflows = 0, greenhouseOverflows = 0;
        for (const WeekLoad &w : result.weeks) {
            // Each week row is found by its label, so week labels must occur once as whole words.
            const auto row = printed.lineOf(w.week.text());
            QVERIFY2(row, qPrintable(w.week.text()));
            const QStringList cells = printed.cells(*row, weekHeadings);
            QCOMPARE(cells.size(), weekHeadings.size());
            bool cold = false, greenhouse = false;
            // ORs every overflow of this week into the flag for its place; any place other than
            // ColdRoom counts as greenhouse.
            for (const Overflow &o : result.overflows)
                (o.place == Overflow::ColdRoom ? cold : greenhouse) |= o.week == w.week;
            coldOverflows += cold;
            greenhouseOverflows += greenhouse;
            const auto n = [](qint64 value) { return ProgrammeWording::count(value); };
            // Rounded share of capacity: 75 boxes of 60 give 125%.
            const auto percent = [](qint64 units, qint64 capacity) {
                return QString::number(std::lround(double(units) * 100 / double(capacity))) + u'%';
            };
            // Excess over capacity: 75 boxes give "koelcel+15kisten". Both notes are joined by ';'
            // without spaces, matching the glued cell.
            QStringList over;
            if (cold)
                over << QStringLiteral("koelcel+%1kisten").arg(n(w.coldRoom.units - 60));
            if (greenhouse)
                over << QStringLiteral("kas+%1trays").arg(n(w.greenhouse.units - 150));
            // An overflowing figure carries "!" directly after its count.
            const QStringList expected{w.week.text(),
                                       ProgrammeWording::date(w.week.monday()),
                                       n(w.intermediate.bulbs),
                                       n(w.intermediate.units),
                                       n(w.coldRoom.bulbs),
                                       n(w.coldRoom.units) + (cold ? QStringLiteral("!") : QString()),
                                       percent(w.coldRoom.units, 60),
                                       n(w.greenhouse.bulbs),
                                       n(w.greenhouse.units) + (greenhouse ? QStringLiteral("!") : QString()),
                                       percent(w.greenhouse.units, 150),
                                       n(w.harvest),
                                       over.join(u';')};
            QCOMPARE(cells, expected);
        }
        QVERIFY(coldOverflows > 0);
        QVERIFY(greenhouseOverflows > 0);
        // The title says how many weeks overflow.
        QSet<QString> weeks;
        for (const Overflow &o : result.overflows)
            weeks.insert(o.week.text());
        const auto counts = printed.lineOf(QStringLiteral("overloop"));
        QVERIFY(counts);
        // The summary belongs on the first page.
        QVERIFY(counts->page == 0);
        QString text;
        // Words rejoined with single spaces, so the phrase can be searched.
        for (const PdfWord &w : counts->words)
            text += w.text + u' ';
        QVERIFY2(text.contains(QStringLiteral("overloop in %1 weken").arg(weeks.size())), qPrintable(text));
    }

    void batchesAreGroupedByTheirHousingWeekWithTheirDates()
    {
        const Programme programme = season();
        const ProgrammeResult result = calculation.compute(programme);
        const PrintedProgramme printed(pdf(programme, result));
        // Starting at page 0 with top -1 lets the first row pass the ordering check wherever it
        // lands.
        double previousTop = -1;
        int previousPage = 0;
        // Down the pages in housing order; those that cannot be planned last.
        QList<BatchResult> housed = result.batches;
        // Planned batches first, ordered by housing date; unplanned ones after. The comparator is
        // false between two unplanned batches, and the stable sort keeps list order among equals.
        std::stable_sort(housed.begin(), housed.end(), [](const BatchResult &a, const BatchResult &b) {
            return a.counted() && (!b.counted() || a.housing < b.housing);
        });
        // Confirms that housing order differs from list order, so the ordering check below is
        // meaningful.
        QVERIFY(housed.first().cultivar != result.batches.first().cultivar);
        for (const BatchResult &b : std::as_const(housed)) {
            // lineOf returns the first occurrence, which is the batch row because the batch table
            // precedes the order list.
            const auto row = printed.lineOf(b.cultivar, 0);
            QVERIFY2(row, qPrintable(b.cultivar));
            const QStringList cells = printed.cells(*row, batchHeadings);
            QCOMPARE(cells.size(), batchHeadings.size());
            // The first six cells; MethodGrond prints as "Grond".
            QCOMPARE(cells.mid(0, 6),
                     (QStringList{QString::number(b.line), b.cultivar, QStringLiteral("Flevoland"), b.size,
                                  QStringLiteral("Grond"), ProgrammeWording::count(b.bulbs)}));
            // Each row must lie strictly after the previous one: lower on the same page, or on a
            // later page.
            QVERIFY(row->page > previousPage ||
                    (row->page == previousPage && row->words.first().top > previousTop));
            previousPage = row->page;
            previousTop = row->words.first().top;
            if (!b.counted()) {
                // An unplanned batch has an empty housing cell and the glued status
                // "nietplanbaar".
                QCOMPARE(cells.at(10), QString());
                QCOMPARE(cells.at(12), QStringLiteral("nietplanbaar"));
                // Its message on the line below, whole.
                const auto message = printed.lineAt(row->page, row->words.first().bottom + 2.0);
                QString text;
                for (const PdfWord &w : message.words)
                    text += w.text + u' ';
                QCOMPARE(text.trimmed(), b.messages.join(u' ').simplified());
                continue;
            }
            // The G-stadium, Koelen, Inhalen and Oogsteind cells, in that order.
            QCOMPARE(cells.mid(8, 4), (QStringList{dated(b.gStage), dated(b.coolingStart), dated(b.housing),
                                                   dated(b.harvestEnd)}));
            // Lateness wins over the warning; status 1 prints "waarschuwing", and anything else
            // leaves the cell empty.
            QCOMPARE(cells.at(12), b.lateDays > 0  ? QStringLiteral("telaat:%1dagen").arg(b.lateDays)
                                   : b.status == 1 ? QStringLiteral("waarschuwing")
                                                   : QString());
            // Under the heading of its housing week.
            const IsoWeek week = IsoWeek::of(b.housing);
            const auto group = printed.lineOf(QStringLiteral("(%1):").arg(week.year));
            QVERIFY(group);
            bool found = false;
            // Every page is scanned, but only words on the row's page and above its top can set
            // found.
            for (int page = 0; page < printed.pages.size() && !found; ++page)
                for (const PdfWord &w : printed.pages[page])
                    if (w.text == QString::number(week.week) && page == row->page &&
                        w.top < row->words.first().top) {
                        const auto line = printed.lineAt(page, (w.top + w.bottom) / 2);
                        found = line.words.size() > 3 && line.words[0].text == QStringLiteral("Inhalen") &&
                                line.words[3].text == QString::number(week.week);
                    }
            QVERIFY2(found, qPrintable(b.cultivar));
        }
        // The title counts every batch, as the window does, and the planned bulbs apart.
        qint64 plannedBulbs = 0;
        // Only counted batches add their bulbs to the planned total.
        for (const BatchResult &b : std::as_const(result.batches))
            plannedBulbs += b.counted() ? b.bulbs : 0;
        const auto counts = printed.lineOf(QStringLiteral("partijen:"));
        QVERIFY(counts);
        QString countsText;
        for (const PdfWord &w : counts->words)
            countsText += w.text + u' ';
        // The season must leave at least one batch unplanned for the summary's last figure to mean
        // anything.
        const qsizetype unplanned = std::count_if(result.batches.begin(), result.batches.end(),
                                                  [](const BatchResult &b) { return !b.counted(); });
        QVERIFY(unplanned > 0);
        const QString expected = QStringLiteral("%1 partijen: %2 planbaar met %3 bollen, %4 niet planbaar;")
                                     .arg(result.batches.size())
                                     .arg(result.batches.size() - unplanned)
                                     .arg(ProgrammeWording::count(plannedBulbs))
                                     .arg(unplanned);
        QVERIFY2(countsText.contains(expected), qPrintable(countsText));
        // Index 3 is the fourth batch the season lists, Dordogne.
        QCOMPARE(result.batches.at(3).status, 1); // Dordogne warns: housed after March
        QVERIFY(!result.batches.at(3).messages.isEmpty());
    }

    void ordersListEverySizeRecordWithItsShortfall()
    {
        const Programme programme = season();
        const ProgrammeResult result = calculation.compute(programme);
        const PrintedProgramme printed(pdf(programme, result));
        // The order search starts on the page holding "Bestellijst".
        const int ordersPage = printed.pageOf(QStringLiteral("Bestellijst"));
        QVERIFY(ordersPage >= 0);
        qint64 shortfall = 0;
        for (const BulbOrder &o : result.orders) {
            // The order's row: the last line with its cultivar (the batches come first).
            std::optional<PrintedProgramme::Line> row;
            // row is overwritten on every match, so the last matching word from the orders page
            // onward wins. This skips any batch row for the same cultivar that sits higher on that
            // page.
            for (int page = ordersPage; page < printed.pages.size(); ++page)
                for (const PdfWord &w : printed.pages[page])
                    if (w.text == o.cultivar)
                        row = printed.lineAt(page, (w.top + w.bottom) / 2);
            QVERIFY(row);
            const auto n = [](qint64 value) { return ProgrammeWording::count(value); };
            QCOMPARE(printed.cells(*row, orderHeadings),
                     (QStringList{o.cultivar, o.origin, o.size, n(o.bulbs), n(o.remaining), n(o.shortfall),
                                  dated(o.firstGStage), dated(o.firstCoolingStart)}));
            shortfall += o.shortfall;
        }
        // The season must fall short somewhere, so the total checked below is not zero.
        QVERIFY(shortfall > 0);
        const auto total = printed.lineOf(QStringLiteral("Totaal"), ordersPage);
        QVERIFY(total);
        // Cell 5 is the Tekort column, which must equal the summed shortfalls.
        QCOMPARE(printed.cells(*total, orderHeadings).at(5), ProgrammeWording::count(shortfall));
    }

    // A long programme runs over pages: each has its number, and a table that goes on
    // repeats its headings above its first row there.
    void aLongProgrammeRepeatsItsHeadingsAndNumbersEveryPage()
    {
        Programme programme;
        programme.name = QStringLiteral("Groot");
        programme.season = 2000;
        // Only the cold-room capacity is set; greenhouseTrays keeps its default.
        programme.coldRoomBoxes = 500;
        // 240 Abba batches. Sizes cycle through 10/+, 11/+ and 12/+, market dates cycle over 70
        // days from 15 January 2001, and bulbs run from 1000 to 3390, enough rows for at least six
        // pages.
        for (int i = 0; i < 240; ++i)
            programme.batches << batch(i + 2, QStringLiteral("Abba"), QStringLiteral("%1/+").arg(10 + i % 3),
                                       QDate(2001, 1, 15).addDays(i % 70), 1000 + 10 * i);
        const ProgrammeResult result = calculation.compute(programme);
        const QString path = pdf(programme, result);
        const PrintedProgramme printed(path);
        const int pages = pdfPageCount(path);
        QVERIFY2(pages >= 6, qPrintable(QString::number(pages)));
        // The word extractor and the page counter must agree on the number of pages.
        QCOMPARE(printed.pages.size(), pages);
        // Four digits, "-W" and two digits, as week labels print.
        static const QRegularExpression weekLabel(QStringLiteral("^\\d{4}-W\\d\\d$"));
        for (int page = 0; page < pages; ++page) {
            // Searching from this page must hit this page's own "Pagina". The last word on that
            // line is the page number counted from 1.
            const auto number = printed.lineOf(QStringLiteral("Pagina"), page);
            QVERIFY(number && number->page == page);
            QCOMPARE(number->words.last().text, QString::number(page + 1));
            // The first row of a table on this page has its headings above it.
            double firstBatch = 1e9, firstWeek = 1e9, regel = 1e9, maandag = 1e9;
            for (const PdfWord &w : printed.pages[page]) {
                if (w.text == QStringLiteral("Abba"))
                    firstBatch = std::min(firstBatch, w.top);
                if (weekLabel.match(w.text).hasMatch())
                    firstWeek = std::min(firstWeek, w.top);
                if (w.text == QStringLiteral("Cultivar"))
                    regel = std::min(regel, w.top);
                if (w.text == QStringLiteral("Maandag"))
                    maandag = std::min(maandag, w.top);
            }
            // Only a page that holds batch rows needs batch headings above its first row; likewise
            // for week rows.
            if (firstBatch < 1e9)
                QVERIFY2(regel < firstBatch, qPrintable(QStringLiteral("page %1").arg(page + 1)));
            if (firstWeek < 1e9)
                QVERIFY2(maandag < firstWeek, qPrintable(QStringLiteral("page %1").arg(page + 1)));
        }
        // The programme's name in the title band of the first page only.
        QCOMPARE(printed.pageOf(QStringLiteral("Groot")), 0);
        for (int page = 1; page < pages; ++page)
            QVERIFY(!findWord(printed.pages[page], QStringLiteral("Groot")));
        // Every batch and every week once.
        int batchRows = 0, weekRows = 0;
        for (const QList<PdfWord> &words : printed.pages)
            for (const PdfWord &w : words) {
                // Abba words starting left of 60 units count as rows. The test expects one per
                // batch and one per order, and each week label once.
                batchRows += w.text == QStringLiteral("Abba") && w.left < 60;
                weekRows += weekLabel.match(w.text).hasMatch();
            }
        QCOMPARE(batchRows, result.batches.size() + result.orders.size());
        QCOMPARE(weekRows, result.weeks.size());
    }

    void theChartIsDrawnThroughItsSeamOrLeftOut()
    {
        const Programme programme = season();
        const ProgrammeResult result = calculation.compute(programme);
        // Receives the area handed to the painter, so its size can be checked afterwards.
        QRectF painted;
        const PrintedProgramme withChart(
            pdf(programme, result, [&painted](QPainter &painter, const QRectF &area) {
                painted = area;
                painter.setFont(ReportFont(10));
                painter.drawRect(area);
                painter.drawText(area, Qt::AlignCenter, QStringLiteral("GRAFIEKPROEF"));
            }));
        QCOMPARE(withChart.pageOf(QStringLiteral("GRAFIEKPROEF")), 0);
        QCOMPARE(withChart.pageOf(QStringLiteral("Seizoensgrafiek")), 0);
        // Over the page's width, in report units.
        QVERIFY2(std::abs(painted.width() - mmToUnits(297.0 - 2 * 12.7)) < 1.0,
                 qPrintable(QString::number(painted.width())));
        QVERIFY(painted.height() > mmToUnits(70));

        // Without a painter, neither the chart nor its heading is printed.
        const PrintedProgramme without(pdf(programme, result));
        QCOMPARE(without.pageOf(QStringLiteral("Seizoensgrafiek")), -1);
        // The batches move up by the chart's height.
        const auto first = without.lineOf(QStringLiteral("Regel"));
        const auto under = withChart.lineOf(QStringLiteral("Regel"));
        QVERIFY(first && under);
        QVERIFY(std::abs(under->words.first().top - first->words.first().top -
                         TKDprogrammeRepForm::ChartHeight) < 0.5);
    }

    // The window prints through the preview: the same pages arrive there.
    void thePreviewShowsThePrintOut()
    {
        ClosingPreview preview;
        // The preview is a local, so the host instance is cleared again before it goes out of
        // scope.
        TPreviewHost::SetInstance(&preview);
        const Programme programme = season();
        TKDprogrammeRepForm::PrintProgramme(programme, calculation.compute(programme));
        TPreviewHost::SetInstance(nullptr);
        // The page count the preview saw must match a saved PDF of the same programme.
        QCOMPARE(preview.pages, pdfPageCount(pdf(programme, calculation.compute(programme))));
        QVERIFY(preview.pages >= 1);
    }

    // The longest names a size record holds print whole, on a second line where need be.
    void theLongestNamesPrintWhole()
    {
        Programme programme;
        programme.name = QStringLiteral("Voorjaar met de langste naam die er past");
        // The title is exactly 40 characters, the cultivar 50, and the origin is cut to 30.
        // 2147483647 is the largest 32-bit int, printed below as 2.147.483.647.
        QCOMPARE(programme.name.size(), 40);
        programme.season = 2000;
        const QString cultivar = QStringLiteral("Tête-à-tête Christmas Dream van de Noordoostpolder");
        const QString origin = QStringLiteral("Wieringermeer en Noordoostpolder");
        QCOMPARE(cultivar.size(), 50);
        programme.batches << batch(2, cultivar, QStringLiteral("12/13 extra"), QDate(2001, 2, 9), 2147483647);
        programme.batches.first().origin = origin.left(30);
        const PrintedProgramme printed(pdf(programme, calculation.compute(programme)));
        const QList<PdfWord> &page = printed.pages.first();
        // "partij," from the batch group heading and "Bezetting" from the week table bound the
        // region vertically.
        const PdfWord *group = findWord(page, QStringLiteral("partij,"));
        const PdfWord *weeks = findWord(page, QStringLiteral("Bezetting"));
        QVERIFY(group && weeks);
        // The words between two headings' left edges, below the batch's group and above
        // the weeks, read line by line.
        double smallest = 100; // the height of the smallest word, in millimetres
        // Collects words that start at or right of the heading's left edge (with 0.5 slack) and
        // end before the next heading's left edge, between the two anchors. Words whose tops are
        // within 0.5 units form one line, read left to right, so a name wrapped onto a second line
        // reads back whole.
        const auto under = [&](const char *heading, const char *next) {
            const PdfWord *from = findWord(page, QString::fromUtf8(heading));
            const PdfWord *to = findWord(page, QString::fromUtf8(next));
            QList<PdfWord> inside;
            // from and to are used unchecked, so both headings must be on the first page.
            for (const PdfWord &w : page)
                if (w.left >= from->left - 0.5 && w.right <= to->left && w.top > group->bottom &&
                    w.bottom < weeks->top)
                    inside.append(w);
            std::sort(inside.begin(), inside.end(), [](const PdfWord &x, const PdfWord &y) {
                return std::abs(x.top - y.top) > 0.5 ? x.top < y.top : x.left < y.left;
            });
            QStringList words;
            for (const PdfWord &w : inside) {
                words << w.text;
                smallest = std::min(smallest, w.bottom - w.top);
            }
            return words.join(u' ');
        };
        QCOMPARE(under("Cultivar", "Herkomst"), cultivar);
        QCOMPARE(under("Herkomst", "Zift"), origin.left(30));
        QCOMPARE(under("Zift", "Methode"), QStringLiteral("12/13 extra"));
        // Readable: no name shrank far below the rows' 8 points to stay on one line.
        QVERIFY2(smallest > 2.5, qPrintable(QString::number(smallest)));
        // Methode up to Kisten covers the Methode and Bollen columns: the method word and the
        // count with thousands dots, with spaces removed.
        QCOMPARE(under("Methode", "Kisten").remove(u' '), QStringLiteral("Grond2.147.483.647"));
        // No ellipsis anywhere, so nothing was cut short.
        QCOMPARE(printed.pageOf(QStringLiteral("…")), -1);
        QString title;
        const auto titleLine = printed.lineOf(QStringLiteral("Voorjaar"));
        QVERIFY(titleLine);
        for (const PdfWord &w : titleLine->words)
            title += w.text + u' ';
        QVERIFY2(title.contains(programme.name), qPrintable(title));
    }

    void anEmptyProgrammeSaysSo()
    {
        // No batches and no capacities set.
        Programme programme;
        programme.name = QStringLiteral("Leeg");
        programme.season = 2026;
        const QString text = pdfText(pdf(programme, calculation.compute(programme)));
        QVERIFY(text.contains(QStringLiteral("Dit programma heeft geen partijen.")));
        QVERIFY(text.contains(QStringLiteral("Niets te bestellen.")));
        // Season 2026 prints as the span 2026/2027.
        QVERIFY(text.contains(QStringLiteral("Seizoen 2026/2027")));
        QVERIFY(text.contains(QStringLiteral("geen grens")));
        // Rebuilds the path of the file just written from pdfs; the whole empty report must fit on
        // one page.
        QCOMPARE(pdfPageCount(env.path(QStringLiteral("programma%1.pdf").arg(pdfs))), 1);
    }
};

// Generates main(), which creates the application object and runs every private slot in
// declaration order.
QTEST_MAIN(TestProgrammeReport)
#include "tst_programmereport.moc"
