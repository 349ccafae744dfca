#include "domain/global/KDglobal.h"
#include "platform/core/ProgramLocale.h"
#include "platform/ui/Ui.h"
#include "ui/app/KelvadornStartup.h"
#include "ui/app/QtTranslations.h"
#include "ui/controls/FontSubstitutes.h"
#include "ui/platform/QtUi.h"
#include "ui/schedule/TGMmainform.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    // The program's folders are ready before its first window exists.
    kv::InitializeKDglobal(QCoreApplication::applicationDirPath(), QCoreApplication::applicationFilePath());

    QApplication::setApplicationName(QStringLiteral("Kelvadorn"));
    kv::ApplyProgramLocale();
    kv::InstallQtTranslations();
    kv::FontSubstitutes::install();
    kv::QtUi ui;
    kv::Ui::setInstance(&ui);

    int exitCode = 0;
    {
        kv::KelvadornStartup startup;
        startup.CreateForms();
        startup.mainForm()->show();
        // The first activation computes the schedule; ask for it also where no window
        // manager hands it out.
        startup.mainForm()->activateWindow();
        exitCode = QApplication::exec();
    }
    kv::Ui::setInstance(nullptr);
    return exitCode;
}
