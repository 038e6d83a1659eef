#include "platform/HeapTrim.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace platform {

HeapTrim::HeapTrim(std::chrono::milliseconds settle, QObject *parent) : QObject(parent)
{
    m_settle.setSingleShot(true);
    m_settle.setInterval(settle);
    connect(&m_settle, &QTimer::timeout, this, [this] {
        trim();
        Q_EMIT trimmed();
    });
}

void HeapTrim::activity()
{
    m_settle.start();
}

bool HeapTrim::trim()
{
#if defined(__GLIBC__)
    // 0: keep no padding at the top of the heap; every arena's free whole pages go back too.
    return malloc_trim(0) != 0;
#else
    return false;
#endif
}

} // namespace platform
