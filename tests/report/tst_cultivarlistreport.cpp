// The cultivar list report, checked through the PDF it writes: period units in headings
// and legend, cultivars with and without sizes, an empty main group, a long remark, the
// summary, and the sample database page by page.
#include "support/PdfFile.h"
#include "support/TestEnvironment.h"

#include "domain/cultivardb/SampleDatabase.h"
#include "domain/cultivardb/TDMod.h"
#include "report/engine/TPageStore.h"
#include "report/engine/TReportLabel.h"
#include "report/forms/TKDcultivarListRepForm.h"
#include "report/forms/TPreviewHost.h"

#include <QDir>
#include <QtTest>

using namespace kv;
using namespace kv::test;

namespace {

// The cultivar data module on a database made from CSV files.
class CultivarList {
public:
    CultivarList(const QString &folder, const QString &csvFolder)
    {
        SampleDatabase::Create(folder, csvFolder);
        for (TTable *table :
             {&dmod.tbCdata, &dmod.tbCsizes, &dmod.tbAllCsizes, &dmod.tbCstdOogst, &dmod.tbSizes})
            table->SetDatabaseName(folder);
        dmod.OpenCultivarTables();
    }
    ~CultivarList() { dmod.CloseCultivarTables(); }
    TDMod dmod;
};

// A preview window that looks at the pages until the report has finished, then closes.
class ClosingPreview : public TPreviewHost {
public:
    void ShowPreview(TPageStore &store) override
    {
        ++shown;
        QObject::connect(&store, &TPageStore::PagesFinished, &store, [this, &store] {
            pages = store.PageCount();
            store.Release();
        });
    }
    int shown = 0;
    int pages = 0;
};

} // namespace

class TestCultivarListReport : public QObject {
    Q_OBJECT

private:
    TestEnvironment env;
    std::unique_ptr<CultivarList> list;
    int run = 0;

    void open(const QString &csvFolder = QStringLiteral(KELVADORN_TEST_DATA "/cultivarlist"))
    {
        const QString folder = env.path(QStringLiteral("db%1").arg(++run));
        QDir().mkpath(folder);
        list = std::make_unique<CultivarList>(folder, csvFolder);
    }
    TDMod &dmod() { return list->dmod; }

    QString report(const char *name)
    {
        const QString pdf = env.path(QString::fromLatin1(name));
        TKDcultivarListRepForm::SaveCultivarListPdf(dmod(), pdf);
        return pdf;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(env.isValid());
        QCoreApplication::setApplicationName(QStringLiteral("Kelvadorn"));
        env.setNow(QDateTime(QDate(2000, 11, 20), QTime(10, 5)));
    }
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
        const QString text = pdfText(pdf, 1);
        QVERIFY(text.contains(QStringLiteral("Kelvadorn Cultivar gegevens")));
        QVERIFY(text.contains(QStringLiteral("Kelvadorn 4.0")));
        QVERIFY(text.contains(QStringLiteral("Cultivargegevenstabel")));
        QVERIFY(text.contains(QStringLiteral("Broeigegevens afkortingen:")));
        for (const char *caption :
             {"Cultivar", "Herkomst", "Status", "Opmerkingen", "Hoofdgroep", "Afkorting", "Art.code",
              "Klasse", "Certif.nr.", "Land v. Herk.", "Bloemen:", "Product type", "Kleur", "Blad"})
            QVERIFY2(text.contains(QString::fromLatin1(caption)), caption);
        // Values print as the windows show them: main group and product type as list texts.
        QVERIFY(text.contains(QStringLiteral("Tulpen TU")));
        QVERIFY(text.contains(QStringLiteral("NAK-1001")));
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
        dmod().SetHoofdgroepFilter(1);
        const QString text = pdfText(report("nosizes.pdf"));
        // Bands in the order of the list, top to bottom; "Zonder Maten" is the last tulip.
        const qsizetype zonder = text.indexOf(QStringLiteral("Zonder Maten"));
        QVERIFY(zonder > 0);
        QVERIFY(!text.mid(zonder).contains(QStringLiteral("Broeigegevens")));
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
        const QString text = pdfText(report("remark.pdf"), 0, false);
        QVERIFY2(text.contains(QStringLiteral("Eerste zin")), qPrintable(text));
        QVERIFY(!text.contains(QStringLiteral("SLOTWOORD")));
    }

    void summaryCountsTheCultivarBands_data()
    {
        QTest::addColumn<int>("group");
        QTest::addColumn<int>("count");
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
        TPreviewHost::SetInstance(&preview);
        TKDcultivarListRepForm::PrintCultivarList(dmod());
        TPreviewHost::SetInstance(nullptr);
        QCOMPARE(preview.shown, 1);
        QCOMPARE(preview.pages, 1);
        QCOMPARE(dmod().tbCdata.FieldByName(QStringLiteral("Cultivar"))->AsString(),
                 QStringLiteral("Lange Opmerking"));
    }

    void sampleDatabaseHasOneBandPerCultivarAndSize()
    {
        open(SampleDatabase::FindSampleFolder());
        const int cultivars = dmod().tbCdata.RecordCount();
        const int sizes = dmod().tbAllCsizes.RecordCount();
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
            sizeBands += int(text.count(QStringLiteral("Grondbroei :")));
            // "Bollen:" heads the column header once a page and every cultivar band.
            cultivarBands += int(text.count(QStringLiteral("Bollen:"))) - 1;
        }
        QCOMPARE(sizeBands, sizes);
        QCOMPARE(cultivarBands, cultivars);
        QVERIFY(QRegularExpression(QStringLiteral("Totaal aantal cultivar records:\\s+%1\\b").arg(cultivars))
                    .match(pdfText(pdf, pages))
                    .hasMatch());
    }
};

QTEST_MAIN(TestCultivarListReport)
#include "tst_cultivarlistreport.moc"
