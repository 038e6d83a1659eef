// The baseline for start-up and memory: a bare Qt WebEngine view that loads one address and idles,
// maximised like the program's window. "bench_bare_view --drawn-as-program <address>" draws it as the program
// draws itself (platform::DrawingChoice: in software where OpenGL would be Mesa's software rasteriser); without
// it, Qt's defaults hold.
#include "platform/DrawingChoice.h"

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
    const bool asProgram = argc > 1 && qstrcmp(argv[1], "--drawn-as-program") == 0;
    const platform::DrawingChoice drawing =
        asProgram ? platform::DrawingChoice::apply(argc, argv) : platform::DrawingChoice{};
    if (!drawing.software) QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    drawing.started();
    QStringList arguments = QCoreApplication::arguments();
    if (asProgram) arguments.removeAt(1);
    if (arguments.size() < 2) return 2;
    QWebEngineView view;
    KeepMaximised keepMaximised;
    view.installEventFilter(&keepMaximised);
    view.resize(1180, 711);
    view.showMaximized();
    view.load(QUrl(arguments.at(1)));
    return QApplication::exec();
}
