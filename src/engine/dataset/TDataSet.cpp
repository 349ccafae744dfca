/*
 * A dataset that shows a view's records through a list of record ids and two reused pages of rows.
 * Open binds the fields and reads the first ids together with a first page; walking forward
 * extends the ids one page at a time, while a jump reads a short page around the target. The full
 * id list is read only when a count, the last record or a far position needs it. While browsing,
 * stored fields read the shown page row through currentRow_; materialize copies it into buffer_
 * before the pages change, and editing works on buffer_ alone. Calculated and lookup fields are
 * computed when first read. Data sources get state and data notifications, held back while
 * controls are disabled.
 */
#include "engine/dataset/TDataSet.h"

#include "engine/dataset/TDataSource.h"

#include <algorithm>
#include <climits>
#include <span>

namespace kv {

namespace {
bool isEditing(TDataSetState state)
{
    return state == TDataSetState::dsEdit || state == TDataSetState::dsInsert;
}
} // namespace

TDataSet::TDataSet() = default;

TDataSet::~TDataSet()
{
    // Each attached data source hears that this dataset is gone, so no link keeps pointing at it.
    for (TDataSource *source : dataSources_)
        source->dataSetDestroyed();
}

// ---------------------------------------------------------------- open / close

void TDataSet::checkActive() const
{
    if (!Active())
        throw EDatabaseError(QStringLiteral("Cannot perform this operation on a closed dataset"));
}

void TDataSet::Open()
{
    if (Active())
        return;
    refillPending_ = false;
    if (BeforeOpen)
        BeforeOpen(this);
    internalOpen();
    try {
        // These run after internalOpen, so a failure closes the storage again and leaves the
        // dataset inactive. When the fields were made from the table, the whole field list is
        // emptied, calculated fields included.
        bindFields();
        invalidatePages();
        loadFirstIds();
    } catch (...) {
        internalClose();
        if (dynamicFields_)
            fields_.clear();
        fieldIndexValid_ = false;
        throw;
    }
    setState(TDataSetState::dsBrowse);
    // After opening, bof is always true and eof is true only for an empty view; current_ is -1
    // when there is no record.
    current_ = ids_.empty() ? -1 : 0;
    bof_ = true;
    eof_ = ids_.empty();
    loadCurrent();
    fireDataSetChange();
    if (AfterOpen)
        AfterOpen(this);
    if (AfterScroll)
        AfterScroll(this);
}

void TDataSet::bindFields()
{
    // With no declared stored field, one field is made per stored column, placed before any
    // calculated field. Otherwise each declared stored field must match a stored column by name,
    // ignoring case, or opening fails.
    const QList<StoredField> stored = internalStoredFields();
    bool declaredStored = false;
    for (const auto &field : fields_)
        declaredStored = declaredStored || field->FieldKind() == TFieldKind::fkData;
    dynamicFields_ = !declaredStored;
    if (dynamicFields_) {
        // No declared fields: every field of the table, before any calculated ones.
        std::vector<std::unique_ptr<TField>> all;
        for (const StoredField &field : stored) {
            auto created =
                std::make_unique<TField>(this, field.name, field.type, field.size, TFieldKind::fkData);
            created->SetRequired(field.required);
            all.push_back(std::move(created));
        }
        for (auto &field : fields_)
            all.push_back(std::move(field));
        fields_ = std::move(all);
        fieldIndexValid_ = false;
    } else {
        for (auto &field : fields_) {
            if (field->FieldKind() != TFieldKind::fkData)
                continue;
            auto it = std::find_if(stored.begin(), stored.end(), [&](const StoredField &candidate) {
                return candidate.name.compare(field->FieldName(), Qt::CaseInsensitive) == 0;
            });
            if (it == stored.end())
                throw EDatabaseError(
                    QStringLiteral("%1: Field '%2' not found").arg(name_, field->FieldName()));
            auto replacement =
                std::make_unique<TField>(this, it->name, it->type, it->size, TFieldKind::fkData);
            // Keep what the program set on the declared field.
            replacement->SetDisplayLabel(field->DisplayLabel() == field->FieldName() ? QString()
                                                                                     : field->DisplayLabel());
            replacement->SetDisplayFormat(field->DisplayFormat());
            replacement->SetEditFormat(field->EditFormat());
            replacement->SetVisible(field->Visible());
            replacement->SetReadOnly(field->ReadOnly());
            replacement->SetRequired(field->Required() || it->required);
            replacement->SetMinValue(field->MinValue());
            replacement->SetMaxValue(field->MaxValue());
            if (field->ValidChars())
                replacement->SetValidChars(*field->ValidChars());
            replacement->OnGetText = field->OnGetText;
            replacement->OnSetText = field->OnSetText;
            replacement->OnChange = field->OnChange;
            replacement->OnValidate = field->OnValidate;
            // The declared TField object is replaced only when the type or size differ; otherwise
            // the same object stays, and Required becomes true when either the field or the column
            // asks for it.
            if (field->DataType() != it->type || field->Size() != it->size)
                field = std::move(replacement);
            else
                field->SetRequired(field->Required() || it->required);
        }
    }
    fieldIndexValid_ = false;
    hasComputedFields_ = false;
    // storedColumn_ maps a field index to its position among the stored fields in field order, or
    // -1 for calculated and lookup fields. Example: fields a (data), c (calculated), b (data) give
    // {0, -1, 1}; rows and values passed to internalPost use this column order.
    storedColumn_.assign(fields_.size(), -1);
    int column = 0;
    for (std::size_t i = 0; i < fields_.size(); ++i) {
        fields_[i]->setIndex(int(i));
        hasComputedFields_ = hasComputedFields_ || fields_[i]->FieldKind() != TFieldKind::fkData;
        if (fields_[i]->FieldKind() == TFieldKind::fkData)
            storedColumn_[i] = column++;
    }
    currentRow_ = nullptr;
    // One used flag per stored column, all reset on open; a walk reads only flagged columns.
    usedColumns_.assign(std::size_t(column), 0);
    buffer_ = QVector<QVariant>(int(fields_.size()));
}

void TDataSet::Close()
{
    if (!Active())
        return;
    if (BeforeClose)
        BeforeClose(this);
    // The lock of an edit still open is released; an error here is ignored.
    if (locked_) {
        try {
            internalUnlockRecord(editId_);
        } catch (const EDatabaseError &) {
            // The lock goes with the connection anyway.
        }
        locked_ = false;
    }
    internalClose();
    refillPending_ = false;
    currentRow_ = nullptr; // nothing is shown any more: no values to keep
    setIds({});
    invalidatePages();
    current_ = -1;
    eof_ = bof_ = true;
    modified_ = false;
    // Fields made from the table at Open are removed; declared calculated and lookup fields stay,
    // renumbered from 0.
    if (dynamicFields_) {
        std::erase_if(fields_, [](const auto &field) { return field->FieldKind() == TFieldKind::fkData; });
        fieldIndexValid_ = false;
        for (std::size_t i = 0; i < fields_.size(); ++i)
            fields_[i]->setIndex(int(i));
    }
    currentRow_ = nullptr;
    storedColumn_.clear();
    buffer_ = QVector<QVariant>(int(fields_.size()));
    setState(TDataSetState::dsInactive);
    fireDataSetChange();
    if (AfterClose)
        AfterClose(this);
}

void TDataSet::Refresh()
{
    sync();
    checkActive();
    CheckBrowseMode();
    // The full id list is read again; the current record is found again by id, or else the same
    // position is kept, clamped.
    const qint64 id = current_ >= 0 ? ids_[std::size_t(current_)] : 0;
    setIds(internalRecordIds());
    invalidatePages();
    resync(id, current_);
    fireDataSetChange();
}

void TDataSet::reloadView(bool keepPosition)
{
    sync();
    if (!Active())
        return;
    // With keepPosition the full list is read and the record is found again by id; without it the
    // view starts over at its first record from the first ids only.
    const qint64 id = keepPosition && current_ >= 0 ? ids_[std::size_t(current_)] : 0;
    if (keepPosition) {
        setIds(internalRecordIds());
        invalidatePages();
    } else {
        // The record shown goes: its values need not be kept in the buffer.
        clearBuffer();
        invalidatePages();
        loadFirstIds();
    }
    if (keepPosition) {
        resync(id, current_);
    } else {
        current_ = ids_.empty() ? -1 : 0;
        bof_ = true;
        eof_ = ids_.empty();
        loadCurrent();
    }
    fireDataSetChange();
}

void TDataSet::setIds(std::vector<qint64> ids, bool complete)
{
    // Any new list makes the cached count and the sorted positions stale; scans_ restarts the
    // count of plain searches.
    ids_ = std::move(ids);
    idsComplete_ = complete;
    countCache_ = -1;
    positions_.clear();
    scans_ = 0;
}

void TDataSet::loadFirstIds()
{
    // Called with the pages invalidated: the records read with the ids become a page.
    bool complete = true;
    Page &page = pages_[nextPageSlot_];
    page.first = -1;
    page.rows.clear();
    // The rows become a page only when exactly one row came back per id; otherwise they are
    // dropped and the next read refills the slot.
    std::vector<qint64> first = internalFirstRecordIds(FirstIds, complete, page.rows);
    if (!first.empty() && page.rows.size() == first.size()) {
        page.first = 0;
        nextPageSlot_ = (nextPageSlot_ + 1) % 2;
    } else {
        page.rows.clear();
    }
    setIds(std::move(first), complete);
}

// If the ids already read are a prefix of the full list, positions and pages still hold and
// nothing more is done. Otherwise the pages are dropped, and the current record is found by id or
// clamped to the new end.
void TDataSet::ensureAllIds()
{
    if (idsComplete_)
        return;
    const qint64 currentId = current_ >= 0 && current_ < int(ids_.size()) ? ids_[std::size_t(current_)] : 0;
    std::vector<qint64> all = internalRecordIds();
    // Another program may have changed the list since its beginning was read: then
    // the pages are read again and the current record is found by its id.
    const bool samePrefix = all.size() >= ids_.size() && std::equal(ids_.begin(), ids_.end(), all.begin());
    setIds(std::move(all), true);
    if (samePrefix)
        return;
    invalidatePages();
    const int index = currentId != 0 ? indexOfId(currentId) : -1;
    if (index >= 0)
        current_ = index;
    else if (current_ >= int(ids_.size()))
        current_ = int(ids_.size()) - 1;
}

const std::vector<char> *TDataSet::walkedColumns() const
{
    // Only a mix of used and unused columns yields a column filter; nullptr means every column is
    // read. Example: flags {1,0,0} give the flags, while {0,0,0} and {1,1,1} give nullptr.
    const bool allUsed =
        std::all_of(usedColumns_.begin(), usedColumns_.end(), [](char used) { return used; });
    const bool noneUsed =
        std::none_of(usedColumns_.begin(), usedColumns_.end(), [](char used) { return used; });
    return !allUsed && !noneUsed ? &usedColumns_ : nullptr;
}

void TDataSet::ensureNextId()
{
    // Work is needed only when the current record is the last id read and more may follow; a
    // failed walk falls back to reading every id.
    if (idsComplete_ || current_ + 1 < int(ids_.size()))
        return;
    if (!walkOn())
        ensureAllIds();
}

bool TDataSet::walkOn()
{
    // The walk stands on the last id read, shown from a page row read with it.
    if (current_ < 0 || current_ + 1 != int(ids_.size()) || !currentRow_)
        return false;
    const Page *shown = nullptr;
    for (const Page &page : pages_)
        if (page.first >= 0 && current_ >= page.first && current_ < page.first + int(page.rows.size()) &&
            &page.rows[std::size_t(current_ - page.first)] == currentRow_)
            shown = &page;
    if (!shown || currentRow_->isEmpty())
        return false;
    // The next records go into the other page: the shown record stays where it is.
    const int slot = shown == &pages_[0] ? 1 : 0;
    Page &page = pages_[slot];
    page.first = -1;
    bool complete = true;
    std::vector<qint64> more;
    // On false nothing has changed except the other page's slot; ensureNextId then reads the whole
    // list.
    if (!internalNextRecords(ids_.back(), *currentRow_, internalWalkPageSize(), complete, more, page.rows,
                             walkedColumns()))
        return false;
    const int first = int(ids_.size());
    ids_.insert(ids_.end(), more.begin(), more.end());
    idsComplete_ = complete;
    positions_.clear();
    scans_ = 0;
    // As in loadFirstIds, the page is kept only when exactly one row came back per new id.
    if (!more.empty() && page.rows.size() == more.size()) {
        page.ids = std::move(more);
        page.first = first;
        nextPageSlot_ = (slot + 1) % 2;
    } else {
        page.rows.clear();
    }
    return true;
}

int TDataSet::indexOfId(qint64 id) const
{
    // A short view, or a long one asked a few times (finding the record again after a
    // reload), is searched; a long one asked often answers from the positions, sorted
    // once per view, so a type-ahead key costs the same in any list.
    constexpr std::size_t ShortView = 64;
    constexpr int FewSearches = 4;
    // scans_ counts searches only while no sorted positions exist. Example: in a view of 1000 ids
    // the first four lookups scan, and the fifth sorts (id, index) pairs; setIds and walkOn throw
    // the pairs away.
    if (ids_.size() <= ShortView || (positions_.empty() && scans_++ < FewSearches)) {
        const auto it = std::find(ids_.begin(), ids_.end(), id);
        return it == ids_.end() ? -1 : int(it - ids_.begin());
    }
    if (positions_.empty()) {
        // One sorted block instead of a node per record: built in a fraction of the time.
        positions_.resize(ids_.size());
        for (std::size_t i = 0; i < ids_.size(); ++i)
            positions_[i] = {ids_[i], int(i)};
        std::sort(positions_.begin(), positions_.end());
    }
    // Pairs sort by id, then index, so lower_bound with INT_MIN finds the lowest index of a
    // repeated id.
    const auto it =
        std::lower_bound(positions_.begin(), positions_.end(), std::pair<qint64, int>{id, INT_MIN});
    return it == positions_.end() || it->first != id ? -1 : it->second;
}

void TDataSet::invalidatePages()
{
    // currentRow_ points into a page row, so its values go into buffer_ before any page may be
    // overwritten.
    materialize();
    // The rows keep their memory for the next read.
    for (Page &page : pages_)
        page.first = -1;
}

// ---------------------------------------------------------------- fields

TField *TDataSet::AddField(const QString &fieldName)
{
    // Only while closed. An existing name, matched ignoring case, returns that field. A new field
    // starts as ftString of size 0 and takes the stored column's type at Open.
    if (Active())
        throw EDatabaseError(QStringLiteral("Cannot perform this operation on an open dataset"));
    if (TField *existing = FindField(fieldName))
        return existing;
    fields_.push_back(std::make_unique<TField>(this, fieldName, TFieldType::ftString, 0, TFieldKind::fkData));
    fieldIndexValid_ = false;
    fields_.back()->setIndex(int(fields_.size()) - 1);
    return fields_.back().get();
}

void TDataSet::AddFields(const QStringList &fieldNames)
{
    for (const QString &name : fieldNames)
        AddField(name);
}

TField *TDataSet::AddCalculatedField(const QString &fieldName, TFieldType type, int size)
{
    // Unlike AddField, this adds a field even when the name is already taken.
    if (Active())
        throw EDatabaseError(QStringLiteral("Cannot perform this operation on an open dataset"));
    fields_.push_back(std::make_unique<TField>(this, fieldName, type, size, TFieldKind::fkCalculated));
    fieldIndexValid_ = false;
    fields_.back()->setIndex(int(fields_.size()) - 1);
    return fields_.back().get();
}

TField *TDataSet::AddLookupField(const QString &fieldName, TFieldType type, int size, TDataSet *lookupDataSet,
                                 const QString &keyFields, const QString &lookupKeyFields,
                                 const QString &lookupResultField)
{
    if (Active())
        throw EDatabaseError(QStringLiteral("Cannot perform this operation on an open dataset"));
    // The key, lookup key and result fields are read by calculateFields; several keys are
    // separated by ';'.
    fields_.push_back(std::make_unique<TField>(this, fieldName, type, size, TFieldKind::fkLookup));
    fieldIndexValid_ = false;
    TField *field = fields_.back().get();
    field->setIndex(int(fields_.size()) - 1);
    field->LookupDataSet = lookupDataSet;
    field->KeyFields = keyFields;
    field->LookupKeyFields = lookupKeyFields;
    field->LookupResultField = lookupResultField;
    return field;
}

TField *TDataSet::FindField(const QString &fieldName) const
{
    // Field rules ask for fields by name many times per record: names are looked up in
    // a map, rebuilt when the list of fields changed.
    if (!fieldIndexValid_) {
        // Both maps are built from the last field to the first, so with a repeated name the
        // earliest field wins.
        fieldIndex_.clear();
        exactFieldIndex_.clear();
        for (std::size_t i = fields_.size(); i-- > 0;) {
            fieldIndex_.insert(fields_[i]->FieldName().toCaseFolded(), int(i));
            exactFieldIndex_.insert(fields_[i]->FieldName(), int(i));
        }
        fieldIndexValid_ = true;
    }
    // Names are nearly always written as declared: found without folding them first.
    if (const auto exact = exactFieldIndex_.constFind(fieldName);
        exact != exactFieldIndex_.constEnd() && std::size_t(*exact) < fields_.size())
        return fields_[std::size_t(*exact)].get();
    const auto it = fieldIndex_.constFind(fieldName.toCaseFolded());
    if (it == fieldIndex_.constEnd() || std::size_t(*it) >= fields_.size())
        return nullptr;
    TField *field = fields_[std::size_t(*it)].get();
    return field->FieldName().compare(fieldName, Qt::CaseInsensitive) == 0 ? field : nullptr;
}

TField *TDataSet::FieldByName(const QString &fieldName) const
{
    if (TField *field = FindField(fieldName))
        return field;
    // The error names the dataset, or "Dataset" when it has no name.
    throw EDatabaseError(QStringLiteral("%1: Field '%2' not found")
                             .arg(name_.isEmpty() ? QStringLiteral("Dataset") : name_, fieldName));
}

QStringList TDataSet::FieldNames() const
{
    QStringList names;
    for (const auto &field : fields_)
        names.append(field->FieldName());
    return names;
}

std::vector<TField *> TDataSet::storedFields() const
{
    std::vector<TField *> stored;
    for (const auto &field : fields_)
        if (field->FieldKind() == TFieldKind::fkData)
            stored.push_back(field.get());
    return stored;
}

const QVariant &TDataSet::fieldValueRef(int index) const
{
    static const QVariant empty;
    sync();
    // An index out of range gives a shared null value, never an exception.
    if (index < 0 || index >= buffer_.size())
        return empty;
    const int column = std::size_t(index) < storedColumn_.size() ? storedColumn_[std::size_t(index)] : -1;
    // While browsing, a stored field reads the page row and flags its column, so later walks read
    // that column too. A column the walk skipped has the rest of its page read first.
    if (currentRow_ && column >= 0) {
        usedColumns_[std::size_t(column)] = 1;
        if (currentRow_->isUnread(column))
            const_cast<TDataSet *>(this)->completeShownPage();
        if (currentRow_)
            return currentRow_->at(column);
    }
    // A calculated or lookup field computes all such fields of the record once they are stale.
    if (column < 0 && calcStale_)
        calculateIfStale();
    return buffer_.at(index);
}

QVariant TDataSet::fieldValue(int index) const
{
    return fieldValueRef(index);
}

void TDataSet::completeShownPage()
{
    // The page holding the shown row has its whole records read by the page's own ids, and every
    // row's unread columns are filled. When the read is skipped or returns fewer rows, an empty
    // record is passed for each missing row.
    for (Page &page : pages_) {
        const auto shown = std::find_if(page.rows.begin(), page.rows.end(),
                                        [&](const TRecordData &row) { return &row == currentRow_; });
        if (page.first < 0 || shown == page.rows.end())
            continue;
        // The page's own ids: the view may have been read again since.
        std::vector<TRecordData> whole;
        if (Active() && page.ids.size() == page.rows.size())
            internalReadRecords(page.ids, whole);
        for (std::size_t i = 0; i < page.rows.size(); ++i)
            page.rows[i].fillUnread(i < whole.size() ? whole[i] : TRecordData());
        return;
    }
}

void TDataSet::materialize()
{
    if (!currentRow_)
        return;
    // From here on the stored fields read buffer_, which holds the shown record's values.
    if (currentRow_->hasUnread())
        completeShownPage();
    for (std::size_t i = 0; i < storedColumn_.size(); ++i)
        if (storedColumn_[i] >= 0)
            buffer_[int(i)] = currentRow_->at(storedColumn_[i]);
    currentRow_ = nullptr;
}

void TDataSet::fieldReadOnlyStore(TField *field, const QVariant &value)
{
    // Writes the buffer without any edit-state, read-only or OnValidate checks.
    if (field->Index() >= 0 && field->Index() < buffer_.size())
        buffer_[field->Index()] = value;
}

void TDataSet::setFieldValue(TField *field, const QVariant &value)
{
    sync();
    // While fields are calculated, calculated and lookup fields are written straight into the
    // buffer; any other assignment goes through the normal checks, which fail in dsCalcFields.
    if (field->FieldKind() != TFieldKind::fkData && calculating_) {
        buffer_[field->Index()] = field->checkedValue(value);
        return;
    }
    checkActive();
    if (!isEditing(state_))
        throw EDatabaseError(QStringLiteral("Dataset not in edit or insert mode"));
    if (field->ReadOnly() || field->FieldKind() != TFieldKind::fkData)
        throw EDatabaseError(QStringLiteral("Field '%1' cannot be modified").arg(field->DisplayLabel()));
    const QVariant checked = field->checkedValue(value);
    const QVariant previous = buffer_[field->Index()];
    // OnValidate sees the new value in place; if it throws, the previous value comes back and
    // nothing else happens.
    buffer_[field->Index()] = checked;
    if (field->OnValidate) {
        try {
            field->OnValidate(field);
        } catch (...) {
            buffer_[field->Index()] = previous;
            throw;
        }
    }
    if (field->FieldKind() == TFieldKind::fkData)
        modified_ = true;
    // Calculated fields become stale before OnChange runs, so a handler that reads them sees them
    // computed from the new value.
    invalidateCalculatedFields();
    if (field->OnChange)
        field->OnChange(field);
    notifyDataChanged(field);
}

void TDataSet::invalidateCalculatedFields()
{
    // Cleared values plus calcStale_ make the next read of a calculated field recompute every one
    // of them.
    if (!hasComputedFields_)
        return;
    for (const auto &field : fields_)
        if (field->FieldKind() != TFieldKind::fkData)
            buffer_[field->Index()] = QVariant();
    calcStale_ = true;
}

void TDataSet::calculateIfStale() const
{
    // Reading a calculated or lookup field computes them all once for the record shown:
    // walking records or assigning fields costs nothing for fields nobody reads.
    if (calcStale_ && !calculating_ && Active())
        const_cast<TDataSet *>(this)->calculateFields();
}

void TDataSet::calculateFields()
{
    // calcStale_ is cleared and calculating_ set before any field is computed, so field reads
    // inside OnCalcFields or a lookup do not start the calculation again.
    calcStale_ = false;
    if (!hasComputedFields_ || calculating_)
        return;
    const TDataSetState saved = state_;
    calculating_ = true;
    // In dsCalcFields, setFieldValue writes calculated fields directly; the previous state comes
    // back on success and on exceptions.
    state_ = TDataSetState::dsCalcFields;
    try {
        for (const auto &field : fields_) {
            if (field->FieldKind() == TFieldKind::fkData)
                continue;
            buffer_[field->Index()] = QVariant();
            if (field->FieldKind() == TFieldKind::fkLookup && field->LookupDataSet &&
                field->LookupDataSet->Active()) {
                QVariantList keys;
                bool anyNull = false;
                for (const QString &name : field->KeyFields.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
                    const QVariant key = FieldByName(name.trimmed())->Value();
                    anyNull = anyNull || key.isNull();
                    keys.append(key);
                }
                // A lookup with any null key stays null and is not looked up.
                if (!anyNull)
                    buffer_[field->Index()] =
                        field->LookupDataSet->Lookup(field->LookupKeyFields, keys, field->LookupResultField);
            }
        }
        if (OnCalcFields)
            OnCalcFields(this);
    } catch (...) {
        calculating_ = false;
        state_ = saved;
        throw;
    }
    calculating_ = false;
    state_ = saved;
}

// ---------------------------------------------------------------- records

const TRecordData &TDataSet::rowAt(int index, bool jump)
{
    // A row already on a page is returned without reading.
    for (const Page &page : pages_)
        if (page.first >= 0 && index >= page.first && index < page.first + int(page.rows.size()))
            return page.rows[std::size_t(index - page.first)];
    // A walk that runs off a page reads a long page in its direction; a jump (open,
    // Locate, a bookmark) reads a short one around the record, so it costs the same in
    // a list of any length. A record sought by Locate that happens to lie next to a page
    // is a jump too: type-ahead does not walk on from it.
    bool forward = false;
    bool backward = false;
    // Only a walk is measured against the pages; a jump (jump true) never counts as running off a
    // page.
    for (const Page &page : jump ? std::span<const Page>() : std::span<const Page>(pages_)) {
        forward = forward || (page.first >= 0 && index == page.first + int(page.rows.size()));
        backward = backward || (page.first >= 0 && index == page.first - 1);
    }
    // A jump reads the aligned block of JumpPageSize ids holding the index. A forward walk reads a
    // walk page starting at the index; a backward walk reads one ending at it, starting no lower
    // than 0.
    int first = index / JumpPageSize * JumpPageSize;
    int count = JumpPageSize;
    const int walkPage = internalWalkPageSize();
    if (forward) {
        first = index;
        count = walkPage;
    } else if (backward) {
        first = std::max(0, index - walkPage + 1);
        count = index - first + 1;
    }
    // A page reaching past the ids read so far reads the whole list; last then clamps the page to
    // the real end.
    if (first + count > int(ids_.size()))
        ensureAllIds();
    // Slots alternate, so the other page, often the one holding the shown row, survives this read.
    Page &page = pages_[nextPageSlot_];
    nextPageSlot_ = (nextPageSlot_ + 1) % 2;
    const int last = std::min(int(ids_.size()), first + count);
    std::vector<qint64> slice(ids_.begin() + first, ids_.begin() + last);
    // Overwriting the page that holds the shown row clears the buffer; the caller points
    // currentRow_ at the new row.
    if (std::any_of(page.rows.begin(), page.rows.end(),
                    [&](const TRecordData &row) { return &row == currentRow_; }))
        clearBuffer(); // the shown row is replaced; the caller shows the new one
    // The page's rows are reused (their memory too) and count only once read completely.
    page.first = -1;
    // A walk reads the fields it has used so far; a field used for the first time on its
    // new page has the rest of that page read too (completeShownPage).
    const bool walking = forward || backward;
    // A walk reads only the columns used so far; a jump reads every column.
    internalReadRecords(slice, page.rows, walking ? walkedColumns() : nullptr);
    page.ids = std::move(slice);
    page.first = first;
    return page.rows[std::size_t(index - first)];
}

void TDataSet::clearBuffer()
{
    currentRow_ = nullptr;
    for (QVariant &value : buffer_)
        value = QVariant();
    calcStale_ = false;
}

void TDataSet::loadCurrent(bool jump)
{
    // Outside the list, every field shows null.
    if (current_ < 0 || current_ >= int(ids_.size())) {
        clearBuffer();
        return;
    }
    // The fields read the page row itself while browsing; a record removed by another
    // program since the list was read shows empty.
    const TRecordData &row = rowAt(current_, jump);
    if (row.isEmpty())
        clearBuffer();
    else
        currentRow_ = &row;
    invalidateCalculatedFields();
}

bool TDataSet::acceptRow(const TRecordData &row)
{
    // Every row is accepted unless a filter callback is active. When the callback named its
    // fields, only currentRow_ is swapped and calculated fields keep what the buffer holds.
    // Otherwise the buffer is saved and calculated fields are recomputed from the candidate row.
    // Both paths restore everything, also when the callback throws.
    if (!filterCallbackActive())
        return true;
    if (!filterRecordFields_.isEmpty()) {
        // The callback reads the few stored fields it named from the row itself;
        // calculated fields are not computed for it.
        const TRecordData *savedRow = currentRow_;
        const bool savedStale = calcStale_;
        currentRow_ = &row;
        calcStale_ = false;
        bool accept = true;
        try {
            OnFilterRecord(this, accept);
        } catch (...) {
            currentRow_ = savedRow;
            calcStale_ = savedStale;
            throw;
        }
        currentRow_ = savedRow;
        calcStale_ = savedStale;
        return accept;
    }
    const QVector<QVariant> saved = buffer_;
    const TRecordData *savedRow = currentRow_;
    const bool savedStale = calcStale_;
    currentRow_ = &row;
    invalidateCalculatedFields();
    bool accept = true;
    try {
        OnFilterRecord(this, accept);
    } catch (...) {
        buffer_ = saved;
        currentRow_ = savedRow;
        calcStale_ = savedStale;
        throw;
    }
    buffer_ = saved;
    currentRow_ = savedRow;
    calcStale_ = savedStale;
    return accept;
}

void TDataSet::ReadRecordAt(int recNo, const std::function<void()> &reader)
{
    sync();
    checkActive();
    // recNo is 1-based; a number beyond the ids read so far reads the whole list before it is
    // checked.
    if (recNo > int(ids_.size()))
        ensureAllIds();
    if (recNo < 1 || recNo > int(ids_.size()))
        throw EDatabaseError(QStringLiteral("Record not found"));
    // The current row shows the current record, also while it is edited; while a new
    // record is entered, the row that was current still shows its stored record.
    if (recNo - 1 == current_ && state_ != TDataSetState::dsInsert) {
        reader();
        return;
    }
    // materialize copies the shown record into buffer_, so the saved buffer holds its values.
    // restore leaves currentRow_ null, and fields then read that buffer until the next load.
    materialize();
    const QVector<QVariant> saved = buffer_;
    const int savedCurrent = current_;
    const TDataSetState savedState = state_;
    const bool savedStale = calcStale_;
    state_ = TDataSetState::dsBrowse;
    current_ = recNo - 1;
    auto restore = [&] {
        current_ = savedCurrent;
        currentRow_ = nullptr;
        buffer_ = saved;
        state_ = savedState;
        calcStale_ = savedStale;
    };
    try {
        loadCurrent();
        reader();
    } catch (...) {
        restore();
        throw;
    }
    restore();
}

// ---------------------------------------------------------------- navigation

int TDataSet::RecordCount() const
{
    sync();
    checkActive();
    // With a partial list the count is asked once and cached until setIds; a negative answer falls
    // back to the number of ids read.
    if (!idsComplete_ && countCache_ < 0)
        countCache_ = internalRecordCount();
    return idsComplete_ || countCache_ < 0 ? int(ids_.size()) : countCache_;
}

int TDataSet::RecNo() const
{
    sync();
    // Returns -1 while inserting, as the new record has no place yet.
    if (!Active() || state_ == TDataSetState::dsInsert || current_ < 0)
        return -1;
    return current_ + 1;
}

void TDataSet::SetRecNo(int recNo)
{
    sync();
    checkActive();
    // An edit in progress is posted or cancelled first. The number is clamped: 0 on a view of 10
    // records goes to record 1, and 15 goes to record 10.
    CheckBrowseMode();
    ensureAllIds();
    const int target = std::clamp(recNo, 1, std::max(1, int(ids_.size()))) - 1;
    if (ids_.empty() || target == current_)
        return;
    if (BeforeScroll)
        BeforeScroll(this);
    scrollTo(target);
    bof_ = eof_ = false;
    if (AfterScroll)
        AfterScroll(this);
}

void TDataSet::scrollTo(int index, bool jump)
{
    current_ = index;
    loadCurrent(jump);
    // DataChanged tells the links about a new record; bof and eof are left to the caller.
    notifyDataChanged(nullptr);
}

void TDataSet::First()
{
    sync();
    checkActive();
    CheckBrowseMode();
    // BeforeScroll and AfterScroll fire even when the view is empty or already at its first
    // record.
    if (BeforeScroll)
        BeforeScroll(this);
    if (!ids_.empty() && current_ != 0)
        scrollTo(0);
    else if (!ids_.empty())
        notifyDataChanged(nullptr);
    bof_ = true;
    eof_ = ids_.empty();
    if (AfterScroll)
        AfterScroll(this);
}

void TDataSet::Last()
{
    sync();
    checkActive();
    CheckBrowseMode();
    if (BeforeScroll)
        BeforeScroll(this);
    // The whole id list is needed to know which record is last.
    ensureAllIds();
    const int last = int(ids_.size()) - 1;
    if (last >= 0 && current_ != last)
        scrollTo(last);
    eof_ = true;
    bof_ = ids_.empty();
    if (AfterScroll)
        AfterScroll(this);
}

int TDataSet::MoveBy(int distance)
{
    sync();
    checkActive();
    CheckBrowseMode();
    // A zero distance or an empty view moves nothing and fires no events; an empty view sets both
    // bof and eof.
    if (distance == 0 || ids_.empty()) {
        eof_ = eof_ || (ids_.empty());
        bof_ = bof_ || (ids_.empty());
        return 0;
    }
    if (BeforeScroll)
        BeforeScroll(this);
    if (distance == 1)
        ensureNextId();
    else if (current_ + distance >= int(ids_.size()))
        ensureAllIds();
    const int target = std::clamp(current_ + distance, 0, int(ids_.size()) - 1);
    const int moved = target - current_;
    // eof or bof marks a move cut short at an end. Example: 10 records at index 8, MoveBy(5):
    // target 9, moved 1, eof true.
    eof_ = distance > 0 && current_ + distance > target;
    bof_ = distance < 0 && current_ + distance < target;
    if (moved != 0)
        scrollTo(target);
    if (AfterScroll)
        AfterScroll(this);
    return moved;
}

void TDataSet::Next()
{
    sync();
    if (state_ == TDataSetState::dsBrowse && current_ + 1 >= int(ids_.size()))
        ensureNextId();
    // The fast path applies only in browse mode without scroll events; otherwise MoveBy posts or
    // cancels an edit and fires them. At the end of the view MoveBy returns 0 and sets eof.
    if (state_ == TDataSetState::dsBrowse && !eof_ && !BeforeScroll && !AfterScroll &&
        current_ + 1 < int(ids_.size())) {
        // The plain walk: no events to run, only the next record to show.
        bof_ = false;
        scrollTo(current_ + 1);
        return;
    }
    MoveBy(1);
}

void TDataSet::Prior()
{
    MoveBy(-1);
}

// ---------------------------------------------------------------- editing

void TDataSet::runWithErrorHandler(const TDataSetErrorEvent &handler, const std::function<void()> &action)
{
    // Only EDatabaseError reaches the handler. daFail, also the choice with no handler, rethrows
    // and daAbort throws EAbort; any other decision runs the action again until it succeeds or the
    // handler gives up.
    for (;;) {
        try {
            action();
            return;
        } catch (EDatabaseError &error) {
            TDataAction decision = TDataAction::daFail;
            if (handler)
                handler(this, error, decision);
            if (decision == TDataAction::daFail)
                throw;
            if (decision == TDataAction::daAbort)
                throw EAbort();
        }
    }
}

void TDataSet::CheckBrowseMode()
{
    checkActive();
    // Outside edit and insert this only checks that the dataset is open; an edit in progress is
    // posted when modified and cancelled otherwise.
    if (!isEditing(state_))
        return;
    UpdateRecord();
    if (modified_)
        Post();
    else
        Cancel();
}

void TDataSet::UpdateRecord()
{
    if (!isEditing(state_))
        throw EDatabaseError(QStringLiteral("Dataset not in edit or insert mode"));
    // Iterates over a copy, so a source added or removed while controls write their text does not
    // upset the loop.
    for (TDataSource *source : QList<TDataSource *>(dataSources_))
        source->updateData();
}

void TDataSet::Append()
{
    beginInsert(true);
}

void TDataSet::Insert()
{
    beginInsert(false);
}

void TDataSet::beginInsert(bool append)
{
    sync();
    checkActive();
    CheckBrowseMode();
    if (BeforeInsert)
        BeforeInsert(this);
    if (BeforeScroll)
        BeforeScroll(this);
    // Append reads every id so the record to return to after a cancel is the last one; Insert
    // returns to the current record.
    if (append)
        ensureAllIds();
    insertReturnIndex_ = append && !ids_.empty() ? int(ids_.size()) - 1 : current_;
    // The new record starts with every field null and id 0; oldBuffer_ holds those nulls as its
    // old values.
    clearBuffer();
    oldBuffer_ = buffer_;
    editId_ = 0;
    setState(TDataSetState::dsInsert);
    modified_ = false;
    try {
        internalInitNewRecord();
        if (OnNewRecord)
            OnNewRecord(this);
        calculateFields();
    } catch (...) {
        // A failure in the new-record setup leaves the dataset browsing at the record it would
        // have returned to.
        setState(TDataSetState::dsBrowse);
        resync(0, insertReturnIndex_);
        throw;
    }
    fireDataSetChange();
    if (AfterInsert)
        AfterInsert(this);
    if (AfterScroll)
        AfterScroll(this);
}

void TDataSet::Edit()
{
    sync();
    checkActive();
    if (isEditing(state_))
        return;
    // Edit on an empty view starts an append instead.
    if (ids_.empty()) {
        Append();
        return;
    }
    if (BeforeEdit)
        BeforeEdit(this);
    const qint64 id = ids_[std::size_t(current_)];
    runWithErrorHandler(OnEditError, [&] {
        // The lock is taken first, then the record is read fresh. If the record is gone, the lock
        // is released and the error goes to OnEditError, which may retry the whole step.
        internalLockRecord(id);
        locked_ = true;
        try {
            // Edit what is stored now, not what was read earlier.
            std::vector<TRecordData> rows;
            internalReadRecords({id}, rows);
            if (rows.empty() || rows.front().isEmpty())
                throw EDatabaseError(QStringLiteral("Record/key deleted."));
            // invalidatePages copies the shown row into the buffer; the fresh values then
            // overwrite it, column by column in field order.
            invalidatePages();
            int column = 0;
            for (const auto &field : fields_)
                if (field->FieldKind() == TFieldKind::fkData)
                    buffer_[field->Index()] = rows.front().at(column++);
        } catch (...) {
            locked_ = false;
            internalUnlockRecord(id);
            throw;
        }
    });
    editId_ = id;
    // oldBuffer_ keeps the values read at Edit for internalPost to compare against.
    oldBuffer_ = buffer_;
    modified_ = false;
    calculateFields();
    setState(TDataSetState::dsEdit);
    notifyDataChanged(nullptr);
    if (AfterEdit)
        AfterEdit(this);
}

void TDataSet::checkRequiredFields()
{
    for (const auto &field : fields_)
        if (field->FieldKind() == TFieldKind::fkData && field->Required() && field->IsNull())
            throw EDatabaseError(QStringLiteral("Field '%1' must have a value").arg(field->DisplayLabel()));
}

void TDataSet::Post()
{
    checkActive();
    if (!isEditing(state_))
        throw EDatabaseError(QStringLiteral("Dataset not in edit or insert mode"));
    UpdateRecord();
    if (BeforePost)
        BeforePost(this);
    const bool inserting = state_ == TDataSetState::dsInsert;
    qint64 id = editId_;
    // Inserting or any active filter may change the view's members or order, so the id list is
    // read again.
    bool viewChanged = inserting || filterCallbackActive() || filterExpressionActive();
    runWithErrorHandler(OnPostError, [&] {
        checkRequiredFields();
        QVector<QVariant> values;
        QVector<QVariant> oldValues;
        for (const auto &field : fields_) {
            if (field->FieldKind() != TFieldKind::fkData)
                continue;
            values.append(buffer_[field->Index()]);
            oldValues.append(oldBuffer_.value(field->Index()));
        }
        // For an insert, internalPost returns the new record's id, which resync then finds.
        id = internalPost(inserting, editId_, values, oldValues);
    });
    if (!viewChanged) {
        for (const QString &name : internalViewFields()) {
            const TField *field = FindField(name);
            // A view field that cannot be found, or whose value changed, also has the ids read
            // again.
            if (!field || buffer_[field->Index()] != oldBuffer_.value(field->Index()))
                viewChanged = true;
        }
    }
    // The state returns to browse even when the lock cannot be released.
    if (locked_) {
        locked_ = false;
        try {
            internalUnlockRecord(editId_);
        } catch (const EDatabaseError &) {
            // A lock that cannot be removed now is cleared with the connection.
        }
    }
    modified_ = false;
    setState(TDataSetState::dsBrowse);
    if (viewChanged)
        setIds(internalRecordIds());
    invalidatePages();
    // The posted record is found by id; failing that, the insert's return record or the current
    // position is used.
    resync(id, inserting ? insertReturnIndex_ : current_);
    fireDataSetChange();
    if (AfterPost)
        AfterPost(this);
}

void TDataSet::StoreFields(const QList<std::pair<TField *, QVariant>> &assignments)
{
    sync();
    checkActive();
    // Writes the current record's stored fields directly, without Edit, a record lock or dataset
    // events. View fields are refused, as changing them could move the record.
    if (state_ != TDataSetState::dsBrowse)
        throw EDatabaseError(QStringLiteral("Dataset not in browse mode"));
    if (current_ < 0 || ids_.empty())
        throw EDatabaseError(QStringLiteral("Cannot perform this operation on an empty dataset"));
    const qint64 id = ids_[std::size_t(current_)];
    const QStringList viewFields = internalViewFields();
    const int columns = int(usedColumns_.size());
    // values and oldValues have one slot per stored column; columns not assigned stay null.
    QVector<QVariant> values(columns);
    QVector<QVariant> oldValues(columns);
    std::vector<char> assigned(std::size_t(columns), 0);
    // Every value is checked before anything is written.
    for (const auto &[field, value] : assignments) {
        if (!field || field->DataSet() != this || field->FieldKind() != TFieldKind::fkData ||
            field->ReadOnly() || viewFields.contains(field->FieldName(), Qt::CaseInsensitive))
            throw EDatabaseError(QStringLiteral("Field '%1' cannot be modified")
                                     .arg(field ? field->DisplayLabel() : QString()));
        const int column = storedColumn_[std::size_t(field->Index())];
        values[column] = field->checkedValue(value);
        oldValues[column] = field->Value();
        assigned[std::size_t(column)] = 1;
    }
    for (const auto &field : fields_) {
        if (field->FieldKind() != TFieldKind::fkData || !field->Required())
            continue;
        const int column = storedColumn_[std::size_t(field->Index())];
        // A required field counts as filled by its new value when assigned, else by its current
        // value.
        if (assigned[std::size_t(column)] ? values[column].isNull() : field->IsNull())
            throw EDatabaseError(QStringLiteral("Field '%1' must have a value").arg(field->DisplayLabel()));
    }
    internalPost(false, id, values, oldValues);

    // The record shows what is stored now, from its page row or its buffer.
    TRecordData *pageRow = nullptr;
    // The page row and, when fields read from the buffer, the buffer take the stored values, so
    // the record need not be read again.
    for (Page &page : pages_)
        if (page.first >= 0 && current_ >= page.first && current_ < page.first + int(page.rows.size()))
            pageRow = &page.rows[std::size_t(current_ - page.first)];
    for (const auto &[field, value] : assignments) {
        const int column = storedColumn_[std::size_t(field->Index())];
        if (pageRow)
            pageRow->replace(column, values[column]);
        if (!currentRow_)
            buffer_[field->Index()] = values[column];
    }
    invalidateCalculatedFields();
    notifyDataChanged(nullptr);
}

void TDataSet::Cancel()
{
    checkActive();
    if (!isEditing(state_))
        return;
    if (BeforeCancel)
        BeforeCancel(this);
    const bool inserting = state_ == TDataSetState::dsInsert;
    // The lock is released and errors are ignored; the state returns to browse regardless.
    if (locked_) {
        locked_ = false;
        try {
            internalUnlockRecord(editId_);
        } catch (const EDatabaseError &) {
        }
    }
    modified_ = false;
    setState(TDataSetState::dsBrowse);
    // An insert returns to the record it started from. An edit finds the edited record by id and
    // reads its stored values again, since Edit dropped the pages.
    resync(inserting ? 0 : editId_, inserting ? insertReturnIndex_ : current_);
    fireDataSetChange();
    if (AfterCancel)
        AfterCancel(this);
}

void TDataSet::Delete()
{
    sync();
    checkActive();
    // Deleting a record being inserted only cancels it.
    if (state_ == TDataSetState::dsInsert) {
        Cancel();
        return;
    }
    if (ids_.empty())
        throw EDatabaseError(QStringLiteral("Cannot perform this operation on an empty dataset"));
    if (BeforeDelete)
        BeforeDelete(this);
    if (BeforeScroll)
        BeforeScroll(this);
    const qint64 id = ids_[std::size_t(current_)];
    runWithErrorHandler(OnDeleteError, [&] {
        // A record still locked by Edit is not locked twice; a record locked here is unlocked
        // again if the delete fails.
        if (!locked_)
            internalLockRecord(id);
        try {
            internalDelete(id);
        } catch (...) {
            if (!locked_)
                internalUnlockRecord(id);
            throw;
        }
        locked_ = false;
        internalUnlockRecord(id);
    });
    modified_ = false;
    setState(TDataSetState::dsBrowse);
    const int position = current_;
    setIds(internalRecordIds());
    invalidatePages();
    // The record that followed the deleted one takes its position. Example: deleting the last of 5
    // records at index 4 clamps to index 3.
    resync(0, position);
    fireDataSetChange();
    if (AfterDelete)
        AfterDelete(this);
    if (AfterScroll)
        AfterScroll(this);
}

void TDataSet::resync(qint64 preferredId, int fallbackIndex)
{
    int index = -1;
    // The id is sought in the ids read so far, then in the whole list. Failing that, the fallback
    // index is clamped to the list; an empty list leaves current_ at -1.
    if (preferredId != 0) {
        index = indexOfId(preferredId);
        if (index < 0 && !idsComplete_) {
            ensureAllIds();
            index = indexOfId(preferredId);
        }
    }
    if (index < 0 && !ids_.empty())
        index = std::clamp(fallbackIndex, 0, int(ids_.size()) - 1);
    current_ = index;
    // bof is true on the first record, and eof only in an empty view.
    bof_ = current_ <= 0;
    eof_ = ids_.empty();
    loadCurrent();
}

// ---------------------------------------------------------------- search

bool TDataSet::Locate(const QString &keyFields, const QVariantList &keyValues, TLocateOptions options)
{
    sync();
    checkActive();
    CheckBrowseMode();
    const QStringList names = keyFields.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    if (names.size() != keyValues.size())
        throw EDatabaseError(QStringLiteral("Locate needs one value per key field"));
    // The callback tells the search whether a candidate belongs to this view, reading the whole id
    // list only for an id not yet read.
    const qint64 id = internalLocateId(names, keyValues, options, [this](qint64 candidate) {
        if (indexOfId(candidate) < 0 && !idsComplete_)
            ensureAllIds();
        return indexOfId(candidate) >= 0;
    });
    if (id != 0) {
        const int index = indexOfId(id);
        if (BeforeScroll)
            BeforeScroll(this);
        // Locate counts as a jump, so rowAt reads a short page around the found record.
        if (index != current_)
            scrollTo(index, true);
        bof_ = eof_ = false;
        if (AfterScroll)
            AfterScroll(this);
        return true;
    }
    return false;
}

QVariant TDataSet::Lookup(const QString &keyFields, const QVariantList &keyValues,
                          const QString &resultFields)
{
    sync();
    checkActive();
    const QStringList names = keyFields.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    if (names.size() != keyValues.size())
        throw EDatabaseError(QStringLiteral("Lookup needs one value per key field"));
    // Looks up values without moving the current record or ending an edit.
    return internalLookup(names, keyValues, 0, resultFields.split(QLatin1Char(';'), Qt::SkipEmptyParts));
}

// ---------------------------------------------------------------- filter

void TDataSet::SetFilter(const QString &expression)
{
    // While closed the expression is only stored. If internalFilterChanged throws, the previous
    // expression comes back; the view is reloaded only while filtering is on.
    if (expression == filter_)
        return;
    const QString previous = filter_;
    filter_ = expression;
    if (!Active())
        return;
    try {
        internalFilterChanged();
    } catch (...) {
        filter_ = previous;
        throw;
    }
    if (filtered_) {
        CheckBrowseMode();
        reloadView(true);
    }
}

void TDataSet::SetFiltered(bool filtered)
{
    if (filtered == filtered_)
        return;
    // Toggling the filter on an open dataset ends any edit and reloads the view, keeping the
    // current record when it stays in view.
    filtered_ = filtered;
    if (Active()) {
        CheckBrowseMode();
        reloadView(true);
    }
}

// ---------------------------------------------------------------- bookmarks

TBookmark TDataSet::GetBookmark() const
{
    sync();
    // An empty bookmark is returned when closed, with no current record, or while inserting.
    if (!Active() || current_ < 0 || state_ == TDataSetState::dsInsert)
        return TBookmark{};
    return TBookmark{ids_[std::size_t(current_)], true};
}

bool TDataSet::BookmarkValid(const TBookmark &bookmark) const
{
    sync();
    if (!Active() || !bookmark.assigned)
        return false;
    // With a partial list the storage is asked whether the id is in the view, instead of reading
    // every id.
    return indexOfId(bookmark.recordId) >= 0 || (!idsComplete_ && internalIdInView(bookmark.recordId));
}

void TDataSet::GotoBookmark(const TBookmark &bookmark)
{
    sync();
    checkActive();
    CheckBrowseMode();
    // A bookmark not found, even after the whole list is read, raises "Record not found".
    int index = bookmark.assigned ? indexOfId(bookmark.recordId) : -1;
    if (index < 0 && bookmark.assigned && !idsComplete_) {
        ensureAllIds();
        index = indexOfId(bookmark.recordId);
    }
    if (index < 0)
        throw EDatabaseError(QStringLiteral("Record not found"));
    if (BeforeScroll)
        BeforeScroll(this);
    scrollTo(index);
    bof_ = eof_ = false;
    if (AfterScroll)
        AfterScroll(this);
}

// ---------------------------------------------------------------- controls

void TDataSet::DisableControls()
{
    // Calls nest: notifications resume only when every DisableControls has been matched.
    ++disableCount_;
}

void TDataSet::EnableControls()
{
    // An extra EnableControls is ignored. At most one state change and one data change are
    // delivered, however many were held back, and a held data change loses which field it was.
    if (disableCount_ == 0)
        return;
    if (--disableCount_ > 0)
        return;
    if (pendingStateChange_) {
        pendingStateChange_ = false;
        notifyStateChanged();
    }
    if (pendingDataChange_) {
        pendingDataChange_ = false;
        notifyDataChanged(nullptr);
    }
}

void TDataSet::setState(TDataSetState state)
{
    if (state == state_)
        return;
    state_ = state;
    notifyStateChanged();
}

void TDataSet::notifyStateChanged()
{
    if (disableCount_ > 0) {
        pendingStateChange_ = true;
        return;
    }
    for (TDataSource *source : QList<TDataSource *>(dataSources_))
        source->stateChanged();
}

void TDataSet::notifyDataChanged(TField *field)
{
    // With no data source nothing is recorded as pending either.
    if (dataSources_.isEmpty())
        return;
    if (disableCount_ > 0) {
        pendingDataChange_ = true;
        return;
    }
    for (TDataSource *source : QList<TDataSource *>(dataSources_))
        source->dataChanged(field);
}

void TDataSet::fireDataSetChange()
{
    notifyDataChanged(nullptr);
}

void TDataSet::deferRefill()
{
    // refillPending_ stays set until Open or Close, so the sources hear of it once.
    if (refillPending_)
        return; // the details were told when the view fell behind
    refillPending_ = true;
    notifyDataChanged(nullptr);
}

bool TDataSet::observed() const
{
    // Scroll events count as watchers, and so does any source that reports itself observed.
    if (BeforeScroll || AfterScroll)
        return true;
    return std::any_of(dataSources_.begin(), dataSources_.end(),
                       [](const TDataSource *source) { return source->Observed(); });
}

void TDataSet::addDataSource(TDataSource *source)
{
    // A source is listed once, however often it is added.
    if (!dataSources_.contains(source))
        dataSources_.append(source);
}

void TDataSet::removeDataSource(TDataSource *source)
{
    dataSources_.removeAll(source);
}

} // namespace kv
