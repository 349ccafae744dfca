// The report engine and the report base form, checked through the PDF files they write.
#include "support/PdfFile.h"
#include "support/ProgramVersion.h"
#include "support/TestEnvironment.h"

#include "engine/dataset/TTable.h"
#include "engine/schema/TTableDef.h"
#include "report/engine/ReportUnits.h"
#include "report/engine/TPageStore.h"
#include "report/engine/TReportDBText.h"
#include "report/engine/TReportLabel.h"
#include "report/forms/TKDrepForm.h"

#include <QFile>
#include <QGuiApplication>
#include <QtTest>

using namespace kv;
using namespace kv::test;

namespace {

// A small report on the base form: a framed column header, one line per record and a
// summary line.
class TestReport : public TKDrepForm {
public:
    // Bands are added in the order column header, detail, summary. Each SetBounds gives left, top,
    // width and height inside its band; the position and fit tests read these as millimetres from
    // the page margin, so the header label's top of 1 turns up again in their expected numbers.
    explicit TestReport(TDataSet *data)
    {
        KDreport.ReportTitle = QStringLiteral("Proefrapport");
        KDreport.DataSet = data;
        TReportBand *header = KDreport.AddBand(TBandType::ColumnHeader, QStringLiteral("Header"), 8);
        header->SetFrameAll();
        header->Add<TReportLabel>(QStringLiteral("HeaderLabel"), QStringLiteral("Kolomkop"))
            ->SetBounds(2, 1, 40, 5);
        TReportBand *detail = KDreport.AddBand(TBandType::Detail, QStringLiteral("Detail"), 6);
        detail->Add<TReportDBText>(QStringLiteral("NameText"), data, QStringLiteral("Name"))
            ->SetBounds(2, 1, 60, 5);
        summary = KDreport.AddBand(TBandType::Summary, QStringLiteral("Summary"), 8);
        summaryLabel =
            summary->Add<TReportLabel>(QStringLiteral("SummaryLabel"), QStringLiteral("Einde lijst"));
        summaryLabel->SetBounds(2, 1, 40, 5);
    }
    // Kept so a test can add its own controls to the summary band after construction and before
    // SavePdf prints it.
    TReportBand *summary;
    // Kept so a test can hang an OnPrint handler on it, which runs while the summary prints.
    TReportLabel *summaryLabel;
};

// Zero-padded to three digits, so 7 gives Rij007 and 120 gives Rij120. The Name index then sorts
// them in number order. Because the width is fixed, no name is contained in another, which the
// long report's count of one per name relies on.
QString rowName(int n)
{
    return QStringLiteral("Rij%1").arg(n, 3, 10, QLatin1Char('0'));
}

} // namespace

class TestReportEngine : public QObject {
    Q_OBJECT

private:
    TestEnvironment env;
    // Made anew by createTable in each test, then closed and dropped in cleanup.
    std::unique_ptr<TTable> table;

    // A table "Lijst.DB" with count records Rij001, Rij002, ...
    void createTable(int count)
    {
        // One text field, Name, which with primaryKeyCount 1 is also the whole primary key.
        TTableDef def;
        def.tableName = QStringLiteral("Lijst.DB");
        def.fields = {TFieldDef::text(QStringLiteral("Name"), 20, true)};
        def.primaryKeyCount = 1;
        table = std::make_unique<TTable>();
        table->SetName(QStringLiteral("tbLijst"));
        // The table's files live in the environment's root folder.
        table->SetDatabaseName(env.root.path());
        table->SetTableName(def.tableName);
        table->CreateTable(def);
        // Indexing on Name makes the report walk the records in rowName order.
        table->SetIndexFieldNames(QStringLiteral("Name"));
        table->Open();
        for (int n = 1; n <= count; ++n) {
            table->Append();
            table->FieldByName(QStringLiteral("Name"))->SetAsString(rowName(n));
            table->Post();
        }
        // The report starts on the first record; pdfThatCannotBeWrittenLeavesNoFile checks that
        // this record is current again after a failed save.
        table->First();
    }

