#pragma once

#include <QObject>
#include <QPointer>
#include <QUrl>

#include "notify/PopupScreen.h"

class QWidget;
namespace platform {
class Desktop;
class GlobalHotKey;
} // namespace platform

namespace app {

class SettingsDialog;

// The settings the user chooses: the global hot key's letter (registered at start and after every
// save, chosen in the settings dialog) and the web application's home address.
class SettingsController : public QObject {
    Q_OBJECT
public:
    // window parents the settings dialog and the error boxes.
    SettingsController(platform::Desktop &desktop, QWidget *window, QObject *parent = nullptr);
    ~SettingsController() override;

    // Reads the settings file and registers the hot key; a file that cannot be read gives the default
    // letter, and its error once, from the event loop.
    void start();

    // The settings dialog; a second request brings the open one to the front.
    void openDialog();
    // Saves the letter chosen in the open dialog and registers the hot key anew; false (with an
    // error box, the file and the hot key as they were) when the file cannot be written.
    bool saveDialog();
    SettingsDialog *dialog() const;

    platform::GlobalHotKey *hotKey() const { return m_hotKey; }

    // The web application's home address: the setting PROGRAM_ANASAYFA (a host name or an address)
    // or the bundled demo application.
    static QUrl homeAddress();
    static QUrl homeAddressFrom(const QString &setting);
    static QUrl defaultHomeAddress();

    // The values of the dialog's "Bildirimler" page as settings.dat holds them (each its default when
    // missing or out of range).
    struct NotificationSettings {
        int awaySeconds = 180;
        int repeatSeconds = 60;
        bool quietLetsCustomersRing = true;
    };
    static NotificationSettings notificationSettings();

Q_SIGNALS:
    void hotKeyPressed();
    // The dialog saved the "Bildirimler" values: they apply at once.
    void notificationSettingsSaved();
    // The monitor of the pop-ups was saved.
    void popupScreenChosen(notify::PopupScreen screen);

private:
    void registerHotKey(const QString &letter);

    QWidget *m_window;
    platform::GlobalHotKey *m_hotKey;
    QPointer<SettingsDialog> m_dialog;
};

} // namespace app
