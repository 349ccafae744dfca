// The cultivar data window as a grower edits in it: refused values meet the real error
// box once, and every action that writes leaves the values in the database file.
#include "support/KelvadornFixture.h"
#include "support/RealMessageBoxes.h"
#include "support/Widgets.h"

#include "domain/cultivardb/TDMod.h"
#include "engine/database/ReadOnlyDatabaseFile.h"
#include "engine/schema/TTableCatalog.h"
#include "engine/storage/SqlStatement.h"
#include "platform/core/Clock.h"
#include "platform/core/Exceptions.h"
#include "ui/controls/TRadioGroup.h"
#include "ui/cultivardb/TCdataForm.h"
#include "ui/dbcontrols/TDBEdit.h"
#include "ui/dbcontrols/TDBGrid.h"
#include "ui/dbcontrols/TDBNavigator.h"
#include "ui/schedule/TGMmainform.h"

#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QInputMethodEvent>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include <sqlite3.h>

using namespace kv;
using kv::test::KelvadornFixture;
using kv::test::RealMessageBoxes;
using kv::test::widget;

namespace {

// How the grower's edit is refused.
enum class Refusal {
    // Each value picks one scripted path in aRefusedEditShowsOneBoxAndStaysOpenForCorrection. The
    // first three begin with Insert on the size navigator, so tbCsizes is left in insert state.
    // The others change an existing size row or its period fields, so it is left in edit state.
    NewSizeWithoutZiftPosted,
    NewSizeWithoutZiftLeftForAnotherRow,
    NewSizeThatExists,
    SizeChangeWithHarvestData,
    NegativeNumberPasted,
    PeriodOutOfRange,
    PeriodNotANumber,
    PeriodNotANumberPosted,
    CloseWithABadPeriodPending,
};

} // namespace

// QTest::addColumn<Refusal> and QFETCH carry the value through QVariant, which needs this metatype
// declaration. Without it the data table does not compile.
Q_DECLARE_METATYPE(Refusal)

class TestCdataFormEdits : public QObject {
    Q_OBJECT

private:
    // Both are created in init and reset in cleanup, startup before fixture, so each test and each
    // data row starts from a fresh database folder and program start.
    std::unique_ptr<KelvadornFixture> fixture;
    std::unique_ptr<KelvadornStartup> startup;
    // Both are raw pointers handed out by startup and are valid only while it lives.
    // aDamagedPeriodUnitIsWeeksEverywhere restarts the program and fetches both again for that
    // reason.
    TCdataForm *form = nullptr;
    TDMod *dmod = nullptr;

    // Reads the named field of the table's current record as text. It is used to check where a
    // cursor stands, not what is stored in the file.
    QString field(TTable &table, const char *name)
    {
        return table.FieldByName(QString::fromLatin1(name))->AsString();
    }

