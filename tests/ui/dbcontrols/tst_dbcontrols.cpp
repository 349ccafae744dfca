// The data-aware controls on a real temporary database: edits, texts, memos, combo
// boxes, the navigator and the grid, typing and clicking as a grower does.
#include "support/ScriptedUi.h"
#include "support/TestDatabase.h"

#include "engine/dataset/TDataSource.h"
#include "engine/dataset/TField.h"
#include "platform/core/Exceptions.h"
#include "ui/dbcontrols/TDBComboBox.h"
#include "ui/dbcontrols/TDBEdit.h"
#include "ui/dbcontrols/TDBGrid.h"
#include "ui/dbcontrols/TDBMemo.h"
#include "ui/dbcontrols/TDBNavigator.h"
#include "ui/dbcontrols/TDBText.h"
#include "ui/dbcontrols/TDataSetTableModel.h"

#include <QAbstractItemModelTester>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>

using namespace kv;
using namespace kv::test;

namespace {

// The text the Aantal entry rule throws. Tests compare shown messages with it whole, including the
// CRLF.
const QString GenError = QStringLiteral("Error GEN 1\r\nWaarde mag niet kleiner dan nul zijn");

// One seeded Cdata record. sizeId refers to a Sizes row, so Barcelona's 2 shows as "11/12".
struct CultivarRow {
    const char *cultivar;
    const char *source;
    int aantal;
    const char *klasse;
    int sizeId;
};

// Already in Cultivar;Source key order, so RecNo 1 to 3 are these rows in this order.
const CultivarRow Rows[] = {
    {"Apeldoorn", "NL", 120, "I", 1},
    {"Barcelona", "NL", 40, "ST", 2},
    {"Christmas Dream", "F", 0, "II", 3},
};

} // namespace

class TestDBControls : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void editShowsTheFieldAndPostsTypedText();
    void entryRuleErrorKeepsTheUsersText();
    void editRefusesCharactersTheFieldDoesNotTake();
    void escapeInEditDropsTheTypedText();
    void textAndMemoFollowTheCurrentRecord();
    void memoWritesItsText();
    void tabLeavesTheMemoAndWritesNoTab();
    void comboBoxTakesAnItemOrFreeText();
    void navigatorShowsChosenButtonsWithHints();
    void navigatorErrorGoesToTheErrorBox();
    void gridShowsColumnsWithTitlesAndWidths();
    void gridFollowsTheCurrentRecord();
    void clickingAGridRowMovesTheRecord();
    void gridRowIndicatorShowsEditAndInsert();
    void gridEditWritesThroughTheEntryRule();
    void gridPickListOfALookupFieldSetsTheKey();
    void gridModelPassesTheModelTester();

private:
    void activate();
    // Shorthand for FieldByName on the Cdata table.
    TField *field(const char *name) { return table_->FieldByName(QString::fromLatin1(name)); }

    // Points into db_'s environment and is not owned. It is cleared after db_ is reset.
    ScriptedUi *ui_ = nullptr; // the test database's
    std::unique_ptr<TestDatabase> db_;
    std::unique_ptr<TTable> sizes_;
    std::unique_ptr<TTable> table_;
    std::unique_ptr<TDataSource> source_;
    // Owns every control a test creates, since all are parented to it. Cleanup resets it first, so
    // controls go before the source and tables they are bound to.
    std::unique_ptr<QWidget> window_;
    QVBoxLayout *layout_ = nullptr;
    // A plain edit that takes the focus away from a data-aware control, so that the control hands
    // its text to the field.
    QLineEdit *other_ = nullptr;
};

