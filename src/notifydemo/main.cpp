// Shows the notification pop-ups on their own: a few notices at once, a few more over the next
// seconds, and ends when the last pop-up has gone.
#include "notify/NotificationManager.h"
#include "platform/Desktop.h"

#include <QApplication>
#include <QTimer>

#include <memory>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationDisplayName(QStringLiteral("Velmora Alarm"));
    QApplication::setQuitOnLastWindowClosed(false);

    const std::unique_ptr<platform::Desktop> desktop = platform::createDesktop();
    notify::NotificationManager notify(*desktop);
    notify.setPopupWidth(250);
    notify.setPopupHeight(150);
    notify.setStartColor(15921131);
    notify.setEndColor(4564776);

    struct Notice {
        int atMs;
        QString title;
        QString text;
        int delayMs;
    };
    const QList<Notice> notices = {
        {0, QStringLiteral("Yeni Mesaj"), QStringLiteral("Ayşe Yılmaz\r\nYeni Mesaj"), 6000},
        {0, QStringLiteral("Destek Talebi #4821"),
         QStringLiteral("Müşteri, fatura adresinin güncellenmesini ve son iki siparişin tek faturada "
                        "birleştirilmesini istiyor."),
         9000},
        {0, QStringLiteral("Transfer İşlemi"), QStringLiteral("Çağrı Öztürk\r\nTransfer İşlemi"), 4000},
        {1500, QStringLiteral("Hatırlatma"), QStringLiteral("Vardiya devri 15 dakika sonra."), 5000},
        {3000, QStringLiteral("Yeni Mesaj"), QStringLiteral("Gökhan Şahin\r\nYeni Mesaj"), 3000},
        {4500, QStringLiteral("Sistem"), QStringLiteral("Canlı destek kuyruğunda 3 ziyaretçi bekliyor."), 4000},
    };
    for (int i = 0; i < notices.size(); ++i) {
        const Notice n = notices.at(i);
        const QString id = QStringLiteral("demo-%1").arg(i);
        QTimer::singleShot(n.atMs, &notify, [&notify, n, id] {
            notify.notify({.title = n.title, .text = n.text, .id = id, .displayMs = n.delayMs});
        });
    }
    // A click on a pop-up closes it; the click itself needs no answer here.
    QObject::connect(&notify, &notify::NotificationManager::popupClicked, &notify, [](QObject *, const QString &) {});

    int lastAt = 0;
    for (const Notice &n : notices)
        lastAt = std::max(lastAt, n.atMs);
    QTimer watch;
    watch.setInterval(250);
    QObject::connect(&watch, &QTimer::timeout, &app, [&] {
        if (notify.popupCount() == 0 && notify.queue().isEmpty()) app.quit();
    });
    QTimer::singleShot(lastAt + 100, &watch, qOverload<>(&QTimer::start));
    return app.exec();
}
