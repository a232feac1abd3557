#include "serialline.h"

#include "portaccess.h"
#include "profile.h"

#include <QCoreApplication>
#include <QSerialPort>
#include <QSerialPortInfo>
#include <QStringList>

#include <algorithm>
#include <limits>

#if defined(Q_OS_LINUX)
#include <QSocketNotifier>
#include <sys/timerfd.h>
#endif
#if defined(Q_OS_UNIX)
#include <cerrno>
#include <poll.h>
#include <sched.h>
#include <unistd.h>
#endif

namespace {

// Both queues of the line hold this many bytes; the receive queue is larger
// than one screen print so that a capture can collect in it.
constexpr qint64 QueueBytes = 2048;

// What OpenComm returns when it fails, as the communications driver numbers
// its errors.
constexpr int IeBadId = -1;
constexpr int IeOpen = -2;
constexpr int IeDefault = -5;
constexpr int IeHardware = -10;


int openErrorCode(QSerialPort::SerialPortError error)
{
    switch (error) {
    case QSerialPort::DeviceNotFoundError:
        return IeBadId;
    case QSerialPort::PermissionError:
        return IeOpen;
    case QSerialPort::OpenError:
        return IeOpen;
    case QSerialPort::ResourceError:
        return IeHardware;
    default:
        return IeDefault;
    }
}

// Why the port's open failed, in the words of the device checks.
QString openFailureText(const QSerialPort &port)
{
    switch (port.error()) {
    case QSerialPort::DeviceNotFoundError:
        return NoSuchDeviceText;
    case QSerialPort::PermissionError:
        // Busy, or locked by a program whose process we cannot see.
        return QStringLiteral("in use by another program (%1)").arg(port.errorString());
    default: {
        QString text = port.errorString();
        if (!text.isEmpty())
            text[0] = text.at(0).toLower();
        return text;
    }
    }
}

// Whether the device behind an open port has gone: the far end hung up, the
// adapter was pulled, the descriptor is dead. A read that found nothing or a
// write into a full queue leaves the device as it was.
bool deviceGone(QSerialPort &port)
{
#if defined(Q_OS_UNIX)
    pollfd line{port.handle(), POLLIN | POLLOUT, 0};
    int ready = 0;
    do {
        ready = ::poll(&line, 1, 0);
    } while (ready < 0 && errno == EINTR);
    return ready < 0 || (line.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
#else
    Q_UNUSED(port);
    return true;
#endif
}

} // namespace

std::array<QString, 4> readPortDevices(const ProfileFile &profile)
{
    std::array<QString, 4> devices;
    for (std::size_t i = 0; i < devices.size(); ++i)
        devices[i] = profile
                         .readString(QStringLiteral("Ports"), QLatin1String(ComPortNames[i]), QString())
                         .trimmed();
    return devices;
}

QString portDevice(const std::array<QString, 4> &devices, int portIndex)
{
    if (portIndex >= 0 && portIndex < int(devices.size()) && !devices[portIndex].isEmpty())
        return devices[portIndex];
#if defined(Q_OS_WIN)
    return QStringLiteral("COM%1").arg(portIndex + 1);
#elif defined(Q_OS_MACOS)
    // A Mac has no fixed serial ports: USB adapters appear as /dev/cu.*
    // devices with names of their own. COMn is the n-th of them by name;
    // the Bluetooth and debug consoles, which have no USB vendor, are not
    // counted.
    QStringList callouts;
    for (const QSerialPortInfo &info : QSerialPortInfo::availablePorts()) {
        if (info.portName().startsWith(QLatin1String("cu.")) && info.hasVendorIdentifier())
            callouts << info.systemLocation();
    }
    std::sort(callouts.begin(), callouts.end());
    return portIndex >= 0 && portIndex < callouts.size()
        ? callouts.at(portIndex)
        : QStringLiteral("/dev/cu.COM%1").arg(portIndex + 1);
#else
    return QStringLiteral("/dev/ttyS%1").arg(portIndex);
#endif
}

SerialLine::SerialLine(std::function<SerialLineSettings()> settings, QObject *parent)
    : QObject(parent), m_settings(std::move(settings)), m_port(new QSerialPort(this))
{
    m_port->setReadBufferSize(QueueBytes);
    connect(m_port, &QSerialPort::readyRead, this, [this] {
        m_pace.answered(AnswerPace::Clock::now());
        wakeForAnswer(std::nullopt);
        if (!m_busyWaiting)
            emit bytesArrived();
    });
#if defined(Q_OS_LINUX)
    m_dueClock = ::timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
    if (m_dueClock >= 0) {
        m_dueNotifier = std::make_unique<QSocketNotifier>(m_dueClock, QSocketNotifier::Read);
        connect(m_dueNotifier.get(), &QSocketNotifier::activated, this, [this] {
            quint64 expirations = 0;
            m_dueArmed = false;
            if (::read(m_dueClock, &expirations, sizeof expirations) > 0 && m_port->isOpen())
                emit answerDue();
        });
    }
#endif
    connect(m_port, &QSerialPort::errorOccurred, this, [this](QSerialPort::SerialPortError error) {
        if (error == QSerialPort::ReadError || error == QSerialPort::ResourceError
            || error == QSerialPort::WriteError)
            lineTrouble();
    });
}

SerialLine::~SerialLine()
{
#if defined(Q_OS_LINUX)
    // The watch goes before the descriptor it watches.
    m_dueNotifier.reset();
    if (m_dueClock >= 0)
        ::close(m_dueClock);
#endif
}

Status SerialLine::InitComPort()
{
    const SerialLineSettings settings = m_settings();
    m_devices = settings.devices;
    const std::optional<CommDcb> dcb = commDcbFor(settings.ComPort, settings.BaudRate);
    if (!dcb)
        return Status::failure(QStringLiteral("BuildComDCB failure!"), QStringLiteral("InitComPort"));
    m_dcb = *dcb;
    m_comId = qint16(OpenComm(m_dcb.portIndex));
    if (m_comId < 0) {
        // The box's advice comes first; the second line says what the
        // system found wrong with the device.
        return Status::failure(QStringLiteral("Troubleshooting: Try a different COM port.\n%1: %2")
                                   .arg(m_lastDevice, m_openProblem),
                               QStringLiteral("InitComPort:OpenComm failure"));
    }
    FlushComm();
    m_pace = AnswerPace(m_pace.window());
    wakeForAnswer(std::nullopt);
    if (SetCommState() != 0)
        return Status::failure(QStringLiteral("SetCommState failure!"), QStringLiteral("InitComPort"));
    return Status::ok();
}

Status SerialLine::CloseComPort()
{
    if (CloseComm() < 0)
        return Status::failure(QStringLiteral("Troubleshooting: Try a different COM port."),
                               QStringLiteral("CloseComm failure!"));
    return Status::ok();
}

qint16 SerialLine::ComId() const
{
    return m_comId;
}

int SerialLine::ReadComm(char *buffer, int count)
{
    if (!m_port->isOpen() || count <= 0)
        return 0;
    return int(std::max<qint64>(0, m_port->read(buffer, count)));
}

int SerialLine::WriteComm(const char *bytes, int count)
{
    if (!m_port->isOpen() || count <= 0)
        return 0;
    // The transmit queue holds what the line has not taken yet, up to its
    // size; what does not fit is not queued at all, so the queue only ever
    // holds whole writes. It drains as the line takes the bytes.
    if (m_port->bytesToWrite() + count > QueueBytes)
        return 0;
#if defined(Q_OS_UNIX)
    // With nothing queued before them the bytes go to the driver at once,
    // which spares the event loop a wake-up per write; what the driver
    // cannot take now waits in the queue and goes out as the line drains.
    qint64 handed = 0;
    if (m_port->bytesToWrite() == 0) {
        ssize_t n = 0;
        do {
            n = ::write(m_port->handle(), bytes, size_t(count));
        } while (n < 0 && errno == EINTR);
        if (n < 0 && errno != EAGAIN) {
            lineTrouble();
            if (!m_port->isOpen())
                return 0;
        }
        handed = std::max<ssize_t>(n, 0);
    }
    if (handed < count)
        m_port->write(bytes + handed, count - handed);
    m_pace.wrote(AnswerPace::Clock::now(), count);
    wakeForAnswer(std::nullopt);
    return count;
#else
    const qint64 queued = m_port->write(bytes, count);
    // Hand the bytes to the driver now rather than at the next pass of the
    // event loop; flush() does not wait for them to go out.
    m_port->flush();
    if (queued > 0)
        m_pace.wrote(AnswerPace::Clock::now(), int(queued));
    return int(std::max<qint64>(0, queued));
#endif
}

int SerialLine::bytesWaiting() const
{
    return m_port->isOpen() ? int(m_port->bytesAvailable()) : 0;
}

bool SerialLine::awaitAnswer()
{
    if (!m_port->isOpen())
        return false;
    if (m_port->bytesAvailable() > 0)
        return true;
#if defined(Q_OS_UNIX)
    const AnswerPace::Clock::time_point now = AnswerPace::Clock::now();
    if (!m_pace.startBusyWait(now)) {
        const std::optional<AnswerPace::Clock::time_point> start = m_pace.busyWaitStart();
        if (start && *start > now)
            wakeForAnswer(start);
        return false;
    }
    const AnswerPace::Clock::time_point deadline = m_pace.busyWaitDeadline();
    pollfd line{m_port->handle(), POLLIN, 0};
    bool answered = false;
    m_busyWaiting = true;
    for (;;) {
        const int ready = ::poll(&line, 1, 0);
        if (ready > 0) {
            // Bytes, a hang-up or an error: the port reads them or tells
            // of the trouble as it does from the event loop.
            m_port->waitForReadyRead(0);
            answered = m_port->isOpen() && m_port->bytesAvailable() > 0;
            // Another program that took the bytes first leaves the port
            // with a timed-out wait; that is no error of the line.
            if (m_port->isOpen() && m_port->error() == QSerialPort::TimeoutError)
                m_port->clearError();
            break;
        }
        if ((ready < 0 && errno != EINTR) || AnswerPace::Clock::now() >= deadline)
            break;
        // Whoever else waits for this processor goes first: on a busy
        // machine that may be the very program that is to answer.
        ::sched_yield();
    }
    m_busyWaiting = false;
    if (answered) {
        m_pace.answered(AnswerPace::Clock::now());
        m_pace.busyWaitAnswered();
    } else {
        m_pace.busyWaitInVain();
    }
    return answered;
#else
    return false;
#endif
}

void SerialLine::wakeForAnswer(std::optional<AnswerPace::Clock::time_point> at)
{
#if defined(Q_OS_LINUX)
    // The clock of steady_clock is CLOCK_MONOTONIC, so its time points
    // serve as absolute times of the timer; a zero time disarms it.
    if (m_dueClock < 0 || (!at && !m_dueArmed))
        return;
    itimerspec due{};
    if (at) {
        const auto sinceEpoch = std::chrono::duration_cast<std::chrono::nanoseconds>(
            at->time_since_epoch());
        due.it_value.tv_sec = time_t(sinceEpoch.count() / 1000000000);
        due.it_value.tv_nsec = long(sinceEpoch.count() % 1000000000);
    }
    m_dueArmed = ::timerfd_settime(m_dueClock, TFD_TIMER_ABSTIME, &due, nullptr) == 0 && at;
#else
    Q_UNUSED(at);
#endif
}

void SerialLine::setAnswerWindow(std::chrono::microseconds window)
{
    m_pace = AnswerPace(window);
    wakeForAnswer(std::nullopt);
}

bool SerialLine::isOpen() const
{
    return m_port->isOpen();
}

CommDcb SerialLine::lastDcb() const
{
    return m_dcb;
}

QString SerialLine::lastDevice() const
{
    return m_lastDevice;
}

int SerialLine::OpenComm(int portIndex)
{
    if (m_port->isOpen())
        return IeOpen;
    m_lastDevice = portDevice(m_devices, portIndex);
    // Qt's own lock-file check takes a UUCP lock of a live program for a
    // stale one and removes it, and it cannot see a program that holds the
    // device without a lock: both are looked for first.
    m_openProblem = portProblem(m_lastDevice, QCoreApplication::applicationPid());
    if (!m_openProblem.isEmpty())
        return m_openProblem == NoSuchDeviceText ? IeBadId : IeOpen;
    m_port->setPortName(m_lastDevice);
    // Qt takes the device for itself (TIOCEXCL) once it is open, so that no
    // program opens it after us, and gives it back on close.
    if (!m_port->open(QIODevice::ReadWrite)) {
        m_openProblem = openFailureText(*m_port);
        return openErrorCode(m_port->error());
    }
    const qint16 id = m_nextId;
    m_nextId = m_nextId == std::numeric_limits<qint16>::max() ? 0 : qint16(m_nextId + 1);
    return id;
}

void SerialLine::FlushComm()
{
    m_port->clear(QSerialPort::Input);
}

int SerialLine::SetCommState()
{
    // A pseudo-terminal has no modem lines; their setters fail there, so
    // the lines are left alone and only the framing is applied.
    const bool applied = m_port->setBaudRate(m_dcb.baudRate) && m_port->setDataBits(QSerialPort::Data8)
        && m_port->setParity(QSerialPort::NoParity) && m_port->setStopBits(QSerialPort::OneStop)
        && m_port->setFlowControl(QSerialPort::NoFlowControl);
    return applied ? 0 : -1;
}

int SerialLine::CloseComm()
{
    if (m_comId < 0)
        return IeBadId;
    if (m_port->isOpen())
        m_port->close();
    wakeForAnswer(std::nullopt);
    return 0;
}

void SerialLine::lineTrouble()
{
    if (!m_port->isOpen())
        return;
    if (deviceGone(*m_port)) {
        portFailed();
        return;
    }
    // A read that came back empty or was cut short by a signal (another
    // program on the device took the bytes), or a write into a full queue:
    // no byte has been lost on our side and the line is fine. Qt stops
    // watching for input after such a read; it watches again from here.
    m_port->clearError();
    m_port->setReadBufferSize(QueueBytes);
}

void SerialLine::portFailed()
{
    // The device is gone: the driver would report errors without end, so
    // the port is closed at the first one and the users are told once.
    if (!m_port->isOpen())
        return;
    m_port->close();
    wakeForAnswer(std::nullopt);
    emit lineLost();
}
