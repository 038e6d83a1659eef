#include "app/SettingsController.h"

#include "app/MonitorChoiceBox.h"
#include "app/SettingsDialog.h"
#include "platform/Desktop.h"
#include "platform/GlobalHotKey.h"
#include "settings/Keys.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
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
    const NotificationSettings values = notificationSettings();
    dialog->awaySecondsEdit->setText(QString::number(values.awaySeconds));
    dialog->repeatSecondsEdit->setText(QString::number(values.repeatSeconds));
    dialog->quietCustomersBox->setChecked(values.quietLetsCustomersRing);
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
    // A number out of range is refused before anything is written.
    const struct {
        const settings::Key &key;
        QLineEdit *edit;
        const char16_t *what;
    } numbers[] = {{settings::keys::AwaySeconds, m_dialog->awaySecondsEdit, u"Boşta sayılma süresi"},
                   {settings::keys::RepeatSeconds, m_dialog->repeatSecondsEdit, u"Uyarı tekrarı"}};
    for (const auto &n : numbers) {
        if (n.key.number(n.edit->text().trimmed())) continue;
        m_dialog->showNotificationsPage();
        n.edit->setFocus();
        n.edit->selectAll();
        QMessageBox::critical(m_dialog, QStringLiteral("Velmora Alarm"),
                              QStringLiteral("%1, %2 ile %3 arasında bir tam sayı olmalıdır.")
                                  .arg(QString::fromUtf16(n.what))
                                  .arg(n.key.minimum)
                                  .arg(n.key.maximum));
        return false;
    }
    QComboBox *box = m_dialog->hotKeyLetterBox;
    const QString letter = box->currentIndex() >= 0 ? box->currentText() : QString();
    const std::pair<const settings::Key &, QString> values[] = {
        {settings::keys::HotKeyLetter, letter},
        {settings::keys::AwaySeconds, QString::number(*numbers[0].key.number(numbers[0].edit->text().trimmed()))},
        {settings::keys::RepeatSeconds, QString::number(*numbers[1].key.number(numbers[1].edit->text().trimmed()))},
        {settings::keys::QuietLetsCustomersRing,
         m_dialog->quietCustomersBox->isChecked() ? QStringLiteral("1") : QStringLiteral("0")}};
    QString error;
    int written = 0;
    for (const auto &[key, value] : values) {
        if (!settings::writeValue(key, value, &error)) break;
        ++written;
    }
    if (written == 0) {
        // The file is as it was, and so is the hot key; the dialog stays open.
        QMessageBox::critical(m_dialog, QStringLiteral("Velmora Alarm"), error);
        return false;
    }
    // Each value is written whole or not at all; what was written applies.
    m_hotKey->unregisterKey();
    registerHotKey(settings::readValue(settings::keys::HotKeyLetter));
    Q_EMIT notificationSettingsSaved();
    if (written < int(std::size(values))) {
        // The dialog stays open with the reason.
        QMessageBox::critical(m_dialog, QStringLiteral("Velmora Alarm"), error);
        return false;
    }
    const notify::PopupScreen screen = m_dialog->monitorChoiceBox->choice();
    if (!settings::writeValue(settings::keys::PopupScreen, notify::popupScreenValue(screen), &error)) {
        QMessageBox::critical(m_dialog, QStringLiteral("Velmora Alarm"), error);
        return false;
    }
    Q_EMIT popupScreenChosen(screen);
    return true;
}

SettingsController::NotificationSettings SettingsController::notificationSettings()
{
    NotificationSettings s;
    s.awaySeconds = settings::readNumber(settings::keys::AwaySeconds);
    s.repeatSeconds = settings::readNumber(settings::keys::RepeatSeconds);
    s.quietLetsCustomersRing = settings::readNumber(settings::keys::QuietLetsCustomersRing) == 1;
    return s;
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
