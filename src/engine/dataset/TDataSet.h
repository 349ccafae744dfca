#pragma once

#include "engine/dataset/TField.h"
#include "engine/dataset/TRecordData.h"
#include "platform/core/Exceptions.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace kv {

class TDataSet;
class TDataSource;

enum class TDataSetState { dsInactive, dsBrowse, dsEdit, dsInsert, dsCalcFields };
// What an error handler (OnEditError, OnPostError, OnDeleteError) decides: raise the
// error (daFail), abort silently (daAbort) or try the action once more (daRetry).
enum class TDataAction { daFail, daAbort, daRetry };

enum TLocateOption { loCaseInsensitive = 1, loPartialKey = 2 };
using TLocateOptions = int;

using TDataSetNotifyEvent = std::function<void(TDataSet *dataSet)>;
using TDataSetErrorEvent = std::function<void(TDataSet *dataSet, EDatabaseError &error, TDataAction &action)>;
using TFilterRecordEvent = std::function<void(TDataSet *dataSet, bool &accept)>;

// A remembered record. Returning to it works as long as the record exists and is in
// the dataset's current view.
struct TBookmark {
    qint64 recordId = 0;
    bool assigned = false;
    bool operator==(const TBookmark &) const = default;
};

// A list of records with a current record, navigated and edited through its fields.
// Records are identified by a stable record id; the list of ids of the current view
// (order, master link, filter) is loaded at open and after changes, the record values
// are read in pages. The data itself lives in the subclass (TTable).
class TDataSet {
public:
    TDataSet();
    virtual ~TDataSet();
    TDataSet(const TDataSet &) = delete;
    TDataSet &operator=(const TDataSet &) = delete;

    QString Name() const { return name_; }
    void SetName(const QString &name) { name_ = name; }

    // --- open / close ---
    void Open();
    void Close();
    bool Active() const { return state_ != TDataSetState::dsInactive; }
    void SetActive(bool active) { active ? Open() : Close(); }
    TDataSetState State() const { return state_; }
    // Reads the view again from the database (other programs' changes included) and
    // stays on the current record when it is still there.
    void Refresh();

    // --- fields ---
    // Declared fields stay across Close/Open (events and formats set on them stay);
    // without declared stored fields, every field of the table is created at Open.
    TField *AddField(const QString &fieldName);
    void AddFields(const QStringList &fieldNames);
    TField *AddCalculatedField(const QString &fieldName, TFieldType type, int size = 0);
    TField *AddLookupField(const QString &fieldName, TFieldType type, int size, TDataSet *lookupDataSet,
                           const QString &keyFields, const QString &lookupKeyFields,
                           const QString &lookupResultField);
    TField *FieldByName(const QString &fieldName) const; // throws "Field 'X' not found"
    TField *FindField(const QString &fieldName) const;   // nullptr when absent
    int FieldCount() const { return int(fields_.size()); }
    TField *Fields(int index) const { return fields_.at(std::size_t(index)).get(); }
    QStringList FieldNames() const;
    QVariant FieldValues(const QString &fieldName) const { return FieldByName(fieldName)->Value(); }

    // --- navigation ---
    void First();
    void Last();
    void Next();
    void Prior();
    int MoveBy(int distance); // returns the distance moved
    bool Eof() const
    {
        sync();
        return eof_;
    }
    bool Bof() const
    {
        sync();
        return bof_;
    }
    bool IsEmpty() const
    {
        sync();
        return recordCount() == 0 && state_ != TDataSetState::dsInsert;
    }
    int RecordCount() const;
    int RecNo() const; // 1-based position of the current record; -1 while inserting or empty
    void SetRecNo(int recNo);

