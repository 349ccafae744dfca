#pragma once

#include <QString>

class QPrinter;
class QWidget;

namespace kv {

class Ui;

// The program's printer: the one chosen in the last print or printer set-up dialog,
// kept for the whole run, as a grower expects the next print to go to the same printer.
QPrinter &ProgramPrinter();

// The dialogs around it, run through the Ui seam so that tests can answer them:
// "PrintDialog" chooses printer, pages and copies for ProgramPrinter() (OK prints),
// "PrinterSetup" sets up paper and orientation.
inline const QString PrintDialogName = QStringLiteral("PrintDialog");
inline const QString PrinterSetupDialogName = QStringLiteral("PrinterSetup");
void RegisterPrintDialogs(Ui &ui, QWidget *parent);

} // namespace kv
