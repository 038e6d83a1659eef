#pragma once

#include "tools/Host.h"

#include <QObject>

namespace tools {

// The accept-language list of the program's profile.
class AcceptLanguage : public QObject {
    Q_OBJECT
public:
    explicit AcceptLanguage(Host host, QObject *parent = nullptr);

    void askAcceptLanguage();
    // The profile's list, else the system locale's (as the program sets it at start).
    QString current() const;

private:
    Host m_host;
};

} // namespace tools
