#pragma once

#include <QByteArray>
#include <QString>
#include <iconv.h>

namespace kv::paradox {

// Texts of a table's code page to and from Unicode (the tables of the earlier program use
// the Western European Windows code page 1252; a DOS installation names 437 or 850).
class CodePageText {
public:
    // Throws EDatabaseError when this computer does not know the code page.
    explicit CodePageText(int codePage);
    ~CodePageText();
    CodePageText(const CodePageText &) = delete;
    CodePageText &operator=(const CodePageText &) = delete;

    // A byte the code page leaves undefined becomes U+FFFD, so that a wrong code page
    // can be noticed.
    QString decode(const char *data, int length) const;
    QByteArray encode(const QString &text) const;

private:
    QByteArray convert(iconv_t converter, QByteArray input, const QByteArray &replacement) const;
    void close();

    iconv_t toUtf8_ = iconv_t(-1);
    iconv_t fromUtf8_ = iconv_t(-1);
};

} // namespace kv::paradox
