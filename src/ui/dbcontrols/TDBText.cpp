/*
 * Fills the label with the field's unfocused display text on each data or active change of its
 * read-only link.
 */
#include "ui/dbcontrols/TDBText.h"

#include "ui/dbcontrols/DBControlSupport.h"

namespace kv {

TDBText::TDBText(QWidget *parent) : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    link_.SetReadOnly(true);
    link_.OnDataChange = [this] { setText(DBControlSupport::fieldText(link_, false)); };
    link_.OnActiveChange = link_.OnDataChange;
}

} // namespace kv
