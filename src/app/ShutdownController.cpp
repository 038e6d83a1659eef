/*
 * Drives the program's end as a chain of phases that moves forward only, except that a page that
 * stays takes AskingPages back to Running. Requests to end lead to begin, which queues advance;
 * advance does the current phase's work and returns where it must wait for the host's next report.
 * A report that arrives outside its own phase is ignored, so late or repeated ones change nothing.
 */
#include "app/ShutdownController.h"

namespace app {

ShutdownController::ShutdownController(ShutdownHost *host, QObject *parent) : QObject(parent), m_host(host) {}

void ShutdownController::requestExit()
{
    // The user or the session asked for the end: a restart under way is called off.
    m_restart = false;
    begin();
}

void ShutdownController::requestClose()
{
    // "Kapat" again while the pages are asked: a page that never answers does not keep the program.
    if (m_phase == Phase::AskingPages) {
        begin();
        return;
    }
    if (m_phase != Phase::Running) return;
    m_restart = false;
    // Set before the question, because an answer that arrives inside askPagesToClose counts only
    // in this phase.
    m_phase = Phase::AskingPages;
    if (!m_host->askPagesToClose()) begin();
}

void ShutdownController::pagesMayClose()
{
    if (m_phase == Phase::AskingPages) begin();
}

void ShutdownController::pageStays()
{
    if (m_phase != Phase::AskingPages) return;
    m_phase = Phase::Running;
    m_host->showWindow();
}

void ShutdownController::requestRestart()
{
    if (m_phase != Phase::Running) return;
    m_restart = true;
    begin();
}

void ShutdownController::begin()
{
    if (m_phase != Phase::Running && m_phase != Phase::AskingPages) return;
    m_phase = Phase::ClosingChildren;
    QMetaObject::invokeMethod(this, &ShutdownController::advance, Qt::QueuedConnection);
}

bool ShutdownController::windowCloseRequested()
{
    if (m_phase == Phase::Running || m_phase == Phase::AskingPages) return true;
    advance();
    return false;
}

void ShutdownController::childWindowGone()
{
    if (m_phase == Phase::ClosingChildren)
        QMetaObject::invokeMethod(this, &ShutdownController::advance, Qt::QueuedConnection);
}

void ShutdownController::browsersClosed()
{
    if (m_phase != Phase::ClosingBrowsers) return;
    // The phase changes first, so that a count change reported while the queue is being cleared
    // already counts. If that finishes the shutdown, the advance below finds Finished and does not
    // quit twice.
    m_phase = Phase::WaitingForNotifications;
    m_host->clearNotificationQueue();
    advance();
}

void ShutdownController::notificationCountChanged()
{
    if (m_phase == Phase::WaitingForNotifications) advance();
}

void ShutdownController::advance()
{
    switch (m_phase) {
    case Phase::Running:
    case Phase::AskingPages:
    case Phase::ClosingBrowsers:
    case Phase::Finished:
        return;
    case Phase::ClosingChildren:
        m_host->hideWindow();
        if (m_host->childWindowCount() > 0) {
            m_host->closeChildWindows();
            return;
        }
        m_phase = Phase::ClosingBrowsers;
        m_host->closeDevToolsPanel();
        // Without browsers no report will follow, so the step is taken here; with no pop-ups
        // either, this same call runs on to quit.
        if (!m_host->closeBrowsers()) browsersClosed();
        return;
    case Phase::WaitingForNotifications:
        // The pop-ups' own close handlers bring us here again.
        if (m_host->notificationCount() > 0) return;
        m_phase = Phase::Finished;
        m_host->hideWindow();
        m_host->quit();
        return;
    }
}

} // namespace app
