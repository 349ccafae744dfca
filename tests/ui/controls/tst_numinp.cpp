// The numeric input controls, driven through the keyboard and the clipboard offscreen.
#include "support/TestEnvironment.h"
#include "ui/controls/TCustomNumInp.h"
#include "ui/controls/TNumFld.h"
#include "ui/controls/TNumInp.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QDataStream>
#include <QMenu>
#include <QVBoxLayout>
#include <QtTest>

#include <cmath>
#include <memory>

using namespace kv;

// Registering both enums lets them serve as QTest data columns read by QFETCH and be wrapped with
// QVariant::fromValue, as the Datatype property check does.
Q_DECLARE_METATYPE(kv::TDataType)
Q_DECLARE_METATYPE(kv::TNumericType)

namespace {

// Dutch formatting uses a comma as decimal separator and a dot to group thousands; every expected
// text below, such as "1,5" or "1.234,50", depends on this locale.
QLocale dutch()
{
    return QLocale(QLocale::Dutch, QLocale::Netherlands);
}

} // namespace

// init() gives each test function a fresh environment and a shown window holding three TNumInp
// fields, and cleanup() tears them down, so no text, range, focus or recorded beep carries over
// between tests.
class TestNumInp : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void startsAsDocumented();
    void typedKeysAreFiltered_data();
    void typedKeysAreFiltered();
    void backspaceKeepsExponentSign();
    void backspaceInFormattedNumberKeepsCaret();
    void keypadDecimalKeyGivesSeparator();
    void leavingTakesOverText_data();
    void leavingTakesOverText();
    void formatsPerType_data();
    void formatsPerType();
    void currencyTextParsesSignAndDigitsOnly_data();
    void currencyTextParsesSignAndDigitsOnly();
    void datatypeAppliesItsLimits();
    void minMaxSettersKeepTheRangeOrdered();
    void setValueIsRangeChecked();
    void validateOnMovesValueIntoRange();
    void digitsSetMaximumLength();
    void typedReadersRoundOrGiveZero();
    void paste_data();
    void paste();
    void contextMenuPasteIsChecked();
    void negativeValueShowsInNegativeColor();
    void alignmentAppliesWithoutFocus();
    void navigationKeys();
    void escapeUndoesTheEdit();
    void publishedPropertiesAndSavedValue();

private:
    TNumInp *field(int index) const { return fields_.at(index); }
    void focusOn(QWidget *widget);
    void typeInto(TNumInp *target, const QString &keys);

    std::unique_ptr<test::TestEnvironment> env_;
    // Points at the ui member of env_, whose recorded beeps and messages are what the tests count,
    // so it is valid only while env_ lives.
    ScriptedUi *ui_ = nullptr;
    std::unique_ptr<QWidget> window_;
    QList<TNumInp *> fields_;
};

void TestNumInp::init()
{
    env_ = std::make_unique<test::TestEnvironment>();
    env_->setLocale(dutch());
    ui_ = &env_->ui;
    window_ = std::make_unique<QWidget>();
    auto *layout = new QVBoxLayout(window_.get());
    fields_.clear();
    // Three fields are needed: focusOn switches to a second one, Tab and Down need a field to move
    // to, and Up returns from field(2).
    for (int i = 0; i < 3; ++i) {
        auto *input = new TNumInp(window_.get());
        input->setObjectName(QStringLiteral("num%1").arg(i));
        layout->addWidget(input);
        fields_ << input;
    }
    // Focus only reaches a widget inside the active window, so init waits for activation; a failed
    // QVERIFY here fails the test function before it runs.
    window_->show();
    window_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window_.get()));
}

void TestNumInp::cleanup()
{
    // The window goes first, taking its child fields with it, before the environment that ui_
    // points into; clearing fields_ and ui_ leaves no dangling pointer for the next init().
    window_.reset();
    fields_.clear();
    ui_ = nullptr;
    env_.reset();
}

// Moves the focus into the widget as the Tab key does, also when it has the focus already.
void TestNumInp::focusOn(QWidget *widget)
{
    // setFocus on a widget that already has focus sends no focus-in, so the focus first goes to
    // field(1) when the target is field(2), otherwise to field(2); QTRY_VERIFY waits for the
    // change to arrive.
    if (widget->hasFocus()) {
        QWidget *other = widget == field(2) ? field(1) : field(2);
        other->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(other->hasFocus());
    }
    // QLineEdit selects all its text when entered with the Tab reason, so the keys typed next
    // replace the old text instead of adding to it.
    widget->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(widget->hasFocus());
}

// Enters the field like a user tabbing into it (all text selected) and types.
void TestNumInp::typeInto(TNumInp *target, const QString &keys)
{
    focusOn(target);
    QTest::keyClicks(target, keys);
}

