#include "ui/schedule/TGMmainform.h"

#include "platform/settings/THMRegistry.h"
#include "platform/ui/Ui.h"
#include "ui/global/TVersionInfoForm.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace kv {

TGMmainform *GMmainform = nullptr;

TGMmainform::TGMmainform(QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("GMmainform"));
    auto *central = new QWidget(this);
    auto *topPanel = new QWidget(central);
    topPanel->setObjectName(QStringLiteral("Panel1"));

    VersionButton = new QPushButton(QStringLiteral("&v"), topPanel);
    VersionButton->setObjectName(QStringLiteral("VersionButton"));
    VersionButton->setToolTip(QStringLiteral("Versie informatie"));
    VersionButton->setFixedWidth(28);
    Close_or_CancelButton = new QPushButton(QStringLiteral("&Sluiten"), topPanel);
    Close_or_CancelButton->setObjectName(QStringLiteral("Close_or_CancelButton"));

    auto *top = new QHBoxLayout(topPanel);
    top->addWidget(VersionButton);
    top->addWidget(Close_or_CancelButton);
    top->addStretch();
    auto *layout = new QVBoxLayout(central);
    layout->addWidget(topPanel);
    layout->addStretch();
    setCentralWidget(central);
    resize(800, 600);

    connect(VersionButton, &QPushButton::clicked, this,
            [this] { runGuarded([this] { VersionButtonClick(); }); });
    connect(Close_or_CancelButton, &QPushButton::clicked, this, &QWidget::close);
    if (!GMmainform)
        GMmainform = this;
}

TGMmainform::~TGMmainform()
{
    if (GMmainform == this)
        GMmainform = nullptr;
}

void TGMmainform::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (!event->spontaneous())
        runGuarded([this] { FormShow(); });
}

void TGMmainform::FormShow()
{
    setWindowTitle(QCoreApplication::applicationName() + QLatin1Char(' ') + SettingsStore().Version());
}

void TGMmainform::VersionButtonClick()
{
    TVersionInfoForm form(this);
    form.exec();
}

} // namespace kv
