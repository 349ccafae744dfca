#pragma once

#include <QString>
#include <QStringList>

namespace kv {

// Runs the table changes of the upgrade written as SQL, in the two-line form
//   ALTER TABLE "Cdata.DB"
//   ADD "Cdata.DB"."StdOogstType" INTEGER
// or with DROP "Cdata.DB"."Field" on the second line. Other statements are refused.
class TQuery {
public:
    QString DatabaseName() const { return databaseName_; }
    void SetDatabaseName(const QString &name) { databaseName_ = name; }
    QStringList SQL;
    void ExecSQL();

private:
    QString databaseName_;
};

} // namespace kv
