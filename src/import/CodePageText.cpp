/*
 * Converts text between a Windows or DOS code page and Unicode with two iconv converters, one
 * opened for each direction in the constructor and both released by close. decode and encode share
 * convert, which resets the converter, converts as much as it can and puts a replacement in place
 * of any byte it cannot convert, instead of stopping there.
 */
#include "import/CodePageText.h"

#include "platform/core/Exceptions.h"

#include <cerrno>

namespace kv::paradox {

CodePageText::CodePageText(int codePage)
{
    const QByteArray name = "CP" + QByteArray::number(codePage);
    toUtf8_ = iconv_open("UTF-8", name.constData());
    // With the //TRANSLIT suffix, a character the code page lacks may be written as a close
    // spelling rather than rejected.
    fromUtf8_ = iconv_open((name + "//TRANSLIT").constData(), "UTF-8");
    if (toUtf8_ == iconv_t(-1) || fromUtf8_ == iconv_t(-1)) {
        // Closing here releases whichever converter did open before the constructor throws.
        close();
        throw EDatabaseError(QStringLiteral("code page %1 is not known on this computer").arg(codePage));
    }
}

CodePageText::~CodePageText()
{
    close();
}

QString CodePageText::decode(const char *data, int length) const
{
    // The replacement is the UTF-8 form of U+FFFD, added to the UTF-8 output before
    // QString::fromUtf8 reads it.
    return QString::fromUtf8(convert(toUtf8_, QByteArray(data, length), QByteArrayLiteral("\xEF\xBF\xBD")));
}

QByteArray CodePageText::encode(const QString &text) const
{
    return convert(fromUtf8_, text.toUtf8(), QByteArrayLiteral("?"));
}

QByteArray CodePageText::convert(iconv_t converter, QByteArray input, const QByteArray &replacement) const
{
    // Resets the converter's shift state, so an earlier call leaves nothing behind.
    iconv(converter, nullptr, nullptr, nullptr, nullptr);
    // Every input byte becomes at most four output bytes (or the replacement).
    QByteArray output(input.size() * 4 + 4, Qt::Uninitialized);
    char *in = input.data();
    size_t inLeft = size_t(input.size());
    char *out = output.data();
    size_t outLeft = size_t(output.size());
    while (inLeft > 0) {
        // A call that does not fail has consumed the whole input.
        if (iconv(converter, &in, &inLeft, &out, &outLeft) != size_t(-1))
            break;
        // Any other error, such as a full output buffer, ends the conversion with what has been
        // written so far.
        if (errno != EILSEQ && errno != EINVAL)
            break;
        // A byte the code page does not define: keep a replacement and go on.
        ++in;
        --inLeft;
        if (outLeft >= size_t(replacement.size())) {
            std::copy(replacement.cbegin(), replacement.cend(), out);
            out += replacement.size();
            outLeft -= size_t(replacement.size());
        }
    }
    // Cuts the buffer to the bytes actually written.
    output.truncate(int(out - output.data()));
    return output;
}

void CodePageText::close()
{
    if (toUtf8_ != iconv_t(-1))
        iconv_close(toUtf8_);
    if (fromUtf8_ != iconv_t(-1))
        iconv_close(fromUtf8_);
    toUtf8_ = fromUtf8_ = iconv_t(-1);
}

} // namespace kv::paradox
