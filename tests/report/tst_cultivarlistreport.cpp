// The cultivar list report, checked through the PDF it writes: period units in headings
// and legend, cultivars with and without sizes, an empty main group, a long remark, the
// summary, and the sample database page by page.
#include "support/PdfFile.h"
#include "support/ProgramVersion.h"
#include "support/TestEnvironment.h"

#include "domain/cultivardb/SampleDatabase.h"
#include "domain/cultivardb/TDMod.h"
#include "report/engine/TPageStore.h"
#include "report/engine/TReportLabel.h"
#include "report/forms/TKDcultivarListRepForm.h"
#include "report/forms/TPreviewHost.h"

#include "domain/cultivardb/CodeTables.h"

#include <QDir>
#include <QtTest>
#include <algorithm>
#include <cmath>

using namespace kv;
using namespace kv::test;

namespace {

// The cultivar data module on a database made from CSV files.
class CultivarList {
public:
    // Builds a cultivar database from CSV files in a fresh folder for each test, has the report
    // form write the cultivar list to PDF, and reads the PDF back through the poppler helpers to
    // compare its text and word positions with the stored fields. CultivarList owns the data
    // module and its open tables for one test, and cleanup drops it so the next open() starts on
    // new files. PrintedList finds each page's bands by their anchor words "Bollen:" and
    // "Grondbroei" and cuts out the words inside a column's box or a forcing row. The test class
    // walks the cultivar and size tables in step with those bands, and ClosingPreview stands in
    // for the preview window when printing. Most position checks are fixed millimetre offsets from
    // anchors and headings, so a change to the form's layout moves these numbers with it.
    CultivarList(const QString &folder, const QString &csvFolder)
    {
        SampleDatabase::Create(folder, csvFolder);
        // Each of the five tables the report reads is pointed at the new folder, after the
        // database is made there and before OpenCultivarTables, so the three steps must keep this
        // order.
        for (TTable *table :
             {&dmod.tbCdata, &dmod.tbCsizes, &dmod.tbAllCsizes, &dmod.tbCstdOogst, &dmod.tbSizes})
            table->SetDatabaseName(folder);
        dmod.OpenCultivarTables();
    }
    // Runs when cleanup resets the pointer, so the tables are closed before the next test opens a
    // database in another folder.
    ~CultivarList() { dmod.CloseCultivarTables(); }
    TDMod dmod;
};

// A preview window that looks at the pages until the report has finished, then closes.
class ClosingPreview : public TPreviewHost {
public:
    void ShowPreview(TPageStore &store) override
    {
        ++shown;
        // Nothing is read when the preview is shown; the lambda waits for PagesFinished so the
        // count covers the whole report, then releases the store. The store is the connection's
        // context, so the connection ends with it.
        QObject::connect(&store, &TPageStore::PagesFinished, &store, [this, &store] {
            pages = store.PageCount();
            store.Release();
        });
    }
    // shown counts calls to ShowPreview, and pages holds the count taken when the pages were
    // finished.
    int shown = 0;
    int pages = 0;
};

// The cultivar list as printed: its bands found on the pages of the PDF by their fixed
// words, and the words under each column heading, read back as a grower reads the paper.
class PrintedList {
public:
    explicit PrintedList(const QString &pdf) : pages_(pdfPageWords(pdf)) {}

    struct Band {
        // Index into pages_, so 0 is the first page.
        int page = 0;
        bool cultivar = false; // otherwise a size's forcing band
        double anchorY = 0;    // top of "Bollen:" or of "Grondbroei"
    };

    // The bands of every page, top to bottom.
    QList<Band> bands() const
    {
        QList<Band> result;
        for (int page = 0; page < pages_.size(); ++page) {
            const double header = headerY(page);
            QList<Band> onPage;
            for (const PdfWord &w : pages_[page]) {
                // The column header has its own "Bollen:" heading, so only one more than 2 mm
                // below "Herkomst" marks a cultivar band. On a page without "Herkomst", headerY
                // gives -100 and every "Bollen:" counts.
                if (w.text == QStringLiteral("Bollen:") && w.top > header + 2)
                    onPage.append({page, true, w.top});
                else if (w.text == QStringLiteral("Grondbroei"))
                    onPage.append({page, false, w.top});
            }
            // Sorting by anchor gives the top to bottom order within a page; because pages are
            // appended in turn, the whole list is in reading order, which
            // everyValuePrintsWholeUnderItsHeading relies on when it walks the tables.
            std::sort(onPage.begin(), onPage.end(),
                      [](const Band &a, const Band &b) { return a.anchorY < b.anchorY; });
            result += onPage;
        }
        return result;
    }

