#pragma once

#include "platform/ui/Ui.h"

#include <QDialog>
#include <utility>

namespace kv {

// The program's main window, owner of its small dialogs; nullptr before it exists.
QWidget *MainWindow();

// Creates a dialog of the class with its arguments and the owner (the main window when
// none is given), shows it modally, frees it and returns OK or Cancel.
//   ShowDialogModal<TSizeSelDlg>(nullptr, dmod);
template <typename Form, typename... Args> ModalResult ShowDialogModal(QWidget *owner, Args &&...args)
{
    Form form(std::forward<Args>(args)..., owner ? owner : MainWindow());
    return form.exec() == QDialog::Accepted ? ModalResult::OK : ModalResult::Cancel;
}

} // namespace kv
