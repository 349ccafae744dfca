/*
 * Declares a label bound by name to one field through a field data link; its accessors pass the
 * data source and field name straight to the link.
 */
#pragma once

#include "ui/dbcontrols/TFieldDataLink.h"

#include <QLabel>

namespace kv {

class TDataSource;

// A read-only text showing a field's display text.
class TDBText : public QLabel {
    Q_OBJECT

public:
    explicit TDBText(QWidget *parent = nullptr);

    TDataSource *DataSource() const { return link_.DataSource(); }
    void SetDataSource(TDataSource *source) { link_.SetDataSource(source); }
    QString DataField() const { return link_.FieldName(); }
    void SetDataField(const QString &name) { link_.SetFieldName(name); }
    TField *Field() const { return link_.Field(); }

private:
    TFieldDataLink link_;
};

} // namespace kv
