#include "notify/NotificationWindow.h"

#include "notify/CloseButton.h"
#include "notify/NoticeLabel.h"
#include "platform/Desktop.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPointer>
#include <QToolButton>

#include <array>
#include <cstdlib>

namespace notify {

namespace {

const QRgb clBtnFace = qRgb(240, 240, 240);
const QRgb clGray = qRgb(0x80, 0x80, 0x80);
const QRgb clSilver = qRgb(0xC0, 0xC0, 0xC0);
const QRgb clWhite = qRgb(0xFF, 0xFF, 0xFF);
const QColor TextColour(36, 44, 53); // 3484708

int redOf(Color c)
{
    return c & 0xFF;
}
int greenOf(Color c)
{
    return (c >> 8) & 0xFF;
}
int blueOf(Color c)
{
    return (c >> 16) & 0xFF;
}

// a * b / c rounded to the nearest integer, halves away from zero.
int scaleRounded(int a, int b, int c)
{
    const long long p = static_cast<long long>(a) * b;
    const long long q = c;
    const long long magnitude = (std::llabs(p) + std::llabs(q) / 2) / std::llabs(q);
    return static_cast<int>(((p < 0) != (q < 0)) ? -magnitude : magnitude);
}

// Raster drawing with the semantics of a pen that moves and draws lines ending just before their end
// point; pixels outside the image are dropped.
class Canvas {
public:
    explicit Canvas(QImage &image) : m_image(image) {}

    void setPen(QRgb colour) { m_pen = colour; }
    void moveTo(int x, int y) { m_x = x, m_y = y; }
    void lineTo(int x, int y)
    {
        const int dx = x - m_x, dy = y - m_y;
        const int steps = std::max(std::abs(dx), std::abs(dy));
        for (int k = 0; k < steps; ++k) {
            // Along the major axis one pixel per step; the minor axis rounded to the nearest pixel.
            const int px = m_x + (std::abs(dx) == steps ? k * (dx > 0 ? 1 : -1) : scaleRounded(k, dx, steps));
            const int py = m_y + (std::abs(dy) == steps ? k * (dy > 0 ? 1 : -1) : scaleRounded(k, dy, steps));
            pixel(px, py, m_pen);
        }
        m_x = x, m_y = y;
    }
    void fill(int left, int top, int right, int bottom, QRgb colour)
    {
        for (int y = std::max(top, 0); y < std::min(bottom, m_image.height()); ++y)
            for (int x = std::max(left, 0); x < std::min(right, m_image.width()); ++x)
                m_image.setPixel(x, y, colour);
    }
    // The outline of a rectangle whose right and bottom edges are exclusive.
    void frame(int left, int top, int right, int bottom)
    {
        moveTo(left, top);
        lineTo(right - 1, top);
        lineTo(right - 1, bottom - 1);
        lineTo(left, bottom - 1);
        lineTo(left, top);
    }

private:
    void pixel(int x, int y, QRgb colour)
    {
        if (x >= 0 && y >= 0 && x < m_image.width() && y < m_image.height()) m_image.setPixel(x, y, colour);
    }

    QImage &m_image;
    QRgb m_pen = 0;
    int m_x = 0, m_y = 0;
};

// A pop-up as assistive tools see it: a notification named by its title, whose labels carry its text,
// and whose default action opens it as a click does. It has no description: Orca 43 speaks a notification
// as its role, its name, then its showing labels (those named otherwise than it) or its description, and
// operators heard the text twice while the description repeated the text's label.
class PopupAccessible final : public QAccessibleWidget {
public:
    explicit PopupAccessible(NotificationWindow *window) : QAccessibleWidget(window, QAccessible::Notification) {}

    QString text(QAccessible::Text t) const override
    {
        const auto *window = static_cast<const NotificationWindow *>(widget());
        if (t == QAccessible::Name) return window->notice().title;
        if (t == QAccessible::Description) return {};
        return QAccessibleWidget::text(t);
    }
    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString &name) override
    {
        if (name == pressAction())
            QMetaObject::invokeMethod(static_cast<NotificationWindow *>(widget()), &NotificationWindow::onTextClicked,
                                      Qt::QueuedConnection);
    }
};

QAccessibleInterface *popupAccessible(const QString &, QObject *object)
{
    auto *window = qobject_cast<NotificationWindow *>(object);
    return window ? new PopupAccessible(window) : nullptr;
}

} // namespace

