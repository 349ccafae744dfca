#pragma once

#include <QPageLayout>
#include <QString>

class QPrinter;
class QWidget;

namespace kv {

class Ui;

// The program's printer: the one chosen in the last print or printer set-up dialog,
// kept for the whole run, as a grower expects the next print to go to the same printer.
QPrinter &ProgramPrinter();

// Keeps the grower's set-up of a printer (paper, orientation, margins, full page) and
// gives it back when it goes out of scope: a report sets the printer up for its own pages
// without changing what the next print-out gets.
//
//   const PrinterSetupKeeper keeper(ProgramPrinter());
//   ProgramPrinter().setPageLayout(reportLayout);   // back as it was after this scope
class PrinterSetupKeeper {
public:
    explicit PrinterSetupKeeper(QPrinter &printer);
    ~PrinterSetupKeeper();
    PrinterSetupKeeper(const PrinterSetupKeeper &) = delete;
    PrinterSetupKeeper &operator=(const PrinterSetupKeeper &) = delete;

private:
    QPrinter &printer_;
    QPageLayout layout_;
    bool fullPage_;
};

// The dialogs around it, run through the Ui seam so that tests can answer them:
// "PrintDialog" chooses printer, pages and copies for ProgramPrinter() (OK prints),
// "PrinterSetup" sets up paper and orientation.
inline const QString PrintDialogName = QStringLiteral("PrintDialog");
inline const QString PrinterSetupDialogName = QStringLiteral("PrinterSetup");
void RegisterPrintDialogs(Ui &ui, QWidget *parent);

} // namespace kv
