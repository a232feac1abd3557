#include "answerpace.h"

#include <algorithm>

namespace {

// After this many waits in vain in a row the line lets 255 chances pass
// before the next try.
constexpr unsigned MostMisses = 8;

} // namespace

void AnswerPace::wrote(Clock::time_point at, int bytes)
{
    m_writtenAt = at;
    m_writtenBytes = bytes;
    m_awaitingAnswer = true;
}

void AnswerPace::answered(Clock::time_point at)
{
    if (!m_awaitingAnswer)
        return;
    m_awaitingAnswer = false;
    m_lastDelay = at - m_writtenAt;
    m_lastDelayBytes = m_writtenBytes;
}

std::optional<AnswerPace::Clock::duration> AnswerPace::expectedDelay() const
{
    if (!m_awaitingAnswer || !m_lastDelay)
        return std::nullopt;
    if (*m_lastDelay <= m_window)
        return Clock::duration::zero();
    if (m_lastDelayBytes != m_writtenBytes)
        return std::nullopt;
    return *m_lastDelay;
}

std::optional<AnswerPace::Clock::time_point> AnswerPace::busyWaitStart() const
{
    const std::optional<Clock::duration> delay = expectedDelay();
    if (!delay)
        return std::nullopt;
    if (*delay == Clock::duration::zero())
        return m_writtenAt;
    return m_writtenAt + *delay - m_window / 2;
}

AnswerPace::Clock::time_point AnswerPace::busyWaitDeadline() const
{
    return m_writtenAt + expectedDelay().value_or(Clock::duration::zero()) + m_window;
}

bool AnswerPace::startBusyWait(Clock::time_point now)
{
    const std::optional<Clock::time_point> start = busyWaitStart();
    if (!start || now < *start || now >= busyWaitDeadline())
        return false;
    if (m_chancesToSkip > 0) {
        --m_chancesToSkip;
        return false;
    }
    return true;
}

void AnswerPace::busyWaitAnswered()
{
    ++m_answeredWaits;
    m_misses = 0;
}

void AnswerPace::busyWaitInVain()
{
    ++m_waitsInVain;
    // The answer, when it comes, is the measure for the next expectation;
    // until then nothing is expected.
    m_lastDelay.reset();
    m_misses = std::min(m_misses + 1, MostMisses);
    m_chancesToSkip = (1u << m_misses) - 1;
}
