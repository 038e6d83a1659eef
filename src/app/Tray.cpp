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
    m_menu->addAction(QStringLiteral("Program &Ayarları"), this, &Tray::onSettings);
    m_menu->addSeparator();
    m_recentMenu = m_menu->addMenu(QStringLiteral("&Son bildirimler"));
    m_recentMenu->setEnabled(false);
    m_quietMenu = m_menu->addMenu(QStringLiteral("Sess&iz mod"));
    m_quietMenu->addAction(QStringLiteral("1 saat"), this, [this] { Q_EMIT quietChosen(0); });
    m_quietMenu->addAction(QStringLiteral("Gün sonuna kadar"), this, [this] { Q_EMIT quietChosen(1); });
    m_quietMenu->addAction(QStringLiteral("Kapatılana kadar"), this, [this] { Q_EMIT quietChosen(2); });
    m_quietMenu->addSeparator();
    m_quietOff = m_quietMenu->addAction(QStringLiteral("Sessiz modu kapat"), this, [this] { Q_EMIT quietChosen(-1); });
    m_quietOff->setEnabled(false);
    m_showAction = m_menu->addAction(QStringLiteral("&Göster"), this, &Tray::onShow);
    m_menu->addAction(QStringLiteral("&Kapat"), this, &Tray::onExit);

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

QString Tray::hint(int missedCount, const QString &quiet, int pageCount)
{
    QString text = QStringLiteral("Velmora Alarm");
    QStringList counts;
    if (pageCount > 0) counts.append(QStringLiteral("%1 okunmamış").arg(pageCount));
    if (missedCount > 0) counts.append(QStringLiteral("%1 yeni bildirim").arg(missedCount));
    if (!counts.isEmpty()) text += QStringLiteral(" — ") + counts.join(QStringLiteral(", "));
    if (!quiet.isEmpty()) text += QStringLiteral(" — ") + quiet;
    return text;
}

void Tray::setMissedCount(int count)
{
    if (count == m_missedCount) return;
    m_missedCount = count;
    updateIcon();
}

void Tray::setPageCount(int count)
{
    count = qMax(0, count);
    if (count == m_pageCount) return;
    m_pageCount = count;
    updateIcon();
}

int Tray::shownCount() const
{
    return TrayBadge::shownCount(m_pageCount, m_missedCount);
}

void Tray::setQuiet(const QString &description)
{
    if (description == m_quiet) return;
    m_quiet = description;
    m_quietOff->setEnabled(quiet());
    updateIcon();
}

void Tray::updateIcon()
{
    const QIcon base = quiet() ? quietIcon(m_bell) : m_bell;
    const int shown = shownCount();
    m_trayIcon->setIcon(shown > 0 ? TrayBadge::icon(base, shown) : base);
    m_trayIcon->setToolTip(hint(m_missedCount, m_quiet, m_pageCount));
}

QIcon Tray::quietIcon(const QIcon &bell)
{
    QIcon result;
    for (int size : TrayBadge::sizes()) {
        QPixmap pm = bell.pixmap(size, size);
        if (pm.size() != QSize(size, size)) pm = pm.scaled(size, size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        // A red stroke from the upper left to the lower right, edged in white to stand out on any tray.
        const qreal width = qMax(2.0, size / 8.0);
        const QLineF stroke(size * 0.12, size * 0.12, size * 0.88, size * 0.88);
        p.setPen(QPen(Qt::white, width + 2, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(stroke);
        p.setPen(QPen(QColor(0xd3, 0x2f, 0x2f), width, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(stroke);
        p.end();
        result.addPixmap(pm);
    }
    return result;
}

void Tray::setRecentNotices(const QStringList &labels)
{
    m_recentMenu->clear();
    for (qsizetype i = 0; i < labels.size(); ++i)
        m_recentMenu->addAction(labels.at(i), this, [this, i] { Q_EMIT recentNoticeChosen(int(i)); });
    if (!labels.isEmpty()) {
        m_recentMenu->addSeparator();
        m_recentMenu->addAction(QStringLiteral("Listeyi temizle"), this, &Tray::clearRecentChosen);
    }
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
