/*
 * Runs the tray icon and its menu: choices leave as signals, and setters bring in the counts, the
 * quiet mode's description and the recent notices. A changed count or description is stored and
 * then passes through updateIcon, which rebuilds icon and tool tip together. It starts from the
 * plain m_bell, not from the icon on display, so strokes and badges do not pile up.
 * setRecentNotices rebuilds the submenu, fitRecentEntries cuts its texts to the screen, and an
 * open clear question follows the list.
 */
#include "app/Tray.h"

#include "app/TrayBadge.h"

#include <QApplication>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QProxyStyle>
#include <QPushButton>
#include <QScreen>
#include <QSvgRenderer>

// The resources sit in a static library: they are registered by hand (and outside a namespace).
static void initAppResources()
{
    Q_INIT_RESOURCE(app);
}

namespace app {
namespace {

// A menu that scrolls where it is taller than the screen, instead of running off it (the styles' own
// menus do not scroll).
class ScrollingMenuStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;
    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *returnData) const override
    {
        if (hint == SH_Menu_Scrollable) return 1;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

// Doubles the ampersands, since a single one in a menu text marks the next letter as its shortcut:
// "A&B" becomes "A&&B".
QString menuText(QString text)
{
    return text.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

// The way back from menuText, "A&&B" to "A&B", for tool tips and for measuring.
QString plainText(QString menuText)
{
    return menuText.replace(QStringLiteral("&&"), QStringLiteral("&"));
}

} // namespace

Tray::Tray(QObject *parent) : QObject(parent)
{
    m_menu = new QMenu();
    m_menu->addAction(tr("Program &Ayarları"), this, &Tray::onSettings);
    m_menu->addSeparator();
    m_recentMenu = m_menu->addMenu(tr("&Son bildirimler"));
    m_recentMenu->setEnabled(false);
    // Built from the style's name, because a QProxyStyle given the style object would take
    // ownership of the application's own style.
    auto *scrolling = new ScrollingMenuStyle(QApplication::style()->name());
    // setStyle does not take ownership, so the submenu is made the parent and deletes the style
    // with itself.
    scrolling->setParent(m_recentMenu);
    m_recentMenu->setStyle(scrolling);
    m_recentMenu->setToolTipsVisible(true);
    connect(m_recentMenu, &QMenu::aboutToShow, this, &Tray::fitRecentEntries);
    m_quietMenu = m_menu->addMenu(tr("Sess&iz mod"));
    // The numbers are what quietChosen's listeners receive: 0 for one hour, 1 until the end of the
    // day, 2 until switched off, and -1 to end quiet mode.
    m_quietMenu->addAction(tr("1 saat"), this, [this] { Q_EMIT quietChosen(0); });
    m_quietMenu->addAction(tr("Gün sonuna kadar"), this, [this] { Q_EMIT quietChosen(1); });
    m_quietMenu->addAction(tr("Kapatılana kadar"), this, [this] { Q_EMIT quietChosen(2); });
    m_quietMenu->addSeparator();
    m_quietOff = m_quietMenu->addAction(tr("Sessiz modu kapat"), this, [this] { Q_EMIT quietChosen(-1); });
    m_quietOff->setEnabled(false);
    m_showAction = m_menu->addAction(tr("&Göster"), this, &Tray::onShow);
    m_menu->addAction(tr("&Kapat"), this, &Tray::onExit);

    m_bell = programIcon();
    m_trayIcon = new QSystemTrayIcon(m_bell, this);
    m_trayIcon->setToolTip(hint(0));
    m_trayIcon->setContextMenu(m_menu);
    connect(m_trayIcon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        // StatusNotifierItem hosts (KDE, swaybar) report a click as Trigger and never a double click; the
        // right button opens the menu by itself.
        if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick) onDoubleClick();
    });
    // The menu has no parent, as Tray is not a widget, and setContextMenu does not take ownership,
    // so it is deleted here.
    connect(this, &QObject::destroyed, m_menu, &QObject::deleteLater);
    m_trayIcon->show();
}

void Tray::onDoubleClick()
{
    Q_EMIT showChosen();
}

void Tray::onSettings()
{
    // The window is asked for first, so directly connected listeners have shown it before the
    // settings are requested.
    Q_EMIT showChosen();
    Q_EMIT settingsChosen();
}

void Tray::onShow()
{
    Q_EMIT showChosen();
}

void Tray::onExit()
{
    Q_EMIT exitChosen();
}

// With missedCount 3 and pageCount 2 the name is followed by " — 2 okunmamış, 3 yeni bildirim".
// Counts of zero or less are left out, and a quiet text comes last.
QString Tray::hint(int missedCount, const QString &quiet, int pageCount)
{
    QString text = QStringLiteral("Velmora Alarm");
    QStringList counts;
    if (pageCount > 0) counts.append(tr("%1 okunmamış").arg(pageCount));
    if (missedCount > 0) counts.append(tr("%1 yeni bildirim").arg(missedCount));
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
    // Clamped before the comparison, so -1 after 0 counts as no change.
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
    // The badge is made from the base that already carries the quiet stroke; a count of zero
    // leaves the base alone.
    m_trayIcon->setIcon(shown > 0 ? TrayBadge::icon(base, shown) : base);
    m_trayIcon->setToolTip(hint(m_missedCount, m_quiet, m_pageCount));
}

