/*
 * An editable combo box bound to a field through a TFieldDataLink. Link callbacks redisplay the
 * field and set the line edit read-only when the field cannot change. Keys reach handleKey from
 * the line edit's event filter and from keyPressEvent; picked items reach itemChosen; edited text
 * marks the link modified. The displaying_ flag stops programmatic index changes from being taken
 * as choices. focused_ decides between edit text and display text.
 */
#include "ui/dbcontrols/TDBComboBox.h"

#include "engine/dataset/TField.h"
#include "ui/dbcontrols/DBControlSupport.h"

#include <QKeyEvent>
#include <QLineEdit>

namespace kv {

TDBComboBox::TDBComboBox(QWidget *parent) : QComboBox(parent)
{
    setEditable(true);
    // Typed text never becomes a new item, and no completer fills in item text while typing.
    setInsertPolicy(QComboBox::NoInsert);
    setCompleter(nullptr);
    // Keys go to the line edit rather than the combo, so the filter lets handleKey screen them.
    lineEdit()->installEventFilter(this);
    link_.OnDataChange = [this] { display(); };
    link_.OnEditingChange = [this] { lineEdit()->setReadOnly(!link_.CanModify()); };
    link_.OnActiveChange = [this] {
        lineEdit()->setReadOnly(!link_.CanModify());
        display();
    };
    link_.OnUpdateData = [this] {
        if (TField *field = link_.Field())
            field->SetText(currentText());
    };
    connect(lineEdit(), &QLineEdit::textEdited, this, [this] {
        // Text edited outside edit mode is reverted by Reset; checkTypedKey normally enters edit
        // mode before this point.
        if (link_.Editing())
            link_.SetModified();
        else
            link_.Reset();
    });
    connect(this, qOverload<int>(&QComboBox::activated), this, &TDBComboBox::itemChosen);
    lineEdit()->setReadOnly(true);
}

QStringList TDBComboBox::Items() const
{
    QStringList items;
    for (int i = 0; i < count(); ++i)
        items << itemText(i);
    return items;
}

void TDBComboBox::SetItems(const QStringList &items)
{
    displaying_ = true;
    const QString shown = currentText();
    clear();
    addItems(items);
    // No item is current after the refill; the previous text is kept as free edit text.
    setCurrentIndex(-1);
    setEditText(shown);
    displaying_ = false;
}

void TDBComboBox::display()
{
    const QString shown = DBControlSupport::fieldText(link_, focused_);
    displaying_ = true;
    // A case-sensitive exact match selects the item: a field "Rood" with items "rood" and "Rood"
    // picks index 1. With no match the index is -1 and the text is set directly.
    const int index = findText(shown, Qt::MatchFixedString | Qt::MatchCaseSensitive);
    setCurrentIndex(index);
    if (currentText() != shown)
        setEditText(shown);
    displaying_ = false;
}

void TDBComboBox::itemChosen(int index)
{
    if (displaying_)
        return;
    // The text is taken before Edit, because entering edit mode redisplays the field and can move
    // the index.
    const QString chosen = itemText(index);
    bool editing = false;
    DBControlSupport::runAction([&] { editing = link_.Edit(); });
    if (!editing) {
        hidePopup();
        link_.Reset();
        return;
    }
    // Entering edit mode showed the field again; the user's choice stands.
    displaying_ = true;
    setCurrentIndex(index);
    setEditText(chosen);
    displaying_ = false;
    link_.SetModified();
}

bool TDBComboBox::handleKey(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && link_.Modified()) {
        link_.Reset();
        lineEdit()->selectAll();
        return true;
    }
    // Alt+Up and Alt+Down fall through to the combo itself; plain arrows step the items only once
    // the record is in edit mode.
    if ((event->key() == Qt::Key_Up || event->key() == Qt::Key_Down) &&
        !(event->modifiers() & Qt::AltModifier)) {
        bool editing = false;
        DBControlSupport::runAction([&] { editing = link_.Edit(); });
        if (!editing)
            return true;
        // Stepping through the items changes the text like a choice does.
        const int next = std::clamp(currentIndex() + (event->key() == Qt::Key_Down ? 1 : -1), 0, count() - 1);
        if (count() > 0)
            itemChosen(next);
        return true;
    }
    // true means the key was consumed: refused, edit failed, or already handled above.
    return DBControlSupport::checkTypedKey(link_, event) != DBControlSupport::KeyVerdict::Pass;
}

bool TDBComboBox::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == lineEdit() && event->type() == QEvent::KeyPress &&
        handleKey(static_cast<QKeyEvent *>(event)))
        return true;
    return QComboBox::eventFilter(watched, event);
}

void TDBComboBox::keyPressEvent(QKeyEvent *event)
{
    if (handleKey(event)) {
        event->accept();
        return;
    }
    QComboBox::keyPressEvent(event);
}

void TDBComboBox::focusInEvent(QFocusEvent *event)
{
    focused_ = true;
    if (!link_.Modified())
        display();
    QComboBox::focusInEvent(event);
}

void TDBComboBox::focusOutEvent(QFocusEvent *event)
{
    // writeOnLeave runs while focused_ is still true; afterwards only an unmodified link switches
    // to display text, so text that failed to write stays.
    QComboBox::focusOutEvent(event);
    DBControlSupport::writeOnLeave(link_, this, event->reason());
    focused_ = false;
    if (!link_.Modified())
        display();
}

} // namespace kv
