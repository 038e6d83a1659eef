/*
 * Builds, paints and animates one notice pop-up, a frameless window that stays on top and takes no
 * focus. Layout fits the texts to a size, and repeated calls of Step then carry FDurum from
 * Growing through Showing and Shrinking to Closed, moving the window through SetWindowPos. A click
 * closes it early, except that a click on the message leaves a shrinking one to finish. Both ways
 * meet in closeEvent, which tells the owner once before the window is deleted. The form works
 * directly on the owner's list and timer and on the shared NotifyGrid.
 */
#include "notify/NotifyForm.h"

#include "platform/WindowHints.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>

#include <cstdlib>

namespace {

const QRgb clBtnFace = qRgb(240, 240, 240);
const QRgb clGray = qRgb(0x80, 0x80, 0x80);
const QRgb clSilver = qRgb(0xC0, 0xC0, 0xC0);
const QRgb clWhite = qRgb(0xFF, 0xFF, 0xFF);
const QColor TextColour(36, 44, 53); // 3484708

// A TColor keeps red in its lowest byte and blue in its third, the reverse of QRgb, so colours are
// taken apart here and rebuilt with qRgb. For example, 3484708 splits into 36, 44 and 53.
int RedOf(TColor c) { return c & 0xFF; }
int GreenOf(TColor c) { return (c >> 8) & 0xFF; }
int BlueOf(TColor c) { return (c >> 16) & 0xFF; }

// a * b / c rounded to the nearest integer, halves away from zero.
int MulDiv(int a, int b, int c)
{
    // The 64-bit product cannot overflow before the division. Half the divisor is added to the
    // magnitude and the sign comes last: -7 * 1 / 2 gives (7 + 1) / 2 = 4, so -4. c must not be
    // zero.
    const long long p = static_cast<long long>(a) * b;
    const long long q = c;
    const long long magnitude = (std::llabs(p) + std::llabs(q) / 2) / std::llabs(q);
    return static_cast<int>(((p < 0) != (q < 0)) ? -magnitude : magnitude);
}

// Raster drawing with the semantics of a pen that moves and draws lines ending just before their end
// point; pixels outside the image are dropped.
class Canvas {
public:
    explicit Canvas(QImage &image) : m_image(image) {}

    void Pen(QRgb colour) { m_pen = colour; }
    void MoveTo(int x, int y) { m_x = x, m_y = y; }
    void LineTo(int x, int y)
    {
        const int dx = x - m_x, dy = y - m_y;
        // The longer side sets the number of pixels. From (0, 1) to (3, 3) there are three: (0,
        // 1), (1, 2) and (2, 2). A line of no length skips the loop, so MulDiv never divides by
        // zero here.
        const int steps = std::max(std::abs(dx), std::abs(dy));
        for (int k = 0; k < steps; ++k) {
            // Along the major axis one pixel per step; the minor axis rounded to the nearest pixel.
            const int px = m_x + (std::abs(dx) == steps ? k * (dx > 0 ? 1 : -1) : MulDiv(k, dx, steps));
            const int py = m_y + (std::abs(dy) == steps ? k * (dy > 0 ? 1 : -1) : MulDiv(k, dy, steps));
            Pixel(px, py, m_pen);
        }
        // The pen moves to the end point although that pixel was not drawn; the next line starts
        // there and fills it.
        m_x = x, m_y = y;
    }
    void Fill(int left, int top, int right, int bottom, QRgb colour)
    {
        for (int y = std::max(top, 0); y < std::min(bottom, m_image.height()); ++y)
            for (int x = std::max(left, 0); x < std::min(right, m_image.width()); ++x)
                m_image.setPixel(x, y, colour);
    }
    // The outline of a rectangle whose right and bottom edges are exclusive.
    void Frame(int left, int top, int right, int bottom)
    {
        // Each side begins on the corner the side before it left out, so the four lines close the
        // outline without a gap.
        MoveTo(left, top);
        LineTo(right - 1, top);
        LineTo(right - 1, bottom - 1);
        LineTo(left, bottom - 1);
        LineTo(left, top);
    }

private:
    void Pixel(int x, int y, QRgb colour)
    {
        // The bevel passes through x = W and y = H, one past the last pixel, so this test is
        // needed in normal use.
        if (x >= 0 && y >= 0 && x < m_image.width() && y < m_image.height()) m_image.setPixel(x, y, colour);
    }

