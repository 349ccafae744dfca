// The schedule window's print button: an image of the window on one page, tidied for
// paper, and the window exactly as before afterwards, also after a cancelled or failed print.
#include "../../report/support/PdfFile.h"
#include "support/KelvadornFixture.h"

#include "domain/cultivardb/TDMod.h"
#include "report/engine/TPageStore.h"
#include "ui/barcalendar/TBarCalendar.h"
#include "ui/printing/ProgramPrinter.h"
#include "ui/reports/TFormPreview.h"
#include "ui/schedule/TGMmainform.h"

#include <QLabel>
#include <QPrinter>
#include <QPushButton>
#include <QScrollBar>
#include <QToolButton>
#include <QtTest>

using namespace kv;
using kv::test::KelvadornFixture;

namespace {

// The G-stage period colour the window shows on screen; the first test checks that the calendar
// starts with it, so finding olive rather than yellow on paper shows that the colour was changed
// for printing.
const QColor yellow(255, 255, 0);
// Controls whose visibility state() records; every print test requires each of them to show or
// hide afterwards exactly as before the click.
const QStringList hiddenWhilePrinting{QStringLiteral("CdataButton"),
                                      QStringLiteral("PrintButton"),
                                      QStringLiteral("CultivarSelBtn"),
                                      QStringLiteral("OptionsBtn"),
                                      QStringLiteral("MBackBtn"),
                                      QStringLiteral("DBackBtn"),
                                      QStringLiteral("MFwdBtn"),
                                      QStringLiteral("DFwdBtn"),
                                      QStringLiteral("CalSBar"),
                                      QStringLiteral("OkButton"),
                                      QStringLiteral("Close_or_CancelButton"),
                                      QStringLiteral("VSlabel")};

// What a grower sees of the window: which controls show and the G-stage colours.
struct WindowState {
    // Keyed by the control's object name; a control that cannot be found counts as not visible, so
    // a missing control and a hidden one compare equal.
    QMap<QString, bool> visible;
    QColor periodColor;
    QColor dateFontColor;
    // Empty when the caption label is hidden or absent, so only a caption that can be seen takes
    // part in the comparison.
    QString printDate;
    // The defaulted comparison covers all four fields, so a single control left hidden or a colour
    // left changed fails the restore checks.
    bool operator==(const WindowState &) const = default;
};

} // namespace

class TestSchedulePrint : public QObject {
    Q_OBJECT

private:
    // Owns the temporary folders, settings, clock and scripted Ui for one test; it is rebuilt in
    // init() for each test function.
    std::unique_ptr<KelvadornFixture> fixture;
    // Owns the program's windows; `window` below points into it and must not outlive it.
    std::unique_ptr<KelvadornStartup> startup;
    QWidget *window = nullptr;

    // Looked up by object name on each call, so it always finds the calendar of the current test's
    // window.
    TBarCalendar *gcal() const { return window->findChild<TBarCalendar *>(QStringLiteral("Gcal")); }

    WindowState state() const
    {
        WindowState s;
        for (const QString &name : hiddenWhilePrinting) {
            auto *widget = window->findChild<QWidget *>(name);
            s.visible[name] = widget && widget->isVisible();
        }
        s.periodColor = gcal()->PeriodColor();
        s.dateFontColor = gcal()->DateFontColor();
        if (auto *caption = window->findChild<QLabel *>(QStringLiteral("SbarPanelCaption")))
            s.printDate = caption->isVisible() ? caption->text() : QString();
        return s;
    }

    // The grower answers the print dialog; OK prints into pdf.
    void answerPrintDialog(ModalResult answer, const QString &pdf)
    {
        // The handler runs when the program opens its print dialog; it points the shared printer
        // at `pdf` before answering, so on Cancel the file name is set but no file should be
        // written.
        fixture->ui.registerDialog(PrintDialogName, [answer, pdf] {
            ProgramPrinter().setOutputFormat(QPrinter::PdfFormat);
            ProgramPrinter().setOutputFileName(pdf);
            return answer;
        });
    }

    // The words printed inside a control of the window, in reading order, given the
    // page the print-out went to: the window's area scaled into the printable area.
    QString printedIn(const QList<kv::test::PdfWord> &words, QWidget *control) const
    {
        QWidget *area = startup->mainForm()->centralWidget();
        // The printer's printable area in millimetres; the same conversion must be used here as
        // when the window is scaled onto the page.
        const QRectF paper = ProgramPrinter().pageLayout().paintRect(QPageLayout::Millimeter);
        // The scale that fits the whole central area on the page with its aspect kept, e.g. a 190
        // x 277 mm area and a 950 x 700 pixel window give min(0.2, 0.396) = 0.2 mm per pixel, so
        // the width decides.
        const double mmPerPixel = std::min(paper.width() / area->width(), paper.height() / area->height());
        // The control's rectangle in the central area's pixel coordinates, so it is comparable
        // with the converted word centres.
        const QRect box(control->mapTo(area, QPoint(0, 0)), control->size());
        QStringList inside;
        for (const kv::test::PdfWord &word : words) {
            // Word centre back in window pixels: a centre 20 mm right of the printable area's left
            // edge at 0.2 mm per pixel lands at x = 100.
            const double x = ((word.left + word.right) / 2 - paper.left()) / mmPerPixel;
            const double y = ((word.top + word.bottom) / 2 - paper.top()) / mmPerPixel;
            if (box.contains(QPoint(int(x), int(y))))
                inside << word.text;
        }
        // Words keep the order in which `words` lists them; anything not centred inside the box is
        // dropped.
        return inside.join(QLatin1Char(' '));
    }