    // The words of a page whose middle lies in the box, read line by line, run together
    // without blanks; empty when the box holds none. A word that reaches out of the
    // box's sides fails the test: it would print over its neighbour.
    QString textIn(int page, double left, double right, double top, double bottom, const QString &what) const
    {
        QList<PdfWord> inside;
        for (const PdfWord &w : pages_[page]) {
            // A word is taken by its middle, so a word that straddles the box is still found and
            // then fails the side check below, instead of silently going missing.
            const double x = (w.left + w.right) / 2;
            const double y = (w.top + w.bottom) / 2;
            if (x >= left && x < right && y >= top && y < bottom)
                inside.append(w);
        }
        std::sort(inside.begin(), inside.end(), [](const PdfWord &a, const PdfWord &b) {
            // Words whose tops lie within 0.5 mm count as one line and sort left to right;
            // otherwise the higher word comes first. With tops 40.0 and 40.3 and lefts 80 and 60,
            // the word at 60 comes first.
            return std::abs(a.top - b.top) > 0.5 ? a.top < b.top : a.left < b.left;
        });
        QString text;
        for (const PdfWord &w : inside) {
            // The sides allow 0.3 mm of overhang. qFail only records the failure and does not
            // return, so the text is still built and callers check QTest::currentTestFailed.
            if (w.left < left - 0.3 || w.right > right + 0.3)
                QTest::qFail(
                    qPrintable(QStringLiteral("%1: '%2' runs out of its column (%3-%4 mm) on page %5")
                                   .arg(what, w.text)
                                   .arg(w.left)
                                   .arg(w.right)
                                   .arg(page + 1)),
                    __FILE__, __LINE__);
            text += w.text;
        }
        return text;
    }

    // Left edge of a heading on the page: the n-th word (0-based) with that text in the
    // column header.
    double headingLeft(int page, const QString &caption, int n = 0) const
    {
        // Only words whose top lies within 6 mm of the header's "Herkomst" count, so the same word
        // lower down in a band is not taken for a heading. Sorting the lefts lets n = 1 pick the
        // second "Art.code" from the left.
        const double header = headerY(page);
        QList<double> lefts;
        for (const PdfWord &w : pages_[page])
            if (w.text == caption && std::abs(w.top - header) < 6)
                lefts.append(w.left);
        std::sort(lefts.begin(), lefts.end());
        if (n < lefts.size())
            return lefts[n];
        // Failing the test still returns 0, so the caller gets a number and must check
        // currentTestFailed before it trusts the result.
        QTest::qFail(qPrintable(QStringLiteral("no heading %1 on page %2").arg(caption).arg(page + 1)),
                     __FILE__, __LINE__);
        return 0;
    }

    // The headings of a forcing band ("WG20", "Dk_1", "Kd_1", ...) with their middles.
    QList<std::pair<QString, double>> forcingHeadings(const Band &band) const
    {
        QList<std::pair<QString, double>> headings;
        // The headings of a forcing band are the words from 6 to 3 mm above its anchor and right
        // of 97.2 mm; the band's labels on the left fall outside that.
        for (const PdfWord &w : pages_[band.page])
            if (w.top > band.anchorY - 6 && w.top < band.anchorY - 3 && w.left > 97.2)
                headings.append({w.text, (w.left + w.right) / 2});
        return headings;
    }

    // The top of a row label of a forcing band ("Waterbroei" below "Grondbroei").
    double rowY(const Band &band, const QString &label) const
    {
        // The search runs from 0.5 mm above the anchor to 9 mm below, so "Grondbroei" itself
        // matches at the anchor and the rows under it are found too.
        for (const PdfWord &w : pages_[band.page])
            if (w.text == label && w.top > band.anchorY - 0.5 && w.top < band.anchorY + 9)
                return w.top;
        QTest::qFail(qPrintable(QStringLiteral("no row %1").arg(label)), __FILE__, __LINE__);
        return 0;
    }

    // Words of a forcing band's row by the heading nearest above them.
    QMap<QString, QString> rowValues(const Band &band, double rowTop) const
    {
        const auto headings = forcingHeadings(band);
        QMap<QString, QString> values;
        for (const PdfWord &w : pages_[band.page]) {
            // Only words within 1 mm of the row's top and right of 97.2 mm count. Each goes to the
            // heading whose middle is nearest in x, and words under the same heading are joined.
            // With headings centred at 100 and 110 mm, a word centred at 104 goes to the first.
            if (std::abs(w.top - rowTop) > 1.0 || w.left < 97.2)
                continue;
            const double x = (w.left + w.right) / 2;
            const auto nearest =
                std::min_element(headings.begin(), headings.end(), [x](const auto &a, const auto &b) {
                    return std::abs(a.second - x) < std::abs(b.second - x);
                });
            // With no headings, min_element returns end and the word is dropped.
            if (nearest != headings.end())
                values[nearest->first] += w.text;
        }
        return values;
    }

