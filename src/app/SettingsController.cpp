#include "app/SettingsController.h"

#include "app/SettingsDialog.h"
#include "platform/Desktop.h"
#include "platform/GlobalHotKey.h"
#include "settings/Store.h"

#include <QMessageBox>

namespace app {
SettingsController::SettingsController(platform::Desktop &desktop, QWidget *window, settings::Store &store,
                                       QObject *parent)
    : QObject(parent), m_window(window), m_store(store), m_hotKey(desktop.createHotKey(this))
{
    connect(m_hotKey, &platform::GlobalHotKey::activated, this, &SettingsController::hotKeyPressed);
    connect(&m_store, &settings::Store::changed, this, [this](settings::Setting setting) {
        if (setting == settings::Setting::HotKeyLetter) registerHotKey();
        // An open dialog shows what now holds (a value the administrator has just locked, say).
        if (m_dialog)
            for (const SettingsDialog::Field &field : m_dialog->fields())
                if (field.setting == setting) showField(field);
    });
}

SettingsController::~SettingsController()
{
    m_hotKey->unregisterKey();
}

void SettingsController::start()
{
    QString error;
    m_store.value(settings::Setting::HotKeyLetter, &error);
    registerHotKey();
    if (!error.isEmpty()) {
        QMetaObject::invokeMethod(
            this, [this, error] { QMessageBox::critical(m_window, QStringLiteral("Velmora Alarm"), error); },
            Qt::QueuedConnection);
    }
}

void SettingsController::registerHotKey()
{
    const QString letter = m_store.value(settings::Setting::HotKeyLetter);
    // A failing registration (another program holds the combination) is not reported.
    m_hotKey->unregisterKey();
    if (!letter.isEmpty()) m_hotKey->registerKey(letter.at(0));
}

void SettingsController::openDialog()
{
    if (m_dialog) {
        m_dialog->raise();
        m_dialog->activateWindow();
        return;
    }
    auto *dialog = new SettingsDialog(m_window);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setModal(true);
    m_dialog = dialog;
    QString error;
    for (const SettingsDialog::Field &field : dialog->fields())
        showField(field, error.isEmpty() ? &error : nullptr);
    connect(dialog, &SettingsDialog::saveRequested, this, [this, dialog] {
        if (saveDialog()) dialog->close();
    });
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
    if (!error.isEmpty()) QMessageBox::critical(dialog, QStringLiteral("Velmora Alarm"), error);
}

void SettingsController::showField(const SettingsDialog::Field &field, QString *error)
{
    field.show(m_store.value(field.setting, error));
    m_dialog->setLocked(field, m_store.isLocked(field.setting));
    // As the editor gives it back, so that an unchanged field counts as unchanged.
    m_shown.insert(field.setting, field.value());
}

SettingsDialog *SettingsController::dialog() const
{
    return m_dialog.data();
}

bool SettingsController::saveDialog()
{
    if (!m_dialog) return false;
    QList<std::pair<settings::Setting, QString>> values;
    for (const SettingsDialog::Field &field : m_dialog->fields()) {
        // What the administrator set is never the user's to save; what the user left as it was stays where it
        // came from, so that a default of the machine's still applies after the save.
        if (m_store.isLocked(field.setting)) continue;
        const settings::Key &key = settings::key(field.setting);
        const QString value = field.value();
        // A number out of range is refused before anything is written.
        if (key.hasRange() && !key.number(value)) {
            m_dialog->showEditor(field.editor);
            QMessageBox::critical(
                m_dialog, QStringLiteral("Velmora Alarm"),
                tr("%1, %2 ile %3 arasında bir tam sayı olmalıdır.").arg(field.what).arg(key.minimum).arg(key.maximum));
            return false;
        }
        if (value != m_shown.value(field.setting)) values.append({field.setting, value});
    }
    settings::Store &store = m_store;
    const QString letter = store.value(settings::Setting::HotKeyLetter);
    QString error;
    if (!values.isEmpty() && !store.save(values, &error)) {
        // The file is as it was, and so is the hot key; the dialog stays open.
        QMessageBox::critical(m_dialog, QStringLiteral("Velmora Alarm"), error);
        return false;
    }
    // A save registers the hot key anew even with the same letter: another program may have given it up meanwhile.
    if (store.value(settings::Setting::HotKeyLetter) == letter) registerHotKey();
    return true;
}

QUrl SettingsController::defaultHomeAddress()
{
    return QUrl(QStringLiteral("http://127.0.0.1:8765/"));
}

QUrl SettingsController::homeAddress()
{
    return homeAddressFrom(settings::Store::program().value(settings::Setting::HomeAddress));
}

QUrl SettingsController::homeAddressFrom(const QString &setting)
{
    const QString home = setting.trimmed();
    if (home.isEmpty()) return defaultHomeAddress();
    // A bare host name gets http://, as a browser's address bar would give it.
    const QUrl url = QUrl::fromUserInput(home);
    return url.isValid() && !url.host().isEmpty() ? url : defaultHomeAddress();
}

} // namespace app
