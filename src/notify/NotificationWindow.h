#pragma once

#include "notify/NotificationManager.h"

#include <QImage>
#include <QPointer>
#include <QWidget>

class QLabel;
class QToolButton;

namespace notify {

// One notification pop-up: a frameless, topmost tool window with a gradient background, a bevelled
// frame, a bold title, a centred message, a close image and an optional options button.
class NotificationWindow : public QWidget {
    Q_OBJECT
public:
    explicit NotificationWindow(NotificationManager *owner);
    ~NotificationWindow() override;

    // Where the pop-up is in its life: growing from the bottom of its cell, shown for its display time,
    // shrinking, closed.
    enum class State { Created, Growing, Showing, Shrinking, Closed };

    QString text;
    QString title;
    QString id;
    int actualHeight = 0;
    int actualWidth = 0;
    int row = 0;
    int column = 0;
    int displayMs = 0;
    State state = State::Created;
    int top = 0;
    int counter = 0;
    Color startColor = 0;
    Color endColor = 0;

    // Lays out the controls for a pop-up of W x H with these texts.
    void layoutContents(int W, int H, const QString &title, const QString &text);
    // Places the window (height may be 0: nothing is shown then).
    void setWindowPos(int X, int Y, int Width, int Height);
    // One step of the state machine, on the manager's tick.
    void step(int notifyHeight);

    int winLeft() const { return m_winLeft; }
    int winTop() const { return m_winTop; }
    int winHeight() const { return m_winHeight; }
    bool finished() const { return m_finished; }

    QLabel *titleLabel() const { return m_titleLabel; }
    QLabel *textLabel() const { return m_textLabel; }
    QLabel *closeImage() const { return m_closeImage; }
    QToolButton *optionsButton() const { return m_optionsButton; }

    // The background (gradient, frame and bevel) for a pop-up of W x H, as painted.
    static QImage paintBackground(int W, int H, Color startColor, Color endColor);
    // paintBackground's image, shared by the pop-ups of one size and colours.
    static QImage sharedBackground(int W, int H, Color startColor, Color endColor);
    // The 11 x 11 close glyph.
    static QImage closeGlyph();

    // Cuts the tie to the manager: the window then neither reports clicks nor runs the close handler.
    void detachOwner() { m_owner = nullptr; }

    void onTextClicked();
    void onCloseClicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void initialize();
    void onMouseDown(Qt::MouseButton button);
    void onTextEntered();
    void onTextLeft();

    QPointer<NotificationManager> m_owner;
    QLabel *m_closeImage = nullptr;
    QLabel *m_titleLabel = nullptr;
    QLabel *m_textLabel = nullptr;
    QToolButton *m_optionsButton = nullptr;
    QImage m_background;
    int m_winLeft = 0;
    int m_winTop = 0;
    int m_winWidth = 0;
    int m_winHeight = 0;
    bool m_finished = false;
    bool m_closeHandled = false;
};

} // namespace notify
