/*
 * Binds a plain text edit to a field through a field data link. Data changes show the field text
 * again, and editing and active changes set the widget's read-only state from the link's
 * CanModify. The update-data callback writes the plain text back with SetText. The text starts
 * read-only until the link allows changes, and typing marks the link modified while displaying_
 * hides setPlainText calls made by code.
 */
#include "ui/dbcontrols/TDBMemo.h"

#include "engine/dataset/TField.h"
#include "ui/dbcontrols/DBControlSupport.h"

#include <QKeyEvent>

namespace kv {

TDBMemo::TDBMemo(QWidget *parent) : QPlainTextEdit(parent)
{
    link_.OnDataChange = [this] { display(); };
    link_.OnEditingChange = [this] { QPlainTextEdit::setReadOnly(!link_.CanModify()); };
    link_.OnActiveChange = [this] {
        QPlainTextEdit::setReadOnly(!link_.CanModify());
        display();
    };
    link_.OnUpdateData = [this] {
        if (TField *field = link_.Field())
            field->SetText(toPlainText());
    };
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        if (!displaying_)
            link_.SetModified();
    });
    QPlainTextEdit::setReadOnly(true);
    // A remark holds no tabs: Tab and Shift+Tab take the grower to the next control.
    setTabChangesFocus(true);
}

void TDBMemo::display()
{
    // fieldText gets focused_, so the text can differ while the control has focus; identical text
    // is not set again, which keeps the cursor where it is.
    const QString shown = DBControlSupport::fieldText(link_, focused_);
    if (shown == toPlainText())
        return;
    displaying_ = true;
    setPlainText(shown);
    displaying_ = false;
}

void TDBMemo::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && link_.Modified()) {
        link_.Reset();
        event->accept();
        return;
    }
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Enter only adds a line once the record is in edit mode; otherwise it is dropped.
    if (enter && !link_.Edit()) {
        event->accept();
        return;
    }
    if (DBControlSupport::checkTypedKey(link_, event) != DBControlSupport::KeyVerdict::Pass) {
        event->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void TDBMemo::insertFromMimeData(const QMimeData *source)
{
    const QString before = toPlainText();
    bool editing = false;
    DBControlSupport::runAction([&] { editing = link_.Edit(); });
    if (!editing)
        return;
    // Getting edit mode may show the field again; the text seen before is then put back, so the
    // paste goes into what the user saw.
    if (toPlainText() != before) {
        displaying_ = true;
        setPlainText(before);
        displaying_ = false;
    }
    QPlainTextEdit::insertFromMimeData(source);
}

void TDBMemo::focusInEvent(QFocusEvent *event)
{
    focused_ = true;
    if (!link_.Modified())
        display();
    QPlainTextEdit::focusInEvent(event);
}

void TDBMemo::focusOutEvent(QFocusEvent *event)
{
    QPlainTextEdit::focusOutEvent(event);
    DBControlSupport::writeOnLeave(link_, this, event->reason());
    focused_ = false;
    if (!link_.Modified())
        display();
}

} // namespace kv
