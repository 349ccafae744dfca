/*
 * Orders texts for the storage collation KV_WE and for the program: compareUtf8 is the comparison
 * itself, while compare and the folding helpers reach the same result from Qt strings. Two ASCII
 * texts that do not both start with a digit are settled in one pass over their bytes. Any other
 * pair is folded through foldedKey, ordered by a leading number when both have one, and ties are
 * broken by the raw bytes. A text that starts with BoundMark is a prefix bound made by
 * prefixBound, and compareWithBound places stored texts against it so that a range query can
 * select one prefix.
 */
#include "engine/text/WesternCollation.h"

#include <QByteArray>
#include <cstring>

namespace kv {

namespace {

// A bound is never a stored text: it starts with a byte that UTF-8 text never holds.
constexpr unsigned char BoundMark = 0xFF;
// The second byte of a bound says which side of the prefix's texts it stands on.
constexpr char LowBound = 'L';
constexpr char HighBound = 'H';

// Letters in this list are replaced by the text given for them, so "ß" folds to "ss" and "Æ" to
// "ae"; any other character gives an empty text and is kept as it is.
QString spelledOut(QChar c)
{
    switch (c.unicode()) {
    case 0x00DF: // ß
        return QStringLiteral("ss");
    case 0x00E6: // æ
    case 0x00C6:
        return QStringLiteral("ae");
    case 0x0153: // œ
    case 0x0152:
        return QStringLiteral("oe");
    case 0x00F8: // ø
    case 0x00D8:
        return QStringLiteral("o");
    case 0x0111: // đ
    case 0x0110:
        return QStringLiteral("d");
    case 0x0142: // ł
    case 0x0141:
        return QStringLiteral("l");
    case 0x00FE: // þ
    case 0x00DE:
        return QStringLiteral("th");
    default:
        return QString();
    }
}

bool isAscii(const unsigned char *text, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        if (text[i] >= 0x80)
            return false;
    return true;
}

unsigned char lowerAscii(unsigned char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c + ('a' - 'A')) : c;
}

// Plain byte order, with the shorter text first when it is a prefix of the longer. It gives the
// fixed tie order between texts that fold alike, and the order of two bounds.
int compareBytes(const unsigned char *a, int na, const unsigned char *b, int nb)
{
    const int common = std::min(na, nb);
    const int order = common > 0 ? std::memcmp(a, b, std::size_t(common)) : 0;
    if (order != 0)
        return order;
    return na < nb ? -1 : (na > nb ? 1 : 0);
}

QString foldedUtf8(const unsigned char *text, int bytes)
{
    return WesternCollation::foldedKey(QString::fromUtf8(reinterpret_cast<const char *>(text), bytes));
}

// Folded order of two stored texts: ASCII texts are compared in place, others folded.
int compareFolded(const unsigned char *a, int na, const unsigned char *b, int nb)
{
    // Lowering an ASCII byte is all that foldedKey does to ASCII text, so this loop gives the same
    // order as folding without building strings.
    if (isAscii(a, na) && isAscii(b, nb)) {
        const int common = std::min(na, nb);
        for (int i = 0; i < common; ++i) {
            const unsigned char ca = lowerAscii(a[i]);
            const unsigned char cb = lowerAscii(b[i]);
            if (ca != cb)
                return ca < cb ? -1 : 1;
        }
        return na < nb ? -1 : (na > nb ? 1 : 0);
    }
    return foldedUtf8(a, na).compare(foldedUtf8(b, nb), Qt::CaseSensitive);
}

// Where a stored text lies against a bound: < 0 before it, > 0 after it (never equal).
int compareWithBound(const unsigned char *text, int bytes, const unsigned char *bound, int boundBytes)
{
    // A bound holding only the mark byte counts as a low bound with an empty prefix.
    const char kind = boundBytes > 1 ? char(bound[1]) : LowBound;
    const unsigned char *prefix = bound + 2;
    const int prefixBytes = std::max(0, boundBytes - 2);
    int order;
    bool begins;
    // The prefix is already folded by prefixBound, so only the stored text is lowered or folded
    // here.
    if (isAscii(text, bytes) && isAscii(prefix, prefixBytes)) {
        const int common = std::min(bytes, prefixBytes);
        order = 0;
        for (int i = 0; i < common && order == 0; ++i) {
            const unsigned char ct = lowerAscii(text[i]);
            if (ct != prefix[i])
                order = ct < prefix[i] ? -1 : 1;
        }
        // begins holds when the folded text starts with the prefix; for example, with prefix "ab"
        // the text "Abc" has order 1 and begins true.
        begins = order == 0 && bytes >= prefixBytes;
        if (order == 0)
            order = bytes < prefixBytes ? -1 : (bytes > prefixBytes ? 1 : 0);
    } else {
        const QString folded = foldedUtf8(text, bytes);
        const QString wanted = QString::fromUtf8(reinterpret_cast<const char *>(prefix), prefixBytes);
        order = folded.compare(wanted, Qt::CaseSensitive);
        begins = folded.startsWith(wanted, Qt::CaseSensitive);
    }
    // Every text that begins with the prefix falls below the high bound, even when it sorts after
    // the prefix itself. "Abc" comes before the high bound of "ab", while "ac" (order 1, begins
    // false) comes after it.
    if (kind == HighBound)
        return order < 0 || begins ? -1 : 1;
    // A text equal to the prefix counts as after the low bound, so it lies inside the range. With
    // an empty prefix, every text lies between the two bounds.
    return order < 0 ? -1 : 1;
}

bool isDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}