    // Shortcuts, focus and typed keys need the active window, so the helper waits for activation.
    // A failed QVERIFY inside a helper only returns from the helper; the test itself carries on,
    // marked as failed.
    void showForm()
    {
        form->show();
        form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form));
    }

    // Moves tbCdata's cursor to the named cultivar. Tests call this before showForm, so the window
    // opens on that record.
    void showCultivar(const QString &name)
    {
        QVERIFY(dmod->tbCdata.Locate(QStringLiteral("Cultivar"), name));
    }

    QToolButton *navigatorButton(const char *navigator, const char *button)
    {
        return widget<QToolButton>(widget<TDBNavigator>(form, navigator), button);
    }

    void click(QWidget *target) { QTest::mouseClick(target, Qt::LeftButton); }

    // Keys as the keyboard delivers them to the window, so that its shortcuts see them.
    void pressKeys(Qt::Key key, Qt::KeyboardModifiers modifiers)
    {
        // Sends the key to the QWindow rather than to one widget, so the window's own key dispatch
        // resolves Alt and Ctrl combinations as it would for a real keyboard.
        QTest::keyClick(form->windowHandle(), key, modifiers);
    }

    void showPeriods()
    {
        // Page 1 holds the period fields such as Dk_p1DBEdit and Dk_p2DBEdit. Processing events
        // lets the page switch finish before those fields take focus.
        widget<QTabWidget>(form, "PageControl1")->setCurrentIndex(1);
        QCoreApplication::processEvents();
    }

    // Types text into a field as the grower does: focus, select what is there, type.
    TDBEdit *typeInto(const char *name, const QString &text)
    {
        // Selecting everything first makes the typed text replace the value already shown instead
        // of being added to it.
        auto *edit = widget<TDBEdit>(form, name);
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, text);
        return edit;
    }

    // Opens the Zift cell editor of the size list's row and answers its drop-down.
    QComboBox *openZiftEditor(int row)
    {
        // Makes column 0 of the row current and opens its editor with F2. The opened editor takes
        // focus and is expected to be a QComboBox; anything else fails the test.
        auto *sizes = widget<TDBGrid>(form, "BroeidataSizesDBGrid");
        sizes->setFocus();
        sizes->setCurrentIndex(sizes->model()->index(row, 0));
        QTest::keyClick(sizes, Qt::Key_F2);
        auto *combo = qobject_cast<QComboBox *>(QApplication::focusWidget());
        if (!combo)
            QTest::qFail("no Zift drop-down", __FILE__, __LINE__);
        return combo;
    }

    // Picks the size in the open drop-down list with the keyboard and closes the list.
    void pickInDropDown(QComboBox *combo, const QString &size)
    {
        // QTRY_VERIFY waits until the popup list is really shown. findText gives -1 for an unknown
        // size, which fails the check before any row is chosen. Return on the list commits the
        // choice and closes it, as a keyboard user would, and the last compare confirms the combo
        // took the value.
        combo->showPopup();
        QAbstractItemView *list = combo->view();
        QTRY_VERIFY(list->isVisible());
        const int target = combo->findText(size);
        QVERIFY(target >= 0);
        list->setCurrentIndex(combo->model()->index(target, 0));
        QTest::keyClick(list, Qt::Key_Return);
        QTRY_VERIFY(!list->isVisible());
        QCOMPARE(combo->currentText(), size);
    }

    // The value as stored in the database file, read over a connection of its own.
    // %T(Cdata) in the query names the stored table of Cdata.DB.
    QVariant stored(QString sql, const QVariantList &params = {})
    {
        // Each pass replaces the first %T(name) and then matches the rewritten string again, so
        // every occurrence is replaced. For example, %T(Csizes) becomes the quoted storage name of
        // Csizes.DB.
        static const QRegularExpression tableName(QStringLiteral("%T\\((\\w+)\\)"));
        for (QRegularExpressionMatch found = tableName.match(sql); found.hasMatch();
             found = tableName.match(sql))
            sql.replace(found.capturedStart(), found.capturedLength(),
                        SqlStatement::quoteIdentifier(
                            TTableCatalog::storageName(found.captured(1) + QStringLiteral(".DB"))));
        // A new read-only file connection per call means the value comes from what has been
        // written to the file, not from the rows the form's tables hold in memory. If the file
        // cannot be opened, the test is failed and an empty QVariant is returned.
        try {
            ReadOnlyDatabaseFile file(fixture->databaseFolder());
            return SqlStatement::scalar(file.connection(), sql, params);
        } catch (const Exception &) {
            QTest::qFail("database file cannot be opened", __FILE__, __LINE__);
            return {};
        }
    }

    // The column name is pasted into the SQL text, while cultivar and size are bound as
    // parameters. For example, ("Dk_p2", "Apeldoorn", "11/12") reads Dk_p2 of that one size row.
    QVariant storedSize(const char *column, const QString &cultivar, const QString &size)
    {
        return stored(QStringLiteral("SELECT %1 FROM %T(Csizes) WHERE Cultivar = ? AND Size = ?")
                          .arg(QString::fromLatin1(column)),
                      {cultivar, size});
    }

    // Same as storedSize, but reads from the cultivar table Cdata keyed on Cultivar only.
    QVariant storedCultivar(const char *column, const QString &cultivar)
    {
        return stored(
            QStringLiteral("SELECT %1 FROM %T(Cdata) WHERE Cultivar = ?").arg(QString::fromLatin1(column)),
            {cultivar});
    }

    // Runs body once the next modal dialog is on screen.
    void whenModal(std::function<void(QWidget *)> body)
    {
        // The single-shot timer is queued before the action that opens a dialog. It runs once that
        // dialog's event loop is turning, and QTRY_VERIFY polls until the modal widget is active.
        // The body must close the dialog, or the caller's click would never return.
        QTimer::singleShot(0, this, [body] {
            QWidget *modal = nullptr;
            QTRY_VERIFY((modal = QApplication::activeModalWidget()) != nullptr);
            body(modal);
        });
    }

    // Records the object name of the next modal dialog and closes it with Cancel.
    void rejectNextDialog(QString *opened)
    {
        // This polls every 20 ms because keyboard shortcuts open their dialog a moment after the
        // key, not during it. Only a modal QDialog counts. The timer records the name, stops and
        // deletes itself before reject, so it handles exactly one dialog. The caller's
        // QTRY_COMPARE keeps the event loop running so the timer can fire.
        auto *poll = new QTimer(this);
        poll->setInterval(20);
        connect(poll, &QTimer::timeout, this, [poll, opened] {
            if (auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
                *opened = dialog->objectName();
                poll->stop();
                poll->deleteLater();
                dialog->reject();
            }
        });
        poll->start();
    }

    // Answers the new-cultivar dialog with an origin, as the copy of a cultivar asks.
    void answerNewCultivarWithOrigin(const QString &origin)
    {
        // The origin typed into DBEdit2 is later found as the Source column of the copied rows.
        // Button1 confirms the dialog.
        whenModal([origin](QWidget *modal) {
            auto *source = widget<TDBEdit>(modal, "DBEdit2");
            source->setFocus();
            source->selectAll();
            QTest::keyClicks(source, origin);
            QTest::mouseClick(widget<QPushButton>(modal, "Button1"), Qt::LeftButton);
        });
    }

    // Answers the size selection dialog with a size.
    void answerSizeSelection(const QString &size)
    {
        // Makes current the row whose first column equals the size; if several match, the last one
        // wins. If none matches, the current row is left as it was and OK is still clicked.
        whenModal([size](QWidget *modal) {
            auto *list = widget<TDBGrid>(modal, "DBGrid1");
            for (int row = 0; row < list->model()->rowCount(); ++row)
                if (list->model()->index(row, 0).data().toString() == size)
                    list->setCurrentIndex(list->model()->index(row, 0));
            QTest::mouseClick(widget<QPushButton>(modal, "OKBtn"), Qt::LeftButton);
        });
    }

    void chooseSize(int row)
    {
        // Clicks the middle of the row's column-1 cell in the grid viewport, as the mouse does, so
        // tbCsizes moves to that row. For example, chooseSize(1) on Apeldoorn selects 12/+.
        auto *sizes = widget<TDBGrid>(form, "BroeidataSizesDBGrid");
        QTest::mouseClick(sizes->viewport(), Qt::LeftButton, {},
                          sizes->visualRect(sizes->model()->index(row, 1)).center());
    }

    int storedCount(const char *table, const QString &cultivar)
    {
        // The table name is put inside %T(...) before stored resolves it. For example, "Csizes"
        // becomes %T(Csizes) and then the storage name of Csizes.DB.
        return stored(QStringLiteral("SELECT count(*) FROM %T(%1) WHERE Cultivar = ?")
                          .arg(QString::fromLatin1(table)),
                      {cultivar})
            .toInt();
    }

    void cancelEverything()
    {
        // Closing the form writes pending records, as closeWritesThePendingRecord shows.
        // Cancelling every active table that is not browsing keeps leftover edits from being
        // written or refused while a test ends. The detail tables come before tbCdata in this
        // order.
        for (TTable *table : {&dmod->tbCstdOogst, &dmod->tbCsizes, &dmod->tbCdata})
            if (table->Active() && table->State() != TDataSetState::dsBrowse)
                table->Cancel();
    }

