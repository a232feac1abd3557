// SPDX-License-Identifier: MIT
#include "kermitreceive.h"

#include "formbutton.h"
#include "linktexts.h"
#include "serialline.h"
#include "statustext.h"
#include "userdialogs.h"

#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTimer>

#include <utility>

namespace {

constexpr int ClientWidth = 344;
constexpr int ClientHeight = 117;

} // namespace

TKermitReceiveFromHP::TKermitReceiveFromHP(SerialLine &port, UserDialogs &dialogs, QWidget *parent)
    : LinkDialog(port, dialogs, parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      m_port(port),
      m_dialogs(dialogs)
{
    setObjectName(QStringLiteral("KermitReceiveFromHP"));
    setWindowTitle(LinkTexts::receiveTitle());
    setFixedSize(ClientWidth, ClientHeight);

    makeStatusLine(ClientWidth, Label1, StatusLabel);
    FilesLabel = new QLabel(this);
    FilesLabel->setObjectName(QStringLiteral("FilesLabel"));
    FilesLabel->setGeometry(16, 40, ClientWidth - 32, 20);

    AbortButton = makeButton(this, "AbortButton", LinkTexts::abort(), buttonPlace(127), true,
                             QStyle::SP_BrowserStop);
    CloseButton = makeButton(this, "CloseButton", LinkTexts::close(), buttonPlace(239), true,
                             QStyle::SP_DialogCloseButton);
    closeOnlyBy(CloseButton);

    TickTimer = new QTimer(this);
    TickTimer->setObjectName(QStringLiteral("TickTimer"));
    TickTimer->setInterval(TickMilliseconds);
    TickTimer->setTimerType(Qt::PreciseTimer);

    connect(AbortButton, &QPushButton::clicked, this, &TKermitReceiveFromHP::AbortButtonClick);
    connect(CloseButton, &QPushButton::clicked, this, &TKermitReceiveFromHP::reject);
    connect(TickTimer, &QTimer::timeout, this, &TKermitReceiveFromHP::TimerProc);
}

void TKermitReceiveFromHP::setBlockCheck(int check)
{
    KermitOptions options = m_session.options();
    options.checkType = check;
    m_session.setOptions(options);
}

QList<KermitFile> TKermitReceiveFromHP::takeReceived()
{
    return std::exchange(m_files, {});
}

void TKermitReceiveFromHP::AbortButtonClick()
{
    if (m_session.running())
        m_session.cancel();
}

void TKermitReceiveFromHP::TimerProc()
{
    m_session.tick();
    runSteps();
    StatusLabel->present();
}

void TKermitReceiveFromHP::FormShow()
{
    m_session.reset();
    m_files.clear();
    FilesLabel->clear();
    StatusLabel->setText(QString());
    AbortButton->setEnabled(false);
}

void TKermitReceiveFromHP::FormActivate()
{
    m_bytesConnection = connect(&m_port, &SerialLine::bytesArrived, this,
                                &TKermitReceiveFromHP::runSteps);
    m_lostConnection = connect(
        &m_port, &SerialLine::lineLost, this,
        [this] {
            if (isActive() && m_session.running())
                m_session.lineLost();
        },
        Qt::QueuedConnection);
    StatusLabel->setText(LinkTexts::waitingForSender());
    setRunning(true);
    m_session.startReceive();
    m_step.queue();
}

void TKermitReceiveFromHP::FormDeactivate()
{
    disconnect(m_bytesConnection);
    disconnect(m_lostConnection);
    if (m_session.running())
        m_session.cancel();
    setRunning(false);
}

void TKermitReceiveFromHP::runSteps()
{
    if (isActive() && m_session.running() && m_session.pollLine())
        m_step.queue();
}

void TKermitReceiveFromHP::setRunning(bool running)
{
    AbortButton->setEnabled(running);
    // While waiting for the calculator's first packet, Close (and Esc)
    // stay open: nothing has come that could be lost.
    CloseButton->setEnabled(!running || m_session.state() == KermitState::ReceiveInit
                            || m_session.state() == KermitState::Idle);
    StatusLabel->setPaintHeld(running);
    if (running)
        TickTimer->start();
    else
        TickTimer->stop();
}

void TKermitReceiveFromHP::writeBytes(const QByteArray &bytes)
{
    if (m_port.isOpen())
        m_port.WriteComm(bytes.constData(), int(bytes.size()));
}

int TKermitReceiveFromHP::readBytes(char *buffer, int maxBytes)
{
    return m_port.isOpen() ? m_port.ReadComm(buffer, maxBytes) : 0;
}

void TKermitReceiveFromHP::progress(quint32 packets, qint64 bytes)
{
    // Something has come: the transfer now ends by Abort or by itself.
    if (packets > 0)
        CloseButton->setEnabled(false);
    StatusLabel->setText(LinkTexts::packetsSoFar(packets, bytes));
}

void TKermitReceiveFromHP::fileReceived(const KermitFile &file)
{
    m_files << file;
    FilesLabel->setText(LinkTexts::kermitFilesSoFar(int(m_files.size()), QString::fromLatin1(file.name)));
}

void TKermitReceiveFromHP::transferEnded(const TransferOutcome &outcome)
{
    const QString text = outcome.result == TransferResult::Success
        ? LinkTexts::success(outcome.charactersPerSecond)
        : kermitFailureText(m_session.state(), m_session.peerErrorText());
    StatusLabel->setText(text);
    setRunning(false);
    StatusLabel->present();
    m_dialogs.beep(outcome.result == TransferResult::Success ? BeepKind::Plain : BeepKind::Exclamation);
    CloseButton->setFocus();
}
