/*
 * Compiles a filter expression into an SQL condition in two passes. Lexer turns the text into a
 * token list that ends in an End token, and Parser walks that list by recursive descent (OR over
 * AND over NOT and brackets over comparisons). As it goes, Parser builds the SQL text, appends
 * each bound value to params and adds each resolved field name to fields once. Both passes throw
 * the same EDatabaseError for text they cannot read. Every value compared with a field is first
 * converted to that field's stored form.
 */
#include "engine/dataset/TFilterExpression.h"

#include "engine/storage/SqlStatement.h"
#include "platform/core/DateTime.h"
#include "platform/core/Exceptions.h"

#include <QLocale>

namespace kv {

namespace {

// End marks the end of the input and is always the last token in the list.
enum class TokenKind { Name, Text, Number, Operator, LeftParen, RightParen, End };

// quotedName separates a name written in brackets or double quotes from a bare word, so a quoted
// AND or NULL is read as a field name and not as a keyword.
struct Token {
    TokenKind kind = TokenKind::End;
    QString text;
    bool quotedName = false;
};

class Lexer {
public:
    explicit Lexer(const QString &source) : source_(source) {}

    // The whole source is tokenized up front, and the End token is kept so the parser can peek
    // past the last real token without a bounds check.
    std::vector<Token> tokens()
    {
        std::vector<Token> result;
        for (;;) {
            Token token = next();
            result.push_back(token);
            if (token.kind == TokenKind::End)
                return result;
        }
    }

private:
    [[noreturn]] void fail() const
    {
        throw EDatabaseError(
            QStringLiteral("Filter expression incorrectly terminated or invalid: %1").arg(source_));
    }

    Token next()
    {
        while (at_ < source_.size() && source_.at(at_).isSpace())
            ++at_;
        // Trailing whitespace or an empty rest yields a default Token, which has kind End.
        if (at_ >= source_.size())
            return {};
        const QChar ch = source_.at(at_);
        if (ch == QLatin1Char('(')) {
            ++at_;
            return {TokenKind::LeftParen, QStringLiteral("("), false};
        }
        if (ch == QLatin1Char(')')) {
            ++at_;
            return {TokenKind::RightParen, QStringLiteral(")"), false};
        }
        if (ch == QLatin1Char('\''))
            return {TokenKind::Text, quoted(QLatin1Char('\'')), false};
        if (ch == QLatin1Char('"'))
            return {TokenKind::Name, quoted(QLatin1Char('"')), true};
        // A bracketed name is taken as it stands up to the first ']', with no escape, so such a
        // name cannot contain ']'.
        if (ch == QLatin1Char('[')) {
            const qsizetype end = source_.indexOf(QLatin1Char(']'), at_);
            if (end < 0)
                fail();
            Token token{TokenKind::Name, source_.mid(at_ + 1, end - at_ - 1), true};
            at_ = end + 1;
            return token;
        }
        // Two-character operators are tested before single ones, so "<=" is not read as "<"
        // followed by "=".
        static const QString twoChar[] = {QStringLiteral("<>"), QStringLiteral("<="), QStringLiteral(">="),
                                          QStringLiteral("!=")};
        for (const QString &op : twoChar)
            if (source_.mid(at_, 2) == op) {
                at_ += 2;
                return {TokenKind::Operator, op, false};
            }
        if (ch == QLatin1Char('=') || ch == QLatin1Char('<') || ch == QLatin1Char('>')) {
            ++at_;
            return {TokenKind::Operator, QString(ch), false};
        }
        // A sign or dot starts a number only when a digit or dot follows it, so "-5" and ".5" are
        // numbers while a lone "-" falls through to fail. The scan then takes digits, dots and e
        // or E, so "1.5e3" is one token.
        if (ch.isDigit() || ((ch == QLatin1Char('-') || ch == QLatin1Char('+') || ch == QLatin1Char('.')) &&
                             at_ + 1 < source_.size() &&
                             (source_.at(at_ + 1).isDigit() || source_.at(at_ + 1) == QLatin1Char('.')))) {
            const qsizetype start = at_++;
            while (at_ < source_.size() &&
                   (source_.at(at_).isDigit() || source_.at(at_) == QLatin1Char('.') ||
                    source_.at(at_) == QLatin1Char('e') || source_.at(at_) == QLatin1Char('E')))
                ++at_;
            return {TokenKind::Number, source_.mid(start, at_ - start), false};
        }
        // Bare names start with a letter or underscore. Keywords such as AND, NOT, IS, NULL and
        // TRUE come out as Name tokens and are recognised later by the parser.
        if (ch.isLetter() || ch == QLatin1Char('_')) {
            const qsizetype start = at_;
            while (at_ < source_.size() &&
                   (source_.at(at_).isLetterOrNumber() || source_.at(at_) == QLatin1Char('_')))
                ++at_;
            return {TokenKind::Name, source_.mid(start, at_ - start), false};
        }
        // Any other character, for example '&' or a lone '!', makes the whole expression invalid.
        fail();
    }

