/*
 * Decides at start whether to offer the Paradox cultivar tables of an earlier installation, asks
 * the grower, and runs ParadoxFolderImport with a progress box. Run begins with Applies, which
 * rules out a folder without tables, a folder refused in either settings hive, and one whose
 * database already holds records. A refusal for good is stored in the current user's hive as the
 * folder's cleaned absolute path, so Declined still matches when the folder is spelled
 * differently. Errors from the import are caught and reported together with the refused records,
 * and the outcome becomes Postponed.
 */
#include "import/ParadoxStartupOffer.h"

#include "domain/cultivardb/CultivarSchema.h"
#include "domain/global/TProgressBox.h"
#include "engine/database/TDatabase.h"
#include "import/ParadoxFolderImport.h"
#include "platform/core/Exceptions.h"
#include "platform/messages/ResourceStrings.h"
#include "platform/settings/THMRegistry.h"
#include "platform/ui/Ui.h"

#include <QDir>
#include <QFileInfo>

namespace kv::paradox {

namespace {

QString FolderKey(const QString &folder)
{
    // Makes two spellings of one folder give the same key: a relative path is made absolute, and
    // "." and ".." parts and a trailing separator are removed, so "db/" and "data/../db" compare
    // equal from the same current folder.
    return QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
}

// Reads or writes the refusal in one hive and puts the store's root back.
class HiveScope {
public:
    // The previous root is saved here and restored in the destructor, so even a throwing read
    // leaves the store on its former hive; copying is deleted so the restore happens once.
    HiveScope(THMRegistry &store, TRegistryHive hive) : store_(store), previous_(store.AppRootKey())
    {
        store_.setAppRootKey(hive);
    }
    ~HiveScope() { store_.setAppRootKey(previous_); }
    HiveScope(const HiveScope &) = delete;
    HiveScope &operator=(const HiveScope &) = delete;

private:
    THMRegistry &store_;
    TRegistryHive previous_;
};

// At most this many records are named in a message box; the rest is counted.
QString FirstLines(const QStringList &lines)
{
    // With 12 lines the result is the first 10 plus "... (12 in totaal)"; an empty list gives an
    // empty string, which Run uses to leave the details out.
    const int shown = 10;
    QStringList details = lines.mid(0, shown);
    if (lines.size() > shown)
        details << QStringLiteral("... (%1 in totaal)").arg(lines.size());
    return details.join(QStringLiteral("\r\n"));
}

} // namespace

bool ParadoxStartupOffer::Declined(const QString &databaseFolder)
{
    THMRegistry &store = SettingsStore();
    // The grower's own refusal, or one an administrator made for everybody.
    for (TRegistryHive hive : {rhCurrentUser, rhLocalMachine}) {
        // The scope ends each iteration, so the root is restored before the next hive is read and
        // before returning true.
        const HiveScope scope(store, hive);
        const QString declined = store.ReadString(DeclinedSetting, QString());
        // An empty setting never matches, so an unset value in either hive counts as no refusal.
        if (!declined.isEmpty() && FolderKey(declined) == FolderKey(databaseFolder))
            return true;
    }
    return false;
}

bool ParadoxStartupOffer::Applies(const QString &databaseFolder)
{
    // The cheap checks come first; HoldsRecords opens the database only for a folder with tables
    // that was not refused.
    if (databaseFolder.isEmpty() || !QFileInfo(databaseFolder).isDir() ||
        ParadoxFolderImport::FindTables(databaseFolder).isEmpty() || Declined(databaseFolder))
        return false;
    try {
        // A database without a single cultivar record (as installed) takes them too.
        return !ParadoxFolderImport::HoldsRecords(databaseFolder);
    } catch (const Exception &) {
        return false; // the program's own start-up reports a database it cannot open
    }
}

ParadoxStartupOffer::Outcome ParadoxStartupOffer::Run(const QString &databaseFolder,
                                                      const QString &versionMark)
{
    if (!Applies(databaseFolder))
        return Outcome::NotOffered;
    Ui &ui = Ui::instance();
    const MsgDlgButtons yesNo = MsgDlgBtn::Yes | MsgDlgBtn::No;
    // Any answer but Yes leads to the second question; Yes there postpones without writing
    // anything, and No stores the refusal.
    if (ui.messageDlg(Question, MsgDlgType::Confirmation, yesNo) != ModalResult::Yes) {
        if (ui.messageDlg(AskAgainQuestion, MsgDlgType::Confirmation, yesNo) == ModalResult::Yes)
            return Outcome::Postponed;
        // Only the current user's hive is written; the machine hive is only read, in Declined.
        const HiveScope scope(SettingsStore(), rhCurrentUser);
        SettingsStore().WriteString(DeclinedSetting, FolderKey(databaseFolder));
        return Outcome::Declined;
    }

    // The same folder is both the source of the tables and the target database.
    ParadoxFolderImport import(databaseFolder, DatabaseLocation::fromName(databaseFolder));
    // The previous version's table gets its own question, as after an upgrade.
    if (ParadoxFolderImport::FindTables(databaseFolder).contains(CultivarSchema::Kbroei14Table)) {
        // Yes keeps the takeover; any other answer discards the previous version's table.
        const QString question = ResFmt(QStringLiteral("SConfirmImportOld"), {SettingsStore().ApplicName()});
        import.PreviousData = ui.messageDlg(question, MsgDlgType::Confirmation, yesNo) == ModalResult::Yes
                                  ? TDMod::PreviousDataChoice::TakeOver
                                  : TDMod::PreviousDataChoice::Discard;
    }

    TProgressBox box;
    box.setCaption(Caption);
    box.setCancelVisible(false);
    box.setPosition(0);
    // Kept until Run returns, covering the import and the messages after it.
    const auto cursor = ui.busyCursor();
    box.Show();
    import.Progress = &box;
    import.VersionMark = versionMark;
    // Stays empty on success; only Exception is caught here.
    QString error;
    try {
        import.Run();
    } catch (const Exception &e) {
        error = e.message();
    }
    // Hidden before either message box is shown.
    box.Hide();
    if (error.isEmpty()) {
        // Records left out do not make the import fail; they are only reported.
        if (!import.LeftOut().isEmpty())
            ui.messageDlg(LeftOutIntro + QStringLiteral("\r\n") + FirstLines(import.LeftOut()),
                          MsgDlgType::Information, MsgDlgBtn::OK);
        return Outcome::TakenOver;
    }
    // Refused may be empty, and then no details line is added.
    const QString details = FirstLines(import.Refused());
    ui.messageDlg(Failed + QStringLiteral("\r\n\r\n") + error +
                      (details.isEmpty() ? QString() : QStringLiteral("\r\n") + details) +
                      QStringLiteral("\r\n\r\n") + FailedFolderKept,
                  MsgDlgType::Error, MsgDlgBtn::OK);
    // A failed import leaves the folder as it was, so the offer is made again next start.
    return Outcome::Postponed;
}

} // namespace kv::paradox
