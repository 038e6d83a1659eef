#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QReadWriteLock>
#include <QWebEngineUrlRequestInterceptor>

namespace browser {

// Sees every request of the program's profile: adds the custom headers the user has set.
class RequestInterceptor : public QWebEngineUrlRequestInterceptor {
public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;

    // Sets (or, with an empty value, removes) a header sent with every request.
    void setExtraHeader(const QByteArray &name, const QByteArray &value);
    QList<QPair<QByteArray, QByteArray>> extraHeaders() const;

    void interceptRequest(QWebEngineUrlRequestInfo &info) override;

private:
    mutable QReadWriteLock m_lock; // requests are intercepted on the engine's IO thread
    QList<QPair<QByteArray, QByteArray>> m_headers;
};

} // namespace browser
