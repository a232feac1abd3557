// SPDX-License-Identifier: MIT
#include "about.h"

#include "apptexts.h"
#include "artwork.h"

#include <QDir>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

TAboutBox::TAboutBox(const QString &programFolder, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("AboutBox"));
    setWindowTitle(AppTexts::aboutTitle());
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint);
    setFixedSize(298, 296);

    auto *panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    panel->setGeometry(8, 8, 282, 241);
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);

    auto *iconPanel = new QFrame(panel);
    iconPanel->setObjectName(QStringLiteral("ProgramIcon"));
    iconPanel->setGeometry(8, 8, 68, 68);
    iconPanel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    auto *icon = new QLabel(iconPanel);
    icon->setGeometry(2, 2, 64, 64);
    icon->setPixmap(tarvikPicture(QSize(64, 64)));

    ProductName = new QLabel(AppTexts::productName(), panel);
    ProductName->setObjectName(QStringLiteral("ProductName"));
    ProductName->setGeometry(88, 16, 186, 20);
    QFont bold = ProductName->font();
    bold.setBold(true);
    ProductName->setFont(bold);

    Version = new QLabel(AppTexts::version(QStringLiteral(TARVIK_VERSION)), panel);
    Version->setObjectName(QStringLiteral("Version"));
    Version->setGeometry(88, 44, 186, 20);

    Comments = new QLabel(AppTexts::aboutComments(), panel);
    Comments->setObjectName(QStringLiteral("Comments"));
    Comments->setGeometry(8, 88, 266, 145);
    Comments->setWordWrap(true);
    Comments->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    // A build or an unpacked copy keeps its files beside itself, an
    // installed program in the user's settings folder: say which one this is.
    // Under the version, beside the icon. A long folder is shortened in the
    // middle; its tooltip has it whole.
    const QString folder = QDir::toNativeSeparators(programFolder);
    ProgramFolder = new QLabel(panel);
    ProgramFolder->setObjectName(QStringLiteral("ProgramFolder"));
    ProgramFolder->setGeometry(88, 64, 186, 20);
    ProgramFolder->setTextFormat(Qt::PlainText);
    const QString prefix = AppTexts::filesPrefix();
    ProgramFolder->setText(
        prefix
        + ProgramFolder->fontMetrics().elidedText(
            folder, Qt::ElideMiddle, 186 - ProgramFolder->fontMetrics().horizontalAdvance(prefix)));
    ProgramFolder->setToolTip(AppTexts::filesKeptIn(folder));

    OKButton = new QPushButton(AppTexts::ok(), this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    OKButton->setGeometry(8, 257, 281, 31);
    OKButton->setDefault(true);
    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);

    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());
}