void TestDBControls::init()
{
    // Every test gets a new temporary database.
    db_ = std::make_unique<TestDatabase>();
    ui_ = &db_->env.ui;
    QVERIFY(db_->isValid());

    TTableDef sizes;
    sizes.tableName = QStringLiteral("Sizes.DB");
    sizes.fields = {TFieldDef::of(QStringLiteral("SizeId"), TFieldType::ftInteger),
                    TFieldDef::text(QStringLiteral("Size"), 10, true)};
    sizes.primaryKeyCount = 1;
    sizes_ = db_->createTable(sizes, QStringLiteral("SizeId"));
    sizes_->Open();
    // Ids follow the loop, so 10/11 gets 1, 11/12 gets 2 and 12/+ gets 3.
    int id = 1;
    for (const char *size : {"10/11", "11/12", "12/+"}) {
        sizes_->Append();
        sizes_->FieldByName(QStringLiteral("SizeId"))->SetAsInteger(id++);
        sizes_->FieldByName(QStringLiteral("Size"))->SetAsString(QString::fromLatin1(size));
        sizes_->Post();
    }

    TTableDef cdata;
    cdata.tableName = QStringLiteral("Cdata.DB");
    cdata.fields = {TFieldDef::text(QStringLiteral("Cultivar"), 30, true),
                    TFieldDef::text(QStringLiteral("Source"), 20),
                    TFieldDef::of(QStringLiteral("Aantal"), TFieldType::ftInteger),
                    TFieldDef::text(QStringLiteral("Klasse"), 10),
                    TFieldDef::of(QStringLiteral("Remarks"), TFieldType::ftMemo),
                    TFieldDef::of(QStringLiteral("SizeId"), TFieldType::ftInteger)};
    // The first two fields, Cultivar and Source, form the key, matching the index name passed
    // below.
    cdata.primaryKeyCount = 2;
    table_ = db_->createTable(cdata, QStringLiteral("Cultivar;Source"));
    table_->AddFields(cdata.fieldNames());
    // SizeLU matches Cdata's SizeId against Sizes' SizeId and shows that row's Size.
    table_->AddLookupField(QStringLiteral("SizeLU"), TFieldType::ftString, 10, sizes_.get(),
                           QStringLiteral("SizeId"), QStringLiteral("SizeId"), QStringLiteral("Size"));
    // The entry rule of a stock figure: no numbers below zero.
    field("Aantal")->OnSetText = [](TField *sender, const QString &text) {
        // Trimming first means " -5" is refused like "-5". Other text goes on to SetAsString for
        // conversion.
        if (text.trimmed().startsWith(QLatin1Char('-')))
            throw EDatabaseError(GenError);
        sender->SetAsString(text);
    };
    table_->Open();
    for (const CultivarRow &row : Rows) {
        table_->Append();
        field("Cultivar")->SetAsString(QString::fromLatin1(row.cultivar));
        field("Source")->SetAsString(QString::fromLatin1(row.source));
        field("Aantal")->SetAsInteger(row.aantal);
        field("Klasse")->SetAsString(QString::fromLatin1(row.klasse));
        field("Remarks")->SetAsString(
            QStringLiteral("Opmerking bij %1").arg(QString::fromLatin1(row.cultivar)));
        field("SizeId")->SetAsInteger(row.sizeId);
        table_->Post();
    }
    // Every test starts on Apeldoorn, RecNo 1.
    table_->First();
    source_ = std::make_unique<TDataSource>(table_.get());

    window_ = std::make_unique<QWidget>();
    window_->resize(500, 400);
    layout_ = new QVBoxLayout(window_.get());
    other_ = new QLineEdit(window_.get());
    other_->setObjectName(QStringLiteral("other"));
    layout_->addWidget(other_);
}

void TestDBControls::cleanup()
{
    window_.reset();
    source_.reset();
    table_.reset();
    sizes_.reset();
    db_.reset();
    ui_ = nullptr;
}

// Shows the window and waits for it to become active, so key, mouse and focus events reach the
// controls. Tests that only read models or texts do not call it.
void TestDBControls::activate()
{
    window_->show();
    window_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window_.get()));
}