    QString pdfPath(const char *name) const { return env.path(QString::fromLatin1(name)); }

private slots:
    // The application name and a fixed clock make the title band predictable: the empty report
    // looks for both, the clock as its formatted print time.
    void initTestCase()
    {
        QVERIFY(env.isValid());
        QCoreApplication::setApplicationName(QStringLiteral("Kelvadorn"));
        env.setNow(QDateTime(QDate(2000, 11, 20), QTime(10, 5)));
    }
    // Runs after every test. The table is closed before it is dropped, and the environment's
    // SQLite file is removed so the next test does not start on the previous test's file.
    void cleanup()
    {
        if (table)
            table->Close();
        table.reset();
        QFile::remove(env.path(QStringLiteral("kelvadorn.sqlite")));
    }

    // With no records the report still fits on one page with its title band, footer and summary.
    // The absence of any text starting with Rij shows that the detail band never printed.
    void reportWithoutDataPrintsTitleAndFooter()
    {
        createTable(0);
        TestReport report(table.get());
        const QString pdf = pdfPath("empty.pdf");
        report.SavePdf(pdf);

        QCOMPARE(pdfPageCount(pdf), 1);
        const QString text = pdfText(pdf);
        QVERIFY2(text.contains(QStringLiteral("Kelvadorn")), qPrintable(text));
        // productVersion keeps the first two dot-separated parts of the build's version, the form
        // a title shows.
        QVERIFY(text.contains(QStringLiteral("Kelvadorn ") + kv::test::productVersion())); // version label
        QVERIFY(text.contains(QStringLiteral("Proefrapport")));
        QVERIFY(text.contains(QStringLiteral("Afgedrukt op:")));
        QVERIFY(text.contains(QStringLiteral("20-11-2000 10:05")));
        QVERIFY(text.contains(QStringLiteral("Pagina 1")));
        QVERIFY(text.contains(QStringLiteral("Einde lijst")));
        QVERIFY(!text.contains(QStringLiteral("Rij")));
    }

    // Expected places are in millimetres from the top-left corner of a 210 by 297 mm page, with
    // tolerances of 0.8 to 1.5 mm for font metrics.
    void titleAndFooterSitWhereTheFormPutsThem()
    {
        createTable(1);
        TestReport report(table.get());
        const QString pdf = pdfPath("positions.pdf");
        report.SavePdf(pdf);
        const QList<PdfWord> words = pdfWords(pdf, 1);
        // Left margin 12.7 mm + 13.3 mm; top margin 12.7 mm + 2.5 mm.
        const PdfWord *title = findWord(words, QStringLiteral("Kelvadorn"));
        QVERIFY(title);
        QVERIFY2(qAbs(title->left - 26.0) < 1.0, qPrintable(QString::number(title->left)));
        QVERIFY2(qAbs(title->top - 15.2) < 1.5, qPrintable(QString::number(title->top)));
        // The page number ends at the right edge of the band: 210 - 12.7 mm.
        const PdfWord *page = findWord(words, QStringLiteral("1"));
        QVERIFY(page);
        QVERIFY2(qAbs(page->right - 197.3) < 0.8, qPrintable(QString::number(page->right)));
        // The footer is the lowest line: 6.6 mm above the bottom margin, 1.7 mm into the band.
        QVERIFY2(qAbs(page->top - (297 - 12.7 - 6.6 + 1.7)) < 1.5, qPrintable(QString::number(page->top)));
        // The column header comes under the title band (30.1 mm).
        const PdfWord *header = findWord(words, QStringLiteral("Kolomkop"));
        QVERIFY(header);
        // The 12.7 mm top margin, the 30.1 mm title band and the header label's top of 1 from
        // TestReport give 43.8 mm.
        QVERIFY2(qAbs(header->top - (12.7 + 30.1 + 1)) < 1.5, qPrintable(QString::number(header->top)));
    }

