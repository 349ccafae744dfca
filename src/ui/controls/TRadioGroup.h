#pragma once

#include <QGroupBox>
#include <QList>

class QButtonGroup;
class QRadioButton;

namespace kv {

// A titled group of radio buttons with an item index: -1 when none is chosen. Setting an
// index outside the items clips it to the last item (below -1 gives -1).
class TRadioGroup : public QGroupBox {
    Q_OBJECT

public:
    TRadioGroup(const QString &caption, const QStringList &items, int columns = 1, QWidget *parent = nullptr);

    int ItemIndex() const;
    void SetItemIndex(int index);
    int Count() const { return static_cast<int>(buttons_.size()); }
    QRadioButton *Button(int index) const { return buttons_.value(index); }

signals:
    void Click();

private:
    QButtonGroup *group_;
    QList<QRadioButton *> buttons_;
};

} // namespace kv
