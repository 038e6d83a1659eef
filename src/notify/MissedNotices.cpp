#include "notify/MissedNotices.h"

#include "platform/Desktop.h"

#include <QEvent>
#include <QWidget>

namespace notify {

MissedNotices::MissedNotices(platform::Desktop &desktop, QWidget *window, QObject *parent)
    : QObject(parent), m_desktop(desktop), m_window(window)
{
    if (window) window->installEventFilter(this);
}

bool MissedNotices::inFront() const
{
    return m_desktop.windowInFront(m_window);
}

void MissedNotices::add(const ShownNotice &notice)
{
    m_recent.prepend(notice);
    while (m_recent.size() > MaxRecent)
        m_recent.removeLast();
    if (!inFront()) m_missed.append(notice.id);
    Q_EMIT changed();
}

void MissedNotices::clicked(const QString &id)
{
    m_missed.removeAll(id);
    Q_EMIT changed();
}

void MissedNotices::seen()
{
    if (m_missed.isEmpty()) return;
    m_missed.clear();
    Q_EMIT changed();
}

QString MissedNotices::label(const ShownNotice &notice)
{
    QString text = notice.text;
    text.replace(QStringLiteral("\r\n"), QStringLiteral(" ")).replace(QLatin1Char('\n'), QLatin1Char(' '));
    QString title = notice.title;
    title.replace(QLatin1Char('\n'), QLatin1Char(' ')).remove(QLatin1Char('\r'));
    // The menu would take "&" for a shortcut's mark.
    QString label =
        notice.at.toString(QStringLiteral("HH:mm")) + QStringLiteral("  ") + title + QStringLiteral(" — ") + text;
    return label.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

QStringList MissedNotices::labels() const
{
    QStringList result;
    for (const ShownNotice &n : m_recent)
        result.append(label(n));
    return result;
}

bool MissedNotices::eventFilter(QObject *watched, QEvent *event)
{
    // Qt may still take a hidden window for the active one, and then reports no activation when it comes
    // back: its showing counts too.
    if (watched == m_window) switch (event->type()) {
        case QEvent::WindowActivate:
            seen();
            break;
        case QEvent::Show:
        case QEvent::ActivationChange:
        case QEvent::WindowStateChange:
            if (inFront()) seen();
            break;
        default:
            break;
        }
    return QObject::eventFilter(watched, event);
}

} // namespace notify
