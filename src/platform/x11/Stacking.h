#pragma once

#include <QObject>

#include <utility>

class QWidget;

namespace platform::x11 {

// Where the program's notifications go in the X server's stack: right above the highest of the window
// manager's windows under the root, those that hold the windows it manages and its own check window
// (under which some managers, KWin's among them, keep every managed window). Above them, and under the
// unmanaged windows above them: a screen locker's, an open menu.
//
// An unmanaged window stays where it is in the stack when it is mapped, and the toolkit raises a tool
// window over everything as it shows it: a notification is restacked there as it is shown instead,
// before it is mapped.
class NotificationStacking final : public QObject {
public:
    // Restacks window each time it is shown; one stacking for all of the program's notifications.
    static void follow(QWidget *window);

    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    using QObject::QObject;
    // The window to stack a notification above; 0 (none) without a window manager.
    quint32 sibling();

    // The topmost managed window and the window under the root that holds it (its frame), as last
    // found: while it holds the same window, no more round trips.
    std::pair<quint32, quint32> m_topFrame{0, 0};
};

} // namespace platform::x11
