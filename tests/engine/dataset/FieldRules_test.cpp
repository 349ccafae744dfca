/*
 * Checks how fields of the sizes table enforce their rules: range, length and type checks in
 * SetValue, constraint checks at Post, text entry and display in the locale, typed access and
 * nulls, the text, change and validate hooks, accepted edit characters, declared field settings,
 * number patterns, and StoreFields outside an edit. FieldRulesTest opens the table and appends a
 * record with Cultivar already set, so each test starts in insert state on a fresh record. The
 * parameterised suites share that fixture and feed their cases through small structs. Errors are
 * caught as EDatabaseError and compared by message. Each refusal is also checked to leave the
 * value or the dataset state as it was.
 */
#include "../EngineFixture.h"

#include "engine/text/NumberText.h"

using namespace kv;
using namespace kv::test;

class FieldRulesTest : public EngineTest {
protected:
    // Runs the base SetUp before table() is used. It leaves the table in insert state with
    // Cultivar filled, which the post, key and required-field cases below build on.
    void SetUp() override
    {
        EngineTest::SetUp();
        sizes = table(QStringLiteral("Csizes.DB"));
        sizes->Open();
        sizes->Append();
        sizes->FieldByName(QStringLiteral("Cultivar"))->SetAsString(QStringLiteral("Abba"));
    }
    // Set in SetUp and positioned on the appended record when each test body starts.
    TTable *sizes = nullptr;
};

// One refused SetValue: the field name, the value offered and the exact message expected.
struct ValueErrorCase {
    const char *field;
    QVariant value;
    const char *message;
};

class FieldValueErrorTest : public FieldRulesTest, public ::testing::WithParamInterface<ValueErrorCase> {};

// The value is read before the attempt, so the last check proves that a refused SetValue leaves
// the stored value as it was, not only that it threw.
TEST_P(FieldValueErrorTest, RefusedWithThePlatformMessageAndValueKept)
{
    TField *field = sizes->FieldByName(QString::fromUtf8(GetParam().field));
    const QVariant before = field->Value();
    try {
        field->SetValue(GetParam().value);
        // Reached only if SetValue returned normally, which counts as a failure.
        FAIL() << "accepted";
    } catch (const EDatabaseError &e) {
        EXPECT_EQ(e.message(), QString::fromUtf8(GetParam().message));
    }
    EXPECT_EQ(field->Value(), before);
}

// One case for each kind of refusal. 40000 is outside the 16-bit range given in the DnaG20
// message, and 3e9 is outside the 32-bit range of Aantal. The 11-character string is over the
// 10-character limit of Size, and the last case is text that does not parse as an integer.
INSTANTIATE_TEST_SUITE_P(
    Values, FieldValueErrorTest,
    ::testing::Values(
        ValueErrorCase{"DnaG20", 40000,
                       "40000 is not a valid value for field 'DnaG20'. The allowed range is -32768 to 32767"},
        ValueErrorCase{"Aantal", 3e9,
                       "3000000000 is not a valid value for field 'Aantal'. The allowed range is -2147483648 "
                       "to 2147483647"},
        ValueErrorCase{"Size", QStringLiteral("12345678901"),
                       "'12345678901' is too long for field 'Size'. The allowed length is 10 characters"},
        ValueErrorCase{"DnaG20", QStringLiteral("twaalf"), "'twaalf' is not a valid integer value"}));

// messageStart is compared as a prefix of the error message, not as the whole message.
struct PostErrorCase {
    const char *field;
    QVariant value;
    const char *messageStart;
};

class PostConstraintTest : public FieldRulesTest, public ::testing::WithParamInterface<PostErrorCase> {};

// Size is filled first so that Cultivar and Size are both set before the rule under test is
// broken.
TEST_P(PostConstraintTest, PostFailsWithTheEngineMessageAndStaysInInsert)
{
    sizes->FieldByName(QStringLiteral("Size"))->SetAsString(QStringLiteral("10/11"));
    // The key case posts one record and appends a second with the same Cultivar and Size, so the
    // second Post collides. The other cases set one field to a value that SetValue accepts but
    // that breaks a rule checked at Post.
    if (QByteArray(GetParam().field) == "Key") {
        sizes->Post();
        sizes->Append();
        sizes->FieldByName(QStringLiteral("Cultivar"))->SetAsString(QStringLiteral("Abba"));
        sizes->FieldByName(QStringLiteral("Size"))->SetAsString(QStringLiteral("10/11"));
    } else {
        sizes->FieldByName(QString::fromUtf8(GetParam().field))->SetValue(GetParam().value);
    }
    try {
        sizes->Post();
        FAIL() << "posted";
    } catch (const EDatabaseError &e) {
        EXPECT_TRUE(e.message().startsWith(QString::fromUtf8(GetParam().messageStart))) << e.what();
    }
    // After a failed Post the record must still be in insert, so it can be corrected and posted
    // again.
    EXPECT_EQ(sizes->State(), TDataSetState::dsInsert);
}

