// The index combo box on a real cultivar table: the field holds the item's position.
#include "support/ScriptedUi.h"
#include "support/TestDatabase.h"

#include "engine/dataset/TDataSource.h"
#include "engine/dataset/TField.h"
#include "platform/core/Exceptions.h"
#include "ui/dbcontrols/TDBIndexComboBox.h"

#include <QAbstractItemView>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QtTest>

using namespace kv;
using namespace kv::test;

namespace {

// MainGroups holds eleven items, so valid field values run from 0 ("(algemeen)") to 10 ("Bijgoed
// BIJ"), and 11 is the first value past the end.
const QStringList MainGroups{
    QStringLiteral("(algemeen)"),   QStringLiteral("Tulpen TU"),     QStringLiteral("Iris IR"),
    QStringLiteral("Gladiolen GL"), QStringLiteral("Dahlia DA"),     QStringLiteral("Vaste Planten VP"),
    QStringLiteral("Narcissen NA"), QStringLiteral("Hyacinthen HY"), QStringLiteral("Lelies LE"),
    QStringLiteral("Krokussen KR"), QStringLiteral("Bijgoed BIJ")};

// ProductTypes holds five items, 0 to 4, so a value of 3 reads "Planten" here and 7 finds no item
// at all.
const QStringList ProductTypes{QStringLiteral("(algemeen)"), QStringLiteral("Tulpen"),
                               QStringLiteral("Irissen"), QStringLiteral("Planten"), QStringLiteral("Rozen")};

} // namespace

class TestDBIndexComboBox : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void showsTheItemAtTheFieldValue_data();
    void showsTheItemAtTheFieldValue();
    void noItemSelectedStoresMinusOne();
    void arrowKeyChoosesAndPostStoresTheIndex();
    void choosingFromTheListPutsTheRecordInEdit();
    void readOnlyLinkTakesTheChoiceBack();
    void readOnlyFieldIgnoresArrowKeys();
    void typedLetterIsRefusedWithABeep();
    void escapeRestoresTheFieldValue();
    void replacingTheItemsShowsTheValueAgain();
    void leavingWritesTheRecordAndKeepsFocusOnError();
    void withoutAFieldTheBoxIsEmpty();

private:
    void setValue(const QVariant &value);
    void activate();

    // Points into db_->env.ui and is not owned, so cleanup clears it only after db_ is gone.
    ScriptedUi *ui_ = nullptr; // the test database's
    std::unique_ptr<TestDatabase> db_;
    std::unique_ptr<TTable> table_;
    std::unique_ptr<TDataSource> source_;
    std::unique_ptr<QWidget> window_;
    TDBIndexComboBox *combo_ = nullptr;
    QLineEdit *other_ = nullptr;
};

// Each test starts from a single record, Apeldoorn with Hoofdgroep 1, so the combo shows index 1
// ("Tulpen TU") and the table is in browse; the tests compare against this baseline.
void TestDBIndexComboBox::init()
{
    db_ = std::make_unique<TestDatabase>();
    ui_ = &db_->env.ui;
    QVERIFY(db_->isValid());
    TTableDef definition;
    definition.tableName = QStringLiteral("Cdata.DB");
    definition.fields = {TFieldDef::text(QStringLiteral("Cultivar"), 30, true),
                         TFieldDef::of(QStringLiteral("Hoofdgroep"), TFieldType::ftSmallint)};
    definition.primaryKeyCount = 1;
    // Cultivar is the single primary key field, matching primaryKeyCount 1.
    table_ = db_->createTable(definition, QStringLiteral("Cultivar"));
    table_->Open();
    table_->Append();
    table_->FieldByName(QStringLiteral("Cultivar"))->SetAsString(QStringLiteral("Apeldoorn"));
    table_->FieldByName(QStringLiteral("Hoofdgroep"))->SetAsInteger(1);
    table_->Post();
    table_->First();
    source_ = std::make_unique<TDataSource>(table_.get());

    // The window parents both widgets; other_ is a second focus target that lets tests make the
    // combo lose focus.
    window_ = std::make_unique<QWidget>();
    auto *layout = new QVBoxLayout(window_.get());
    combo_ = new TDBIndexComboBox(window_.get());
    combo_->SetItems(MainGroups);
    combo_->SetDataSource(source_.get());
    combo_->SetDataField(QStringLiteral("Hoofdgroep"));
    other_ = new QLineEdit(window_.get());
    layout->addWidget(combo_);
    layout->addWidget(other_);
}

// Teardown runs in reverse order of creation: the window and combo first, then the data source,
// then the table, then the database that created it.
void TestDBIndexComboBox::cleanup()
{
    window_.reset();
    source_.reset();
    table_.reset();
    db_.reset();
    ui_ = nullptr;
}

