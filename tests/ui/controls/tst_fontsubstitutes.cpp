// The fonts windows ask for by their old names come out as fonts this machine has.
#include "ui/controls/FontSubstitutes.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QtTest>

using namespace kv;

class TestFontSubstitutes : public QObject {
    Q_OBJECT

private slots:
    // Substitutes are installed once before any test function runs, so every QFont built below
    // resolves through them.
    void initTestCase() { FontSubstitutes::install(); }
    void oldNamesGiveInstalledFonts_data();
    void oldNamesGiveInstalledFonts();
};

void TestFontSubstitutes::oldNamesGiveInstalledFonts_data()
{
    QTest::addColumn<QString>("asked");
    QTest::addColumn<QString>("expected");
    QTest::newRow("Arial") << QStringLiteral("Arial") << QStringLiteral("Liberation Sans");
    QTest::newRow("MS Sans Serif") << QStringLiteral("MS Sans Serif") << QStringLiteral("Liberation Sans");
    QTest::newRow("Times New Roman") << QStringLiteral("Times New Roman")
                                     << QStringLiteral("Liberation Serif");
}

void TestFontSubstitutes::oldNamesGiveInstalledFonts()
{
    QFETCH(QString, asked);
    QFETCH(QString, expected);
    // Skipped rather than failed when the expected family is absent, since the font database would
    // then match some other installed family.
    if (!QFontDatabase::families().contains(expected))
        QSKIP("the Liberation fonts are not installed here");
    QFont font(asked);
    font.setPixelSize(15);
    // QFontInfo reports the family the font actually resolved to, not the one asked for, so this
    // compares the outcome of the substitution.
    QCOMPARE(QFontInfo(font).family(), expected);
}

QTEST_MAIN(TestFontSubstitutes)
#include "tst_fontsubstitutes.moc"
