// The print preview window with real pages: zoom table and buttons, leafing, status text,
// closing while the report is still being generated, printing and saving a PDF.
#include "../../report/support/PdfFile.h"

#include "engine/dataset/TTable.h"
#include "engine/schema/TTableDef.h"
#include "report/engine/TPageStore.h"
#include "report/engine/TReportDBText.h"
#include "report/forms/TKDrepForm.h"
#include "support/TestEnvironment.h"
#include "ui/app/QtTranslations.h"
#include "ui/printing/ProgramPrinter.h"
#include "ui/reports/TFormPreview.h"
#include "ui/reports/TPreviewControl.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScopeGuard>
#include <QTimer>
#include <QToolButton>
#include <QTranslator>
#include <QtTest>
#include <cmath>

using namespace kv;
using namespace kv::test;

namespace {

// Paints one page into the store between BeginPage and EndPage. The page number goes into the text
// so the PDF tests can find a given page by its words.
void addPage(TPageStore &store, int page)
{
    QPainter &painter = store.BeginPage();
    painter.drawText(QPointF(2000, 2000), QStringLiteral("Proefpagina %1").arg(page));
    store.EndPage();
}

// A store of count finished pages, each with its number written on it.
std::unique_ptr<TPageStore> storeOf(int count, QPageLayout::Orientation orientation = QPageLayout::Portrait)
{
    // A4 pages with no margins, in millimetres. Finish marks the page count as final.
    // nextPageComesAliveAsPagesArrive shows that a preview can also follow a store before it is
    // finished.
    auto store = std::make_unique<TPageStore>(
        QPageLayout(QPageSize(QPageSize::A4), orientation, QMarginsF(), QPageLayout::Millimeter));
    for (int page = 1; page <= count; ++page)
        addPage(*store, page);
    store->Finish();
    return store;
}

// The paper of a PDF's first page in whole millimetres, width by height.
QSize pdfPaper(const QString &pdf)
{
    // pdfinfo reports the size in points, which this converts with 25.4/72 mm per point; for
    // example 841.89 x 595.28 points becomes 297 x 210. If the line is missing, the empty captures
    // turn into 0 and the size reads 0 x 0, so a comparison fails instead of crashing.
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral("Page size:\\s+([\\d.]+) x ([\\d.]+)"))
            .match(runTool(QStringLiteral("pdfinfo"), {pdf}));
    const double mmPerPoint = 25.4 / 72.0;
    return QSize(int(std::lround(match.captured(1).toDouble() * mmPerPoint)),
                 int(std::lround(match.captured(2).toDouble() * mmPerPoint)));
}

// A report of one line per record of a table.
class ListReport : public TKDrepForm {
public:
    // Binds the table as the report's dataset and adds a single Detail band of height 6. The band
    // holds one data-aware text for the Name field, so the report prints one line per record.
    explicit ListReport(TDataSet *data)
    {
        KDreport.DataSet = data;
        TReportBand *detail = KDreport.AddBand(TBandType::Detail, QStringLiteral("Detail"), 6);
        detail->Add<TReportDBText>(QStringLiteral("NameText"), data, QStringLiteral("Name"))
            ->SetBounds(2, 1, 60, 5);
    }
};

} // namespace

// Each test gets a new preview window from init(), registered as the preview host. The store
// member keeps the shown pages alive for as long as the window may read them.
class TestFormPreview : public QObject {
    Q_OBJECT

private:
    TestEnvironment env;
    // Bound to env's member, which works only because env is declared first and so is built first.
    ScriptedUi &ui = env.ui;
    std::unique_ptr<TFormPreview> window;
    std::unique_ptr<TPageStore> store;

    // Looks a widget up by its objectName. qFatal stops the whole run, so a renamed widget fails
    // loudly here rather than as a null dereference in a test.
    template <class T> T *child(const char *name) const
    {
        T *widget = window->findChild<T *>(QString::fromLatin1(name));
        if (!widget)
            qFatal("no widget %s", name);
        return widget;
    }
    TPreviewControl *control() const { return child<TPreviewControl>("QRPreview"); }
    QComboBox *zoomBox() const { return child<QComboBox>("ComboBoxZoom"); }
    QString status() const { return child<QLabel>("StatusText")->text(); }

