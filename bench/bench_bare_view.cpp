// The baseline for start-up and memory: a bare Qt WebEngine view that loads one address and idles.
#include <QApplication>
#include <QWebEngineView>

int main(int argc, char *argv[])
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    if (QCoreApplication::arguments().size() < 2) return 2;
    QWebEngineView view;
    view.resize(1180, 711);
    view.showMaximized();
    view.load(QUrl(QCoreApplication::arguments().at(1)));
    return QApplication::exec();
}
