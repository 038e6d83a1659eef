#pragma once

#include "notify/AsNotify.h"

#include <QImage>
#include <QPointer>
#include <QWidget>

class QLabel;
class QToolButton;

// One notification pop-up: a frameless, topmost tool window with a gradient background, a bevelled
// frame, a bold title, a centred message, a close image and an optional options button.
class TNotifyForm : public QWidget {
    Q_OBJECT
public:
    explicit TNotifyForm(TAsNotify *owner);
    ~TNotifyForm() override;

    // States of FDurum.
    static constexpr int Growing = 1;
    static constexpr int Showing = 2;
    static constexpr int Shrinking = 3;
    static constexpr int Closed = -1;

    QString FMesaj;
    QString FBaslik;
    QString FId;
    int FActualHeight = 0;
    int FActualWidth = 0;
    int FNotifyRow = 0;
    int FNotifyCol = 0;
    int FBekleme = 0;
    int FDurum = 0;
    int FTop1 = 0;
    int FCounter = 0;
    TColor FStartColor = 0;
    TColor FEndColor = 0;

    // Lays out the controls for a pop-up of W x H with these texts.
    void Layout(int W, int H, const QString &Title, const QString &Mesaj);
    // Places the window (height may be 0: nothing is shown then).
    void SetWindowPos(int X, int Y, int Width, int Height);
    // One step of the state machine, on the manager's tick.
    void Step(int notifyHeight);

    int WinLeft() const { return FWinLeft; }
    int WinTop() const { return FWinTop; }
    int WinHeight() const { return FWinHeight; }
    bool Finished() const { return FFinished; }

    QLabel *LabelTitle() const { return m_labelTitle; }
    QLabel *LabelNotify() const { return m_labelNotify; }
    QLabel *Image1() const { return m_image1; }
    QToolButton *ButtonSecenek() const { return m_buttonSecenek; }

    // The background (gradient, frame and bevel) for a pop-up of W x H, as painted.
    static QImage PaintBackground(int W, int H, TColor startColor, TColor endColor);
    // The 11 x 11 close glyph.
    static QImage CloseGlyph();

    // Cuts the tie to the manager: the window then neither reports clicks nor runs the close handler.
    void DetachOwner() { m_owner = nullptr; }

    void LabelNotifyClick();
    void Image1Click();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void FormCreate();
    void FormMouseDown(Qt::MouseButton button);
    void LabelNotifyMouseEnter();
    void LabelNotifyMouseExit();

    QPointer<TAsNotify> m_owner;
    QLabel *m_image1 = nullptr;
    QLabel *m_labelTitle = nullptr;
    QLabel *m_labelNotify = nullptr;
    QToolButton *m_buttonSecenek = nullptr;
    QImage m_background;
    int FWinLeft = 0;
    int FWinTop = 0;
    int FWinWidth = 0;
    int FWinHeight = 0;
    bool FFinished = false;
    bool m_closeHandled = false;
};