void TestNumInp::startsAsDocumented()
{
    // Kept out of the window, so no layout resizes it and the default width of 85 can be checked.
    TNumInp standalone;
    QCOMPARE(standalone.text(), QStringLiteral("0"));
    QCOMPARE(standalone.width(), 85);
    QCOMPARE(standalone.datatype(), TDataType::dtExtended);
    QCOMPARE(standalone.numericType(), TNumericType::ntGeneral);
    QCOMPARE(standalone.digits(), 12);
    QCOMPARE(standalone.decimals(), 2);
    QVERIFY(standalone.validate());
    QCOMPARE(standalone.min(), 0.0L);
    QCOMPARE(standalone.max(), 0.0L);
    QCOMPARE(standalone.negativeColor(), QColor(Qt::black));
    QVERIFY(standalone.autoSelect());
    QVERIFY(!standalone.tabOnEnterKey());
}

void TestNumInp::typedKeysAreFiltered_data()
{
    QTest::addColumn<TDataType>("datatype");
    QTest::addColumn<TNumericType>("numericType");
    QTest::addColumn<int>("digits");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("beeps");

    // Each row types its keys over the selected text and expects the resulting text and beep
    // count. For integer types letters, the separator and E vanish without a beep, a minus is only
    // taken in front, and a plus beeps even there.
    const auto general = TNumericType::ntGeneral;
    // Integer types: letters, separator and exponent vanish silently; signs only in front.
    QTest::newRow("integer letter dropped") << TDataType::dtInteger << general << 12 << "12a3"
                                            << "123" << 0;
    QTest::newRow("integer separator dropped") << TDataType::dtInteger << general << 12 << "1,5"
                                               << "15" << 0;
    QTest::newRow("integer exponent dropped") << TDataType::dtSmallInt << general << 12 << "1e5"
                                              << "15" << 0;
    QTest::newRow("byte minus at start") << TDataType::dtByte << general << 12 << "-5"
                                         << "-5" << 0;
    QTest::newRow("word minus later") << TDataType::dtWord << general << 12 << "5-"
                                      << "5" << 1;
    QTest::newRow("shortint plus") << TDataType::dtShortint << general << 12 << "+5"
                                   << "5" << 1;
    // None of the three keys is accepted and none beeps, so the selected initial "0" stays.
    QTest::newRow("shortint symbols") << TDataType::dtShortint << general << 12 << "x!%"
                                      << "0" << 0;
    // Float types in general format.
    QTest::newRow("second separator") << TDataType::dtDouble << general << 12 << "1,5,2"
                                      << "1,52" << 1;
    // In Dutch the dot groups thousands, so it is dropped without a beep and "1.5" becomes "15".
    QTest::newRow("dot is no separator in Dutch") << TDataType::dtExtended << general << 12 << "1.5"
                                                  << "15" << 0;
    QTest::newRow("e becomes E") << TDataType::dtDouble << general << 12 << "1e5"
                                 << "1E5" << 0;
    // An E with no digit before it beeps and is dropped; the following 5 then lands normally.
    QTest::newRow("E must follow a digit") << TDataType::dtDouble << general << 12 << "e5"
                                           << "5" << 1;
    QTest::newRow("second E") << TDataType::dtDouble << general << 12 << "1E5E"
                              << "1E5" << 1;
    QTest::newRow("minus after E") << TDataType::dtDouble << general << 12 << "-1E-5"
                                   << "-1E-5" << 0;
    QTest::newRow("plus after E") << TDataType::dtSingle << general << 12 << "1E+5"
                                  << "1E+5" << 0;
    QTest::newRow("minus in mantissa") << TDataType::dtDouble << general << 12 << "1-"
                                       << "1" << 1;
    QTest::newRow("plus at start") << TDataType::dtDouble << general << 12 << "+1"
                                   << "1" << 1;
    // Digits 3 caps the text at three characters: "4" and "5" are each refused with a beep, giving
    // two.
    QTest::newRow("maximum length") << TDataType::dtDouble << general << 3 << "12345"
                                    << "123" << 2;
    QTest::newRow("exponent format") << TDataType::dtSingle << TNumericType::ntExponent << 12 << "2,5e3"
                                     << "2,5E3" << 0;
    // Fixed formats (Decimals 2): one separator, sign only in front, limited parts.
    const auto fixed = TNumericType::ntFixed;
    // Decimals stays at its default of 2, so the third decimal "4" is refused with one beep.
    QTest::newRow("fixed decimals limited") << TDataType::dtDouble << fixed << 12 << "1,234"
                                            << "1,23" << 1;
    QTest::newRow("fixed exponent dropped") << TDataType::dtDouble << fixed << 12 << "12e"
                                            << "12" << 0;
    QTest::newRow("fixed second separator") << TDataType::dtDouble << fixed << 12 << "1,,5"
                                            << "1,5" << 1;
    // Here a digit is lost without any beep: Digits 4 with Decimals 2 turns the typed "1234" into
    // "12,4".
    QTest::newRow("fixed integer part full") << TDataType::dtDouble << fixed << 4 << "1234"
                                             << "12,4" << 0;
    QTest::newRow("number minus later") << TDataType::dtDouble << TNumericType::ntNumber << 12 << "5-"
                                        << "5" << 1;
    QTest::newRow("currency double minus") << TDataType::dtDouble << TNumericType::ntCurrency << 12 << "--5"
                                           << "-5" << 1;
}

