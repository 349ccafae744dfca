// The grid export to the clipboard, the modal dialog helper and the folder choice, with
// the real progress box and dialogs over a real temporary database.
#include "support/TestDatabase.h"

#include "domain/global/TProgressBox.h"
#include "engine/dataset/TDataSource.h"
#include "engine/dataset/TField.h"
#include "ui/controls/ShowDialogModal.h"
#include "ui/controls/TPathDialog.h"
#include "ui/dbcontrols/GridExport.h"
#include "ui/dbcontrols/TDBGrid.h"
#include "ui/platform/QtUi.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMainWindow>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

using namespace kv;
using namespace kv::test;

namespace {

// The Qt Ui with its real progress box; questions are answered by the test.
class AnsweringUi : public QtUi {
public:
    // Registers itself as the global Ui for its whole lifetime and unregisters on destruction, so
    // it must outlive every export call in a test.
    AnsweringUi() { Ui::setInstance(this); }
    ~AnsweringUi() override { Ui::setInstance(nullptr); }

    // Records each question text and returns the preset answer, Yes unless a test changes it.
    ModalResult messageDlg(const QString &text, MsgDlgType, MsgDlgButtons) override
    {
        questions << text;
        return answer;
    }
    // Wraps the real progress view and finds its bar and cancel button by object name. Each bar
    // value is recorded, and once a value reaches cancelAt the Cancel button is clicked, as a user
    // would. If the view is not a QWidget, nothing is hooked.
    std::unique_ptr<ProgressView> createProgressView() override
    {
        std::unique_ptr<ProgressView> view = QtUi::createProgressView();
        if (auto *widget = dynamic_cast<QWidget *>(view.get())) {
            auto *bar = widget->findChild<QProgressBar *>(QStringLiteral("ProgressBar"));
            auto *cancel = widget->findChild<QPushButton *>(QStringLiteral("CancelBtn"));
            QObject::connect(bar, &QProgressBar::valueChanged, bar, [this, cancel](int value) {
                positions << value;
                if (cancelAt >= 0 && value >= cancelAt)
                    cancel->click();
            });
        }
        return view;
    }

    QStringList questions;
    ModalResult answer = ModalResult::Yes;
    QList<int> positions;
    // -1 turns the automatic cancel off.
    int cancelAt = -1;
};

// Has the (title, parent) constructor that ShowDialogModal is given in the test below.
class SmallDialog : public QDialog {
public:
    SmallDialog(const QString &title, QWidget *parent) : QDialog(parent) { setWindowTitle(title); }
};

} // namespace

class TestGridExport : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void exportGivesTitlesTabsAndLineEnds();
    void selectedRowsOnlyWhenTheUserSaysYes();
    void cancelLeavesTheClipboardAlone();
    void showDialogModalReturnsTheResultAndFreesTheForm();
    void pathDialogDirectoryLosesOneTrailingSeparator();
    void pathDialogShowsStatusAndReportsTheChoice();

private:
    void addRecord(const char *cultivar, const char *source, int aantal);

    std::unique_ptr<AnsweringUi> ui_;
    std::unique_ptr<TestDatabase> db_;
    std::unique_ptr<TTable> table_;
    std::unique_ptr<TDataSource> source_;
    std::unique_ptr<TDBGrid> grid_;
};

// Two records and column titles that differ from the field names ("Herkomst", "Voorraad"), so the
// export can be seen to use the titles. The clipboard is seeded with "vorige inhoud" so a
// cancelled export can be told apart from a finished one.
void TestGridExport::init()
{
    db_ = std::make_unique<TestDatabase>();
    QVERIFY(db_->isValid());
    // Made after db_ so that it, and not the database's scripted Ui, is the registered instance.
    ui_ = std::make_unique<AnsweringUi>(); // in place of the test database's scripted Ui
    TTableDef cdata;
    cdata.tableName = QStringLiteral("Cdata.DB");
    cdata.fields = {TFieldDef::text(QStringLiteral("Cultivar"), 30, true),
                    TFieldDef::text(QStringLiteral("Source"), 20),
                    TFieldDef::of(QStringLiteral("Aantal"), TFieldType::ftInteger)};
    // The key has two fields, Cultivar then Source, as named in createTable.
    cdata.primaryKeyCount = 2;
    table_ = db_->createTable(cdata, QStringLiteral("Cultivar;Source"));
    table_->Open();
    addRecord("Apeldoorn", "NL", 120);
    addRecord("Barcelona", "F", 40);
    table_->First();
    source_ = std::make_unique<TDataSource>(table_.get());
    grid_ = std::make_unique<TDBGrid>();
    grid_->setObjectName(QStringLiteral("Grid"));
    grid_->SetDataSource(source_.get());
    grid_->SetColumns({TDBGridColumn(QStringLiteral("Cultivar"), QStringLiteral("Cultivar"), 100),
                       TDBGridColumn(QStringLiteral("Source"), QStringLiteral("Herkomst"), 60),
                       TDBGridColumn(QStringLiteral("Aantal"), QStringLiteral("Voorraad"), 60)});
    grid_->show();
    QGuiApplication::clipboard()->setText(QStringLiteral("vorige inhoud"));
}

