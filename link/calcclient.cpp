// SPDX-License-Identifier: MIT
#include "calcclient.h"

#include "serialline.h"

CalcClient::CalcClient(SerialLine &line, QObject *parent) : QObject(parent), m_line(line)
{
    m_tick.setInterval(150);
    m_tick.setTimerType(Qt::PreciseTimer);
    connect(&m_tick, &QTimer::timeout, this, [this] {
        if (m_running) {
            m_session.tick();
            run();
        } else if (m_pause > 0 && --m_pause == 0) {
            startNext();
        }
    });
    connect(&m_line, &SerialLine::bytesArrived, this, [this] {
        if (m_running)
            run();
    });
    connect(&m_line, &SerialLine::lineLost, this, [this] {
        if (!m_running)
            return;
        m_session.lineLost();
        run();
    });
}

CalcClient::~CalcClient()
{
    if (m_line.isOpen())
        static_cast<void>(m_line.CloseComPort());
}

void CalcClient::refresh()
{
    queue({{Step::Kind::Directory, {}, {}}});
}

void CalcClient::get(const QByteArray &name)
{
    queue({{Step::Kind::Get, name, {}}});
}

void CalcClient::send(const QList<KermitFile> &files)
{
    queue({{Step::Kind::Send, {}, files}, {Step::Kind::Directory, {}, {}}});
}

void CalcClient::host(const QByteArray &command)
{
    queue({{Step::Kind::Host, command, {}}});
}

void CalcClient::enter(const QByteArray &directory)
{
    // The calculator evaluates a directory's name by making it current.
    queue({{Step::Kind::Host, directory, {}, true}, {Step::Kind::Directory, {}, {}}});
}

void CalcClient::up()
{
    queue({{Step::Kind::Host, QByteArrayLiteral("UPDIR"), {}, true}, {Step::Kind::Directory, {}, {}}});
}

void CalcClient::finish()
{
    queue({{Step::Kind::Finish, QByteArrayLiteral("F"), {}}});
}

void CalcClient::cancel()
{
    m_steps.clear();
    if (m_running) {
        m_session.cancel();
        run();
    } else if (m_busy) {
        stop(QString());
    }
}

void CalcClient::queue(const QList<Step> &steps)
{
    m_steps += steps;
    if (m_busy)
        return;
    setBusy(true);
    const Status opened = m_line.InitComPort();
    if (!opened.isOk()) {
        const QString reason = opened.errorReason();
        stop(QStringLiteral("Cannot open %1: %2")
                 .arg(m_line.lastDevice(), reason.isEmpty() ? opened.errorText() : reason));
        return;
    }
    m_tick.start();
    // A command right after the last one still owes the calculator its pause.
    const qint64 pauseMs = qint64(PauseTicks) * m_tick.interval();
    if (m_sinceLast.isValid() && m_sinceLast.elapsed() < pauseMs) {
        m_pause = int((pauseMs - m_sinceLast.elapsed()) / m_tick.interval()) + 1;
        return;
    }
    startNext();
}

void CalcClient::startNext()
{
    if (m_steps.isEmpty()) {
        stop(QString());
        return;
    }
    m_current = m_steps.takeFirst();
    m_arrived.clear();
    m_running = true;
    switch (m_current.kind) {
    case Step::Kind::Directory:
        emit statusChanged(QStringLiteral("Reading the directory..."));
        m_session.startGeneric(QByteArrayLiteral("D"));
        break;
    case Step::Kind::Get:
        emit statusChanged(QStringLiteral("Getting %1...").arg(QString::fromLatin1(m_current.text)));
        m_session.startGet(m_current.text);
        break;
    case Step::Kind::Send:
        emit statusChanged(
            QStringLiteral("Sending %1...").arg(QString::fromLatin1(m_current.files.value(0).name)));
        m_session.startSend(m_current.files);
        break;
    case Step::Kind::Host:
        emit statusChanged(QStringLiteral("Running %1...").arg(QString::fromLatin1(m_current.text)));
        m_session.startHost(m_current.text);
        break;
    case Step::Kind::Finish:
        emit statusChanged(QStringLiteral("Finishing the server..."));
        m_session.startGeneric(m_current.text);
        break;
    }
    run();
}

void CalcClient::run()
{
    while (m_running && m_session.pollLine()) {
    }
    if (m_running && m_session.finished())
        stepEnded();
}

void CalcClient::stepEnded()
{
    m_running = false;
    m_sinceLast.start();
    const KermitState state = m_session.state();
    if (state != KermitState::Completed) {
        m_steps.clear();
        stop(state == KermitState::Cancelled ? QStringLiteral("Cancelled")
                                             : kermitFailureText(state, m_session.peerErrorText()));
        return;
    }
    QByteArray reply;
    for (const KermitFile &file : std::as_const(m_arrived)) {
        if (file.reply)
            reply += file.data;
    }
    switch (m_current.kind) {
    case Step::Kind::Directory:
        emit rawListing(reply);
        emit listed(parseDirectoryReply(reply));
        break;
    case Step::Kind::Get: {
        bool any = false;
        for (const KermitFile &file : std::as_const(m_arrived)) {
            if (!file.reply) {
                emit received(file);
                any = true;
            }
        }
        if (!any) {
            m_steps.clear();
            stop(QStringLiteral("The calculator sent nothing for %1")
                     .arg(QString::fromLatin1(m_current.text)));
            return;
        }
        break;
    }
    case Step::Kind::Send:
        break;
    case Step::Kind::Host:
        if (!m_current.quiet)
            emit replied(reply);
        break;
    case Step::Kind::Finish:
        m_steps.clear();
        emit serverFinished();
        break;
    }
    if (m_steps.isEmpty()) {
        stop(QString());
        return;
    }
    m_pause = PauseTicks;
}

void CalcClient::stop(const QString &failure)
{
    m_tick.stop();
    m_running = false;
    m_pause = 0;
    m_steps.clear();
    if (m_line.isOpen())
        static_cast<void>(m_line.CloseComPort());
    // The failure is told before the client counts as idle, so that whoever
    // waits for the end knows how it went.
    if (failure.isEmpty()) {
        emit statusChanged(QStringLiteral("Ready"));
    } else {
        emit statusChanged(failure);
        emit failed(failure);
    }
    setBusy(false);
}

void CalcClient::setBusy(bool busy)
{
    if (busy == m_busy)
        return;
    m_busy = busy;
    emit busyChanged(busy);
}

void CalcClient::writeBytes(const QByteArray &bytes)
{
    m_line.WriteComm(bytes.constData(), int(bytes.size()));
}

int CalcClient::readBytes(char *buffer, int maxBytes)
{
    return m_line.ReadComm(buffer, maxBytes);
}

void CalcClient::fileReceived(const KermitFile &file)
{
    m_arrived.append(file);
}
