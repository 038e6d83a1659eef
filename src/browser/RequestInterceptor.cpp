/*
 * Holds the extra headers as a list that setExtraHeader() changes under the write lock and
 * interceptRequest() applies under the read lock, so a request meets the list either before or
 * after a change.
 */
#include "browser/RequestInterceptor.h"

namespace browser {

void RequestInterceptor::setExtraHeader(const QByteArray &name, const QByteArray &value)
{
    // A name or value with line breaks would let the header split the request.
    if (name.isEmpty() || name.contains('\r') || name.contains('\n') || name.contains(':') || value.contains('\r') ||
        value.contains('\n'))
        return;
    QWriteLocker lock(&m_lock);
    // Names match without regard to case: setting "x-id" replaces "X-Id", and an empty value stops
    // after the removal.
    m_headers.removeIf(
        [&](const QPair<QByteArray, QByteArray> &h) { return h.first.compare(name, Qt::CaseInsensitive) == 0; });
    if (!value.isEmpty()) m_headers.append({name, value});
}

QList<QPair<QByteArray, QByteArray>> RequestInterceptor::extraHeaders() const
{
    QReadLocker lock(&m_lock);
    return m_headers;
}

void RequestInterceptor::interceptRequest(QWebEngineUrlRequestInfo &info)
{
    QReadLocker lock(&m_lock);
    for (const auto &[name, value] : m_headers)
        info.setHttpHeader(name, value);
}

} // namespace browser
