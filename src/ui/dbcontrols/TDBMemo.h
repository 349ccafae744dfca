#pragma once

#include "ui/dbcontrols/TFieldDataLink.h"

#include <QPlainTextEdit>

namespace kv {

class TDataSource;

// A multi-line text bound to a (memo) field; it edits like TDBEdit and can be made
// read-only for a window that only shows the text.
class TDBMemo : public QPlainTextEdit {
    Q_OBJECT

public:
    explicit TDBMemo(QWidget *parent = nullptr);

    TDataSource *DataSource() const { return link_.DataSource(); }
    void SetDataSource(TDataSource *source) { link_.SetDataSource(source); }
    QString DataField() const { return link_.FieldName(); }
    void SetDataField(const QString &name) { link_.SetFieldName(name); }
    TField *Field() const { return link_.Field(); }
    bool ReadOnly() const { return link_.ReadOnly(); }
    void SetReadOnly(bool readOnly) { link_.SetReadOnly(readOnly); }
    TFieldDataLink &DataLink() { return link_; }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void insertFromMimeData(const QMimeData *source) override;

private:
    void display();

    TFieldDataLink link_;
    bool focused_ = false;
    bool displaying_ = false;
};

} // namespace kv
