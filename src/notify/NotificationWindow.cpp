#include "notify/NotificationWindow.h"

#include "notify/CloseButton.h"
#include "notify/NoticeLabel.h"
#include "notify/PopupAccessible.h"
#include "notify/PopupGeometry.h"
#include "notify/PopupPainter.h"
#include "platform/Desktop.h"

#include <QAccessible>
#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QToolButton>

namespace notify {

namespace {

const QColor TextColour(36, 44, 53); // 3484708

} // namespace

NotificationWindow::NotificationWindow(platform::Desktop &desktop)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus),
      m_desktop(desktop)
{
    using G = PopupGeometry;
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_DeleteOnClose);
    // The content is anchored to the top edge and never moves within the window: a step that grows
    // the window repaints only the uncovered strip, one that shrinks it repaints nothing.
    setAttribute(Qt::WA_StaticContents);
    setFocusPolicy(Qt::NoFocus);
    installPopupAccessible();
    setWindowTitle(QStringLiteral("Velmora Alarm"));
    resize(G::BuiltWidth, G::BuiltHeight);

    // The glyph sits at its place in the pop-up, its target reaches a few pixels around it.
    m_closeImage = new CloseButton(this);
    m_closeImage->move(G::BuiltWidth - G::CloseFromRight - CloseButton::Margin, G::CloseTop - CloseButton::Margin);
    connect(m_closeImage, &QAbstractButton::clicked, this, &NotificationWindow::onCloseClicked);

    m_titleLabel = new NoticeLabel(this);
    m_titleLabel->setText(QStringLiteral("..."));
    m_titleLabel->move(G::TitleLeft, G::TitleTop);
    m_titleLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_titleLabel->installEventFilter(this);

    m_textLabel = new NoticeLabel(this);
    m_textLabel->setText(QStringLiteral("..."));
    m_textLabel->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_textLabel->setCursor(Qt::PointingHandCursor);
    m_textLabel->installEventFilter(this);

    for (QLabel *label : {m_titleLabel, m_textLabel}) {
        QPalette pal = label->palette();
        pal.setColor(QPalette::WindowText, TextColour);
        label->setPalette(pal);
    }

    m_optionsButton = new QToolButton(this);
    m_optionsButton->resize(G::BuiltWidth - 2 * G::RowMargin, G::RowHeight);
    m_optionsButton->setText(tr("Seçenekler"));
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
    title.setPixelSize(qRound(PopupGeometry::TitlePx * scale));
    title.setBold(true);
    m_titleLabel->setFont(title);
    QFont message(face);
    message.setPixelSize(qRound(PopupGeometry::MessagePx * scale));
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
    m_motion.start(bottomLeft, size.width(), notice.displayMs);
    if (!isVisible()) setWindowPos(m_motion.geometry());
    // The first growth step happens now, not on the next tick: the window is mapped and painted at
    // once, and the tick carries on from there. A window that shows another notice already stays mapped:
    // it is placed at its first step and painted anew, and announced as a new pop-up.
    const bool mapped = isVisible();
    step(size.height());
    if (mapped) {
        update();
        QAccessibleEvent alert(this, QAccessible::Alert);
        QAccessible::updateAccessibility(&alert);
    }
}

