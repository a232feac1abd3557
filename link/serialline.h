#ifndef TARVIK_SERIALLINE_H
#define TARVIK_SERIALLINE_H

#include "answerpace.h"
#include "commdcb.h"
#include "status.h"

#include <QObject>
#include <QString>

#include <array>
#include <functional>
#include <memory>
#include <optional>

class ProfileFile;
class QSerialPort;
class QSocketNotifier;

// What an open of the line needs to know, read afresh at every open.
struct SerialLineSettings
{
    quint8 ComPort = 0;  // 0-3: COM1-COM4
    quint8 BaudRate = 3; // 0-3: 1200, 2400, 4800, 9600
    // The device each port name stands for (for example "/dev/ttyUSB0");
    // an empty entry means the platform's own device for that port.
    std::array<QString, 4> devices;
};

// The section "Ports" of the settings file: keys "COM1" to "COM4" name the
// device for each port (for example /dev/ttyUSB0); a missing key is empty.
std::array<QString, 4> readPortDevices(const ProfileFile &profile);

// The device a port (0-3: COM1-COM4) stands for: its configured entry, or
// the platform's own name for that port when the entry is empty.
QString portDevice(const std::array<QString, 4> &devices, int portIndex);

// The one serial line of the program. Only this module talks to the serial
// port itself; the sender and the capture use the operations below.
class SerialLine : public QObject
{
    Q_OBJECT
public:
    explicit SerialLine(std::function<SerialLineSettings()> settings, QObject *parent = nullptr);
    ~SerialLine() override;

    // Opens, flushes and configures the configured port (8N1). A failure
    // carries the text and caption of the box that tells the user.
    Status InitComPort();
    // Closes the port; a failure as InitComPort gives it.
    Status CloseComPort();

    // The identifier of the last open: 0 or more when it succeeded, negative
    // after a failed open. Closing leaves it as it is.
    qint16 ComId() const;

    // Bytes read into the buffer, at most count; 0 when none are waiting.
    int ReadComm(char *buffer, int count);
    // Queues the bytes for sending: all of them, the count, or none, 0,
    // when the transmit queue (2048 bytes) has no room for them.
    int WriteComm(const char *bytes, int count);
    // The number of bytes waiting in the receive queue; 0 while closed.
    int bytesWaiting() const;

    // After a write, looks for the answer in a busy wait bounded by the
    // window instead of leaving it to the event loop: at once when the far
    // end answers quickly (see AnswerPace), once answerDue has come when it
    // answers at a steady delay; called before that, it has answerDue sent
    // when the answer is due. True when bytes are waiting afterwards; bytes
    // taken in here are not announced by bytesArrived, the caller reads
    // them. A hang-up or an I/O error seen here is reported as ever, by
    // lineLost.
    bool awaitAnswer();
    // How long an answer may take to count as quick, and how busy waits
    // have gone; the pace starts afresh at every open.
    void setAnswerWindow(std::chrono::microseconds window);
    const AnswerPace &answerPace() const { return m_pace; }

    bool isOpen() const;
    // The port and speed of the last open that got that far, and the device
    // its port name stood for.
    CommDcb lastDcb() const;
    QString lastDevice() const;
    // Why the last open failed, as the system tells it ("no such device",
    // "in use by PID 1234 (minicom)"); empty after an open that worked.
    QString openProblem() const { return m_openProblem; }

signals:
    // Bytes have arrived; read them with ReadComm.
    void bytesArrived();
    // The device went away (an adapter pulled, the other end hung up, an
    // I/O error); the port has been closed. A full output queue or a read
    // that finds nothing is no loss.
    void lineLost();
    // The answer to the last write is expected shortly: awaitAnswer now
    // waits for it.
    void answerDue();

private:
    int OpenComm(int portIndex);
    void FlushComm();
    int SetCommState();
    int CloseComm();
    void lineTrouble();
    void portFailed();
    // Arms the timer behind answerDue for `at`, or disarms it.
    void wakeForAnswer(std::optional<AnswerPace::Clock::time_point> at);

    std::function<SerialLineSettings()> m_settings;
    QSerialPort *m_port = nullptr;
    qint16 m_comId = 0;
    qint16 m_nextId = 0;
    CommDcb m_dcb;
    std::array<QString, 4> m_devices;
    QString m_lastDevice;
    QString m_openProblem;
    AnswerPace m_pace;
    bool m_busyWaiting = false;
    // A timer that wakes the event loop when an answer is due (Linux).
    int m_dueClock = -1;
    bool m_dueArmed = false;
    std::unique_ptr<QSocketNotifier> m_dueNotifier;
};

#endif
