#pragma once

#include <QDialog>
#include <QPointer>

class QComboBox;
class QPushButton;

namespace app {

class MonitorChoiceBox;

// The settings dialog: the letter of the global hot key Ctrl+Alt+letter and the monitor of the pop-ups.
class SettingsDialog : public QDialog {
    Q_OBJECT
public:
    explicit SettingsDialog(QWidget *mainWindow);

    QComboBox *hotKeyLetterBox = nullptr;
    MonitorChoiceBox *monitorChoiceBox = nullptr;
    QPushButton *saveButton = nullptr;

Q_SIGNALS:
    // "Kaydet" was pressed; the settings controller saves and closes the dialog when the save worked.
    void saveRequested();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void initialize();
    void onShown();

    QPointer<QWidget> m_mainWindow;
};

} // namespace app