    QImage &m_image;
    QRgb m_pen = 0;
    int m_x = 0, m_y = 0;
};

} // namespace

TNotifyForm::TNotifyForm(TAsNotify *owner)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus),
      m_owner(owner)
{
    setAttribute(Qt::WA_ShowWithoutActivating);
    // close() also deletes the form, so it must be created with new and not be used once control
    // is back in the event loop.
    setAttribute(Qt::WA_DeleteOnClose);
    setFocusPolicy(Qt::NoFocus);
    setWindowTitle(QStringLiteral("Velmora Alarm"));
    resize(169, 150);

    m_image1 = new QLabel(this);
    m_image1->setGeometry(154, 8, 11, 11);
    m_image1->setPixmap(QPixmap::fromImage(CloseGlyph()));
    m_image1->setCursor(Qt::PointingHandCursor);
    m_image1->installEventFilter(this);

    m_labelTitle = new QLabel(QStringLiteral("..."), this);
    m_labelTitle->setGeometry(7, 4, 97, 23);
    m_labelTitle->setWordWrap(true);
    // Plain text keeps QLabel from taking a notice that contains tags for rich text; they are
    // shown as written.
    m_labelTitle->setTextFormat(Qt::PlainText);
    m_labelTitle->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_labelTitle->installEventFilter(this);

    m_labelNotify = new QLabel(QStringLiteral("..."), this);
    m_labelNotify->move(5, 32);
    m_labelNotify->setWordWrap(true);
    m_labelNotify->setTextFormat(Qt::PlainText);
    m_labelNotify->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_labelNotify->setCursor(Qt::PointingHandCursor);
    m_labelNotify->installEventFilter(this);

    for (QLabel *label : {m_labelTitle, m_labelNotify}) {
        QPalette pal = label->palette();
        pal.setColor(QPalette::WindowText, TextColour);
        label->setPalette(pal);
    }

    m_buttonSecenek = new QToolButton(this);
    m_buttonSecenek->setGeometry(8, 124, 153, 19);
    m_buttonSecenek->setText(QStringLiteral("Seçenekler"));
    m_buttonSecenek->setAutoRaise(true);
    m_buttonSecenek->setPopupMode(QToolButton::InstantPopup);
    m_buttonSecenek->setFocusPolicy(Qt::NoFocus);

    // The fonts must be set before Layout, which measures the wrapped message with them.
    FormCreate();
    platform::setSkipTaskbar(this);
}

TNotifyForm::~TNotifyForm()
{
    // The form leaves the list however it comes to be destroyed, and the last one to go stops the
    // timer.
    if (m_owner) {
        m_owner->FPopups.removeAll(this);
        if (m_owner->FPopups.isEmpty()) m_owner->StopMMTimer();
    }
}

void TNotifyForm::FormCreate()
{
    const QString face = QApplication::font("QMenu").family();
    QFont title(face);
    // Pixel sizes keep the text in proportion to the layout, which is in pixels too.
    title.setPixelSize(11);
    title.setBold(true);
    m_labelTitle->setFont(title);
    QFont message(face);
    message.setPixelSize(13);
    message.setBold(true);
    m_labelNotify->setFont(message);
}

