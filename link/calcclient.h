// SPDX-License-Identifier: MIT
#ifndef TARVIK_CALCCLIENT_H
#define TARVIK_CALCCLIENT_H

#include "calcdirectory.h"
#include "kermitsession.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

class SerialLine;

// A client of the calculator's Kermit server (SERVER on the calculator):
// directory, get, send, host commands and finish, one Kermit transaction
// after the other. The port is opened when a command starts and closed when
// the last queued one has ended, so the line is free between commands.
// The calculator needs a moment between two transactions (it redraws its
// screen and loses what comes meanwhile): the next one waits for it.
class CalcClient : public QObject, private XModemLine, private KermitReport
{
    Q_OBJECT
public:
    // Ticks of 150 ms between two transactions of one command.
    static constexpr int PauseTicks = 6;

    // The line must outlive the client: a client that goes while a command
    // is under way closes it.
    explicit CalcClient(SerialLine &line, QObject *parent = nullptr);
    ~CalcClient() override;

    void setOptions(const KermitOptions &options) { m_session.setOptions(options); }
    // The length of a tick; tests make it shorter.
    void setTickMilliseconds(int milliseconds) { m_tick.setInterval(milliseconds); }

    // Each command waits behind the ones before it.
    void refresh();                            // the current directory's list
    void get(const QByteArray &name);          // the variable's object
    void send(const QList<KermitFile> &files); // into the current directory, then the list
    void host(const QByteArray &command);      // the calculator evaluates it; the stack comes back
    void enter(const QByteArray &directory);   // into a sub-directory, then the list
    void up();                                 // to the parent directory, then the list
    void finish();                             // the calculator leaves its server mode
    // Stops the transaction under way (the calculator gets an error packet)
    // and forgets the commands waiting.
    void cancel();

    bool busy() const { return m_busy; }

signals:
    void listed(const CalcDirectory &directory);
    // The directory reply as it came, just before listed.
    void rawListing(const QByteArray &reply);
    void received(const KermitFile &file);
    void replied(const QByteArray &text); // a host command's answer, the stack as text
    void serverFinished();
    void failed(const QString &text);
    // What is under way, for the status line; "Ready" when nothing is.
    void statusChanged(const QString &text);
    void busyChanged(bool busy);

private:
    struct Step
    {
        enum class Kind : quint8 { Directory, Get, Send, Host, Finish };
        Kind kind = Kind::Directory;
        QByteArray text;
        QList<KermitFile> files;
        bool quiet = false; // a host command whose reply nobody asked for
    };

    void queue(const QList<Step> &steps);
    void startNext();
    void run();
    void stepEnded();
    void stop(const QString &failure);
    void setBusy(bool busy);

    void writeBytes(const QByteArray &bytes) override;
    int readBytes(char *buffer, int maxBytes) override;
    void transferStarted() override {}
    void progress(quint32, qint64) override {}
    void transferEnded(const TransferOutcome &) override {}
    void fileStarted(const QByteArray &) override {}
    void fileReceived(const KermitFile &file) override;

    SerialLine &m_line;
    KermitSession m_session{*this, *this};
    QTimer m_tick;
    QList<Step> m_steps;
    Step m_current;
    bool m_running = false; // a transaction is under way
    bool m_busy = false;
    int m_pause = 0;           // ticks still to wait before the next transaction
    QElapsedTimer m_sinceLast; // since the last transaction ended
    QList<KermitFile> m_arrived;
};

#endif
