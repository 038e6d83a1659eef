#pragma once

#include "app/SettingsDialog.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QUrl>

class QWidget;
namespace platform {
class Desktop;
class GlobalHotKey;
} // namespace platform
namespace settings {
class Store;
} // namespace settings

namespace app {

// The settings dialog, which edits the program's settings (settings::Store::program()), and the global hot key
// whose letter is one of them (registered at start, after every save and whenever the letter changes).
class SettingsController : public QObject {
    Q_OBJECT
public:
    // window parents the settings dialog and the error boxes; store: the settings it edits.
    SettingsController(platform::Desktop &desktop, QWidget *window, settings::Store &store, QObject *parent = nullptr);
    ~SettingsController() override;

    // Reads the settings file and registers the hot key; a file that cannot be read gives the default
    // letter, and its error once, from the event loop.
    void start();

    // The settings dialog; a second request brings the open one to the front.
    void openDialog();
    // Saves every value of the open dialog in one save and registers the hot key anew; false (with an error box, the
    // file and the hot key as they were) when a value is refused or the file cannot be written.
    bool saveDialog();
    SettingsDialog *dialog() const;

    platform::GlobalHotKey *hotKey() const { return m_hotKey; }

    // The web application's home address: the setting PROGRAM_ANASAYFA (a host name or an address)
    // or the bundled demo application.
    static QUrl homeAddress();
    static QUrl homeAddressFrom(const QString &setting);
    static QUrl defaultHomeAddress();

Q_SIGNALS:
    void hotKeyPressed();

private:
    void registerHotKey();
    void showField(const SettingsDialog::Field &field, QString *error = nullptr);

    QWidget *m_window;
    settings::Store &m_store;
    platform::GlobalHotKey *m_hotKey;
    QPointer<SettingsDialog> m_dialog;
    QHash<settings::Setting, QString> m_shown; // each field's value as the open dialog showed it
};

} // namespace app
