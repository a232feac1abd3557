#ifndef TARVIK_ANSWERPACE_H
#define TARVIK_ANSWERPACE_H

#include <chrono>
#include <optional>

// How quickly the far end answers what the line writes, and so whether and
// when the line should look for the next answer in a short busy wait
// instead of sleeping until the event loop hears of it. Waking up from a
// sleep costs a good part of a pseudo-terminal's round trip, and a cold
// wake after a long sleep costs more than the sender's own work.
//
// An answer counts as quick when it comes within the window after its
// write: then the next busy wait starts at once and lasts until the window
// after the write has passed. A far end that takes longer but answers
// writes of one size at a steady delay (a calculator at 9600 baud takes
// 140 ms to receive a block) is expected that long after the next write of
// that size: its busy wait starts half a window before and ends a window
// after. Each wait in a row that ends without an answer doubles the number
// of chances the line lets pass before it tries again (1, 3, 7, ... up to
// 255), so a far end whose answers never come while the line waits for
// them costs a busy wait only now and then.
class AnswerPace
{
public:
    using Clock = std::chrono::steady_clock;
    // Most answers through a pseudo-terminal and a relay come within 0.2 ms,
    // but a busy machine delays a good share of them by up to a millisecond.
    static constexpr std::chrono::microseconds DefaultWindow{1000};

    explicit AnswerPace(std::chrono::microseconds window = DefaultWindow) : m_window(window) {}

    std::chrono::microseconds window() const { return m_window; }

    // `bytes` went out at `at`; the first bytes in after them are their answer.
    void wrote(Clock::time_point at, int bytes);
    // Bytes came in at `at`.
    void answered(Clock::time_point at);

    // When a busy wait for the answer to the last write should begin, if at
    // all: the time of the write for a quick far end, later for a steady one.
    std::optional<Clock::time_point> busyWaitStart() const;
    // Whether to wait busily now, at `now`; each call that says no only
    // because of earlier waits in vain counts one chance off.
    bool startBusyWait(Clock::time_point now);
    // When a busy wait for the answer to the last write gives up.
    Clock::time_point busyWaitDeadline() const;
    // A busy wait found its answer, or gave up without one.
    void busyWaitAnswered();
    void busyWaitInVain();

    // Busy waits so far that found their answer, and that gave up.
    unsigned answeredWaits() const { return m_answeredWaits; }
    unsigned waitsInVain() const { return m_waitsInVain; }

private:
    // How long after the last write its answer is expected, if known.
    std::optional<Clock::duration> expectedDelay() const;

    std::chrono::microseconds m_window;
    Clock::time_point m_writtenAt{};
    int m_writtenBytes = 0;
    bool m_awaitingAnswer = false;
    // The delay of the last answer and the size of the write it answered.
    std::optional<Clock::duration> m_lastDelay;
    int m_lastDelayBytes = 0;
    unsigned m_misses = 0;
    unsigned m_chancesToSkip = 0;
    unsigned m_answeredWaits = 0;
    unsigned m_waitsInVain = 0;
};

#endif