    void clickPrint()
    {
        QTest::mouseClick(window->findChild<QPushButton *>(QStringLiteral("PrintButton")), Qt::LeftButton);
    }

private slots:
    void init()
    {
        // The fixture comes first because it sets the environment, locale, clock and database that
        // start-up reads.
        fixture = std::make_unique<KelvadornFixture>();
        startup = fixture->start();
        window = startup->mainForm();
        window->show();
        window->activateWindow();
        // The click in each test needs an active window to reach the button.
        QVERIFY(QTest::qWaitForWindowActive(window));
    }
    void cleanup()
    {
        // Windows are destroyed before the fixture, the reverse of creation, while its Ui and
        // folders still exist.
        startup.reset();
        window = nullptr;
        fixture.reset();
    }

    void printsTheWindowOnOnePageAndRestoresIt()
    {
        const WindowState before = state();
        // Confirms the starting colours and controls, so that a later equality with `before`
        // proves a restore rather than an unchanged window.
        QCOMPARE(before.periodColor, yellow);
        QVERIFY(before.visible[QStringLiteral("CalSBar")]);
        QVERIFY(!before.visible[QStringLiteral("OkButton")]); // "Schema" is hidden in this window
        QVERIFY(before.visible[QStringLiteral("Close_or_CancelButton")]);
        const QString pdf = fixture->path(QStringLiteral("schema.pdf"));
        answerPrintDialog(ModalResult::OK, pdf);

        clickPrint();

        QCOMPARE(kv::test::pdfPageCount(pdf), 1);
        QVERIFY(fixture->ui.messages.isEmpty());
        QVERIFY(state() == before);
        // On paper the G-stage period is olive, not yellow.
        const QString png = fixture->path(QStringLiteral("schema"));
        // Renders the PDF at 60 dpi; with -singlefile pdftoppm adds no page number, so the image
        // is `png` plus ".png", and empty output means success.
        QVERIFY(kv::test::runTool(QStringLiteral("pdftoppm"),
                                  {QStringLiteral("-r"), QStringLiteral("60"), QStringLiteral("-png"),
                                   QStringLiteral("-singlefile"), pdf, png})
                    .isEmpty());
        const QImage page(png + QStringLiteral(".png"));
        QVERIFY(!page.isNull());
        int olive = 0;
        int yellowish = 0;
        for (int y = 0; y < page.height(); ++y)
            for (int x = 0; x < page.width(); ++x) {
                const QColor c = page.pixelColor(x, y);
                // Near olive, about (128, 128, 0) with a tolerance of 30 per colour and little
                // blue; the yellowish test catches screen yellow near (255, 255, 0).
                if (qAbs(c.red() - 128) < 30 && qAbs(c.green() - 128) < 30 && c.blue() < 40)
                    ++olive;
                if (c.red() > 220 && c.green() > 220 && c.blue() < 60)
                    ++yellowish;
            }
        QVERIFY2(olive > 50, qPrintable(QString::number(olive)));
        // Yellow may be at most a tenth of the olive count, e.g. 400 olive pixels allow up to 39
        // yellowish ones.
        QVERIFY2(yellowish < olive / 10, qPrintable(QStringLiteral("%1 %2").arg(yellowish).arg(olive)));
    }

    void cancelledPrintDialogChangesNothing()
    {
        const WindowState before = state();
        const QString pdf = fixture->path(QStringLiteral("cancel.pdf"));
        answerPrintDialog(ModalResult::Cancel, pdf);
        clickPrint();
        // A cancelled dialog must leave no file behind, not even an empty one.
        QVERIFY(!QFile::exists(pdf));
        QVERIFY(state() == before);
        QVERIFY(fixture->ui.messages.isEmpty());
    }

    void failedPrintIsReportedAndRestoresTheWindow()
    {
        const WindowState before = state();
        // The folders geen/map are never created in the temporary root, so writing the PDF fails
        // and exactly one error message is expected.
        answerPrintDialog(ModalResult::OK, fixture->path(QStringLiteral("geen/map/schema.pdf")));
        clickPrint();
        QCOMPARE(fixture->ui.messages.size(), 1);
        QCOMPARE(fixture->ui.messages.first().type, MsgDlgType::Error);
        QVERIFY(state() == before);
    }