// -1 and -0.01 pass SetValue but fall below the minimum checked at Post. An empty QVariant clears
// Cultivar, leaving a required field empty.
INSTANTIATE_TEST_SUITE_P(
    Constraints, PostConstraintTest,
    ::testing::Values(PostErrorCase{"Key", {}, "Key violation"}, PostErrorCase{"Aantal", -1, "Minimum va"},
                      PostErrorCase{"Prijs", -0.01, "Minimum va"},
                      PostErrorCase{"Cultivar", QVariant(), "Field 'Cultivar' must have a value"}));

// typed is passed to SetText; shown is the text Text() must give back.
struct TextCase {
    const char *field;
    const char *typed;
    const char *shown;
};

class TextEntryTest : public FieldRulesTest, public ::testing::WithParamInterface<TextCase> {};

TEST_P(TextEntryTest, TypedTextIsStoredAndShownInTheLocale)
{
    TField *field = sizes->FieldByName(QString::fromUtf8(GetParam().field));
    field->SetText(QString::fromUtf8(GetParam().typed));
    EXPECT_EQ(field->Text(), QString::fromUtf8(GetParam().shown));
}

// Prijs is shown with a decimal comma and two decimals: "1.5" is read as 1.5 and shown as "1,50".
// The date "15-1-2026" comes back with its day and month padded to two digits. Empty text leaves
// the integer field empty, so it shows as empty.
INSTANTIATE_TEST_SUITE_P(Texts, TextEntryTest,
                         ::testing::Values(TextCase{"DnaG20", "12", "12"}, TextCase{"DnaG20", "", ""},
                                           TextCase{"Prijs", "0,25", "0,25"},
                                           TextCase{"Prijs", "1.5", "1,50"},
                                           TextCase{"Gstagemin", "15-1-2026", "15-01-2026"},
                                           TextCase{"Size", "12/+", "12/+"}));

// A fresh field is null yet reads as 0 and as an empty string. SetAsFloat(12.0) reads back as the
// integer 12, and Clear makes the field null again.
TEST_F(FieldRulesTest, TypedAccessAndNulls)
{
    TField *aantal = sizes->FieldByName(QStringLiteral("Aantal"));
    EXPECT_TRUE(aantal->IsNull());
    EXPECT_EQ(aantal->AsInteger(), 0);
    EXPECT_EQ(aantal->AsString(), QString());
    aantal->SetAsFloat(12.0);
    EXPECT_EQ(aantal->AsInteger(), 12);
    aantal->Clear();
    EXPECT_TRUE(aantal->IsNull());
    TField *date = sizes->FieldByName(QStringLiteral("Gstagemin"));
    date->SetAsDateTime(toDateTime(QDate(2026, 1, 15)));
    EXPECT_EQ(toQDate(date->AsDateTime()), QDate(2026, 1, 15));
    // Size is filled so the record can be posted. Refresh then reads it back from storage, where
    // the date is unchanged and the cleared Aantal is still null.
    sizes->FieldByName(QStringLiteral("Size"))->SetAsString(QStringLiteral("5/6"));
    sizes->Post();
    sizes->Refresh();
    EXPECT_EQ(toQDate(date->AsDateTime()), QDate(2026, 1, 15));
    EXPECT_TRUE(aantal->IsNull());
}

// OnSetText replaces the conversion of typed text and OnGetText the shown text. OnChange records
// each change that is accepted, and OnValidate refuses a value by throwing.
TEST_F(FieldRulesTest, GetSetTextChangeAndValidateEvents)
{
    TField *days = sizes->FieldByName(QStringLiteral("DnaG20"));
    // Entry in weeks, stored in days.
    days->OnSetText = [](TField *f, const QString &text) { f->SetAsInteger(text.toInt() * 7); };
    days->OnGetText = [](TField *f, QString &text, bool) {
        text = f->IsNull() ? QString() : QString::number(f->AsInteger() / 7);
    };
    QStringList changes;
    days->OnChange = [&](TField *f) { changes.append(f->AsString()); };
    days->OnValidate = [](TField *f) {
        if (f->AsInteger() > 70)
            throw EDatabaseError(QStringLiteral("te lang"));
    };
    // "2" is stored as 2*7 = 14 and shown as 14/7 = 2.
    days->SetText(QStringLiteral("2"));
    EXPECT_EQ(days->AsInteger(), 14);
    EXPECT_EQ(days->Text(), QStringLiteral("2"));
    // "11" gives 77, which is over 70, so OnValidate throws. The stored 14 stays, and OnChange was
    // called only for the accepted 14.
    EXPECT_THROW(days->SetText(QStringLiteral("11")), EDatabaseError);
    EXPECT_EQ(days->AsInteger(), 14);
    EXPECT_EQ(changes, (QStringList{QStringLiteral("14")}));
}

