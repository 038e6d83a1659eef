/*
 * Puts an icon with a menu in the system tray and hands each choice on to the host, which does the
 * work. The tray keeps no state of the program; it holds a plain pointer to the host, which must
 * outlive it. The icon is painted in code and also serves as the window's icon.
 */
#include "app/MainTray.h"

#include <QMenu>
#include <QPainter>
#include <QPainterPath>

TMainTray::TMainTray(ITrayHost *host, QObject *parent) : QObject(parent), m_host(host)
{
    // Created without a parent, since setContextMenu takes no ownership; the destroyed connection
    // below frees it.
    m_pmTray = new QMenu();
    m_pmTray->addAction(QStringLiteral("Program Ayarları"), this, &TMainTray::MnuAyarClick);
    m_pmTray->addSeparator();
    m_pmTray->addAction(QStringLiteral("Göster"), this, &TMainTray::MnuGosterClick);
    m_pmTray->addAction(QStringLiteral("Kapat"), this, &TMainTray::MnuProgramKapatClick);

    m_trayIcon1 = new QSystemTrayIcon(ProgramIcon(), this);
    m_trayIcon1->setToolTip(QStringLiteral("Velmora Alarm"));
    m_trayIcon1->setContextMenu(m_pmTray);
    connect(m_trayIcon1, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        // A single click does nothing; the right button opens the menu by itself.
        if (reason == QSystemTrayIcon::DoubleClick) TrayIcon1DblClick();
    });
    connect(this, &QObject::destroyed, m_pmTray, &QObject::deleteLater);
    m_trayIcon1->show();
}

void TMainTray::TrayIcon1DblClick()
{
    m_host->DskShowProgram();
}

void TMainTray::MnuAyarClick()
{
    // The window comes up first, so that the dialog opens over a visible parent.
    m_host->DskShowProgram();
    m_host->OpenSettingsDialog();
}

void TMainTray::MnuGosterClick()
{
    m_host->DskShowProgram();
}

void TMainTray::MnuProgramKapatClick()
{
    m_host->RequestProgramClose();
}

QIcon TMainTray::ProgramIcon()
{
    // A bell on a green disc, drawn here so that no image file is needed.
    QIcon icon;
    for (int size : {16, 22, 24, 32, 48, 64}) {
        QPixmap pm(size, size);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        // The shapes are laid out on a 64 x 64 grid and scaled to each size: at 16 the factor is
        // 0.25, and the 60 wide disc becomes 15 pixels.
        p.scale(size / 64.0, size / 64.0);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(40, 167, 69));
        p.drawEllipse(QRectF(2, 2, 60, 60));
        QPainterPath bell;
        bell.moveTo(32, 12);
        bell.cubicTo(20, 12, 18, 24, 18, 34);
        bell.lineTo(14, 44);
        bell.lineTo(50, 44);
        bell.lineTo(46, 34);
        bell.cubicTo(46, 24, 44, 12, 32, 12);
        p.setBrush(QColor(242, 239, 235));
        p.drawPath(bell);
        // The clapper, in the bell's colour, just below its rim at 44.
        p.drawEllipse(QRectF(27, 45, 10, 8));
        icon.addPixmap(pm);
    }
    return icon;
}