void TestDBControls::editShowsTheFieldAndPostsTypedText()
{
    auto *edit = new TDBEdit(window_.get());
    edit->SetDataSource(source_.get());
    edit->SetDataField(QStringLiteral("Cultivar"));
    layout_->addWidget(edit);
    auto *navigator = new TDBNavigator(window_.get());
    navigator->SetDataSource(source_.get());
    layout_->addWidget(navigator);
    activate();
    QCOMPARE(edit->text(), QStringLiteral("Apeldoorn"));
    QCOMPARE(edit->maxLength(), 30);

    edit->setFocus();
    // Selecting all makes the typed name replace "Apeldoorn" instead of adding to it.
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("Angelique"));
    QCOMPARE(table_->State(), TDataSetState::dsEdit);
    QCOMPARE(edit->text(), QStringLiteral("Angelique"));
    QVERIFY(navigator->button(TDBNavigator::Button::Post)->isEnabled());
    QTest::mouseClick(navigator->button(TDBNavigator::Button::Post), Qt::LeftButton);

    QCOMPARE(table_->State(), TDataSetState::dsBrowse);
    QVERIFY(ui_->messages.isEmpty());
    QVERIFY(table_->Locate(QStringLiteral("Cultivar"), QStringLiteral("Angelique")));
    QCOMPARE(edit->text(), QStringLiteral("Angelique"));
    // A second table object reads the file, so the check sees the posted record rather than the
    // bound table's buffer.
    auto reread = db_->openTable(QStringLiteral("Cdata.DB"), QStringLiteral("Cultivar;Source"));
    QVERIFY(reread->Locate(QStringLiteral("Cultivar"), QStringLiteral("Angelique")));
    QCOMPARE(reread->FieldByName(QStringLiteral("Source"))->AsString(), QStringLiteral("NL"));

    // Moving on shows the next record.
    table_->Last();
    // Last is Christmas Dream, and the edit follows the record without any typing.
    QCOMPARE(edit->text(), QStringLiteral("Christmas Dream"));
}

void TestDBControls::entryRuleErrorKeepsTheUsersText()
{
    auto *edit = new TDBEdit(window_.get());
    edit->SetDataSource(source_.get());
    edit->SetDataField(QStringLiteral("Aantal"));
    layout_->addWidget(edit);
    auto *navigator = new TDBNavigator(window_.get());
    navigator->SetDataSource(source_.get());
    layout_->addWidget(navigator);
    activate();
    QCOMPARE(edit->text(), QStringLiteral("120"));

    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("-5"));
    // Leaving the edit hands "-5" to the entry rule, which throws GenError.
    other_->setFocus();

    QCOMPARE(ui_->texts(), QStringList{GenError});
    QCOMPARE(ui_->messages.first().type, MsgDlgType::Error);
    QCOMPARE(edit->text(), QStringLiteral("-5"));
    // The focus comes back to the edit through the event queue, so this check waits for it.
    QTRY_VERIFY(edit->hasFocus());
    QCOMPARE(table_->State(), TDataSetState::dsEdit);
    // The refused text never reached the field, which still holds 120 while the record stays in
    // edit.
    QCOMPARE(field("Aantal")->AsInteger(), 120);

    // Posting fails the same way and still keeps the text.
    ui_->clear();
    // Posting runs the entry rule on the typed text again.
    QTest::mouseClick(navigator->button(TDBNavigator::Button::Post), Qt::LeftButton);
    QCOMPARE(ui_->texts(), QStringList{GenError});
    QCOMPARE(edit->text(), QStringLiteral("-5"));
    QCOMPARE(table_->State(), TDataSetState::dsEdit);

    // A corrected number goes in.
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("75"));
    QTest::mouseClick(navigator->button(TDBNavigator::Button::Post), Qt::LeftButton);
    QCOMPARE(table_->State(), TDataSetState::dsBrowse);
    QCOMPARE(field("Aantal")->AsInteger(), 75);
    QCOMPARE(edit->text(), QStringLiteral("75"));
}

void TestDBControls::editRefusesCharactersTheFieldDoesNotTake()
{
    auto *edit = new TDBEdit(window_.get());
    edit->SetDataSource(source_.get());
    edit->SetDataField(QStringLiteral("Aantal"));
    layout_->addWidget(edit);
    activate();
    edit->setFocus();
    // end(false) puts the cursor after "120" with nothing selected, so a typed 5 gives "1205".
    edit->end(false);
    QTest::keyClicks(edit, QStringLiteral("x"));
    // The refused "x" beeps once, changes nothing and does not start an edit. The accepted 5 then
    // does start one.
    QCOMPARE(ui_->beeps.size(), 1);
    QCOMPARE(edit->text(), QStringLiteral("120"));
    QCOMPARE(table_->State(), TDataSetState::dsBrowse);
    QTest::keyClicks(edit, QStringLiteral("5"));
    QCOMPARE(edit->text(), QStringLiteral("1205"));
    QCOMPARE(table_->State(), TDataSetState::dsEdit);
}

