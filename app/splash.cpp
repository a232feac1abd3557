// SPDX-License-Identifier: MIT
#include "splash.h"

#include "apptexts.h"
#include "artwork.h"
#include "exposewatch.h"
#include "uifont.h"

#include <QApplication>
#include <QEvent>
#include <QEventLoop>
#include <QFrame>
#include <QLabel>
#include <QScreen>
#include <QTimer>
#include <QWindow>

namespace {

// How long the splash waits at most for the display to map it.
constexpr int MapLimitMs = 2000;

} // namespace

TSplashForm::TSplashForm()
    // The window manager is left out: it has no frame to draw, and managing
    // the window would cost it (and so the windows that come after it) the
    // time to map it and take it down again. The display maps it at once.
    : QWidget(nullptr,
              Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint
                  | Qt::X11BypassWindowManagerHint)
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

    m_loading = new QLabel(AppTexts::loading(), panel);
    m_loading->setObjectName(QStringLiteral("Label1"));
    m_loading->setFont(arialFont(11));
    m_loading->move(64, 100);
    m_loading->adjustSize();
    m_loading->installEventFilter(this);

    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());
}

void TSplashForm::showNow()
{
    // On X11 show() only asks for the window: whatever is painted before the
    // display has mapped it is lost. Qt paints the window as the display
    // reports it mapped, which may already happen here.
    show();
    confirmPaint();
}

void TSplashForm::paintWhenMapped()
{
    if (m_onScreen)
        return;
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    confirmPaint();
}

void TSplashForm::finish()
{
    // The limit only guards against a display that never maps it.
    QWindow *window = windowHandle();
    if (!m_painted && window && !window->isExposed()) {
        QEventLoop mapped;
        ExposeWatch watch(window, [&mapped] { mapped.quit(); });
        QTimer::singleShot(MapLimitMs, &mapped, &QEventLoop::quit);
        mapped.exec(QEventLoop::ExcludeUserInputEvents);
    }
    if (!m_painted)
        repaint();
    confirmPaint();
}

bool TSplashForm::eventFilter(QObject *watched, QEvent *event)
{
    // Qt paints a window only once the display has mapped it, and hands
    // the paint to the display before it handles the next event.
    if (watched == m_loading && event->type() == QEvent::Paint)
        m_painted = true;
    return QWidget::eventFilter(watched, event);
}

void TSplashForm::confirmPaint()
{
    if (!m_painted || m_onScreen)
        return;
    // The paint is on the screen only once the display server has carried
    // it out; on a busy machine it may not get to it before the windows
    // are created and the splash goes again. Wait for the server to catch
    // up, so that it shows the painted splash meanwhile.
    QGuiApplication::sync();
    m_onScreen = true;
}