void TestNumInp::typedKeysAreFiltered()
{
    QFETCH(TDataType, datatype);
    QFETCH(TNumericType, numericType);
    QFETCH(int, digits);
    QFETCH(QString, keys);
    QFETCH(QString, expected);
    QFETCH(int, beeps);

    TNumInp *input = field(0);
    input->setDatatype(datatype);
    input->setNumericType(numericType);
    input->setDigits(digits);
    if (numericType == TNumericType::ntFixed || numericType == TNumericType::ntNumber ||
        numericType == TNumericType::ntCurrency)
        input->setValue(0); // text of value 0 in that format, e.g. "0,00"
    typeInto(input, keys);
    QCOMPARE(input->text(), expected);
    QCOMPARE(ui_->beeps.size(), beeps);
    QVERIFY(ui_->messages.isEmpty());
}

void TestNumInp::backspaceKeepsExponentSign()
{
    TNumInp *input = field(0);
    input->setDatatype(TDataType::dtDouble);
    typeInto(input, QStringLiteral("1E-5"));
    input->setCursorPosition(2); // right after the E
    // Deleting the E would leave "1-5", a minus inside the mantissa, so the key is refused with a
    // beep and the text stays.
    QTest::keyClick(input, Qt::Key_Backspace);
    QCOMPARE(input->text(), QStringLiteral("1E-5"));
    QCOMPARE(ui_->beeps.size(), 1);

    input->setCursorPosition(3); // after the sign: it may go
    QTest::keyClick(input, Qt::Key_Backspace);
    QCOMPARE(input->text(), QStringLiteral("1E5"));
    // The count stays at 1: removing the exponent's sign is accepted silently.
    QCOMPARE(ui_->beeps.size(), 1);
}

void TestNumInp::backspaceInFormattedNumberKeepsCaret()
{
    TNumInp *input = field(0);
    input->setDatatype(TDataType::dtDouble);
    input->setNumericType(TNumericType::ntNumber);
    input->setRange(0, 1e6);
    input->setValue(1234.5);
    // Number format groups thousands with the Dutch dot and shows two decimals: 1234.5 gives
    // "1.234,50".
    QCOMPARE(input->text(), QStringLiteral("1.234,50"));
    focusOn(input);
    input->setCursorPosition(5); // "1.234|,50"
    // Backspace removes the "4" and the group dot goes too, giving "123,50"; the caret stays
    // before the comma at index 3, so the typed "9" gives "1239,50".
    QTest::keyClick(input, Qt::Key_Backspace);
    QCOMPARE(input->text(), QStringLiteral("123,50"));
    QTest::keyClicks(input, QStringLiteral("9"));
    QCOMPARE(input->text(), QStringLiteral("1239,50"));
    // Tab takes the text over: the value becomes 1239.5 and the text is regrouped as "1.239,50".
    QTest::keyClick(input, Qt::Key_Tab);
    QCOMPARE(input->value(), 1239.5L);
    QCOMPARE(input->text(), QStringLiteral("1.239,50"));
}

void TestNumInp::keypadDecimalKeyGivesSeparator()
{
    TNumInp *input = field(0);
    input->setDatatype(TDataType::dtDouble);
    focusOn(input);
    QTest::keyClick(input, Qt::Key_1);
    // A keypad period is turned into the locale's comma, unlike a plain period, which the Dutch
    // filtering row drops.
    QTest::keyClick(input, Qt::Key_Period, Qt::KeypadModifier);
    QTest::keyClick(input, Qt::Key_5);
    QCOMPARE(input->text(), QStringLiteral("1,5"));
}