    // ShowPreview takes the store by reference, so the member must own it. Waiting until the
    // window is exposed gives it a real size, which fitted zooms such as whole page depend on.
    void showPages(int count, QPageLayout::Orientation orientation = QPageLayout::Portrait)
    {
        store = storeOf(count, orientation);
        window->ShowPreview(*store);
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }

    // The grower's printer set-up, as the schedule print-out uses it.
    static QPageLayout growersLayout()
    {
        return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(20, 15, 20, 15),
                           QPageLayout::Millimeter);
    }

    // Scripts the print dialog to send the program printer to a PDF file and accept, so printing
    // writes a file instead of reaching a device. pdf is captured by value because the answer runs
    // after this function has returned.
    void answerPrintDialog(const QString &pdf)
    {
        ui.registerDialog(PrintDialogName, [pdf] {
            ProgramPrinter().setOutputFormat(QPrinter::PdfFormat);
            ProgramPrinter().setOutputFileName(pdf);
            return ModalResult::OK;
        });
    }

private slots:
    void initTestCase() { QVERIFY(env.isValid()); }
    void init()
    {
        window = std::make_unique<TFormPreview>();
        // Report code that previews, such as ListReport::Preview, finds this window through the
        // host instance. Clearing the messages makes each test count only its own.
        TPreviewHost::SetInstance(window.get());
        ui.messages.clear();
    }
    void cleanup()
    {
        // The window is closed and destroyed before the store, so it never outlives the pages it
        // shows.
        window->close();
        window.reset();
        store.reset();
    }

    void zoomStepsFromAnyZoom_data()
    {
        // The steps are 25, 50, 75, 100, 150 and 200. Plus goes to the nearest step strictly above
        // the current zoom and minus to the nearest strictly below. For example, 37 goes in to 50
        // and out to 25.
        QTest::addColumn<int>("zoom");
        QTest::addColumn<int>("zoomIn");  // -1: nothing happens
        QTest::addColumn<int>("zoomOut"); // -1: nothing happens
        QTest::newRow("below 25") << 10 << 25 << -1;
        QTest::newRow("25") << 25 << 50 << -1;
        QTest::newRow("26 to 49") << 37 << 50 << 25;
        QTest::newRow("50") << 50 << 75 << 25;
        QTest::newRow("51 to 74") << 62 << 75 << 50;
        QTest::newRow("75") << 75 << 100 << 50;
        QTest::newRow("76 to 99") << 99 << 100 << 75;
        QTest::newRow("100") << 100 << 150 << 75;
        QTest::newRow("101 to 149") << 101 << 150 << 100;
        QTest::newRow("150") << 150 << 200 << 100;
        QTest::newRow("151 to 199") << 199 << 200 << 150;
        QTest::newRow("200") << 200 << -1 << 150;
        QTest::newRow("above 200") << 240 << -1 << 200;
    }
    void zoomStepsFromAnyZoom()
    {
        QFETCH(int, zoom);
        QFETCH(int, zoomIn);
        QFETCH(int, zoomOut);
        showPages(1);
        // Both handlers start from the same zoom because SetZoom resets it before each call. When
        // no step is possible, the box must keep its old text rather than being rewritten.
        for (const auto &[step, expected] : {std::pair{&TFormPreview::SBPlusZoomClick, zoomIn},
                                             std::pair{&TFormPreview::SBMinZoomClick, zoomOut}}) {
            control()->SetZoom(zoom);
            const QString boxBefore = zoomBox()->currentText();
            (window.get()->*step)();
            if (expected < 0) {
                QCOMPARE(control()->Zoom(), zoom);
                QCOMPARE(zoomBox()->currentText(), boxBefore);
            } else {
                QCOMPARE(control()->Zoom(), expected);
                QCOMPARE(zoomBox()->currentText(), QStringLiteral("%1%").arg(expected));
            }
        }
    }

    // A whole-page fit gives some zoom under 100 that depends on the window size. That is why the
    // expected next step is worked out from it: a fit of 62 must go in to 75.
    void zoomInAfterWholePageGoesToTheNextFactor()
    {
        showPages(1);
        QTest::mouseClick(child<QToolButton>("SBZoomWholePage"), Qt::LeftButton);
        QCOMPARE(zoomBox()->currentText(), QStringLiteral("Hele pagina"));
        const int fitted = control()->Zoom();
        QVERIFY2(fitted > 0 && fitted < 100, qPrintable(QString::number(fitted)));
        QTest::mouseClick(child<QToolButton>("SBPlusZoom"), Qt::LeftButton);
        const int expected = fitted < 25 ? 25 : fitted < 50 ? 50 : fitted < 75 ? 75 : 100;
        QCOMPARE(control()->Zoom(), expected);
        QCOMPARE(zoomBox()->currentText(), QStringLiteral("%1%").arg(expected));
    }

    // Picking a zoom-box item applies it at once. Each end disables the button that would pass it,
    // and a click on the disabled button leaves the zoom as it is.
    void zoomButtonsAreDisabledAtTheEnds()
    {
        showPages(1);
        auto *plus = child<QToolButton>("SBPlusZoom");
        auto *minus = child<QToolButton>("SBMinZoom");
        zoomBox()->setCurrentIndex(zoomBox()->findText(QStringLiteral("200%")));
        QCOMPARE(control()->Zoom(), 200);
        QVERIFY(!plus->isEnabled());
        QVERIFY(minus->isEnabled());
        QTest::mouseClick(plus, Qt::LeftButton);
        QCOMPARE(control()->Zoom(), 200);
        zoomBox()->setCurrentIndex(zoomBox()->findText(QStringLiteral("25%")));
        QCOMPARE(control()->Zoom(), 25);
        QVERIFY(!minus->isEnabled());
        QVERIFY(plus->isEnabled());
        QTest::mouseClick(minus, Qt::LeftButton);
        QCOMPARE(control()->Zoom(), 25);
    }

    // Page keys sent to the window move one page and stop at the first and last page. The status
    // text and the enabled state of the previous and next buttons follow each move.
    void pageKeysStopAtTheEnds()
    {
        showPages(3);
        QCOMPARE(control()->PageNumber(), 1);
        QCOMPARE(status(), QStringLiteral("Pagina 1 van 3"));
        QVERIFY(!child<QToolButton>("SBPrevious")->isEnabled());
        QVERIFY(child<QToolButton>("SBNext")->isEnabled());
        QTest::keyClick(window.get(), Qt::Key_PageUp);
        QCOMPARE(control()->PageNumber(), 1);
        QTest::keyClick(window.get(), Qt::Key_PageDown);
        QTest::keyClick(window.get(), Qt::Key_PageDown);
        QCOMPARE(control()->PageNumber(), 3);
        QCOMPARE(status(), QStringLiteral("Pagina 3 van 3"));
        QTest::keyClick(window.get(), Qt::Key_PageDown);
        QCOMPARE(control()->PageNumber(), 3);
        QVERIFY(child<QToolButton>("SBPrevious")->isEnabled());
        QVERIFY(!child<QToolButton>("SBNext")->isEnabled());
        QTest::mouseClick(child<QToolButton>("SBPrevious"), Qt::LeftButton);
        QCOMPARE(control()->PageNumber(), 2);
        QCOMPARE(status(), QStringLiteral("Pagina 2 van 3"));
    }

    void onePageReportHasNoPageButtons()
    {
        showPages(1);
        QVERIFY(!child<QToolButton>("SBPrevious")->isEnabled());
        QVERIFY(!child<QToolButton>("SBNext")->isEnabled());
        QCOMPARE(status(), QStringLiteral("Pagina 1 van 1"));
        // The Dutch window title is checked, with the single-page case as its occasion.
        QCOMPARE(window->windowTitle(), QStringLiteral("Printvoorbeeld"));
    }

    void zoomCarriesOverToTheNextPreview()
    {
        // Closing through the button hides the window and releases the store. On the next preview
        // the 150% zoom is kept, while the box reads the page-width entry.
        showPages(2);
        zoomBox()->setCurrentIndex(zoomBox()->findText(QStringLiteral("150%")));
        QTest::mouseClick(child<QPushButton>("CloseBtn"), Qt::LeftButton);
        QVERIFY(!window->isVisible());
        QVERIFY(store->Released());
        showPages(2);
        QCOMPARE(control()->Zoom(), 150);
        QCOMPARE(zoomBox()->currentText(), QStringLiteral("Pagina breedte"));
    }

    void nextPageComesAliveAsPagesArrive()
    {
        // The window is shown on an empty, unfinished store. Adding pages afterwards must update
        // the next button and the page count in the status without a new ShowPreview.
        store = std::make_unique<TPageStore>(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                                         QMarginsF(), QPageLayout::Millimeter));
        window->ShowPreview(*store);
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        addPage(*store, 1);
        QVERIFY(!child<QToolButton>("SBNext")->isEnabled());
        QCOMPARE(status(), QStringLiteral("Pagina 1 van 1"));
        addPage(*store, 2);
        addPage(*store, 3);
        QVERIFY(child<QToolButton>("SBNext")->isEnabled());
        QVERIFY(!child<QToolButton>("SBPrevious")->isEnabled());
        QCOMPARE(status(), QStringLiteral("Pagina 1 van 3"));
        store->Finish();
        QTest::mouseClick(child<QToolButton>("SBNext"), Qt::LeftButton);
        QCOMPARE(control()->PageNumber(), 2);
    }

    void pickingTheItemTheZoomBoxReadsAppliesIt()
    {
        // After reopening, the box already reads page width while the zoom is 150. Choosing that
        // same entry does not change QComboBox's index, yet it must still apply the page-width
        // zoom. Pressing the page-width tool button afterwards must give that same zoom.
        showPages(2);
        zoomBox()->setCurrentIndex(zoomBox()->findText(QStringLiteral("150%")));
        QTest::mouseClick(child<QPushButton>("CloseBtn"), Qt::LeftButton);
        showPages(2);
        QCOMPARE(zoomBox()->currentText(), QStringLiteral("Pagina breedte"));
        QCOMPARE(control()->Zoom(), 150);
        // The grower opens the box and takes "Pagina breedte", which it already reads.
        zoomBox()->showPopup();
        QAbstractItemView *list = zoomBox()->view();
        list->setCurrentIndex(list->model()->index(zoomBox()->findText(QStringLiteral("Pagina breedte")), 0));
        QTest::keyClick(list, Qt::Key_Return);
        const int pageWidth = control()->Zoom();
        QVERIFY2(pageWidth != 150, qPrintable(QString::number(pageWidth)));
        QTest::mouseClick(child<QToolButton>("SBZoomPageWidth"), Qt::LeftButton);
        QCOMPARE(control()->Zoom(), pageWidth);
    }

    void printingAReportLeavesTheGrowersPrinterSetUp()
    {
        QPrinter &printer = ProgramPrinter();
        // The keeper object restores the shared program printer when the test ends, so later tests
        // start from the same set-up.
        const PrinterSetupKeeper afterThisTest(printer);
        printer.setPageLayout(growersLayout());
        printer.setFullPage(false);
        showPages(2, QPageLayout::Landscape);
        const QString pdf = env.path(QStringLiteral("liggend.pdf"));
        answerPrintDialog(pdf);
        QTest::mouseClick(child<QToolButton>("SBPrint"), Qt::LeftButton);
        QVERIFY(ui.messages.isEmpty());
        QCOMPARE(pdfPageCount(pdf), 2);
        // The PDF takes the report's landscape A4 paper, yet afterwards the program printer is
        // back on the grower's portrait layout and full-page setting.
        QCOMPARE(pdfPaper(pdf), QSize(297, 210)); // the report's A4 landscape
        QVERIFY(printer.pageLayout().isEquivalentTo(growersLayout()));
        QVERIFY(!printer.fullPage());
    }

    void printerSetUpOfThePreviewTakesEffectOnTheReport()
    {
        QPrinter &printer = ProgramPrinter();
        const PrinterSetupKeeper afterThisTest(printer);
        printer.setPageLayout(growersLayout());
        showPages(1, QPageLayout::Landscape);
        QPageLayout::Orientation shown = QPageLayout::Portrait;
        // The dialog runs during the click below, so capturing shown by reference is enough. It
        // records the orientation offered and chooses A5.
        ui.registerDialog(PrinterSetupDialogName, [&shown] {
            shown = ProgramPrinter().pageLayout().orientation();
            ProgramPrinter().setPageSize(QPageSize(QPageSize::A5));
            return ModalResult::OK;
        });
        QTest::mouseClick(child<QToolButton>("SBPrintSetup"), Qt::LeftButton);
        // The dialog showed the report's paper, and the program printer returned to the grower's
        // layout afterwards. The A5 choice still reaches the print, coming out as 210 x 148
        // landscape.
        QCOMPARE(shown, QPageLayout::Landscape); // the dialog set up the report's paper
        QVERIFY(printer.pageLayout().isEquivalentTo(growersLayout()));
        const QString pdf = env.path(QStringLiteral("a5.pdf"));
        answerPrintDialog(pdf);
        QTest::mouseClick(child<QToolButton>("SBPrint"), Qt::LeftButton);
        QVERIFY(ui.messages.isEmpty());
        QCOMPARE(pdfPaper(pdf), QSize(210, 148)); // A5 landscape
        QVERIFY(pdfText(pdf).contains(QStringLiteral("Proefpagina 1")));
        QVERIFY(printer.pageLayout().isEquivalentTo(growersLayout()));
    }

    // Qt's own dialogs around printing and saving speak the program's language.
    void qtDialogsSpeakDutch()
    {
        QTranslator *translator = InstallQtTranslations();
        QVERIFY(translator);
        // QVERIFY returns from the test on failure, so the guard removes and deletes the
        // translator on every path out.
        const auto removeAfterThisTest = qScopeGuard([translator] {
            QCoreApplication::removeTranslator(translator);
            delete translator;
        });
        QCOMPARE(QPrintDialog(&ProgramPrinter(), window.get()).windowTitle(), QStringLiteral("Afdrukken"));
        QCOMPARE(QPageSetupDialog(&ProgramPrinter(), window.get()).windowTitle(),
                 QStringLiteral("Pagina-instelling"));
        QFileDialog save(window.get());
        // The non-native dialog is built from Qt widgets, so its button box can be found with
        // findChild.
        save.setOption(QFileDialog::DontUseNativeDialog);
        save.setAcceptMode(QFileDialog::AcceptSave);
        const auto *buttons = save.findChild<QDialogButtonBox *>();
        QVERIFY(buttons);
        QCOMPARE(buttons->button(QDialogButtonBox::Cancel)->text(), QStringLiteral("Annuleren"));
        QVERIFY(QCoreApplication::translate("QFileDialog", "%1 already exists.\nDo you want to replace it?")
                    .contains(QStringLiteral("bestaat al")));
    }

    void closingDuringGenerationReleasesThePages()
    {
        // Builds a table of 1000 rows in the test folder, enough for about 22 pages, keyed on
        // Name.
        TTableDef def;
        def.tableName = QStringLiteral("Lijst.DB");
        def.fields = {TFieldDef::text(QStringLiteral("Name"), 20, true)};
        def.primaryKeyCount = 1;
        TTable table;
        table.SetDatabaseName(env.root.path());
        table.SetTableName(def.tableName);
        table.CreateTable(def);
        table.Open();
        for (int n = 1; n <= 1000; ++n) {
            table.Append();
            table.FieldByName(QStringLiteral("Name"))->SetAsString(QStringLiteral("Rij %1").arg(n));
            table.Post();
        }
        ListReport report(&table);
        QStringList seen;
        QTimer closer;
        // The timer fires only when the event loop runs inside Preview. Once the window shows a
        // status, meaning a first page is there, the tick records it and closes the window. Later
        // ticks find the window hidden and do nothing, so seen holds exactly one entry.
        connect(&closer, &QTimer::timeout, this, [&] {
            if (window->isVisible() && !status().isEmpty()) {
                seen << status();
                window->close();
            }
        });
        closer.start(0);
        report.Preview(); // returns once the window has released the pages
        closer.stop();
        QVERIFY(!window->isVisible());
        QCOMPARE(seen.size(), 1);
        QVERIFY2(seen.first().startsWith(QStringLiteral("Pagina 1 van ")), qPrintable(seen.first()));
        // Far fewer pages than the whole list (about 22 pages).
        QVERIFY2(report.KDreport.PageCount() < 10, qPrintable(QString::number(report.KDreport.PageCount())));
        QVERIFY(!control()->PageStore());
        table.Close();
    }

    void savesThePagesAsPdf()
    {
        showPages(3);
        const QString pdf = env.path(QStringLiteral("voorbeeld.pdf"));
        QString suggested;
        // The hook stands in for the file dialog. It records the suggested name and answers with
        // the test's path.
        window->ChoosePdfFile = [&](const QString &name) {
            suggested = name;
            return pdf;
        };
        QTest::mouseClick(child<QToolButton>("SBSavePdf"), Qt::LeftButton);
        QCOMPARE(pdfPageCount(pdf), 3);
        QVERIFY(pdfText(pdf, 2).contains(QStringLiteral("Proefpagina 2")));
        QVERIFY(suggested.endsWith(QStringLiteral(".pdf")));
        QVERIFY(ui.messages.isEmpty());
    }

    void pdfThatCannotBeWrittenIsReported()
    {
        showPages(1);
        // The folder does not exist, so writing fails. That must give one error naming the file
        // and the reason in Dutch, leave no file behind and keep the preview open.
        const QString pdf = env.path(QStringLiteral("geen/map/voorbeeld.pdf"));
        window->ChoosePdfFile = [&](const QString &) { return pdf; };
        QTest::mouseClick(child<QToolButton>("SBSavePdf"), Qt::LeftButton);
        QCOMPARE(ui.messages.size(), 1);
        QCOMPARE(ui.messages.first().type, MsgDlgType::Error);
        QVERIFY2(ui.messages.first().text.contains(QStringLiteral("voorbeeld.pdf")),
                 qPrintable(ui.messages.first().text));
        // Why, in Dutch.
        QVERIFY2(ui.messages.first().text.contains(QStringLiteral("bestaat niet")),
                 qPrintable(ui.messages.first().text));
        QVERIFY(!QFile::exists(pdf));
        QVERIFY(window->isVisible());
    }

    void printsEveryPageOnTheChosenPrinter()
    {
        showPages(3);
        const QString pdf = env.path(QStringLiteral("printer.pdf"));
        // Captures by reference, which works because the scripted dialog runs during the click.
        // The check on page 3 shows that every page was sent, not only the one on screen.
        ui.registerDialog(PrintDialogName, [&] {
            ProgramPrinter().setOutputFormat(QPrinter::PdfFormat);
            ProgramPrinter().setOutputFileName(pdf);
            return ModalResult::OK;
        });
        QTest::mouseClick(child<QToolButton>("SBPrint"), Qt::LeftButton);
        QCOMPARE(pdfPageCount(pdf), 3);
        QVERIFY(pdfText(pdf, 3).contains(QStringLiteral("Proefpagina 3")));
        QVERIFY(ui.messages.isEmpty());
    }
};

// Builds the application and runs each private slot, with init and cleanup around each test. The
// moc include supplies the Q_OBJECT code for this class, which is defined in a .cpp file.
QTEST_MAIN(TestFormPreview)
#include "tst_formpreview.moc"
