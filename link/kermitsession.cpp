// SPDX-License-Identifier: MIT
#include "kermitsession.h"

#include "linktexts.h"

#include <QtGlobal>

#include <algorithm>

namespace {

constexpr char OurQctl = '#';
constexpr char OurQbin = '&';
constexpr char OurRept = '~';

// A field of a send-init, or 0 when the peer left it out.
char initField(const QByteArray &data, int index)
{
    return index < data.size() ? data.at(index) : '\0';
}

} // namespace

KermitSession::KermitSession(XModemLine &line, KermitReport &report, const KermitOptions &options)
    : m_line(line), m_report(report), m_options(options)
{
}

void KermitSession::reset()
{
    m_state = KermitState::Idle;
    m_reader.reset();
    m_peerMaxl = 80;
    m_peerSeconds = KermitDefaultSeconds;
    m_peerNpad = 0;
    m_peerPadc = '\0';
    m_peerEol = '\r';
    m_sendQuoting = KermitQuoting{};
    m_receiveQuoting = KermitQuoting{};
    m_check = 1;
    m_sendCheck = 1;
    m_receiveCheck = 1;
    m_stripParity = m_options.eightBitPrefix;
    m_files.clear();
    m_fileIndex = 0;
    m_filePos = 0;
    m_discardFile = false;
    m_discardAll = false;
    m_refused = false;
    m_lastSent.clear();
    m_pendingBytes = 0;
    m_seq = 0;
    m_tries = 0;
    m_waitTicks = 0;
    m_lastAck.clear();
    m_incoming = KermitFile{};
    m_waitingForUser = false;
    m_packets = 0;
    m_bytes = 0;
    m_elapsedTicks = 0;
    m_timing = false;
    m_peerError.clear();
}

void KermitSession::begin(Role role)
{
    reset();
    m_role = role;
    m_report.transferStarted();
}

void KermitSession::startSend(const QList<KermitFile> &files)
{
    begin(Role::Sender);
    m_files = files;
    m_state = KermitState::SendInit;
    m_timing = true;
    sendNext('S', initData());
}

void KermitSession::startReceive()
{
    begin(Role::Receiver);
    m_state = KermitState::ReceiveInit;
    m_waitingForUser = true;
    // No NAK yet: a sender starts with its send-init of its own accord, and
    // a NAK that waits in its buffer until then makes it send the send-init
    // twice; each copy is answered, and a sender that resends on an old ACK
    // then sends every packet twice. The first NAK follows a time-out.
}

void KermitSession::startGet(const QByteArray &name)
{
    begin(Role::Client);
    m_state = KermitState::ServerCommand;
    m_timing = true;
    // The server answers with its own send-init, as a sender.
    sendNext('R', encodeAll(name, m_sendQuoting));
}

void KermitSession::startGeneric(const QByteArray &command)
{
    begin(Role::Client);
    m_state = KermitState::ServerCommand;
    m_timing = true;
    sendNext('G', encodeAll(command, m_sendQuoting));
}

void KermitSession::startHost(const QByteArray &command)
{
    begin(Role::Client);
    m_state = KermitState::ServerCommand;
    m_timing = true;
    sendNext('C', encodeAll(command, m_sendQuoting));
}

bool KermitSession::running() const
{
    switch (m_state) {
    case KermitState::SendInit:
    case KermitState::SendFile:
    case KermitState::SendData:
    case KermitState::SendEof:
    case KermitState::SendBreak:
    case KermitState::ReceiveInit:
    case KermitState::ReceiveFile:
    case KermitState::ReceiveData:
    case KermitState::ServerCommand:
        return true;
    default:
        return false;
    }
}

void KermitSession::receive(QByteArrayView bytes)
{
    // A receiver that has answered the end of the transfer stays around
    // for a repeat of it: its last ACK may have been lost.
    const bool lingering = m_state == KermitState::Completed && m_role == Role::Receiver;
    if (!running() && !lingering)
        return;
    for (char byte : bytes) {
        if (std::optional<KermitFrame> frame = m_reader.take(byte)) {
            takeFrame(*frame);
            if (!running() && !(m_state == KermitState::Completed && m_role == Role::Receiver))
                return;
        }
    }
}