    // --- editing ---
    void Append();
    void Insert();
    void Edit();
    void Post();
    void Cancel();
    void Delete();
    bool Modified() const { return modified_; }
    // Posts a pending change, or cancels an edit without changes.
    void CheckBrowseMode();
    // Copies the text of controls into the fields (the data sources' OnUpdateData).
    void UpdateRecord();
    // Stores new values of some fields of the current record as an edit, assignment and
    // post of them would store them: each value converted and checked by its field (as
    // SetValue does: rounding, range, a number where a number belongs), the required fields
    // checked, only changed fields written. Without the record lock, the dataset's and
    // the fields' events and the view read anew: for a walk over many records that checked
    // their locks at once (TRecordLocks::lockedRecords) and applies its record rules
    // itself. A record the values take out of the view (its filter) stays in it until
    // Refresh; fields that order or link the view cannot be stored this way. Throws
    // EDatabaseError as a check or the table refuses; the record is then unchanged.
    void StoreFields(const QList<std::pair<TField *, QVariant>> &assignments);

    // --- search ---
    // Moves to the first record of the view (in its order) whose fields match the
    // values; keyFields separated by ';'. Returns false and stays when none matches.
    bool Locate(const QString &keyFields, const QVariantList &keyValues, TLocateOptions options = 0);
    bool Locate(const QString &keyField, const QVariant &keyValue, TLocateOptions options = 0)
    {
        return Locate(keyField, QVariantList{keyValue}, options);
    }
    // The resultFields (';'-separated) of the first matching record without moving;
    // null when none matches; a QVariantList for several result fields.
    QVariant Lookup(const QString &keyFields, const QVariantList &keyValues, const QString &resultFields);

    // --- filter ---
    QString Filter() const { return filter_; }
    // Field comparisons joined with AND / OR / NOT and brackets, e.g.
    // "(Cultivar = 'O''Hara') AND Hoofdgroep = '3'". Values are always bound as
    // parameters. Throws EDatabaseError for an expression that cannot be read.
    void SetFilter(const QString &expression);
    bool Filtered() const { return filtered_; }
    void SetFiltered(bool filtered);
    // The stored fields OnFilterRecord reads (';'-separated). When given, deciding which
    // records pass reads only these fields: other stored fields read empty while
    // OnFilterRecord runs, and calculated fields are not computed for it. Empty: whole
    // records with their calculated fields.
    QString FilterRecordFields() const { return filterRecordFields_; }
    void SetFilterRecordFields(const QString &fieldNames) { filterRecordFields_ = fieldNames.trimmed(); }

    // --- bookmarks ---
    TBookmark GetBookmark() const;
    void GotoBookmark(const TBookmark &bookmark); // throws "Record not found" when gone
    bool BookmarkValid(const TBookmark &bookmark) const;
    void FreeBookmark(TBookmark &bookmark) { bookmark = TBookmark{}; }

    // --- controls ---
    void DisableControls();
    void EnableControls();
    bool ControlsDisabled() const { return disableCount_ > 0; }
    // Shows record recNo (1-based) in the fields while reader runs, without events or
    // moving the current record; for grids that draw rows other than the current one.
    // The current record's row shows the record being edited; while a new record is
    // entered, every recNo shows its stored record.
    void ReadRecordAt(int recNo, const std::function<void()> &reader);

    // --- events (before -> action -> after) ---
    TDataSetNotifyEvent BeforeOpen, AfterOpen, BeforeClose, AfterClose;
    TDataSetNotifyEvent BeforeInsert, OnNewRecord, AfterInsert;
    TDataSetNotifyEvent BeforeEdit, AfterEdit;
    TDataSetNotifyEvent BeforePost, AfterPost;
    TDataSetNotifyEvent BeforeCancel, AfterCancel;
    TDataSetNotifyEvent BeforeDelete, AfterDelete;
    TDataSetNotifyEvent BeforeScroll, AfterScroll;
    TDataSetNotifyEvent OnCalcFields;
    TFilterRecordEvent OnFilterRecord;
    TDataSetErrorEvent OnEditError, OnPostError, OnDeleteError;

