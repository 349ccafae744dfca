#pragma once

#include "ui/dbcontrols/TFieldDataLink.h"

#include <QLineEdit>

namespace kv {

class TDataSource;

// A one-line edit bound to a field. It shows the field's display text, and while it
// has the focus and the field can be changed, the field's edit text. Typing puts the
// record into edit mode; characters the field does not accept are refused with a beep.
// The text goes into the field through the field's entry rule when the user leaves the
// edit or the record is posted; when the data module refuses it, the error box shows
// the message and the edit keeps the user's text and the focus.
class TDBEdit : public QLineEdit {
    Q_OBJECT

public:
    explicit TDBEdit(QWidget *parent = nullptr);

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

private:
    void display();
    void updateReadOnly();

    TFieldDataLink link_;
    bool focused_ = false;
};

} // namespace kv