void TNotifyForm::Layout(int W, int H, const QString &Title, const QString &Mesaj)
{
    resize(W, H);
    // The close image moves first because the title's width is taken from its position: with W =
    // 169 it stands at 149 and the title gets 134.
    m_image1->move(W - 20, 8);
    m_labelNotify->setMaximumSize(W - 10, H - 50);
    m_labelTitle->resize(m_image1->x() - 15, m_labelTitle->height());
    m_labelNotify->resize(W - 10, H - 58);
    // Line breaks may come as CR LF; the label breaks on the LF.
    QString shown = Mesaj;
    shown.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    m_labelNotify->setText(shown);
    m_labelTitle->setText(Title);
    // The window's name carries the notice, for assistive tools that list windows.
    setWindowTitle(Title + QStringLiteral(" - ") + Mesaj.simplified());
    // The message wraps at its width and takes the height of the wrapped text, within its limits.
    m_labelNotify->resize(W - 10, std::min(m_labelNotify->heightForWidth(W - 10), H - 50));
    // With W = 169 and H = 150 the message is 159 wide and starts at x = 5; if its text is 40
    // high, it starts at y = 55.
    m_labelNotify->move((W - m_labelNotify->width()) / 2, (H - m_labelNotify->height()) / 2);
    m_buttonSecenek->setGeometry(10, H - m_buttonSecenek->height() - 10, W - 20, m_buttonSecenek->height());
    // paintEvent compares only sizes, so the cached image is dropped here in case the colours have
    // changed at the same size.
    m_background = QImage();
}

void TNotifyForm::SetWindowPos(int X, int Y, int Width, int Height)
{
    // The wanted geometry is kept apart from the widget's own, since Step counts on from it even
    // at height 0, which the widget never takes.
    FWinLeft = X;
    FWinTop = Y;
    FWinWidth = Width;
    FWinHeight = Height;
    if (Height > 0) {
        setGeometry(X, Y, Width, Height);
        if (!isVisible()) show();
    } else if (isVisible()) {
        // A window cannot be 0 pixels high on screen: at 0 it is simply not shown.
        hide();
    }
}

void TNotifyForm::Step(int notifyHeight)
{
    switch (FDurum) {
    case Growing:
        // Top and height change by the same 4 pixels, so the bottom edge stands still. The height
        // can pass the target: from 0 towards 150 it takes 38 steps and ends at 152. One more call
        // then switches to Showing.
        if (FWinHeight < notifyHeight) SetWindowPos(FWinLeft, FWinTop - 4, FWinWidth, FWinHeight + 4);
        else FDurum = Showing;
        break;
    case Showing:
        // Each call adds 20, so a display time of 5000 lasts 250 calls from a counter of 0, and
        // the next one starts the shrinking. With -1 neither branch applies and the pop-up stays
        // until it is closed.
        if (FCounter < FBekleme) FCounter += 20;
        else if (FBekleme != -1) FDurum = Shrinking;
        break;
    case Shrinking:
        // The step that reaches height 0 only hides the window; the one after it gives up the cell
        // and closes.
        if (FWinHeight > 0) {
            SetWindowPos(FWinLeft, FWinTop + 4, FWinWidth, FWinHeight - 4);
        } else {
            FDurum = Closed;
            FFinished = true;
            if (m_owner && FNotifyRow > 0 && FNotifyCol > 0) {
                // The cell is free from now on; the close handler must not free it a second time,
                // when another pop-up may have taken it already.
                NotifyGrid[static_cast<size_t>((FNotifyRow - 1) * NotifyGridSize + (FNotifyCol - 1))] = false;
                FNotifyRow = 0;
                FNotifyCol = 0;
                m_owner->FCellFreed = true; // a notice waiting for a cell takes it at the end of this tick
            }
            // Queued, so the close handler and its call into the owner do not run while Step's
            // caller is still at work. With the form as context, the call is dropped if the form
            // is destroyed first.
            QMetaObject::invokeMethod(this, [this] { close(); }, Qt::QueuedConnection);
        }
        break;
    default:
        break;
    }
}

