// Shows the notification pop-ups on their own: a few notices at once, a few more over the next
// seconds, and ends when the last pop-up has gone.
#include "notify/NotificationManager.h"
#include "platform/Desktop.h"

#include <QApplication>
#include <QSet>
#include <QTimer>

#include <algorithm>
#include <memory>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationDisplayName(QStringLiteral("Velmora Alarm"));
    QApplication::setQuitOnLastWindowClosed(false);

    const std::unique_ptr<platform::Desktop> desktop = platform::createDesktop();
    // As the program chooses: the desktop's notification service where it has one, else its own pop-ups.
    const std::unique_ptr<notify::NotificationManager> notify(notify::NotificationManager::create(*desktop));

    struct Notice {
        int atMs;
        const char *title;
        const char *text;
        int delayMs;
    };
    const QList<Notice> notices = {
        {0, QT_TRANSLATE_NOOP("NotifyDemo", "Yeni Mesaj"), QT_TRANSLATE_NOOP("NotifyDemo", "Ayşe Yılmaz\r\nYeni Mesaj"),
         6000},
        {0, QT_TRANSLATE_NOOP("NotifyDemo", "Destek Talebi #4821"),
         QT_TRANSLATE_NOOP("NotifyDemo", "Müşteri, fatura adresinin güncellenmesini ve son iki siparişin tek faturada "
                                         "birleştirilmesini istiyor."),
         9000},
        {0, QT_TRANSLATE_NOOP("NotifyDemo", "Transfer İşlemi"),
         QT_TRANSLATE_NOOP("NotifyDemo", "Çağrı Öztürk\r\nTransfer İşlemi"), 4000},
        {1500, QT_TRANSLATE_NOOP("NotifyDemo", "Hatırlatma"),
         QT_TRANSLATE_NOOP("NotifyDemo", "Vardiya devri 15 dakika sonra."), 5000},
        {3000, QT_TRANSLATE_NOOP("NotifyDemo", "Yeni Mesaj"),
         QT_TRANSLATE_NOOP("NotifyDemo", "Gökhan Şahin\r\nYeni Mesaj"), 3000},
        {4500, QT_TRANSLATE_NOOP("NotifyDemo", "Sistem"),
         QT_TRANSLATE_NOOP("NotifyDemo", "Canlı destek kuyruğunda 3 ziyaretçi bekliyor."), 4000},
    };
    for (int i = 0; i < notices.size(); ++i) {
        const Notice n = notices.at(i);
        const QString id = QStringLiteral("demo-%1").arg(i);
        QTimer::singleShot(n.atMs, notify.get(), [&notify, n, id] {
            notify->notify({.title = QCoreApplication::translate("NotifyDemo", n.title),
                            .text = QCoreApplication::translate("NotifyDemo", n.text),
                            .id = id,
                            .displayMs = n.delayMs});
        });
    }

    int lastAt = 0;
    for (const Notice &n : notices)
        lastAt = std::max(lastAt, n.atMs);
    // Ends when the last notice has gone: a click closes a pop-up, as in the program.
    QSet<QString> shown;
    for (int i = 0; i < notices.size(); ++i)
        shown.insert(QStringLiteral("demo-%1").arg(i));
    QTimer watch;
    watch.setInterval(250);
    QObject::connect(&watch, &QTimer::timeout, &app, [&] {
        if (std::none_of(shown.cbegin(), shown.cend(), [&](const QString &id) { return notify->findPopup(id); }))
            app.quit();
    });
    QTimer::singleShot(lastAt + 100, &watch, qOverload<>(&QTimer::start));
    return app.exec();
}
