#pragma once

#include <QString>
#include <functional>
#include <optional>

namespace kv {

class EDatabaseError;
class TDataSet;
class TDataSource;
class TField;
class TTable;
enum class TDataAction;

// The record rules of the cultivar tables, bound to the data module's dataset events so
// that they hold in every window: the values a new record starts with, the guard on the
// standard (delivered) records, the record status bookkeeping, the new-cultivar flow,
// the deletes that take their detail records along, the size-designation in-use check,
// and the program's own messages for the engine's errors and record locks.
//
// The data module creates one, fills in the datasets and the questions it answers about
// the rest of the program, and calls Bind() once:
//
//   RecordRules.tbCdata = &tbCdata; ... RecordRules.dsCsizes = &dsCsizes; ...
//   RecordRules.PermitStandardEdit = [] { return BroeiDataOptDlg->CanDelEditStdRecs(); };
//   RecordRules.Bind();
//
// Bind() keeps handlers already assigned to the events and runs the rule before them.
class TRecordRules {
public:
    // The datasets and data sources of the data module (not owned).
    TTable *tbCdata = nullptr;
    TTable *tbCsizes = nullptr;        // detail of tbCdata
    TTable *tbCstdOogst = nullptr;     // detail of tbCsizes
    TTable *tbCstdOogstCopy = nullptr; // standard harvest records of the copy source
    TTable *tbSizes = nullptr;         // the size designations
    TTable *tbAllCsizes = nullptr;     // all size records of all cultivars
    TTable *tbCstdOogstAll = nullptr;  // all standard harvest records
    TDataSource *dsCdata = nullptr;
    TDataSource *dsCdataCopy = nullptr;
    TDataSource *dsCsizes = nullptr;
    TDataSource *dsSizesCopy = nullptr;

    // What the rules ask the rest of the program. Unset questions answer: no
    // permission, no internal update, no copy running, the cultivar data window exists
    // but is not visible, no default basis of the standard harvest expectation.
    std::function<bool()> PermitStandardEdit;    // "Sta verwijderen/aanpassen standaard cultivars toe"
    std::function<bool()> InternalUpdate;        // a copy operation is writing
    std::function<bool()> CopyInProgress;        // a cultivar copy is running
    std::function<bool()> CultivarWindowExists;  // the cultivar data window
    std::function<bool()> CultivarWindowVisible; //
    std::function<std::optional<int>()> DefaultStdOogstType; // from the settings dialog when it exists
    std::function<void()> RefreshCultivarCount; // "Totaal %d Cultivars" of the cultivar data window
    std::function<void()> UpdateStockFlags;     // stock flags of the cultivar after a size post

    // Name of the new-cultivar dialog as registered with the Ui seam.
    static inline const QString NewCultivarDialog = QStringLiteral("NewCultivar");

    void Bind();

    // The guarded fields: changing them changes the record's status, and on a standard
    // record they need permission.
    static bool IsGuardedCdataField(const QString &fieldName);
    static bool IsGuardedCsizesField(const QString &fieldName);
    // True when changing this field of the dataset's record is refused: a guarded field
    // of a standard record ("DLV/LBO" or blank) without permission or internal update.
    bool StandardRecordGuard(TDataSet *dataSet, TField *field) const;
    // With StdOogstType 1 of the current cultivar: makes sure the size designation
    // "Alle" and the cultivar's size "Alle" exist (any designation beginning with "all",
    // in any case, counts).
    void EnsureAlleSize();

    // The rules, as bound to the events (public so that the data module can call them
    // from handlers of its own).
    void tbCdataNewRecord(TDataSet *dataSet);
    void tbCdataAfterInsert(TDataSet *dataSet);
    void tbCdataBeforeDelete(TDataSet *dataSet);
    void tbCdataAfterDelete(TDataSet *dataSet);
    void tbCsizesBeforeInsert(TDataSet *dataSet);
    void tbCsizesNewRecord(TDataSet *dataSet);
    void tbCsizesBeforePost(TDataSet *dataSet);
    void tbCsizesAfterPost(TDataSet *dataSet);
    void tbCsizesBeforeDelete(TDataSet *dataSet);
    void tbCstdOogstBeforeInsert(TDataSet *dataSet);
    void tbSizesBeforePost(TDataSet *dataSet);
    void tbSizesBeforeDelete(TDataSet *dataSet);
    void CdataDataChange(TDataSource *source, TField *field);
    void CsizesDataChange(TDataSource *source, TField *field);
    // Engine errors on post.
    void CultivarPostError(TDataSet *dataSet, EDatabaseError &error, TDataAction &action);
    void SizePostError(TDataSet *dataSet, EDatabaseError &error, TDataAction &action);
    void SizesPostError(TDataSet *dataSet, EDatabaseError &error, TDataAction &action);
    // Record locks on edit.
    void CultivarEditError(TDataSet *dataSet, EDatabaseError &error, TDataAction &action);
    void SizeEditError(TDataSet *dataSet, EDatabaseError &error, TDataAction &action);
    void StdOogstEditError(TDataSet *dataSet, EDatabaseError &error, TDataAction &action);

    // The user named in an engine lock message: the text after "User:" and one blank,
    // up to the end of its line, at most 100 characters.
    static QString LockingUser(const QString &engineMessage);

private:
    void dataChange(TDataSource *source, TField *field, bool (*guarded)(const QString &));
    bool ask(const std::function<bool()> &question, bool unset) const;
    void refreshCount();
};

} // namespace kv
