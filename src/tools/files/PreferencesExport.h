#pragma once

#include "tools/Host.h"

#include <QJsonObject>
#include <QObject>
#include <QPointer>

#include <functional>

class QWebEnginePage;

namespace tools {

class ColorScheme;

// "Save preferences as...": what the browser runs with (see PreferencesFile) in a file the user chooses.
class PreferencesExport : public QObject {
    Q_OBJECT
public:
    PreferencesExport(Host host, ColorScheme *colorScheme, QObject *parent = nullptr);

    void attach(QWebEnginePage *page);
    // The preferences dialog's description of its proxy and header settings.
    void setPreferencesDescription(std::function<QJsonObject()> describe) { m_describe = std::move(describe); }

    void savePreferences();
    QByteArray preferencesText() const;

private:
    Host m_host;
    ColorScheme *m_colorScheme;
    QPointer<QWebEnginePage> m_page;
    std::function<QJsonObject()> m_describe;
};

} // namespace tools