    // Reads up to the closing quote, where a doubled quote character stands for one: 'O''Brien'
    // gives O'Brien. Input that ends before the closing quote fails.
    QString quoted(QChar quote)
    {
        QString text;
        ++at_;
        for (;;) {
            if (at_ >= source_.size())
                fail();
            const QChar ch = source_.at(at_++);
            if (ch == quote) {
                if (at_ < source_.size() && source_.at(at_) == quote) {
                    text.append(quote);
                    ++at_;
                    continue;
                }
                return text;
            }
            text.append(ch);
        }
    }

    QString source_;
    qsizetype at_ = 0;
};

class Parser {
public:
    // Tokenizing runs in the initializer list, so lexer errors are thrown while the Parser is
    // being built, before parse is called.
    Parser(const QString &source, const TFilterExpression::FieldResolver &resolve, TFilterExpression &out)
        : source_(source), tokens_(Lexer(source).tokens()), resolve_(resolve), out_(out)
    {
    }

    QString parse()
    {
        // Any token left after the top-level expression, such as an extra ')', makes the
        // expression invalid.
        QString sql = orExpression();
        if (peek().kind != TokenKind::End)
            fail();
        return sql;
    }

private:
    [[noreturn]] void fail() const
    {
        throw EDatabaseError(
            QStringLiteral("Filter expression incorrectly terminated or invalid: %1").arg(source_));
    }
    const Token &peek() const { return tokens_[pos_]; }
    // take never moves past the final End token, so repeated takes at the end keep returning End
    // instead of reading out of range.
    Token take() { return tokens_[pos_ < tokens_.size() - 1 ? pos_++ : pos_]; }
    bool isWord(const Token &token, const char *word) const
    {
        // Only bare words count as keywords, compared without regard to case, so [Or] or "not" in
        // double quotes stay field names.
        return token.kind == TokenKind::Name && !token.quotedName &&
               token.text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
    }

    // OR binds loosest, so "a=1 OR b=2 AND c=3" becomes "(a=1 OR (b=2 AND c=3))". Each combination
    // is wrapped in parentheses, so SQL precedence cannot regroup it.
    QString orExpression()
    {
        QString sql = andExpression();
        while (isWord(peek(), "OR")) {
            take();
            sql = QStringLiteral("(%1 OR %2)").arg(sql, andExpression());
        }
        return sql;
    }

    QString andExpression()
    {
        QString sql = notExpression();
        while (isWord(peek(), "AND")) {
            take();
            sql = QStringLiteral("(%1 AND %2)").arg(sql, notExpression());
        }
        return sql;
    }

    QString notExpression()
    {
        // NOT applies to the next NOT, bracket or comparison and may repeat. A bracketed group
        // holds a full OR expression and must be followed by ')'.
        if (isWord(peek(), "NOT")) {
            take();
            return QStringLiteral("(NOT %1)").arg(notExpression());
        }
        if (peek().kind == TokenKind::LeftParen) {
            take();
            QString sql = orExpression();
            if (take().kind != TokenKind::RightParen)
                fail();
            return QStringLiteral("(%1)").arg(sql);
        }
        return comparison();
    }