    const QList<PdfWord> &words(int page) const { return pages_[page]; }
    int pageCount() const { return int(pages_.size()); }

private:
    double headerY(int page) const
    {
        // Every band and heading position is measured against the top of the first "Herkomst" on
        // the page.
        for (const PdfWord &w : pages_[page])
            if (w.text == QStringLiteral("Herkomst"))
                return w.top;
        // -100 lies far above any word, so bands() then accepts every "Bollen:" on the page.
        return -100;
    }

    QList<QList<PdfWord>> pages_;
};

QString withoutBlanks(QString text)
{
    // textIn joins words without blanks, so stored values lose theirs before comparing: "Lange
    // Opmerking" compares as "LangeOpmerking".
    text.remove(QLatin1Char(' '));
    return text;
}

} // namespace

class TestCultivarListReport : public QObject {
    Q_OBJECT

private:
    TestEnvironment env;
    std::unique_ptr<CultivarList> list;
    // Numbers the folders db1, db2 and so on, so each open() gets a new, empty folder inside env.
    int run = 0;

    void open(const QString &csvFolder = QStringLiteral(KELVADORN_TEST_DATA "/cultivarlist"))
    {
        const QString folder = env.path(QStringLiteral("db%1").arg(++run));
        QDir().mkpath(folder);
        // Replacing the pointer closes any earlier database before this one is used.
        list = std::make_unique<CultivarList>(folder, csvFolder);
    }
    TDMod &dmod() { return list->dmod; }

    QString report(const char *name)
    {
        const QString pdf = env.path(QString::fromLatin1(name));
        // Writes straight to the file without a preview, and returns the path for the pdf helpers.
        TKDcultivarListRepForm::SaveCultivarListPdf(dmod(), pdf);
        return pdf;
    }

    // The database's display text of a field of the current cultivar as the list words it.
    QString cultivarValue(const QString &field)
    {
        const TField *f = dmod().tbCdata.FieldByName(field);
        // Main group and product type are stored as integer codes and print as list texts, so they
        // are turned into those texts here. A null code gives an empty string, which matches an
        // empty box.
        if (field == QStringLiteral("Hoofdgroep"))
            return f->IsNull() ? QString() : CodeItemText(HoofdgroepItems(), f->AsInteger());
        if (field == QStringLiteral("ProductType"))
            return f->IsNull() ? QString() : CodeItemText(ProductTypeItems(), f->AsInteger());
        return f->DisplayText();
    }

