// The global hot key Ctrl+Alt+letter on the real X server: keys are pressed with xdotool like a
// user presses them, and a second X client (as another program would) holds or probes grabs.
#include "platform/x11/KeyGrab.h"

#include <QApplication>
#include <QKeyEvent>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>

#include <X11/keysym.h>
#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

#include <array>
#include <cstdlib>
#include <memory>

// The hot key of an X11 session.
using GlobalHotKey = platform::x11::KeyGrab;

namespace {

constexpr std::uint16_t kCtrlAlt = XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1;
// The order matters: combinationHeldByAnotherClient_data refers to these entries by index, as
// plain, Num Lock, Caps Lock and both.
constexpr std::array<std::uint16_t, 4> kLockVariants{0, XCB_MOD_MASK_2, XCB_MOD_MASK_LOCK,
                                                     XCB_MOD_MASK_2 | XCB_MOD_MASK_LOCK};
// The X error code for a grab that conflicts with another client's.
constexpr std::uint8_t kBadAccess = 10;

bool xdotool(const QStringList &arguments)
{
    QProcess process;
    process.start(QStringLiteral("xdotool"), arguments);
    // False when the program cannot be started, runs longer than 10 seconds, crashes or reports an
    // error, so callers can verify a key press in one step.
    return process.waitForFinished(10000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

bool press(const QString &keys)
{
    return xdotool({QStringLiteral("key"), keys});
}

// A client of its own on the same display. Its grabs end when it disconnects.
class OtherClient {
public:
    OtherClient() : m_c(xcb_connect(nullptr, nullptr)) {}
    ~OtherClient() { xcb_disconnect(m_c); }
    // A copy would disconnect the same connection twice.
    OtherClient(const OtherClient &) = delete;
    OtherClient &operator=(const OtherClient &) = delete;

    // xcb_connect returns an object even when it fails, so the failure has to be asked for before
    // any request is made.
    bool connected() const { return xcb_connection_has_error(m_c) == 0; }
    xcb_connection_t *connection() const { return m_c; }
    xcb_window_t root() const { return xcb_setup_roots_iterator(xcb_get_setup(m_c)).data->root; }

    xcb_keycode_t keycode(xcb_keysym_t keysym) const
    {
        xcb_key_symbols_t *symbols = xcb_key_symbols_alloc(m_c);
        xcb_keycode_t *codes = xcb_key_symbols_get_keycode(symbols, keysym);
        // The first keycode is taken when several keys carry the keysym, and 0 stands for none.
        // Callers check for 0 where it matters, because in a grab request 0 means any key.
        const xcb_keycode_t code = codes ? codes[0] : xcb_keycode_t(0);
        free(codes);
        xcb_key_symbols_free(symbols);
        return code;
    }

    // The X error code of grabbing Ctrl+Alt+key with these lock modifiers; 0 when it is granted.
    std::uint8_t grab(xcb_keycode_t code, std::uint16_t locks)
    {
        // A granted grab stays with this client; freeVariants and the tests decide when to give it
        // back.
        xcb_generic_error_t *error =
            xcb_request_check(m_c, xcb_grab_key_checked(m_c, 1, root(), kCtrlAlt | locks, code, XCB_GRAB_MODE_ASYNC,
                                                        XCB_GRAB_MODE_ASYNC));
        const std::uint8_t result = error ? error->error_code : 0;
        free(error);
        return result;
    }

    // How many of the four lock variants of Ctrl+Alt+key no other client holds; the probe grabs
    // are given back at once.
    int freeVariants(xcb_keycode_t code)
    {
        // If another client holds just the Num Lock variant, the other three are granted and the
        // result is 3; a fully registered hot key gives 0. A variant this same client already
        // holds counts as free and is released by the probe.
        int count = 0;
        for (const std::uint16_t locks : kLockVariants) {
            if (grab(code, locks) != 0) continue;
            ++count;
            // Checked, so the server has processed the release before the next step. Otherwise the
            // hot key under test could still collide with the probe.
            xcb_request_check(m_c, xcb_ungrab_key_checked(m_c, code, root(), kCtrlAlt | locks));
        }
        return count;
    }

    std::uint16_t modifierState() const
    {
        // The pointer query is used for its mask, which reports the active modifiers, locks
        // included. Without a reply the result is 0, as if no modifier were on.
        std::unique_ptr<xcb_query_pointer_reply_t, decltype(&std::free)> reply(
            xcb_query_pointer_reply(m_c, xcb_query_pointer(m_c, root()), nullptr), &std::free);
        return reply ? reply->mask : 0;
    }

private:
    xcb_connection_t *m_c;
};

// Turns lock keys on for one test and back off afterwards, even when the test fails.
class LocksOn {
public:
    LocksOn(OtherClient &client, const QStringList &keys) : m_client(client)
    {
        for (const QString &key : keys) {
            const std::uint16_t bit = maskOf(key);
            // Pressing a lock key toggles it, so one that is already on is left alone; it is not
            // in m_toggled either, and the destructor leaves it on.
            if (m_client.modifierState() & bit) continue;
            if (!press(key)) return;
            // Noted before the wait, so that the destructor presses the key again even if the
            // change was not seen in time.
            m_toggled.append(key);
            if (!QTest::qWaitFor([&] { return (m_client.modifierState() & bit) != 0; })) return;
        }
        // Reached only when every key in the list is on. An empty list gets here at once, so rows
        // without locks count as ready.
        m_on = true;
    }
    ~LocksOn()
    {
        for (const QString &key : std::as_const(m_toggled)) {
            // Waits until the server reports the lock off, so that the next test does not start
            // with it still on.
            if (!press(key) || !QTest::qWaitFor([&] { return (m_client.modifierState() & maskOf(key)) == 0; }))
                qWarning("%s could not be turned off again", qPrintable(key));
        }
    }
    bool on() const { return m_on; }

private:
    static std::uint16_t maskOf(const QString &key)
    {
        // Only the two lock names used in this test are meant to come here: any name other than
        // Num_Lock is taken as Caps Lock.
        return key == QLatin1String("Num_Lock") ? XCB_MOD_MASK_2 : XCB_MOD_MASK_LOCK;
    }

    OtherClient &m_client;
    QStringList m_toggled;
    bool m_on = false;
};

// Puts keysyms on a key the keyboard leaves empty, as a keyboard with those letters has them,
// and empties it again afterwards.
class SpareKey {
public:
    // Every early return leaves code() at 0, which the caller has to check. With no keysyms the
    // keyboard is not touched.
    SpareKey(OtherClient &client, const QList<uint> &keysyms) : m_client(client)
    {
        if (keysyms.isEmpty()) return;
        xcb_connection_t *c = m_client.connection();
        const xcb_setup_t *setup = xcb_get_setup(c);
        // Both ends belong to the range: keycodes 8 to 255 make 248 keys.
        const int count = setup->max_keycode - setup->min_keycode + 1;
        std::unique_ptr<xcb_get_keyboard_mapping_reply_t, decltype(&std::free)> map(
            xcb_get_keyboard_mapping_reply(c, xcb_get_keyboard_mapping(c, setup->min_keycode, count), nullptr),
            &std::free);
        if (!map) return;
        m_perKey = map->keysyms_per_keycode;
        const xcb_keysym_t *all = xcb_get_keyboard_mapping_keysyms(map.get());
        for (int k = count - 1; k >= 0 && m_code == 0; --k) {
            bool empty = true;
            // The mapping is one flat array with m_perKey entries for each key, counted from
            // min_keycode. With 7 per key, key index 2 occupies entries 14 to 20, and all of them
            // must be empty.
            for (int j = 0; j < m_perKey; ++j)
                empty = empty && all[k * m_perKey + j] == XCB_NO_SYMBOL;
            if (empty) m_code = xcb_keycode_t(setup->min_keycode + k);
        }
        if (m_code == 0) return;
        // The row is padded to the full width, because the server expects m_perKey entries for the
        // key; keysyms beyond that width are dropped.
        QList<xcb_keysym_t> row(m_perKey, XCB_NO_SYMBOL);
        for (int j = 0; j < keysyms.size() && j < m_perKey; ++j)
            row[j] = keysyms[j];
        // With the code back at 0 the destructor does not try to undo a change that was refused.
        if (!set(row)) m_code = 0;
    }
    ~SpareKey()
    {
        if (m_code != 0) set(QList<xcb_keysym_t>(m_perKey, XCB_NO_SYMBOL));
    }
    xcb_keycode_t code() const { return m_code; }

private:
    bool set(const QList<xcb_keysym_t> &row)
    {
        xcb_connection_t *c = m_client.connection();
        // Checked, so the new mapping is in place on the server when this returns and a
        // registration made afterwards can find the letter.
        xcb_generic_error_t *error =
            xcb_request_check(c, xcb_change_keyboard_mapping_checked(c, 1, m_code, m_perKey, row.constData()));
        free(error);
        return !error;
    }

    OtherClient &m_client;
    xcb_keycode_t m_code = 0;
    std::uint8_t m_perKey = 0;
};

class KeyRecorder : public QWidget {
public:
    // Qt key codes in order of arrival, with the modifier keys among them.
    QList<int> keys;

protected:
    void keyPressEvent(QKeyEvent *event) override { keys.append(event->key()); }
};

} // namespace

class TestHotKey : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void activates_data();
    void activates();
    void ignoresOtherCombinations_data();
    void ignoresOtherCombinations();
    void reRegisteringReleasesThePreviousKey_data();
    void reRegisteringReleasesThePreviousKey();
    void releases_data();
    void releases();
    void combinationHeldByAnotherClient_data();
    void combinationHeldByAnotherClient();
    void otherLetters_data();
    void otherLetters();

private:
    // Shared by all the tests and separate from the application's own connection, since a probe
    // over the same connection would not be refused.
    OtherClient m_probe;
};

void TestHotKey::initTestCase()
{
    // Null on any platform plugin other than xcb, where there would be no X connection for the
    // grabs.
    QVERIFY2(qGuiApp->nativeInterface<QNativeInterface::QX11Application>(), "the hot key needs Qt on xcb");
    QVERIFY(m_probe.connected());
    QVERIFY2(xdotool({QStringLiteral("version")}), "xdotool is needed to press keys");
}

void TestHotKey::activates_data()
{
    QTest::addColumn<QChar>("letter");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QStringList>("locks");

    const QString lockNames[] = {QStringLiteral("Num_Lock"), QStringLiteral("Caps_Lock")};
    QTest::newRow("Ctrl+Alt+X") << QChar(u'X') << QStringLiteral("ctrl+alt+x") << QStringList();
    QTest::newRow("Num Lock on") << QChar(u'X') << QStringLiteral("ctrl+alt+x") << QStringList{lockNames[0]};
    QTest::newRow("Caps Lock on") << QChar(u'X') << QStringLiteral("ctrl+alt+x") << QStringList{lockNames[1]};
    QTest::newRow("both locks on") << QChar(u'X') << QStringLiteral("ctrl+alt+x")
                                   << QStringList{lockNames[0], lockNames[1]};
    QTest::newRow("digit") << QChar(u'7') << QStringLiteral("ctrl+alt+7") << QStringList();
}

void TestHotKey::activates()
{
    QFETCH(QChar, letter);
    QFETCH(QString, keys);
    QFETCH(QStringList, locks);

    GlobalHotKey hotKey;
    QSignalSpy spy(&hotKey, &GlobalHotKey::activated);
    QVERIFY(hotKey.registerKey(letter));
    QVERIFY(hotKey.isRegistered());
    QCOMPARE(hotKey.letter(), letter);

    // Turned on after registration, so the grabs made with the locks off have to cover them.
    // Declared after the hot key, it is destroyed first and restores the locks while the key is
    // still registered.
    LocksOn lockState(m_probe, locks);
    QVERIFY2(lockState.on(), "could not turn the lock keys on");
    QVERIFY(press(keys));
    QTRY_COMPARE(spy.count(), 1);
}

void TestHotKey::ignoresOtherCombinations_data()
{
    QTest::addColumn<QString>("keys");
    QTest::addColumn<int>("key");

    // In the first two rows the hot key's modifiers are all there with one too many; in the next
    // three at least one is missing; the last has the right modifiers on another key.
    QTest::newRow("Ctrl+Shift+Alt+X") << QStringLiteral("ctrl+shift+alt+x") << int(Qt::Key_X);
    QTest::newRow("Super+Ctrl+Alt+X") << QStringLiteral("super+ctrl+alt+x") << int(Qt::Key_X);
    QTest::newRow("Ctrl+X") << QStringLiteral("ctrl+x") << int(Qt::Key_X);
    QTest::newRow("Alt+X") << QStringLiteral("alt+x") << int(Qt::Key_X);
    QTest::newRow("plain X") << QStringLiteral("x") << int(Qt::Key_X);
    QTest::newRow("Ctrl+Alt+another key") << QStringLiteral("ctrl+alt+c") << int(Qt::Key_C);
}

// The keys go to a window of the test's own, so they cannot type into other programs and show
// that what is not the hot key still reaches the application. A second hot key pressed after
// them proves, by the order of events, that they were all handled.
void TestHotKey::ignoresOtherCombinations()
{
    QFETCH(QString, keys);
    QFETCH(int, key);

    KeyRecorder window;
    window.resize(200, 100);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    GlobalHotKey hotKey;
    GlobalHotKey marker;
    QSignalSpy spy(&hotKey, &GlobalHotKey::activated);
    QSignalSpy markerSpy(&marker, &GlobalHotKey::activated);
    QVERIFY(hotKey.registerKey(u'X'));
    // K appears in none of the rows, so only the press below can activate the marker.
    QVERIFY(marker.registerKey(u'K'));

    QVERIFY(xdotool({QStringLiteral("key"), QStringLiteral("--window"), QString::number(window.winId()), keys}));
    QVERIFY(press(QStringLiteral("ctrl+alt+k")));
    QTRY_COMPARE(markerSpy.count(), 1);
    QCOMPARE(spy.count(), 0);
    // Tests for presence, not equality, because pressing Ctrl, Shift or Alt is recorded as well.
    QTRY_VERIFY(window.keys.contains(key));
}

void TestHotKey::reRegisteringReleasesThePreviousKey_data()
{
    QTest::addColumn<QChar>("next");

    QTest::newRow("Q") << QChar(u'Q');
    // A lower-case letter is the same key as its capital, not the function key its code means
    // to some other systems.
    QTest::newRow("lower-case q") << QChar(u'q');
}

void TestHotKey::reRegisteringReleasesThePreviousKey()
{
    QFETCH(QChar, next);

    const xcb_keycode_t keyX = m_probe.keycode(XK_x);
    const xcb_keycode_t keyQ = m_probe.keycode(XK_q);
    // A code of 0 would turn the probes below into grabs of any key and make their counts
    // meaningless.
    QVERIFY(keyX != 0 && keyQ != 0);

    GlobalHotKey hotKey;
    QSignalSpy spy(&hotKey, &GlobalHotKey::activated);
    QVERIFY(hotKey.registerKey(u'X'));
    QCOMPARE(m_probe.freeVariants(keyX), 0);

    QVERIFY(hotKey.registerKey(next));
    QVERIFY(hotKey.isRegistered());
    // Both rows expect the capital: a lower-case letter is reported as its upper-case form.
    QCOMPARE(hotKey.letter(), QChar(u'Q'));
    // All four variants of X must be free and all four of Q taken. A count in between would mean
    // that some lock state was forgotten.
    QCOMPARE(m_probe.freeVariants(keyX), 4);
    QCOMPARE(m_probe.freeVariants(keyQ), 0);

    QVERIFY(press(QStringLiteral("ctrl+alt+q")));
    QTRY_COMPARE(spy.count(), 1);
}

void TestHotKey::releases_data()
{
    QTest::addColumn<bool>("destroy");

    QTest::newRow("unregisterKey") << false;
    QTest::newRow("destruction") << true;
}

void TestHotKey::releases()
{
    QFETCH(bool, destroy);

    const xcb_keycode_t keyX = m_probe.keycode(XK_x);
    // Held by pointer so that the "destruction" row can end its life in the middle of the test.
    auto hotKey = std::make_unique<GlobalHotKey>();
    QVERIFY(hotKey->registerKey(u'X'));
    QCOMPARE(m_probe.freeVariants(keyX), 0);

    if (destroy) {
        hotKey.reset();
    } else {
        hotKey->unregisterKey();
        QVERIFY(!hotKey->isRegistered());
        QCOMPARE(hotKey->letter(), QChar());
    }
    QCOMPARE(m_probe.freeVariants(keyX), 4);
}

void TestHotKey::combinationHeldByAnotherClient_data()
{
    QTest::addColumn<int>("heldVariant");

    QTest::newRow("plain") << 0;
    QTest::newRow("with Num Lock") << 1;
    QTest::newRow("with Caps Lock") << 2;
    QTest::newRow("with both locks") << 3;
}

void TestHotKey::combinationHeldByAnotherClient()
{
    QFETCH(int, heldVariant);

    const xcb_keycode_t keyX = m_probe.keycode(XK_x);
    const xcb_keycode_t keyJ = m_probe.keycode(XK_j);
    OtherClient holder;
    QVERIFY(holder.connected());
    // Just one variant is taken, which must be enough to have the whole combination refused.
    QCOMPARE(holder.grab(keyJ, kLockVariants[heldVariant]), 0);

    GlobalHotKey hotKey;
    QSignalSpy spy(&hotKey, &GlobalHotKey::activated);
    // Registered first so that the refused J shows what happens to a key already held: it is given
    // up before the new one is tried, and is not restored.
    QVERIFY(hotKey.registerKey(u'X'));
    QVERIFY(!hotKey.registerKey(u'J'));
    QVERIFY(!hotKey.isRegistered());
    QCOMPARE(hotKey.letter(), QChar());
    // Nothing is left half-grabbed: the variants the other client does not hold are free, and so
    // is the previous key.
    QCOMPARE(m_probe.freeVariants(keyJ), 3);
    QCOMPARE(m_probe.freeVariants(keyX), 4);
    // The other client's grab must have survived the clean-up after the refusal.
    QCOMPARE(m_probe.grab(keyJ, kLockVariants[heldVariant]), kBadAccess);

    // A refusal must not spoil the object: the same instance registers again and its signal still
    // arrives once.
    QVERIFY(hotKey.registerKey(u'X'));
    QVERIFY(press(QStringLiteral("ctrl+alt+x")));
    QTRY_COMPARE(spy.count(), 1);
}

void TestHotKey::otherLetters_data()
{
    QTest::addColumn<QChar>("letter");
    QTest::addColumn<QList<uint>>("keyboardHas");
    QTest::addColumn<QString>("keyName");
    QTest::addColumn<bool>("registers");

    // Lower case first, then upper case, as the unshifted and shifted levels of one key. That is
    // why ş and Ş expect the same key.
    const QList<uint> turkishS{XK_scedilla, XK_Scedilla};
    QTest::newRow("Turkish ş") << QChar(u'ş') << turkishS << QStringLiteral("scedilla") << true;
    QTest::newRow("Turkish Ş, the same key") << QChar(u'Ş') << turkishS << QStringLiteral("scedilla") << true;
    // The capital of ı is the plain Latin I, so the second level is an ordinary keysym.
    QTest::newRow("Turkish dotless ı") << QChar(u'ı') << QList<uint>{XK_idotless, XK_I} << QStringLiteral("idotless")
                                       << true;
    QTest::newRow("Latin-1 é") << QChar(u'é') << QList<uint>{XK_eacute, XK_Eacute} << QStringLiteral("eacute") << true;
    // Keysyms for Unicode characters are 0x1000000 plus the code point: ж is U+0436, giving
    // 0x1000436, and its capital U+0416 gives 0x1000416.
    QTest::newRow("Cyrillic ж by code point")
        << QChar(u'ж') << QList<uint>{0x1000436, 0x1000416} << QStringLiteral("U0436") << true;
    // From here on registration must fail: a letter that no key carries, a character that is not a
    // letter, and a null character.
    QTest::newRow("letter the keyboard lacks") << QChar(u'ğ') << QList<uint>() << QString() << false;
    QTest::newRow("not a letter") << QChar(u'-') << QList<uint>() << QString() << false;
    QTest::newRow("null") << QChar() << QList<uint>() << QString() << false;
}

void TestHotKey::otherLetters()
{
    QFETCH(QChar, letter);
    QFETCH(QList<uint>, keyboardHas);
    QFETCH(QString, keyName);
    QFETCH(bool, registers);

    // Placed before the hot key because registration needs a key that carries the letter. It is
    // also destroyed after it, so the key is emptied once the grabs are gone.
    SpareKey spare(m_probe, keyboardHas);
    QVERIFY2(keyboardHas.isEmpty() || spare.code() != 0, "no empty key to put the letter on");

    GlobalHotKey hotKey;
    QSignalSpy spy(&hotKey, &GlobalHotKey::activated);
    QCOMPARE(hotKey.registerKey(letter), registers);
    QCOMPARE(hotKey.isRegistered(), registers);
    if (!registers) return;

    // Shows that the grabs are on the spare key itself, in all four lock variants.
    QCOMPARE(m_probe.freeVariants(spare.code()), 0);
    // The name is the one xdotool knows the keysym by, as in "ctrl+alt+scedilla" or
    // "ctrl+alt+U0436".
    QVERIFY(press(QStringLiteral("ctrl+alt+") + keyName));
    QTRY_COMPARE(spy.count(), 1);
}

QTEST_MAIN(TestHotKey)
#include "tst_hotkey.moc"
