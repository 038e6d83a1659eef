#pragma once

#include <QObject>
#include <QString>

#include <functional>

namespace browser {

// The object the hidden DevTools page hands each protocol message to, over a web channel (not the
// console, whose lines the engine's log would keep).
class DevToolsRelay : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    std::function<void(const QString &)> sink;

public Q_SLOTS:
    void deliver(const QString &message)
    {
        if (sink) sink(message);
    }
};

} // namespace browser
