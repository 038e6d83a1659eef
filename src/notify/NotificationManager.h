#pragma once

#include <QObject>
#include <QString>

#include "notify/Notice.h"
#include "notify/PopupScreen.h"

class QMenu;
class QWidget;

namespace platform {
class Desktop;
} // namespace platform

namespace notify {

// Where notices are shown: the program's own pop-ups (PopupManager), or the desktop's notification service
// where it has one (NoticeServiceManager: native Wayland, where a window cannot place itself). Both take the
// same notices with the same identifiers and times and report clicks alike; create() chooses.
class NotificationManager : public QObject {
    Q_OBJECT
public:
    // The desktop's notification service where it has one, otherwise the program's own pop-ups.
    static NotificationManager *create(platform::Desktop &desktop, QObject *owner = nullptr);

    // The desktop the notices are shown on.
    platform::Desktop &desktop() const { return m_desktop; }

    // Shows the notice, or keeps it waiting until it can be.
    virtual void notify(const Notice &notice) = 0;
    // Whether a notice with this identifier is shown.
    virtual bool findPopup(const QString &id) const = 0;
    // The notice with this identifier goes from the screen.
    virtual void closePopup(const QString &id) = 0;
    // Takes the notice away, on screen and waiting alike.
    virtual void withdraw(const QString &id) = 0;
    // The shown (or waiting) notice with this identifier shows title and text from now on; false when there is
    // none, and the notice is to be shown anew.
    virtual bool replaceTexts(const QString &id, const QString &title, const QString &text) = 0;
    // Every notice goes from the screen, and nothing waits any more.
    virtual void clearQueue() = 0;
    // The pop-up windows of the program (created and not yet closed).
    virtual int popupCount() const = 0;
    // While held (nobody at the desk), shown notices do not count their time down; released, each counts again
    // from the start of its time.
    virtual void holdCountdowns(bool held) = 0;
    // The monitor the notices show on; anchor is the program's window (for PopupScreen::MainWindow).
    virtual void setPopupScreen(PopupScreen screen, QWidget *anchor = nullptr) = 0;
    // The menu behind the options button of a notice that offers it.
    virtual void setPopupMenu(QMenu *menu) = 0;
    // The newest notice on screen, opened as a click on it does, or closed; false when there is none.
    virtual bool openNewest() = 0;
    virtual bool closeNewest() = 0;

    // Keys that reach the newest notice from every window of the program, also from a modal dialog
    // (which blocks the other windows' shortcuts): Ctrl+Shift+Enter opens it, Ctrl+Shift+Backspace closes it.
    void installKeys();

Q_SIGNALS:
    // A notice was shown or queued.
    void noticeAccepted(const notify::Notice &notice);
    // action: the index of the notice's action button that was clicked, -1 for the notice itself.
    void popupClicked(QObject *sender, const QString &clickId, int action = -1);
    // The user closed a pop-up with its close image.
    void popupDismissed(const QString &id);
    // popupCount has changed (a pop-up was created or has closed).
    void popupCountChanged(int count);
    // The count of notices lost and not reported yet has changed.
    void droppedCountChanged(int count);

protected:
    explicit NotificationManager(platform::Desktop &desktop, QObject *owner) : QObject(owner), m_desktop(desktop) {}
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    platform::Desktop &m_desktop;
};

} // namespace notify