bool KermitSession::pollLine(int maxBytes)
{
    for (int i = 0; i < maxBytes; ++i) {
        if (!running())
            return false;
        char byte = 0;
        if (m_line.readBytes(&byte, 1) != 1)
            return false;
        receive(QByteArrayView(&byte, 1));
    }
    return true;
}

void KermitSession::tick()
{
    if (!running())
        return;
    if (m_timing)
        ++m_elapsedTicks;
    if (++m_waitTicks < timeoutTicks())
        return;
    m_waitTicks = 0;
    // Whatever was on its way is not coming any more.
    m_reader.reset();
    if (m_waitingForUser)
        nak(0);
    else
        retryOrGiveUp(true);
}

void KermitSession::cancel()
{
    if (running())
        fail(KermitState::Cancelled, QByteArrayLiteral("Cancelled by the user"));
}

void KermitSession::lineLost()
{
    if (running())
        end(KermitState::LineLost);
}

TransferOutcome KermitSession::outcome() const
{
    TransferOutcome outcome;
    switch (m_state) {
    case KermitState::Completed: {
        outcome.result = TransferResult::Success;
        const qint64 milliseconds = qint64(qMax<quint32>(m_elapsedTicks, 1)) * TickMilliseconds;
        outcome.charactersPerSecond = int((m_bytes * 1000 + milliseconds / 2) / milliseconds);
        break;
    }
    case KermitState::TimedOut:
        outcome.result = TransferResult::TimedOut;
        break;
    case KermitState::TooManyErrors:
    case KermitState::ProtocolError:
    case KermitState::Refused:
        outcome.result = TransferResult::BadResponse;
        break;
    case KermitState::TooLarge:
        outcome.result = TransferResult::TooLarge;
        break;
    case KermitState::LineLost:
        outcome.result = TransferResult::LineLost;
        break;
    default:
        outcome.result = TransferResult::Aborted;
        break;
    }
    return outcome;
}

void KermitSession::takeFrame(const KermitFrame &frame)
{
    const bool initPhase = m_state == KermitState::SendInit || m_state == KermitState::ReceiveInit
        || m_state == KermitState::ServerCommand;
    std::optional<KermitPacket> packet = frame.verify(m_receiveCheck, m_stripParity);
    // A peer on a line with parity sets the 8th bit of its characters
    // before it can ask for the 8th-bit prefix.
    if (!packet && initPhase && !m_stripParity && frame.hasEighthBits())
        packet = frame.verify(m_receiveCheck, true);
    // A send-init always comes with the single-character check: the
    // sender repeats it when our answer to it was lost.
    if (!packet && m_receiveCheck != 1) {
        std::optional<KermitPacket> init = frame.verify(1, m_stripParity);
        if (init && init->type == 'S')
            packet = init;
    }
    if (!packet) {
        damaged();
        return;
    }
    if (packet->type == 'E' && running()) {
        const std::optional<QByteArray> text = decodeData(packet->data, m_receiveQuoting);
        m_peerError = QString::fromLatin1(text ? *text : packet->data);
        end(KermitState::PeerError);
        return;
    }
    if (m_state == KermitState::Completed) {
        if (packet->type == 'B' && packet->seq == ((m_seq - 1) & 63) && !m_lastAck.isEmpty())
            m_line.writeBytes(m_lastAck);
        return;
    }
    switch (m_role) {
    case Role::Sender:
        senderTakes(*packet);
        break;
    case Role::Receiver:
        receiverTakes(*packet);
        break;
    case Role::Client:
        clientTakes(*packet);
        break;
    }
}

