/*
 * Checks the version information dialog against the version resource of the program named to
 * InitializeKDglobal. With the main program the dialog shows its values; with the test binary
 * itself every value is empty. Captions are compared in their on-screen order, the address label
 * is clicked with a URL handler standing in for the browser, and OK accepts the dialog.
 */
#include "domain/global/KDglobal.h"
#include "support/ProgramVersion.h"
#include "support/Widgets.h"
#include "ui/global/TVersionInfoForm.h"

#include <QDesktopServices>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

using namespace kv;
using kv::test::productVersion;
using kv::test::programVersion;
using kv::test::widget;

class TestVersionInfoForm : public QObject {
    Q_OBJECT

public slots:
    // Must be a slot: QDesktopServices calls the handler by this method name. Each URL it receives
    // is recorded for the test to compare.
    void openUrl(const QUrl &url) { opened << url; }

private:
    // A scratch folder passed to InitializeKDglobal as the application folder; initTestCase stops
    // the run if it could not be made.
    QTemporaryDir appDir;
    QList<QUrl> opened;

    static QList<QLabel *> captionsTopToBottom(TVersionInfoForm &form)
    {
        // The object names do not follow the layout, so the captions are collected by name and
        // sorted by their vertical position.
        QList<QLabel *> captions = {widget<QLabel>(&form, "Label2"), widget<QLabel>(&form, "Label3"),
                                    widget<QLabel>(&form, "Label5"), widget<QLabel>(&form, "Label1"),
                                    widget<QLabel>(&form, "Label4"), widget<QLabel>(&form, "Label6"),
                                    widget<QLabel>(&form, "Label8")};
        std::sort(captions.begin(), captions.end(), [](QLabel *a, QLabel *b) { return a->y() < b->y(); });
        return captions;
    }

private slots:
    void initTestCase() { QVERIFY(appDir.isValid()); }

    void showsTheProgramsVersionInformation()
    {
        // Points the global state at the built main program, whose version resource fills the
        // value labels.
        InitializeKDglobal(appDir.path(), QStringLiteral(KELVADORN_BIN_DIR "/kelvadorn"));
        TVersionInfoForm form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QCOMPARE(form.windowTitle(), QStringLiteral("Versie Informatie"));
        QCOMPARE(form.size(), QSize(374, 281));

        QStringList captions;
        for (QLabel *label : captionsTopToBottom(form))
            captions << label->text();
        QCOMPARE(captions, QStringList({QStringLiteral("File Description:"), QStringLiteral("File Version:"),
                                        QStringLiteral("Product version:"), QStringLiteral("Company:"),
                                        QStringLiteral("Legal Copyright:"), QStringLiteral("Comments:"),
                                        QStringLiteral("Internet:")}));
        QCOMPARE(widget<QLabel>(&form, "FileDescriptionLabel")->text(),
                 QStringLiteral("Kelvadorn/Grovimant"));
        // The expected versions come from the test support helpers rather than literals, so the
        // test keeps up with the build's version.
        QCOMPARE(widget<QLabel>(&form, "FileVersionLabel")->text(), programVersion());
        QCOMPARE(widget<QLabel>(&form, "ProductVersionLabel")->text(), productVersion());
        QCOMPARE(widget<QLabel>(&form, "CompanyNameLabel")->text(), QStringLiteral("Hollmer Services"));
        QCOMPARE(widget<QLabel>(&form, "LegalCopyrightLabel")->text(),
                 QStringLiteral("Copyright (C) Hollmer Services"));
        QCOMPARE(widget<QLabel>(&form, "CommentsLabel")->text(), QString());
        // Empty, yet it keeps its fixed size and word wrap.
        QCOMPARE(widget<QLabel>(&form, "CommentsLabel")->size(), QSize(161, 57));
        QVERIFY(widget<QLabel>(&form, "CommentsLabel")->wordWrap());
        QCOMPARE(widget<QLabel>(&form, "Label7")->toolTip(),
                 QStringLiteral("Klik om naar de HollmerServices homepage te gaan"));
        // Each value stands on the line of its caption.
        QCOMPARE(widget<QLabel>(&form, "FileVersionLabel")->y(), widget<QLabel>(&form, "Label3")->y());
        QCOMPARE(widget<QLabel>(&form, "Label7")->y(), widget<QLabel>(&form, "Label8")->y());
    }

    void clickingTheAddressOpensIt()
    {
        InitializeKDglobal(appDir.path(), QStringLiteral(KELVADORN_BIN_DIR "/kelvadorn"));
        QDesktopServices::setUrlHandler(QStringLiteral("https"), this, "openUrl");
        TVersionInfoForm form;
        form.show();
        // Cleared after show, so only the click's URL is compared.
        opened.clear();
        QTest::mouseClick(widget<QLabel>(&form, "Label7"), Qt::LeftButton);
        // Removed before the comparison, because a failing QCOMPARE returns at once and would
        // otherwise leave the handler set for later tests.
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
        // Exactly one URL was opened, and it is the label's own text.
        QCOMPARE(opened, QList<QUrl>{QUrl(widget<QLabel>(&form, "Label7")->text())});
    }

    void okClosesTheWindow()
    {
        TVersionInfoForm form;
        form.show();
        QTest::mouseClick(widget<QPushButton>(&form, "Button1"), Qt::LeftButton);
        QCOMPARE(form.result(), int(QDialog::Accepted));
        QVERIFY(!form.isVisible());
    }

    void programWithoutVersionInformationShowsEmptyValues()
    {
        // The test binary carries no version resource, so every value label is empty.
        InitializeKDglobal(appDir.path(), QStringLiteral(KELVADORN_BIN_DIR "/tst_versioninfoform"));
        TVersionInfoForm form;
        for (QLabel *label :
             {widget<QLabel>(&form, "FileDescriptionLabel"), widget<QLabel>(&form, "FileVersionLabel"),
              widget<QLabel>(&form, "ProductVersionLabel"), widget<QLabel>(&form, "CompanyNameLabel"),
              widget<QLabel>(&form, "LegalCopyrightLabel"), widget<QLabel>(&form, "CommentsLabel")})
            QCOMPARE(label->text(), QString());
    }
};

QTEST_MAIN(TestVersionInfoForm)
#include "tst_versioninfoform.moc"
