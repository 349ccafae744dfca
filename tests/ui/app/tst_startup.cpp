/*
 * Window tests of program start-up. Each test makes a fresh TestEnvironment whose alias file
 * points KELVA at a folder holding cultivar tables. It then builds a KelvadornStartup, calls
 * CreateForms, and checks the data modules, the main window and the messages the scripted Ui
 * recorded. Answers to start-up questions are queued on the Ui beforehand, in the order they are
 * asked. Several tests point KELVA at a folder written by WriteOldInstallation to cover the
 * take-over offer: accepting, postponing, declining for good, a failing import and the painted
 * progress box.
 */
#include "../../import/OldInstallation.h"
#include "domain/cultivardb/CultivarSchema.h"
#include "domain/cultivardb/TDMod.h"
#include "domain/global/KDglobal.h"
#include "domain/global/TKDglobalDmod.h"
#include "import/ParadoxStartupOffer.h"
#include "platform/settings/THMRegistry.h"
#include "platform/settings/TIniFile.h"
#include "support/ProgramVersion.h"
#include "support/TestEnvironment.h"
#include "support/Widgets.h"
#include "ui/app/KelvadornStartup.h"
#include "ui/cultivardb/TCSelectDlg.h"
#include "ui/global/TKDInstAlgForm.h"
#include "ui/global/TProgressBoxForm.h"
#include "ui/global/TVersionInfoForm.h"
#include "ui/schedule/TGMmainform.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QtTest>
#include <algorithm>

using namespace kv;
using kv::test::widget;

class TestStartup : public QObject {
    Q_OBJECT

private:
    // A new environment per test, made in init and destroyed in cleanup, so every test starts with
    // empty folders and its variables restored.
    std::unique_ptr<test::TestEnvironment> env;
    // Points into env; cleared in cleanup before env is destroyed so it never outlives the Ui it
    // points to.
    ScriptedUi *ui = nullptr;

    QString path(const QString &relative) const { return env->path(relative); }
    void writeAliases(const QString &content) { env->writeAliases(content); }

private slots:
    void init()
    {
        env = std::make_unique<test::TestEnvironment>();
        ui = &env->ui;
        QVERIFY(env->isValid());
        env->makeFolder(QStringLiteral("db"));
        // KELVA is the database name the tests expect the cultivar data module to use; later tests
        // overwrite this file to point it elsewhere.
        writeAliases(QStringLiteral("[KELVA]\nPATH=%1\n").arg(path(QStringLiteral("db"))));
        // A database folder holds the cultivar tables, which the cultivar data module opens.
        CultivarSchema::CreateCultivarDatabase(path(QStringLiteral("db")));
        InitializeKDglobal(path(QStringLiteral("app")), QStringLiteral(KELVADORN_BIN_DIR "/kelvadorn"));
        QApplication::setApplicationName(QStringLiteral("Kelvadorn"));
    }
    void cleanup()
    {
        ui = nullptr;
        // Destroying the environment restores variables, locale, clock and Ui before the next
        // test's init builds a new one.
        env.reset();
    }

    // The plain start: no messages, the startup's modules installed as the process-wide ones, the
    // global database connected, and the cultivar table open on KELVA. It also checks that
    // KDDBase.ini in the database folder records the current program version under DBase/Version.
    void mainWindowShowsWithTheProgramsCaption()
    {
        KelvadornStartup startup;
        startup.CreateForms();
        QVERIFY(ui->messages.isEmpty());
        QCOMPARE(KDglobalDmod, startup.globalDmod());
        QVERIFY(startup.globalDmod()->KDDatabase.connected());
        QCOMPARE(DMod(), startup.cultivarDmod());
        QVERIFY(startup.cultivarDmod()->tbCdata.Active());
        QCOMPARE(startup.cultivarDmod()->CdataDatabaseName(), QStringLiteral("KELVA"));
        QCOMPARE(TIniFile(path(QStringLiteral("db/KDDBase.ini")))
                     .ReadString(QStringLiteral("DBase"), QStringLiteral("Version"), QString()),
                 QStringLiteral(KELVADORN_VERSION));

        // The window must be exposed before its title is read, so the check covers a window that
        // was really shown.
        startup.mainForm()->show();
        QVERIFY(QTest::qWaitForWindowExposed(startup.mainForm()));
        QCOMPARE(startup.mainForm()->windowTitle(),
                 QStringLiteral("Kelvadorn ") + kv::test::productVersion());
    }

