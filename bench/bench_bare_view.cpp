// The baseline for start-up and memory: a bare Qt WebEngine view that loads one address and idles,
// maximised like the program's window.
#include <QApplication>
#include <QEvent>
#include <QWebEngineView>
#include <QWindow>

namespace {
// The page's drawing makes Qt create the view's native window anew, and the new one starts without
// the state asked for: it is asked for again, so that the view is as large as the program's window.
class KeepMaximised : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::WinIdChange) {
            QWindow *window = static_cast<QWidget *>(watched)->windowHandle();
            if (window && !(window->windowStates() & Qt::WindowMaximized)) window->setWindowStates(Qt::WindowMaximized);
        }
        return false;
    }
};
} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    if (QCoreApplication::arguments().size() < 2) return 2;
    QWebEngineView view;
    KeepMaximised keepMaximised;
    view.installEventFilter(&keepMaximised);
    view.resize(1180, 711);
    view.showMaximized();
    view.load(QUrl(QCoreApplication::arguments().at(1)));
    return QApplication::exec();
}