NotificationWindow::NotificationWindow(platform::Desktop &desktop)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus),
      m_desktop(desktop)
{
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_DeleteOnClose);
    // The content is anchored to the top edge and never moves within the window: a step that grows
    // the window repaints only the uncovered strip, one that shrinks it repaints nothing.
    setAttribute(Qt::WA_StaticContents);
    setFocusPolicy(Qt::NoFocus);
    static const bool accessibleInstalled = (QAccessible::installFactory(&popupAccessible), true);
    Q_UNUSED(accessibleInstalled);
    setWindowTitle(QStringLiteral("Velmora Alarm"));
    resize(169, 150);

    // The glyph sits at its place in the pop-up, its target reaches a few pixels around it.
    m_closeImage = new CloseButton(this);
    m_closeImage->move(154 - CloseButton::Margin, 8 - CloseButton::Margin);
    connect(m_closeImage, &QAbstractButton::clicked, this, &NotificationWindow::onCloseClicked);

    m_titleLabel = new NoticeLabel(this);
    m_titleLabel->setText(QStringLiteral("..."));
    m_titleLabel->setGeometry(7, 4, 97, 23);
    m_titleLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_titleLabel->installEventFilter(this);

    m_textLabel = new NoticeLabel(this);
    m_textLabel->setText(QStringLiteral("..."));
    m_textLabel->move(5, 32);
    m_textLabel->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_textLabel->setCursor(Qt::PointingHandCursor);
    m_textLabel->installEventFilter(this);

    for (QLabel *label : {m_titleLabel, m_textLabel}) {
        QPalette pal = label->palette();
        pal.setColor(QPalette::WindowText, TextColour);
        label->setPalette(pal);
    }

    m_optionsButton = new QToolButton(this);
    m_optionsButton->setGeometry(8, 124, 153, 19);
    m_optionsButton->setText(QStringLiteral("Seçenekler"));
    m_optionsButton->setAutoRaise(true);
    m_optionsButton->setPopupMode(QToolButton::InstantPopup);
    m_optionsButton->setFocusPolicy(Qt::NoFocus);

    m_iconLabel = new QLabel(this);
    m_iconLabel->setAlignment(Qt::AlignCenter);
    m_iconLabel->hide();

    initialize();
    desktop.prepareNotificationWindow(this);
}

NotificationWindow::~NotificationWindow()
{
    Q_EMIT discarded(this);
}

qreal NotificationWindow::fontScale()
{
    // The sizes below are those at the default font, 9 points (12 pixels at 96 dots per inch).
    const QFont font = QApplication::font();
    const qreal scale = font.pointSizeF() > 0 ? font.pointSizeF() / 9.0 : font.pixelSize() / 12.0;
    return std::max<qreal>(1.0, scale);
}

void NotificationWindow::initialize()
{
    const QString face = QApplication::font("QMenu").family();
    const qreal scale = fontScale();
    QFont title(face);
    title.setPixelSize(qRound(11 * scale));
    title.setBold(true);
    m_titleLabel->setFont(title);
    QFont message(face);
    message.setPixelSize(qRound(13 * scale));
    message.setBold(true);
    m_textLabel->setFont(message);
}

void NotificationWindow::start(const Notice &notice, int row, int column, QPoint bottomLeft, QSize size)
{
    m_notice = notice;
    m_row = row;
    m_column = column;
    m_actualHeight = size.height();
    qDeleteAll(std::exchange(m_actionButtons, {}));
    for (const QString &title : notice.actions.mid(0, Notice::MaxActions)) {
        auto *button = new QToolButton(this);
        button->setText(title);
        button->setAutoRaise(true);
        button->setFocusPolicy(Qt::NoFocus);
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
        const int index = int(m_actionButtons.size());
        connect(button, &QAbstractButton::clicked, this, [this, index] { onActionClicked(index); });
        m_actionButtons.append(button);
    }
    layoutContents(size, notice.title, notice.text);
    m_top = bottomLeft.y();
    m_counter = 0;
    m_state = State::Growing;
    setWindowPos(QRect(bottomLeft.x(), bottomLeft.y(), size.width(), 0));
    // The first growth step happens now, not on the next tick: the window is mapped and painted at
    // once, and the tick carries on from there.
    step(size.height());
}