    void versionButtonOpensTheVersionWindow()
    {
        KelvadornStartup startup;
        startup.CreateForms();
        startup.mainForm()->show();
        QString title;
        QString fileVersion;
        // The version window is modal, so the click below returns only once it closes. This
        // zero-delay timer fires inside that modal loop: it reads the window's title and version
        // label, then clicks Button1 to close it. Without an active modal widget it does nothing,
        // and the comparisons then fail on empty strings.
        QTimer::singleShot(0, [&] {
            auto *form = qobject_cast<TVersionInfoForm *>(QApplication::activeModalWidget());
            if (!form)
                return;
            title = form->windowTitle();
            fileVersion = widget<QLabel>(form, "FileVersionLabel")->text();
            QTest::mouseClick(widget<QPushButton>(form, "Button1"), Qt::LeftButton);
        });
        QTest::mouseClick(widget<QPushButton>(startup.mainForm(), "VersionButton"), Qt::LeftButton);
        QCOMPARE(title, QStringLiteral("Versie Informatie"));
        QCOMPARE(fileVersion, QStringLiteral(KELVADORN_VERSION));
        QVERIFY(startup.mainForm()->findChildren<TVersionInfoForm *>().isEmpty()); // freed after use
    }

    void closeButtonClosesTheMainWindow()
    {
        KelvadornStartup startup;
        startup.CreateForms();
        startup.mainForm()->show();
        QTest::mouseClick(widget<QPushButton>(startup.mainForm(), "Close_or_CancelButton"), Qt::LeftButton);
        QVERIFY(!startup.mainForm()->isVisible());
    }

    void closingWithEveryDialogOpenEndsCleanly()
    {
        // QPointer turns null when its widget is deleted, so the windows can be checked after the
        // startup's scope without touching freed memory.
        QPointer<QWidget> mainForm;
        QPointer<QWidget> selectDialog;
        QPointer<QWidget> settingsDialog;
        {
            KelvadornStartup startup;
            startup.CreateForms();
            mainForm = startup.mainForm();
            selectDialog = startup.cultivarSelectDialog();
            settingsDialog = startup.settingsDialog();
            mainForm->show();
            selectDialog->show();
            settingsDialog->show();
            // Waiting on the last window shown makes sure all three are up before the close.
            QVERIFY(QTest::qWaitForWindowExposed(settingsDialog));
            QTest::mouseClick(widget<QPushButton>(startup.mainForm(), "Close_or_CancelButton"),
                              Qt::LeftButton);
        }
        // Each window was freed exactly once, the dialogs with the window that owns them.
        QVERIFY(mainForm.isNull());
        QVERIFY(selectDialog.isNull());
        QVERIFY(settingsDialog.isNull());
        QVERIFY(ui->messages.isEmpty());
    }

    void databaseErrorsAreShownAndStartUpGoesOn_data()
    {
        // Each row gives the alias file to start with and the text the first error message must
        // begin with: one file lacks KELVA entirely, the other gives it a folder that does not
        // exist.
        QTest::addColumn<QString>("aliases");
        QTest::addColumn<QString>("errorStart");
        QTest::newRow("unknown alias")
            << QStringLiteral("[OTHER]\nPATH=/tmp\n") << QStringLiteral("Unknown database: KELVA");
        QTest::newRow("missing folder") << QStringLiteral("[KELVA]\nPATH=/nonexistent/kelvadorn\n")
                                        << QStringLiteral("Directory is busy or does not exist");
    }

