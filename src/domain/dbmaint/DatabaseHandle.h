#pragma once

#include <QString>
#include <memory>

namespace kv {
class TDatabase;
}

namespace kv::dbmaint {

// Holds the open database of a name (TDatabase::acquire), reached on first use.
class DatabaseHandle {
public:
    DatabaseHandle();
    ~DatabaseHandle();
    DatabaseHandle(const DatabaseHandle &) = delete;
    DatabaseHandle &operator=(const DatabaseHandle &) = delete;

    QString name() const { return name_; }
    void setName(const QString &name);
    // Throws EDatabaseError when the database cannot be opened.
    TDatabase &get();

private:
    QString name_;
    std::shared_ptr<TDatabase> held_;
};

} // namespace kv::dbmaint