    // --- engine use (fields, data sources) ---
    QVariant fieldValue(int index) const;
    const QVariant &fieldValueRef(int index) const;
    void setFieldValue(TField *field, const QVariant &value); // checks state, fires change events
    void fieldReadOnlyStore(TField *field, const QVariant &value);
    void addDataSource(TDataSource *source);
    void removeDataSource(TDataSource *source);

protected:
    // The data side, implemented by TTable.
    struct StoredField {
        QString name;
        TFieldType type;
        int size;
        bool required;
    };
    virtual QList<StoredField> internalStoredFields() = 0; // all fields of the table
    virtual void internalOpen() = 0;
    virtual void internalClose() = 0;
    // Ids of the records of the current view (master link, filter expression and
    // OnFilterRecord through acceptRow) in index order.
    virtual std::vector<qint64> internalRecordIds() = 0;
    // The first ids of the view (at most count; complete tells whether that is all), so
    // that opening a view costs the same for any number of records. The rest is read
    // when a step needs it. By default the whole view. A subclass that reads the records
    // with their ids in the same statement puts them into rows (one per id, in order), so
    // that a new master record costs one read; rows left empty are read when shown.
    virtual std::vector<qint64> internalFirstRecordIds(int count, bool &complete,
                                                       std::vector<TRecordData> &rows)
    {
        Q_UNUSED(count);
        Q_UNUSED(rows);
        complete = true;
        return internalRecordIds();
    }
    // A walk that runs past the ids read so far: the records of the view that follow the
    // record lastId (whose stored values last holds) in the view's order, at most count,
    // read with their ids in one statement (only the flagged columns when columns is
    // given), so that a walk reads the view once. False, with nothing read, where the
    // subclass cannot go on from that record: the whole list of ids is read then.
    virtual bool internalNextRecords(qint64 lastId, const TRecordData &last, int count, bool &complete,
                                     std::vector<qint64> &ids, std::vector<TRecordData> &rows,
                                     const std::vector<char> *columns)
    {
        Q_UNUSED(lastId);
        Q_UNUSED(last);
        Q_UNUSED(count);
        Q_UNUSED(complete);
        Q_UNUSED(ids);
        Q_UNUSED(rows);
        Q_UNUSED(columns);
        return false;
    }
    // Number of records of the view, and whether a record is in it, without reading it
    // whole; needed only when internalFirstRecordIds answered an incomplete view.
    virtual int internalRecordCount() const { return -1; }
    virtual bool internalIdInView(qint64 id) const
    {
        Q_UNUSED(id);
        return false;
    }
    // Reads the stored fields (in order of storedIndexes) of the records. With columns, only
    // the stored columns flagged there are read and the others are left unread; without,
    // every column.
    virtual void internalReadRecords(const std::vector<qint64> &ids, std::vector<TRecordData> &rows,
                                     const std::vector<char> *columns = nullptr) = 0;
    virtual void internalLockRecord(qint64 id) = 0;
    virtual void internalUnlockRecord(qint64 id) = 0;
    // Writes the record; returns its id (new for an insert). Throws EDatabaseError.
    virtual qint64 internalPost(bool inserting, qint64 id, const QVector<QVariant> &values,
                                const QVector<QVariant> &oldValues) = 0;
    virtual void internalDelete(qint64 id) = 0;
    virtual void internalInitNewRecord() {}
    virtual QVariant internalLookup(const QStringList &keyFields, const QVariantList &values,
                                    TLocateOptions options, const QStringList &resultFields) = 0;
    // The first record in the view's order that matches and that inView accepts; 0 when none.
    virtual qint64 internalLocateId(const QStringList &keyFields, const QVariantList &values,
                                    TLocateOptions options, const std::function<bool(qint64)> &inView) = 0;
    // The filter expression changed: check it (throw EDatabaseError when it cannot be read).
    virtual void internalFilterChanged() {}
    // Fields whose change moves a record in or out of the view or changes its place.
    virtual QStringList internalViewFields() const { return {}; }
    // Brings a view that was left behind (deferRefill) up to date.
    virtual void internalRefill() {}
    // Records a walk reads in one go when it runs off its page: more where each read is a
    // round trip to a server.
    virtual int internalWalkPageSize() const { return PageSize; }

    // Whether anything follows this dataset (data sources with controls, details or
    // handlers, scroll events); a dataset nobody follows may refill on its next use.
    bool observed() const;
    // The view is out of date: internalRefill runs before the dataset is used next.
    // Details of this view (which nobody follows either) are told at once, so that
    // they too refill before they are used.
    void deferRefill();

