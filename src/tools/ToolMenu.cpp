#include "tools/ToolMenu.h"

#include "tools/DevToolsPanel.h"
#include "tools/DevToolsResults.h"

#include <QMenu>

namespace tools {

ToolMenu::ToolMenu(Parts parts, QWidget *parent) : QObject(parent), m_parts(std::move(parts)), m_menu(new QMenu(parent))
{
    m_menu->setObjectName(QStringLiteral("PopupMenu1"));
    struct Item {
        const char *name;
        const char *caption; // null: a separator
        std::function<void()> action;
        bool inZoom = false;
    };
    DevToolsPanel *panel = m_parts.panel;
    DevToolsResults *results = m_parts.results;
    // Items without an action here get theirs through setHandler; until then they are not usable.
    const Item items[] = {
        {"DevTools1", "DevTools", [panel] { panel->isOpen() ? panel->close() : panel->open(); }},
        {"N4", nullptr, {}},
        {"Openfile1", "Open file with a FILE URL...", {}},
        {"OpenfilewithaDAT1", "Open file with a DATA URL...", {}},
        {"SaveasMHTML1", "Save as MHTML...", [results] { results->saveAsMhtml(); }},
        {"N2", nullptr, {}},
        {"Print1", "Print", {}},
        {"PrintinPDF1", "Print to PDF file...", {}},
        {"N3", nullptr, {}},
        {"Inczoom1", "Inc zoom", {}, true},
        {"Deczoom1", "Dec zoom", {}, true},
        {"Resetzoom1", "Reset zoom", {}, true},
        {"N1", nullptr, {}},
        {"Preferences1", "Preferences...", {}},
        {"Resolvehost1", "Resolve host...", {}},
        {"Downloadimage1", "Download image...", {}},
        {"Simulatekeyboardpresses1", "Simulate keyboard presses", {}},
        {"Acceptlanguage1", "Accept language...", {}},
        {"Flushcookies1", "Flush cookies", {}},
        {"FindText1", "Find text...", {}},
        {"Clearcache1", "Clear cache", {}},
        {"ClearallstorageforcurrentURL1", "Clear all storage for current URL", {}},
        {"akescreenshot1", "Take screenshot", [results] { results->takeScreenshot(); }},
        {"Useragent1", "User agent...", {}},
        {"Allowdownloads1", "Allow downloads", m_parts.toggleDownloads},
        {"Toggleaudio1", "Toggle audio", {}},
        {"N5", nullptr, {}},
        {"Memoryinfo1", "Memory info...", {}},
        {"CEFinfo1", "Runtime info...", {}},
    };
    QMenu *zoom = nullptr;
    for (const Item &item : items) {
        QAction *a = nullptr;
        if (!item.caption) {
            a = m_menu->addSeparator();
        } else if (item.inZoom) {
            if (!zoom) {
                zoom = m_menu->addMenu(QStringLiteral("Zoom"));
                zoom->setObjectName(QStringLiteral("Zoom1"));
                zoom->menuAction()->setObjectName(QStringLiteral("Zoom1"));
            }
            a = zoom->addAction(QString::fromLatin1(item.caption));
        } else {
            a = m_menu->addAction(QString::fromLatin1(item.caption));
        }
        a->setObjectName(QString::fromLatin1(item.name));
        if (!item.caption) continue;
        if (item.action)
            connect(a, &QAction::triggered, this, item.action);
        else
            a->setEnabled(false);
    }
    m_devTools = m_menu->findChild<QAction *>(QStringLiteral("DevTools1"));
    m_allowDownloads = m_menu->findChild<QAction *>(QStringLiteral("Allowdownloads1"));
    m_allowDownloads->setCheckable(true);
    connect(m_menu, &QMenu::aboutToShow, this, &ToolMenu::aboutToShow);
}

void ToolMenu::aboutToShow()
{
    m_devTools->setText(m_parts.panel->isOpen() ? QStringLiteral("Hide DevTools") : QStringLiteral("Show DevTools"));
    m_allowDownloads->setChecked(m_parts.downloadsAllowed && m_parts.downloadsAllowed());
}

void ToolMenu::setHandler(const QString &name, std::function<void()> handler)
{
    QAction *a = m_menu->findChild<QAction *>(name);
    if (!a || !handler) return;
    connect(a, &QAction::triggered, this, std::move(handler));
    a->setEnabled(true);
}

void ToolMenu::popup(QWidget *button)
{
    if (!button) return;
    m_menu->popup(button->mapToGlobal(QPoint(0, button->height())));
}

} // namespace tools