void KermitSession::senderTakes(const KermitPacket &packet)
{
    if (m_state == KermitState::SendInit) {
        // The answer to the send-init must carry the receiver's parameters:
        // a NAK, even one for the next packet, only asks for it again.
        if (packet.type == 'Y' && packet.seq == 0) {
            takePeerInit(packet.data, false);
            ++m_packets;
            advance();
            sendNextFileOrBreak();
        } else if (packet.type == 'N') {
            retryOrGiveUp(false);
        }
        return;
    }
    // A NAK for the next packet means the receiver has this one and missed
    // our next: it counts as an ACK.
    const bool acked = (packet.type == 'Y' && packet.seq == m_seq)
        || (packet.type == 'N' && packet.seq == ((m_seq + 1) & 63));
    if (!acked) {
        // A NAK for this packet asks for it again; an ACK of an earlier one
        // is a repeat and means nothing now.
        if (packet.type == 'N' && packet.seq == m_seq)
            retryOrGiveUp(false);
        return;
    }
    ++m_packets;
    advance();
    switch (m_state) {
    case KermitState::SendFile:
        m_report.fileStarted(m_files.at(m_fileIndex).name);
        m_report.progress(m_packets, m_bytes);
        sendDataOrEof();
        break;
    case KermitState::SendData:
        m_bytes += m_pendingBytes;
        m_pendingBytes = 0;
        // The receiver may ask in its ACK to skip the rest of the file
        // (X) or of the whole batch (Z).
        if (packet.type == 'Y' && packet.data.startsWith('X'))
            m_discardFile = true;
        else if (packet.type == 'Y' && packet.data.startsWith('Z'))
            m_discardAll = true;
        m_refused = m_refused || m_discardFile || m_discardAll;
        m_report.progress(m_packets, m_bytes);
        sendDataOrEof();
        break;
    case KermitState::SendEof:
        ++m_fileIndex;
        m_report.progress(m_packets, m_bytes);
        sendNextFileOrBreak();
        break;
    case KermitState::SendBreak:
        m_report.progress(m_packets, m_bytes);
        // The session ended in order, but what the receiver skipped did
        // not arrive: that is no success.
        end(m_refused ? KermitState::Refused : KermitState::Completed);
        break;
    default:
        break;
    }
}

void KermitSession::receiverTakes(const KermitPacket &packet)
{
    if (m_state == KermitState::ReceiveInit) {
        // Anything but a send-init is left over from an earlier exchange.
        if (packet.type == 'S' && packet.seq == 0)
            takeServerInit(packet);
        return;
    }
    if (packet.seq != m_seq) {
        if (packet.seq == ((m_seq - 1) & 63) && !m_lastAck.isEmpty()) {
            // The sender missed our answer and sent the packet again.
            m_line.writeBytes(m_lastAck);
            m_waitTicks = 0;
        } else {
            retryOrGiveUp(false);
        }
        return;
    }
    if (m_state == KermitState::ReceiveFile) {
        if (packet.type == 'F' || packet.type == 'X') {
            const std::optional<QByteArray> name = decodeData(packet.data, m_receiveQuoting);
            if (!name) {
                damaged();
                return;
            }
            m_incoming = KermitFile{*name, QByteArray(), packet.type == 'X'};
            ack(m_seq);
            m_state = KermitState::ReceiveData;
            m_report.fileStarted(*name);
        } else if (packet.type == 'B') {
            ack(m_seq);
            ++m_packets;
            advance();
            m_report.progress(m_packets, m_bytes);
            end(KermitState::Completed);
            return;
        } else {
            fail(KermitState::ProtocolError, QByteArrayLiteral("Unexpected packet"));
            return;
        }
    } else if (packet.type == 'A') {
        // Attributes (size, date, type) are not needed to keep the file.
        ack(m_seq);
    } else if (packet.type == 'D') {
        takeFileData(packet);
        if (!running())
            return;
    } else if (packet.type == 'Z') {
        ack(m_seq);
        m_state = KermitState::ReceiveFile;
        // "D" in the end-of-file packet tells us to throw the file away.
        if (!packet.data.startsWith('D'))
            m_report.fileReceived(m_incoming);
        m_incoming = KermitFile{};
    } else {
        fail(KermitState::ProtocolError, QByteArrayLiteral("Unexpected packet"));
        return;
    }
    ++m_packets;
    advance();
    m_report.progress(m_packets, m_bytes);
}

