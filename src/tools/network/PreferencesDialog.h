#pragma once

#include "tools/network/ProxyPreferences.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QSpinBox;

namespace tools {

// The "Preferences" dialog: proxy and custom header. It refuses Ok while the port is not a port.
class PreferencesDialog : public QDialog {
    Q_OBJECT
public:
    explicit PreferencesDialog(QWidget *parent = nullptr);

    void setValues(const ProxyPreferences &values);
    // The controls' values; the port is the last one set when the box does not hold a port.
    ProxyPreferences values() const;

    void accept() override;
    // This run's engine started with proxy switches (they stay over the system's settings).
    void setStartedWithProxySwitches(bool on);

private:
    void updateNote();

    QComboBox *m_type;
    QComboBox *m_scheme;
    QLineEdit *m_server;
    QLineEdit *m_port;
    QLineEdit *m_username;
    QLineEdit *m_password;
    QLineEdit *m_scriptUrl;
    QLineEdit *m_bypassList;
    QSpinBox *m_maxConnections;
    QLineEdit *m_headerName;
    QLineEdit *m_headerValue;
    QLabel *m_note;
    int m_lastPort = 80;
    bool m_startedWithSwitches = false;
};

} // namespace tools
