#include "browser/AppBadge.h"

namespace browser {

namespace {

QString markPrefix()
{
    return QStringLiteral("velmora-app-badge:");
}

} // namespace

QWebEngineScript AppBadge::script()
{
    // As the API's own: promises, the range of an unsigned long long (a TypeError outside it), and
    // members of Navigator.prototype. setAppBadge() without a number asks for a mark without a count,
    // which the tray cannot show as a number: it counts as none.
    QWebEngineScript script;
    script.setName(QStringLiteral("app-badge"));
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(QWebEngineScript::MainWorld);
    script.setRunsOnSubFrames(false);
    script.setSourceCode(QStringLiteral(R"JS((function () {
  const report = console.debug.bind(console), trunc = Math.trunc, isFinite = Number.isFinite;
  const define = (name, value) => Object.defineProperty(Navigator.prototype, name,
    {value, writable: true, configurable: true, enumerable: true});
  define('setAppBadge', function setAppBadge(contents) {
    let count = 0;
    if (contents !== undefined) {
      count = trunc(Number(contents));
      if (!isFinite(count) || count < 0 || count > Number.MAX_SAFE_INTEGER)
        return Promise.reject(new TypeError("Failed to execute 'setAppBadge' on 'Navigator': " +
                                            "Value is outside the 'unsigned long long' value range."));
    }
    report('%1' + count);
    return Promise.resolve();
  });
  define('clearAppBadge', function clearAppBadge() {
    report('%1' + 0);
    return Promise.resolve();
  });
})();)JS")
                             .arg(markPrefix()));
    return script;
}

std::optional<qint64> AppBadge::takeMark(const QString &message)
{
    if (!message.startsWith(markPrefix())) return std::nullopt;
    bool ok = false;
    const qint64 count = QStringView(message).mid(markPrefix().size()).toLongLong(&ok);
    return ok && count > 0 ? count : 0;
}

} // namespace browser
