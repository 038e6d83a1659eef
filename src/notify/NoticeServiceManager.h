#pragma once

#include "notify/NotificationManager.h"

namespace platform {
class NoticeService;
}

namespace notify {

// The notices on the desktop's notification service, one each: the service has room for every notice, so
// nothing waits; a click on one is reported as a pop-up's click.
class NoticeServiceManager : public NotificationManager {
    Q_OBJECT
public:
    // Takes the service over.
    NoticeServiceManager(platform::Desktop &desktop, platform::NoticeService *service, QObject *owner = nullptr);

    void notify(const Notice &notice) override;
    bool findPopup(const QString &id) const override;
    void closePopup(const QString &id) override;
    void withdraw(const QString &id) override { closePopup(id); }
    // The service replaces a notice shown anew under its identifier.
    bool replaceTexts(const QString &, const QString &, const QString &) override { return false; }
    void clearQueue() override;
    int popupCount() const override { return 0; }
    // The service counts the time itself.
    void holdCountdowns(bool) override {}
    // The service places its notices itself.
    void setPopupScreen(PopupScreen, QWidget *) override {}
    // Its notices have no options button.
    void setPopupMenu(QMenu *) override {}
    // Its notices are the desktop's, out of the program's reach.
    bool openNewest() override { return false; }
    bool closeNewest() override { return false; }

private:
    platform::NoticeService *m_service;
};

} // namespace notify
