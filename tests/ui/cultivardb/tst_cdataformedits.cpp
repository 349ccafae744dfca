// The cultivar data window as a grower edits in it: refused values meet the real error
// box once, and every action that writes leaves the values in the database file.
#include "support/KelvadornFixture.h"
#include "support/RealMessageBoxes.h"
#include "support/Widgets.h"

#include "domain/cultivardb/TDMod.h"
#include "engine/schema/TTableCatalog.h"
#include "engine/sql/SqlFunctions.h"
#include "engine/sql/SqlStatement.h"
#include "platform/core/Clock.h"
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

Q_DECLARE_METATYPE(Refusal)

class TestCdataFormEdits : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<KelvadornFixture> fixture;
    std::unique_ptr<KelvadornStartup> startup;
    TCdataForm *form = nullptr;
    TDMod *dmod = nullptr;

    QString field(TTable &table, const char *name)
    {
        return table.FieldByName(QString::fromLatin1(name))->AsString();
    }

    void showForm()
    {
        form->show();
        form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form));
    }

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
        QTest::keyClick(form->windowHandle(), key, modifiers);
    }

    void showPeriods()
    {
        widget<QTabWidget>(form, "PageControl1")->setCurrentIndex(1);
        QCoreApplication::processEvents();
    }

    // Types text into a field as the grower does: focus, select what is there, type.
    TDBEdit *typeInto(const char *name, const QString &text)
    {
        auto *edit = widget<TDBEdit>(form, name);
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, text);
        return edit;
    }

    // Opens the Zift cell editor of the size list's row and answers its drop-down.
    QComboBox *openZiftEditor(int row)
    {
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
        static const QRegularExpression tableName(QStringLiteral("%T\\((\\w+)\\)"));
        for (QRegularExpressionMatch found = tableName.match(sql); found.hasMatch();
             found = tableName.match(sql))
            sql.replace(found.capturedStart(), found.capturedLength(),
                        SqlStatement::quoteIdentifier(
                            TTableCatalog::storageName(found.captured(1) + QStringLiteral(".DB"))));
        const QByteArray file = (fixture->databaseFolder() + QStringLiteral("/kelvadorn.sqlite")).toUtf8();
        sqlite3 *db = nullptr;
        if (sqlite3_open_v2(file.constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
            sqlite3_close(db);
            QTest::qFail("database file cannot be opened", __FILE__, __LINE__);
            return {};
        }
        SqlFunctions::registerAll(db);
        QVariant value = SqlStatement::scalar(db, sql, params);
        sqlite3_close(db);
        return value;
    }

    QVariant storedSize(const char *column, const QString &cultivar, const QString &size)
    {
        return stored(QStringLiteral("SELECT %1 FROM %T(Csizes) WHERE Cultivar = ? AND Size = ?")
                          .arg(QString::fromLatin1(column)),
                      {cultivar, size});
    }

    QVariant storedCultivar(const char *column, const QString &cultivar)
    {
        return stored(
            QStringLiteral("SELECT %1 FROM %T(Cdata) WHERE Cultivar = ?").arg(QString::fromLatin1(column)),
            {cultivar});
    }

    // Runs body once the next modal dialog is on screen.
    void whenModal(std::function<void(QWidget *)> body)
    {
        QTimer::singleShot(0, this, [body] {
            QWidget *modal = nullptr;
            QTRY_VERIFY((modal = QApplication::activeModalWidget()) != nullptr);
            body(modal);
        });
    }

    // Records the object name of the next modal dialog and closes it with Cancel.
    void rejectNextDialog(QString *opened)
    {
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
        auto *sizes = widget<TDBGrid>(form, "BroeidataSizesDBGrid");
        QTest::mouseClick(sizes->viewport(), Qt::LeftButton, {},
                          sizes->visualRect(sizes->model()->index(row, 1)).center());
    }

    int storedCount(const char *table, const QString &cultivar)
    {
        return stored(QStringLiteral("SELECT count(*) FROM %T(%1) WHERE Cultivar = ?")
                          .arg(QString::fromLatin1(table)),
                      {cultivar})
            .toInt();
    }

    void cancelEverything()
    {
        for (TTable *table : {&dmod->tbCstdOogst, &dmod->tbCsizes, &dmod->tbCdata})
            if (table->Active() && table->State() != TDataSetState::dsBrowse)
                table->Cancel();
    }

private slots:
    void init()
    {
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
        if (form && form->isVisible()) {
            cancelEverything();
            form->close();
        }
        startup.reset();
        fixture.reset();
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
        QVERIFY(sizes->EditorActive());
        click(navigatorButton("DBNavigator2", "Post"));
        QVERIFY2(fixture->ui.messages.isEmpty(), qPrintable(fixture->ui.texts().join(QLatin1Char('|'))));
        QCOMPARE(dmod->tbCsizes.State(), TDataSetState::dsBrowse);
        QCOMPARE(stored(QStringLiteral("SELECT group_concat(Size, ' ') FROM (SELECT Size FROM %T(Csizes) "
                                       "WHERE Cultivar = 'Apeldoorn' ORDER BY Size)"))
                     .toString(),
                 newSize ? QStringLiteral("10/11 11/12 12/+") : QStringLiteral("10/11 12/+"));
    }

    // --- finding, keys, windows, units, code tables ---

};

QTEST_MAIN(TestCdataFormEdits)
#include "tst_cdataformedits.moc"
