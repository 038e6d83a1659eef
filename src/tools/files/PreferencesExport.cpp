/*
 * Collects the current state of the profile, page, colour scheme and download switch into a
 * PreferencesFile and writes its text where the user chooses. Nothing is cached: the text is built
 * after the user confirms a name, so it shows the state at that moment.
 */
#include "tools/files/PreferencesExport.h"

#include "tools/ResultBox.h"
#include "tools/files/PreferencesFile.h"
#include "tools/files/SaveFile.h"
#include "tools/page/ColorScheme.h"

#include <QMetaEnum>
#include <QWebEnginePage>

namespace tools {

// The colour scheme may be null but is held as a plain pointer, so it must outlive this object.
PreferencesExport::PreferencesExport(Host host, ColorScheme *colorScheme, QObject *parent)
    : QObject(parent), m_host(std::move(host)), m_colorScheme(colorScheme)
{
}

QByteArray PreferencesExport::preferencesText() const
{
    PreferencesFile file;
    file.profile = m_host.profile;
    file.page = m_page;
    file.interceptor = m_host.interceptor;
    if (m_colorScheme)
        file.colorScheme =
            QString::fromLatin1(QMetaEnum::fromType<ColorScheme::Mode>().valueToKey(int(m_colorScheme->mode())));
    // A host without this callback is reported as not allowing downloads.
    file.downloadsAllowed = m_host.downloadsAllowed && m_host.downloadsAllowed();
    if (m_describe) file.proxyDescription = m_describe();
    return file.toText();
}

void PreferencesExport::savePreferences()
{
    askFileToSave(m_host.window, QStringLiteral("Text files (*.txt *.TXT)"), QStringLiteral("txt"), this,
                  [this](const QString &file) {
                      showResultBox(m_host.window,
                                    writeWholeFile(file, preferencesText())
                                        ? QStringLiteral("The preferences file was generated successfully")
                                        : QStringLiteral("There was a problem generating the preferences file."),
                                    QStringLiteral("PageToolsResult"));
                  });
}

void PreferencesExport::attach(QWebEnginePage *page)
{
    // Held in a QPointer, so a destroyed page reads as null and the export falls back to its
    // values for no page.
    m_page = page;
}

} // namespace tools