// Length of the run of ASCII digits a text starts with.
template <typename Char> int leadingDigits(const Char *text, int length)
{
    int n = 0;
    while (n < length && isDigit(char16_t(text[n])))
        ++n;
    return n;
}

// Two runs of digits by their value ("7" before "10", "07" equal to "7").
template <typename Char> int compareNumbers(const Char *a, int na, const Char *b, int nb)
{
    // Leading zeros are dropped but one digit is kept, so "000" still compares as "0". Then the
    // longer run is larger: "007" against "10" becomes "7" against "10", and lengths 1 and 2 give
    // -1.
    while (na > 1 && a[0] == '0')
        ++a, --na;
    while (nb > 1 && b[0] == '0')
        ++b, --nb;
    if (na != nb)
        return na < nb ? -1 : 1;
    for (int i = 0; i < na; ++i)
        if (a[i] != b[i])
            return a[i] < b[i] ? -1 : 1;
    return 0;
}

// Texts that both start with a number (size designations: "7/8", "10/11", "12/+") go by
// that number first and then by the rest of the text, so "10/11" follows "7/8". The
// number is read from the folded text, so a text orders the same whichever way it is
// compared.
int compareTexts(const unsigned char *a, int na, const unsigned char *b, int nb)
{
    // For ASCII, folding leaves digits as they are, so the raw bytes give the same number as the
    // folded text would.
    if (isAscii(a, na) && isAscii(b, nb)) {
        const int digitsA = leadingDigits(a, na);
        const int digitsB = leadingDigits(b, nb);
        if (digitsA > 0 && digitsB > 0) {
            const int byNumber = compareNumbers(a, digitsA, b, digitsB);
            if (byNumber != 0)
                return byNumber;
            // Equal numbers ("07/8" and "7/8") pass on to the folded rest of each text.
            return compareFolded(a + digitsA, na - digitsA, b + digitsB, nb - digitsB);
        }
        return compareFolded(a, na, b, nb);
    }
    const QString foldedA = foldedUtf8(a, na);
    const QString foldedB = foldedUtf8(b, nb);
    // The digits are counted on the folded UTF-16 text, because decomposition can change which
    // characters are digits.
    const int digitsA = leadingDigits(foldedA.utf16(), int(foldedA.size()));
    const int digitsB = leadingDigits(foldedB.utf16(), int(foldedB.size()));
    if (digitsA > 0 && digitsB > 0) {
        const int byNumber = compareNumbers(foldedA.utf16(), digitsA, foldedB.utf16(), digitsB);
        if (byNumber != 0)
            return byNumber;
        return QStringView(foldedA).mid(digitsA).compare(QStringView(foldedB).mid(digitsB),
                                                         Qt::CaseSensitive);
    }
    return foldedA.compare(foldedB, Qt::CaseSensitive);
}

} // namespace

