/*
 * Builds a fixed-size dialog that lists the program file's version texts beside captions, plus a
 * clickable web address. FormCreate fills the texts once, from the constructor, and nothing
 * refreshes them later. The address label is a plain QLabel, so an event filter installed on it
 * passes clicks to Label7Click. Label7Click opens MakerUrl with the desktop's URL handler.
 */
#include "ui/global/TVersionInfoForm.h"

#include "domain/global/KDglobal.h"
#include "platform/version/FileVersion.h"

#include <QDesktopServices>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace kv {

namespace {
// Creates a label whose object name comes from a Latin-1 C string, so each caller can pass a
// literal.
QLabel *makeLabel(QWidget *parent, const char *name, const QString &text = QString())
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    return label;
}
} // namespace

TVersionInfoForm::TVersionInfoForm(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("VersionInfoForm"));
    setWindowTitle(QStringLiteral("Versie Informatie"));
    // The dialog's size is fixed, so the layout must fit inside it. CommentsLabel gets its own
    // fixed area further down and wraps long text within it.
    setFixedSize(374, 281);

    Label2 = makeLabel(this, "Label2", QStringLiteral("File Description:"));
    FileDescriptionLabel = makeLabel(this, "FileDescriptionLabel");
    Label3 = makeLabel(this, "Label3", QStringLiteral("File Version:"));
    FileVersionLabel = makeLabel(this, "FileVersionLabel");
    Label5 = makeLabel(this, "Label5", QStringLiteral("Product version:"));
    ProductVersionLabel = makeLabel(this, "ProductVersionLabel");
    Label1 = makeLabel(this, "Label1", QStringLiteral("Company:"));
    CompanyNameLabel = makeLabel(this, "CompanyNameLabel");
    Label4 = makeLabel(this, "Label4", QStringLiteral("Legal Copyright:"));
    LegalCopyrightLabel = makeLabel(this, "LegalCopyrightLabel");
    Label6 = makeLabel(this, "Label6", QStringLiteral("Comments:"));
    CommentsLabel = makeLabel(this, "CommentsLabel");
    CommentsLabel->setFixedSize(161, 57);
    CommentsLabel->setWordWrap(true);
    CommentsLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Label8 = makeLabel(this, "Label8", QStringLiteral("Internet:"));
    // The label shows MakerUrl itself, the same address Label7Click opens, so the shown and opened
    // addresses cannot differ.
    Label7 = makeLabel(this, "Label7", MakerUrl);
    Label7->setStyleSheet(QStringLiteral("color: blue; font-weight: bold;"));
    Label7->setToolTip(QStringLiteral("Klik om naar de HollmerServices homepage te gaan"));
    Label7->setCursor(Qt::PointingHandCursor);
    Label7->installEventFilter(this);

    // Each pair becomes one row, with the caption in column 0 and the value in column 1. Column 1
    // takes all the extra width.
    auto *grid = new QGridLayout;
    const std::pair<QLabel *, QLabel *> rows[] = {{Label2, FileDescriptionLabel},
                                                  {Label3, FileVersionLabel},
                                                  {Label5, ProductVersionLabel},
                                                  {Label1, CompanyNameLabel},
                                                  {Label4, LegalCopyrightLabel},
                                                  {Label6, CommentsLabel},
                                                  {Label8, Label7}};
    int row = 0;
    for (const auto &[caption, value] : rows) {
        grid->addWidget(caption, row, 0, Qt::AlignLeft | Qt::AlignTop);
        grid->addWidget(value, row, 1, Qt::AlignLeft | Qt::AlignTop);
        ++row;
    }
    grid->setColumnStretch(1, 1);

    Button1 = new QPushButton(QStringLiteral("OK"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setDefault(true);
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button1);
    // Stretches on both sides centre the OK button.
    buttons->addStretch();

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    // This stretch keeps the grid at the top and the button row at the bottom of the fixed-size
    // dialog.
    layout->addStretch();
    layout->addLayout(buttons);

    FormCreate();
}

void TVersionInfoForm::FormCreate()
{
    // The program path is looked up once and used for every text, and each label reads the entry
    // at its own index. The file version comes from FileVersionStr instead.
    const QString program = ProgramFile();
    FileDescriptionLabel->setText(FileVersionText(program, 1));
    FileVersionLabel->setText(FileVersionStr());
    ProductVersionLabel->setText(FileVersionText(program, 8));
    CompanyNameLabel->setText(FileVersionText(program, 0));
    LegalCopyrightLabel->setText(FileVersionText(program, 4));
    CommentsLabel->setText(FileVersionText(program, 9));
}

void TVersionInfoForm::Label7Click()
{
    // A browser that does not open is not reported.
    QDesktopServices::openUrl(QUrl(MakerUrl));
}

bool TVersionInfoForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == Label7 && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        Label7Click();
        return true;
    }
    // Every other event, including those for other watched objects, takes QDialog's normal path.
    return QDialog::eventFilter(watched, event);
}

} // namespace kv
