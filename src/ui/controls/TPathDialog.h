#pragma once

#include <QFileDialog>
#include <QLabel>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>

class QWidget;

namespace kv {

// A folder choice: a small component over the folder dialog. Directory is the folder
// shown at the start and, after Execute, the folder chosen; while the dialog is open,
// setting Directory moves its selection and StatusText shows under the folder list when
// ShowStatus is on.
//   TPathDialog dialog(this);
//   dialog.SetTitle("Selecteer map met database:");
//   if (dialog.Execute()) use(dialog.Directory());
class TPathDialog : public QObject {
    Q_OBJECT
public:
    enum TRootItem { riMyComputer, riDesktop };

    explicit TPathDialog(QObject *parent = nullptr);
    ~TPathDialog() override;

    QString Title() const { return title_; }
    void SetTitle(const QString &title) { title_ = title; }
    QString Directory() const { return directory_; }
    // Stored without one trailing path separator.
    void SetDirectory(const QString &directory);
    bool ShowStatus() const { return showStatus_; }
    void SetShowStatus(bool show) { showStatus_ = show; }
    QString StatusText() const { return statusText_; }
    void SetStatusText(const QString &text);
    TRootItem RootItem() const { return rootItem_; }
    void SetRootItem(TRootItem root) { rootItem_ = root; }
    int Tag() const { return tag_; }
    void SetTag(int tag) { tag_ = tag; }

    // When the dialog has appeared.
    std::function<void(TPathDialog *sender)> OnShow;
    // Each time the user selects a folder in the dialog.
    std::function<void(TPathDialog *sender, const QString &path)> OnSelect;

    // Shows the folder dialog modally (owner: the main window when none is given); true and
    // Directory set when the user chose a folder.
    bool Execute(QWidget *owner = nullptr);
    // The open dialog, for tests and OnShow handlers; nullptr when closed.
    QFileDialog *dialog() const { return dialog_; }

private:
    QString title_;
    QString directory_;
    bool showStatus_ = false;
    QString statusText_;
    TRootItem rootItem_ = riMyComputer;
    int tag_ = 0;
    QPointer<QFileDialog> dialog_;
    QPointer<QLabel> status_;
};

} // namespace kv
