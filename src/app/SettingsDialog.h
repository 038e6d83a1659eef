#pragma once

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QStackedWidget;

namespace app {

class MonitorChoiceBox;

// The settings dialog. Its first page: the letter of the global hot key Ctrl+Alt+letter; its second,
// "Bildirimler": when the operator counts as away, how often customer notices ring again, whether they
// ring in quiet mode, and the monitor of the pop-ups. 355 x 202 at the default font; its layouts make it
// as large as the user's font needs.
class SettingsDialog : public QDialog {
    Q_OBJECT
public:
    explicit SettingsDialog(QWidget *mainWindow);

    QComboBox *hotKeyLetterBox = nullptr;
    QPushButton *saveButton = nullptr;
    // The second page.
    QPushButton *notificationsButton = nullptr; // on the first page: opens the second
    QPushButton *backButton = nullptr;
    QLineEdit *awaySecondsEdit = nullptr;
    QLineEdit *repeatSecondsEdit = nullptr;
    QCheckBox *quietCustomersBox = nullptr;
    MonitorChoiceBox *monitorChoiceBox = nullptr;
    QPushButton *notificationsSaveButton = nullptr;
    QStackedWidget *pages = nullptr;

    void showNotificationsPage();
    void showProgramPage();

Q_SIGNALS:
    // "Kaydet" was pressed; the settings controller saves and closes the dialog when the save worked.
    void saveRequested();

private:
    void initialize();
    void buildNotificationsPage();
};

} // namespace app