    // Each date of the schedule prints in its own place on the window's print-out, as
    // text: the G-stage, cooling and housing dates on their calendars, the harvest end
    // in its panel.
    void printedDatesAreTheSchedulesDates()
    {
        TGMmainform *form = startup->mainForm();
        const ScheduleCalculation &schedule = form->schedule();
        QVERIFY(schedule.hasHarvestEnd());
        const QString pdf = fixture->path(QStringLiteral("datums.pdf"));
        answerPrintDialog(ModalResult::OK, pdf);
        clickPrint();
        QVERIFY(fixture->ui.messages.isEmpty());
        const QList<kv::test::PdfWord> words = kv::test::pdfWords(pdf, 1);
        // Long format under the Dutch locale set by the fixture, matching how the panels show
        // dates.
        const auto longDate = [](TDateTime date) {
            return QLocale().toString(toQDate(date), QLocale::LongFormat);
        };
        const QList<std::pair<QWidget *, QString>> expected{
            {gcal()->findChild<QLabel *>(QStringLiteral("DatePanel")),
             longDate(schedule.Gcal().CurrentDate())},
            {window->findChild<TBarCalendar *>(QStringLiteral("Kcal"))
                 ->findChild<QLabel *>(QStringLiteral("DatePanel")),
             longDate(schedule.Kcal().CurrentDate())},
            {window->findChild<TBarCalendar *>(QStringLiteral("Ical"))
                 ->findChild<QLabel *>(QStringLiteral("DatePanel")),
             longDate(schedule.Ical().CurrentDate())},
            {window->findChild<QLabel *>(QStringLiteral("EDatePanel")), longDate(schedule.harvestEnd())},
        };
        // Each panel must exist and its printed text must contain its date; the message names the
        // panel and what was found.
        for (const auto &[panel, date] : expected) {
            QVERIFY(panel);
            const QString printed = printedIn(words, panel);
            QVERIFY2(printed.contains(date), qPrintable(QStringLiteral("%1: printed '%2', expected '%3'")
                                                            .arg(panel->objectName(), printed, date)));
        }
    }

    // A report printed from the preview in landscape leaves the printer as the grower
    // set it: the next print-out of the window is upright again.
    void printOutStaysUprightAfterALandscapeReport()
    {
        TFormPreview *preview = startup->previewForm();
        // A one-page landscape A4 report, so that printing it switches the shared printer to
        // landscape.
        TPageStore store(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF(),
                                     QPageLayout::Millimeter));
        store.BeginPage().drawText(QPointF(2000, 2000), QStringLiteral("Cultivargegevenstabel"));
        store.EndPage();
        store.Finish();
        preview->ShowPreview(store);
        answerPrintDialog(ModalResult::OK, fixture->path(QStringLiteral("lijst.pdf")));
        QTest::mouseClick(preview->findChild<QToolButton *>(QStringLiteral("SBPrint")), Qt::LeftButton);
        preview->close();
        // 842 x 595 points is A4 lying on its side, which proves that the report really printed in
        // landscape.
        QVERIFY(kv::test::runTool(QStringLiteral("pdfinfo"), {fixture->path(QStringLiteral("lijst.pdf"))})
                    .contains(QStringLiteral("842 x 595")));

        const QString pdf = fixture->path(QStringLiteral("schema.pdf"));
        answerPrintDialog(ModalResult::OK, pdf);
        // The preview was active last; the main window is activated again so the click reaches its
        // print button.
        window->activateWindow();
        clickPrint();
        QVERIFY(fixture->ui.messages.isEmpty());
        const QString info = kv::test::runTool(QStringLiteral("pdfinfo"), {pdf});
        const QRegularExpressionMatch size =
            QRegularExpression(QStringLiteral("Page size:\\s+([\\d.]+) x ([\\d.]+)")).match(info);
        QVERIFY2(size.hasMatch(), qPrintable(info));
        // Width smaller than height means the window's print-out is upright again.
        QVERIFY2(size.captured(1).toDouble() < size.captured(2).toDouble(), qPrintable(info));
        // Margins again: the print-out keeps clear of the paper's edge.
        const QList<kv::test::PdfWord> words = kv::test::pdfWords(pdf, 1);
        QVERIFY(!words.isEmpty());
        // In the millimetre units printedIn also uses, every word must start more than 5 from the
        // left edge of the paper.
        for (const kv::test::PdfWord &word : words)
            QVERIFY2(word.left > 5, qPrintable(word.text));
    }

    void printButtonShowsAPrinter()
    {
        auto *button = window->findChild<QPushButton *>(QStringLiteral("PrintButton"));
        // The button must show an icon and have the tooltip "Print window".
        QVERIFY(!button->icon().isNull());
        QCOMPARE(button->toolTip(), QStringLiteral("Print window"));
    }
};

// Creates the application object that widgets need and runs each private slot, with init() and
// cleanup() around each test.
QTEST_MAIN(TestSchedulePrint)
#include "tst_scheduleprint.moc"