void KermitSession::takeFileData(const KermitPacket &packet)
{
    const std::optional<QByteArray> bytes = decodeData(packet.data, m_receiveQuoting);
    if (!bytes) {
        damaged();
        return;
    }
    if (m_incoming.data.size() + bytes->size() > KermitFileLimitBytes) {
        m_incoming = KermitFile{};
        fail(KermitState::TooLarge, QByteArrayLiteral("File too large"));
        return;
    }
    m_incoming.data += *bytes;
    m_bytes += bytes->size();
    ack(m_seq);
}

void KermitSession::clientTakes(const KermitPacket &packet)
{
    if (packet.seq != 0)
        return;
    if (packet.type == 'S') {
        // The server becomes the sender: of the file asked for, or of the
        // text of its reply.
        m_role = Role::Receiver;
        takeServerInit(packet);
    } else if (packet.type == 'Y') {
        // A short reply comes in the ACK itself (a finish has none).
        ++m_packets;
        if (!packet.data.isEmpty()) {
            const std::optional<QByteArray> text = decodeData(packet.data, m_receiveQuoting);
            m_report.fileReceived(KermitFile{QByteArray(), text ? *text : packet.data, true});
        }
        end(KermitState::Completed);
    } else if (packet.type == 'N') {
        // The server did not get the command; an idle server's NAK also
        // lands here, and the command goes again either way.
        retryOrGiveUp(false);
    }
}

void KermitSession::takeServerInit(const KermitPacket &packet)
{
    m_waitingForUser = false;
    m_timing = true;
    m_tries = 0;
    takePeerInit(packet.data, true);
    ++m_packets;
    advance();
    m_state = KermitState::ReceiveFile;
    m_report.progress(m_packets, m_bytes);
}

void KermitSession::damaged()
{
    if (m_state == KermitState::Completed)
        return;
    if (m_waitingForUser)
        nak(0);
    else
        retryOrGiveUp(false);
}

void KermitSession::retryOrGiveUp(bool timedOut)
{
    if (m_tries >= KermitTries) {
        fail(timedOut ? KermitState::TimedOut : KermitState::TooManyErrors,
             timedOut ? QByteArrayLiteral("Timed out") : QByteArrayLiteral("Too many retries"));
        return;
    }
    if (m_role == Role::Receiver)
        nak(m_seq);
    else
        resend();
}

QByteArray KermitSession::initData() const
{
    QByteArray data;
    data += tochar(std::clamp(m_options.maxPacketLength, 20, KermitMaxLength));
    data += tochar(std::clamp(m_options.timeoutSeconds, 1, KermitLongestSeconds));
    data += tochar(0);    // no padding
    data += ctl('\0');    // pad character
    data += tochar('\r'); // end of line
    data += OurQctl;
    data += m_options.eightBitPrefix ? OurQbin : 'Y';
    data += char('0' + std::clamp(m_options.checkType, 1, 3));
    data += m_options.repeatCounts ? OurRept : ' ';
    return data;
}

