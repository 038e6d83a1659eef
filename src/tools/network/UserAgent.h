#pragma once

#include "tools/Host.h"

#include <QObject>
#include <QPointer>

class QWebEnginePage;

namespace tools {

class DevToolsResults;

// The user agent of the main page, overridden by the user and kept across navigations.
class UserAgent : public QObject {
    Q_OBJECT
public:
    UserAgent(Host host, DevToolsResults *results, QObject *parent = nullptr);

    // The main page's loads: the override is set again on each.
    void attach(QWebEnginePage *page);

    void askUserAgent();
    void setUserAgent(const QString &userAgent);

private:
    void reapply();

    Host m_host;
    DevToolsResults *m_results;
    QPointer<QWebEnginePage> m_page;
    QString m_userAgent; // the override the user set; empty: none
};

} // namespace tools