void TestDBControls::escapeInEditDropsTheTypedText()
{
    auto *edit = new TDBEdit(window_.get());
    edit->SetDataSource(source_.get());
    edit->SetDataField(QStringLiteral("Klasse"));
    layout_->addWidget(edit);
    activate();
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("SEL"));
    // Escape puts back the field's "I". Leaving and posting afterwards keep "I".
    QTest::keyClick(edit, Qt::Key_Escape);
    QCOMPARE(edit->text(), QStringLiteral("I"));
    other_->setFocus();
    table_->Post();
    QCOMPARE(field("Klasse")->AsString(), QStringLiteral("I"));
}

void TestDBControls::textAndMemoFollowTheCurrentRecord()
{
    auto *text = new TDBText(window_.get());
    text->SetDataSource(source_.get());
    text->SetDataField(QStringLiteral("Source"));
    auto *memo = new TDBMemo(window_.get());
    memo->SetDataSource(source_.get());
    memo->SetDataField(QStringLiteral("Remarks"));
    memo->SetReadOnly(true);
    layout_->addWidget(text);
    layout_->addWidget(memo);
    // The handler wraps Source in brackets, so NL shows as "[NL]". Refresh makes the bound
    // controls read it again.
    field("Source")->OnGetText = [](TField *sender, QString &shown, bool) {
        shown = QStringLiteral("[%1]").arg(sender->AsString());
    };
    table_->Refresh();
    QCOMPARE(text->text(), QStringLiteral("[NL]"));
    QCOMPARE(memo->toPlainText(), QStringLiteral("Opmerking bij Apeldoorn"));
    QVERIFY(memo->isReadOnly());
    table_->Last();
    QCOMPARE(text->text(), QStringLiteral("[F]"));
    QCOMPARE(memo->toPlainText(), QStringLiteral("Opmerking bij Christmas Dream"));
    // With the table closed, both controls show empty text.
    table_->Close();
    QCOMPARE(text->text(), QString());
    QCOMPARE(memo->toPlainText(), QString());
}

void TestDBControls::memoWritesItsText()
{
    auto *memo = new TDBMemo(window_.get());
    memo->SetDataSource(source_.get());
    memo->SetDataField(QStringLiteral("Remarks"));
    layout_->addWidget(memo);
    activate();
    memo->setFocus();
    memo->moveCursor(QTextCursor::End);
    // Return adds a line break, so the field gets the old text, "\n", and the new words.
    QTest::keyClick(memo, Qt::Key_Return);
    QTest::keyClicks(memo, QStringLiteral("vroeg broeien"));
    QCOMPARE(table_->State(), TDataSetState::dsEdit);
    table_->Post();
    QCOMPARE(field("Remarks")->AsString(), QStringLiteral("Opmerking bij Apeldoorn\nvroeg broeien"));
}

void TestDBControls::tabLeavesTheMemoAndWritesNoTab()
{
    auto *memo = new TDBMemo(window_.get());
    memo->SetDataSource(source_.get());
    memo->SetDataField(QStringLiteral("Remarks"));
    layout_->addWidget(memo);
    activate();
    memo->setFocus();
    memo->moveCursor(QTextCursor::End);
    QTest::keyClicks(memo, QStringLiteral(" vroeg"));
    // Tab leaves the memo instead of typing a tab, and Shift+Tab on the next widget comes back to
    // it.
    QTest::keyClick(memo, Qt::Key_Tab);
    QVERIFY(!memo->hasFocus());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ShiftModifier);
    QVERIFY(memo->hasFocus());
    QVERIFY(!memo->toPlainText().contains(QLatin1Char('\t')));
    table_->Post();
    QCOMPARE(field("Remarks")->AsString(), QStringLiteral("Opmerking bij Apeldoorn vroeg"));
}