// Key clicks and focus tests need an active window and a focused combo; this helper is called
// before any simulated input.
void TestDBIndexComboBox::activate()
{
    window_->show();
    window_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window_.get()));
    combo_->setFocus();
    QVERIFY(combo_->hasFocus());
}

// A full Edit, SetValue, Post round trip, so the combo picks up the stored value through its data
// link rather than through an edit in progress.
void TestDBIndexComboBox::setValue(const QVariant &value)
{
    table_->Edit();
    table_->FieldByName(QStringLiteral("Hoofdgroep"))->SetValue(value);
    table_->Post();
}

// Rows 0 and 10 are the two ends of MainGroups; 11, -1 and null all fall outside it and must give
// index -1 with empty text.
void TestDBIndexComboBox::showsTheItemAtTheFieldValue_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("text");
    QTest::newRow("0") << QVariant(0) << 0 << QStringLiteral("(algemeen)");
    QTest::newRow("10, the last item") << QVariant(10) << 10 << QStringLiteral("Bijgoed BIJ");
    QTest::newRow("11, past the list") << QVariant(11) << -1 << QString();
    QTest::newRow("-1") << QVariant(-1) << -1 << QString();
    QTest::newRow("null") << QVariant() << -1 << QString();
}

void TestDBIndexComboBox::showsTheItemAtTheFieldValue()
{
    QFETCH(QVariant, value);
    QFETCH(int, index);
    QFETCH(QString, text);
    setValue(value);
    QCOMPARE(combo_->currentIndex(), index);
    QCOMPARE(combo_->currentText(), text);
}

// Value 11 leaves no item selected; marking the link modified makes Post write the combo's index
// back, so the field ends up -1 rather than 11.
void TestDBIndexComboBox::noItemSelectedStoresMinusOne()
{
    setValue(11);
    QCOMPARE(combo_->currentIndex(), -1);
    table_->Edit();
    combo_->DataLink().SetModified();
    table_->Post();
    QCOMPARE(table_->FieldByName(QStringLiteral("Hoofdgroep"))->AsInteger(), -1);
}

// Down moves from index 1 to 2 and already puts the table in dsEdit; only Post stores 2, and
// reopening the table from the database shows the value reached storage.
void TestDBIndexComboBox::arrowKeyChoosesAndPostStoresTheIndex()
{
    activate();
    QTest::keyClick(combo_, Qt::Key_Down);
    QCOMPARE(combo_->currentIndex(), 2);
    QCOMPARE(table_->State(), TDataSetState::dsEdit);
    table_->Post();
    QCOMPARE(table_->FieldByName(QStringLiteral("Hoofdgroep"))->AsInteger(), 2);
    QCOMPARE(combo_->currentText(), QStringLiteral("Iris IR"));

    auto reread = db_->openTable(QStringLiteral("Cdata.DB"));
    QCOMPARE(reread->FieldByName(QStringLiteral("Hoofdgroep"))->AsInteger(), 2);
}

// Row 8 is "Lelies LE"; scrollTo brings it into view before visualRect is used for the click, and
// the choice must leave the record in edit with the link modified.
void TestDBIndexComboBox::choosingFromTheListPutsTheRecordInEdit()
{
    activate();
    combo_->showPopup();
    QAbstractItemView *view = combo_->view();
    QTRY_VERIFY(view->isVisible());
    const QModelIndex item = view->model()->index(8, 0);
    view->scrollTo(item);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(item).center());
    QTRY_VERIFY(!view->isVisible());
    QCOMPARE(combo_->currentIndex(), 8);
    QCOMPARE(table_->State(), TDataSetState::dsEdit);
    QVERIFY(combo_->DataLink().Modified());
    table_->Post();
    QCOMPARE(table_->FieldByName(QStringLiteral("Hoofdgroep"))->AsInteger(), 8);
}

// With the combo read-only, clicking row 4 in the popup is undone: the index returns to 1 and the
// table stays in browse with the field unchanged.
void TestDBIndexComboBox::readOnlyLinkTakesTheChoiceBack()
{
    combo_->SetReadOnly(true);
    activate();
    combo_->showPopup();
    QAbstractItemView *view = combo_->view();
    QTRY_VERIFY(view->isVisible());
    const QModelIndex item = view->model()->index(4, 0);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(item).center());
    QTRY_VERIFY(!view->isVisible());
    QCOMPARE(combo_->currentIndex(), 1);
    QCOMPARE(table_->State(), TDataSetState::dsBrowse);
    QCOMPARE(table_->FieldByName(QStringLiteral("Hoofdgroep"))->AsInteger(), 1);
}

