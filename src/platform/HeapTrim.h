#pragma once

#include <QObject>
#include <QTimer>

#include <chrono>

namespace platform {

// Gives the free pages of the heap back to the system once the program has settled. While a page
// loads, or many pop-ups come and go, the engine and the program free far more than they keep, and
// the C library keeps those pages for later: tens of megabytes for a program that then idles all
// day. Each activity() waits settle anew; the heap is trimmed once when it has passed.
class HeapTrim : public QObject {
    Q_OBJECT
public:
    explicit HeapTrim(std::chrono::milliseconds settle, QObject *parent = nullptr);

    void activity();

Q_SIGNALS:
    void trimmed();

private:
    QTimer m_settle;
};

} // namespace platform
