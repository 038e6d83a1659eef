#pragma once

#include <QString>
#include <QWebEngineScript>

#include <optional>

namespace browser {

// The Badging API (navigator.setAppBadge, navigator.clearAppBadge) for the program's pages: the engine
// declares it but has no badge service behind it, so calls went nowhere. A page script in the main frame
// defines both and hands the count over as a console mark. The page could forge the mark, which is fine:
// the count is the page's own to give.
class AppBadge {
public:
    static QWebEngineScript script();
    // The count a mark carries: 0 clears the badge (clearAppBadge, setAppBadge(0), or a badge without a
    // number); none when message is no mark.
    static std::optional<qint64> takeMark(const QString &message);
};

} // namespace browser