void KermitSession::takePeerInit(const QByteArray &data, bool answering)
{
    const char maxl = initField(data, 0);
    m_peerMaxl = maxl ? unchar(maxl) : 80;
    if (m_peerMaxl < 10)
        m_peerMaxl = 80;
    m_peerMaxl = qMin(m_peerMaxl, KermitMaxLength);
    const char time = initField(data, 1);
    m_peerSeconds = time ? unchar(time) : KermitDefaultSeconds;
    if (m_peerSeconds <= 0)
        m_peerSeconds = KermitDefaultSeconds;
    m_peerSeconds = qMin(m_peerSeconds, KermitLongestSeconds);
    const char npad = initField(data, 2);
    m_peerNpad = npad ? std::clamp(unchar(npad), 0, KermitMaxLength) : 0;
    const char padc = initField(data, 3);
    m_peerPadc = padc ? ctl(padc) : '\0';
    const char eol = initField(data, 4);
    m_peerEol = eol && unchar(eol) >= 0 && unchar(eol) < 32 ? char(unchar(eol)) : '\r';
    const char qctl = initField(data, 5);
    m_receiveQuoting.qctl = qctl && isPrefixCharacter(qctl) ? qctl : '#';
    m_sendQuoting.qctl = OurQctl;

    const char peerQbin = initField(data, 6);
    const char peerCheck = initField(data, 7);
    const char peerRept = initField(data, 8);
    char qbin = 0;
    char answerQbin = 'N';
    int check = 1;
    char rept = 0;
    if (answering) {
        if (isPrefixCharacter(peerQbin) && peerQbin != m_receiveQuoting.qctl && peerQbin != OurQctl) {
            qbin = peerQbin;
            answerQbin = 'Y';
        } else if (peerQbin == 'Y' && m_options.eightBitPrefix) {
            qbin = OurQbin;
            answerQbin = OurQbin;
        }
        check = peerCheck >= '1' && peerCheck <= '3' ? peerCheck - '0' : 1;
        if (m_options.repeatCounts && isPrefixCharacter(peerRept) && peerRept != qbin
            && peerRept != m_receiveQuoting.qctl && peerRept != OurQctl)
            rept = peerRept;
    } else {
        if (m_options.eightBitPrefix && (peerQbin == 'Y' || peerQbin == OurQbin))
            qbin = OurQbin;
        else if (!m_options.eightBitPrefix && isPrefixCharacter(peerQbin) && peerQbin != OurQctl
                 && peerQbin != m_receiveQuoting.qctl)
            qbin = peerQbin;
        const int ours = std::clamp(m_options.checkType, 1, 3);
        check = peerCheck == char('0' + ours) ? ours : 1;
        if (m_options.repeatCounts && peerRept == OurRept)
            rept = OurRept;
    }
    m_sendQuoting.qbin = qbin;
    m_receiveQuoting.qbin = qbin;
    m_sendQuoting.rept = rept;
    m_receiveQuoting.rept = rept;
    // With the 8th-bit prefix in use every character of a packet is 7-bit;
    // an 8th bit that arrives is the parity of the peer's line.
    m_stripParity = m_options.eightBitPrefix || qbin != 0;
    m_check = check;

    if (answering) {
        QByteArray answer;
        answer += tochar(std::clamp(m_options.maxPacketLength, 20, KermitMaxLength));
        answer += tochar(std::clamp(m_options.timeoutSeconds, 1, KermitLongestSeconds));
        answer += tochar(0);
        answer += ctl('\0');
        answer += tochar('\r');
        answer += OurQctl;
        answer += answerQbin;
        answer += char('0' + check);
        answer += rept ? rept : ' ';
        // The answer to a send-init goes with the single-character check.
        ack(0, answer);
    }
    m_sendCheck = check;
    m_receiveCheck = check;
}

void KermitSession::sendPacket(char type, int seq, const QByteArray &data, int check)
{
    KermitPacket packet;
    packet.type = type;
    packet.seq = seq;
    packet.data = data;
    m_line.writeBytes(encodePacket(packet, check, m_peerEol, m_peerNpad, m_peerPadc));
}

void KermitSession::sendNext(char type, const QByteArray &data)
{
    KermitPacket packet;
    packet.type = type;
    packet.seq = m_seq;
    packet.data = data;
    m_lastSent = encodePacket(packet, m_sendCheck, m_peerEol, m_peerNpad, m_peerPadc);
    m_line.writeBytes(m_lastSent);
    m_tries = 1;
    m_waitTicks = 0;
}

void KermitSession::resend()
{
    m_line.writeBytes(m_lastSent);
    ++m_tries;
    m_waitTicks = 0;
}

void KermitSession::nak(int seq)
{
    if (!m_waitingForUser)
        ++m_tries;
    sendPacket('N', seq, QByteArray(), m_sendCheck);
    m_waitTicks = 0;
}

