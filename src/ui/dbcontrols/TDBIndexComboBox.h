#pragma once

#include "ui/dbcontrols/TFieldDataLink.h"

#include <QComboBox>

namespace kv {

class TDataSource;

// A drop-down list bound to an integer field that holds the position of the chosen
// item: value n shows item n, a value outside the list shows an empty box, and choosing
// no item stores -1. Items are chosen with the mouse or the arrow keys; a typed letter
// is not a number the field takes, so it is refused with a beep instead of jumping to
// the item with that first letter. A record that cannot be edited keeps its value: a
// choice is taken back and the arrow keys do nothing.
class TDBIndexComboBox : public QComboBox {
    Q_OBJECT

public:
    explicit TDBIndexComboBox(QWidget *parent = nullptr);

    // The value an empty field reads as (none by default: the box shows empty). Code
    // tables whose null means their first item ("(algemeen)") set 0.
    void SetNullValue(int value);

    TDataSource *DataSource() const { return link_.DataSource(); }
    void SetDataSource(TDataSource *source) { link_.SetDataSource(source); }
    QString DataField() const { return link_.FieldName(); }
    void SetDataField(const QString &name) { link_.SetFieldName(name); }
    TField *Field() const { return link_.Field(); }
    bool ReadOnly() const { return link_.ReadOnly(); }
    void SetReadOnly(bool readOnly) { link_.SetReadOnly(readOnly); }
    QStringList Items() const;
    // Replaces the list and shows the field's value with the new items.
    void SetItems(const QStringList &items);
    TFieldDataLink &DataLink() { return link_; }

    void showPopup() override;
    void hidePopup() override;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    void display();
    void selectionChanged(int index);
    bool takeChoice();

    TFieldDataLink link_;
    bool displaying_ = false;
    bool dropped_ = false;
    int nullValue_ = -1;
};

} // namespace kv