    struct Operand {
        const TFieldDef *field = nullptr;
        QVariant value; // when not a field
        bool isNull = false;
        bool isText = false;
    };

    Operand operand()
    {
        // Number text is parsed with the C locale, so '.' is the decimal point whatever the user's
        // locale. Bare NULL, TRUE and FALSE are literals, and every other name, quoted or not,
        // must resolve to a field. A name that does not resolve throws "Field not found".
        const Token token = take();
        Operand result;
        switch (token.kind) {
        case TokenKind::Text:
            result.value = token.text;
            result.isText = true;
            return result;
        case TokenKind::Number: {
            bool ok = false;
            const double number = QLocale::c().toDouble(token.text, &ok);
            if (!ok)
                fail();
            result.value = number;
            return result;
        }
        case TokenKind::Name:
            if (!token.quotedName) {
                if (isWord(token, "NULL")) {
                    result.isNull = true;
                    return result;
                }
                if (isWord(token, "TRUE") || isWord(token, "FALSE")) {
                    result.value = isWord(token, "TRUE");
                    return result;
                }
            }
            result.field = resolve_(token.text);
            if (!result.field)
                throw EDatabaseError(QStringLiteral("Field '%1' not found").arg(token.text));
            // Each field is recorded once, in the order it first appears.
            if (!out_.fields.contains(result.field->name))
                out_.fields.append(result.field->name);
            return result;
        default:
            fail();
        }
    }

    // The value converted to the stored form of the field it is compared with.
    QVariant storedValue(const TFieldDef &field, const Operand &operand)
    {
        const QVariant &value = operand.value;
        auto mismatch = [&] {
            return EDatabaseError(QStringLiteral("Type mismatch in expression: '%1' for field '%2'")
                                      .arg(value.toString(), field.name));
        };
        switch (field.type) {
        // A number compared with a text field becomes text with up to 15 significant digits in the
        // C locale, so 3 matches '3'.
        case TFieldType::ftString:
        case TFieldType::ftMemo:
            return value.typeId() == QMetaType::Double
                       ? QVariant(QLocale::c().toString(value.toDouble(), 'g', 15))
                       : QVariant(value.toString());
        // Booleans are bound as 1 or 0. A bool is taken as it is, any non-zero number counts as 1,
        // and text must be TRUE, T, 1, FALSE, F or 0 in any case, so 'yes' throws the type
        // mismatch.
        case TFieldType::ftBoolean: {
            if (value.typeId() == QMetaType::Bool)
                return qint64(value.toBool() ? 1 : 0);
            if (value.typeId() == QMetaType::Double)
                return qint64(value.toDouble() != 0 ? 1 : 0);
            const QString upper = value.toString().trimmed().toUpper();
            if (upper == QLatin1String("TRUE") || upper == QLatin1String("T") || upper == QLatin1String("1"))
                return qint64(1);
            if (upper == QLatin1String("FALSE") || upper == QLatin1String("F") || upper == QLatin1String("0"))
                return qint64(0);
            throw mismatch();
        }
        // A number is used as the date's stored value as it is. Text is tried in the locale's
        // short date format first and then as ISO (2024-01-31 form), and the result goes through
        // toDateTime.
        case TFieldType::ftDate: {
            if (value.typeId() == QMetaType::Double)
                return value.toDouble();
            QDate date = QLocale().toDate(value.toString().trimmed(), QLocale::ShortFormat);
            if (!date.isValid())
                date = QDate::fromString(value.toString().trimmed(), Qt::ISODate);
            if (!date.isValid())
                throw mismatch();
            return toDateTime(date);
        }
        // All other types need a number, or text that the C locale reads as one, so '3' against a
        // numeric field binds 3.0.
        default: {
            bool ok = true;
            const double number = value.typeId() == QMetaType::Double
                                      ? value.toDouble()
                                      : QLocale::c().toDouble(value.toString().trimmed(), &ok);
            if (!ok)
                throw mismatch();
            return number;
        }
        }
    }

