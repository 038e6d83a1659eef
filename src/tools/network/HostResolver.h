#pragma once

#include "tools/Host.h"

#include <QObject>
#include <QStringList>

namespace tools {

// "Resolve host...": the system's resolver on an address's host, the answer in a box.
class HostResolver : public QObject {
    Q_OBJECT
public:
    explicit HostResolver(Host host, QObject *parent = nullptr);

    void askResolveHost();
    void resolveHost(const QString &address);

    // The addresses as one comma-separated text; an entry is quoted only when it holds a space, a comma
    // or a quote.
    static QString commaText(const QStringList &entries);
    // The box after a resolution: error 0 lists the addresses.
    static QString resolvedText(int error, const QStringList &addresses);

private:
    void showBox(const QString &text);

    Host m_host;
};

} // namespace tools
