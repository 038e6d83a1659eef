#pragma once

#include <QIcon>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QSystemTrayIcon>

class QMenu;
class QAction;
class QMessageBox;

namespace app {

// The tray icon with its menu: the way back to the hidden window and the only way to end the program.
class Tray : public QObject {
    Q_OBJECT
public:
    explicit Tray(QObject *parent = nullptr);

    QSystemTrayIcon *trayIcon() const { return m_trayIcon; }
    QMenu *menu() const { return m_menu; }
    QMenu *recentMenu() const { return m_recentMenu; }
    QMenu *quietMenu() const { return m_quietMenu; }
    // "Göster", which only the tray's menu needs: the window's own menu offers the others.
    QAction *showAction() const { return m_showAction; }

    // Missed notices: the badge on the bell (unless the page gives a count) and the hint
    // "Velmora Alarm — N yeni bildirim".
    void setMissedCount(int count);
    int missedCount() const { return m_missedCount; }
    // The page's own unread count (TrayBadge::pageCount), 0 for none: the bell shows it before the missed
    // notices, and the hint names both ("Velmora Alarm — 3 okunmamış, 1 yeni bildirim").
    void setPageCount(int count);
    int pageCount() const { return m_pageCount; }
    // The count the bell shows.
    int shownCount() const;
    // The entries of "Son bildirimler", newest first (as menu texts: "&&" for "&"). The list scrolls where it
    // is taller than the screen; an entry wider than a good part of the screen ends with "…" and shows
    // whole as its tool tip. "Listeyi temizle" asks first ("N bildirim silinsin mi?").
    void setRecentNotices(const QStringList &labels);
    // The question of "Listeyi temizle" while it is open, else null.
    QMessageBox *clearQuestion() const;
    // The widest an entry of "Son bildirimler" is drawn on a screen whose available width is screenWidth.
    static int recentEntryWidth(int screenWidth);
    // Quiet mode: the bell struck through, and the hint says until when ("Sessiz mod ..."); empty: off.
    void setQuiet(const QString &description);
    bool quiet() const { return !m_quiet.isEmpty(); }

    void onDoubleClick();
    void onSettings();
    void onShow();
    void onExit();

    static QIcon programIcon();
    static QString hint(int missedCount, const QString &quiet = {}, int pageCount = 0);
    // The bell struck through, for quiet mode.
    static QIcon quietIcon(const QIcon &bell);

Q_SIGNALS:
    // The icon was clicked, or "Göster" or "Program Ayarları" chosen: the window is to come forward.
    void showChosen();
    // "Program Ayarları" was chosen (after showChosen): the settings dialog is to open.
    void settingsChosen();
    // "Kapat" was chosen: the program is to end (the pages may keep it).
    void exitChosen();
    // The entry at index of "Son bildirimler" was chosen.
    void recentNoticeChosen(int index);
    // "Listeyi temizle" was chosen and confirmed.
    void clearRecentChosen();
    // "Sessiz mod": 0 for an hour, 1 until the end of the day, 2 until turned off; -1 turns it off.
    void quietChosen(int span);

private:
    QSystemTrayIcon *m_trayIcon;
    QMenu *m_menu;
    QMenu *m_recentMenu;
    QMenu *m_quietMenu;
    QAction *m_quietOff;
    QAction *m_showAction;
    QIcon m_bell;
    int m_missedCount = 0;
    int m_pageCount = 0;
    QString m_quiet;
    QStringList m_recentLabels;
    QPointer<QMessageBox> m_clearQuestion;

    void updateIcon();
    // Shortens the entries to the screen the menu opens on.
    void fitRecentEntries();
    void askToClear();
    QString clearQuestionText() const;
};

} // namespace app
