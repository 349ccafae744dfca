/*
 * Binds a non-editable combo box to an integer field through a field data link. The link's data
 * and active notifications call display, which turns the field value (or the null value) into an
 * item position. The link's update-data callback stores the current index back into the field. A
 * user choice goes through selectionChanged, which first asks the link for edit mode and shows the
 * stored value again if that fails. The displaying_ flag marks index changes made by code so they
 * are not taken as choices, and dropped_ keeps display from overwriting the selection while the
 * popup is open.
 */
#include "ui/dbcontrols/TDBIndexComboBox.h"

#include "engine/dataset/TField.h"
#include "platform/ui/Ui.h"
#include "ui/dbcontrols/DBControlSupport.h"

#include <QKeyEvent>
#include <QWheelEvent>

namespace kv {

TDBIndexComboBox::TDBIndexComboBox(QWidget *parent) : QComboBox(parent)
{
    setEditable(false);
    link_.OnDataChange = [this] { display(); };
    link_.OnActiveChange = [this] { display(); };
    // When the link writes the record, the item position becomes the field value; with no item
    // chosen currentIndex is -1.
    link_.OnUpdateData = [this] {
        if (TField *field = link_.Field())
            field->SetValue(currentIndex());
    };
    // Every index change reaches selectionChanged, including those from clear, addItems and
    // display; the displaying_ guard tells these apart from user choices.
    connect(this, qOverload<int>(&QComboBox::currentIndexChanged), this, &TDBIndexComboBox::selectionChanged);
}

QStringList TDBIndexComboBox::Items() const
{
    QStringList items;
    for (int i = 0; i < count(); ++i)
        items << itemText(i);
    return items;
}

void TDBIndexComboBox::SetItems(const QStringList &items)
{
    // clear and addItems both move the current index, and the guard keeps those moves from
    // starting an edit.
    displaying_ = true;
    clear();
    addItems(items);
    displaying_ = false;
    display();
}

void TDBIndexComboBox::SetNullValue(int value)
{
    nullValue_ = value;
    display();
}

void TDBIndexComboBox::display()
{
    // While the list is open the user is choosing; the choice is not overwritten.
    if (dropped_)
        return;
    int index = -1;
    if (const TField *field = link_.Field()) {
        // Example: with three items, value 2 shows the third item, while value 3 or -1 leaves
        // index -1 and an empty box; a null field uses nullValue_, which is -1 unless SetNullValue
        // changed it.
        const int value = field->IsNull() ? nullValue_ : field->AsInteger();
        if (value >= 0 && value <= count() - 1)
            index = value;
    }
    displaying_ = true;
    setCurrentIndex(index);
    displaying_ = false;
}

bool TDBIndexComboBox::takeChoice()
{
    bool editing = false;
    // If Edit fails inside runAction, the lambda does not finish and editing stays false.
    DBControlSupport::runAction([&] { editing = link_.Edit(); });
    return editing;
}

void TDBIndexComboBox::selectionChanged(int index)
{
    if (displaying_)
        return;
    if (!takeChoice()) {
        // The record cannot be changed: the old choice comes back and the list closes.
        dropped_ = false;
        QComboBox::hidePopup();
        display();
        return;
    }
    // Entering edit mode showed the field again; keep the user's choice.
    displaying_ = true;
    setCurrentIndex(index);
    displaying_ = false;
    // Only a user choice that got edit mode marks the link modified.
    link_.SetModified();
}

void TDBIndexComboBox::showPopup()
{
    // Set before the popup opens so that display calls during the choice are ignored; hidePopup
    // and a refused choice clear it again.
    dropped_ = true;
    QComboBox::showPopup();
}

void TDBIndexComboBox::hidePopup()
{
    dropped_ = false;
    QComboBox::hidePopup();
}

void TDBIndexComboBox::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    if (key == Qt::Key_Escape) {
        // Escape resets the link and is consumed, so the combo box itself never sees it.
        link_.Reset();
        event->accept();
        return;
    }
    if (key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_PageUp || key == Qt::Key_PageDown ||
        key == Qt::Key_Home || key == Qt::Key_End) {
        // Without Alt, a navigation key changes the item, so it first needs edit mode and is
        // dropped if that fails; with Alt held, the key goes straight to the combo box, where
        // Alt+Down opens the list.
        if (!(event->modifiers() & Qt::AltModifier) && !takeChoice()) {
            event->accept();
            return;
        }
        QComboBox::keyPressEvent(event);
        return;
    }
    const QString text = event->text();
    if (!text.isEmpty() && text.at(0).isPrint()) {
        const TField *field = link_.Field();
        if (!field || !field->IsValidChar(text.at(0))) {
            Ui::instance().beep(1800, 100);
            event->accept();
            return;
        }
        // The result is not checked here: if edit mode is refused, the resulting index change is
        // undone in selectionChanged.
        takeChoice();
    }
    QComboBox::keyPressEvent(event);
}

void TDBIndexComboBox::wheelEvent(QWheelEvent *event)
{
    // Scrolling over the box would change the choice like the arrow keys.
    if (!link_.CanModify()) {
        event->accept();
        return;
    }
    QComboBox::wheelEvent(event);
}

void TDBIndexComboBox::focusOutEvent(QFocusEvent *event)
{
    QComboBox::focusOutEvent(event);
    // While the popup is open, focus moves to it, so that focus loss is not a leave and nothing is
    // written.
    if (!dropped_)
        DBControlSupport::writeOnLeave(link_, this, event->reason());
}

} // namespace kv
