// SPDX-License-Identifier: MIT
#ifndef TARVIK_KERMITSESSION_H
#define TARVIK_KERMITSESSION_H

#include "kermitpacket.h"
#include "transferoutcome.h"
#include "transferreport.h"
#include "xmodemframe.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

// Kermit sender, receiver and client of a Kermit server, as the calculator
// speaks it. The machine owns no port, timer or window: its caller passes
// the bytes that arrived, one call per tick of 150 ms, and the user's
// Cancel; packets go out on the line, files and progress out through the
// report.

inline constexpr int KermitTries = 10;          // sends of one packet before giving up
inline constexpr int KermitDefaultSeconds = 5;  // time-out before the peer has named its own
inline constexpr int KermitLongestSeconds = 60; // a longer time-out asked for is cut to this
inline constexpr qint64 KermitFileLimitBytes = 1024 * 1024; // one received file at most

// What this end offers in its send-init and uses where it has the choice.
struct KermitOptions
{
    int checkType = 3;                     // block check asked for: 1, 2 or 3
    int maxPacketLength = KermitMaxLength; // longest packet (LEN) taken, 40-94
    int timeoutSeconds = 10;               // how long the peer waits for us
    // Ask for the 8th-bit prefix: for a line with 7 data bits and parity.
    // Without it, the prefix is used only when the peer asks.
    bool eightBitPrefix = false;
    bool repeatCounts = true; // offer the repeat prefix
};

// One file of a transfer, or the text of a server's reply.
struct KermitFile
{
    QByteArray name; // as the calculator names it, byte for byte
    QByteArray data;
    bool reply = false; // a server's answer to show (text header), not a file
};

enum class KermitState : quint8 {
    Idle, // not started
    // Sending.
    SendInit,  // the send-init is out; the peer's parameters are due
    SendFile,  // a file header is out
    SendData,  // data packets
    SendEof,   // the end of a file is out
    SendBreak, // the end of the transfer is out
    // Receiving.
    ReceiveInit, // waiting for the sender's send-init, asking for it every time-out
    ReceiveFile, // the next file header (or the end of the transfer) is due
    ReceiveData, // data packets of a file
    // A client's command is out (get, generic or host command); the server's
    // answer is due.
    ServerCommand,
    // End states.
    Completed,     // the last packet was acknowledged
    Cancelled,     // the user cancelled; an error packet told the peer
    PeerError,     // the peer sent an error packet (its text in peerErrorText)
    TimedOut,      // the peer stayed silent through every try; an error packet was sent
    TooManyErrors, // damaged packets or NAKs through every try; an error packet was sent
    ProtocolError, // a packet that makes no sense here; an error packet was sent
    TooLarge,      // a file grew past KermitFileLimitBytes; nothing of it is kept
    LineLost,      // the line went away
    Refused,       // the receiver asked to skip a file or the rest of the batch
};

// What the machine tells its dialog or command line besides what every
// machine on the line reports. Its progress counts packets exchanged and
// the data bytes carried, all files together.
class KermitReport : public TransferReport
{
public:
    // A file's header was acknowledged (sending) or taken (receiving).
    virtual void fileStarted(const QByteArray &name) = 0;
    // A whole file arrived: its end-of-file packet came and did not say
    // discard. Partial files are never reported.
    virtual void fileReceived(const KermitFile &file) = 0;
};

class KermitSession
{
public:
    KermitSession(XModemLine &line, KermitReport &report, const KermitOptions &options = {});

    // Takes effect at the next start.
    void setOptions(const KermitOptions &options) { m_options = options; }
    const KermitOptions &options() const { return m_options; }

    // Forgets any earlier transfer: Idle.
    void reset();
    // Sends the files, in order, in one session.
    void startSend(const QList<KermitFile> &files);
    // Waits for a sender (the calculator's SEND) and takes every file it sends.
    void startReceive();
    // Client commands to a server. Get asks it to send the named file;
    // generic commands are "D" (directory), "F" (finish), "L" (logout);
    // a host command is text the server evaluates. Files and replies that
    // come back are reported as they are received.
    void startGet(const QByteArray &name);
    void startGeneric(const QByteArray &command);
    void startHost(const QByteArray &command);

