#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QWebEngineScript>

class QWebEngineProfile;

namespace browser {

class BrowserPage;

// The scripts that the program gives every page of a profile (the announcement, the error report, ...).
// They are kept as each page's own scripts rather than the profile's: the engine gives a page's scripts
// to every renderer that shows it, also to the one that replaces a renderer that died, while the
// profile's scripts never reach a renderer started again in place of one that died.
class ProgramScripts : public QObject {
    Q_OBJECT
public:
    // The profile's set, made on first use; it lives as long as the profile.
    static ProgramScripts *of(QWebEngineProfile *profile);

    // Gives script (by its name: a script of the same name is replaced) to every page, now and later.
    void add(const QWebEngineScript &script);
    // A new page of the profile gets the scripts given so far.
    void install(BrowserPage *page);

private:
    explicit ProgramScripts(QWebEngineProfile *profile);
    static void put(BrowserPage *page, const QWebEngineScript &script);

    QList<QWebEngineScript> m_scripts;
    QList<QPointer<BrowserPage>> m_pages;
};

} // namespace browser
