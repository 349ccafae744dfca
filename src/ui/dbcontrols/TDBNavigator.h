#pragma once

#include "engine/dataset/TDataLink.h"

#include <QFlags>
#include <QMap>
#include <QWidget>

class QToolButton;

namespace kv {

class TDataSource;

// A row of buttons that move through and edit the records of a data source. The window
// chooses the buttons and their hints; each button is enabled only when its action
// makes sense (no "next" on the last record, "post" only while editing). Errors of the
// data module show in the error box.
class TDBNavigator : public QWidget {
    Q_OBJECT

public:
    enum class Button { First, Prior, Next, Last, Insert, Delete, Edit, Post, Cancel, Refresh };
    Q_ENUM(Button)
    static QList<Button> allButtons();

    explicit TDBNavigator(QWidget *parent = nullptr);
    ~TDBNavigator() override;

    TDataSource *DataSource() const { return link_.DataSource(); }
    void SetDataSource(TDataSource *source) { link_.SetDataSource(source); }
    QList<Button> VisibleButtons() const { return visible_; }
    void SetVisibleButtons(const QList<Button> &buttons);
    // Hints of the visible buttons, in their order (as a window lists them).
    void SetHints(const QStringList &hints);
    QString Hint(Button button) const;
    // Asks before deleting (default on); the program's windows ask through the data module.
    bool ConfirmDelete() const { return confirmDelete_; }
    void SetConfirmDelete(bool on) { confirmDelete_ = on; }

    QToolButton *button(Button which) const { return buttons_.value(which); }
    // Runs a button's action as a click does.
    void BtnClick(Button which);

signals:
    // After a button's action ran (also when it failed).
    void Click(kv::TDBNavigator::Button button);

private:
    class Link : public TDataLink {
    public:
        explicit Link(TDBNavigator *owner) : owner_(owner) {}
        void DataChanged(TField *) override { owner_->updateButtons(); }
        void StateChanged() override { owner_->updateButtons(); }

    private:
        TDBNavigator *owner_;
    };

    void updateButtons();

    Link link_{this};
    QMap<Button, QToolButton *> buttons_;
    QList<Button> visible_;
    bool confirmDelete_ = true;
};

} // namespace kv