    void checkCultivarBand(const PrintedList &paper, const PrintedList::Band &band, bool continued)
    {
        // Each column's box runs from the left edge of its heading to the left edge of the end
        // heading, or to the printable area's right edge, and covers one or both of the band's two
        // lines.
        enum Rows { Upper, Lower, Both };
        struct Column {
            const char *field;
            const char *heading;
            int headingIndex;
            const char *endHeading; // nullptr: the printable area's right edge
            int endIndex;
            Rows rows;
        };
        // headingIndex and endIndex pick among equal captions: Artikelcode starts at the second
        // "Art.code", the one under "Bloemen:".
        static const Column columns[] = {
            {"Cultivar", "Cultivar", 0, "Herkomst", 0, Both},
            {"Source", "Herkomst", 0, "Opmerkingen", 0, Upper},
            {"Status", "Status", 0, "Opmerkingen", 0, Lower},
            {"Remarks", "Opmerkingen", 0, "Bollen:", 0, Both},
            {"Hoofdgroep", "Hoofdgroep", 0, "Art.code", 0, Upper},
            {"HoofdGroepAfk", "Afkorting", 0, "Art.code", 0, Lower},
            {"BolArtikelcode", "Art.code", 0, "Klasse", 0, Both},
            {"Klasse", "Klasse", 0, "Land", 0, Upper},
            {"CertifNr", "Certif.nr.", 0, "Bloemen:", 0, Lower},
            {"Country_of_Origin", "Land", 0, "Bloemen:", 0, Upper},
            {"Artikelcode", "Art.code", 1, "Kleur", 0, Upper},
            {"ProductType", "Product", 0, "Blad", 0, Lower},
            {"Kleur", "Kleur", 0, nullptr, 0, Upper},
            {"Blad", "Blad", 0, nullptr, 0, Lower},
        };
        // The page is 297 mm wide in landscape, with 12.7 mm kept free at the right.
        const double rightEdge = 297.0 - 12.7;
        const double y = band.anchorY;
        // Indexed by Rows. Upper runs from 0.6 mm above the anchor to 4.5 mm below it, Lower from
        // 4.5 to 9.4 mm, and Both covers the two. With the anchor at 50 mm, an Upper box is 49.4
        // to 54.5 mm.
        const double rowTop[] = {y - 0.6, y + 4.5, y - 0.6};
        const double rowBottom[] = {y + 4.5, y + 9.4, y + 9.4};
        for (const Column &column : columns) {
            const QString field = QString::fromLatin1(column.field);
            const double left =
                paper.headingLeft(band.page, QString::fromLatin1(column.heading), column.headingIndex);
            const double right =
                column.endHeading
                    ? paper.headingLeft(band.page, QString::fromLatin1(column.endHeading), column.endIndex)
                    : rightEdge;
            // Each box starts 0.5 mm left of its heading and ends 0.2 mm short of the next, so a
            // word that touches the next column fails the side check in textIn.
            const QString printed = paper.textIn(band.page, left - 0.5, right - 0.2, rowTop[column.rows],
                                                 rowBottom[column.rows], field);
            const QString stored = withoutBlanks(cultivarValue(field));
            if (field == QStringLiteral("Remarks")) {
                // Cut at its box, and then marked so.
                const QString shown = printed.endsWith(QChar(0x2026)) ? printed.chopped(1) : printed;
                QVERIFY2(stored.startsWith(shown) && (shown == stored || printed.endsWith(QChar(0x2026))),
                         qPrintable(printed));
                continue;
            }
            // A repeated band only checks cultivar, source and the remark above; its other fields
            // are not compared.
            if (continued && field != QStringLiteral("Cultivar") && field != QStringLiteral("Source"))
                continue;
            QVERIFY2(printed == stored, qPrintable(QStringLiteral("%1 on page %2: printed '%3', stored '%4'")
                                                       .arg(field)
                                                       .arg(band.page + 1)
                                                       .arg(printed, stored)));
        }
        // The continuation mark sits on the lower line, between "Bollen:" and the "Hoofdgroep"
        // heading, and must be empty on a cultivar's first band.
        const QString mark =
            paper.textIn(band.page, paper.headingLeft(band.page, QStringLiteral("Bollen:")) - 0.5,
                         paper.headingLeft(band.page, QStringLiteral("Hoofdgroep")) - 0.2, y + 4.5, y + 9.4,
                         QStringLiteral("vervolg"));
        QCOMPARE(mark, continued ? QStringLiteral("(vervolg)") : QString());
    }

    void checkForcingBand(const PrintedList &paper, const PrintedList::Band &band, const QString &where)
    {
        // Reads the current record of tbCsizes, so the caller must have moved it to the size this
        // band shows.
        TTable &sizes = dmod().tbCsizes;
        const auto value = [&sizes](const QString &field) { return sizes.FieldByName(field)->DisplayText(); };
        const double y = band.anchorY;
        // The size in its column at the band's left, its status under "Broeigegevens".
        QCOMPARE(paper.textIn(band.page, 12.7 + 5.1, 12.7 + 16.9, y - 5.5, y + 12.5, where),
                 withoutBlanks(value(QStringLiteral("Size"))));
        QCOMPARE(paper.textIn(band.page, 12.7 + 19.0, 12.7 + 66.3, y - 1.0, y + 12.5, where),
                 withoutBlanks(value(QStringLiteral("Status"))));
        // The captions follow the units: a unit of 1 means days, which gives "DG20" and "Dk", and
        // anything else gives "WG20" and "Wk".
        const QString g = dmod().TussenTunit() == 1 ? QStringLiteral("DG20") : QStringLiteral("WG20");
        const QString cold = dmod().Kperiodunit() == 1 ? QStringLiteral("Dk") : QStringLiteral("Wk");
        struct Row {
            const char *label;
            QString suffix;
        };
        // The water row reads the same fields as the soil row, with "_w" added to each name.
        for (const Row &row : {Row{"Grondbroei", QString()}, Row{"Waterbroei", QStringLiteral("_w")}}) {
            const QMap<QString, QString> printed =
                paper.rowValues(band, paper.rowY(band, QString::fromLatin1(row.label)));
            QMap<QString, QString> stored;
            const auto add = [&](const QString &heading, const QString &field) {
                // An empty stored value prints no word, so it is left out of the map; the two maps
                // are then equal only when both hold the same non-empty cells.
                if (const QString text = value(field + row.suffix); !text.isEmpty())
                    stored[heading] = text;
            };
            add(g, QStringLiteral("DnaG20"));
            // The loop builds the headings of four periods each, such as "Dk_3" from field Dk_p3
            // and "Kd_3" from field Kd_p3.
            for (int p = 1; p <= 4; ++p) {
                add(QStringLiteral("%1_%2").arg(cold).arg(p), QStringLiteral("Dk_p%1").arg(p));
                add(QStringLiteral("Kd_%1").arg(p), QStringLiteral("Kd_p%1").arg(p));
            }
            QVERIFY2(printed == stored,
                     qPrintable(QStringLiteral("%1 %2: printed %3, stored %4")
                                    .arg(where, QString::fromLatin1(row.label),
                                         QStringList(printed.values()).join(QLatin1Char(' ')),
                                         QStringList(stored.values()).join(QLatin1Char(' ')))));
        }
        const QMap<QString, QString> ice =
            paper.rowValues(band, paper.rowY(band, QStringLiteral("IJstulpen")));
        QMap<QString, QString> storedIce;
        // The ice row has one fixed period, so both of its values sit under the fourth period's
        // headings.
        if (const QString text = value(QStringLiteral("Dk_p_ice")); !text.isEmpty())
            storedIce[cold + QStringLiteral("_4")] = text;
        if (const QString text = value(QStringLiteral("Kd_p_ice")); !text.isEmpty())
            storedIce[QStringLiteral("Kd_4")] = text;
        QVERIFY2(ice == storedIce, qPrintable(where + QStringLiteral(" IJstulpen")));
    }