QIcon Tray::quietIcon(const QIcon &bell)
{
    QIcon result;
    for (int size : TrayBadge::sizes()) {
        QPixmap pm = bell.pixmap(size, size);
        // An icon may return a pixmap of another size than asked, while the stroke below is placed
        // for exactly size by size pixels.
        if (pm.size() != QSize(size, size)) pm = pm.scaled(size, size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        // A red stroke from the upper left to the lower right, edged in white to stand out on any tray.
        const qreal width = qMax(2.0, size / 8.0);
        // At size 16 the line runs from 1.92 to 14.08, 2 wide in red over 4 in white; at 64 the
        // widths are 8 and 10. White goes first, leaving an edge of 1 on both sides.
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
    m_recentLabels = labels;
    m_recentMenu->clear();
    // The notices come first in the submenu, so action i belongs to label i. fitRecentEntries
    // relies on this, and recentNoticeChosen reports the same index.
    for (qsizetype i = 0; i < labels.size(); ++i) {
        QAction *entry = m_recentMenu->addAction(labels.at(i), this, [this, i] { Q_EMIT recentNoticeChosen(int(i)); });
        entry->setToolTip(plainText(labels.at(i)));
    }
    if (!labels.isEmpty()) {
        m_recentMenu->addSeparator();
        m_recentMenu->addAction(tr("Listeyi temizle"), this, &Tray::askToClear);
    }
    m_recentMenu->setEnabled(!labels.isEmpty());
    // A submenu that is already open sends no aboutToShow, so the new entries are fitted here too.
    fitRecentEntries();
    // The question names the list as it is now.
    if (m_clearQuestion) {
        if (labels.isEmpty())
            m_clearQuestion->reject();
        else
            m_clearQuestion->setText(clearQuestionText());
    }
}

int Tray::recentEntryWidth(int screenWidth)
{
    // Half the screen, but at least 200: 1920 gives 960, and 300 gives 200.
    return qMax(200, screenWidth / 2);
}

void Tray::fitRecentEntries()
{
    // The submenu opens beside the tray's menu, on its screen.
    const QScreen *screen = m_menu->isVisible() ? m_menu->screen() : QGuiApplication::primaryScreen();
    if (!screen) return;
    const int width = recentEntryWidth(screen->availableGeometry().width());
    const QFontMetrics metrics(m_recentMenu->font());
    const QList<QAction *> entries = m_recentMenu->actions();
    // Cuts the stored label, not the entry's present text, so a wider screen brings back what a
    // narrower one cut. Ampersands are doubled only after the cut, which could otherwise split a
    // pair.
    for (qsizetype i = 0; i < m_recentLabels.size() && i < entries.size(); ++i)
        entries.at(i)->setText(menuText(metrics.elidedText(plainText(m_recentLabels.at(i)), Qt::ElideRight, width)));
}

QMessageBox *Tray::clearQuestion() const
{
    return m_clearQuestion;
}

QString Tray::clearQuestionText() const
{
    return tr("%1 bildirim silinsin mi?").arg(m_recentLabels.size());
}

void Tray::askToClear()
{
    // Only one question is open at a time; asking again brings it to the front.
    if (m_clearQuestion) {
        m_clearQuestion->raise();
        m_clearQuestion->activateWindow();
        return;
    }
    auto *box = new QMessageBox(QMessageBox::Question, QStringLiteral("Velmora Alarm"), clearQuestionText(),
                                QMessageBox::NoButton);
    box->setAttribute(Qt::WA_DeleteOnClose);
    QPushButton *remove = box->addButton(tr("Sil"), QMessageBox::DestructiveRole);
    // A stray Enter keeps the list.
    box->setDefaultButton(box->addButton(tr("Vazgeç"), QMessageBox::RejectRole));
    connect(box, &QMessageBox::finished, this, [this, box, remove] {
        // Compares the button itself, since custom buttons have no standard result. Escape, or the
        // reject from setRecentNotices, is not this button and clears nothing.
        if (box->clickedButton() == remove && !m_recentLabels.isEmpty()) Q_EMIT clearRecentChosen();
    });
    m_clearQuestion = box;
    // open returns at once, so the list can change while the question is on the screen.
    box->open();
}

QIcon Tray::programIcon()
{
    // The bell of the installed icons, drawn from the same SVG at the sizes trays and title bars ask for.
    initAppResources();
    // Must follow initAppResources: without the registered resource the renderer loads nothing and
    // the pixmaps stay transparent.
    QSvgRenderer drawing(QStringLiteral(":/icons/velmora-alarm.svg"));
    QIcon icon;
    for (int size : {16, 22, 24, 32, 48, 64}) {
        QPixmap pm(size, size);
        // A new pixmap's contents are undefined until filled, and the drawing need not cover all
        // of it.
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        drawing.render(&p);
        p.end();
        icon.addPixmap(pm);
    }
    return icon;
}

} // namespace app
