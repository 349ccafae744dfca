#include "import/ParadoxStartupOffer.h"

#include "domain/global/TProgressBox.h"
#include "engine/database/TDatabase.h"
#include "import/ParadoxFolderImport.h"
#include "platform/core/Exceptions.h"
#include "platform/ui/Ui.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace kv::paradox {

bool ParadoxStartupOffer::Applies(const QString &databaseFolder)
{
    return !databaseFolder.isEmpty() && QFileInfo(databaseFolder).isDir() &&
           !QFileInfo::exists(QDir(databaseFolder).filePath(TDatabase::FileName)) &&
           !ParadoxFolderImport::FindTables(databaseFolder).isEmpty();
}

void ParadoxStartupOffer::Run(const QString &databaseFolder, const QString &versionMark)
{
    if (!Applies(databaseFolder))
        return;
    Ui &ui = Ui::instance();
    if (ui.messageDlg(Question, MsgDlgType::Confirmation, MsgDlgBtn::Yes | MsgDlgBtn::No) != ModalResult::Yes)
        return;

    TProgressBox box;
    box.setCaption(Caption);
    box.setCancelVisible(false);
    box.setPosition(0);
    const auto cursor = ui.busyCursor();
    box.Show();
    ParadoxFolderImport import(databaseFolder, databaseFolder);
    import.Progress = &box;
    import.VersionMark = versionMark;
    QString error;
    try {
        import.Run();
    } catch (const Exception &e) {
        error = e.message();
    }
    box.Hide();
    if (error.isEmpty())
        return;
    // The database file a failed import leaves behind is empty; without it the offer
    // is made again at the next start.
    if (!ParadoxFolderImport::HoldsRecords(databaseFolder)) {
        for (const char *suffix : {"", "-wal", "-shm"})
            QFile::remove(QDir(databaseFolder).filePath(TDatabase::FileName + QLatin1String(suffix)));
    }
    QStringList details = import.Refused().mid(0, 10);
    if (import.Refused().size() > 10)
        details << QStringLiteral("...");
    ui.messageDlg(
        Failed + QStringLiteral("\r\n\r\n") + error +
            (details.isEmpty() ? QString() : QStringLiteral("\r\n") + details.join(QStringLiteral("\r\n"))),
        MsgDlgType::Error, MsgDlgBtn::OK);
}

} // namespace kv::paradox
