#include "platform/HeapTrim.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace platform {
namespace {

// The free whole pages of every heap arena go back to the system; 0: no padding is kept at the top.
void trimHeap()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

} // namespace

HeapTrim::HeapTrim(std::chrono::milliseconds settle, QObject *parent) : QObject(parent)
{
    m_settle.setSingleShot(true);
    m_settle.setInterval(settle);
    connect(&m_settle, &QTimer::timeout, this, [this] {
        trimHeap();
        Q_EMIT trimmed();
    });
}

void HeapTrim::activity()
{
    m_settle.start();
}

} // namespace platform