    void databaseErrorsAreShownAndStartUpGoesOn()
    {
        QFETCH(QString, aliases);
        QFETCH(QString, errorStart);
        writeAliases(aliases);
        // UserSetsLoc is written to the settings store before the start; the AppRootKey check
        // below runs with this value in place.
        SettingsStore().WriteInteger(QStringLiteral("UserSetsLoc"), 1);

        KelvadornStartup startup;
        startup.CreateForms();
        // The global data module's error, then the cultivar data module's report of the
        // same database and the database error report.
        QCOMPARE(ui->messages.size(), 3);
        QCOMPARE(ui->messages.at(1).text, QStringLiteral("Cultivar Database KELVA kon niet geopened worden"));
        QVERIFY2(ui->messages.at(2).text.startsWith(QStringLiteral("Error DB 1")),
                 qPrintable(ui->messages.at(2).text));
        // Only the first message is checked for kind and buttons: an error with just an OK button.
        QCOMPARE(ui->messages.first().type, MsgDlgType::Error);
        QCOMPARE(ui->messages.first().buttons, MsgDlgButtons(MsgDlgBtn::OK));
        QVERIFY2(ui->messages.first().text.startsWith(errorStart), qPrintable(ui->messages.first().text));
        QCOMPARE(SettingsStore().AppRootKey(), rhCurrentUser);
        // Start-up carries on despite the errors: the global module exists and the main window
        // still shows its normal title.
        QVERIFY(startup.globalDmod());
        startup.mainForm()->show();
        QCOMPARE(startup.mainForm()->windowTitle(),
                 QStringLiteral("Kelvadorn ") + kv::test::productVersion());
    }

    // Each start makes exactly one progress box through the Ui. On the first start the upgrade
    // shows it twice. The second start finds the database the first start made current and never
    // shows its box.
    void upgradeShowsItsProgressBoxOnlyOnTheFirstStart()
    {
        {
            KelvadornStartup startup;
            startup.CreateForms();
        }
        QCOMPARE(ui->progressBoxes.size(), 1);
        QCOMPARE(ui->progressBoxes.first()->showCount, 2);
        {
            KelvadornStartup startup;
            startup.CreateForms();
        }
        QCOMPARE(ui->progressBoxes.size(), 2);
        QCOMPARE(ui->progressBoxes.last()->showCount, 0);
    }

    void paradoxTablesOfAnEarlierInstallationAreTakenOverAtFirstStart()
    {
        const QString folder = path(QStringLiteral("earlier"));
        test::WriteOldInstallation(folder);
        writeAliases(QStringLiteral("[KELVA]\nPATH=%1\n").arg(folder));
        // The first Yes accepts the take-over question; the second answers the question that
        // follows, checked below by its opening words.
        ui->queueAnswer(ModalResult::Yes);
        ui->queueAnswer(ModalResult::Yes);

        KelvadornStartup startup;
        startup.CreateForms();

        QCOMPARE(ui->messages.size(), 2);
        QCOMPARE(ui->messages.first().text, paradox::ParadoxStartupOffer::Question);
        QVERIFY(ui->messages.at(1).text.startsWith(QStringLiteral("Wilt u uw Kelvadorn versie 4")));
        TDMod *dmod = startup.cultivarDmod();
        QVERIFY(dmod->tbCdata.Active());
        QCOMPARE(dmod->tbCdata.RecordCount(), 4); // Cdata.DB's three and Kbroei14.DB's one
        // The accented cultivar name must come through the take-over unchanged.
        QVERIFY(dmod->tbCdata.Locate(QStringLiteral("Cultivar"), QStringLiteral("Tête-à-Tête")));
        QCOMPARE(dmod->tbCdata.FieldByName(QStringLiteral("Remarks"))->AsString(), test::LongRemark);
        QCOMPARE(dmod->tbCsizes.RecordCount(), 1);
        // The database is current: the next start neither asks nor upgrades.
        QVERIFY(!startup.globalDmod()->DBaseUpdated);
    }

