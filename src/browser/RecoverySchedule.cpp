/*
 * Picks the pause before a reload from the length of the current streak of deaths, and counts
 * failed reloads separately.
 */
#include "browser/RecoverySchedule.h"

#include <algorithm>
#include <iterator>

namespace browser {

int RecoverySchedule::terminated(qint64 nowMs)
{
    if (m_reloading) {
        // The last reload did not bring it back.
        ++m_failedReloads;
        m_reloading = false;
    } else if (m_deaths > 0 && nowMs - m_upSince >= CalmMs) {
        m_deaths = 0;
    }
    // Earlier deaths of 0, 1, 2 and 3 give 1000, 5000, 30000 and 60000 ms; longer streaks stay at
    // 60000.
    const int step = std::min<int>(m_deaths, int(std::size(Pauses)) - 1);
    ++m_deaths;
    return Pauses[step];
}

void RecoverySchedule::recovered(qint64 nowMs)
{
    m_upSince = nowMs;
    m_reloading = false;
    m_failedReloads = 0;
}

void RecoverySchedule::reloadStalled()
{
    // A reload already settled is not counted a second time.
    if (!m_reloading) return;
    m_reloading = false;
    ++m_failedReloads;
}

} // namespace browser