QImage TNotifyForm::PaintBackground(int W, int H, TColor startColor, TColor endColor)
{
    // The size is kept to at least 1 by 1, as a QImage of no width or height would be null.
    QImage image(std::max(W, 1), std::max(H, 1), QImage::Format_RGB32);
    image.fill(clBtnFace);
    Canvas canvas(image);

    // Gradient in bands from the start colour to the end colour.
    const int top = 4, bottom = H - 4, left = 4, right = W - 4;
    const int h = bottom - top;
    if (startColor == endColor) {
        canvas.Fill(left, top, right, bottom, qRgb(RedOf(startColor), GreenOf(startColor), BlueOf(startColor)));
    } else if (h > 0) {
        // At least two bands keep the divisor n - 1 above zero. With H = 150, h is 142, n is 50
        // and b is 2, so the bands cover 100 rows.
        const int n = std::max(2, std::min(50, h));
        const int b = h / n;
        for (int i = 0; i < n; ++i) {
            // The difference may be negative: from 200 to 100 over 50 bands, band 25 gets 200 - 51
            // = 149. The last band has exactly the end colour.
            const int red = RedOf(startColor) + MulDiv(i, RedOf(endColor) - RedOf(startColor), n - 1);
            const int green = GreenOf(startColor) + MulDiv(i, GreenOf(endColor) - GreenOf(startColor), n - 1);
            const int blue = BlueOf(startColor) + MulDiv(i, BlueOf(endColor) - BlueOf(startColor), n - 1);
            canvas.Fill(left, top + i * b, right, top + (i + 1) * b, qRgb(red, green, blue));
        }
        // Takes the rows the whole-number band height leaves over, 42 of the 142 above, in the
        // colour of the last band.
        canvas.Fill(left, top + n * b, right, bottom, qRgb(RedOf(endColor), GreenOf(endColor), BlueOf(endColor)));
    }

    canvas.Pen(clGray);
    canvas.Frame(4, 4, W - 4, H - 4);

    // Bevel.
    canvas.Pen(clSilver);
    canvas.MoveTo(0, 0);
    canvas.LineTo(W, 0);
    canvas.Pen(clWhite);
    // This short line falls outside the image and only brings the pen down to row 1, so that the
    // next one can run back along it. The bevel is one chain of strokes, and their order matters.
    canvas.LineTo(W, 1);
    canvas.LineTo(0, 1);
    canvas.Pen(clGray);
    // Slants from the outer edge to the inner corner at (3, 3); rows 3 and 4 follow, there and
    // back.
    canvas.LineTo(3, 3);
    canvas.LineTo(W - 4, 3);
    canvas.LineTo(W - 5, 4);
    canvas.LineTo(4, 4);

    canvas.Pen(clSilver);
    // The left edge repeats the pattern of the top one, in columns instead of rows.
    canvas.MoveTo(0, 0);
    canvas.LineTo(0, H);
    canvas.Pen(clWhite);
    canvas.LineTo(1, H);
    canvas.LineTo(1, 1);
    canvas.Pen(clGray);
    canvas.LineTo(3, 3);
    canvas.LineTo(3, H - 4);
    canvas.LineTo(4, H - 5);
    canvas.LineTo(4, 4);

    const struct {
        QRgb pen;
        int x0, y0, x1, y1;
    } lines[] = {
        {clGray, 0, H, W, H},
        {clWhite, 3, H - 3, W - 3, H - 3},
        {clSilver, 4, H - 4, W - 4, H - 4},
        {clGray, W - 1, 1, W - 1, H - 1},
        {clWhite, W - 3, 3, W - 3, H - 3},
        {clSilver, W - 4, 4, W - 4, H - 4},
    };
    // The right and bottom edges come last and win where they cross earlier strokes: the pixel at
    // (W - 1, 1) is first white, then gray.
    for (const auto &line : lines) {
        canvas.Pen(line.pen);
        canvas.MoveTo(line.x0, line.y0);
        canvas.LineTo(line.x1, line.y1);
    }
    return image;
}