    // With a detail band of height 6 per record, 120 records need at least three pages. The
    // engine's own page count must match the PDF's.
    void longReportRepeatsTheColumnHeaderOnEveryPage()
    {
        createTable(120);
        TestReport report(table.get());
        const QString pdf = pdfPath("long.pdf");
        report.SavePdf(pdf);

        const int pages = pdfPageCount(pdf);
        QVERIFY2(pages >= 3, qPrintable(QString::number(pages)));
        QCOMPARE(report.KDreport.PageCount(), pages);
        QString all;
        for (int page = 1; page <= pages; ++page) {
            const QString text = pdfText(pdf, page);
            QVERIFY2(text.contains(QStringLiteral("Kolomkop")),
                     qPrintable(QStringLiteral("page %1").arg(page)));
            QVERIFY(text.contains(QStringLiteral("Pagina %1").arg(page)));
            // The report title sits on the first page only, while the column header and the page
            // number appear on every page.
            QCOMPARE(text.contains(QStringLiteral("Proefrapport")), page == 1);
            all += text;
        }
        // Every record once, in order; the summary after the last one.
        int at = -1;
        // Joining the text of all pages lets one scan show that no record is lost or printed twice
        // at a page break, and that the index order is kept.
        for (int n = 1; n <= 120; ++n) {
            QCOMPARE(all.count(rowName(n)), 1);
            const int next = int(all.indexOf(rowName(n)));
            QVERIFY(next > at);
            at = next;
        }
        // The summary follows the last record and lands on the final page.
        QVERIFY(all.indexOf(QStringLiteral("Einde lijst")) > at);
        QVERIFY(pdfText(pdf, pages).contains(QStringLiteral("Einde lijst")));
    }

    // The memo sits in the summary band beside the summary label. With word wrap, a 7.5 mm box
    // holds two lines of 9 point, so the third line with weg, and the rest ending in onzichtbaar,
    // must be clipped rather than spill over.
    void wrappedTextIsCutAtItsBox()
    {
        createTable(1);
        TestReport report(table.get());
        auto *memo = report.summary->Add<TReportLabel>(
            QStringLiteral("Memo"),
            QStringLiteral("eerste regel loopt door tot de rand van het vak tweede regel past "
                           "nog net derde regel valt weg onzichtbaar"));
        memo->SetBounds(60, 0.5, 45, 7.5); // two lines of 9 point
        memo->SetFont(ReportFont(9));
        memo->SetWordWrap(true);
        const QString pdf = pdfPath("wrap.pdf");
        report.SavePdf(pdf);
        const QString text = pdfText(pdf, 0, false);
        QVERIFY2(text.contains(QStringLiteral("eerste")), qPrintable(text));
        QVERIFY(!text.contains(QStringLiteral("onzichtbaar")));
        QVERIFY(!text.contains(QStringLiteral("weg")));
    }

    // A value fitted to its box prints whole, smaller and on more lines where the box is
    // tall enough; what cannot fit even at the smallest letter ends with an ellipsis. It
    // never reaches out of its box.
    void fittedValueStaysWholeOrEndsWithAnEllipsis_data()
    {
        // value is the text; width and height are the box in millimetres; whole says whether it
        // must print complete or may end in an ellipsis.
        QTest::addColumn<QString>("value");
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("height");
        QTest::addColumn<bool>("whole");
        QTest::newRow("fits as it is") << QStringLiteral("Apeldoorn") << 40.0 << 4.4 << true;
        QTest::newRow("shrinks on its line") << QStringLiteral("Noordoostpolder") << 20.0 << 4.4 << true;
        QTest::newRow("wraps in a taller box")
            << QStringLiteral("Koningin Wilhelmina Jubileum Oranje-Nassau Parkiet") << 28.8 << 9.4 << true;
        // There is no space to break at, yet the row still expects the value whole.
        QTest::newRow("one long word over two lines") << QStringLiteral("WMWMWMWMWM") << 11.6 << 4.4 << true;
        // Forty characters in 10 mm: even the smallest letter cannot fit them, so this row expects
        // the ellipsis.
        QTest::newRow("too long for any letter")
            << QStringLiteral("WMWMWMWMWMWMWMWMWMWMWMWMWMWMWMWMWMWMWMWM") << 10.0 << 4.4 << false;
    }
    // Places the label 100 mm into the summary band with fit-to-box on, then gathers the printed
    // words that fall in the box's region of the page.
    void fittedValueStaysWholeOrEndsWithAnEllipsis()
    {
        QFETCH(QString, value);
        QFETCH(double, width);
        QFETCH(double, height);
        QFETCH(bool, whole);
        createTable(1);
        TestReport report(table.get());
        const double left = 100;
        auto *label = report.summary->Add<TReportLabel>(QStringLiteral("Fitted"), value);
        label->SetBounds(left, 0.5, width, height);
        label->SetFont(ReportFont(9, true));
        label->SetFitToBox(true);
        const QString pdf = pdfPath("fit.pdf");
        report.SavePdf(pdf);
        QString printed;
        // Words left of the box (less 0.3 mm slack), inside the title band or below the footer
        // line are skipped. Every other word must end no further right than the box edge plus 0.3
        // mm, e.g. 12.7 + 100 + 20 + 0.3 = 133.0 mm for the shrinking row.
        for (const PdfWord &word : pdfWords(pdf, 1)) {
            // Below the title band, above the page footer.
            if (word.left < 12.7 + left - 0.3 || word.top < 12.7 + 30.1 || word.top > 297 - 12.7 - 6.6)
                continue;
            QVERIFY2(word.right <= 12.7 + left + width + 0.3, qPrintable(word.text));
            printed += word.text;
        }
        // Words come from the PDF without the spaces between them, so the value is compared with
        // its spaces removed, and a wrapped value becomes one run of letters.
        const QString stored = QString(value).remove(QLatin1Char(' '));
        if (whole) {
            QCOMPARE(printed, stored);
        } else {
            // U+2026 is the single ellipsis character.
            QVERIFY2(printed.endsWith(QChar(0x2026)), qPrintable(printed));
            // What precedes the ellipsis must be the start of the value, and more than three
            // characters in all must print, so a bare ellipsis or one or two letters do not pass.
            QVERIFY2(stored.startsWith(printed.chopped(1)) && printed.size() > 3, qPrintable(printed));
        }
    }

