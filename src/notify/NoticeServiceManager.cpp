#include "notify/NoticeServiceManager.h"

#include "platform/NoticeService.h"

namespace notify {

NoticeServiceManager::NoticeServiceManager(platform::Desktop &desktop, platform::NoticeService *service, QObject *owner)
    : NotificationManager(desktop, owner), m_service(service)
{
    m_service->setParent(this);
    connect(m_service, &platform::NoticeService::clicked, this,
            [this](const QString &id) { Q_EMIT popupClicked(this, id); });
    connect(m_service, &platform::NoticeService::actionClicked, this,
            [this](const QString &id, int action) { Q_EMIT popupClicked(this, id, action); });
}

void NoticeServiceManager::notify(const Notice &notice)
{
    m_service->show(notice.id, notice.title, notice.text, notice.displayMs, notice.actions.mid(0, Notice::MaxActions));
    Q_EMIT noticeAccepted(notice);
}

bool NoticeServiceManager::findPopup(const QString &id) const
{
    return m_service->isShown(id);
}

void NoticeServiceManager::closePopup(const QString &id)
{
    m_service->close(id);
}

void NoticeServiceManager::clearQueue()
{
    // The service's name for all of its notices.
    m_service->close(QStringLiteral("-1"));
}

} // namespace notify