void TestNumInp::leavingTakesOverText_data()
{
    QTest::addColumn<TDataType>("datatype");
    QTest::addColumn<double>("min");
    QTest::addColumn<double>("max");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("message"); // empty: taken over
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("shown");

    // Refused text keeps the field's previous value while the typed text stays shown; here 150
    // against 0..100 leaves value 0.
    QTest::newRow("integer above range") << TDataType::dtInteger << 0.0 << 100.0 << "150"
                                         << "Value must be between 0 and 100" << 0.0 << "150";
    QTest::newRow("integer in range") << TDataType::dtInteger << 0.0 << 100.0 << "99"
                                      << "" << 99.0 << "99";
    // The expected value 0.5 is not typed: setRange(0.5, 10) has already moved the starting value
    // 0 up to Min, and refusing "0,25" keeps it.
    QTest::newRow("float below range") << TDataType::dtDouble << 0.5 << 10.0 << "0,25"
                                       << "Value must be between 0,5 and 10" << 0.5 << "0,25";
    QTest::newRow("float in range") << TDataType::dtDouble << 0.5 << 10.0 << "2,75"
                                    << "" << 2.75 << "2,75";
    QTest::newRow("negative in range") << TDataType::dtSmallInt << -50.0 << 50.0 << "-7"
                                       << "" << -7.0 << "-7";
    // Text that does not parse gives its own message instead of the range one.
    QTest::newRow("exponent without digits") << TDataType::dtDouble << 0.0 << 1e9 << "1E"
                                             << "'1E' is no valid numeric input." << 0.0 << "1E";
    QTest::newRow("sign only") << TDataType::dtDouble << -10.0 << 10.0 << "-"
                               << "'-' is no valid numeric input." << 0.0 << "-";
    QTest::newRow("empty is zero") << TDataType::dtDouble << -10.0 << 10.0 << ""
                                   << "" << 0.0 << "0";
}

void TestNumInp::leavingTakesOverText()
{
    QFETCH(TDataType, datatype);
    QFETCH(double, min);
    QFETCH(double, max);
    QFETCH(QString, keys);
    QFETCH(QString, message);
    QFETCH(double, value);
    QFETCH(QString, shown);

    TNumInp *input = field(0);
    input->setDatatype(datatype);
    input->setRange(min, max);
    typeInto(input, keys);
    // Typing nothing leaves the selected "0" in place; Backspace removes it so the field is really
    // empty when left.
    if (keys.isEmpty())
        QTest::keyClick(input, Qt::Key_Backspace);
    QTest::keyClick(input, Qt::Key_Tab);

    // Accepted text lets Tab move the focus on to field(1). Refused text shows a single OK-only
    // error dialog and keeps the focus in the field with all its text selected for retyping.
    if (message.isEmpty()) {
        QVERIFY(ui_->messages.isEmpty());
        QTRY_VERIFY(field(1)->hasFocus());
    } else {
        QCOMPARE(ui_->texts(), QStringList{message});
        QCOMPARE(ui_->messages.first().type, MsgDlgType::Error);
        QCOMPARE(ui_->messages.first().buttons, MsgDlgButtons(MsgDlgBtn::OK));
        QVERIFY(input->hasFocus());
        QCOMPARE(input->selectedText(), input->text());
    }
    QCOMPARE(input->text(), shown);
    ui_->clear();
    QCOMPARE(static_cast<double>(input->value()), value);
}

void TestNumInp::formatsPerType_data()
{
    QTest::addColumn<TDataType>("datatype");
    QTest::addColumn<TNumericType>("numericType");
    QTest::addColumn<int>("digits");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("expected");

    // Digits counts significant digits in general and exponent format: 3.14159 with Digits 4 gives
    // "3,142", and 12345 in exponent format gives "1,235E+04". General switches to E notation for
    // 1.5e20 and 1e-6.
    const TDataType dbl = TDataType::dtDouble;
    QTest::newRow("general") << dbl << TNumericType::ntGeneral << 12 << 2 << 1234.5 << "1234,5";
    QTest::newRow("general precision") << dbl << TNumericType::ntGeneral << 4 << 2 << 3.14159 << "3,142";
    QTest::newRow("general large") << dbl << TNumericType::ntGeneral << 12 << 2 << 1.5e20 << "1,5E20";
    QTest::newRow("general small") << dbl << TNumericType::ntGeneral << 12 << 2 << 1e-6 << "1E-06";
    QTest::newRow("exponent") << dbl << TNumericType::ntExponent << 4 << 2 << 12345.0 << "1,235E+04";
    QTest::newRow("fixed") << dbl << TNumericType::ntFixed << 12 << 2 << 1234.5 << "1234,50";
    QTest::newRow("fixed rounds") << dbl << TNumericType::ntFixed << 12 << 1 << 2.25 << "2,3";
    QTest::newRow("number") << dbl << TNumericType::ntNumber << 12 << 2 << 1234567.891 << "1.234.567,89";
    QTest::newRow("number negative") << dbl << TNumericType::ntNumber << 12 << 0 << -1234.0 << "-1.234";
    // Currency puts € and a no-break space in front and, in the next row, shows a negative amount
    // in brackets instead of with a minus.
    QTest::newRow("currency") << dbl << TNumericType::ntCurrency << 12 << 2 << 1234.5
                              << QStringLiteral("€\u00A01.234,50");
    QTest::newRow("currency negative")
        << dbl << TNumericType::ntCurrency << 12 << 2 << -0.5 << QStringLiteral("(€\u00A00,50)");
    // Integer types round 2.5 up to 3, show no group separators and turn -0.4 into "0", not "-0".
    QTest::newRow("integer rounds up")
        << TDataType::dtInteger << TNumericType::ntGeneral << 12 << 0 << 2.5 << "3";
    QTest::newRow("integer no separators")
        << TDataType::dtInteger << TNumericType::ntGeneral << 12 << 0 << -1234567.0 << "-1234567";
    QTest::newRow("integer minus zero")
        << TDataType::dtSmallInt << TNumericType::ntGeneral << 12 << 0 << -0.4 << "0";
}

