// SPDX-License-Identifier: MIT
#include "sendhp.h"

#include "formbutton.h"
#include "gauge.h"
#include "linktexts.h"
#include "serialline.h"
#include "statustext.h"
#include "transferimage.h"
#include "userdialogs.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTimer>

namespace {

constexpr int ClientWidth = 344;
constexpr int ClientHeight = 117;

} // namespace

TSendToHP::TSendToHP(SerialLine &port, UserDialogs &dialogs, const QString &transferFolder,
                     QWidget *parent)
    : LinkDialog(port, dialogs, parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      m_port(port),
      m_dialogs(dialogs),
      m_transferFolder(transferFolder)
{
    setObjectName(QStringLiteral("SendToHP"));
    setWindowTitle(LinkTexts::sendTitle());
    setFixedSize(ClientWidth, ClientHeight);

    CloseButton = makeButton(this, "CloseButton", LinkTexts::close(), buttonPlace(239), true,
                             QStyle::SP_DialogCloseButton);
    // Closing is refused while a transfer runs (Close is disabled then).
    closeOnlyBy(CloseButton);
    BaudRateTimer = new QTimer(this);
    BaudRateTimer->setObjectName(QStringLiteral("BaudRateTimer"));
    BaudRateTimer->setInterval(TickMilliseconds);
    BaudRateTimer->setTimerType(Qt::PreciseTimer);
    SendButton = makeButton(this, "SendButton", LinkTexts::send(), buttonPlace(16), true,
                            QStyle::SP_ArrowRight);
    AbortButton = makeButton(this, "AbortButton", LinkTexts::abort(), buttonPlace(127), true,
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
    m_sender.start();
    m_step.queue();
}

void TSendToHP::AbortButtonClick()
{
    m_sender.abort();
}

void TSendToHP::CloseButtonClick()
{
    reject();
}

void TSendToHP::TimerProc()
{
    m_sender.tick();
    runSteps();
    presentProgress();
}

void TSendToHP::FormShow()
{
    // Nothing of an earlier showing counts, also when the port fails now.
    m_sender.reset();
}

void TSendToHP::FormActivate()
{
    StatusLabel->setText(QString());
    const TransferImage image = readTransferImage(m_transferFolder);
    m_sender.setImage(image);
    m_view.lineOpened();
    Gauge1->setMaximum(int(image.BlockCount));
    m_bytesConnection = connect(&m_port, &SerialLine::bytesArrived, this, &TSendToHP::runSteps);
    // The loss can be noticed inside a write, in the middle of a step; the
    // transfer is ended after that step.
    m_lostConnection = connect(
        &m_port, &SerialLine::lineLost, this,
        [this] {
            if (!isActive())
                return;
            if (m_sender.running())
                m_sender.lineLost();
            else
                m_view.lineLostWhileIdle();
        },
        Qt::QueuedConnection);
}

void TSendToHP::FormDeactivate()
{
    disconnect(m_bytesConnection);
    disconnect(m_lostConnection);
    m_sender.releaseImage();
}

void TSendToHP::runSteps()
{
    // Each step follows the one before at once while they get somewhere, so
    // the block after an ACK goes out without a pass of the event loop. A
    // write ends the run: its answer comes with the next bytes. When bytes
    // are already waiting then (a receiver pouring answers in), the next
    // step is queued, so Abort, the tick and painting get their turn first.
    while (isActive()) {
        m_wrote = false;
        if (!IdleProc())
            return;
        if (m_wrote) {
            if (m_port.bytesWaiting() > 0)
                m_step.queue();
            return;
        }
    }
}

bool TSendToHP::IdleProc()
{
    return m_sender.pollLine();
}

void TSendToHP::showBadResponseBox()
{
    if (m_sender.state() != XModemState::ssBadResponse)
        return;
    presentProgress();
    showWarningBox(m_dialogs, m_pendingWarning, this);
    m_sender.badResponseSeen();
    runSteps();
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

int TSendToHP::readBytes(char *buffer, int maxBytes)
{
    return m_port.ReadComm(buffer, maxBytes);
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

void TSendToHP::showWarningThenResume(const QString &text)
{
    // The box comes up from the event loop, not from inside the sender, which
    // stands still until the user has closed it.
    m_pendingWarning = text;
    m_boxStep.queue();
}

void TSendToHP::beep(BeepKind kind)
{
    m_dialogs.beep(kind);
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
