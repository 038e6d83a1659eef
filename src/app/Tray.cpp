#include "app/Tray.h"

#include "app/TrayBadge.h"

#include <QMenu>
#include <QPainter>
#include <QSvgRenderer>

// The resources sit in a static library: they are registered by hand (and outside a namespace).
static void initAppResources()
{
    Q_INIT_RESOURCE(app);
}

namespace app {

Tray::Tray(TrayHost *host, QObject *parent) : QObject(parent), m_host(host)
{
    m_menu = new QMenu();
    m_menu->addAction(QStringLiteral("Program Ayarları"), this, &Tray::onSettings);
    m_menu->addSeparator();
    m_recentMenu = m_menu->addMenu(QStringLiteral("Son bildirimler"));
    m_recentMenu->setEnabled(false);
    m_menu->addAction(QStringLiteral("Göster"), this, &Tray::onShow);
    m_menu->addAction(QStringLiteral("Kapat"), this, &Tray::onExit);

    m_bell = programIcon();
    m_trayIcon = new QSystemTrayIcon(m_bell, this);
    m_trayIcon->setToolTip(hint(0));
    m_trayIcon->setContextMenu(m_menu);
    connect(m_trayIcon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        // StatusNotifierItem hosts (KDE, swaybar) report a click as Trigger and never a double click; the
        // right button opens the menu by itself.
        if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick) onDoubleClick();
    });
    connect(this, &QObject::destroyed, m_menu, &QObject::deleteLater);
    m_trayIcon->show();
}

void Tray::onDoubleClick()
{
    m_host->showProgram();
}

void Tray::onSettings()
{
    m_host->showProgram();
    m_host->openSettingsDialog();
}

void Tray::onShow()
{
    m_host->showProgram();
}

void Tray::onExit()
{
    m_host->requestExit();
}

QString Tray::hint(int missedCount)
{
    if (missedCount <= 0) return QStringLiteral("Velmora Alarm");
    return QStringLiteral("Velmora Alarm — %1 yeni bildirim").arg(missedCount);
}

void Tray::setMissedCount(int count)
{
    if (count == m_missedCount) return;
    m_missedCount = count;
    m_trayIcon->setIcon(count > 0 ? TrayBadge::icon(m_bell, count) : m_bell);
    m_trayIcon->setToolTip(hint(count));
}

void Tray::setRecentNotices(const QStringList &labels)
{
    m_recentMenu->clear();
    for (qsizetype i = 0; i < labels.size(); ++i)
        m_recentMenu->addAction(labels.at(i), this, [this, i] { Q_EMIT recentNoticeChosen(int(i)); });
    m_recentMenu->setEnabled(!labels.isEmpty());
}

QIcon Tray::programIcon()
{
    // The bell of the installed icons, drawn from the same SVG at the sizes trays and title bars ask for.
    initAppResources();
    QSvgRenderer drawing(QStringLiteral(":/icons/velmora-alarm.svg"));
    QIcon icon;
    for (int size : {16, 22, 24, 32, 48, 64}) {
        QPixmap pm(size, size);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        drawing.render(&p);
        p.end();
        icon.addPixmap(pm);
    }
    return icon;
}

} // namespace app
