/*
 * A one-line edit bound to a field through a TFieldDataLink. Link callbacks redisplay the field
 * and refresh the read-only state. Keys pass through checkTypedKey before QLineEdit handles them.
 * The textEdited handler catches changes that arrive without a key. Leaving the edit writes
 * through writeOnLeave, and focused_ picks between edit text and display text.
 */
#include "ui/dbcontrols/TDBEdit.h"

#include "engine/dataset/TField.h"
#include "ui/dbcontrols/DBControlSupport.h"

#include <QKeyEvent>

namespace kv {

TDBEdit::TDBEdit(QWidget *parent) : QLineEdit(parent)
{
    link_.OnDataChange = [this] { display(); };
    link_.OnEditingChange = [this] { updateReadOnly(); };
    link_.OnActiveChange = [this] {
        updateReadOnly();
        display();
    };
    link_.OnUpdateData = [this] {
        if (TField *field = link_.Field())
            field->SetText(text());
    };
    connect(this, &QLineEdit::textEdited, this, [this](const QString &typed) {
        // Text that came in without a key (the context menu's paste) still needs the
        // record in edit mode first; putting it there shows the field again.
        if (!link_.Editing()) {
            bool editing = false;
            DBControlSupport::runAction([&] { editing = link_.Edit(); });
            if (!editing) {
                link_.Reset();
                return;
            }
            // Edit may call display and overwrite the edit with the field's text, so the user's
            // text is put back.
            if (text() != typed)
                setText(typed);
        }
        link_.SetModified();
    });
    updateReadOnly();
}

void TDBEdit::display()
{
    const QString shown = DBControlSupport::fieldText(link_, focused_);
    if (shown == text())
        return;
    // Keeps the caret in place across a refresh, clamped to the new length: a caret at 8 in a
    // 5-character text goes to 5.
    const int cursor = cursorPosition();
    setText(shown);
    if (focused_)
        setCursorPosition(std::min(cursor, int(shown.size())));
    const TField *field = link_.Field();
    // Limits input to the size of a string field; any other field, or a size of 0, gets 32767.
    setMaxLength(field && field->DataType() == TFieldType::ftString && field->Size() > 0 ? field->Size()
                                                                                         : 32767);
}

void TDBEdit::updateReadOnly()
{
    QLineEdit::setReadOnly(!link_.CanModify());
}

void TDBEdit::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && link_.Modified()) {
        link_.Reset();
        selectAll();
        event->accept();
        return;
    }
    if (DBControlSupport::checkTypedKey(link_, event) != DBControlSupport::KeyVerdict::Pass) {
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void TDBEdit::focusInEvent(QFocusEvent *event)
{
    focused_ = true;
    if (!link_.Modified())
        display();
    QLineEdit::focusInEvent(event);
}

void TDBEdit::focusOutEvent(QFocusEvent *event)
{
    // The write comes after the base handler and before focused_ clears, so a failed write keeps
    // the user's text on screen.
    QLineEdit::focusOutEvent(event);
    DBControlSupport::writeOnLeave(link_, this, event->reason());
    focused_ = false;
    if (!link_.Modified())
        display();
}

} // namespace kv