    // Helpers for subclasses.
    std::vector<TField *> storedFields() const; // data fields in buffer order
    bool filterExpressionActive() const { return filtered_ && !filter_.trimmed().isEmpty(); }
    bool filterCallbackActive() const { return filtered_ && bool(OnFilterRecord); }
    // Runs OnFilterRecord on a row given in stored-field order.
    bool acceptRow(const TRecordData &row);
    // The view changed (master record, filter): reload, go to first record.
    void reloadView(bool keepPosition);
    // Drops cached record values (after writes by this dataset).
    void invalidatePages();
    void notifyDataChanged(TField *field);
    void notifyStateChanged();
    void checkActive() const;

private:
    friend class TField;
    void setState(TDataSetState state);
    void sync() const
    {
        if (refillPending_) {
            refillPending_ = false;
            const_cast<TDataSet *>(this)->internalRefill();
        }
    }
    // jump: the record was sought (Locate), not walked to; see rowAt.
    void loadCurrent(bool jump = false);
    void clearBuffer();
    void materialize(); // copies the shown page row into the record buffer
    // Reads the columns a walked page left unread for the rows of the shown record's page.
    void completeShownPage();
    void calculateFields();
    // The calculated and lookup fields of the current record must be computed again;
    // they are, when one of them is read next.
    void invalidateCalculatedFields();
    void calculateIfStale() const;
    void scrollTo(int index, bool jump = false);
    void resync(qint64 preferredId, int fallbackIndex);
    void fireDataSetChange();
    void runWithErrorHandler(const TDataSetErrorEvent &handler, const std::function<void()> &action);
    void beginInsert(bool append);
    void checkRequiredFields();
    void bindFields();
    int recordCount() const { return int(ids_.size()); }
    void setIds(std::vector<qint64> ids, bool complete = true);
    // Loads the first ids of the view; the rest follows on first need (ensureAllIds).
    void loadFirstIds();
    void ensureAllIds();
    // The id after the current record's: read on from it where the walk can, else the
    // whole list.
    void ensureNextId();
    bool walkOn();
    // The stored columns a walk reads (null: every column).
    const std::vector<char> *walkedColumns() const;
    int indexOfId(qint64 id) const; // -1 when the record is not in the view
    const TRecordData &rowAt(int index, bool jump = false);

    QString name_;
    TDataSetState state_ = TDataSetState::dsInactive;
    std::vector<std::unique_ptr<TField>> fields_;
    bool dynamicFields_ = false;
    std::vector<qint64> ids_;
    bool idsComplete_ = true;
    mutable int countCache_ = -1;
    mutable std::vector<std::pair<qint64, int>> positions_; // by id
    mutable int scans_ = 0;                                 // searches of this view without positions
    mutable QHash<QString, int> fieldIndex_;
    mutable QHash<QString, int> exactFieldIndex_; // names as declared: no folding per lookup
    mutable bool fieldIndexValid_ = false;
    int current_ = -1;
    bool eof_ = true;
    bool bof_ = true;
    QVector<QVariant> buffer_;
    const TRecordData *currentRow_ = nullptr; // page row shown while browsing
    std::vector<int> storedColumn_;           // field index -> column of page rows
    // Stored columns read from the shown record since open: a walk reads only these for the
    // pages it walks into, so a walk costs the fields it uses, not the width of the table.
    mutable std::vector<char> usedColumns_;
    QVector<QVariant> oldBuffer_;
    qint64 editId_ = 0;
    int insertReturnIndex_ = -1;
    bool modified_ = false;
    bool locked_ = false;
    QString filter_;
    QString filterRecordFields_;
    bool filtered_ = false;
    int disableCount_ = 0;
    bool pendingDataChange_ = false;
    bool pendingStateChange_ = false;
    bool calculating_ = false;
    mutable bool calcStale_ = false;
    mutable bool refillPending_ = false;
    bool hasComputedFields_ = false;
    QList<TDataSource *> dataSources_;

    struct Page {
        int first = -1;
        std::vector<TRecordData> rows;
        std::vector<qint64> ids; // of the rows, as read
    };
    static constexpr int PageSize = 512;
    static constexpr int JumpPageSize = 8;
    static constexpr int FirstIds = 32;
    Page pages_[2];
    int nextPageSlot_ = 0;
};

} // namespace kv