void TestDBControls::comboBoxTakesAnItemOrFreeText()
{
    auto *combo = new TDBComboBox(window_.get());
    combo->SetItems({QStringLiteral("ALG"), QStringLiteral("ST"), QStringLiteral("I"), QStringLiteral("II")});
    combo->SetDataSource(source_.get());
    combo->SetDataField(QStringLiteral("Klasse"));
    layout_->addWidget(combo);
    activate();
    QCOMPARE(combo->currentText(), QStringLiteral("I"));

    combo->setFocus();
    // Down moves from item "I" (index 2) to "II" (index 3), and that puts the table into edit.
    QTest::keyClick(combo, Qt::Key_Down);
    QCOMPARE(combo->currentText(), QStringLiteral("II"));
    QCOMPARE(table_->State(), TDataSetState::dsEdit);
    table_->Post();
    QCOMPARE(field("Klasse")->AsString(), QStringLiteral("II"));

    combo->lineEdit()->selectAll();
    // Text that is not among the items is taken as it is once the focus leaves, with no message.
    QTest::keyClicks(combo, QStringLiteral("Telgoed"));
    QCOMPARE(combo->currentText(), QStringLiteral("Telgoed"));
    other_->setFocus();
    table_->Post();
    QCOMPARE(field("Klasse")->AsString(), QStringLiteral("Telgoed"));
    QVERIFY(ui_->messages.isEmpty());
}

void TestDBControls::navigatorShowsChosenButtonsWithHints()
{
    using B = TDBNavigator::Button;
    auto *navigator = new TDBNavigator(window_.get());
    navigator->SetVisibleButtons({B::First, B::Prior, B::Next, B::Last});
    // Hints go to the visible buttons in order, so Next gets "Volgende" and the Last button's tool
    // tip is "Laatste".
    navigator->SetHints({QStringLiteral("Eerste"), QStringLiteral("Vorige"), QStringLiteral("Volgende"),
                         QStringLiteral("Laatste")});
    navigator->SetDataSource(source_.get());
    layout_->addWidget(navigator);
    activate();
    QVERIFY(navigator->button(B::First)->isVisible());
    QVERIFY(!navigator->button(B::Insert)->isVisible());
    QVERIFY(!navigator->button(B::Post)->isVisible());
    QCOMPARE(navigator->Hint(B::Next), QStringLiteral("Volgende"));
    QCOMPARE(navigator->button(B::Last)->toolTip(), QStringLiteral("Laatste"));

    // On the first record Prior is disabled. Next moves to RecNo 2, and Last moves to 3 and
    // disables Next.
    QVERIFY(!navigator->button(B::Prior)->isEnabled());
    QVERIFY(navigator->button(B::Next)->isEnabled());
    QTest::mouseClick(navigator->button(B::Next), Qt::LeftButton);
    QCOMPARE(table_->RecNo(), 2);
    QTest::mouseClick(navigator->button(B::Last), Qt::LeftButton);
    QCOMPARE(table_->RecNo(), 3);
    QVERIFY(!navigator->button(B::Next)->isEnabled());
    QVERIFY(navigator->button(B::First)->isEnabled());
}

void TestDBControls::navigatorErrorGoesToTheErrorBox()
{
    using B = TDBNavigator::Button;
    auto *navigator = new TDBNavigator(window_.get());
    // Without confirmation, Delete goes straight to BeforeDelete.
    navigator->SetConfirmDelete(false);
    navigator->SetDataSource(source_.get());
    layout_->addWidget(navigator);
    table_->BeforeDelete = [](TDataSet *) {
        // The EDatabaseError text is shown as it is, and the record count stays at 3.
        throw EDatabaseError(QStringLiteral("Error KD 7\r\nNiet verwijderen"));
    };
    activate();
    QTest::mouseClick(navigator->button(B::Delete), Qt::LeftButton);
    QCOMPARE(ui_->texts(), QStringList{QStringLiteral("Error KD 7\r\nNiet verwijderen")});
    QCOMPARE(table_->RecordCount(), 3);

    // A silent abort shows nothing.
    ui_->clear();
    // EAbort cancels the delete without any message.
    table_->BeforeDelete = [](TDataSet *) { throw EAbort(); };
    QTest::mouseClick(navigator->button(B::Delete), Qt::LeftButton);
    QVERIFY(ui_->messages.isEmpty());
}