    QString comparison()
    {
        Operand left = operand();
        // The IS [NOT] NULL form is accepted only with a field on the left.
        if (isWord(peek(), "IS")) {
            take();
            const bool negated = isWord(peek(), "NOT");
            if (negated)
                take();
            if (!isWord(take(), "NULL") || !left.field)
                fail();
            return nullTest(*left.field, negated);
        }
        const Token op = take();
        if (op.kind != TokenKind::Operator)
            fail();
        // != is written out as the SQL operator <>.
        QString sqlOp = op.text == QLatin1String("!=") ? QStringLiteral("<>") : op.text;
        Operand right = operand();
        // When only the right side is a field, as in "5 < Amount", the operands are swapped and
        // the operator is mirrored to give "Amount > 5". The operators = and <> are left
        // unchanged.
        if (!left.field && right.field) {
            std::swap(left, right);
            if (sqlOp == QLatin1String("<"))
                sqlOp = QStringLiteral(">");
            else if (sqlOp == QLatin1String(">"))
                sqlOp = QStringLiteral("<");
            else if (sqlOp == QLatin1String("<="))
                sqlOp = QStringLiteral(">=");
            else if (sqlOp == QLatin1String(">="))
                sqlOp = QStringLiteral("<=");
        }
        // A comparison between two literals names no field and is refused.
        if (!left.field)
            fail();
        const QString column = SqlStatement::quoteIdentifier(left.field->name);
        if (right.field)
            return QStringLiteral("%1 %2 %3")
                .arg(column, sqlOp, SqlStatement::quoteIdentifier(right.field->name));
        const bool equality = sqlOp == QLatin1String("=") || sqlOp == QLatin1String("<>");
        // "= NULL" and "<> NULL" become null tests, while ordering comparisons with NULL are
        // invalid.
        if (right.isNull) {
            if (!equality)
                fail();
            return nullTest(*left.field, sqlOp == QLatin1String("<>"));
        }
        const QVariant value = storedValue(*left.field, right);
        // For text fields an equality with empty text becomes a null test, so "Name = ''" matches
        // both NULL and empty columns.
        if (isTextType(left.field->type) && value.toString().isEmpty() && equality)
            return nullTest(*left.field, sqlOp == QLatin1String("<>"));
        out_.params.append(value);
        // The IS TRUE wrapper makes a comparison against a NULL column false instead of unknown.
        // As a result, "NOT (x = 1)" also matches rows where x is NULL.
        return QStringLiteral("(%1 %2 ?) IS TRUE").arg(column, sqlOp);
    }

    QString nullTest(const TFieldDef &field, bool negated)
    {
        const QString column = SqlStatement::quoteIdentifier(field.name);
        // For text fields the test covers both NULL and the empty string, in line with empty text
        // counting as an empty field.
        if (isTextType(field.type))
            return negated ? QStringLiteral("(%1 IS NOT NULL AND %1 <> '')").arg(column)
                           : QStringLiteral("(%1 IS NULL OR %1 = '')").arg(column);
        return negated ? QStringLiteral("%1 IS NOT NULL").arg(column)
                       : QStringLiteral("%1 IS NULL").arg(column);
    }

    QString source_;
    std::vector<Token> tokens_;
    std::size_t pos_ = 0;
    // The resolver and the result are held by reference, so a Parser must not outlive the
    // arguments passed to compile.
    const TFilterExpression::FieldResolver &resolve_;
    TFilterExpression &out_;
};

} // namespace

TFilterExpression TFilterExpression::compile(const QString &expression, const FieldResolver &resolveField)
{
    TFilterExpression result;
    // A blank or whitespace-only expression gives empty sql, no params and no fields.
    if (expression.trimmed().isEmpty())
        return result;
    Parser parser(expression, resolveField, result);
    result.sql = parser.parse();
    return result;
}

} // namespace kv
