#pragma once

#include "notify/Notice.h"
#include "notify/PopupMotion.h"
#include "platform/WindowPlace.h"

#include <QImage>
#include <QList>
#include <QWidget>

#include <utility>
#include <vector>

class QAbstractButton;
class QLabel;
class QToolButton;

namespace platform {
class Desktop;
}

namespace notify {

class NoticeLabel;

// One notification pop-up: a frameless, topmost tool window with a gradient background, a bevelled
// frame, a bold title, a centred message, a close image and an optional options button. Its manager
// gives it a notice and a cell, steps it on its tick and hears of it through its signals. Its motion
// (PopupMotion) says where it is; its background comes from PopupPainter, its face for assistive tools
// from PopupAccessible.
class NotificationWindow : public QWidget {
    Q_OBJECT
public:
    explicit NotificationWindow(platform::Desktop &desktop);
    ~NotificationWindow() override;

    // Where the pop-up is in its life: growing from the bottom of its cell, shown for its display time,
    // shrinking, closed.
    using State = PopupMotion::State;

    // Shows the notice in the cell of row and column, growing upwards from
    // bottomLeft to size; the first growth step happens at once.
    void start(const Notice &notice, int row, int column, QPoint bottomLeft, QSize size);
    // One step of the state machine, on the manager's tick. Moves of a shown window go into batch, when
    // given, for the manager to place together. True when the pop-up has just shrunk away.
    bool step(int notifyHeight, std::vector<platform::WindowPlace> *batch = nullptr);
    // Starts shrinking now, whatever is left of its display time.
    void shrink();
    // Another notice takes the pop-up's cell: the one shown leaves at once, without shrinking, and the new
    // one grows in the same cell. The notice is the pop-up's from now on; the window follows at the next
    // applyRestart(), so that a flood lays out and maps each cell once per frame, not once per notice.
    void restart(const Notice &notice);
    bool restartPending() const { return m_restartPending; }
    // remap: the window is mapped anew, as a new pop-up is (its showing is what AT-SPI announces); otherwise
    // it stays mapped, is placed at its first step and painted anew.
    void applyRestart(bool remap = true);
    // Counts its display time again from the start (a summary whose count has risen).
    void restartCountdown() { m_motion.restartCountdown(); }
    // Shows another title and text in place of the notice's, in the same cell and for the rest of its time
    // (a page replaced its notification).
    void replaceTexts(const QString &title, const QString &text);
    // While held, a shown pop-up does not count its display time down; released, it counts again from
    // the start of its time.
    void holdCountdown(bool held);
    bool countdownHeld() const { return m_motion.held(); }
    // Nothing to animate: shown and not counting, or shown for good.
    bool resting() const { return m_motion.resting(); }
    // The cell it holds, which it holds no more; (0, 0) when it held none.
    std::pair<int, int> takeCell() { return {std::exchange(m_row, 0), std::exchange(m_column, 0)}; }
    void setCell(int row, int column) { m_row = row, m_column = column; }
    // Moves the pop-up, as it is now (its height, its state), to a cell whose bottom left corner is
    // bottomLeft: the screens have changed.
    void moveCell(QPoint bottomLeft);

    const Notice &notice() const { return m_notice; }
    State state() const { return m_motion.state(); }
    const PopupMotion &motion() const { return m_motion; }
    // The cell (1-based), 0 once it gave it up.
    int row() const { return m_row; }
    int column() const { return m_column; }
    // The bottom edge of its cell, where it grows from.
    int top() const { return m_motion.bottom(); }
    // Milliseconds shown so far.
    int counter() const { return m_motion.counter(); }
    int winLeft() const { return m_motion.geometry().x(); }
    int winTop() const { return m_motion.geometry().y(); }
    int winHeight() const { return m_motion.geometry().height(); }
    bool finished() const { return m_motion.state() == State::Closed; }

    NoticeLabel *titleLabel() const { return m_titleLabel; }
    NoticeLabel *textLabel() const { return m_textLabel; }
    QAbstractButton *closeImage() const { return m_closeImage; }
    // The pop-ups' fonts grow with the user's font: 1 at the default font, never below.
    static qreal fontScale();
    QToolButton *optionsButton() const { return m_optionsButton; }
    // The notice's icon, at the left of the message; hidden without one.
    QLabel *iconLabel() const { return m_iconLabel; }
    // The notice's action buttons, in the row of the options button.
    const QList<QAbstractButton *> &actionButtons() const { return m_actionButtons; }

    void onTextClicked();
    void onActionClicked(int action);
    void onCloseClicked();

Q_SIGNALS:
    // The message was clicked (action -1), or the action button of that index; the identifier is the notice's.
    void clicked(const QString &id, int action = -1);
    // The user closed it with its close image; the identifier is the notice's.
    void closeClicked(const QString &id);
    // The close handler: the pop-up is closing, still holding its cell if it has not shrunk away.
    void closing(notify::NotificationWindow *window);
    // The window is being destroyed.
    void discarded(notify::NotificationWindow *window);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void initialize();
    // Lays out the controls for a pop-up of size with these texts.
    void layoutContents(QSize size, const QString &title, const QString &text);
    // Places the window (height may be 0: nothing is shown then), through batch when given.
    void setWindowPos(const QRect &geometry, std::vector<platform::WindowPlace> *batch = nullptr);

    void onMouseDown(Qt::MouseButton button);
    void onTextEntered();
    void onTextLeft();

    platform::Desktop &m_desktop;
    Notice m_notice;
    PopupMotion m_motion;
    int m_row = 0;
    int m_column = 0;
    int m_actualHeight = 0;
    QAbstractButton *m_closeImage = nullptr;
    NoticeLabel *m_titleLabel = nullptr;
    NoticeLabel *m_textLabel = nullptr;
    QToolButton *m_optionsButton = nullptr;
    QLabel *m_iconLabel = nullptr;
    QList<QAbstractButton *> m_actionButtons;
    QImage m_background;
    bool m_closeHandled = false;
    bool m_restartPending = false;
};

} // namespace notify
