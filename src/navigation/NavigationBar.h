#pragma once

#include <QWidget>

class QComboBox;
class QPushButton;
class QUrl;

namespace navigation {

class LoadStatus;

// The main window's navigation bar: back, forward, reload and stop, the address list with its go
// button, and the tool menu's button. It follows a LoadStatus: its buttons act on that page, and the
// page's state (history, loading, address, full screen) shows here.
class NavigationBar : public QWidget {
    Q_OBJECT
public:
    enum class Button { Back, Forward, Reload, Stop, Go, Tools };

    // demoAddress: the bundled demo's home, whose pages the address list offers (none when invalid).
    explicit NavigationBar(const QUrl &demoAddress, QWidget *parent = nullptr);

    void follow(LoadStatus *status);

    QPushButton *button(Button which) const;
    QComboBox *addressBox() const { return m_addressBox; }
    QString addressText() const;

    void setNavigationState(bool canGoBack, bool canGoForward, bool loading);
    // Shows url in the address list, adding it when the list does not hold it yet.
    void showAddress(const QString &url);
    // The window goes full screen without this bar and its status bar, or back to the state it had before
    // (maximised or not) with both.
    void setWindowFullScreen(bool on);

Q_SIGNALS:
    void backRequested();
    void forwardRequested();
    void reloadRequested();
    void stopRequested();
    // The go button, with the address typed or chosen (never empty).
    void addressEntered(const QString &address);
    // The tool menu's button: the menu opens below it.
    void toolsRequested(QPushButton *button);

private:
    QPushButton *m_backButton = nullptr;
    QPushButton *m_forwardButton = nullptr;
    QPushButton *m_reloadButton = nullptr;
    QPushButton *m_stopButton = nullptr;
    QComboBox *m_addressBox = nullptr;
    QPushButton *m_goButton = nullptr;
    QPushButton *m_toolsButton = nullptr;
    Qt::WindowStates m_stateBeforeFullScreen;
};

} // namespace navigation
