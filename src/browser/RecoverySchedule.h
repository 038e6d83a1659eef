#pragma once

#include <QtGlobal>

namespace browser {

// When a page whose renderer died is loaded again, and when the program stops trying. A page that keeps
// dying waits longer each time (1 s, 5 s, 30 s, then every minute), never in a tight loop; a page that
// stayed up for a minute after it came back starts again from the shortest pause. A reload that does not bring the page
// back (its renderer dies again, or the load never ends) counts as failed; after MaxFailedReloads of them in a row the
// page cannot be brought back in this process (the engine cannot start renderers any more).
class RecoverySchedule {
public:
    static constexpr int Pauses[] = {1000, 5000, 30000, 60000};
    static constexpr qint64 CalmMs = 60 * 1000;
    static constexpr int MaxFailedReloads = 2;

    // The renderer died at nowMs: the pause before the page is loaded again.
    int terminated(qint64 nowMs);
    // The reload started; its load has yet to end.
    void reloading() { m_reloading = true; }
    // The reload's load ended at nowMs: the page is back.
    void recovered(qint64 nowMs);
    // The reload did not end in time.
    void reloadStalled();
    // The reload's load failed for a reason of its own (the network, the server): its renderer lives, so
    // no reload failed, yet the page is not back either.
    void reloadFailed() { m_reloading = false; }

    bool isReloading() const { return m_reloading; }
    int failedReloads() const { return m_failedReloads; }
    bool givesUp() const { return m_failedReloads >= MaxFailedReloads; }

private:
    int m_deaths = 0;     // in the current streak
    qint64 m_upSince = 0; // when the page came back last
    bool m_reloading = false;
    int m_failedReloads = 0;
};

} // namespace browser