    // Everything in a folder, also hidden files, to see that nothing was made or changed.
    static QStringList folderContents(const QString &folder)
    {
        QStringList contents;
        // Each entry is written as name, size and modification time to the millisecond, sorted by
        // name. Any added, removed, resized or touched file therefore changes the list.
        for (const QFileInfo &info :
             QDir(folder).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name))
            contents << info.fileName() + QLatin1Char(' ') + QString::number(info.size()) + QLatin1Char(' ') +
                            info.lastModified().toString(Qt::ISODateWithMs);
        return contents;
    }

    void notNowLeavesTheFolderAsItWasAndOffersAgainNextStart()
    {
        const QString folder = path(QStringLiteral("earlier"));
        test::WriteOldInstallation(folder);
        writeAliases(QStringLiteral("[KELVA]\nPATH=%1\n").arg(folder));
        const QStringList before = folderContents(folder);
        // Two starts in a row, each asked both questions again, prove that the No-then-Yes answer
        // keeps the offer standing.
        for (int start = 1; start <= 2; ++start) {
            // Cleared each round so texts() holds only this start's two questions.
            ui->clear();
            ui->queueAnswer(ModalResult::No);  // not now
            ui->queueAnswer(ModalResult::Yes); // but ask again
            KelvadornStartup startup;
            startup.CreateForms();
            QCOMPARE(ui->texts(), (QStringList{paradox::ParadoxStartupOffer::Question,
                                               paradox::ParadoxStartupOffer::AskAgainQuestion}));
            // The table stays closed: the old folder is neither taken over nor given new tables.
            QVERIFY(!startup.cultivarDmod()->tbCdata.Active());
            QCOMPARE(folderContents(folder), before);
            startup.mainForm()->show();
            QVERIFY(QTest::qWaitForWindowExposed(startup.mainForm()));
        }
    }

    void decliningForGoodStartsWithAnEmptyDatabase()
    {
        const QString folder = path(QStringLiteral("earlier"));
        test::WriteOldInstallation(folder);
        writeAliases(QStringLiteral("[KELVA]\nPATH=%1\n").arg(folder));
        // No to the take-over and No again to asking later, so the folder gets new empty tables
        // and the offer is never repeated.
        ui->queueAnswer(ModalResult::No);
        ui->queueAnswer(ModalResult::No);
        {
            KelvadornStartup startup;
            startup.CreateForms();
            QCOMPARE(ui->messages.size(), 2);
            QVERIFY(startup.cultivarDmod()->tbCdata.Active());
            QCOMPARE(startup.cultivarDmod()->tbCdata.RecordCount(), 0);
        }
        // Cdata.DB existing afterwards shows the empty table was created in the old installation's
        // folder.
        QVERIFY(QFileInfo::exists(folder + QStringLiteral("/Cdata.DB")));
        ui->clear();
        KelvadornStartup next;
        next.CreateForms();
        QVERIFY2(ui->messages.isEmpty(), qPrintable(ui->texts().join(u'|')));
        QVERIFY(next.cultivarDmod()->tbCdata.Active());
    }

    void aFailedImportAtStartLeavesTheFolderAndStartsWithoutDatabase()
    {
        const QString folder = path(QStringLiteral("earlier"));
        test::WriteOldInstallation(folder);
        // Without Cdata.MB the take-over fails part-way, after both questions were answered Yes.
        QFile::remove(folder + QStringLiteral("/Cdata.MB"));
        writeAliases(QStringLiteral("[KELVA]\nPATH=%1\n").arg(folder));
        const QStringList before = folderContents(folder);
        ui->queueAnswer(ModalResult::Yes);
        ui->queueAnswer(ModalResult::Yes);
        KelvadornStartup startup;
        startup.CreateForms();
        QCOMPARE(ui->messages.size(), 3);
        QVERIFY(ui->messages.at(2).text.startsWith(paradox::ParadoxStartupOffer::Failed));
        QVERIFY(!startup.cultivarDmod()->tbCdata.Active());
        // Even a failed import leaves every file in the folder as it was before.
        QCOMPARE(folderContents(folder), before);
    }

    void firstStartOnAnEmptyFolderAsInstalledGivesAnEmptyDatabase()
    {
        // makeFolder creates the folder empty, so start-up finds no earlier tables and has nothing
        // to ask.
        const QString folder = env->makeFolder(QStringLiteral("installed"));
        writeAliases(QStringLiteral("[KELVA]\nPATH=%1\n").arg(folder));
        KelvadornStartup startup;
        startup.CreateForms();
        QVERIFY2(ui->messages.isEmpty(), qPrintable(ui->texts().join(u'|')));
        QVERIFY(startup.cultivarDmod()->tbCdata.Active());
        QCOMPARE(startup.cultivarDmod()->tbCdata.RecordCount(), 0);
        QCOMPARE(startup.cultivarDmod()->tbSizes.RecordCount(), 0);
    }

    void theTakeOversProgressBoxIsPaintedWhileItWorks()
    {
        // The real progress box window, everything else scripted.
        class ProgressWindowUi : public ScriptedUi {
        public:
            // Only the progress view is real; messages and answers still go through the scripted
            // queue.
            std::unique_ptr<ProgressView> createProgressView() override
            {
                return std::make_unique<TProgressBoxForm>();
            }
        } windowUi;
        struct Installed {
            // Swaps in windowUi for this scope. The destructor puts the environment's Ui back even
            // when a QVERIFY returns early.
            explicit Installed(Ui *ui, Ui *previous) : previous(previous) { Ui::setInstance(ui); }
            ~Installed() { Ui::setInstance(previous); }
            Ui *previous;
        } installed(&windowUi, ui);
        class PaintRecorder : public QObject {
        public:
            QList<int> painted; // the bar's value at each paint of the take-over's box
            bool eventFilter(QObject *watched, QEvent *event) override
            {
                // The filter is installed application-wide, so it sees every widget's events. Only
                // paints of progress bars in a window titled with the take-over caption are
                // recorded.
                auto *bar = qobject_cast<QProgressBar *>(watched);
                if (event->type() == QEvent::Paint && bar &&
                    bar->window()->windowTitle() == paradox::ParadoxStartupOffer::Caption)
                    painted << bar->value();
                // Returning false lets every event reach its widget; the filter only observes.
                return false;
            }
        } recorder;
        qApp->installEventFilter(&recorder);

        const QString folder = path(QStringLiteral("earlier"));
        test::WriteOldInstallation(folder);
        writeAliases(QStringLiteral("[KELVA]\nPATH=%1\n").arg(folder));
        windowUi.queueAnswer(ModalResult::Yes);
        // Yes to the take-over question, No to the question after it.
        windowUi.queueAnswer(ModalResult::No);
        {
            KelvadornStartup startup;
            startup.CreateForms();
            QVERIFY(startup.cultivarDmod()->tbCdata.Active());
        }
        // Removed before the checks so no later painting adds to the list.
        qApp->removeEventFilter(&recorder);
        // At least three paints, starting at 0, never decreasing and ending at 85 or more, show
        // the box was repainted while the work went on, not only once at the end.
        QVERIFY2(recorder.painted.size() >= 3, qPrintable(QString::number(recorder.painted.size())));
        QCOMPARE(recorder.painted.first(), 0);
        QVERIFY(std::is_sorted(recorder.painted.begin(), recorder.painted.end()));
        QVERIFY(recorder.painted.last() >= 85);
    }
};

QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
