/*
 * Keeps dialogs inside the usable area of their screen, window frame included. An event filter on
 * the whole application hands a top-level dialog to fit() when it is shown or moved. fit() works
 * out the room, moves the content into a scroll area if its minimum size is too large, then limits
 * the size and last shifts the position, which depends on the final size. The QApplication must
 * exist before a DialogFit is made.
 */
#include "app/DialogFit.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLayout>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QVBoxLayout>
#include <QWindow>

namespace app {
namespace {

// Property set on a dialog whose content already scrolls, so that later show and move events do
// not wrap it a second time.
const char *const Scrolls = "velmoraDialogScrolls";

// The window manager's frame: known once the dialog was mapped, estimated before.
QMargins frameOf(QDialog *dialog)
{
    if (const QWindow *window = dialog->windowHandle(); window && !window->frameMargins().isNull())
        return window->frameMargins();
    // The estimate allows 4 pixels at the sides and bottom. On top it takes the larger of the
    // style's title bar and the font height plus 8: 20 against 16 + 8 gives 24.
    const int title = dialog->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, dialog);
    return QMargins(4, qMax(title, dialog->fontMetrics().height() + 8), 4, 4);
}

bool holdsButtons(QLayoutItem *item)
{
    // A plain container counts only with a push button and at most 8 descendants, so that a whole
    // page that happens to hold a button is not taken for the button row.
    if (QWidget *widget = item->widget())
        return qobject_cast<QDialogButtonBox *>(widget) || qobject_cast<QAbstractButton *>(widget) ||
               (!widget->findChildren<QPushButton *>().isEmpty() && widget->findChildren<QWidget *>().size() <= 8);
    if (QLayout *layout = item->layout()) {
        bool any = false;
        for (int i = 0; i < layout->count() && !any; ++i)
            any = holdsButtons(layout->itemAt(i));
        return any;
    }
    return false;
}

// The dialog's content in a scroll area; its last row, when it holds the buttons, stays below it.
QScrollArea *scrollContent(QDialog *dialog)
{
    QLayout *old = dialog->layout();
    if (!old) return nullptr;
    QLayoutItem *buttons = nullptr;
    // A single item is left in place, or nothing would remain to scroll. The row is taken out
    // before the layout moves, so its widgets stay with the dialog.
    if (old->count() > 1 && holdsButtons(old->itemAt(old->count() - 1))) buttons = old->takeAt(old->count() - 1);
    const QMargins margins = old->contentsMargins();
    auto *content = new QWidget;
    content->setLayout(old); // takes the layout and its widgets from the dialog
    auto *scroll = new QScrollArea(dialog);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(content);
    // Possible only now that the old layout has gone to content: a widget that still has a layout
    // does not accept another.
    auto *outer = new QVBoxLayout(dialog);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scroll, 1);
    if (buttons) {
        auto *row = new QVBoxLayout;
        // The old layout keeps its margins inside the scroll area, so the row repeats the side and
        // bottom ones to line up with it.
        row->setContentsMargins(margins.left(), 0, margins.right(), margins.bottom());
        // A nested layout is itself the item taken out and lives on in the row. For a widget,
        // addWidget() makes a new item, so the old one is deleted.
        if (QLayout *layout = buttons->layout())
            row->addLayout(layout);
        else if (QWidget *widget = buttons->widget()) {
            row->addWidget(widget);
            delete buttons;
        }
        outer->addLayout(row);
    }
    dialog->setProperty(Scrolls, true);
    return scroll;
}

QPushButton *defaultButton(QDialog *dialog)
{
    const QList<QPushButton *> buttons = dialog->findChildren<QPushButton *>();
    // isVisibleTo() tells whether a button would show along with the dialog, so this also works
    // before the dialog is on screen.
    for (QPushButton *button : buttons)
        if (button->isDefault() && button->isVisibleTo(dialog)) return button;
    for (QPushButton *button : buttons)
        if (button->autoDefault() && button->isVisibleTo(dialog)) return button;
    return nullptr;
}

} // namespace

DialogFit::DialogFit(QObject *parent) : QObject(parent)
{
    qApp->installEventFilter(this);
}

bool DialogFit::eventFilter(QObject *watched, QEvent *event)
{
    // A move can bring the dialog to another screen with less room. The move() in fit() leads back
    // here too, and that pass ends once no shift is left.
    if (event->type() == QEvent::Show || event->type() == QEvent::Move) {
        auto *dialog = qobject_cast<QDialog *>(watched);
        if (dialog && dialog->isWindow()) fit(dialog);
    }
    return QObject::eventFilter(watched, event);
}

void DialogFit::fit(QDialog *dialog)
{
    const QScreen *screen = dialog->screen();
    if (!screen) return;
    const QMargins frame = frameOf(dialog);
    const QRect area = screen->availableGeometry();
    const QSize room = area.marginsRemoved(frame).size();
    if (room.isEmpty()) return;

    if (!dialog->property(Scrolls).toBool() && dialog->layout()) {
        // Only a minimum that is too large calls for scrolling; a dialog that is merely too big at
        // present is just resized further down.
        const QSize least = dialog->minimumSize().expandedTo(dialog->layout()->totalMinimumSize());
        if (least.width() > room.width() || least.height() > room.height()) {
            const QSize wanted = dialog->size();
            // A dialog of a fixed size keeps it where the screen has room for it.
            dialog->setMinimumSize(0, 0);
            dialog->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
            // A constraint such as SetFixedSize would go on forcing the size that does not fit.
            dialog->layout()->setSizeConstraint(QLayout::SetDefaultConstraint);
            if (QScrollArea *scroll = scrollContent(dialog)) {
                dialog->resize(wanted.boundedTo(room));
                // A button inside the scrolled part is brought into view, once the scroll area has its size.
                if (QPushButton *button = defaultButton(dialog); button && scroll->widget()->isAncestorOf(button))
                    QMetaObject::invokeMethod(
                        scroll, [scroll, button] { scroll->ensureWidgetVisible(button, 0, 0); }, Qt::QueuedConnection);
            }
        }
    }
    // The minimum is lowered first, because resize() does not go below it.
    if (dialog->minimumWidth() > room.width() || dialog->minimumHeight() > room.height())
        dialog->setMinimumSize(dialog->minimumSize().boundedTo(room));
    if (dialog->width() > room.width() || dialog->height() > room.height())
        dialog->resize(dialog->size().boundedTo(room));

    // Inside the area, frame and all (a window's position is its frame's).
    const QRect outside(dialog->pos(), dialog->size().grownBy(frame));
    // With an area from 0 to 1023 and a dialog 300 wide at 900, the right edge is at 1199, so the
    // shift is -176 and the left edge lands on 724. Left and top are tested last and win if both
    // sides cannot fit, which keeps the title bar in reach.
    QPoint shift;
    if (outside.right() > area.right()) shift.rx() = area.right() - outside.right();
    if (outside.left() + shift.x() < area.left()) shift.rx() = area.left() - outside.left();
    if (outside.bottom() > area.bottom()) shift.ry() = area.bottom() - outside.bottom();
    if (outside.top() + shift.y() < area.top()) shift.ry() = area.top() - outside.top();
    if (!shift.isNull()) dialog->move(dialog->pos() + shift);
}

} // namespace app