QImage TNotifyForm::CloseGlyph()
{
    QImage glyph(11, 11, QImage::Format_ARGB32);
    // A new QImage holds undefined pixels; without this fill the corners outside the rounded
    // square would show them.
    glyph.fill(Qt::transparent);
    QPainter p(&glyph);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath square;
    square.addRoundedRect(QRectF(0, 0, 11, 11), 2.5, 2.5);
    p.fillPath(square, QColor(226, 82, 38));
    // The cross is cut out of the square: the pop-up's background shows through it.
    p.setCompositionMode(QPainter::CompositionMode_Clear);
    p.setPen(QPen(Qt::transparent, 1.6, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(3, 3), QPointF(8, 8));
    p.drawLine(QPointF(8, 3), QPointF(3, 8));
    return glyph;
}

void TNotifyForm::paintEvent(QPaintEvent *)
{
    const int W = width();
    // With FActualHeight set, the background is made once at full height and a growing or
    // shrinking window shows its upper part: at 40 of 150 pixels, the top 40 rows. Otherwise each
    // step would need a new image.
    const int H = FActualHeight > 0 ? FActualHeight : height();
    if (m_background.isNull() || m_background.width() != W || m_background.height() != H)
        m_background = PaintBackground(W, H, FStartColor, FEndColor);
    QPainter painter(this);
    painter.drawImage(0, 0, m_background);
}

void TNotifyForm::mousePressEvent(QMouseEvent *event)
{
    FormMouseDown(event->button());
}

void TNotifyForm::FormMouseDown(Qt::MouseButton button)
{
    // A left press on the bare part of the window counts as a click on the message.
    if (button == Qt::LeftButton) LabelNotifyClick();
}

void TNotifyForm::LabelNotifyClick()
{
    if (!m_owner) return;
    // A slot of the signal may destroy the form, so self is tested before any member is read
    // again. A form already shrinking is left to Step, which closes it at the end.
    const QPointer<TNotifyForm> self(this);
    Q_EMIT m_owner->OnAsNotifyClick(this, FId);
    if (self && FDurum != Shrinking) close();
}

void TNotifyForm::Image1Click()
{
    // Closes without OnAsNotifyClick, so dismissing a notice is not taken for opening it.
    close();
}

void TNotifyForm::LabelNotifyMouseEnter()
{
    QFont f = m_labelNotify->font();
    f.setUnderline(true);
    m_labelNotify->setFont(f);
}

void TNotifyForm::LabelNotifyMouseExit()
{
    QFont f = m_labelNotify->font();
    f.setUnderline(false);
    m_labelNotify->setFont(f);
}

bool TNotifyForm::eventFilter(QObject *watched, QEvent *event)
{
    const bool press = event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick;
    const bool release = event->type() == QEvent::MouseButtonRelease;
    const auto isLeftClick = [&] {
        // The cast holds only for mouse events; callers test release first.
        auto *me = static_cast<QMouseEvent *>(event);
        // Qt sends the release to the label that was pressed even when the pointer has left it, so
        // dragging off before letting go cancels the click.
        return me->button() == Qt::LeftButton && static_cast<QWidget *>(watched)->rect().contains(me->position().toPoint());
    };
    if (watched == m_labelNotify) {
        if (event->type() == QEvent::Enter) LabelNotifyMouseEnter();
        else if (event->type() == QEvent::Leave) LabelNotifyMouseExit();
        else if (release && isLeftClick()) {
            LabelNotifyClick();
            return true;
        }
        // Presses on the message are its own, not the window's.
        return press || release;
    }
    if (watched == m_image1) {
        if (release && isLeftClick()) {
            Image1Click();
            return true;
        }
        // QLabel would pass the press on to the window, where mousePressEvent would take it for a
        // click on the message.
        return press || release;
    }
    if (watched == m_labelTitle) return press || release; // a press on the title does nothing
    return QWidget::eventFilter(watched, event);
}

void TNotifyForm::closeEvent(QCloseEvent *event)
{
    // The close handler: runs once, then the window frees itself.
    if (!m_closeHandled) {
        // Set before the owner is called, so a close that comes back from there does not run the
        // handler again.
        m_closeHandled = true;
        FDurum = Closed;
        FFinished = true;
        // The owner is told while the row and column still stand, so it can see which cell is
        // given up. After a full shrink they are already 0.
        if (m_owner) m_owner->PopupClosed(this);
        FNotifyRow = 0;
        FNotifyCol = 0;
    }
    // Accepting the event lets WA_DeleteOnClose delete the form.
    event->accept();
}