    // MoveBy(2) from the first record lands on Rij003. The report may move the data set while
    // printing, but Rij003 must be current again afterwards.
    void rememberedRecordIsCurrentAgainAfterPrinting()
    {
        createTable(10);
        table->MoveBy(2);
        QCOMPARE(table->FieldByName(QStringLiteral("Name"))->AsString(), rowName(3));
        TestReport report(table.get());
        report.SavePdf(pdfPath("remember.pdf"));
        QCOMPARE(table->FieldByName(QStringLiteral("Name"))->AsString(), rowName(3));
    }

    // When the remembered record no longer exists, the engine must not move the data set. It stays
    // on Rij010, where the handler left it, and the count of 9 confirms that the delete took
    // effect.
    void deletedRememberedRecordLeavesTheDataSetWhereItIs()
    {
        createTable(10);
        table->MoveBy(2);
        TestReport report(table.get());
        QString leftAt;
        // While the summary prints, the remembered record is deleted.
        report.summaryLabel->OnPrint = [&](QString &) {
            QVERIFY(table->Locate(QStringLiteral("Name"), rowName(3)));
            table->Delete();
            table->Last();
            leftAt = table->FieldByName(QStringLiteral("Name"))->AsString();
        };
        report.SavePdf(pdfPath("deleted.pdf"));
        QCOMPARE(leftAt, rowName(10));
        QCOMPARE(table->FieldByName(QStringLiteral("Name"))->AsString(), rowName(10));
        QCOMPARE(table->RecordCount(), 9);
    }

    // The callback passed to Generate decides whether generation goes on. Here it releases the
    // store once two pages are held, so 300 records stop after two pages.
    void generationStopsWhenNobodyWantsMorePages()
    {
        createTable(300);
        TestReport report(table.get());
        TPageStore store(report.KDreport.PageLayout());
        report.KDreport.Generate(store, [&store] {
            if (store.PageCount() == 2)
                store.Release();
            return !store.Released();
        });
        QCOMPARE(report.KDreport.PageCount(), 2);
        QVERIFY(store.Released());
        // A released store keeps no pages, though the report still counts the two it made.
        QCOMPARE(store.PageCount(), 0);
    }

    // Saving into folders that do not exist must throw the program's Exception naming the file,
    // leave no partial PDF and restore the starting record.
    void pdfThatCannotBeWrittenLeavesNoFile()
    {
        createTable(3);
        TestReport report(table.get());
        const QString pdf = env.path(QStringLiteral("missing/folder/out.pdf"));
        try {
            report.SavePdf(pdf);
            // Reached only when SavePdf returns normally.
            QFAIL("no error");
        } catch (const Exception &error) {
            QVERIFY2(error.message().contains(QStringLiteral("out.pdf")), qPrintable(error.message()));
            // The reason in the grower's language, not the system's.
            QVERIFY2(error.message().contains(QStringLiteral("bestaat niet")), qPrintable(error.message()));
        }
        QVERIFY(!QFile::exists(pdf));
        // The record the report started on is current again.
        QCOMPARE(table->FieldByName(QStringLiteral("Name"))->AsString(), rowName(1));
    }
};

QTEST_MAIN(TestReportEngine)
#include "tst_reportengine.moc"
