/*
 * Finds the main window as the first top-level widget that is a QMainWindow; it returns nullptr
 * when there is none.
 */
#include "ui/controls/ShowDialogModal.h"

#include <QApplication>
#include <QMainWindow>

namespace kv {

QWidget *MainWindow()
{
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (qobject_cast<QMainWindow *>(widget))
            return widget;
    return nullptr;
}

} // namespace kv