void TestNumInp::formatsPerType()
{
    QFETCH(TDataType, datatype);
    QFETCH(TNumericType, numericType);
    QFETCH(int, digits);
    QFETCH(int, decimals);
    QFETCH(double, value);
    QFETCH(QString, expected);

    TNumInp *input = field(0);
    input->setDatatype(datatype);
    input->setNumericType(numericType);
    input->setDigits(digits);
    input->setDecimals(decimals);
    // Validate is off so each row's value is shown without a range check against the default Min
    // and Max.
    input->setValidate(false);
    input->setValue(value);
    QCOMPARE(input->text(), expected);
    QVERIFY(ui_->messages.isEmpty());
}

void TestNumInp::currencyTextParsesSignAndDigitsOnly_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<double>("value");

    // Only sign, digits and separator count when the text is read: "€ -1.234,56" gives -1234.56,
    // brackets also mean negative, and blanks, grouping dots and letters such as "EUR" are
    // ignored.
    QTest::newRow("symbol, thousands, minus") << QStringLiteral("€ -1.234,56") << -1234.56;
    QTest::newRow("brackets") << QStringLiteral("(€ 1.234,56)") << -1234.56;
    QTest::newRow("blanks") << QStringLiteral(" 12 345 ,5 ") << 12345.5;
    QTest::newRow("letters around") << QStringLiteral("EUR 7,25") << 7.25;
}

void TestNumInp::currencyTextParsesSignAndDigitsOnly()
{
    QFETCH(QString, typed);
    QFETCH(double, value);

    TNumInp *input = field(0);
    input->setDatatype(TDataType::dtDouble);
    input->setNumericType(TNumericType::ntCurrency);
    input->setRange(-1e6, 1e6);
    input->setText(typed); // as left by an editing session
    QCOMPARE(static_cast<double>(input->value()), value);
    QVERIFY(ui_->messages.isEmpty());
}

void TestNumInp::datatypeAppliesItsLimits()
{
    TNumInp *input = field(0);
    // Validate is turned on only at the end of the setup, so the Byte switch below starts from
    // value 300 in a ±1000 range, fixed format with 3 decimals.
    input->setValidate(false);
    input->setRange(-1000, 1000);
    input->setValue(300);
    input->setDecimals(3);
    input->setNumericType(TNumericType::ntFixed);
    input->setValidate(true);

    // Byte replaces the bounds outside 0..255 by its limits, resets the out-of-range 300 to 0
    // rather than clamping it to 255, and forces general format with no decimals.
    input->setDatatype(TDataType::dtByte);
    QCOMPARE(input->value(), 0.0L);
    QCOMPARE(input->text(), QStringLiteral("0"));
    QCOMPARE(input->min(), 0.0L);
    QCOMPARE(input->max(), 255.0L);
    QCOMPARE(input->numericType(), TNumericType::ntGeneral);
    QCOMPARE(input->decimals(), 0);

    // Integer types keep the general format and no decimals.
    input->setNumericType(TNumericType::ntCurrency);
    input->setDecimals(2);
    QCOMPARE(input->numericType(), TNumericType::ntGeneral);
    QCOMPARE(input->decimals(), 0);

    // Max 255 lies above Shortint's highest and drops to 127, while Min stays.
    input->setDatatype(TDataType::dtShortint);
    QCOMPARE(input->min(), 0.0L); // inside the new type: kept
    QCOMPARE(input->max(), 127.0L);

    // A range that excludes 0 takes its minimum instead of a value the range forbids.
    input->setDatatype(TDataType::dtDouble);
    input->setRange(10, 1000);
    input->setValue(500);
    // Worked through: Max 1000 drops to 255, value 500 lies outside 0..255 and would become 0, but
    // 0 is below Min 10, so the value becomes 10.
    input->setDatatype(TDataType::dtByte);
    QCOMPARE(input->max(), 255.0L);
    QCOMPARE(input->value(), 10.0L);
    QVERIFY(ui_->messages.isEmpty());
}

