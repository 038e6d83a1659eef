/*
 * Sends a press and a release for each letter straight to the widget that takes the view's
 * keyboard input.
 */
#include "tools/page/KeyPresses.h"

#include "browser/Browser.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QWebEngineView>

namespace tools {

void simulateKeyPresses(browser::Browser *browser)
{
    auto *view = qobject_cast<QWebEngineView *>(browser ? browser->view() : nullptr);
    if (!view) return;
    QWidget *target = view->focusProxy() ? view->focusProxy() : view;
    for (const QChar c : QStringLiteral("QWERTY")) {
        // A capital letter's character code equals its Qt key code (Q is 0x51 in both), so one
        // value serves; lower-case letters would not match.
        QKeyEvent press(QEvent::KeyPress, c.unicode(), Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, c.unicode(), Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(target, &release);
    }
}

} // namespace tools
