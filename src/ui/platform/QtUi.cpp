/*
 * Implements the program's user-interface services with Qt: message dialogs built from abstract
 * type and button sets, the system beep, a wait cursor tied to a handle's lifetime, and progress
 * views backed by TProgressBoxForm. messageDlg turns button flags into standard buttons through
 * one table and maps the clicked button back through the same table.
 */
#include "ui/platform/QtUi.h"

#include "ui/global/TProgressBoxForm.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace kv {

namespace {
QMessageBox::Icon iconOf(MsgDlgType type)
{
    switch (type) {
    case MsgDlgType::Warning:
        return QMessageBox::Warning;
    case MsgDlgType::Error:
        return QMessageBox::Critical;
    case MsgDlgType::Information:
        return QMessageBox::Information;
    case MsgDlgType::Confirmation:
        return QMessageBox::Question;
    }
    // Reached only for a value outside the enum's named cases.
    return QMessageBox::NoIcon;
}

struct ButtonMapping {
    MsgDlgBtn button;
    QMessageBox::StandardButton standard;
    ModalResult result;
};

// In the order the dialog offers them; the first offered is the default button.
const ButtonMapping buttonMappings[] = {
    {MsgDlgBtn::Yes, QMessageBox::Yes, ModalResult::Yes},
    {MsgDlgBtn::No, QMessageBox::No, ModalResult::No},
    {MsgDlgBtn::OK, QMessageBox::Ok, ModalResult::OK},
    {MsgDlgBtn::Cancel, QMessageBox::Cancel, ModalResult::Cancel},
};
} // namespace

QString QtUi::dialogTitle(MsgDlgType type)
{
    switch (type) {
    case MsgDlgType::Warning:
        return QStringLiteral("Warning");
    case MsgDlgType::Error:
        return QStringLiteral("Error");
    case MsgDlgType::Information:
        return QStringLiteral("Information");
    case MsgDlgType::Confirmation:
        return QStringLiteral("Confirm");
    }
    return QString();
}

QString QtUi::displayText(const QString &text)
{
    QString shown = text;
    // CR LF is replaced first so it becomes one line break, not two. Any lone CR left after that
    // becomes LF.
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return shown;
}

ModalResult QtUi::messageDlg(const QString &text, MsgDlgType type, MsgDlgButtons buttons)
{
    QMessageBox box(iconOf(type), dialogTitle(type), displayText(text), QMessageBox::NoButton,
                    QApplication::activeWindow());
    // Plain text, so markup-like characters in the message are shown exactly as given.
    box.setTextFormat(Qt::PlainText);
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
    for (const ButtonMapping &mapping : buttonMappings) {
        if (!(buttons & mapping.button))
            continue;
        box.addButton(mapping.standard);
        if (defaultButton == QMessageBox::NoButton)
            defaultButton = mapping.standard;
    }
    // An empty button set still gets an OK button, so the dialog can always be closed.
    if (defaultButton == QMessageBox::NoButton) {
        box.addButton(QMessageBox::Ok);
        defaultButton = QMessageBox::Ok;
    }
    box.setDefaultButton(defaultButton);
    // Escape answers Cancel, or No, when offered.
    if (buttons & MsgDlgBtn::Cancel)
        box.setEscapeButton(QMessageBox::Cancel);
    else if (buttons & MsgDlgBtn::No)
        box.setEscapeButton(QMessageBox::No);

    box.exec();
    const QMessageBox::StandardButton clicked = box.standardButton(box.clickedButton());
    for (const ButtonMapping &mapping : buttonMappings)
        if (mapping.standard == clicked)
            return mapping.result;
    // No mapped button was clicked, for example when the dialog was closed without one. The result
    // is Cancel when Cancel was offered, otherwise None.
    return (buttons & MsgDlgBtn::Cancel) ? ModalResult::Cancel : ModalResult::None;
}

void QtUi::beep(int, int)
{
    // The platform offers only its own bell, without pitch or length.
    QApplication::beep();
}

std::shared_ptr<void> QtUi::busyCursor()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The handle holds no pointer. Its deleter still runs when the last copy goes, which restores
    // the cursor, so nested busy cursors unwind in pairs.
    return std::shared_ptr<void>(nullptr, [](void *) { QApplication::restoreOverrideCursor(); });
}

std::unique_ptr<ProgressView> QtUi::createProgressView()
{
    // Each call creates a new form with no parent, owned by the returned pointer.
    return std::make_unique<TProgressBoxForm>();
}

} // namespace kv
