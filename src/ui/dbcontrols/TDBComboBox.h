#pragma once

#include "ui/dbcontrols/TFieldDataLink.h"

#include <QComboBox>

namespace kv {

class TDataSource;

// A combo box bound to a text field: the user picks one of the items or types any
// text. The field holds the text itself. Writing follows TDBEdit: through the field's
// entry rule on leaving or posting, the text kept when the data module refuses it.
class TDBComboBox : public QComboBox {
    Q_OBJECT

public:
    explicit TDBComboBox(QWidget *parent = nullptr);

    TDataSource *DataSource() const { return link_.DataSource(); }
    void SetDataSource(TDataSource *source) { link_.SetDataSource(source); }
    QString DataField() const { return link_.FieldName(); }
    void SetDataField(const QString &name) { link_.SetFieldName(name); }
    TField *Field() const { return link_.Field(); }
    bool ReadOnly() const { return link_.ReadOnly(); }
    void SetReadOnly(bool readOnly) { link_.SetReadOnly(readOnly); }
    QStringList Items() const;
    void SetItems(const QStringList &items);
    TFieldDataLink &DataLink() { return link_; }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void display();
    void itemChosen(int index);
    bool handleKey(QKeyEvent *event);

    TFieldDataLink link_;
    bool focused_ = false;
    bool displaying_ = false;
};

} // namespace kv
