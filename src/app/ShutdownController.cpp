#include "app/ShutdownController.h"

namespace app {

ShutdownController::ShutdownController(ShutdownHost *host, QObject *parent) : QObject(parent), m_host(host) {}

void ShutdownController::requestExit()
{
    // The user or the session asked for the end: a restart under way is called off.
    m_restart = false;
    begin();
}

void ShutdownController::requestRestart()
{
    if (m_phase != Phase::Running) return;
    m_restart = true;
    begin();
}

void ShutdownController::begin()
{
    if (m_phase != Phase::Running) return;
    m_phase = Phase::ClosingChildren;
    QMetaObject::invokeMethod(this, &ShutdownController::advance, Qt::QueuedConnection);
}

bool ShutdownController::windowCloseRequested()
{
    if (m_phase == Phase::Running) return true;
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
