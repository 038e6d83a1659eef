/*
 * Keeps one presence flag per kind of tray and signals only when the combined answer flips. Bus
 * changes and the XEmbed reports both go through update(), which compares available() before and
 * after the change; the flag taken at construction picks which kind counts and stays fixed from
 * then on.
 */
#include "platform/TrayHostWatch.h"

#include <QDBusConnectionInterface>
#include <QDBusServiceWatcher>
#include <QLoggingCategory>

namespace platform {
namespace {

Q_LOGGING_CATEGORY(lcTray, "velmora.platform", QtWarningMsg)

} // namespace

TrayHostWatch::TrayHostWatch(const QDBusConnection &bus, QObject *parent) : QObject(parent)
{
    // Without a usable bus both StatusNotifier flags stay false, so the answer depends on
    // setXEmbedManager() alone.
    if (!bus.isConnected() || !bus.interface()) return;
    m_watcher = new QDBusServiceWatcher(watcherService(), bus, QDBusServiceWatcher::WatchForOwnerChange, this);
    connect(m_watcher, &QDBusServiceWatcher::serviceOwnerChanged, this,
            [this](const QString &, const QString &, const QString &owner) { setStatusNotifier(!owner.isEmpty()); });
    // Asked once, as the tray icon is made: Qt decides its kind of tray the same way.
    m_statusNotifier = bus.interface()->isServiceRegistered(watcherService()).value();
    m_statusNotifierAtStart = m_statusNotifier;
}

void TrayHostWatch::update(const std::function<void()> &change)
{
    const bool before = available();
    change();
    // With the watcher there at start, an XEmbed manager coming or going ends here.
    if (available() == before) return;
    qCInfo(lcTray, "A tray host %s", available() ? "is there" : "is gone: closing the window minimises it");
    Q_EMIT availableChanged(available());
}

void TrayHostWatch::setXEmbedManager(bool present)
{
    update([this, present] { m_xembed = present; });
}

void TrayHostWatch::setStatusNotifier(bool present)
{
    update([this, present] { m_statusNotifier = present; });
}

} // namespace platform
