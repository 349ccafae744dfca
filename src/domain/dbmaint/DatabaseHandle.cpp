#include "domain/dbmaint/DatabaseHandle.h"

#include "engine/database/TDatabase.h"

namespace kv::dbmaint {

DatabaseHandle::DatabaseHandle() = default;
DatabaseHandle::~DatabaseHandle() = default;

void DatabaseHandle::setName(const QString &name)
{
    if (name.compare(name_, Qt::CaseInsensitive) != 0)
        own_.reset();
    name_ = name;
}

TDatabase &DatabaseHandle::get()
{
    if (TDatabase *shared = TDatabase::findDatabase(name_); shared && shared->connected())
        return *shared;
    if (!own_) {
        own_ = std::make_unique<TDatabase>();
        own_->setDatabaseName(name_);
    }
    own_->open();
    return *own_;
}

} // namespace kv::dbmaint
