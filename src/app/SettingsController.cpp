#include "app/SettingsController.h"

#include "app/MonitorChoiceBox.h"
#include "app/SettingsDialog.h"
#include "platform/Desktop.h"
#include "platform/GlobalHotKey.h"
#include "settings/Keys.h"

#include <QComboBox>
#include <QMessageBox>

namespace app {
SettingsController::SettingsController(platform::Desktop &desktop, QWidget *window, QObject *parent)
    : QObject(parent), m_window(window), m_hotKey(desktop.createHotKey(this))
{
    connect(m_hotKey, &platform::GlobalHotKey::activated, this, &SettingsController::hotKeyPressed);
}

SettingsController::~SettingsController()
{
    m_hotKey->unregisterKey();
}

void SettingsController::start()
{
    QString error;
    registerHotKey(settings::readValue(settings::keys::HotKeyLetter, &error));
    if (!error.isEmpty()) {
        QMetaObject::invokeMethod(
            this, [this, error] { QMessageBox::critical(m_window, QStringLiteral("Velmora Alarm"), error); },
            Qt::QueuedConnection);
    }
}

void SettingsController::registerHotKey(const QString &letter)
{
    // A failing registration (another program holds the combination) is not reported.
    if (letter.isEmpty())
        m_hotKey->unregisterKey();
    else
        m_hotKey->registerKey(letter.at(0));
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
    const QString letter = settings::readValue(settings::keys::HotKeyLetter, &error);
    dialog->hotKeyLetterBox->setCurrentIndex(dialog->hotKeyLetterBox->findText(letter, Qt::MatchFixedString));
    dialog->monitorChoiceBox->setChoice(notify::readPopupScreen());
    connect(dialog, &SettingsDialog::saveRequested, this, [this, dialog] {
        if (saveDialog()) dialog->close();
    });
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
    if (!error.isEmpty()) QMessageBox::critical(dialog, QStringLiteral("Velmora Alarm"), error);
}

SettingsDialog *SettingsController::dialog() const
{
    return m_dialog.data();
}

bool SettingsController::saveDialog()
{
    if (!m_dialog) return false;
    QComboBox *box = m_dialog->hotKeyLetterBox;
    const QString letter = box->currentIndex() >= 0 ? box->currentText() : QString();
    QString error;
    if (!settings::writeValue(settings::keys::HotKeyLetter, letter, &error)) {
        // The file is as it was, and so is the hot key; the dialog stays open.
        QMessageBox::critical(m_dialog, QStringLiteral("Velmora Alarm"), error);
        return false;
    }
    const notify::PopupScreen screen = m_dialog->monitorChoiceBox->choice();
    if (!settings::writeValue(settings::keys::PopupScreen, notify::popupScreenValue(screen), &error)) {
        QMessageBox::critical(m_dialog, QStringLiteral("Velmora Alarm"), error);
        return false;
    }
    m_hotKey->unregisterKey();
    registerHotKey(settings::readValue(settings::keys::HotKeyLetter));
    Q_EMIT popupScreenChosen(screen);
    return true;
}

QUrl SettingsController::defaultHomeAddress()
{
    return QUrl(QStringLiteral("http://127.0.0.1:8765/"));
}

QUrl SettingsController::homeAddress()
{
    return homeAddressFrom(settings::readValue(settings::keys::HomeAddress));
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
