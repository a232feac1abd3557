#include "recvhp.h"

#include "formbutton.h"
#include "serialline.h"
#include "statustext.h"
#include "userdialogs.h"
#include "xmodem.h"

#include <QLabel>
#include <QPushButton>
#include <QRect>
#include <QStyle>
#include <QTimer>

namespace {

constexpr int ClientWidth = 344;
constexpr int ClientHeight = 117;

} // namespace

TReceiveFromHP::TReceiveFromHP(SerialLine &port, UserDialogs &dialogs, QWidget *parent)
    : LinkDialog(port, dialogs, parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      m_port(port),
      m_dialogs(dialogs)
{
    setObjectName(QStringLiteral("ReceiveFromHP"));
    setWindowTitle(QStringLiteral("Receive file from HP"));
    setFixedSize(ClientWidth, ClientHeight);

    makeStatusLine(ClientWidth, Label1, StatusLabel);
    ProgressLabel = new StatusText(this);
    ProgressLabel->setObjectName(QStringLiteral("ProgressLabel"));
    ProgressLabel->setGeometry(16, 42, ClientWidth - 32, Label1->height());

    AbortButton = makeButton(this, "AbortButton", QStringLiteral("Abort"), buttonPlace(127), false,
                             QStyle::SP_BrowserStop);
    AbortButton->setEnabled(false);
    CloseButton = makeButton(this, "CloseButton", QStringLiteral("Close"), buttonPlace(239), false,
                             QStyle::SP_DialogCloseButton);
    // Closing is refused while blocks are coming in (Close is disabled then).
    closeOnlyBy(CloseButton);

    ReceiveTimer = new QTimer(this);
    ReceiveTimer->setObjectName(QStringLiteral("ReceiveTimer"));
    ReceiveTimer->setInterval(TickMilliseconds);
    ReceiveTimer->setTimerType(Qt::PreciseTimer);

    showProgress(0, 0);
    connect(AbortButton, &QPushButton::clicked, this, &TReceiveFromHP::AbortButtonClick);
    connect(CloseButton, &QPushButton::clicked, this, &TReceiveFromHP::CloseButtonClick);
    connect(ReceiveTimer, &QTimer::timeout, this, &TReceiveFromHP::TimerProc);
}

QByteArray TReceiveFromHP::takeReceived()
{
    return m_receiver.takeData();
}

void TReceiveFromHP::setTickMilliseconds(int milliseconds)
{
    ReceiveTimer->setInterval(milliseconds);
}

void TReceiveFromHP::AbortButtonClick()
{
    m_receiver.abort();
}

void TReceiveFromHP::CloseButtonClick()
{
    reject();
}

void TReceiveFromHP::TimerProc()
{
    m_receiver.tick();
    runStep();
    StatusLabel->present();
    ProgressLabel->present();
}

void TReceiveFromHP::FormShow()
{
    // Nothing of an earlier showing counts, also when the port fails now.
    m_receiver.reset();
    StatusLabel->setText(QString());
    showProgress(0, 0);
    CloseButton->setDefault(false);
    CloseButton->setEnabled(true);
    AbortButton->setEnabled(false);
}

void TReceiveFromHP::FormActivate()
{
    m_bytesConnection = connect(&m_port, &SerialLine::bytesArrived, this, &TReceiveFromHP::runStep);
    // The loss can be noticed inside a write, in the middle of a step; the
    // transfer is ended after that step.
    m_lostConnection = connect(
        &m_port, &SerialLine::lineLost, this,
        [this] {
            if (isActive())
                m_receiver.lineLost();
        },
        Qt::QueuedConnection);
    // Until the first block comes, Close simply gives up listening.
    StatusLabel->setText(QStringLiteral("Waiting for sender..."));
    AbortButton->setEnabled(true);
    holdPaint(true);
    ReceiveTimer->start();
    m_receiver.start();
}

void TReceiveFromHP::FormDeactivate()
{
    // Closed while still listening: the CANs tell a sender that may have
    // started meanwhile.
    m_receiver.abort();
    ReceiveTimer->stop();
    holdPaint(false);
    disconnect(m_bytesConnection);
    disconnect(m_lostConnection);
}

void TReceiveFromHP::runStep()
{
    // A flood is read in slices, so the dialog stays responsive to Abort.
    if (isActive() && m_receiver.pollLine())
        m_step.queue();
}

void TReceiveFromHP::holdPaint(bool held)
{
    // While the timer runs, the texts that change with every block are
    // painted on its tick only.
    StatusLabel->setPaintHeld(held);
    ProgressLabel->setPaintHeld(held);
}

void TReceiveFromHP::showProgress(quint32 blocks, qint64 bytes)
{
    ProgressLabel->setText(QStringLiteral("Blocks: %1    Bytes: %2").arg(blocks).arg(bytes));
}

void TReceiveFromHP::writeBytes(const QByteArray &bytes)
{
    if (m_port.isOpen())
        m_port.WriteComm(bytes.constData(), int(bytes.size()));
}

int TReceiveFromHP::readBytes(char *buffer, int maxBytes)
{
    return m_port.isOpen() ? m_port.ReadComm(buffer, maxBytes) : 0;
}

void TReceiveFromHP::progress(quint32 blocks, qint64 bytes)
{
    if (blocks == 1)
        CloseButton->setEnabled(false);
    StatusLabel->setText(QStringLiteral("Receiving block %1").arg(blocks + 1));
    showProgress(blocks, bytes);
}

void TReceiveFromHP::transferEnded(const TransferOutcome &outcome)
{
    const XModemReceiveState state = m_receiver.state();
    ReceiveTimer->stop();
    AbortButton->setEnabled(false);
    CloseButton->setEnabled(true);
    QString status = QStringLiteral("Aborted");
    QString warning;
    switch (state) {
    case XModemReceiveState::Received:
        status = QStringLiteral("Success - %1 cps").arg(outcome.charactersPerSecond);
        CloseButton->setDefault(true);
        CloseButton->setFocus();
        break;
    case XModemReceiveState::Aborted:
    case XModemReceiveState::SenderCancelled:
        break;
    case XModemReceiveState::TimedOut:
        status = QString();
        warning = receiveFailureText(state);
        break;
    case XModemReceiveState::LineLost:
        status = QStringLiteral("Line lost");
        warning = receiveFailureText(state);
        break;
    case XModemReceiveState::Incomplete:
        status = QStringLiteral("Incomplete object");
        warning = receiveFailureText(state);
        break;
    default:
        warning = receiveFailureText(state);
        break;
    }
    StatusLabel->setText(status);
    holdPaint(false);
    if (state == XModemReceiveState::Received) {
        for (int i = 0; i < 3; ++i)
            m_dialogs.beep(BeepKind::Plain);
    } else if (!warning.isEmpty() && isActive()) {
        if (state == XModemReceiveState::TimedOut)
            m_dialogs.beep(BeepKind::Exclamation);
        showWarningBox(m_dialogs, warning, this);
    }
}
