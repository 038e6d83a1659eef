#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

namespace browser {

class BrowserPage;

// Tells a page whose renderer has stopped answering (an endless loop, a runaway script, a deadlock): the engine
// reports only renderers that end, not those that hang. Every few seconds the page is asked to evaluate an empty
// script in the program's own isolated world, which runs on the renderer's main thread whatever the page does
// with its own scripts and whether it is shown or not; a page that leaves the question unanswered for silenceMs()
// has its renderer ended, so that the page comes back as after a crash.
//
// One question is out at a time, so a hung page costs nothing more. The clock starts again whenever the page
// changes its document (a reply to the old one is never coming) or has no renderer, and stands still while the page
// waits for its user (a JavaScript dialog) or while DevTools are open on it (a breakpoint holds the page on purpose).
class PageLiveness : public QObject {
    Q_OBJECT
public:
    static constexpr int DefaultSilenceMs = 20000;

    explicit PageLiveness(BrowserPage *page);

    // How long a page may leave the question unanswered: DefaultSilenceMs, or for tests only the milliseconds in
    // VELMORA_TEST_UNRESPONSIVE_MS (read once).
    static int silenceMs();

Q_SIGNALS:
    // The page did not answer for silenceMs(); its renderer is being ended.
    void unresponsive(qint64 rendererPid);

private:
    void ask();
    void restart();

    BrowserPage *m_page;
    QTimer m_timer;
    QElapsedTimer m_asked; // valid while a question is out
    quint64 m_question = 0;
};

} // namespace browser
