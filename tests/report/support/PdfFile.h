#pragma once

// Reads back what a report wrote into a PDF file, through poppler's command-line tools:
// the text (in reading order or laid out), the page count and the words with their
// positions in millimetres.
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

namespace kv::test {

struct PdfWord {
    QString text;
    double left = 0, top = 0, right = 0, bottom = 0; // millimetres from the page's top left
};

// A word as pdftotext -bbox writes it, with its XML escapes undone.
inline QString unescapedWord(QString text)
{
    return text.replace(QStringLiteral("&apos;"), QStringLiteral("'"))
        .replace(QStringLiteral("&quot;"), QStringLiteral("\""))
        .replace(QStringLiteral("&lt;"), QStringLiteral("<"))
        .replace(QStringLiteral("&gt;"), QStringLiteral(">"))
        .replace(QStringLiteral("&amp;"), QStringLiteral("&"));
}

inline QString runTool(const QString &tool, const QStringList &args)
{
    QProcess process;
    process.start(tool, args);
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0)
        return QString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

// Text of one page (1-based) or of every page (0); -layout keeps the columns apart.
inline QString pdfText(const QString &path, int page = 0, bool layout = true)
{
    QStringList args;
    if (layout)
        args << QStringLiteral("-layout");
    if (page > 0)
        args << QStringLiteral("-f") << QString::number(page) << QStringLiteral("-l")
             << QString::number(page);
    args << path << QStringLiteral("-");
    return runTool(QStringLiteral("pdftotext"), args);
}

inline int pdfPageCount(const QString &path)
{
    const QString info = runTool(QStringLiteral("pdfinfo"), {path});
    const QRegularExpressionMatch match = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info);
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

// The words of one page with their boxes.
inline QList<PdfWord> pdfWords(const QString &path, int page)
{
    const QString html = runTool(QStringLiteral("pdftotext"),
                                 {QStringLiteral("-bbox"), QStringLiteral("-f"), QString::number(page),
                                  QStringLiteral("-l"), QString::number(page), path, QStringLiteral("-")});
    static const QRegularExpression word(QStringLiteral(
        "<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\">([^<]*)</word>"));
    const double mmPerPoint = 25.4 / 72.0;
    QList<PdfWord> words;
    for (auto it = word.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        words.append({unescapedWord(m.captured(5)), m.captured(1).toDouble() * mmPerPoint,
                      m.captured(2).toDouble() * mmPerPoint, m.captured(3).toDouble() * mmPerPoint,
                      m.captured(4).toDouble() * mmPerPoint});
    }
    return words;
}

// The words of every page, page by page.
inline QList<QList<PdfWord>> pdfPageWords(const QString &path)
{
    const QString html =
        runTool(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), path, QStringLiteral("-")});
    static const QRegularExpression word(QStringLiteral(
        "<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\">([^<]*)</word>"));
    const double mmPerPoint = 25.4 / 72.0;
    QList<QList<PdfWord>> pages;
    const QStringList parts = html.split(QStringLiteral("<page "));
    for (qsizetype n = 1; n < parts.size(); ++n) {
        QList<PdfWord> words;
        for (auto it = word.globalMatch(parts[n]); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            words.append({unescapedWord(m.captured(5)), m.captured(1).toDouble() * mmPerPoint,
                          m.captured(2).toDouble() * mmPerPoint, m.captured(3).toDouble() * mmPerPoint,
                          m.captured(4).toDouble() * mmPerPoint});
        }
        pages.append(words);
    }
    return pages;
}

inline const PdfWord *findWord(const QList<PdfWord> &words, const QString &text)
{
    for (const PdfWord &w : words)
        if (w.text == text)
            return &w;
    return nullptr;
}

} // namespace kv::test
