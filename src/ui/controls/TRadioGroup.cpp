/*
 * Builds a group box of radio buttons from a string list and maps the checked button to an index.
 * The buttons share an exclusive QButtonGroup whose ids equal their positions, so checkedId gives
 * the item index directly, or -1 when none is checked. Clicks on any button become the
 * parameterless Click signal.
 */
#include "ui/controls/TRadioGroup.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QRadioButton>
#include <algorithm>

namespace kv {

TRadioGroup::TRadioGroup(const QString &caption, const QStringList &items, int columns, QWidget *parent)
    : QGroupBox(caption, parent), group_(new QButtonGroup(this))
{
    // A column count of zero or below is treated as one.
    columns = std::max(1, columns);
    // Buttons fill each column top to bottom, and rows is the item count divided by columns,
    // rounded up. Example: 5 items in 2 columns give 3 rows, so items 0–2 sit in column 0 and
    // items 3–4 in column 1. An empty list gives 0 rows, but the loop then never divides by it.
    const int rows = (static_cast<int>(items.size()) + columns - 1) / columns;
    auto *layout = new QGridLayout(this);
    for (int i = 0; i < items.size(); ++i) {
        auto *button = new QRadioButton(items[i], this);
        button->setObjectName(QStringLiteral("Item%1").arg(i));
        // The id equals the button's index in buttons_, which ItemIndex and SetItemIndex rely on.
        group_->addButton(button, i);
        layout->addWidget(button, i % rows, i / rows);
        buttons_ << button;
    }
    // Only user clicks emit Click; setChecked in SetItemIndex does not send idClicked.
    connect(group_, &QButtonGroup::idClicked, this, [this] { emit Click(); });
}

int TRadioGroup::ItemIndex() const
{
    return group_->checkedId();
}

void TRadioGroup::SetItemIndex(int index)
{
    // Example with 3 items: 5 becomes 2 and -4 becomes -1. With no items both bounds are -1, so
    // every index ends at -1.
    index = std::clamp(index, -1, Count() - 1);
    if (index < 0) {
        // An exclusive group cannot uncheck its checked button directly.
        if (QAbstractButton *checked = group_->checkedButton()) {
            // Exclusivity is lifted only long enough to clear the checked button, then restored so
            // that later choices stay single.
            group_->setExclusive(false);
            checked->setChecked(false);
            group_->setExclusive(true);
        }
        return;
    }
    buttons_[index]->setChecked(true);
}

} // namespace kv
