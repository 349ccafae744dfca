/*
 * Runs a modal, non-native folder chooser around TPathDialog's settings. Execute builds a
 * QFileDialog on the stack and starts it in the stored Directory. When Directory is empty it
 * starts in the desktop or the file-system root, as RootItem selects, and a status label is added
 * under the folder list. While exec runs, dialog_ and status_ point into the live dialog, so
 * SetDirectory and SetStatusText act on it at once. Both pointers are cleared before Execute
 * returns, and an accepted choice is written back through SetDirectory with native separators.
 */
#include "ui/controls/TPathDialog.h"

#include "ui/controls/ShowDialogModal.h"

#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QStandardPaths>
#include <QTimer>

namespace kv {

TPathDialog::TPathDialog(QObject *parent) : QObject(parent) {}

TPathDialog::~TPathDialog() = default;

void TPathDialog::SetDirectory(const QString &directory)
{
    directory_ = directory;
    // One trailing separator goes; a root folder keeps its own.
    if (directory_.size() > 1 &&
        (directory_.endsWith(QLatin1Char('\\')) || directory_.endsWith(QLatin1Char('/'))))
        directory_.chop(1);
    // An empty directory is never pushed to an open dialog, so clearing Directory while the dialog
    // is shown leaves its current folder in place.
    if (dialog_ && !directory_.isEmpty())
        dialog_->setDirectory(directory_);
}

void TPathDialog::SetStatusText(const QString &text)
{
    statusText_ = text;
    // The text is always kept, so it appears at the next Execute; the label itself changes only
    // while the dialog is open and ShowStatus is on.
    if (status_ && showStatus_)
        status_->setText(text);
}

bool TPathDialog::Execute(QWidget *owner)
{
    QFileDialog dialog(owner ? owner : MainWindow(), title_);
    dialog.setObjectName(QStringLiteral("PathDialog"));
    // The program's own dialog, so that the status line can go below the folder list.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    dialog.setFileMode(QFileDialog::Directory);
    // riMyComputer, the default, starts at the file-system root; riDesktop starts at the user's
    // writable desktop location.
    const QString root = rootItem_ == riDesktop
                             ? QStandardPaths::writableLocation(QStandardPaths::DesktopLocation)
                             : QDir::rootPath();
    dialog.setDirectory(directory_.isEmpty() ? root : directory_);

    auto *status = new QLabel(&dialog);
    status->setObjectName(QStringLiteral("StatusText"));
    status->setVisible(showStatus_);
    status->setText(showStatus_ ? statusText_ : QString());
    // The label gets a new full-width row only when the dialog's layout is a QGridLayout;
    // otherwise it stays a child with no place in a layout.
    if (auto *grid = qobject_cast<QGridLayout *>(dialog.layout()))
        grid->addWidget(status, grid->rowCount(), 0, 1, grid->columnCount());
    // currentChanged fires for every folder the user highlights, so OnSelect is called for each
    // one, not only for the final choice.
    connect(&dialog, &QFileDialog::currentChanged, this, [this](const QString &path) {
        if (OnSelect)
            OnSelect(this, path);
    });

    // Set before exec because SetDirectory, SetStatusText and OnShow handlers rely on them while
    // the modal loop runs.
    dialog_ = &dialog;
    status_ = status;
    // The zero-delay timer, owned by the dialog, runs OnShow inside exec's event loop after the
    // dialog has appeared. The handler is checked again because it may have been cleared by then.
    if (OnShow)
        QTimer::singleShot(0, &dialog, [this] {
            if (OnShow)
                OnShow(this);
        });
    // An accepted dialog with no selected entry counts as no choice.
    const bool chosen = dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty();
    // Cleared first, so the SetDirectory below only stores the result and does not steer the
    // closing dialog.
    dialog_ = nullptr;
    status_ = nullptr;
    if (chosen)
        SetDirectory(QDir::toNativeSeparators(dialog.selectedFiles().front()));
    return chosen;
}

} // namespace kv
