/*
 * Builds one tool button per entry of the Looks table, in table order, and routes each click to
 * BtnClick. BtnClick runs the matching dataset call inside runAction and then refreshes the
 * enabled states. The inner data link calls updateButtons on each data or state change, so enabled
 * states follow the dataset. visible_ keeps the visible buttons in table order, and SetHints
 * depends on that order.
 */
#include "ui/dbcontrols/TDBNavigator.h"

#include "engine/dataset/TDataSet.h"
#include "engine/dataset/TDataSource.h"
#include "platform/ui/Ui.h"
#include "ui/dbcontrols/DBControlSupport.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QToolButton>

namespace kv {

namespace {
struct ButtonLook {
    TDBNavigator::Button button;
    const char *name;
    const char16_t *glyph;
    const char16_t *hint;
};

// Table order fixes the layout order, the order of allButtons and of visible_, and therefore which
// button each entry given to SetHints reaches.
const ButtonLook Looks[] = {
    {TDBNavigator::Button::First, "First", u"|\u25C0", u"Eerste"},
    {TDBNavigator::Button::Prior, "Prior", u"\u25C0", u"Vorige"},
    {TDBNavigator::Button::Next, "Next", u"\u25B6", u"Volgende"},
    {TDBNavigator::Button::Last, "Last", u"\u25B6|", u"Laatste"},
    {TDBNavigator::Button::Insert, "Insert", u"+", u"Invoegen"},
    {TDBNavigator::Button::Delete, "Delete", u"\u2212", u"Verwijderen"},
    {TDBNavigator::Button::Edit, "Edit", u"\u25B2", u"Wijzigen"},
    {TDBNavigator::Button::Post, "Post", u"\u2713", u"Verwerken"},
    {TDBNavigator::Button::Cancel, "Cancel", u"\u2717", u"Annuleren"},
    {TDBNavigator::Button::Refresh, "Refresh", u"\u21BB", u"Vernieuwen"},
};
} // namespace

QList<TDBNavigator::Button> TDBNavigator::allButtons()
{
    QList<Button> all;
    for (const ButtonLook &look : Looks)
        all << look.button;
    return all;
}

TDBNavigator::TDBNavigator(QWidget *parent) : QWidget(parent)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (const ButtonLook &look : Looks) {
        auto *button = new QToolButton(this);
        button->setObjectName(QString::fromLatin1(look.name));
        button->setText(QString::fromUtf16(look.glyph));
        button->setToolTip(QString::fromUtf16(look.hint));
        // NoFocus means a click leaves keyboard focus on the data control being edited.
        button->setFocusPolicy(Qt::NoFocus);
        button->setMinimumWidth(24);
        layout->addWidget(button);
        // The button value is copied into the lambda, because a reference to look would dangle
        // once the loop ends.
        const Button which = look.button;
        connect(button, &QToolButton::clicked, this, [this, which] { BtnClick(which); });
        buttons_.insert(which, button);
    }
    // All buttons start visible; this call also sets the first enabled states.
    SetVisibleButtons(allButtons());
}

TDBNavigator::~TDBNavigator() = default;

void TDBNavigator::SetVisibleButtons(const QList<Button> &buttons)
{
    // visible_ is rebuilt in Looks order, not in the order of the given list, and a button listed
    // twice counts once.
    visible_.clear();
    for (const ButtonLook &look : Looks) {
        const bool shown = buttons.contains(look.button);
        buttons_.value(look.button)->setVisible(shown);
        if (shown)
            visible_ << look.button;
    }
    updateButtons();
}

void TDBNavigator::SetHints(const QStringList &hints)
{
    // Example: with only Next and Prior visible, visible_ is Prior then Next, so hints a and b go
    // to Prior and Next; extra hints are ignored and missing ones leave the old tooltips.
    for (int i = 0; i < hints.size() && i < visible_.size(); ++i)
        buttons_.value(visible_.at(i))->setToolTip(hints.at(i));
}

QString TDBNavigator::Hint(Button button) const
{
    // The constructor puts every Button value into buttons_, so the lookup here always finds a
    // button.
    return buttons_.value(button)->toolTip();
}

void TDBNavigator::BtnClick(Button which)
{
    TDataSet *dataSet = link_.DataSet();
    // Without an active dataset no action runs, but the buttons are still refreshed and Click is
    // still emitted.
    if (dataSet && link_.Active()) {
        DBControlSupport::runAction([&] {
            switch (which) {
            case Button::First:
                dataSet->First();
                break;
            case Button::Prior:
                dataSet->Prior();
                break;
            case Button::Next:
                dataSet->Next();
                break;
            case Button::Last:
                dataSet->Last();
                break;
            case Button::Insert:
                dataSet->Insert();
                break;
            case Button::Delete:
                // With ConfirmDelete on, Delete runs only when the user answers OK.
                if (!confirmDelete_ ||
                    Ui::instance().messageDlg(QStringLiteral("Record verwijderen?"), MsgDlgType::Confirmation,
                                              MsgDlgBtn::OK | MsgDlgBtn::Cancel) == ModalResult::OK)
                    dataSet->Delete();
                break;
            case Button::Edit:
                dataSet->Edit();
                break;
            case Button::Post:
                dataSet->Post();
                break;
            case Button::Cancel:
                dataSet->Cancel();
                break;
            case Button::Refresh:
                dataSet->Refresh();
                break;
            }
        });
    }
    // Runs whatever the action's outcome, so the states also follow a failed action.
    updateButtons();
    emit Click(which);
}

void TDBNavigator::updateButtons()
{
    const TDataSet *dataSet = link_.DataSet();
    const bool active = link_.Active() && dataSet;
    const TDataSetState state = active ? dataSet->State() : TDataSetState::dsInactive;
    const bool editing = state == TDataSetState::dsEdit || state == TDataSetState::dsInsert;
    const bool browsing = active && !editing;
    // An inactive link counts as empty.
    const bool empty = !active || dataSet->IsEmpty();
    // While editing, position does not count. Example: browsing record 1 of 5 makes atStart true
    // and atEnd false, so First and Prior are off and Next and Last are on; record 5 of 5 turns
    // this round.
    const bool atStart = empty || (browsing && dataSet->Bof()) || (browsing && dataSet->RecNo() <= 1);
    const bool atEnd =
        empty || (browsing && dataSet->Eof()) || (browsing && dataSet->RecNo() >= dataSet->RecordCount());
    buttons_.value(Button::First)->setEnabled(active && !atStart);
    buttons_.value(Button::Prior)->setEnabled(active && !atStart);
    buttons_.value(Button::Next)->setEnabled(active && !atEnd);
    buttons_.value(Button::Last)->setEnabled(active && !atEnd);
    buttons_.value(Button::Insert)->setEnabled(active);
    buttons_.value(Button::Delete)->setEnabled(active && !empty);
    // Edit needs a browsed, non-empty dataset, while Post and Cancel are only for edit or insert
    // state.
    buttons_.value(Button::Edit)->setEnabled(browsing && !empty);
    buttons_.value(Button::Post)->setEnabled(editing);
    buttons_.value(Button::Cancel)->setEnabled(editing);
    buttons_.value(Button::Refresh)->setEnabled(active);
}

} // namespace kv
