#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;

namespace prompts {

// Asks for a user name and password for a server: its address and realm shown, and a line when the
// last ones were refused.
class SignInDialog : public QDialog {
    Q_OBJECT
public:
    SignInDialog(const QString &host, const QString &realm, const QString &userName, bool refused, QWidget *parent);

    QString userName() const;
    QString password() const;
    QLineEdit *userNameEdit() const { return m_user; }
    QLineEdit *passwordEdit() const { return m_password; }

private:
    QLineEdit *m_user;
    QLineEdit *m_password;
};

} // namespace prompts
