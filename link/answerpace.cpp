#include "answerpace.h"

#include <algorithm>

namespace {

// After this many waits in vain in a row the line sleeps through 255 writes
// before the next try.
constexpr unsigned MostMisses = 8;

} // namespace

void AnswerPace::wrote(Clock::time_point at)
{
    m_writtenAt = at;
    m_awaitingAnswer = true;
}

void AnswerPace::answered(Clock::time_point at)
{
    if (!m_awaitingAnswer)
        return;
    m_awaitingAnswer = false;
    m_quick = at - m_writtenAt <= m_window;
}

bool AnswerPace::startBusyWait()
{
    if (!m_awaitingAnswer || !m_quick)
        return false;
    if (m_writesToSkip > 0) {
        --m_writesToSkip;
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
    m_quick = false;
    m_misses = std::min(m_misses + 1, MostMisses);
    m_writesToSkip = (1u << m_misses) - 1;
}