// ui_ is unregistered before db_ is destroyed, the reverse of init's order.
void TestGridExport::cleanup()
{
    grid_.reset();
    source_.reset();
    table_.reset();
    ui_.reset();
    db_.reset();
}

void TestGridExport::addRecord(const char *cultivar, const char *source, int aantal)
{
    table_->Append();
    table_->FieldByName(QStringLiteral("Cultivar"))->SetAsString(QString::fromLatin1(cultivar));
    table_->FieldByName(QStringLiteral("Source"))->SetAsString(QString::fromLatin1(source));
    table_->FieldByName(QStringLiteral("Aantal"))->SetAsInteger(aantal);
    table_->Post();
}

void TestGridExport::exportGivesTitlesTabsAndLineEnds()
{
    // One title row, then one row per record; fields are tab-separated and every row ends in CRLF,
    // the last one included.
    const QString expected = QStringLiteral("Cultivar\tHerkomst\tVoorraad\r\n"
                                            "Apeldoorn\tNL\t120\r\n"
                                            "Barcelona\tF\t40\r\n");
    CopyDBGridToClipboard(grid_.get());
    QCOMPARE(QGuiApplication::clipboard()->text(), expected);
    QVERIFY(ui_->questions.isEmpty()); // no selection, no question
    QCOMPARE(ui_->positions.last(), 100);
    // The export walks the whole table and leaves the cursor on the last record, Barcelona.
    QCOMPARE(table_->FieldByName(QStringLiteral("Cultivar"))->AsString(), QStringLiteral("Barcelona"));

    // The byte stream itself ends in exactly one zero byte.
    TProgressBox box;
    box.Show();
    const std::optional<QByteArray> stream = DBGridText(*grid_, box);
    QVERIFY(stream);
    QCOMPARE(*stream, expected.toUtf8() + QByteArray(1, '\0'));
    box.Hide();
}

void TestGridExport::selectedRowsOnlyWhenTheUserSaysYes()
{
    // Three records now; selecting rows 0 and 2 picks Apeldoorn and Christmas Dream, skipping
    // Barcelona.
    addRecord("Christmas Dream", "NL", 0);
    table_->First();
    grid_->SetMultiSelect(true);
    QItemSelectionModel *selection = grid_->selectionModel();
    for (int row : {0, 2})
        selection->select(grid_->model()->index(row, 0),
                          QItemSelectionModel::Select | QItemSelectionModel::Rows);

    CopyDBGridToClipboard(grid_.get());
    QCOMPARE(ui_->questions,
             QStringList{
                 QStringLiteral("Do you want to copy the selection only (Yes)\ror the entire table (No) ?")});
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("Cultivar\tHerkomst\tVoorraad\r\n"
                                                                  "Apeldoorn\tNL\t120\r\n"
                                                                  "Christmas Dream\tNL\t0\r\n"));
    QCOMPARE(ui_->positions.last(), 100);

    ui_->answer = ModalResult::No;
    CopyDBGridToClipboard(grid_.get());
    // With No the whole table is copied: one title row plus three records gives four CRLFs.
    QCOMPARE(QGuiApplication::clipboard()->text().count(QStringLiteral("\r\n")), 4);
}