void NotificationWindow::layoutContents(QSize size, const QString &title, const QString &text)
{
    using G = PopupGeometry;
    const int width = size.width(), height = size.height();
    // The widget is as high as the grown window from the start: where the desktop lets it, the steps
    // show more or less of it without laying it out or painting it again.
    resize(width, G::grownHeight(height));
    const int glyphLeft = width - G::CloseFromRight;
    m_closeImage->move(glyphLeft - CloseButton::Margin, G::CloseTop - CloseButton::Margin);
    // The title's lines, with room above them for the accents of capital letters.
    m_titleLabel->resize(glyphLeft - G::TitleBeforeClose, m_titleLabel->heightOfLines(G::TitleLines));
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
    const int rowTop = height - G::RowHeight - G::RowMargin;
    const int rowWidth = width - 2 * G::RowMargin;
    m_optionsButton->setGeometry(G::RowMargin, rowTop, rowWidth, G::RowHeight);
    QList<QWidget *> row;
    if (!m_optionsButton->isHidden()) row.append(m_optionsButton);
    for (QAbstractButton *button : std::as_const(m_actionButtons))
        row.append(button);
    const int cell = row.isEmpty() ? 0 : (rowWidth - G::RowGap * int(row.size() - 1)) / int(row.size());
    for (qsizetype i = 0; i < row.size(); ++i)
        row.at(i)->setGeometry(G::RowMargin + int(i) * (cell + G::RowGap), rowTop, cell, G::RowHeight);
    const int below = m_actionButtons.isEmpty() ? 0 : G::RowHeight + G::RowGap;
    // The icon at the left of the message block, as high as a third of the pop-up.
    const bool icon = !m_notice.icon.isNull();
    const int side = icon ? std::min(qRound(G::IconSide * fontScale()), height / 3) : 0;
    const int left = icon ? G::RowMargin + side + G::IconGap : G::MessageSide;
    const int messageWidth = width - left - G::MessageSide;
    // The message wraps at its width and takes the height of the wrapped text, within its limits.
    const int messageHeight = height - G::MessageHeightLeft - below;
    m_textLabel->setMaximumSize(messageWidth, messageHeight);
    m_textLabel->resize(messageWidth, m_textLabel->heightFor(messageWidth, messageHeight));
    m_textLabel->move(left + (messageWidth - m_textLabel->width()) / 2, (height - below - m_textLabel->height()) / 2);
    m_iconLabel->setVisible(icon);
    if (icon) {
        m_iconLabel->setPixmap(
            QPixmap::fromImage(m_notice.icon.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
        m_iconLabel->setGeometry(G::RowMargin, (height - below - side) / 2, side, side);
    }
    m_background = QImage();
}

void NotificationWindow::setWindowPos(const QRect &geometry, std::vector<platform::WindowPlace> *batch)
{
    if (geometry.height() > 0) {
        const platform::WindowPlace place{this, geometry, PopupGeometry::grownHeight(m_actualHeight)};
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
    switch (m_motion.step(notifyHeight)) {
    case PopupMotion::Step::Moved:
        setWindowPos(m_motion.geometry(), batch);
        return false;
    case PopupMotion::Step::Gone:
        QMetaObject::invokeMethod(
            this, [this] { close(); }, Qt::QueuedConnection);
        return true;
    case PopupMotion::Step::Still:
        break;
    }
    return false;
}

void NotificationWindow::holdCountdown(bool held)
{
    m_motion.hold(held);
}

void NotificationWindow::moveCell(QPoint bottomLeft)
{
    setWindowPos(m_motion.moveTo(bottomLeft));
}

void NotificationWindow::shrink()
{
    m_motion.shrink();
}

void NotificationWindow::restart(const Notice &notice)
{
    m_notice = notice;
    m_restartPending = true;
}

void NotificationWindow::applyRestart(bool remap)
{
    if (!std::exchange(m_restartPending, false)) return;
    if (remap && isVisible()) hide();
    const QRect place = m_motion.geometry();
    start(m_notice, m_row, m_column, QPoint(place.x(), m_motion.bottom()),
          QSize(place.width() > 0 ? place.width() : width(), m_actualHeight));
}

void NotificationWindow::paintEvent(QPaintEvent *event)
{
    const int w = width();
    const int h = m_actualHeight > 0 ? m_actualHeight : height();
    if (m_background.isNull() || m_background.width() != w || m_background.height() != h)
        m_background = sharedPopupBackground(w, h);
    QPainter painter(this);
    // Only what the step uncovered is painted; the rest stays in the backing store.
    const QRect area = event->rect();
    painter.drawImage(area.topLeft(), m_background, area);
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
    if (self && state() != State::Shrinking) close();
}

void NotificationWindow::onActionClicked(int action)
{
    const QPointer<NotificationWindow> self(this);
    Q_EMIT clicked(m_notice.id, action);
    if (self && state() != State::Shrinking) close();
}

void NotificationWindow::replaceTexts(const QString &title, const QString &text)
{
    m_notice.title = title;
    m_notice.text = text;
    const QRect place = m_motion.geometry();
    layoutContents(QSize(place.width() > 0 ? place.width() : width(), m_actualHeight), title, text);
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
        m_motion.close();
        Q_EMIT closing(this);
        m_row = 0;
        m_column = 0;
    }
    event->accept();
}

} // namespace notify