private slots:
    void init()
    {
        // Every test starts from a fixed date-time, so results that depend on the clock are the
        // same on every run.
        fixture = std::make_unique<KelvadornFixture>(QDateTime(QDate(2000, 11, 20), QTime(10, 0)),
                                                     QStringLiteral("cdatawindow"));
        startup = fixture->start();
        form = startup->cdataForm();
        dmod = startup->cultivarDmod();
        QVERIFY(form);
        QVERIFY(dmod);
    }
    void cleanup()
    {
        // Pending edits are cancelled before the close, so a failed test does not leave the close
        // writing or refusing a half-made record. startup is released before the fixture that
        // produced it.
        if (form && form->isVisible()) {
            cancelEverything();
            form->close();
        }
        startup.reset();
        fixture.reset();
    }

    void aRefusedEditShowsOneBoxAndStaysOpenForCorrection_data()
    {
        QTest::addColumn<Refusal>("refusal");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("stateAfter");
        // States are carried as int so the data table needs no metatype for TDataSetState; they
        // are compared as int after the box.
        const int edit = int(TDataSetState::dsEdit);
        const int insert = int(TDataSetState::dsInsert);
        QTest::newRow("new size without Zift, posted")
            << Refusal::NewSizeWithoutZiftPosted << QStringLiteral("Error KD 8") << insert;
        QTest::newRow("new size without Zift, another row")
            << Refusal::NewSizeWithoutZiftLeftForAnotherRow << QStringLiteral("Error KD 8") << insert;
        QTest::newRow("new size that exists")
            << Refusal::NewSizeThatExists << QStringLiteral("Error KD 11") << insert;
        QTest::newRow("size change with harvest data")
            << Refusal::SizeChangeWithHarvestData << QStringLiteral("Error KD 12") << edit;
        QTest::newRow("negative number pasted")
            << Refusal::NegativeNumberPasted << QStringLiteral("Error GEN 1") << edit;
        // The message quotes the value as stored, not as typed. The field shows 10 for a stored
        // 70, and the typed 99999 is likewise reported as 699993.
        QTest::newRow("period out of range")
            << Refusal::PeriodOutOfRange << QStringLiteral("699993 is not a valid value") << edit;
        QTest::newRow("period not a number")
            << Refusal::PeriodNotANumber << QStringLiteral("'5+' is not a valid floating point value")
            << edit;
        QTest::newRow("period not a number, posted")
            << Refusal::PeriodNotANumberPosted << QStringLiteral("'5+' is not a valid floating point value")
            << edit;
        QTest::newRow("close with a bad period pending")
            << Refusal::CloseWithABadPeriodPending
            << QStringLiteral("'5+' is not a valid floating point value") << edit;
    }
    // Each row makes one refused edit on Apeldoorn, checks that exactly one real box appeared with
    // the expected opening text, then cancels and checks that nothing reached the file.
    void aRefusedEditShowsOneBoxAndStaysOpenForCorrection()
    {
        QFETCH(Refusal, refusal);
        QFETCH(QString, message);
        QFETCH(int, stateAfter);
        showCultivar(QStringLiteral("Apeldoorn"));
        showForm();
        auto *sizes = widget<TDBGrid>(form, "BroeidataSizesDBGrid");
        RealMessageBoxes boxes(fixture->ui);
        // If the boxes run away, every pending edit is cancelled; the test also requires ranAway
        // to stay false.
        boxes.onRunaway = [this] { cancelEverything(); };

        TDBEdit *edited = nullptr;
        switch (refusal) {
        case Refusal::NewSizeWithoutZiftPosted:
            click(navigatorButton("DBNavigator2", "Insert"));
            click(navigatorButton("DBNavigator2", "Post"));
            break;
        case Refusal::NewSizeWithoutZiftLeftForAnotherRow:
            click(navigatorButton("DBNavigator2", "Insert"));
            QTest::mouseClick(sizes->viewport(), Qt::LeftButton, {},
                              sizes->visualRect(sizes->model()->index(0, 1)).center());
            break;
        case Refusal::NewSizeThatExists: {
            click(navigatorButton("DBNavigator2", "Insert"));
            // After Insert, the new size row is the last row of the grid model, so rowCount() - 1
            // addresses it.
            QComboBox *zift = openZiftEditor(sizes->model()->rowCount() - 1);
            pickInDropDown(zift, QStringLiteral("11/12"));
            click(navigatorButton("DBNavigator2", "Post"));
            break;
        }
        case Refusal::SizeChangeWithHarvestData: {
            QComboBox *zift = openZiftEditor(1); // 12/+, which has standard harvest data
            pickInDropDown(zift, QStringLiteral("10/11"));
            click(navigatorButton("DBNavigator2", "Post"));
            break;
        }
        case Refusal::NegativeNumberPasted:
            showPeriods();
            edited = widget<TDBEdit>(form, "Dk_p1DBEdit");
            edited->setFocus();
            edited->selectAll();
            QGuiApplication::clipboard()->setText(QStringLiteral("-5"));
            // Ctrl+V as a keyboard sends it: the control character, not the letter.
            QTest::sendKeyEvent(QTest::Click, edited, Qt::Key_V, QString(QChar(0x16)), Qt::ControlModifier);
            // The compare confirms the field took the pasted text, so the refusal comes from the
            // Post, not from the edit control.
            QCOMPARE(edited->text(), QStringLiteral("-5"));
            click(navigatorButton("DBNavigator2", "Post"));
            break;
        case Refusal::PeriodOutOfRange:
            showPeriods();
            edited = typeInto("Dk_p1DBEdit", QStringLiteral("99999"));
            // Tab leaves the field, which is when the typed period is checked; the record is not
            // posted.
            QTest::keyClick(edited, Qt::Key_Tab);
            break;
        case Refusal::PeriodNotANumber:
            showPeriods();
            edited = typeInto("Dk_p1DBEdit", QStringLiteral("5+"));
            QTest::keyClick(edited, Qt::Key_Tab);
            break;
        case Refusal::PeriodNotANumberPosted:
            showPeriods();
            edited = typeInto("Dk_p1DBEdit", QStringLiteral("5+"));
            click(navigatorButton("DBNavigator2", "Post"));
            break;
        case Refusal::CloseWithABadPeriodPending:
            showPeriods();
            edited = typeInto("Dk_p1DBEdit", QStringLiteral("5+"));
            // Closing with the bad value still in the field must give one box and keep the window
            // open.
            click(widget<QPushButton>(form, "Close_or_CancelButton"));
            break;
        }
        boxes.settle();

        // Exactly one box, whose text begins with the row's message; the window is still visible
        // and tbCsizes is still in the row's state, open for correction.
        QCOMPARE(boxes.texts.size(), 1);
        QVERIFY2(boxes.texts.first().startsWith(message), qPrintable(boxes.texts.first()));
        QVERIFY(!boxes.ranAway);
        QVERIFY(form->isVisible());
        QCOMPARE(int(dmod->tbCsizes.State()), stateAfter);

        // The grower corrects or cancels: Escape.
        if (edited) {
            // For field edits, focus must come back to the refused field. Escape undoes the field
            // and Cancel drops the record, and the field shows 10 again, the stored 70 as shown in
            // weeks. For grid cases, Escape in the grid cancels the insert or edit.
            QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(edited));
            QTest::keyClick(edited, Qt::Key_Escape);
            click(navigatorButton("DBNavigator2", "Cancel"));
            QCOMPARE(edited->text(), QStringLiteral("10"));
        } else {
            sizes->setFocus();
            QTest::keyClick(sizes, Qt::Key_Escape);
        }
        boxes.settle();
        // The count is still 1 after the second settle, so cancelling raised no further box.
        QCOMPARE(boxes.texts.size(), 1);
        QCOMPARE(dmod->tbCsizes.State(), TDataSetState::dsBrowse);
        // The file still holds only 11/12 and 12/+ for Apeldoorn, and 11/12 keeps Dk_p1 = 70.
        QCOMPARE(dmod->tbCsizes.RecordCount(), 2);
        QCOMPARE(storedSize("Dk_p1", QStringLiteral("Apeldoorn"), QStringLiteral("11/12")).toInt(), 70);
        QCOMPARE(stored(QStringLiteral("SELECT group_concat(Size, ' ') FROM (SELECT Size FROM %T(Csizes) "
                                       "WHERE Cultivar = 'Apeldoorn' ORDER BY Size)"))
                     .toString(),
                 QStringLiteral("11/12 12/+"));
    }

    void aZiftPickedInTheListIsWrittenByPostAtOnce_data()
    {
        QTest::addColumn<bool>("newSize");
        QTest::newRow("new size") << true;
        QTest::newRow("size of an existing record") << false;
    }
    void aZiftPickedInTheListIsWrittenByPostAtOnce()
    {
        QFETCH(bool, newSize);
        showCultivar(QStringLiteral("Apeldoorn"));
        showForm();
        auto *sizes = widget<TDBGrid>(form, "BroeidataSizesDBGrid");
        if (newSize)
            click(navigatorButton("DBNavigator2", "Insert"));
        QComboBox *zift = openZiftEditor(newSize ? sizes->model()->rowCount() - 1 : 0); // 11/12
        pickInDropDown(zift, QStringLiteral("10/11"));
        // The pick is still held by the open cell editor when Post is clicked. The navigator's
        // Post must take the value from there and write it in the same step.
        QVERIFY(sizes->EditorActive());
        click(navigatorButton("DBNavigator2", "Post"));
        // On failure, the texts of any messages are joined with '|' so the report shows them.
        QVERIFY2(fixture->ui.messages.isEmpty(), qPrintable(fixture->ui.texts().join(QLatin1Char('|'))));
        QCOMPARE(dmod->tbCsizes.State(), TDataSetState::dsBrowse);
        QCOMPARE(stored(QStringLiteral("SELECT group_concat(Size, ' ') FROM (SELECT Size FROM %T(Csizes) "
                                       "WHERE Cultivar = 'Apeldoorn' ORDER BY Size)"))
                     .toString(),
                 newSize ? QStringLiteral("10/11 11/12 12/+") : QStringLiteral("10/11 12/+"));
    }

    // --- every window action that writes, read back from the database file ---

    void closeWritesThePendingRecord_data()
    {
        QTest::addColumn<QString>("record");
        QTest::newRow("cultivar") << QStringLiteral("cultivar");
        QTest::newRow("size") << QStringLiteral("size");
        QTest::newRow("standard harvest") << QStringLiteral("standard harvest");
    }
    void closeWritesThePendingRecord()
    {
        // Each row leaves a different table with an unwritten change, and the close must write it
        // without showing a message.
        QFETCH(QString, record);
        showCultivar(QStringLiteral("Apeldoorn"));
        showForm();
        // tbCstdOogst follows the current size, which is why the harvest row below reads 12/+
        // after this.
        chooseSize(1); // 12/+, with a standard harvest record
        QCOMPARE(field(dmod->tbCsizes, "Size"), QStringLiteral("12/+"));
        if (record == QStringLiteral("cultivar")) {
            // Still in the field: the close takes it from there.
            typeInto("KleurDBEdit", QStringLiteral("oranje"));
            QCOMPARE(dmod->tbCdata.State(), TDataSetState::dsEdit);
        } else if (record == QStringLiteral("size")) {
            showPeriods();
            // Typed as 13 and stored as 91, the same factor of 7 by which the field shows 10 for a
            // stored 70.
            TDBEdit *cold = typeInto("Dk_p2DBEdit", QStringLiteral("13"));
            QTest::keyClick(cold, Qt::Key_Tab);
            QCOMPARE(dmod->tbCsizes.State(), TDataSetState::dsEdit);
        } else {
            // The window has no control for it; another part of the program left it edited.
            QCOMPARE(field(dmod->tbCstdOogst, "OogstSize"), QStringLiteral("12/+"));
            // The edit is made on the table directly, since no control of the window reaches this
            // table.
            dmod->tbCstdOogst.Edit();
            dmod->tbCstdOogst.FieldByName(QStringLiteral("StdQty_per_m2"))->SetAsFloat(60.5);
        }
        click(widget<QPushButton>(form, "Close_or_CancelButton"));
        QVERIFY(!form->isVisible());
        QVERIFY(fixture->ui.messages.isEmpty());
        // Both sides are compared as text, so an integer or a floating-point value from the file
        // matches however SQLite returns it. For example, 60.5 compares as "60.5".
        const QVariant expected = record == QStringLiteral("cultivar") ? QVariant(QStringLiteral("oranje"))
                                  : record == QStringLiteral("size")   ? QVariant(91)
                                                                       : QVariant(60.5);
        const QVariant found =
            record == QStringLiteral("cultivar") ? storedCultivar("Kleur", QStringLiteral("Apeldoorn"))
            : record == QStringLiteral("size")
                ? storedSize("Dk_p2", QStringLiteral("Apeldoorn"), QStringLiteral("12/+"))
                : stored(
                      QStringLiteral("SELECT StdQty_per_m2 FROM %T(Cstdoogst) WHERE Cultivar = 'Apeldoorn'"));
        QCOMPARE(found.toString(), expected.toString());
    }

    // The database itself refuses a colour, as a full disk or a rule of another program would.
    void refuseColourInTheDatabaseFile(const QString &colour)
    {
        // Opens the database file read-write with SQLite itself, outside the program's own
        // connection, and adds a BEFORE UPDATE trigger on the cultivar table. The trigger aborts
        // any update whose new Kleur equals the colour. The && stops before sqlite3_exec if the
        // open failed, and sqlite3_close also releases a handle from a failed open.
        const QByteArray file = (fixture->databaseFolder() + QStringLiteral("/kelvadorn.sqlite")).toUtf8();
        const QString table =
            SqlStatement::quoteIdentifier(TTableCatalog::storageName(QStringLiteral("Cdata.DB")));
        const QByteArray sql =
            QStringLiteral("CREATE TRIGGER refuse_colour BEFORE UPDATE ON %1 WHEN NEW.Kleur = '%2' "
                           "BEGIN SELECT RAISE(ABORT, 'kleur geweigerd'); END")
                .arg(table, colour)
                .toUtf8();
        sqlite3 *db = nullptr;
        const bool made =
            sqlite3_open_v2(file.constData(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK &&
            sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
        sqlite3_close(db);
        QVERIFY(made);
    }

    // A cultivar edit the database refuses when the window closes: the grower sees why, the
    // window stays open with the edit, and once put right the close writes it.
    void aCultivarEditRefusedAtCloseKeepsTheWindowOpen()
    {
        showCultivar(QStringLiteral("Apeldoorn"));
        showForm();
        // The trigger is added after the window shows the record, so the program's connection
        // meets it only when the close tries to write.
        refuseColourInTheDatabaseFile(QStringLiteral("paars"));
        RealMessageBoxes boxes(fixture->ui);
        boxes.onRunaway = [this] { cancelEverything(); };

        typeInto("KleurDBEdit", QStringLiteral("paars"));
        click(widget<QPushButton>(form, "Close_or_CancelButton"));
        // Refused at close: one box, the window stays open, tbCdata stays in edit with the refused
        // colour, so the grower can put it right.
        boxes.settle();
        QCOMPARE(boxes.texts.size(), 1);
        QVERIFY(!boxes.ranAway);
        QVERIFY(form->isVisible());
        QCOMPARE(dmod->tbCdata.State(), TDataSetState::dsEdit);
        QCOMPARE(field(dmod->tbCdata, "Kleur"), QStringLiteral("paars"));

        typeInto("KleurDBEdit", QStringLiteral("oranje"));
        click(widget<QPushButton>(form, "Close_or_CancelButton"));
        boxes.settle();
        // texts counts all boxes of the test, so 1 here means the accepted second close showed
        // none.
        QCOMPARE(boxes.texts.size(), 1);
        QVERIFY(!form->isVisible());
        QCOMPARE(storedCultivar("Kleur", QStringLiteral("Apeldoorn")).toString(), QStringLiteral("oranje"));
    }

    void scrollingAwayWritesTheRecord_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("another cultivar in the list") << QStringLiteral("cultivar list");
        QTest::newRow("next cultivar button") << QStringLiteral("cultivar navigator");
        QTest::newRow("another size in the list") << QStringLiteral("size list");
        QTest::newRow("next size button") << QStringLiteral("size navigator");
    }
    void scrollingAwayWritesTheRecord()
    {
        QFETCH(QString, how);
        showCultivar(QStringLiteral("Apeldoorn"));
        showForm();
        // The cultivar rows change Kleur of Apeldoorn; the size rows change Dk_p2 of the current
        // size, which starts on 11/12.
        const bool cultivar = how.startsWith(QStringLiteral("cultivar"));
        if (cultivar) {
            typeInto("KleurDBEdit", QStringLiteral("oranje")); // still in the field
        } else {
            showPeriods();
            typeInto("Dk_p2DBEdit", QStringLiteral("13"));
        }
        if (how == QStringLiteral("cultivar list")) {
            auto *list = widget<TDBGrid>(form, "DBGrid1");
            // Row 2 of the cultivar list holds Tulband, as the compare below confirms; clicking it
            // must write Apeldoorn's pending colour first.
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                              list->visualRect(list->model()->index(2, 0)).center());
            QCOMPARE(field(dmod->tbCdata, "Cultivar"), QStringLiteral("Tulband"));
        } else if (how == QStringLiteral("cultivar navigator")) {
            click(navigatorButton("DBNavigator1", "Next"));
            QVERIFY(field(dmod->tbCdata, "Cultivar") != QStringLiteral("Apeldoorn"));
        } else if (how == QStringLiteral("size list")) {
            chooseSize(1);
            QCOMPARE(field(dmod->tbCsizes, "Size"), QStringLiteral("12/+"));
        } else {
            click(navigatorButton("DBNavigator2", "Next"));
            QCOMPARE(field(dmod->tbCsizes, "Size"), QStringLiteral("12/+"));
        }
        QVERIFY(fixture->ui.messages.isEmpty());
        if (cultivar)
            QCOMPARE(storedCultivar("Kleur", QStringLiteral("Apeldoorn")).toString(),
                     QStringLiteral("oranje"));
        else
            QCOMPARE(storedSize("Dk_p2", QStringLiteral("Apeldoorn"), QStringLiteral("11/12")).toInt(), 91);
    }

    void valuesTypedBeforeSwitchingTabsAreWritten()
    {
        showCultivar(QStringLiteral("Apeldoorn"));
        showForm();
        typeInto("KleurDBEdit", QStringLiteral("oranje"));
        auto *pages = widget<QTabWidget>(form, "PageControl1");
        // Clicks the tab bar itself rather than setting the index, so the switch runs through the
        // same path as a mouse.
        QTest::mouseClick(pages->tabBar(), Qt::LeftButton, {}, pages->tabBar()->tabRect(1).center());
        QCOMPARE(pages->currentIndex(), 1);
        typeInto("Dk_p2DBEdit", QStringLiteral("13"));
        auto *methods = widget<QTabWidget>(form, "MethodPageControl");
        // Page 1 of MethodPageControl holds the _w fields, such as Dk_p2_wDBEdit.
        QTest::mouseClick(methods->tabBar(), Qt::LeftButton, {}, methods->tabBar()->tabRect(1).center());
        QCOMPARE(methods->currentIndex(), 1);
        typeInto("Dk_p2_wDBEdit", QStringLiteral("14"));
        QTest::mouseClick(pages->tabBar(), Qt::LeftButton, {}, pages->tabBar()->tabRect(0).center());
        QCOMPARE(pages->currentIndex(), 0);
        // Moving to the next cultivar must write all three values typed across the pages: 13 as 91
        // and 14 as 98.
        click(navigatorButton("DBNavigator1", "Next"));
        QVERIFY(fixture->ui.messages.isEmpty());
        QCOMPARE(storedCultivar("Kleur", QStringLiteral("Apeldoorn")).toString(), QStringLiteral("oranje"));
        QCOMPARE(storedSize("Dk_p2", QStringLiteral("Apeldoorn"), QStringLiteral("11/12")).toInt(), 91);
        QCOMPARE(storedSize("Dk_p2_w", QStringLiteral("Apeldoorn"), QStringLiteral("11/12")).toInt(), 98);
    }

    void copyingACultivarWritesItWithItsSizesAndHarvestData()
    {
        showCultivar(QStringLiteral("Apeldoorn"));
        showForm();
        // Must be set up before the click, because the Copy button opens the new-cultivar dialog
        // and waits on it.
        answerNewCultivarWithOrigin(QStringLiteral("Drenthe"));
        click(widget<QPushButton>(form, "CopyButton"));
        QVERIFY(fixture->ui.messages.isEmpty());
        const QString copy =
            QStringLiteral("SELECT %1 FROM %2 WHERE Cultivar = 'Apeldoorn' AND Source = 'Drenthe'");
        QCOMPARE(stored(copy.arg(QStringLiteral("Kleur"), QStringLiteral("%T(Cdata)"))).toString(),
                 QStringLiteral("rood"));
        QCOMPARE(stored(copy.arg(QStringLiteral("group_concat(Size || ':' || Dk_p2 || ':' || Kd_p1, ' ')"),
                                 QStringLiteral("%T(Csizes)")))
                     .toString(),
                 QStringLiteral("11/12:84:28 12/+:84:28"));
        QCOMPARE(
            stored(copy.arg(QStringLiteral("StdQty_per_m2"), QStringLiteral("%T(Cstdoogst)"))).toDouble(),
            55.0);
        // The original and the copy.
        QCOMPARE(storedCount("Csizes", QStringLiteral("Apeldoorn")), 4);
    }

    void copyingASizeWritesIt()
    {
        showCultivar(QStringLiteral("Apeldoorn"));
        showForm();
        // The selected 12/+ row is the size being copied, and the dialog answer 10/11 names the
        // new size.
        chooseSize(1); // 12/+
        answerSizeSelection(QStringLiteral("10/11"));
        click(widget<QPushButton>(form, "Button1"));
        QVERIFY(fixture->ui.messages.isEmpty());
        QCOMPARE(storedSize("Dk_p3_w", QStringLiteral("Apeldoorn"), QStringLiteral("10/11")).toInt(), 105);
        QCOMPARE(storedSize("Kd_p_ice", QStringLiteral("Apeldoorn"), QStringLiteral("10/11")).toInt(), 30);
        QCOMPARE(storedSize("Status", QStringLiteral("Apeldoorn"), QStringLiteral("10/11")).toString(),
                 QStringLiteral("Toegevoegd"));
    }

    void copyingSoilToWaterAndIceWritesIt()
    {
        showCultivar(QStringLiteral("Apeldoorn"));
        showForm();
        showPeriods();
        QVERIFY(storedSize("Dk_p3_w", QStringLiteral("Apeldoorn"), QStringLiteral("11/12")).isNull());
        // A press without release; the values must already be in the file when it returns.
        QTest::mousePress(widget<QPushButton>(form, "KopieerGrondnaarwaterBtn"), Qt::LeftButton);
        QVERIFY(fixture->ui.messages.isEmpty());
        // Dk_p3_w of 11/12 goes from empty to 98 without any message.
        QCOMPARE(storedSize("Dk_p3_w", QStringLiteral("Apeldoorn"), QStringLiteral("11/12")).toInt(), 98);
        QCOMPARE(storedSize("Kd_p4_w", QStringLiteral("Apeldoorn"), QStringLiteral("11/12")).toInt(), 18);
    }

    void deletingASizeTakesItsHarvestDataAlong()
    {
        showCultivar(QStringLiteral("Apeldoorn"));
        showForm();
        chooseSize(1); // 12/+
        auto *sizes = widget<TDBGrid>(form, "BroeidataSizesDBGrid");
        sizes->setFocus();
        // The Delete key removes the current size, 12/+, with no question asked, as the empty
        // message queue shows.
        QTest::keyClick(sizes, Qt::Key_Delete);
        QCOMPARE(storedCount("Csizes", QStringLiteral("Apeldoorn")), 1);
        QCOMPARE(storedSize("Size", QStringLiteral("Apeldoorn"), QStringLiteral("11/12")).toString(),
                 QStringLiteral("11/12"));
        // Only 12/+ had standard harvest data, so removing it leaves Apeldoorn with none.
        QCOMPARE(storedCount("Cstdoogst", QStringLiteral("Apeldoorn")), 0);
    }

    void deletingACultivarTakesEverythingAlong()
    {
        showCultivar(QStringLiteral("Apeldoorn"));
        showForm();
        // Answers the confirmation question asked on delete, so the delete goes ahead.
        fixture->ui.queueAnswer(ModalResult::OK);
        click(navigatorButton("DBNavigator1", "Delete"));
        QCOMPARE(fixture->ui.messages.size(), 1); // the module's own question
        for (const char *table : {"Cdata", "Csizes", "Cstdoogst"})
            QCOMPARE(storedCount(table, QStringLiteral("Apeldoorn")), 0);
        // Another cultivar's sizes are untouched: Tulband still has its one size.
        QCOMPARE(storedCount("Csizes", QStringLiteral("Tulband")), 1);
    }

    // --- finding, keys, windows, units, code tables ---

    void typeAheadIgnoresCaseAndAccents_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("composed");
        QTest::newRow("as written") << QStringLiteral("Tête") << false;
        QTest::newRow("without accents") << QStringLiteral("tete") << false;
        QTest::newRow("ending in an accented letter") << QStringLiteral("tê") << false;
        QTest::newRow("capital accented letter") << QStringLiteral("TÊ") << false;
        // A keyboard without an ê key composes it from a dead key through the input method.
        QTest::newRow("accented letter from a dead key") << QStringLiteral("tê") << true;
    }
    void typeAheadIgnoresCaseAndAccents()
    {
        QFETCH(QString, typed);
        QFETCH(bool, composed);
        showCultivar(QStringLiteral("Ursa"));
        showForm();
        auto *list = widget<TDBGrid>(form, "DBGrid1");
        list->setFocus();
        // A long pause before the first letter, then 200 ms between letters, keeps all letters in
        // one search, as SearchText equal to the whole typed text shows.
        Clock::advanceMSecs(5000);
        for (const QChar letter : typed) {
            // Non-ASCII letters in the composed row arrive only as an input-method commit string
            // with no key code. Every other letter is sent as a key event whose Qt::Key is the
            // upper-case code, as Qt numbers letter keys.
            if (composed && letter.unicode() >= 0x80) {
                QInputMethodEvent event;
                event.setCommitString(QString(letter));
                QApplication::sendEvent(list, &event);
            } else {
                QTest::sendKeyEvent(QTest::Click, list, Qt::Key(letter.toUpper().unicode()), QString(letter),
                                    Qt::NoModifier);
            }
            Clock::advanceMSecs(200);
        }
        QCOMPARE(form->SearchText(), typed);
        // Starting from Ursa, each spelling must land on Tête-à-Tête regardless of case or
        // accents.
        QCOMPARE(field(dmod->tbCdata, "Cultivar"), QStringLiteral("Tête-à-Tête"));
    }

    void eachCopyHasItsOwnKey()
    {
        showCultivar(QStringLiteral("Apeldoorn"));
        showForm();
        // A key clicks its button as the mouse would, a moment later.
        QString opened;
        rejectNextDialog(&opened);
        pressKeys(Qt::Key_C, Qt::AltModifier);
        QTRY_COMPARE(opened, QStringLiteral("NewCultivarForm"));
        showForm(); // the window manager gives the window back its activation

        opened.clear();
        rejectNextDialog(&opened);
        pressKeys(Qt::Key_Z, Qt::AltModifier);
        QTRY_COMPARE(opened, QStringLiteral("SizeSelDlg"));
        // Cancelling the size selection leaves no size row in insert.
        QCOMPARE(dmod->tbCsizes.State(), TDataSetState::dsBrowse);
        showForm();

        // Soil to water and ice, on the page that shows it.
        chooseSize(0); // 11/12
        showPeriods();
        pressKeys(Qt::Key_G, Qt::AltModifier);
        // Alt+G copies for the current cultivar only: Apeldoorn 11/12 gets 98 and Tulband stays
        // empty.
        QCOMPARE(storedSize("Dk_p3_w", QStringLiteral("Apeldoorn"), QStringLiteral("11/12")).toInt(), 98);
        QVERIFY(storedSize("Dk_p3_w", QStringLiteral("Tulband"), QStringLiteral("11/12")).isNull());
        fixture->ui.queueAnswer(ModalResult::OK);
        // Ctrl+Alt+G asks one question, answered with the queued OK, and then also fills Tulband.
        pressKeys(Qt::Key_G, Qt::AltModifier | Qt::ControlModifier);
        QCOMPARE(fixture->ui.messages.size(), 1);
        QCOMPARE(storedSize("Dk_p3_w", QStringLiteral("Tulband"), QStringLiteral("11/12")).toInt(), 98);
        // The captions show the keys that have a letter in them.
        QCOMPARE(widget<QPushButton>(form, "CopyButton")->text(), QStringLiteral("&C"));
        // Button1 has no mnemonic in its caption, yet Alt+Z opened its dialog above, so that key
        // does not come from the caption.
        QVERIFY(!widget<QPushButton>(form, "Button1")->text().contains(QLatin1Char('&')));
        QCOMPARE(widget<QPushButton>(form, "KopieerGrondnaarwaterBtn")->text(),
                 QStringLiteral("Copie &grond->water/ijs"));
    }

    void editButtonBringsAMinimisedWindowBack()
    {
        TGMmainform *window = startup->mainForm();
        window->show();
        showForm();
        // The window is minimised while the main window is made active, so the button must restore
        // it, not just show it.
        form->showMinimized();
        QTRY_VERIFY(form->isMinimized());
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window));
        click(widget<QPushButton>(window, "CdataButton"));
        QTRY_VERIFY(!form->isMinimized());
        QVERIFY(form->isVisible());
        QVERIFY(QTest::qWaitForWindowActive(form));
    }

    void aDamagedPeriodUnitIsWeeksEverywhere()
    {
        startup.reset();
        // Written while the program is stopped so the restart reads it. The test name calls this
        // unit damaged, and the window must fall back to weeks.
        SettingsStore().WriteInteger(QStringLiteral("Kperiodunit"), 3);
        startup = fixture->start();
        form = startup->cdataForm();
        dmod = startup->cultivarDmod();
        showCultivar(QStringLiteral("Apeldoorn"));
        showForm();
        showPeriods();
        QCOMPARE(widget<QLabel>(form, "GrondKoudeLabel")->text(), QStringLiteral("Weken Koude:"));
        // In weeks the stored 70 shows as 10, and typed 5 is stored as 35.
        QCOMPARE(widget<TDBEdit>(form, "Dk_p1DBEdit")->text(), QStringLiteral("10")); // 70 days
        TDBEdit *cold = typeInto("Dk_p1DBEdit", QStringLiteral("5"));
        QTest::keyClick(cold, Qt::Key_Tab);
        click(navigatorButton("DBNavigator2", "Post"));
        QVERIFY(fixture->ui.messages.isEmpty());
        QCOMPARE(storedSize("Dk_p1", QStringLiteral("Apeldoorn"), QStringLiteral("11/12")).toInt(), 35);
        // The settings dialog says the same and keeps it so.
        whenModal([](QWidget *modal) {
            // Item 1 of the unit group is the weeks choice. OK stores the setting again, now as 7,
            // and the field still shows 5.
            QCOMPARE(widget<TRadioGroup>(modal, "KperiodunitRGroup")->ItemIndex(), 1);
            QTest::mouseClick(widget<QPushButton>(modal, "OKBtn"), Qt::LeftButton);
        });
        click(widget<QToolButton>(form, "OptionsBtn"));
        QCOMPARE(SettingsStore().ReadInteger(QStringLiteral("Kperiodunit"), 0), 7);
        QCOMPARE(widget<TDBEdit>(form, "Dk_p1DBEdit")->text(), QStringLiteral("5"));
    }

    void anEmptyProductTypeShowsAsAlgemeen()
    {
        showCultivar(QStringLiteral("Tête-à-Tête"));
        showForm();
        // Tête-à-Tête has no product type, yet both the list's column 6 and the combo box show
        // "(algemeen)".
        QVERIFY(dmod->tbCdata.FieldByName(QStringLiteral("ProductType"))->IsNull());
        auto *list = widget<TDBGrid>(form, "DBGrid1");
        const int row = list->currentIndex().row();
        QCOMPARE(list->model()->index(row, 6).data().toString(), QStringLiteral("(algemeen)"));
        QCOMPARE(widget<QComboBox>(form, "ProductTypeDBIndexComboBox")->currentText(),
                 QStringLiteral("(algemeen)"));
    }
};

// QTEST_MAIN supplies main and the application object. The .moc include is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestCdataFormEdits)
#include "tst_cdataformedits.moc"