void TestDBControls::gridShowsColumnsWithTitlesAndWidths()
{
    auto *grid = new TDBGrid(window_.get());
    grid->SetDataSource(source_.get());
    grid->SetColumns(
        {{QStringLiteral("Cultivar"), {}, 100},
         {QStringLiteral("Source"), QStringLiteral("Herkomst"), 68},
         {QStringLiteral("Aantal"), QStringLiteral("Voorraad"), 70, Qt::AlignRight | Qt::AlignVCenter}});
    grid->SetReadOnly(true);
    grid->SetRowSelect(true);
    layout_->addWidget(grid);
    activate();
    QAbstractItemModel *model = grid->model();
    QCOMPARE(model->rowCount(), 3);
    QCOMPARE(model->columnCount(), 3);
    QCOMPARE(model->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Cultivar"));
    QCOMPARE(model->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Herkomst"));
    QCOMPARE(model->headerData(2, Qt::Horizontal, Qt::TextAlignmentRole).value<Qt::Alignment>(),
             Qt::AlignRight | Qt::AlignVCenter);
    QCOMPARE(grid->columnWidth(0), 100);
    QCOMPARE(grid->columnWidth(1), 68);
    QCOMPARE(model->index(1, 0).data().toString(), QStringLiteral("Barcelona"));
    // Row 2 is Christmas Dream, whose Aantal of 0 is shown as "0".
    QCOMPARE(model->index(2, 2).data().toString(), QStringLiteral("0"));
    QVERIFY(!(model->flags(model->index(0, 0)) & Qt::ItemIsEditable));

    // A read-only grid does not start editing on a typed key.
    grid->setFocus();
    QTest::keyClicks(grid, QStringLiteral("x"));
    QVERIFY(!grid->EditorActive());
    // Nor does a letter jump to a row: searching is the window's, on the dataset.
    QTest::keyClicks(grid, QStringLiteral("b"));
    // Typing "b" leaves the record on 1 instead of moving to Barcelona at 2.
    QCOMPARE(table_->RecNo(), 1);
    QCOMPARE(table_->State(), TDataSetState::dsBrowse);

    // Hiding a column removes it from the model, so the count drops from 3 to 2.
    grid->SetColumnVisible(QStringLiteral("Aantal"), false);
    QCOMPARE(model->columnCount(), 2);
}

void TestDBControls::gridFollowsTheCurrentRecord()
{
    auto *grid = new TDBGrid(window_.get());
    grid->SetDataSource(source_.get());
    grid->SetColumns({{QStringLiteral("Cultivar"), {}, 100}, {QStringLiteral("Source"), {}, 68}});
    grid->SetRowSelect(true);
    layout_->addWidget(grid);
    activate();
    QCOMPARE(grid->currentIndex().row(), 0);
    table_->Last();
    QCOMPARE(grid->currentIndex().row(), 2);
    QVERIFY(grid->selectionModel()->isRowSelected(2, {}));
    QVERIFY(!grid->selectionModel()->isRowSelected(0, {}));
    // The vertical header marks only the current row and leaves the other rows empty.
    QCOMPARE(grid->model()->headerData(2, Qt::Vertical).toString(), TDataSetTableModel::CurrentMark);
    QCOMPARE(grid->model()->headerData(0, Qt::Vertical).toString(), QString());
    // A case-insensitive partial key "barc" finds Barcelona, and the grid's current row follows to
    // 1.
    QVERIFY(
        table_->Locate(QStringLiteral("Cultivar"), QStringLiteral("barc"), loCaseInsensitive | loPartialKey));
    QCOMPARE(grid->currentIndex().row(), 1);
}

void TestDBControls::clickingAGridRowMovesTheRecord()
{
    auto *grid = new TDBGrid(window_.get());
    grid->SetDataSource(source_.get());
    grid->SetColumns({{QStringLiteral("Cultivar"), {}, 100}, {QStringLiteral("Aantal"), {}, 60}});
    grid->SetRowSelect(true);
    grid->SetReadOnly(true);
    layout_->addWidget(grid);
    auto *edit = new TDBEdit(window_.get());
    edit->SetDataSource(source_.get());
    edit->SetDataField(QStringLiteral("Aantal"));
    layout_->addWidget(edit);
    activate();

    const QRect third = grid->visualRect(grid->model()->index(2, 0));
    // Clicking the middle of row 2's first cell moves the table to RecNo 3, and the bound edit
    // then shows its Aantal of 0.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, third.center());
    QCOMPARE(table_->RecNo(), 3);
    QCOMPARE(edit->text(), QStringLiteral("0"));
    QTest::keyClick(grid, Qt::Key_Up);
    QCOMPARE(table_->RecNo(), 2);

    // A pending change that the data module refuses keeps the grid on its record.
    edit->setFocus();
    edit->selectAll();
    // "-1" is still only in the edit. Clicking another row makes it go through the entry rule,
    // which refuses it.
    QTest::keyClicks(edit, QStringLiteral("-1"));
    ui_->queueAnswer(ModalResult::OK);
    const QRect first = grid->visualRect(grid->model()->index(0, 0));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, first.center());
    QVERIFY(ui_->texts().contains(GenError));
    QCOMPARE(table_->State(), TDataSetState::dsEdit);
    // The refused change keeps the table in edit on Barcelona. The grid stays on row 1 and the
    // edit keeps "-1".
    QCOMPARE(field("Cultivar")->AsString(), QStringLiteral("Barcelona"));
    QCOMPARE(grid->currentIndex().row(), 1);
    QCOMPARE(edit->text(), QStringLiteral("-1"));
}

void TestDBControls::gridRowIndicatorShowsEditAndInsert()
{
    // No activate here, because the grid model is read without any input.
    auto *grid = new TDBGrid(window_.get());
    grid->SetDataSource(source_.get());
    grid->SetColumns({{QStringLiteral("Cultivar"), {}, 100}, {QStringLiteral("Source"), {}, 68}});
    layout_->addWidget(grid);
    QAbstractItemModel *model = grid->model();
    table_->Next();
    table_->Edit();
    // The Barcelona row in edit shows EditMark in its vertical header.
    QCOMPARE(model->headerData(1, Qt::Vertical).toString(), TDataSetTableModel::EditMark);
    table_->Cancel();
    table_->Append();
    // Append adds a fourth row at index 3 with InsertMark, and the grid moves there.
    QCOMPARE(model->rowCount(), 4);
    QCOMPARE(model->headerData(3, Qt::Vertical).toString(), TDataSetTableModel::InsertMark);
    QCOMPARE(grid->currentIndex().row(), 3);
    // The other rows still show their own records while the new one is typed.
    for (int row = 0; row < 3; ++row)
        QCOMPARE(model->index(row, 0).data().toString(), QString::fromLatin1(Rows[row].cultivar));
    // The new row is empty until Cultivar is set, and it shows the value as soon as it is set.
    QCOMPARE(model->index(3, 0).data().toString(), QString());
    field("Cultivar")->SetAsString(QStringLiteral("Dordogne"));
    QCOMPARE(model->index(3, 0).data().toString(), QStringLiteral("Dordogne"));
    table_->Post();
    QCOMPARE(model->rowCount(), 4);
    // After the post, Dordogne stays at row 3 because it sorts after Christmas Dream.
    QCOMPARE(model->index(3, 0).data().toString(), QStringLiteral("Dordogne"));
    QCOMPARE(grid->currentIndex().row(), 3);
}

void TestDBControls::gridEditWritesThroughTheEntryRule()
{
    auto *grid = new TDBGrid(window_.get());
    grid->SetDataSource(source_.get());
    grid->SetColumns({{QStringLiteral("Cultivar"), {}, 100}, {QStringLiteral("Aantal"), {}, 60}});
    layout_->addWidget(grid);
    activate();
    QAbstractItemModel *model = grid->model();
    QVERIFY(model->flags(model->index(1, 1)) & Qt::ItemIsEditable);

    // setData passes "-4" through the entry rule. That fails and returns false, and the record
    // moves to RecNo 2 while Aantal stays 40.
    QVERIFY(!model->setData(model->index(1, 1), QStringLiteral("-4")));
    QCOMPARE(ui_->texts(), QStringList{GenError});
    QCOMPARE(table_->RecNo(), 2);
    QCOMPARE(field("Aantal")->AsInteger(), 40);

    // Typing into the cell and pressing Enter writes the number.
    grid->setCurrentIndex(model->index(1, 1));
    grid->setFocus();
    // The key that opens the editor is also typed into it, so two presses of 5 give 55.
    QTest::keyClick(grid, Qt::Key_5);
    QVERIFY(grid->EditorActive());
    QWidget *editor = QApplication::focusWidget();
    QVERIFY(editor && editor != grid);
    QTest::keyClick(editor, Qt::Key_5);
    QTest::keyClick(editor, Qt::Key_Return);
    // The editor hands its text over once it has seen the key itself.
    QTRY_COMPARE(field("Aantal")->AsInteger(), 55);
    QVERIFY(!grid->EditorActive());
    table_->Post();
    QCOMPARE(model->index(1, 1).data().toString(), QStringLiteral("55"));
}

void TestDBControls::gridPickListOfALookupFieldSetsTheKey()
{
    auto *grid = new TDBGrid(window_.get());
    grid->SetDataSource(source_.get());
    // dropDownRows sets how many items the cell's combo box shows, which the editor check below
    // expects to be 14.
    TDBGridColumn size{QStringLiteral("SizeLU"), QStringLiteral("Zift"), 60};
    size.dropDownRows = 14;
    grid->SetColumns({{QStringLiteral("Cultivar"), {}, 100}, size});
    layout_->addWidget(grid);
    activate();
    auto *model = grid->dataModel();
    QCOMPARE(model->index(0, 1).data().toString(), QStringLiteral("10/11"));
    // Choices are the Size values of the Sizes table. Apeldoorn's SizeId 1 shows as "10/11".
    QCOMPARE(model->choices(1),
             (QStringList{QStringLiteral("10/11"), QStringLiteral("11/12"), QStringLiteral("12/+")}));

    const QModelIndex cell = model->index(0, 1);
    grid->setCurrentIndex(cell);
    grid->edit(cell);
    // Falls back to the grid's focus widget when no index widget is set at the cell.
    auto *editor =
        qobject_cast<QComboBox *>(grid->indexWidget(cell) ? grid->indexWidget(cell) : grid->focusWidget());
    QVERIFY(editor);
    QVERIFY(!editor->isEditable());
    QCOMPARE(editor->maxVisibleItems(), 14);
    // Index 2 is "12/+", so choosing it sets the key SizeId to 3.
    editor->setCurrentIndex(2);
    QTest::keyClick(editor, Qt::Key_Return);
    QTRY_COMPARE(field("SizeId")->AsInteger(), 3);
    table_->Post();
    QCOMPARE(model->index(0, 1).data().toString(), QStringLiteral("12/+"));

    // A size not in the list is refused with one message, and the key stays 3.
    QVERIFY(!model->setData(model->index(0, 1), QStringLiteral("99/+")));
    QCOMPARE(ui_->messages.size(), 1);
    QCOMPARE(field("SizeId")->AsInteger(), 3);
}

void TestDBControls::gridModelPassesTheModelTester()
{
    auto *grid = new TDBGrid(window_.get());
    grid->SetDataSource(source_.get());
    layout_->addWidget(grid);
    // The tester reports any inconsistent model signal during the changes below as a QtTest
    // failure.
    QAbstractItemModelTester tester(grid->model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    // Without SetColumns, the grid has one column per field of the table.
    QCOMPARE(grid->model()->columnCount(), table_->FieldCount());
    table_->Next();
    table_->Edit();
    field("Klasse")->SetAsString(QStringLiteral("SE"));
    table_->Post();
    table_->Append();
    field("Cultivar")->SetAsString(QStringLiteral("Estella"));
    table_->Post();
    table_->First();
    table_->Delete();
    // One append and one delete leave 3 rows. Closing the table gives 0 rows and opening it gives
    // 3 again.
    QCOMPARE(grid->model()->rowCount(), 3);
    table_->Close();
    QCOMPARE(grid->model()->rowCount(), 0);
    table_->Open();
    QCOMPARE(grid->model()->rowCount(), 3);
    grid->SetColumns({{QStringLiteral("Cultivar"), {}, 100}});
    // Setting columns afterwards rebuilds the model to just those columns.
    QCOMPARE(grid->model()->columnCount(), 1);
}

QTEST_MAIN(TestDBControls)
#include "tst_dbcontrols.moc"
