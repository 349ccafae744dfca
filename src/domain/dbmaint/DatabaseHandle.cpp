/*
 * Caches the database of a name: get acquires it on first use and again after a disconnect.
 */
#include "domain/dbmaint/DatabaseHandle.h"

#include "engine/database/TDatabase.h"

namespace kv::dbmaint {

DatabaseHandle::DatabaseHandle() = default;
DatabaseHandle::~DatabaseHandle() = default;

void DatabaseHandle::setName(const QString &name)
{
    // A change of case alone keeps the open database.
    if (name.compare(name_, Qt::CaseInsensitive) != 0)
        held_.reset();
    name_ = name;
}

TDatabase &DatabaseHandle::get()
{
    if (!held_ || !held_->connected())
        held_ = TDatabase::acquire(name_);
    return *held_;
}

} // namespace kv::dbmaint
