// SPDX-License-Identifier: MIT
// The peer of the start-up and open benchmarks: a bare Qt MDI application
// with one editor window, as small as such a program gets. With a file name
// it shows that file (as Latin-1) in its editor.
//
// With --windows it also shows the windows tarvik shows at start, each as
// plain as it gets: a splash with a line of text, painted and taken down
// before the frame is built, and a 240 x 240 window on top with a 16 x 16
// grid of characters, shown once the frame is on the screen. What it costs
// over the bare app is what those windows cost on this desktop, whoever
// draws them.
//   bareapp [--windows] [file]

#include <QApplication>
#include <QEvent>
#include <QFile>
#include <QLabel>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScreen>
#include <QWindow>

#include <functional>
#include <memory>

namespace {

constexpr int CellPx = 15;

class Grid : public QWidget
{
public:
    Grid()
        : QWidget(nullptr,
                  Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint)
    {
        setWindowTitle(QStringLiteral("Bare palette"));
        setFixedSize(16 * CellPx, 16 * CellPx);
        setAttribute(Qt::WA_ShowWithoutActivating);
        setAttribute(Qt::WA_QuitOnClose, false);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::white);
        for (int code = 0; code < 256; ++code) {
            const QRect cell((code % 16) * CellPx, (code / 16) * CellPx, CellPx, CellPx);
            painter.drawRect(cell.adjusted(0, 0, -1, -1));
            if (code >= 32)
                painter.drawText(cell, Qt::AlignCenter, QString(QChar(code)));
        }
    }
};

// Calls back once, when the window is first exposed.
class Exposed : public QObject
{
public:
    Exposed(QWindow *window, std::function<void()> exposed) : m_exposed(std::move(exposed))
    {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Expose && static_cast<QWindow *>(watched)->isExposed() && m_exposed) {
            const auto exposed = std::move(m_exposed);
            m_exposed = nullptr;
            exposed();
        }
        return false;
    }

private:
    std::function<void()> m_exposed;
};

void showSplash()
{
    QWidget splash(nullptr,
                   Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint
                       | Qt::X11BypassWindowManagerHint);
    splash.setFixedSize(193, 132);
    auto *label = new QLabel(QStringLiteral("Loading..."), &splash);
    label->move(64, 100);
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        splash.move(screen->geometry().center() - splash.rect().center());
    splash.show();
    while (!splash.windowHandle()->isExposed())
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::WaitForMoreEvents);
    splash.repaint();
    QGuiApplication::sync();
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    QStringList arguments = QApplication::arguments();
    const bool windows = arguments.size() > 1 && arguments.at(1) == QLatin1String("--windows");
    if (windows) {
        arguments.removeAt(1);
        showSplash();
    }
    QMainWindow frame;
    frame.setWindowTitle(QStringLiteral("Bare MDI editor"));
    auto *area = new QMdiArea(&frame);
    frame.setCentralWidget(area);
    auto *editor = new QPlainTextEdit;
    if (arguments.size() > 1) {
        QFile file(arguments.at(1));
        if (file.open(QIODevice::ReadOnly))
            editor->setPlainText(QString::fromLatin1(file.readAll()));
        editor->setWindowTitle(arguments.at(1));
    }
    area->addSubWindow(editor)->showMaximized();
    frame.resize(435, 324);
    frame.move(215, 150);
    Grid grid;
    grid.move(290, 153);
    frame.show();
    std::unique_ptr<Exposed> watch;
    if (windows)
        watch = std::make_unique<Exposed>(frame.windowHandle(), [&grid] { grid.show(); });
    return QApplication::exec();
}