// By default an integer field accepts digits and refuses letters. SetValidChars replaces that set:
// '-' is refused once it is left out, and ',' is accepted once it is listed. The text field Size
// accepts '/'.
TEST_F(FieldRulesTest, AcceptedEditCharacters)
{
    TField *days = sizes->FieldByName(QStringLiteral("DnaG20"));
    EXPECT_TRUE(days->IsValidChar(QLatin1Char('7')));
    EXPECT_FALSE(days->IsValidChar(QLatin1Char('a')));
    days->SetValidChars(QStringLiteral("+0123456789,"));
    EXPECT_FALSE(days->IsValidChar(QLatin1Char('-')));
    EXPECT_TRUE(days->IsValidChar(QLatin1Char(',')));
    EXPECT_TRUE(sizes->FieldByName(QStringLiteral("Size"))->IsValidChar(QLatin1Char('/')));
}

// AddFields limits the opened table to the three declared fields, and each keeps its type from the
// table. Settings made before Open are still there after Open, and the display format is still
// there after Close and a second Open.
TEST_F(FieldRulesTest, DeclaredFieldsKeepTheirSettingsAcrossReopen)
{
    TTable *t = table(QStringLiteral("Csizes.DB"));
    t->AddFields({QStringLiteral("Cultivar"), QStringLiteral("Size"), QStringLiteral("Aantal")});
    t->FieldByName(QStringLiteral("Aantal"))->SetDisplayFormat(QStringLiteral("#,##0"));
    t->FieldByName(QStringLiteral("Aantal"))->SetDisplayLabel(QStringLiteral("Stuks"));
    t->Open();
    EXPECT_EQ(t->FieldCount(), 3);
    EXPECT_EQ(t->FieldByName(QStringLiteral("Aantal"))->DataType(), TFieldType::ftInteger);
    EXPECT_EQ(t->FieldByName(QStringLiteral("Aantal"))->DisplayLabel(), QStringLiteral("Stuks"));
    EXPECT_EQ(t->FindField(QStringLiteral("Prijs")), nullptr);
    // FindField returns nullptr for a field that is not declared, while FieldByName throws.
    EXPECT_THROW(t->FieldByName(QStringLiteral("Prijs")), EDatabaseError);
    t->Close();
    t->Open();
    EXPECT_EQ(t->FieldByName(QStringLiteral("Aantal"))->DisplayFormat(), QStringLiteral("#,##0"));

    // Declaring a field the table does not have makes Open throw and leaves the table inactive.
    TTable *missing = table(QStringLiteral("Csizes.DB"));
    missing->AddField(QStringLiteral("Bestaatniet"));
    EXPECT_THROW(missing->Open(), EDatabaseError);
    EXPECT_FALSE(missing->Active());
}

struct FormatCase {
    const char *pattern;
    double value;
    const char *expected;
};

// Calls NumberText directly, without the table fixture, using a Dutch locale.
class FormatFloatTest : public ::testing::TestWithParam<FormatCase> {};

TEST_P(FormatFloatTest, FormatsLikeTheDisplayPattern)
{
    EXPECT_EQ(NumberText::byPattern(QString::fromUtf8(GetParam().pattern), GetParam().value,
                                    QLocale(QLocale::Dutch, QLocale::Netherlands)),
              QString::fromUtf8(GetParam().expected));
}

// '#' drops a zero digit, so under "#.#" 0 gives "" and 0.5 gives ",5", while '0' forces a digit.
// ',' groups thousands, shown as '.' in this locale. Values are rounded to the nearest: 12.6 gives
// 13 and 1.23456 gives "1,235". The section after ';' formats negatives without a minus sign, so
// -1.5 gives "(1,50)".
INSTANTIATE_TEST_SUITE_P(
    Patterns, FormatFloatTest,
    ::testing::Values(FormatCase{"#0", 12.6, "13"}, FormatCase{"#0", 0, "0"},
                      FormatCase{"#0.###", 2.5, "2,5"}, FormatCase{"#0.###", 1.23456, "1,235"},
                      FormatCase{"#.#", 0, ""}, FormatCase{"#.#", 0.5, ",5"}, FormatCase{"#.#", 2.5, "2,5"},
                      FormatCase{"#.#", 3, "3"}, FormatCase{"#,##0.00", 1234567.891, "1.234.567,89"},
                      FormatCase{"#0", -4.2, "-4"}, FormatCase{"0.00;(0.00)", -1.5, "(1,50)"}));

