/*
 * Keeps one QPrinter for the whole run and wires the print and page set-up dialogs to it through
 * the Ui registry. A keeper records a printer's page layout and full-page flag and writes them
 * back when it is destroyed.
 */
#include "ui/printing/ProgramPrinter.h"

#include "platform/ui/Ui.h"

#include <QPageSetupDialog>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <memory>

namespace kv {

QPrinter &ProgramPrinter()
{
    // Created at high resolution on first use and kept until the program exits.
    static std::unique_ptr<QPrinter> printer;
    if (!printer)
        printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    return *printer;
}

PrinterSetupKeeper::PrinterSetupKeeper(QPrinter &printer)
    : printer_(printer), layout_(printer.pageLayout()), fullPage_(printer.fullPage())
{
}

PrinterSetupKeeper::~PrinterSetupKeeper()
{
    printer_.setFullPage(fullPage_);
    printer_.setPageLayout(layout_);
}

void RegisterPrintDialogs(Ui &ui, QWidget *parent)
{
    // The QPointer turns null if the window is destroyed before a dialog runs, so the dialog then
    // opens without a parent instead of with a dangling one.
    const QPointer<QWidget> owner(parent);
    ui.registerDialog(PrintDialogName, [owner] {
        QPrintDialog dialog(&ProgramPrinter(), owner);
        return dialog.exec() == QDialog::Accepted ? ModalResult::OK : ModalResult::Cancel;
    });
    ui.registerDialog(PrinterSetupDialogName, [owner] {
        QPageSetupDialog dialog(&ProgramPrinter(), owner);
        return dialog.exec() == QDialog::Accepted ? ModalResult::OK : ModalResult::Cancel;
    });
}

} // namespace kv