    // Bytes from the line, in the order they came.
    void receive(QByteArrayView bytes);
    // Reads what the line has waiting, at most maxBytes, into receive();
    // true when it stopped at maxBytes, so that more may be waiting.
    bool pollLine(int maxBytes = 4096);
    // One tick of 150 ms.
    void tick();
    // The user gives up: an error packet tells the peer.
    void cancel();
    // The line has gone; nothing more is written.
    void lineLost();

    KermitState state() const { return m_state; }
    bool running() const;
    bool finished() const { return !running() && m_state != KermitState::Idle; }
    // The text of the peer's error packet, for PeerError.
    const QString &peerErrorText() const { return m_peerError; }
    quint32 packetCount() const { return m_packets; }
    qint64 byteCount() const { return m_bytes; }
    // What was agreed with the peer, once the send-init was answered.
    int checkType() const { return m_check; }
    int peerMaxLength() const { return m_peerMaxl; }
    const KermitQuoting &sendQuoting() const { return m_sendQuoting; }
    // How the transfer ended, with the speed figure for a success: data
    // bytes a second from the send-init to the end.
    TransferOutcome outcome() const;

private:
    enum class Role : quint8 { Sender, Receiver, Client };

    void begin(Role role);
    void takeFrame(const KermitFrame &frame);
    void senderTakes(const KermitPacket &packet);
    void receiverTakes(const KermitPacket &packet);
    void clientTakes(const KermitPacket &packet);
    void takeServerInit(const KermitPacket &packet);
    void takeFileData(const KermitPacket &packet);
    void damaged();
    void retryOrGiveUp(bool timedOut);

    QByteArray initData() const;
    void takePeerInit(const QByteArray &data, bool answering);
    void sendPacket(char type, int seq, const QByteArray &data, int check);
    void sendNext(char type, const QByteArray &data);
    void resend();
    void nak(int seq);
    void ack(int seq, const QByteArray &data = {});
    void sendNextFileOrBreak();
    void sendDataOrEof();
    void advance();
    void fail(KermitState endState, const QByteArray &text);
    void end(KermitState endState);
    int timeoutTicks() const;

    XModemLine &m_line;
    KermitReport &m_report;
    KermitOptions m_options;

    KermitState m_state = KermitState::Idle;
    Role m_role = Role::Sender;
    KermitFrameReader m_reader;

    // What the peer asked for, and what both agreed.
    int m_peerMaxl = 80;
    int m_peerSeconds = KermitDefaultSeconds;
    int m_peerNpad = 0;
    char m_peerPadc = '\0';
    char m_peerEol = '\r';
    KermitQuoting m_sendQuoting;    // how we encode what we send
    KermitQuoting m_receiveQuoting; // how the peer encodes what it sends
    int m_check = 1;                // block check of the packets after the send-init
    int m_sendCheck = 1;            // block check of the packets we send now
    int m_receiveCheck = 1;         // block check of the packets due now
    bool m_stripParity = false;     // the peer's line has parity: 7-bit characters

    // Sending.
    QList<KermitFile> m_files;
    qsizetype m_fileIndex = 0;
    qsizetype m_filePos = 0;
    bool m_discardFile = false;   // the receiver asked to skip the rest of the file
    bool m_discardAll = false;    // ... or of the whole batch
    bool m_refused = false;       // a file was skipped so: the transfer is no success
    QByteArray m_lastSent;        // the packet now out, as written
    qsizetype m_pendingBytes = 0; // file bytes in the data packet now out
    int m_seq = 0;                // of the packet now out (sending) or due (receiving)
    int m_tries = 0;              // of the packet now out or due
    int m_waitTicks = 0;

    // Receiving.
    QByteArray m_lastAck; // the answer to the last packet taken, for a repeat of it
    KermitFile m_incoming;
    bool m_waitingForUser = false; // no send-init yet: ask without giving up

    quint32 m_packets = 0;
    qint64 m_bytes = 0;
    quint32 m_elapsedTicks = 0;
    bool m_timing = false;
    QString m_peerError;
};

// What a transfer that ended in state says went wrong, as the dialogs and
// the command line word it; the peer's own text for its error packet.
QString kermitFailureText(KermitState state, const QString &peerErrorText);

// A file name for the disk from a name as the calculator carries it. Bytes
// that are letters, digits and . _ - + stay; the others (a slash, control
// and calculator characters, spaces, ...) become '_', a name of only dots
// or starting with one gets a '_' before it, and an empty name is "NONAME".
// changed says whether the name had to be mapped.
QString safeFileName(QByteArrayView calculatorName, bool *changed = nullptr);

#endif
