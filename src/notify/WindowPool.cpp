#include "notify/WindowPool.h"

#include "notify/NotificationWindow.h"

namespace notify {

WindowPool::WindowPool(std::function<NotificationWindow *()> create, QObject *parent)
    : QObject(parent), m_create(std::move(create))
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &WindowPool::prepare);
}

WindowPool::~WindowPool()
{
    m_timer.stop();
    if (m_spare) {
        m_spare->disconnect();
        delete m_spare.data();
    }
}

NotificationWindow *WindowPool::take()
{
    NotificationWindow *window = m_spare.data();
    m_spare.clear();
    if (!window) window = m_create();
    m_timer.start(SpareDelayMs);
    return window;
}

NotificationWindow *WindowPool::spare() const
{
    return m_spare.data();
}

void WindowPool::prepare()
{
    m_timer.stop();
    if (m_spare) return;
    m_spare = m_create();
    // Styled and with its native window made, hidden: what is left for a notice is its texts and the map.
    m_spare->ensurePolished();
    for (QWidget *child : m_spare->findChildren<QWidget *>())
        child->ensurePolished();
}

} // namespace notify