void TestGridExport::cancelLeavesTheClipboardAlone()
{
    // The first progress value of 5 or more clicks Cancel. The clipboard must keep its seed text,
    // and the table controls and override cursor must be restored.
    ui_->cancelAt = 5; // Cancel as soon as the titles are written
    CopyDBGridToClipboard(grid_.get());
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("vorige inhoud"));
    QVERIFY(!table_->ControlsDisabled());
    QVERIFY(!QGuiApplication::overrideCursor());
}

// A zero-delay timer fires inside the modal loop, finds the active modal dialog, records it and
// its parent, then accepts or rejects it. Passing a null owner yields the shown main window as
// parent; accept maps to OK and reject to Cancel.
void TestGridExport::showDialogModalReturnsTheResultAndFreesTheForm()
{
    QMainWindow main;
    main.show();
    QPointer<QDialog> shown;
    QWidget *owner = nullptr;
    const auto answerWith = [&](bool accept) {
        QTimer::singleShot(0, [&, accept] {
            auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            shown = dialog;
            owner = dialog->parentWidget();
            accept ? dialog->accept() : dialog->reject();
        });
    };
    answerWith(true);
    QCOMPARE(ShowDialogModal<SmallDialog>(nullptr, QStringLiteral("Klein")), ModalResult::OK);
    QCOMPARE(owner, &main);
    // The QPointer is null once ShowDialogModal returns, so the dialog was deleted.
    QVERIFY(shown.isNull()); // freed after use
    answerWith(false);
    QCOMPARE(ShowDialogModal<SmallDialog>(nullptr, QStringLiteral("Klein")), ModalResult::Cancel);
}

void TestGridExport::pathDialogDirectoryLosesOneTrailingSeparator()
{
    TPathDialog dialog;
    // Exactly one trailing separator, backslash or slash, is removed: "//" keeps one slash, a path
    // without one is unchanged, and "/" alone stays "/".
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral("C:\\Kelvadorn\\Data\\"), QStringLiteral("C:\\Kelvadorn\\Data")},
        {QStringLiteral("/srv/kelvadorn/"), QStringLiteral("/srv/kelvadorn")},
        {QStringLiteral("/srv/kelvadorn//"), QStringLiteral("/srv/kelvadorn/")},
        {QStringLiteral("/srv/kelvadorn"), QStringLiteral("/srv/kelvadorn")},
        {QStringLiteral("/"), QStringLiteral("/")},
    };
    for (const auto &[given, stored] : cases) {
        dialog.SetDirectory(given);
        QCOMPARE(dialog.Directory(), stored);
    }
}

void TestGridExport::pathDialogShowsStatusAndReportsTheChoice()
{
    QTemporaryDir folder;
    QVERIFY(QDir(folder.path()).mkpath(QStringLiteral("database")));
    const QString chosen = folder.filePath(QStringLiteral("database"));
    TPathDialog pathDialog;
    pathDialog.SetTitle(QStringLiteral("Selecteer map met database:"));
    pathDialog.SetRootItem(TPathDialog::riDesktop);
    pathDialog.SetShowStatus(true);
    pathDialog.SetDirectory(folder.path());
    bool shownEvent = false;
    QString statusShown;
    // Runs while the file dialog is up. It checks the title, sets a status text and reads it back
    // from the "StatusText" label, moves to the chosen folder with a trailing slash and checks the
    // dialog landed there, then selects the folder and accepts.
    pathDialog.OnShow = [&](TPathDialog *sender) {
        shownEvent = true;
        QFileDialog *dialog = sender->dialog();
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Selecteer map met database:"));
        sender->SetStatusText(QStringLiteral("Kies de map"));
        statusShown = dialog->findChild<QLabel *>(QStringLiteral("StatusText"))->text();
        sender->SetDirectory(chosen + QLatin1Char('/'));
        QCOMPARE(QDir(dialog->directory()).absolutePath(), QDir(chosen).absolutePath());
        dialog->selectFile(chosen);
        static_cast<QDialog *>(dialog)->accept();
    };
    // Execute reports acceptance, and Directory then gives the folder chosen in OnShow.
    QVERIFY(pathDialog.Execute());
    QVERIFY(shownEvent);
    QCOMPARE(statusShown, QStringLiteral("Kies de map"));
    QCOMPARE(QDir(pathDialog.Directory()).absolutePath(), QDir(chosen).absolutePath());
}

QTEST_MAIN(TestGridExport)
#include "tst_gridexport.moc"