int NotificationWindow::grownHeight(int height)
{
    // The steps grow the window 4 pixels at a time until it is as high as the pop-up, or higher.
    return (std::max(height, 0) + 3) / 4 * 4;
}

void NotificationWindow::layoutContents(QSize size, const QString &title, const QString &text)
{
    const int width = size.width(), height = size.height();
    // The widget is as high as the grown window from the start: where the desktop lets it, the steps
    // show more or less of it without laying it out or painting it again.
    resize(width, grownHeight(height));
    const int glyphLeft = width - 20;
    m_closeImage->move(glyphLeft - CloseButton::Margin, 8 - CloseButton::Margin);
    m_textLabel->setMaximumSize(width - 10, height - 50);
    // Two lines of the title, with room above them for the accents of capital letters.
    m_titleLabel->resize(glyphLeft - 15, m_titleLabel->heightOfLines(2));
    m_textLabel->resize(width - 10, height - 58);
    // Line breaks may come as CR LF; the label breaks on the LF.
    QString shown = text;
    shown.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    m_textLabel->setText(shown);
    m_titleLabel->setText(title);
    // The window's name carries the notice, for assistive tools that list windows.
    setWindowTitle(title + QStringLiteral(" - ") + text.simplified());
    setAccessibleName(title);
    // The bottom row: the options button and the notice's actions side by side; the message stays above a
    // row of actions.
    const int rowHeight = m_optionsButton->height(), gap = 4;
    const int rowTop = height - rowHeight - 10;
    m_optionsButton->setGeometry(10, rowTop, width - 20, rowHeight);
    QList<QWidget *> row;
    if (!m_optionsButton->isHidden()) row.append(m_optionsButton);
    for (QAbstractButton *button : std::as_const(m_actionButtons))
        row.append(button);
    const int cell = row.isEmpty() ? 0 : (width - 20 - gap * int(row.size() - 1)) / int(row.size());
    for (qsizetype i = 0; i < row.size(); ++i)
        row.at(i)->setGeometry(10 + int(i) * (cell + gap), rowTop, cell, rowHeight);
    const int below = m_actionButtons.isEmpty() ? 0 : rowHeight + gap;
    // The icon at the left of the message block, as high as a third of the pop-up.
    const bool icon = !m_notice.icon.isNull();
    const int side = icon ? std::min(qRound(40 * fontScale()), height / 3) : 0;
    const int left = icon ? 10 + side + 6 : 5, messageWidth = width - left - 5;
    // The message wraps at its width and takes the height of the wrapped text, within its limits.
    m_textLabel->setMaximumSize(messageWidth, height - 50 - below);
    m_textLabel->resize(messageWidth, m_textLabel->heightFor(messageWidth, height - 50 - below));
    m_textLabel->move(left + (messageWidth - m_textLabel->width()) / 2, (height - below - m_textLabel->height()) / 2);
    m_iconLabel->setVisible(icon);
    if (icon) {
        m_iconLabel->setPixmap(
            QPixmap::fromImage(m_notice.icon.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
        m_iconLabel->setGeometry(10, (height - below - side) / 2, side, side);
    }
    m_background = QImage();
}

void NotificationWindow::setWindowPos(const QRect &geometry, std::vector<platform::WindowPlace> *batch)
{
    m_winLeft = geometry.x();
    m_winTop = geometry.y();
    m_winWidth = geometry.width();
    m_winHeight = geometry.height();
    if (geometry.height() > 0) {
        const platform::WindowPlace place{this, geometry, grownHeight(m_actualHeight)};
        // During a tick the shown pop-ups are placed together, by the desktop in one go.
        if (isVisible() && batch) {
            batch->push_back(place);
            return;
        }
        if (!m_desktop.placeWindows({place}) && this->geometry() != geometry) setGeometry(geometry);
        if (!isVisible()) {
            show();
            // Assistive tools announce it with its title and text: on AT-SPI from its showing as a
            // notification (Qt 6.4's bridge drops the alert), elsewhere from the alert as well.
            QAccessibleEvent alert(this, QAccessible::Alert);
            QAccessible::updateAccessibility(&alert);
        }
    } else if (isVisible()) {
        // A window cannot be 0 pixels high on screen: at 0 it is simply not shown.
        hide();
    }
}

bool NotificationWindow::step(int notifyHeight, std::vector<platform::WindowPlace> *batch)
{
    switch (m_state) {
    case State::Growing:
        if (m_winHeight < notifyHeight)
            setWindowPos(QRect(m_winLeft, m_winTop - 4, m_winWidth, m_winHeight + 4), batch);
        else
            m_state = State::Showing;
        break;
    case State::Showing:
        if (m_held) break;
        if (m_counter < m_notice.displayMs)
            m_counter += 20;
        else if (m_notice.displayMs != -1)
            m_state = State::Shrinking;
        break;
    case State::Shrinking:
        if (m_winHeight > 0) {
            setWindowPos(QRect(m_winLeft, m_winTop + 4, m_winWidth, m_winHeight - 4), batch);
        } else {
            m_state = State::Closed;
            m_finished = true;
            QMetaObject::invokeMethod(
                this, [this] { close(); }, Qt::QueuedConnection);
            return true;
        }
        break;
    default:
        break;
    }
    return false;
}

void NotificationWindow::holdCountdown(bool held)
{
    if (held == m_held) return;
    m_held = held;
    if (!held && (m_state == State::Growing || m_state == State::Showing)) m_counter = 0;
}

void NotificationWindow::moveCell(QPoint bottomLeft)
{
    m_top = bottomLeft.y();
    setWindowPos(QRect(bottomLeft.x(), bottomLeft.y() - m_winHeight, m_winWidth, m_winHeight));
}

void NotificationWindow::shrink()
{
    m_counter = m_notice.displayMs;
    m_state = State::Shrinking;
}

QImage NotificationWindow::paintBackground(int width, int height, Color startColor, Color endColor)
{
    QImage image(std::max(width, 1), std::max(height, 1), QImage::Format_RGB32);
    image.fill(clBtnFace);
    Canvas canvas(image);

    // Gradient in bands from the start colour to the end colour.
    const int top = 4, bottom = height - 4, left = 4, right = width - 4;
    const int h = bottom - top;
    if (startColor == endColor) {
        canvas.fill(left, top, right, bottom, qRgb(redOf(startColor), greenOf(startColor), blueOf(startColor)));
    } else if (h > 0) {
        const int n = std::max(2, std::min(50, h));
        const int b = h / n;
        for (int i = 0; i < n; ++i) {
            const int red = redOf(startColor) + scaleRounded(i, redOf(endColor) - redOf(startColor), n - 1);
            const int green = greenOf(startColor) + scaleRounded(i, greenOf(endColor) - greenOf(startColor), n - 1);
            const int blue = blueOf(startColor) + scaleRounded(i, blueOf(endColor) - blueOf(startColor), n - 1);
            canvas.fill(left, top + i * b, right, top + (i + 1) * b, qRgb(red, green, blue));
        }
        canvas.fill(left, top + n * b, right, bottom, qRgb(redOf(endColor), greenOf(endColor), blueOf(endColor)));
    }

    canvas.setPen(clGray);
    canvas.frame(4, 4, width - 4, height - 4);

    // Bevel.
    canvas.setPen(clSilver);
    canvas.moveTo(0, 0);
    canvas.lineTo(width, 0);
    canvas.setPen(clWhite);
    canvas.lineTo(width, 1);
    canvas.lineTo(0, 1);
    canvas.setPen(clGray);
    canvas.lineTo(3, 3);
    canvas.lineTo(width - 4, 3);
    canvas.lineTo(width - 5, 4);
    canvas.lineTo(4, 4);

    canvas.setPen(clSilver);
    canvas.moveTo(0, 0);
    canvas.lineTo(0, height);
    canvas.setPen(clWhite);
    canvas.lineTo(1, height);
    canvas.lineTo(1, 1);
    canvas.setPen(clGray);
    canvas.lineTo(3, 3);
    canvas.lineTo(3, height - 4);
    canvas.lineTo(4, height - 5);
    canvas.lineTo(4, 4);

    const struct {
        QRgb pen;
        int x0, y0, x1, y1;
    } lines[] = {
        {clGray, 0, height, width, height},
        {clWhite, 3, height - 3, width - 3, height - 3},
        {clSilver, 4, height - 4, width - 4, height - 4},
        {clGray, width - 1, 1, width - 1, height - 1},
        {clWhite, width - 3, 3, width - 3, height - 3},
        {clSilver, width - 4, 4, width - 4, height - 4},
    };
    for (const auto &line : lines) {
        canvas.setPen(line.pen);
        canvas.moveTo(line.x0, line.y0);
        canvas.lineTo(line.x1, line.y1);
    }
    return image;
}

void NotificationWindow::paintEvent(QPaintEvent *event)
{
    const int w = width();
    const int h = m_actualHeight > 0 ? m_actualHeight : height();
    if (m_background.isNull() || m_background.width() != w || m_background.height() != h)
        m_background = sharedBackground(w, h, m_notice.startColor, m_notice.endColor);
    QPainter painter(this);
    // Only what the step uncovered is painted; the rest stays in the backing store.
    const QRect area = event->rect();
    painter.drawImage(area.topLeft(), m_background, area);
}

QImage NotificationWindow::sharedBackground(int width, int height, Color startColor, Color endColor)
{
    // Pop-ups of one size and colours share one image: a screen full of them paints the gradient once.
    struct Entry {
        int width, height;
        Color start, end;
        QImage image;
    };
    static std::array<Entry, 4> cache{};
    static size_t next = 0;
    for (const Entry &e : cache)
        if (!e.image.isNull() && e.width == width && e.height == height && e.start == startColor && e.end == endColor)
            return e.image;
    Entry &slot = cache[next];
    next = (next + 1) % cache.size();
    slot = {width, height, startColor, endColor, paintBackground(width, height, startColor, endColor)};
    return slot.image;
}

void NotificationWindow::mousePressEvent(QMouseEvent *event)
{
    onMouseDown(event->button());
}

void NotificationWindow::onMouseDown(Qt::MouseButton button)
{
    if (button == Qt::LeftButton) onTextClicked();
}

void NotificationWindow::onTextClicked()
{
    const QPointer<NotificationWindow> self(this);
    Q_EMIT clicked(m_notice.id);
    if (self && m_state != State::Shrinking) close();
}

void NotificationWindow::onActionClicked(int action)
{
    const QPointer<NotificationWindow> self(this);
    Q_EMIT clicked(m_notice.id, action);
    if (self && m_state != State::Shrinking) close();
}

void NotificationWindow::replaceTexts(const QString &title, const QString &text)
{
    m_notice.title = title;
    m_notice.text = text;
    const QRect place(m_winLeft, m_winTop, m_winWidth, m_winHeight);
    layoutContents(QSize(m_winWidth > 0 ? m_winWidth : width(), m_actualHeight), title, text);
    if (place.height() > 0) setWindowPos(place);
    update();
}

void NotificationWindow::onCloseClicked()
{
    Q_EMIT closeClicked(m_notice.id);
    close();
}

void NotificationWindow::onTextEntered()
{
    QFont f = m_textLabel->font();
    f.setUnderline(true);
    m_textLabel->setFont(f);
}

void NotificationWindow::onTextLeft()
{
    QFont f = m_textLabel->font();
    f.setUnderline(false);
    m_textLabel->setFont(f);
}

bool NotificationWindow::eventFilter(QObject *watched, QEvent *event)
{
    const bool press = event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick;
    const bool release = event->type() == QEvent::MouseButtonRelease;
    const auto isLeftClick = [&] {
        auto *me = static_cast<QMouseEvent *>(event);
        return me->button() == Qt::LeftButton &&
               static_cast<QWidget *>(watched)->rect().contains(me->position().toPoint());
    };
    if (watched == m_textLabel) {
        if (event->type() == QEvent::Enter)
            onTextEntered();
        else if (event->type() == QEvent::Leave)
            onTextLeft();
        else if (release && isLeftClick()) {
            onTextClicked();
            return true;
        }
        // Presses on the message are its own, not the window's.
        return press || release;
    }
    if (watched == m_titleLabel) return press || release; // a press on the title does nothing
    return QWidget::eventFilter(watched, event);
}

void NotificationWindow::closeEvent(QCloseEvent *event)
{
    // The close handler: runs once, then the window frees itself.
    if (!m_closeHandled) {
        m_closeHandled = true;
        m_state = State::Closed;
        m_finished = true;
        Q_EMIT closing(this);
        m_row = 0;
        m_column = 0;
    }
    event->accept();
}

} // namespace notify