// Here the field, not the combo, is read-only; if accepted, Down, Up, Up would end at 0, so
// staying at 1 shows that every key was ignored.
void TestDBIndexComboBox::readOnlyFieldIgnoresArrowKeys()
{
    table_->FieldByName(QStringLiteral("Hoofdgroep"))->SetReadOnly(true);
    activate();
    QTest::keyClick(combo_, Qt::Key_Down);
    QTest::keyClick(combo_, Qt::Key_Up);
    QTest::keyClick(combo_, Qt::Key_Up);
    QCOMPARE(combo_->currentIndex(), 1);
    QCOMPARE(table_->State(), TDataSetState::dsBrowse);
}

void TestDBIndexComboBox::typedLetterIsRefusedWithABeep()
{
    activate();
    // "G" would otherwise jump to "Gladiolen GL".
    QTest::keyClick(combo_, Qt::Key_G, Qt::NoModifier);
    // Exactly one beep and no message box: the refusal is silent apart from the beep.
    QCOMPARE(ui_->beeps.size(), 1);
    QCOMPARE(combo_->currentIndex(), 1);
    QCOMPARE(table_->State(), TDataSetState::dsBrowse);
    QVERIFY(ui_->messages.isEmpty());
}

// Two Downs go from 1 to 3; Escape takes the box back to the field's value 1, and Post then stores
// 1.
void TestDBIndexComboBox::escapeRestoresTheFieldValue()
{
    activate();
    QTest::keyClick(combo_, Qt::Key_Down);
    QTest::keyClick(combo_, Qt::Key_Down);
    QCOMPARE(combo_->currentIndex(), 3);
    QTest::keyClick(combo_, Qt::Key_Escape);
    QCOMPARE(combo_->currentIndex(), 1);
    table_->Post();
    QCOMPARE(table_->FieldByName(QStringLiteral("Hoofdgroep"))->AsInteger(), 1);
}

// The same value is shown again under a new item list without editing the record: 3 reads
// "Gladiolen GL", then "Planten"; 7 is past ProductTypes' last index 4, giving -1, and reads
// "Hyacinthen HY" once MainGroups returns.
void TestDBIndexComboBox::replacingTheItemsShowsTheValueAgain()
{
    setValue(3);
    QCOMPARE(combo_->currentText(), QStringLiteral("Gladiolen GL"));
    combo_->SetItems(ProductTypes);
    QCOMPARE(combo_->currentText(), QStringLiteral("Planten"));
    setValue(7);
    QCOMPARE(combo_->currentIndex(), -1);
    combo_->SetItems(MainGroups);
    QCOMPARE(combo_->currentText(), QStringLiteral("Hyacinthen HY"));
    // Swapping items must not touch the dataset state.
    QCOMPARE(table_->State(), TDataSetState::dsBrowse);
}

// The validator rejects only 3. Leaving with 2 writes the field without a message; leaving with 3
// shows the error text once, sends focus back to the combo and keeps its choice of 3, while the
// field still holds 2.
void TestDBIndexComboBox::leavingWritesTheRecordAndKeepsFocusOnError()
{
    table_->FieldByName(QStringLiteral("Hoofdgroep"))->OnValidate = [](TField *field) {
        if (field->AsInteger() == 3)
            throw EDatabaseError(QStringLiteral("Error KD 99\r\nGladiolen niet toegestaan"));
    };
    activate();
    QTest::keyClick(combo_, Qt::Key_Down);
    other_->setFocus();
    QCOMPARE(table_->FieldByName(QStringLiteral("Hoofdgroep"))->AsInteger(), 2);
    QVERIFY(ui_->messages.isEmpty());

    combo_->setFocus();
    QTest::keyClick(combo_, Qt::Key_Down);
    QCOMPARE(combo_->currentIndex(), 3);
    other_->setFocus();
    QCOMPARE(ui_->texts(), QStringList{QStringLiteral("Error KD 99\r\nGladiolen niet toegestaan")});
    // Focus return is polled with QTRY_VERIFY rather than checked once.
    QTRY_VERIFY(combo_->hasFocus());
    QCOMPARE(combo_->currentIndex(), 3);
    QCOMPARE(table_->FieldByName(QStringLiteral("Hoofdgroep"))->AsInteger(), 2);
}

// An unknown field name and a closed table both leave the box at -1; reopening the table with a
// valid field shows the record's 1 again.
void TestDBIndexComboBox::withoutAFieldTheBoxIsEmpty()
{
    combo_->SetDataField(QStringLiteral("NoSuchField"));
    QCOMPARE(combo_->currentIndex(), -1);
    table_->Close();
    combo_->SetDataField(QStringLiteral("Hoofdgroep"));
    QCOMPARE(combo_->currentIndex(), -1);
    table_->Open();
    QCOMPARE(combo_->currentIndex(), 1);
}

QTEST_MAIN(TestDBIndexComboBox)
#include "tst_dbindexcombobox.moc"