QString WesternCollation::foldedKey(QStringView text)
{
    bool plain = true;
    for (const QChar c : text)
        plain = plain && c.unicode() < 0x80;
    // ASCII text needs lowering only: it has no accents or ligatures.
    if (plain)
        return text.toString().toLower();
    // Compatibility decomposition splits an accented letter into its base letter and a combining
    // mark, which the loop then drops; "ê" becomes "e".
    const QString decomposed = text.toString().normalized(QString::NormalizationForm_KD);
    QString folded;
    folded.reserve(decomposed.size());
    for (const QChar c : decomposed) {
        if (c.category() == QChar::Mark_NonSpacing)
            continue; // an accent
        const QString spelled = spelledOut(c);
        if (!spelled.isEmpty())
            folded += spelled;
        else
            folded += c;
    }
    // Case folding after spelling out, so the spelt-out letters and the remaining ones end up in
    // one case.
    return folded.toCaseFolded();
}

int WesternCollation::compare(QStringView a, QStringView b)
{
    const QByteArray ua = a.toUtf8();
    const QByteArray ub = b.toUtf8();
    // Going through UTF-8 makes the program's order identical to the one the storage's collation
    // gives.
    return compareUtf8(ua.constData(), int(ua.size()), ub.constData(), int(ub.size()));
}

bool WesternCollation::prefixRangeFits(QStringView prefix)
{
    const QString folded = foldedKey(prefix);
    // A prefix that folds to a leading digit gives false, because numeric order scatters its
    // texts; an empty prefix gives true.
    return folded.isEmpty() || !isDigit(folded.front().unicode());
}

bool WesternCollation::startsWith(QStringView text, QStringView prefix)
{
    // Both sides are folded, so "Tête" begins with "te".
    return foldedKey(text).startsWith(foldedKey(prefix), Qt::CaseSensitive);
}

int WesternCollation::compareUtf8(const char *textA, int na, const char *textB, int nb)
{
    const auto *a = reinterpret_cast<const unsigned char *>(textA);
    const auto *b = reinterpret_cast<const unsigned char *>(textB);
    const bool boundA = na > 0 && a[0] == BoundMark;
    const bool boundB = nb > 0 && b[0] == BoundMark;
    // Two bounds are only compared as bytes.
    if (boundA && boundB)
        return compareBytes(a, na, b, nb);
    if (boundB)
        return compareWithBound(a, na, b, nb);
    // The sign is flipped because compareWithBound places its first argument against the bound.
    if (boundA)
        return -compareWithBound(b, nb, a, na);
    // Two ASCII texts that do not both start with a number, in one pass: folded order,
    // ties by the first differing byte.
    const auto digit = [](unsigned char c) { return c >= '0' && c <= '9'; };
    // When both texts start with a digit, common is 0 and the loop is skipped, which sends them to
    // the numeric comparison in compareTexts.
    const bool numbers = na > 0 && nb > 0 && digit(a[0]) && digit(b[0]);
    const int common = numbers ? 0 : std::min(na, nb);
    int tie = 0;
    bool ascii = true;
    for (int i = 0; i < common && ascii; ++i) {
        const unsigned char ca = a[i];
        const unsigned char cb = b[i];
        // The first non-ASCII byte ends the fast pass; the whole pair is then folded in
        // compareTexts.
        ascii = (ca | cb) < 0x80;
        if (ascii && ca != cb) {
            const unsigned char la = lowerAscii(ca);
            const unsigned char lb = lowerAscii(cb);
            if (la != lb)
                return la < lb ? -1 : 1;
            // Only the first case difference is kept: "Apple" against "apple" gives tie -1,
            // because 'A' is below 'a'.
            if (tie == 0)
                tie = ca < cb ? -1 : 1;
        }
    }
    // This fast result is used only when the tail of the longer text is ASCII as well, since a
    // non-ASCII tail could fold to nothing or to several letters.
    if (!numbers && ascii && (na < nb ? isAscii(b + common, nb - common) : isAscii(a + common, na - common)))
        return na != nb ? (na < nb ? -1 : 1) : tie;
    const int order = compareTexts(a, na, b, nb);
    // Texts that differ only in case or accents are ordered by their bytes, so 0 comes only for
    // identical bytes: "Tete" sorts before "tête".
    return order != 0 ? order : compareBytes(a, na, b, nb);
}

QByteArray WesternCollation::prefixBound(QStringView prefix, bool high)
{
    const QByteArray folded = foldedKey(prefix).toUtf8();
    QByteArray bound;
    bound.reserve(folded.size() + 2);
    // The result is the mark byte, the kind letter and the folded prefix; compareWithBound reads
    // it at offsets 0, 1 and 2.
    bound.append(char(BoundMark)).append(high ? HighBound : LowBound).append(folded);
    return bound;
}

} // namespace kv