void TestNumInp::minMaxSettersKeepTheRangeOrdered()
{
    TNumInp *input = field(0);
    // Starting from the default value 0: Max 100 is set, then Min 150 is cut to 100 and pulls the
    // value up to 100.
    input->setMax(100);
    input->setMin(150); // above Max: becomes Max
    QCOMPARE(input->min(), 100.0L);
    QCOMPARE(input->value(), 100.0L); // below the new Min: moved up
    input->setMax(50);                // below Min: becomes Min
    QCOMPARE(input->max(), 100.0L);

    // setRange sets both bounds at once; the value 100 is then above Max 20 and drops to 20, with
    // the text following.
    input->setRange(10, 20);
    QCOMPARE(input->min(), 10.0L);
    QCOMPARE(input->max(), 20.0L);
    QCOMPARE(input->value(), 20.0L); // above the new Max: moved down
    QCOMPARE(input->text(), QStringLiteral("20"));

    input->setDatatype(TDataType::dtWord);
    input->setMin(-5); // outside the type: the type's lowest
    QCOMPARE(input->min(), 0.0L);
    input->setMax(70000); // outside the type: the type's highest
    QCOMPARE(input->max(), 65535.0L);
    QVERIFY(ui_->messages.isEmpty());
}

void TestNumInp::setValueIsRangeChecked()
{
    TNumInp *input = field(0);
    input->setRange(0, 10);
    input->setValue(4.5);
    QCOMPARE(input->text(), QStringLiteral("4,5"));
    // 11 lies outside 0..10: one error message, and both value and text stay at 4,5.
    input->setValue(11);
    QCOMPARE(ui_->texts(), QStringList{QStringLiteral("Value must be between 0 and 10")});
    QCOMPARE(input->value(), 4.5L);
    QCOMPARE(input->text(), QStringLiteral("4,5"));

    // Without Validate the storage type still bounds the value.
    ui_->clear();
    // With Validate off the range 0..10 no longer applies, yet 300 is still refused with a message
    // naming Byte's 0 and 255, while 200, above Max 10, is accepted.
    input->setDatatype(TDataType::dtByte);
    input->setValidate(false);
    input->setValue(300);
    QCOMPARE(ui_->texts(), QStringList{QStringLiteral("Value must be between 0 and 255")});
    input->setValue(200);
    QCOMPARE(input->value(), 200.0L);
}

void TestNumInp::validateOnMovesValueIntoRange()
{
    TNumInp *input = field(0);
    // With Validate off 50 is stored although Max is 10; switching Validate on moves it to Min 5,
    // not to the nearer Max 10.
    input->setRange(5, 10);
    input->setValidate(false);
    input->setValue(50);
    QCOMPARE(input->value(), 50.0L);
    input->setValidate(true);
    QCOMPARE(input->value(), 5.0L);
    QCOMPARE(input->text(), QStringLiteral("5"));
}

void TestNumInp::digitsSetMaximumLength()
{
    TNumInp *input = field(0);
    // In general format the text limit equals Digits; exponent format with 2 decimals raises it
    // from 6 to 11.
    input->setDigits(6);
    QCOMPARE(input->maxTextLength(), 6);
    input->setDatatype(TDataType::dtDouble);
    input->setNumericType(TNumericType::ntExponent);
    input->setDecimals(2);
    QCOMPARE(input->maxTextLength(), 6 + 2 + 3);
    // Digits 3 in exponent format shows 2/3 with three significant digits and a two-digit signed
    // exponent: "6,67E-01".
    input->setDigits(3);
    input->setValidate(false);
    input->setValue(2.0 / 3.0);
    QCOMPARE(input->text(), QStringLiteral("6,67E-01"));
}

void TestNumInp::typedReadersRoundOrGiveZero()
{
    TNumInp *input = field(0);
    input->setRange(-1e40, 1e40);
    input->setValue(300.6);
    // Each reader gives 0 when the value lies outside its type, as 300.6 does for Byte and
    // Shortint, and otherwise rounds: 300.6 gives 301 for Word, SmallInt and Integer.
    QCOMPARE(input->asByte(), quint8(0));
    QCOMPARE(input->asWord(), quint16(301));
    QCOMPARE(input->asShortint(), qint8(0));
    QCOMPARE(input->asSmallInt(), qint16(301));
    QCOMPARE(input->asInteger(), qint32(301));
    QCOMPARE(input->asSingle(), 300.6f);
    QCOMPARE(input->asDouble(), 300.6);
    // -1e39 lies beyond float's range, so asSingle gives 0 and asInteger gives 0, while asDouble
    // still returns it.
    input->setValue(-1e39);
    QCOMPARE(input->asSingle(), 0.0f);
    QCOMPARE(input->asDouble(), -1e39);
    QCOMPARE(input->asInteger(), qint32(0));
}