// Values stored without an edit pass the same field checks as SetValue and a post: a refused
// value, an empty required field or a field that orders the list leave the record as it is;
// accepted ones are written and shown at once, and the list stays where it was.
TEST_F(FieldRulesTest, StoredFieldsPassTheFieldRulesWithoutAnEdit)
{
    // Two records are posted, the first with Aantal 500 and the second without. First then returns
    // to the record with 500, so each check can tell which record a store changed.
    sizes->FieldByName(QStringLiteral("Size"))->SetAsString(QStringLiteral("10/11"));
    sizes->FieldByName(QStringLiteral("Aantal"))->SetAsInteger(500);
    sizes->Post();
    sizes->Append();
    sizes->FieldByName(QStringLiteral("Cultivar"))->SetAsString(QStringLiteral("Abba"));
    sizes->FieldByName(QStringLiteral("Size"))->SetAsString(QStringLiteral("12/13"));
    sizes->Post();
    sizes->First();
    TField *aantal = sizes->FieldByName(QStringLiteral("Aantal"));
    TField *dnaG20 = sizes->FieldByName(QStringLiteral("DnaG20"));
    TField *cultivar = sizes->FieldByName(QStringLiteral("Cultivar"));
    // Returns the message of an EDatabaseError thrown by the action, or an empty string if the
    // action returns normally. That lets refused and accepted calls be compared the same way.
    const auto errorOf = [](const std::function<void()> &action) {
        try {
            action();
        } catch (const EDatabaseError &e) {
            return e.message();
        }
        return QString();
    };
    struct Case {
        QList<std::pair<TField *, QVariant>> values;
        QString error;
    };
    // In the first case DnaG20 12 is a valid value, but the invalid Aantal in the same call
    // refuses the whole call, so DnaG20 stays null. Cultivar is refused as a field that cannot be
    // modified, whatever value is offered.
    const Case refused[] = {
        {{{dnaG20, 12}, {aantal, QStringLiteral("veel")}},
         QStringLiteral("'veel' is not a valid integer value")},
        {{{dnaG20, 40000}},
         QStringLiteral("40000 is not a valid value for field 'DnaG20'. The allowed range is "
                        "-32768 to 32767")},
        {{{cultivar, QVariant()}}, QStringLiteral("Field 'Cultivar' cannot be modified")},
    };
    // After each refusal Aantal still reads 500 and DnaG20 is still null, so no part of the call
    // was written.
    for (const Case &c : refused) {
        EXPECT_EQ(errorOf([&] { sizes->StoreFields(c.values); }), c.error);
        EXPECT_EQ(aantal->AsInteger(), 500);
        EXPECT_TRUE(dnaG20->IsNull());
    }
    // With DnaG20 required and still empty, storing only Aantal fails as a post would. Required is
    // reset afterwards so the accepted store below can pass.
    dnaG20->SetRequired(true);
    EXPECT_EQ(errorOf([&] {
                  sizes->StoreFields({{aantal, 7}});
              }),
              QStringLiteral("Field 'DnaG20' must have a value"));
    dnaG20->SetRequired(false);

    const int shownBefore = sizes->RecNo();
    // 20.6 is stored as 21 and the empty QVariant clears Aantal. The record number and browse
    // state do not change.
    sizes->StoreFields({{dnaG20, 20.6}, {aantal, QVariant()}});
    EXPECT_EQ(sizes->RecNo(), shownBefore);
    EXPECT_EQ(dnaG20->AsInteger(), 21); // rounded as SetValue rounds
    EXPECT_TRUE(aantal->IsNull());
    EXPECT_EQ(sizes->State(), TDataSetState::dsBrowse);
    // Next and First read the record again from the list, and Refresh reads it from storage; each
    // still shows 21 and a null Aantal.
    sizes->Next();
    sizes->First();
    EXPECT_EQ(dnaG20->AsInteger(), 21);
    sizes->Refresh();
    EXPECT_EQ(dnaG20->AsInteger(), 21);
    EXPECT_TRUE(aantal->IsNull());
    // The second record never received a value for DnaG20.
    sizes->Next();
    EXPECT_TRUE(sizes->FieldByName(QStringLiteral("DnaG20"))->IsNull()); // the other size kept its value
}
