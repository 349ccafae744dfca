// The schedule window's print button: an image of the window on one page, tidied for
// paper, and the window exactly as before afterwards, also after a cancelled or failed print.
#include "../../report/support/PdfFile.h"
#include "support/KelvadornFixture.h"

#include "domain/cultivardb/TDMod.h"
#include "ui/barcalendar/TBarCalendar.h"
#include "ui/printing/ProgramPrinter.h"
#include "ui/schedule/TGMmainform.h"

#include <QLabel>
#include <QPrinter>
#include <QPushButton>
#include <QScrollBar>
#include <QtTest>

using namespace kv;
using kv::test::KelvadornFixture;

namespace {

const QColor yellow(255, 255, 0);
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
    QMap<QString, bool> visible;
    QColor periodColor;
    QColor dateFontColor;
    QString printDate;
    bool operator==(const WindowState &) const = default;
};

} // namespace

class TestSchedulePrint : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<KelvadornFixture> fixture;
    std::unique_ptr<KelvadornStartup> startup;
    QWidget *window = nullptr;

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
        fixture->ui.registerDialog(PrintDialogName, [answer, pdf] {
            ProgramPrinter().setOutputFormat(QPrinter::PdfFormat);
            ProgramPrinter().setOutputFileName(pdf);
            return answer;
        });
    }

    void clickPrint()
    {
        QTest::mouseClick(window->findChild<QPushButton *>(QStringLiteral("PrintButton")), Qt::LeftButton);
    }

private slots:
    void init()
    {
        fixture = std::make_unique<KelvadornFixture>();
        startup = fixture->start();
        window = startup->mainForm();
        window->show();
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window));
    }
    void cleanup()
    {
        startup.reset();
        window = nullptr;
        fixture.reset();
    }

    void printsTheWindowOnOnePageAndRestoresIt()
    {
        const WindowState before = state();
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
                if (qAbs(c.red() - 128) < 30 && qAbs(c.green() - 128) < 30 && c.blue() < 40)
                    ++olive;
                if (c.red() > 220 && c.green() > 220 && c.blue() < 60)
                    ++yellowish;
            }
        QVERIFY2(olive > 50, qPrintable(QString::number(olive)));
        QVERIFY2(yellowish < olive / 10, qPrintable(QStringLiteral("%1 %2").arg(yellowish).arg(olive)));
    }

    void cancelledPrintDialogChangesNothing()
    {
        const WindowState before = state();
        const QString pdf = fixture->path(QStringLiteral("cancel.pdf"));
        answerPrintDialog(ModalResult::Cancel, pdf);
        clickPrint();
        QVERIFY(!QFile::exists(pdf));
        QVERIFY(state() == before);
        QVERIFY(fixture->ui.messages.isEmpty());
    }

    void failedPrintIsReportedAndRestoresTheWindow()
    {
        const WindowState before = state();
        answerPrintDialog(ModalResult::OK, fixture->path(QStringLiteral("geen/map/schema.pdf")));
        clickPrint();
        QCOMPARE(fixture->ui.messages.size(), 1);
        QCOMPARE(fixture->ui.messages.first().type, MsgDlgType::Error);
        QVERIFY(state() == before);
    }

    void printButtonShowsAPrinter()
    {
        auto *button = window->findChild<QPushButton *>(QStringLiteral("PrintButton"));
        QVERIFY(!button->icon().isNull());
        QCOMPARE(button->toolTip(), QStringLiteral("Print window"));
    }
};

QTEST_MAIN(TestSchedulePrint)
#include "tst_scheduleprint.moc"