void KermitSession::ack(int seq, const QByteArray &data)
{
    KermitPacket packet;
    packet.type = 'Y';
    packet.seq = seq;
    packet.data = data;
    m_lastAck = encodePacket(packet, m_sendCheck, m_peerEol, m_peerNpad, m_peerPadc);
    m_line.writeBytes(m_lastAck);
    // The ACK asks for the next packet: the first try for it.
    m_tries = 1;
    m_waitTicks = 0;
}

void KermitSession::sendNextFileOrBreak()
{
    if (m_discardAll || m_fileIndex >= m_files.size()) {
        m_state = KermitState::SendBreak;
        sendNext('B', QByteArray());
        return;
    }
    m_state = KermitState::SendFile;
    m_filePos = 0;
    m_discardFile = false;
    const int room = m_peerMaxl - 2 - checkLength(m_check);
    qsizetype taken = 0;
    sendNext('F', encodeData(m_files.at(m_fileIndex).name, m_sendQuoting, room, taken));
}

void KermitSession::sendDataOrEof()
{
    const QByteArray &data = m_files.at(m_fileIndex).data;
    if (m_discardFile || m_discardAll) {
        m_state = KermitState::SendEof;
        sendNext('Z', QByteArrayLiteral("D"));
    } else if (m_filePos < data.size()) {
        const int room = m_peerMaxl - 2 - checkLength(m_check);
        qsizetype taken = 0;
        const QByteArray encoded = encodeData(QByteArrayView(data).sliced(m_filePos), m_sendQuoting,
                                              room, taken);
        m_filePos += taken;
        m_pendingBytes = taken;
        m_state = KermitState::SendData;
        sendNext('D', encoded);
    } else {
        m_state = KermitState::SendEof;
        sendNext('Z', QByteArray());
    }
}

void KermitSession::advance()
{
    m_seq = (m_seq + 1) & 63;
}

void KermitSession::fail(KermitState endState, const QByteArray &text)
{
    const int room = m_peerMaxl - 2 - checkLength(m_sendCheck);
    qsizetype taken = 0;
    sendPacket('E', m_seq, encodeData(text, m_sendQuoting, room, taken), m_sendCheck);
    end(endState);
}

void KermitSession::end(KermitState endState)
{
    m_state = endState;
    m_reader.reset();
    if (endState != KermitState::Completed)
        m_incoming = KermitFile{};
    m_report.transferEnded(outcome());
}

int KermitSession::timeoutTicks() const
{
    const int seconds = m_waitingForUser ? KermitDefaultSeconds : m_peerSeconds;
    return (seconds * 1000 + TickMilliseconds - 1) / TickMilliseconds;
}

QString kermitFailureText(KermitState state, const QString &peerErrorText)
{
    switch (state) {
    case KermitState::TimedOut:
        return LinkTexts::kermitTimedOut();
    case KermitState::TooManyErrors:
        return LinkTexts::tooManyBadPackets();
    case KermitState::ProtocolError:
        return LinkTexts::unexpectedPacket();
    case KermitState::PeerError:
        return LinkTexts::calculatorSays(peerErrorText);
    case KermitState::TooLarge:
        return LinkTexts::tooLarge();
    case KermitState::LineLost:
        return LinkTexts::lineLost();
    case KermitState::Refused:
        return LinkTexts::kermitRefused();
    default:
        return LinkTexts::aborted();
    }
}

QString safeFileName(QByteArrayView calculatorName, bool *changed)
{
    QString name;
    bool mapped = false;
    for (char c : calculatorName) {
        const bool keep = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')
            || c == '.' || c == '_' || c == '-' || c == '+';
        name += keep ? QChar(QLatin1Char(c)) : QChar(u'_');
        mapped = mapped || !keep;
    }
    if (name.isEmpty()) {
        name = QStringLiteral("NONAME");
        mapped = true;
    } else if (name.startsWith(u'.')) {
        name.prepend(u'_');
        mapped = true;
    }
    if (changed)
        *changed = mapped;
    return name;
}