void TestNumInp::paste_data()
{
    QTest::addColumn<QString>("clipboard");
    QTest::addColumn<double>("max");
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("beeps");
    QTest::addColumn<QString>("message");

    // Each row pastes over a field holding 3 with Digits 8: an accepted paste replaces text and
    // value, a refused one keeps "3" and value 3, beeping for text that is not a plain number.
    QTest::newRow("number") << "12,5" << 10000.0 << "12,5" << 12.5 << 0 << "";
    QTest::newRow("with thousands and blanks") << " 1.000,25 " << 10000.0 << "1000,25" << 1000.25 << 0 << "";
    QTest::newRow("letters") << "abc" << 10000.0 << "3" << 3.0 << 1 << "";
    QTest::newRow("number with letters") << "12 kg" << 10000.0 << "3" << 3.0 << 1 << "";
    QTest::newRow("empty") << "" << 10000.0 << "3" << 3.0 << 1 << "";
    // A number outside the range gives the range message instead of a beep; its -10000 is the Min
    // set in paste().
    QTest::newRow("outside range") << "5000" << 1000.0 << "3" << 3.0 << 0
                                   << "Value must be between -10000 and 1000";
    QTest::newRow("too long when shown") << "1234,56789012345" << 10000.0 << "3" << 3.0 << 1 << "";
}

void TestNumInp::paste()
{
    QFETCH(QString, clipboard);
    QFETCH(double, max);
    QFETCH(QString, text);
    QFETCH(double, value);
    QFETCH(int, beeps);
    QFETCH(QString, message);

    TNumInp *input = field(0);
    input->setRange(-10000, max);
    input->setValue(3);
    input->setDigits(8);
    QGuiApplication::clipboard()->setText(clipboard);
    focusOn(input); // all text selected: the paste replaces it
    QTest::keyClick(input, Qt::Key_V, Qt::ControlModifier);

    QCOMPARE(input->text(), text);
    QCOMPARE(ui_->beeps.size(), beeps);
    QCOMPARE(ui_->texts(), message.isEmpty() ? QStringList() : QStringList{message});
    QCOMPARE(static_cast<double>(input->value()), value);
}

void TestNumInp::contextMenuPasteIsChecked()
{
    TNumInp *input = field(0);
    input->setRange(0, 100);
    input->setValue(3);
    QGuiApplication::clipboard()->setText(QStringLiteral("drie"));
    focusOn(input);
    // The right-click event is sent straight to the field so its context menu pops up; the loop
    // waits until that menu is the active popup.
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), input->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(input, &event);
    QMenu *menu = nullptr;
    QTRY_VERIFY((menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) != nullptr);
    QAction *pasteAction = nullptr;
    // The Paste entry is found by QLineEdit's translated text, matched by prefix since the shown
    // text may carry more after it.
    for (QAction *action : menu->actions())
        if (action->text().startsWith(QLineEdit::tr("&Paste")))
            pasteAction = action;
    QVERIFY(pasteAction);
    pasteAction->trigger();
    menu->close();
    // A paste from the menu is checked like Ctrl+V: "drie" is no number, so the text stays "3"
    // with one beep.
    QCOMPARE(input->text(), QStringLiteral("3"));
    QCOMPARE(ui_->beeps.size(), 1);
}

void TestNumInp::negativeValueShowsInNegativeColor()
{
    TNumInp *input = field(0);
    input->setRange(-100, 100);
    const QColor normal = input->palette().color(QPalette::Text);
    input->setNegativeColor(Qt::red);
    QCOMPARE(input->palette().color(QPalette::Text), normal); // 0 is not negative

    input->setValue(-5);
    QCOMPARE(input->palette().color(QPalette::Text), QColor(Qt::red));
    input->setValue(0);
    QCOMPARE(input->palette().color(QPalette::Text), normal);

    // A typed negative number takes the colour once it is taken over.
    typeInto(input, QStringLiteral("-3"));
    QTest::keyClick(input, Qt::Key_Tab);
    QCOMPARE(input->palette().color(QPalette::Text), QColor(Qt::red));

    // A colour given to the control becomes its normal colour.
    QPalette blue = input->palette();
    blue.setColor(QPalette::Text, Qt::blue);
    input->setPalette(blue);
    // Setting a blue palette while the value is negative still shows red; blue shows only once the
    // value 7 is no longer negative.
    QCOMPARE(input->palette().color(QPalette::Text), QColor(Qt::red));
    input->setValue(7);
    QCOMPARE(input->palette().color(QPalette::Text), QColor(Qt::blue));
}