    // No two words of a page share paper.
    static void checkNoOverprint(const QList<PdfWord> &words, int page)
    {
        // Lines of small letters touch; words on one line keep most of a blank apart (a
        // blank is 0.278 of the letter's em, the word's box 1.119 em high).
        const double slack = 0.3;
        // Every pair of words on the page is compared once, so the cost grows with the square of
        // the word count.
        for (qsizetype a = 0; a < words.size(); ++a)
            for (qsizetype b = a + 1; b < words.size(); ++b) {
                const PdfWord &p = words[a];
                const PdfWord &q = words[b];
                // The em comes from the smaller box. Heights of 3.0 and 4.0 mm give an em of 3.0 /
                // 1.119 = 2.68 mm and a required gap of 0.8 * 0.278 * 2.68 = 0.60 mm.
                const double em = std::min(p.bottom - p.top, q.bottom - q.top) / 1.119;
                const double blank = 0.8 * 0.278 * em;
                // Two words are apart when the required gap lies between them side by side, or
                // when they overlap by no more than 0.3 mm from above or below.
                const bool apart = p.right + blank <= q.left || q.right + blank <= p.left ||
                                   p.bottom - slack <= q.top || q.bottom - slack <= p.top;
                QVERIFY2(apart, qPrintable(QStringLiteral("'%1' and '%2' print over each other on page %3")
                                               .arg(p.text, q.text)
                                               .arg(page + 1)));
            }
    }

private slots:
    void initTestCase()
    {
        QVERIFY(env.isValid());
        QCoreApplication::setApplicationName(QStringLiteral("Kelvadorn"));
        env.setNow(QDateTime(QDate(2000, 11, 20), QTime(10, 5)));
    }
    // Drops the database after each test, which closes its tables through ~CultivarList.
    void cleanup() { list.reset(); }

