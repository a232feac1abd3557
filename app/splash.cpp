#include "splash.h"

#include "artwork.h"
#include "uifont.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QScreen>

TSplashForm::TSplashForm()
    : QWidget(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("SplashForm"));
    setFixedSize(193, 132);
    setAutoFillBackground(true);
    setPalette(QPalette(Qt::white));

    auto *panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    panel->setGeometry(0, 0, 193, 132);
    panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    panel->setLineWidth(1);
    panel->setAutoFillBackground(true);
    QPalette silver;
    silver.setColor(QPalette::Window, QColor(192, 192, 192));
    panel->setPalette(silver);

    auto *picture = new QLabel(panel);
    picture->setObjectName(QStringLiteral("Image1"));
    picture->setGeometry(32, 22, 125, 66);
    picture->setAlignment(Qt::AlignCenter);
    picture->setPixmap(tarvikPicture(QSize(125, 66)));

    auto *loading = new QLabel(QStringLiteral("Loading..."), panel);
    loading->setObjectName(QStringLiteral("Label1"));
    loading->setFont(arialFont(11));
    loading->move(64, 100);
    loading->adjustSize();

    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());
}

void TSplashForm::showNow()
{
    show();
    repaint();
    QApplication::processEvents();
}
