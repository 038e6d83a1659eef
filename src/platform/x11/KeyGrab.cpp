#include "platform/x11/KeyGrab.h"

#include "platform/x11/X11Connection.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QList>

#include <X11/keysym.h>
#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

#include <array>
#include <cstdlib>
#include <memory>

namespace platform::x11 {
namespace {

constexpr std::uint16_t kModifiers = XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1;
// Num Lock (on Mod2 in every usual keymap) and Caps Lock must not stop the hot key, so each
// combination of them is grabbed as well.
constexpr std::array<std::uint16_t, 4> kLockVariants{0, XCB_MOD_MASK_2, XCB_MOD_MASK_LOCK,
                                                     XCB_MOD_MASK_2 | XCB_MOD_MASK_LOCK};
// The modifiers a key press must match exactly; the lock bits are left out of it.
constexpr std::uint16_t kRelevantModifiers =
    XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1 | XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_4;

struct KeySymbolsDeleter {
    void operator()(xcb_key_symbols_t *symbols) const { xcb_key_symbols_free(symbols); }
};

bool isAscii(QChar ch)
{
    return ch.unicode() < 0x80;
}

// Turkish keymaps name these letters by their old Latin-2/Latin-3 keysyms, not by code point.
xcb_keysym_t legacyKeysym(char16_t ch)
{
    switch (ch) {
    case u'Ğ':
        return XK_Gbreve;
    case u'ğ':
        return XK_gbreve;
    case u'İ':
        return XK_Iabovedot;
    case u'ı':
        return XK_idotless;
    case u'Ş':
        return XK_Scedilla;
    case u'ş':
        return XK_scedilla;
    default:
        return XCB_NO_SYMBOL;
    }
}

void appendKeysyms(QList<xcb_keysym_t> &keysyms, char16_t ch)
{
    if (const xcb_keysym_t legacy = legacyKeysym(ch)) keysyms.append(legacy);
    if (ch >= 0xA0 && ch <= 0xFF) keysyms.append(ch);
    keysyms.append(0x01000000u + ch);
}

// The keysyms under which a keyboard may carry the letter; the key is what is grabbed, so a
// letter and its other case name the same key.
QList<xcb_keysym_t> keysymsFor(QChar letter)
{
    const char16_t ch = letter.unicode();
    if (ch >= u'A' && ch <= u'Z') return {xcb_keysym_t(XK_a + (ch - u'A')), xcb_keysym_t(XK_A + (ch - u'A'))};
    if (ch >= u'0' && ch <= u'9') return {xcb_keysym_t(ch)};
    if (isAscii(letter) || !letter.isLetter()) return {};

    QList<xcb_keysym_t> keysyms;
    appendKeysyms(keysyms, ch);
    // A Turkish dotless or dotted i has an ASCII other case, which is a key of its own.
    for (const QChar other : {letter.toLower(), letter.toUpper()})
        if (other != letter && !isAscii(other)) appendKeysyms(keysyms, other.unicode());
    return keysyms;
}

xcb_keycode_t keycodeFor(xcb_connection_t *c, QChar letter)
{
    const QList<xcb_keysym_t> keysyms = keysymsFor(letter);
    if (keysyms.isEmpty()) return 0;
    std::unique_ptr<xcb_key_symbols_t, KeySymbolsDeleter> symbols(xcb_key_symbols_alloc(c));
    if (!symbols) return 0;
    for (const xcb_keysym_t keysym : keysyms) {
        xcb_keycode_t *codes = xcb_key_symbols_get_keycode(symbols.get(), keysym);
        const xcb_keycode_t code = codes ? codes[0] : xcb_keycode_t(XCB_NO_SYMBOL);
        free(codes);
        if (code != XCB_NO_SYMBOL) return code;
    }
    return 0;
}

void ungrab(xcb_connection_t *c, xcb_keycode_t code, std::uint16_t lockVariant)
{
    xcb_ungrab_key(c, code, rootWindow(c), kModifiers | lockVariant);
}

} // namespace

KeyGrab::KeyGrab(QObject *parent) : GlobalHotKey(parent)
{
    QCoreApplication::instance()->installNativeEventFilter(this);
}

KeyGrab::~KeyGrab()
{
    unregisterKey();
}

bool KeyGrab::registerKey(QChar letter)
{
    unregisterKey();
    xcb_connection_t *c = connection();
    if (!c) return false;
    const char16_t ch = letter.unicode();
    const QChar normalized = ch >= u'a' && ch <= u'z' ? QChar(ch - u'a' + u'A') : letter;
    const xcb_keycode_t code = keycodeFor(c, normalized);
    if (code == 0) return false;

    const xcb_window_t root = rootWindow(c);
    std::array<xcb_void_cookie_t, kLockVariants.size()> cookies;
    for (std::size_t i = 0; i < kLockVariants.size(); ++i)
        cookies[i] = xcb_grab_key_checked(c, 1, root, kModifiers | kLockVariants[i], code, XCB_GRAB_MODE_ASYNC,
                                          XCB_GRAB_MODE_ASYNC);
    // Another client's grab of any variant (BadAccess) makes the hot key unreliable; keep none.
    std::array<bool, kLockVariants.size()> grabbed{};
    bool complete = true;
    for (std::size_t i = 0; i < kLockVariants.size(); ++i) {
        xcb_generic_error_t *error = xcb_request_check(c, cookies[i]);
        grabbed[i] = !error;
        complete = complete && !error;
        free(error);
    }
    if (!complete) {
        for (std::size_t i = 0; i < kLockVariants.size(); ++i)
            if (grabbed[i]) ungrab(c, code, kLockVariants[i]);
        xcb_flush(c);
        return false;
    }
    m_keycode = code;
    m_letter = normalized;
    return true;
}

void KeyGrab::unregisterKey()
{
    // Without the connection (the application is gone) the grabs have ended with it.
    if (m_keycode != 0)
        if (xcb_connection_t *c = connection()) {
            for (const std::uint16_t variant : kLockVariants)
                ungrab(c, m_keycode, variant);
            xcb_flush(c);
        }
    m_keycode = 0;
    m_letter = QChar();
}

bool KeyGrab::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *)
{
    if (m_keycode == 0 || eventType != QByteArrayView("xcb_generic_event_t")) return false;
    const auto *event = static_cast<const xcb_generic_event_t *>(message);
    if ((event->response_type & ~0x80) != XCB_KEY_PRESS) return false;
    const auto *press = static_cast<const xcb_key_press_event_t *>(message);
    if (press->detail != m_keycode || (press->state & kRelevantModifiers) != kModifiers) return false;
    Q_EMIT activated();
    return true;
}

} // namespace platform::x11
