#ifndef TARVIK_ANSWERPACE_H
#define TARVIK_ANSWERPACE_H

#include <chrono>

// How quickly the far end answers what the line writes, and so whether the
// line should look for the next answer in a short busy wait instead of
// sleeping until the event loop hears of it. A receiver behind a
// pseudo-terminal answers a block in a fraction of a millisecond, and
// waking up from a sleep costs a good part of that; a calculator at 9600
// baud takes 140 ms to receive a block, and then no wait is ever busy.
//
// An answer counts as quick when it comes within the window after its
// write. A busy wait is tried after a write only while the last answer was
// quick, and lasts until the window after the write has passed. Each wait
// in a row that ends without an answer doubles the number of quick answers
// the line sleeps through before it tries again (1, 3, 7, ... up to 255),
// so a far end that answers quickly but never while the line waits for it
// costs a busy wait only now and then.
class AnswerPace
{
public:
    using Clock = std::chrono::steady_clock;
    // Most answers through a pseudo-terminal and a relay come within 0.2 ms,
    // but a busy machine delays a good share of them by up to a millisecond.
    static constexpr std::chrono::microseconds DefaultWindow{1000};

    explicit AnswerPace(std::chrono::microseconds window = DefaultWindow) : m_window(window) {}

    std::chrono::microseconds window() const { return m_window; }

    // Bytes went out at `at`; the first bytes in after them are their answer.
    void wrote(Clock::time_point at);
    // Bytes came in at `at`.
    void answered(Clock::time_point at);

    // Whether to wait busily for the answer to the last write; each call
    // that says no because of earlier waits in vain counts one write off.
    bool startBusyWait();
    // When a busy wait started now gives up: the window after the write.
    Clock::time_point busyWaitDeadline() const { return m_writtenAt + m_window; }
    // A busy wait found its answer, or gave up without one.
    void busyWaitAnswered();
    void busyWaitInVain();

    // Busy waits so far that found their answer, and that gave up.
    unsigned answeredWaits() const { return m_answeredWaits; }
    unsigned waitsInVain() const { return m_waitsInVain; }

private:
    std::chrono::microseconds m_window;
    Clock::time_point m_writtenAt{};
    bool m_awaitingAnswer = false;
    bool m_quick = false;
    unsigned m_misses = 0;
    unsigned m_writesToSkip = 0;
    unsigned m_answeredWaits = 0;
    unsigned m_waitsInVain = 0;
};

#endif
