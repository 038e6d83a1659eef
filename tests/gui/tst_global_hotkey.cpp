// The global hot key on the X server: what it grabs, what it leaves, and that a combination another
// client holds is refused quietly.
#include "platform/HotKey.h"

#include <QApplication>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

namespace {

// Another X client, as another program on the desktop would be.
class OtherClient {
public:
    // A connection of its own is essential: the server refuses a grab only when a different client
    // holds the same combination.
    OtherClient() : m_c(xcb_connect(nullptr, nullptr)) {}
    ~OtherClient() { xcb_disconnect(m_c); }

    // Tries to grab Ctrl+Alt+letter with the given lock bits; true when it got it (and keeps it).
    bool grab(char letter, uint16_t locks = 0)
    {
        const xcb_keycode_t code = keycode(letter);
        // The checked request waits for the server's verdict. No error means the grab was granted,
        // and it then lasts until ungrab or disconnection.
        xcb_generic_error_t *e = xcb_request_check(
            m_c, xcb_grab_key_checked(m_c, 1, root(), XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1 | locks, code,
                                      XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
        free(e);
        return !e;
    }
    void ungrab(char letter, uint16_t locks = 0)
    {
        xcb_request_check(m_c, xcb_ungrab_key_checked(m_c, keycode(letter), root(),
                                                      XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1 | locks));
    }

private:
    xcb_window_t root() { return xcb_setup_roots_iterator(xcb_get_setup(m_c)).data->root; }
    xcb_keycode_t keycode(char letter)
    {
        xcb_key_symbols_t *s = xcb_key_symbols_alloc(m_c);
        // Setting bit 0x20 gives the lower-case letter, whose keysym equals its character code:
        // 'Z' is 0x5A and becomes 0x7A, 'z'.
        xcb_keycode_t *codes = xcb_key_symbols_get_keycode(s, xcb_keysym_t(letter | 0x20));
        const xcb_keycode_t code = codes ? codes[0] : 0;
        free(codes);
        xcb_key_symbols_free(s);
        return code;
    }
    xcb_connection_t *m_c;
};

void xdotoolKey(const char *keys)
{
    // Returns after xdotool has exited, so successive calls press their keys in order.
    QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("key"), QString::fromLatin1(keys)});
}

} // namespace

class TestGlobalHotKey : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void grabsEveryLockVariantAndReleases();
    void lowerCaseIsTheSameKey();
    void heldByAnotherClientIsRefused();
    void firesWithCapsLockOn();
};

void TestGlobalHotKey::grabsEveryLockVariantAndReleases()
{
    platform::GlobalHotKey hotKey;
    QVERIFY(hotKey.registerKey(QLatin1Char('Z')));
    QVERIFY(hotKey.isRegistered());
    OtherClient other;
    // X matches the modifiers of a grab exactly, so Num Lock (modifier 2) and Caps Lock each make
    // a different combination. All four must be held for the key to work whatever the locks are.
    for (uint16_t locks : {0, int(XCB_MOD_MASK_2), int(XCB_MOD_MASK_LOCK), int(XCB_MOD_MASK_2 | XCB_MOD_MASK_LOCK)})
        QVERIFY2(!other.grab('Z', locks), qPrintable(QString::number(locks)));
    hotKey.registerKey(QLatin1Char('Y')); // the old combination goes first
    // Granted only if registering Y has released Z.
    QVERIFY(other.grab('Z'));
    other.ungrab('Z');
    hotKey.unregisterKey();
    QVERIFY(other.grab('Y', XCB_MOD_MASK_2));
    other.ungrab('Y', XCB_MOD_MASK_2);
}

void TestGlobalHotKey::lowerCaseIsTheSameKey()
{
    platform::GlobalHotKey hotKey;
    QVERIFY(hotKey.registerKey(QLatin1Char('z')));
    QCOMPARE(hotKey.letter(), QLatin1Char('Z'));
    OtherClient other;
    QVERIFY(!other.grab('Z'));
}

void TestGlobalHotKey::heldByAnotherClientIsRefused()
{
    OtherClient other;
    QVERIFY(other.grab('Y'));
    platform::GlobalHotKey hotKey;
    QVERIFY(!hotKey.registerKey(QLatin1Char('Y')));
    QVERIFY(!hotKey.isRegistered());
    // Nothing half-grabbed is left behind.
    OtherClient third;
    // The other client holds Y without locks only, so this variant is free unless the refused
    // registration left it grabbed.
    QVERIFY(third.grab('Y', XCB_MOD_MASK_LOCK));
    third.ungrab('Y', XCB_MOD_MASK_LOCK);
    other.ungrab('Y');
    QVERIFY(hotKey.registerKey(QLatin1Char('Y')));
}

void TestGlobalHotKey::firesWithCapsLockOn()
{
    platform::GlobalHotKey hotKey;
    QVERIFY(hotKey.registerKey(QLatin1Char('Z')));
    QSignalSpy spy(&hotKey, &platform::GlobalHotKey::activated);
    xdotoolKey("ctrl+alt+z");
    QTRY_COMPARE(spy.count(), 1);
    // Caps Lock toggles, so the second press below restores the keyboard for whatever runs next.
    xdotoolKey("Caps_Lock");
    xdotoolKey("ctrl+shift+alt+z"); // another combination: nothing
    xdotoolKey("ctrl+alt+z");
    xdotoolKey("Caps_Lock");
    QTRY_COMPARE(spy.count(), 2);
    // Gives a late extra activation time to arrive; the count must stay at one press before Caps
    // Lock and one with it on.
    QTest::qWait(200);
    QCOMPARE(spy.count(), 2);
}

QTEST_MAIN(TestGlobalHotKey)
#include "tst_global_hotkey.moc"