void TestNumInp::alignmentAppliesWithoutFocus()
{
    TNumInp *input = field(0);
    focusOn(field(1));
    // Without focus the display alignment applies and right alignment adds a right text margin;
    // with focus the field is left-aligned with no right margin, and leaving restores the right
    // alignment.
    input->setDisplayAlignment(Qt::AlignRight);
    QVERIFY(input->alignment() & Qt::AlignRight);
    QVERIFY(input->textMargins().right() > 0);

    focusOn(input);
    QVERIFY(input->alignment() & Qt::AlignLeft);
    QCOMPARE(input->textMargins().right(), 0);

    focusOn(field(1));
    QVERIFY(input->alignment() & Qt::AlignRight);

    input->setDisplayAlignment(Qt::AlignHCenter);
    QVERIFY(input->alignment() & Qt::AlignHCenter);
    QCOMPARE(input->textMargins().right(), 0);

    // Drawn right-aligned: the text's ink sits in the right half of the control.
    input->setDisplayAlignment(Qt::AlignRight);
    input->setValue(0);
    const QImage image = input->grab().toImage();
    // Ink is any pixel darker than mid-grey that differs from the background sampled at mid-width,
    // row 2, with a 3-pixel border left out; the right-aligned "0" must start past the middle, and
    // a failure prints the column found.
    int leftmostInk = image.width();
    const QRgb background = image.pixel(image.width() / 2, 2);
    for (int x = 3; x < image.width() - 3; ++x)
        for (int y = 3; y < image.height() - 3; ++y)
            if (image.pixel(x, y) != background && qGray(image.pixel(x, y)) < 128)
                leftmostInk = std::min(leftmostInk, x);
    QVERIFY2(leftmostInk > image.width() / 2, qPrintable(QString::number(leftmostInk)));
}

void TestNumInp::navigationKeys()
{
    // field(1) is used so both Down, to field(2), and Up, back to field(1), have a neighbour.
    TNumInp *input = field(1);
    focusOn(input);
    QTest::keyClick(input, Qt::Key_Down);
    QTRY_VERIFY(field(2)->hasFocus());
    QTest::keyClick(field(2), Qt::Key_Up);
    QTRY_VERIFY(field(1)->hasFocus());

    // Return keeps the focus unless tabOnEnterKey is set; then it moves on like Tab.
    QTest::keyClick(input, Qt::Key_Return);
    QVERIFY(input->hasFocus());
    input->setTabOnEnterKey(true);
    QTest::keyClick(input, Qt::Key_Return);
    QTRY_VERIFY(field(2)->hasFocus());
}

void TestNumInp::escapeUndoesTheEdit()
{
    TNumInp *input = field(0);
    // The typed "17" is never taken over, so Escape brings back the text of value 42, selected,
    // and the value is unchanged.
    input->setRange(0, 100);
    input->setValue(42);
    typeInto(input, QStringLiteral("17"));
    QCOMPARE(input->text(), QStringLiteral("17"));
    QTest::keyClick(input, Qt::Key_Escape);
    QCOMPARE(input->text(), QStringLiteral("42"));
    QCOMPARE(input->selectedText(), QStringLiteral("42"));
    QCOMPARE(input->value(), 42.0L);
}

void TestNumInp::publishedPropertiesAndSavedValue()
{
    // setProperty returns true only for a declared Q_PROPERTY, so these checks prove the names are
    // published. Max goes first so the Value 120 lies within range, and the Word type keeps 120,
    // shown without decimals.
    TNumFld fld;
    QVERIFY(fld.setProperty("Max", 500.0));
    QVERIFY(fld.setProperty("Value", 120.0));
    QVERIFY(fld.setProperty("Datatype", QVariant::fromValue(TDataType::dtWord)));
    QCOMPARE(fld.property("Value").toDouble(), 120.0);
    QCOMPARE(fld.text(), QStringLiteral("120"));

    // saveValue remembers 120; after a change restoreValue brings it back and clears the
    // changed-since-save flag.
    fld.saveValue();
    fld.setValue(250);
    QVERIFY(fld.isChangedSinceSave());
    fld.restoreValue();
    QCOMPARE(fld.value(), 120.0L);
    QVERIFY(!fld.isChangedSinceSave());

    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        fld.setValue(77);
        fld.setEnabled(false);
        fld.writeState(out);
    }
    TNumFld copy;
    // The copy gets the source's Max of 500 before reading, so 77 lies within its range.
    copy.setMax(500);
    QDataStream in(bytes);
    QVERIFY(copy.readState(in));
    QCOMPARE(copy.value(), 77.0L);
    QVERIFY(!copy.isEnabled());

    TNumFld untouched;
    // Only the first 3 bytes: reading fails and the field keeps its value 0.
    QDataStream truncated(bytes.left(3));
    QVERIFY(!untouched.readState(truncated));
    QCOMPARE(untouched.value(), 0.0L);
}

QTEST_MAIN(TestNumInp)
#include "tst_numinp.moc"
