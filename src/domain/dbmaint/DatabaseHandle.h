#pragma once

#include <QString>
#include <memory>

namespace kv {
class TDatabase;
}

namespace kv::dbmaint {

// The open database of a name: the program's shared connection when one is open under
// that name, otherwise a connection of our own, opened on first use.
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
    std::unique_ptr<TDatabase> own_;
};

} // namespace kv::dbmaint
