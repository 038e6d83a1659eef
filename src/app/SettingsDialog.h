#pragma once

#include "settings/Keys.h"

#include <QDialog>
#include <QHash>
#include <QList>

#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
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

    // One setting the dialog edits: the widget that shows it, the name that a refusal of its value gives it, and how
    // the widget's state and the value the settings hold turn into each other.
    struct Field {
        settings::Setting setting;
        QWidget *editor = nullptr;
        QString what;
        std::function<void(const QString &)> show;
        std::function<QString()> value;
    };
    // Every setting of the dialog, in the order of its pages.
    const QList<Field> &fields() const { return m_fields; }

    void showNotificationsPage();
    void showProgramPage();
    // The page that holds editor, with the focus on it.
    void showEditor(QWidget *editor);

    // A locked field (set by the administrator) is shown disabled, with a note that says so beside it.
    void setLocked(const Field &field, bool locked);
    bool isLocked(const Field &field) const;
    // The note beside the field of setting; null when the dialog has no field for it.
    QLabel *lockNote(settings::Setting setting) const;

Q_SIGNALS:
    // "Kaydet" was pressed; the settings controller saves and closes the dialog when the save worked.
    void saveRequested();

private:
    void initialize();
    void buildNotificationsPage();
    void bindFields();
    QLabel *lockNoteFor(QWidget *editor, QWidget *parent);

    QList<Field> m_fields;
    QHash<QWidget *, QLabel *> m_lockNotes;
};

} // namespace app
