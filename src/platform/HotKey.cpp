/*
 * Takes Ctrl+Alt+letter as a grab on the X root window and turns its presses into activated().
 * registerKey() finds the keycode and grabs it once per lock state; the event filter, installed
 * for the object's lifetime, compares presses with m_keycode. While m_keycode is 0 no key is held,
 * and the filter and unregisterKey() do nothing.
 */
#include "platform/HotKey.h"

#include <QGuiApplication>

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

#include <cstdlib>

namespace platform {
namespace {

constexpr uint16_t Modifiers = XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1;
// Num Lock and Caps Lock must not matter.
constexpr uint16_t LockVariants[] = {0, XCB_MOD_MASK_2, XCB_MOD_MASK_LOCK, XCB_MOD_MASK_2 | XCB_MOD_MASK_LOCK};

xcb_connection_t *connection()
{
    // Null without an application or on a plugin other than xcb, so callers check before using it.
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

xcb_window_t root(xcb_connection_t *c)
{
    return xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
}

// Gives the unshifted keysym: 'K' becomes 0x6B, 'Ö' 0xF6 and 'Ş' (lower case U+015F) 0x0100015F.
xcb_keysym_t keysymFor(QChar letter)
{
    const char16_t u = letter.toUpper().unicode();
    if ((u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9')) return xcb_keysym_t(QChar(u).toLower().unicode());
    const char16_t lower = letter.toLower().unicode();
    if (lower >= 0xA0 && lower <= 0xFF) return lower; // Latin-1 keysyms are their code points
    return 0x01000000u + lower;                       // Unicode keysyms
}

} // namespace

GlobalHotKey::GlobalHotKey(QObject *parent) : QObject(parent)
{
    if (qApp) qApp->installNativeEventFilter(this);
}

GlobalHotKey::~GlobalHotKey()
{
    unregisterKey();
    if (qApp) qApp->removeNativeEventFilter(this);
}

bool GlobalHotKey::registerKey(QChar letter)
{
    unregisterKey();
    xcb_connection_t *c = connection();
    if (!c || letter.isNull()) return false;
    xcb_key_symbols_t *symbols = xcb_key_symbols_alloc(c);
    if (!symbols) return false;
    xcb_keycode_t *codes = xcb_key_symbols_get_keycode(symbols, keysymFor(letter));
    // The list is null when no key has the letter; otherwise its first keycode is taken. 0 is not
    // a valid keycode, so it can stand for none.
    const xcb_keycode_t code = codes ? codes[0] : 0;
    free(codes);
    xcb_key_symbols_free(symbols);
    if (code == 0) return false;

    bool ok = true;
    // A grab matches the modifier state exactly, so each combination of the locks needs its own.
    for (uint16_t lock : LockVariants) {
        if (xcb_generic_error_t *e =
                xcb_request_check(c, xcb_grab_key_checked(c, 1, root(c), Modifiers | lock, code, XCB_GRAB_MODE_ASYNC,
                                                          XCB_GRAB_MODE_ASYNC))) {
            // BadAccess: another client holds the combination.
            ok = false;
            free(e);
        }
    }
    // Some of the four grabs may have succeeded, so all are released; releasing one that is not
    // held does nothing.
    if (!ok) {
        for (uint16_t lock : LockVariants)
            xcb_ungrab_key(c, code, root(c), Modifiers | lock);
        // No reply is awaited after the releases, so they are pushed out here.
        xcb_flush(c);
        return false;
    }
    // Set only once all four grabs are held, so the filter does not match a half-registered key.
    m_keycode = code;
    m_letter = letter.toUpper();
    return true;
}

void GlobalHotKey::unregisterKey()
{
    if (m_keycode == 0) return;
    if (xcb_connection_t *c = connection()) {
        for (uint16_t lock : LockVariants)
            xcb_ungrab_key(c, m_keycode, root(c), Modifiers | lock);
        xcb_flush(c);
    }
    // Cleared even when the connection has gone.
    m_keycode = 0;
    m_letter = QChar();
}

bool GlobalHotKey::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *)
{
    if (m_keycode == 0 || eventType != "xcb_generic_event_t") return false;
    const auto *event = static_cast<const xcb_generic_event_t *>(message);
    if ((event->response_type & ~0x80) != XCB_KEY_PRESS) return false;
    const auto *press = reinterpret_cast<const xcb_key_press_event_t *>(event);
    // The locks are left out, while Shift and Super must be up. With Num Lock on, state 0x1C
    // masked with 0x4D gives 0x0C, which equals Modifiers; with Shift held it gives 0x0D and does
    // not match.
    const uint16_t relevant = XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1 | XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_4;
    if (press->detail == m_keycode && (press->state & relevant) == Modifiers) {
        Q_EMIT activated();
        // True ends the handling, so Qt does not deliver the press to a widget as well.
        return true;
    }
    return false;
}

} // namespace platform