    void headingsAndLegendFollowThePeriodUnits_data()
    {
        QTest::addColumn<int>("intermediateUnit");
        QTest::addColumn<int>("coolingUnit");
        QTest::addColumn<QString>("gHeading");
        QTest::addColumn<QString>("cold");
        QTest::addColumn<QString>("legend2");
        QTest::addColumn<QString>("intermediateLine");
        QTest::addColumn<QString>("gValue");    // DnaG20 = 21 days
        QTest::addColumn<QString>("coldValue"); // Dk_p1 = 70 days
        // A unit of 7 turns days into weeks: the 21 days of DnaG20 print as 3 with intermediate in
        // weeks, and the 70 days of Dk_p1 print as 10 with cooling in weeks.
        QTest::newRow("cooling in days, intermediate in weeks")
            << 7 << 1 << "WG20"
            << "Dk"
            << "Dagen koude bij inhaaldatum resp. tot 17/12, 17/12-24/1, 25/1-24/2, 25/2-24/3"
            << "WG20=Weken tussentemperatuur"
            << "3"
            << "70";
        QTest::newRow("cooling in weeks, intermediate in days")
            << 1 << 7 << "DG20"
            << "Wk"
            << "Weken koude bij inhaaldatum resp. tot 17/12, 17/12-24/1, 25/1-24/2, 25/2-24/3"
            << "DG20=Dagen tussentemperatuur"
            << "21"
            << "10";
    }
    void headingsAndLegendFollowThePeriodUnits()
    {
        QFETCH(int, intermediateUnit);
        QFETCH(int, coolingUnit);
        QFETCH(QString, gHeading);
        QFETCH(QString, cold);
        QFETCH(QString, legend2);
        QFETCH(QString, intermediateLine);
        QFETCH(QString, gValue);
        QFETCH(QString, coldValue);
        open();
        dmod().SetPeriodUnits(intermediateUnit, coolingUnit);
        const QString text = pdfText(report("units.pdf"));
        TKDcultivarListRepForm form(dmod());
        QCOMPARE(
            form.LegendLines[3]->Caption(),
            QStringLiteral("kasdagen bij inhaaldatum resp. tot  17/12, 17/12-24/1, 25/1-24/2, 25/2-24/3"));

        // Gives e.g. "WG20 Dk_1 Kd_1 Dk_2 Kd_2 ..."; simplified() folds the gaps of the layout
        // into single blanks so the line can be compared.
        QStringList headings{gHeading};
        for (int p = 1; p <= 4; ++p)
            headings << QStringLiteral("%1_%2").arg(cold).arg(p) << QStringLiteral("Kd_%1").arg(p);
        const QString headingLine = headings.join(QLatin1Char(' '));
        QVERIFY2(text.simplified().contains(headingLine), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("%1_1, %1_2, %1_3, %1_4 =").arg(cold)));
        QVERIFY(text.contains(legend2));
        QVERIFY(text.contains(QStringLiteral("Kd_1, Kd_2, Kd_3, Kd_4 =")));
        // Two blanks after "tot" in the design text (the PDF's text extraction joins blanks).
        QVERIFY(
            QRegularExpression(QStringLiteral("kasdagen bij inhaaldatum resp\\. tot\\s+17/12, 17/12-24/1, "
                                              "25/1-24/2, 25/2-24/3"))
                .match(text)
                .hasMatch());
        QVERIFY(text.contains(intermediateLine));
        QVERIFY(text.contains(
            QStringLiteral("(bij ijstulpen : een vaste koudeperiode en een vaste kasperiode)")));
        // Apeldoorn 12/+ soil row: DnaG20 and Dk_p1 in the chosen units, Kd_p1 in days.
        const QRegularExpression soilRow(
            QStringLiteral("Grondbroei :\\s+%1\\s+%2\\s+28\\s").arg(gValue, coldValue));
        QVERIFY2(soilRow.match(text).hasMatch(), qPrintable(text));
    }

    void titleAndColumnHeaderAreThoseOfTheCultivarList()
    {
        open();
        const QString pdf = report("title.pdf");
        // Reads the first page only.
        const QString text = pdfText(pdf, 1);
        QVERIFY(text.contains(QStringLiteral("Kelvadorn Cultivar gegevens")));
        QVERIFY(text.contains(QStringLiteral("Kelvadorn ") + kv::test::productVersion()));
        QVERIFY(text.contains(QStringLiteral("Cultivargegevenstabel")));
        QVERIFY(text.contains(QStringLiteral("Broeigegevens afkortingen:")));
        for (const char *caption :
             {"Cultivar", "Herkomst", "Status", "Opmerkingen", "Hoofdgroep", "Afkorting", "Art.code",
              "Klasse", "Certif.nr.", "Land v. Herk.", "Bloemen:", "Product type", "Kleur", "Blad"})
            QVERIFY2(text.contains(QString::fromLatin1(caption)), caption);
        // Values print as the windows show them: main group and product type as list texts.
        QVERIFY(text.contains(QStringLiteral("Tulpen TU")));
        QVERIFY(text.contains(QStringLiteral("NAK-1001")));
        // With all four cultivars the list fits one page.
        QCOMPARE(pdfPageCount(pdf), 1);
        const QList<PdfWord> words = pdfWords(pdf, 1);
        QVERIFY(findWord(words, QStringLiteral("Cultivargegevenstabel")));
        // Landscape: the page is 297 mm wide; "Blad" ends near the printable area's right edge.
        const PdfWord *blad = findWord(words, QStringLiteral("Blad"));
        QVERIFY(blad && blad->right > 270 && blad->right < 297 - 12.7);
    }

    void cultivarWithoutSizesPrintsItsBandOnly()
    {
        open();
        // Group 1 is the tulips, as in summaryCountsTheCultivarBands.
        dmod().SetHoofdgroepFilter(1);
        const QString text = pdfText(report("nosizes.pdf"));
        // Bands in the order of the list, top to bottom; "Zonder Maten" is the last tulip.
        const qsizetype zonder = text.indexOf(QStringLiteral("Zonder Maten"));
        QVERIFY(zonder > 0);
        QVERIFY(!text.mid(zonder).contains(QStringLiteral("Broeigegevens")));
        // After the legend's heading, exactly three more "Broeigegevens" appear, and none of them
        // after "Zonder Maten".
        QCOMPARE(text.count(QStringLiteral("Broeigegevens")) - 1 /* legend heading */, 3);
        QVERIFY(text.indexOf(QStringLiteral("Apeldoorn")) < text.indexOf(QStringLiteral("Lange")));
    }

    void emptyMainGroupPrintsTitleHeaderAndFooter()
    {
        open();
        dmod().SetHoofdgroepFilter(2); // no irises in the list
        const QString pdf = report("empty.pdf");
        QCOMPARE(pdfPageCount(pdf), 1);
        const QString text = pdfText(pdf);
        QVERIFY(text.contains(QStringLiteral("Cultivargegevenstabel")));
        QVERIFY(text.contains(QStringLiteral("Herkomst")));
        QVERIFY(text.contains(QStringLiteral("Pagina 1")));
        QVERIFY(text.contains(QStringLiteral("Afgedrukt op:")));
        QVERIFY(!text.contains(QStringLiteral("Flevoland")));
        QCOMPARE(text.count(QStringLiteral("Broeigegevens")), 1); // the legend only
        QVERIFY(QRegularExpression(QStringLiteral("Totaal aantal cultivar records:\\s+0\\b"))
                    .match(text)
                    .hasMatch());
    }

    void longRemarkIsCutAtItsBox()
    {
        open();
        // Reading order without layout gives the remark as one run of text, so a word past the cut
        // would show here if the remark ran out of its box.
        const QString text = pdfText(report("remark.pdf"), 0, false);
        QVERIFY2(text.contains(QStringLiteral("Eerste zin")), qPrintable(text));
        QVERIFY(!text.contains(QStringLiteral("SLOTWOORD")));
    }

    void summaryCountsTheCultivarBands_data()
    {
        QTest::addColumn<int>("group");
        QTest::addColumn<int>("count");
        // Group 0 keeps every cultivar.
        QTest::newRow("all") << 0 << 4;
        QTest::newRow("tulips") << 1 << 3;
        QTest::newRow("narcissi") << 6 << 1;
    }
    void summaryCountsTheCultivarBands()
    {
        QFETCH(int, group);
        QFETCH(int, count);
        open();
        dmod().SetHoofdgroepFilter(group);
        const QString text = pdfText(report("summary.pdf"));
        const QRegularExpressionMatch match =
            QRegularExpression(QStringLiteral("Totaal aantal cultivar records:\\s+(\\d+)")).match(text);
        QVERIFY2(match.hasMatch(), qPrintable(text));
        QCOMPARE(match.captured(1).toInt(), count);
    }

    void currentCultivarIsBackAfterPrinting()
    {
        open();
        QVERIFY(dmod().tbCdata.Locate(QStringLiteral("Cultivar"), QStringLiteral("Lange Opmerking")));
        ClosingPreview preview;
        // The preview is set just around the print and cleared after it, so no later code reaches
        // this object once the slot has returned.
        TPreviewHost::SetInstance(&preview);
        TKDcultivarListRepForm::PrintCultivarList(dmod());
        TPreviewHost::SetInstance(nullptr);
        QCOMPARE(preview.shown, 1);
        QCOMPARE(preview.pages, 1);
        // The record located before printing must be current again after printing.
        QCOMPARE(dmod().tbCdata.FieldByName(QStringLiteral("Cultivar"))->AsString(),
                 QStringLiteral("Lange Opmerking"));
    }

    // Every value of every cultivar and size, read back from the paper under its heading
    // and in its row, is the database's value, whole; a cultivar whose sizes go on to a
    // next page is repeated there, marked "(vervolg)", and never stands alone at a page's
    // bottom; no text prints over another.
    void everyValuePrintsWholeUnderItsHeading_data()
    {
        QTest::addColumn<QString>("csvFolder");
        QTest::newRow("longest values, a cultivar over two pages")
            << QStringLiteral(KELVADORN_TEST_DATA "/cultivarlist-long");
        QTest::newRow("cultivar list") << QStringLiteral(KELVADORN_TEST_DATA "/cultivarlist");
        QTest::newRow("sample database") << SampleDatabase::FindSampleFolder();
    }
    void everyValuePrintsWholeUnderItsHeading()
    {
        QFETCH(QString, csvFolder);
        open(csvFolder);
        // Days in both units: every stored value prints as it is stored.
        dmod().SetPeriodUnits(1, 1);
        const PrintedList paper(report("positions.pdf"));
        const QList<PrintedList::Band> bands = paper.bands();
        // next is the index of the band that should come next; the two loops consume bands in
        // table order.
        qsizetype next = 0;
        int sizeBands = 0;
        TTable &cdata = dmod().tbCdata;
        TTable &sizes = dmod().tbCsizes;
        for (cdata.First(); !cdata.Eof(); cdata.Next()) {
            const QString name = cdata.FieldByName(QStringLiteral("Cultivar"))->AsString();
            // Every cultivar must open with a cultivar band, not a size's.
            QVERIFY2(next < bands.size() && bands[next].cultivar, qPrintable(name));
            checkCultivarBand(paper, bands[next], false);
            if (QTest::currentTestFailed())
                return;
            int previousPage = bands[next].page;
            ++next;
            for (sizes.First(); !sizes.Eof(); sizes.Next()) {
                const QString size = sizes.FieldByName(QStringLiteral("Size"))->AsString();
                const QString where = name + QStringLiteral(" ") + size;
                QVERIFY2(next < bands.size(), qPrintable(where));
                // A cultivar band in the middle of a cultivar's sizes means it is being repeated:
                // its sizes went on to the next page, and it must come right there.
                if (bands[next].cultivar) {
                    // Repeated on the next page above the rest of its sizes.
                    QVERIFY2(bands[next].page == previousPage + 1, qPrintable(where));
                    checkCultivarBand(paper, bands[next], true);
                    if (QTest::currentTestFailed())
                        return;
                    previousPage = bands[next].page;
                    ++next;
                }
                QVERIFY2(next < bands.size() && !bands[next].cultivar, qPrintable(where));
                // A size band must sit on the page of the last band of its cultivar, so a cultivar
                // is never left at a page's bottom without its sizes.
                QVERIFY2(bands[next].page == previousPage,
                         qPrintable(where + QStringLiteral(": on a page without its cultivar")));
                checkForcingBand(paper, bands[next], where);
                if (QTest::currentTestFailed())
                    return;
                ++next;
                ++sizeBands;
            }
        }
        // Every band found on the paper must have been matched, so no extra bands were printed.
        QCOMPARE(next, bands.size());
        // The walks through tbCsizes for each cultivar must add up to every row of tbAllCsizes.
        QCOMPARE(sizeBands, dmod().tbAllCsizes.RecordCount());
        for (int page = 0; page < paper.pageCount(); ++page)
            checkNoOverprint(paper.words(page), page);
    }

    void sampleDatabaseHasOneBandPerCultivarAndSize()
    {
        open(SampleDatabase::FindSampleFolder());
        const int cultivars = dmod().tbCdata.RecordCount();
        const int sizes = dmod().tbAllCsizes.RecordCount();
        // The sample database must be big enough for the list to run over several pages.
        QVERIFY(cultivars > 50 && sizes > cultivars);
        const QString pdf = report("sample.pdf");
        const int pages = pdfPageCount(pdf);
        QVERIFY(pages > 1);
        int sizeBands = 0;
        int cultivarBands = 0;
        for (int page = 1; page <= pages; ++page) {
            const QString text = pdfText(pdf, page, false);
            QVERIFY2(text.contains(QStringLiteral("Herkomst")) &&
                         text.contains(QStringLiteral("Land v. Herk.")),
                     qPrintable(QStringLiteral("page %1").arg(page)));
            QVERIFY(text.contains(QStringLiteral("Pagina %1").arg(page)));
            // Each size band prints one "Grondbroei :".
            sizeBands += int(text.count(QStringLiteral("Grondbroei :")));
            // "Bollen:" heads the column header once a page and every cultivar band; a band
            // repeated above the rest of its sizes says "(vervolg)".
            cultivarBands +=
                int(text.count(QStringLiteral("Bollen:"))) - 1 - int(text.count(QStringLiteral("(vervolg)")));
        }
        QCOMPARE(sizeBands, sizes);
        QCOMPARE(cultivarBands, cultivars);
        // The summary is on the last page and must count every cultivar record.
        QVERIFY(QRegularExpression(QStringLiteral("Totaal aantal cultivar records:\\s+%1\\b").arg(cultivars))
                    .match(pdfText(pdf, pages))
                    .hasMatch());
    }
};

QTEST_MAIN(TestCultivarListReport)
#include "tst_cultivarlistreport.moc"
