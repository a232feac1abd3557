#include "sendhp.h"

#include "formbutton.h"
#include "gauge.h"
#include "serialline.h"
#include "statustext.h"
#include "transferimage.h"
#include "userdialogs.h"

#include <QDeadlineTimer>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTimer>

namespace {

constexpr int ClientWidth = 344;
constexpr int ClientHeight = 117;

// How long steps may follow each other, answers included, before the
// event loop has a turn.
constexpr int StepRunMilliseconds = 10;

} // namespace

TSendToHP::TSendToHP(SerialLine &port, UserDialogs &dialogs, const QString &transferFolder,
                     QWidget *parent)
    : LinkDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      m_port(port),
      m_dialogs(dialogs),
      m_transferFolder(transferFolder)
{
    setObjectName(QStringLiteral("SendToHP"));
    setWindowTitle(QStringLiteral("Send file to HP"));
    setFixedSize(ClientWidth, ClientHeight);

    CloseButton = makeButton(this, "CloseButton", QStringLiteral("Close"), buttonPlace(239), false,
                             QStyle::SP_DialogCloseButton);
    // Closing is refused while a transfer runs (Close is disabled then).
    closeOnlyBy(CloseButton);
    BaudRateTimer = new QTimer(this);
    BaudRateTimer->setObjectName(QStringLiteral("BaudRateTimer"));
    BaudRateTimer->setInterval(TickMilliseconds);
    BaudRateTimer->setTimerType(Qt::PreciseTimer);
    SendButton = makeButton(this, "SendButton", QStringLiteral("Send"), buttonPlace(16), false,
                            QStyle::SP_ArrowRight);
    AbortButton = makeButton(this, "AbortButton", QStringLiteral("Abort"), buttonPlace(127), false,
                             QStyle::SP_BrowserStop);
    AbortButton->setEnabled(false);

    makeStatusLine(ClientWidth, Label1, StatusLabel);

    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Panel1->setGeometry(16, 38, 312, 24);
    Gauge1 = new Gauge(Qt::Horizontal, Panel1);
    Gauge1->setObjectName(QStringLiteral("Gauge1"));
    Gauge1->setGeometry(2, 2, 308, 20);
    Gauge1->setRange(0, 100);
    Gauge1->setValue(0);

    SendButton->setFocus();
    connect(CloseButton, &QPushButton::clicked, this, &TSendToHP::CloseButtonClick);
    connect(SendButton, &QPushButton::clicked, this, &TSendToHP::SendButtonClick);
    connect(AbortButton, &QPushButton::clicked, this, &TSendToHP::AbortButtonClick);
    connect(BaudRateTimer, &QTimer::timeout, this, &TSendToHP::TimerProc);
}

void TSendToHP::SendButtonClick()
{
    m_sender.SendButtonClick();
    m_step.queue();
}

void TSendToHP::AbortButtonClick()
{
    m_sender.AbortButtonClick();
    m_step.queue();
}

void TSendToHP::CloseButtonClick()
{
    reject();
}

void TSendToHP::TimerProc()
{
    m_sender.TimerProc();
    runSteps();
    presentProgress();
}

void TSendToHP::FormActivate()
{
    const Status opened = m_port.InitComPort();
    if (!opened.isOk()) {
        showPlainBox(m_dialogs, opened);
        QMetaObject::invokeMethod(this, &QDialog::reject, Qt::QueuedConnection);
    }
    StatusLabel->setText(QString());
    const TransferImage image = readTransferImage(m_transferFolder);
    m_sender.setImage(image);
    m_view.lineOpened();
    Gauge1->setMaximum(int(image.BlockCount));
    m_bytesConnection = connect(&m_port, &SerialLine::bytesArrived, this, &TSendToHP::runSteps);
    m_answerDueConnection = connect(&m_port, &SerialLine::answerDue, this, [this] {
        if (isActive() && m_port.awaitAnswer())
            runSteps();
    });
    // The loss can be noticed inside a write, in the middle of a step; the
    // transfer is ended after that step.
    m_lostConnection = connect(
        &m_port, &SerialLine::lineLost, this,
        [this] {
            if (!isActive())
                return;
            if (m_sender.sending())
                m_sender.LineLost();
            else
                m_view.lineLostWhileIdle();
        },
        Qt::QueuedConnection);
}

void TSendToHP::FormDeactivate()
{
    disconnect(m_bytesConnection);
    disconnect(m_answerDueConnection);
    disconnect(m_lostConnection);
    m_sender.releaseImage();
    showPlainBox(m_dialogs, m_port.CloseComPort());
}

void TSendToHP::runSteps()
{
    // Each step follows the one before at once while they get somewhere, so
    // the block after an ACK goes out without a pass of the event loop.
    // After a write the line may wait briefly for a quick receiver's answer
    // and the run goes on with it; otherwise the answer comes with the next
    // bytes, or is waited for when the line says it is due. When bytes are
    // already waiting (a receiver pouring answers in), or the run has gone
    // on for a while, the event loop gets its turn before the next step, so
    // Abort, the tick and painting do too.
    const QDeadlineTimer turnEnds(StepRunMilliseconds, Qt::PreciseTimer);
    while (isActive()) {
        m_wrote = false;
        if (!m_sender.IdleProc())
            return;
        if (!m_wrote)
            continue;
        if (m_port.bytesWaiting() > 0) {
            m_step.queue();
            return;
        }
        if (turnEnds.hasExpired() || !m_port.awaitAnswer())
            return;
    }
}

void TSendToHP::presentProgress()
{
    StatusLabel->present();
    Gauge1->present();
}

void TSendToHP::writeBytes(const QByteArray &bytes)
{
    m_wrote = true;
    m_port.WriteComm(bytes.constData(), int(bytes.size()));
}

int TSendToHP::readByte(char &byte)
{
    return m_port.ReadComm(&byte, 1);
}

void TSendToHP::setStatus(const QString &text)
{
    StatusLabel->setText(text);
}

void TSendToHP::setSendEnabled(bool enabled)
{
    SendButton->setEnabled(enabled);
}

void TSendToHP::setAbortEnabled(bool enabled)
{
    AbortButton->setEnabled(enabled);
}

void TSendToHP::setCloseEnabled(bool enabled)
{
    CloseButton->setEnabled(enabled);
}

void TSendToHP::setTimerEnabled(bool enabled)
{
    // The timer runs exactly while a transfer does; so long the status text
    // and the gauge wait for its tick to be painted.
    StatusLabel->setPaintHeld(enabled);
    Gauge1->setPaintHeld(enabled);
    if (enabled)
        BaudRateTimer->start();
    else
        BaudRateTimer->stop();
}

void TSendToHP::setGaugePosition(quint32 position)
{
    Gauge1->setValue(int(position));
}

void TSendToHP::showWarning(const QString &text)
{
    // What the status says when the box comes up is on the screen behind it.
    presentProgress();
    showWarningBox(m_dialogs, text, this);
}

void TSendToHP::beep(unsigned type)
{
    m_dialogs.beep(type);
}

void SendToHP48(TSendToHP &dialog, const QByteArray &editorText, UserDialogs &dialogs)
{
    const Status written = WriteTransferFile(dialog.transferFolder(), editorText);
    if (!written.isOk()) {
        showErrorBox(dialogs, written.errorText());
        return;
    }
    dialog.exec();
    DeleteTransferFile(dialog.transferFolder());
}
