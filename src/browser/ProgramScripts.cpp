/*
 * Keeps one list of scripts per profile and copies it into the script collections of that
 * profile's pages. add() records a script and gives it to the pages already registered; install()
 * registers a page and gives it the scripts recorded so far, so either call may come first.
 */
#include "browser/ProgramScripts.h"

#include "browser/BrowserPage.h"

#include <QWebEngineProfile>
#include <QWebEngineScriptCollection>

namespace browser {

ProgramScripts::ProgramScripts(QWebEngineProfile *profile) : QObject(profile)
{
    setObjectName(QStringLiteral("programScripts"));
}

ProgramScripts *ProgramScripts::of(QWebEngineProfile *profile)
{
    if (!profile) return nullptr;
    if (auto *existing = profile->findChild<ProgramScripts *>(QString(), Qt::FindDirectChildrenOnly)) return existing;
    return new ProgramScripts(profile);
}

void ProgramScripts::put(BrowserPage *page, const QWebEngineScript &script)
{
    QWebEngineScriptCollection &scripts = page->scripts();
    // The collection can hold several scripts of one name, so insert() alone would leave the old
    // one running beside the new.
    for (const QWebEngineScript &old : scripts.find(script.name()))
        scripts.remove(old);
    scripts.insert(script);
}

void ProgramScripts::add(const QWebEngineScript &script)
{
    m_scripts.removeIf([&](const QWebEngineScript &s) { return s.name() == script.name(); });
    m_scripts.append(script);
    // The QPointer of a destroyed page turns null; such entries go before the loop hands them to
    // put().
    m_pages.removeIf([](const QPointer<BrowserPage> &p) { return p.isNull(); });
    for (const QPointer<BrowserPage> &page : std::as_const(m_pages))
        put(page, script);
}

void ProgramScripts::install(BrowserPage *page)
{
    if (!page) return;
    m_pages.removeIf([](const QPointer<BrowserPage> &p) { return p.isNull(); });
    m_pages.append(page);
    for (const QWebEngineScript &script : std::as_const(m_scripts))
        put(page, script);
}

} // namespace browser
