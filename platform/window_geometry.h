// The outer size and place of a top-level window, its frame included as the window
// manager draws it: the main window's for the whole run, a dialog's at its first
// showing. The frame is followed (window_frame.h) so that the window keeps its
// outer size and place as the frame becomes known or changes.
//
// The main window's states:
//
//   BeforeFirstShow: an outer size asked for gives the client that size less the
//     frame known so far.
//     └─ first show, centred on the screen by its outer size:
//          frame told by then ──> Settled; none yet ──> WaitingForFrame
//   WaitingForFrame ─ first frame, window exposed, within 5 s ─> HoldingAskedSize,
//                                                        at the place the show meant
//                   ─ first frame, not exposed yet ─> WaitingForExposure
//                                                     ─ Expose ─> HoldingAskedSize
//                   ─ first frame after 5 s ─> HoldingAskedSize, where it stands
//   HoldingAskedSize ─ 1 s ─> Settled
//   Settled ─ frame changes (another or a restarted window manager) ─> HoldingAskedSize
//           ─ moved to a monitor of another scale ─> HoldingAskedSize, at the same
//                                                    outer size in logical pixels
//   any shown state ─ setResizable(true) ─> Resizable ─ a size not asked for ─> ResizedByUser
//   Resizable, ResizedByUser ─ setResizable(false) ─> Settled
//
// HoldingAskedSize: a window manager that has just taken the window (started, or
// replacing another) can give it its old size even after setting
// _NET_FRAME_EXTENTS and receiving the window's resize: it may have read
// WM_NORMAL_HINTS (the fixed size's limits) before the window changed them, or
// leave the request unanswered until something else wakes it (Openbox on a busy
// machine). A fixed window asks again at each ConfigureNotify or Expose of another
// size, and once more at the end; five times at most, so as not to fight a window
// manager that insists on its own size.
//
// A dialog's: Placing from its first show (placed again by the first frame told
// after it) ─ that frame ─> Settled; first hidden ─> gone.
#pragma once

#include <QDeadlineTimer>
#include <QMargins>
#include <QObject>
#include <QPoint>
#include <QRect>
#include <QSize>

#include <functional>
#include <optional>

class QTimer;
class QWidget;

namespace velorin {

class WindowFrame;

class WindowGeometry final : public QObject {
    Q_OBJECT
public:
    enum class State {
        BeforeFirstShow,
        WaitingForFrame,
        WaitingForExposure,
        HoldingAskedSize,
        Settled,
        Resizable,
        ResizedByUser,
        Placing,
    };
    // Where an outer rectangle of size `outer` goes in `area`.
    using Rule = QPoint (*)(const QRect& area, const QSize& outer);

    // The main window's: `makeScrollable` is called with each client size a fixed
    // window is given, and with an empty size as it becomes resizable, to let its
    // contents scroll where they do not fit.
    WindowGeometry(QWidget& window, std::function<void(const QSize& client)> makeScrollable);

    // A dialog's first placement, made from its first show event once it has its
    // size: placed by `rule` in `area`, within `available`, at the outer size
    // `outer` where one is given, its own client size otherwise. Deletes itself
    // when the dialog is first hidden.
    static void placeDialog(QWidget& dialog, Rule rule, const QRect& area, const QRect& available,
                            std::optional<QSize> outer);

    State state() const { return state_; }

    // The outer size; while the frame is not known yet, the outer size asked for.
    QSize outerSize() const;
    // Brings `size` within the smallest useful window and this screen's available
    // area for this run; the window keeps that outer size as its frame changes.
    void setOuterSize(const QSize& size);
    // What the close saves: the size last given to setOuterSize as given, where a
    // window system could give it, unless the user has resized the window; else the
    // outer size.
    QSize sizeToSave() const;

    bool resizable() const { return resizable_; }
    // Only the size limits change: fixed at the window's size, or none.
    void setResizable(bool resizable);

    // Starts following the frame: call once the window has the size limits it is
    // first shown with (a window manager frames a fixed window apart from one that
    // can be resized).
    void followFrame();

signals:
    // The window's native window was destroyed by another client.
    void nativeWindowDestroyed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    WindowGeometry(QWidget& window, Rule rule, const QRect& area, const QRect& available,
                   std::optional<QSize> outer);
    QMargins frame() const { return frame_.value_or(QMargins()); }
    void applyClientSize(const QSize& size);
    void onFirstShow();
    void takeFrame(const QMargins& frame);
    void fitOuter(const QRect& outer);
    void holdAskedSize();
    void fitWhenExposed();
    void placeDialogFor(const QMargins& frame);
    void takeNewScale();

    QWidget& window_;
    State state_ = State::BeforeFirstShow;
    std::function<void(const QSize&)> makeScrollable_;
    WindowFrame* frameWatch_ = nullptr;
    // The frame the window's size and place were last laid out for.
    std::optional<QMargins> frame_;
    bool resizable_ = false;
    // The device pixel ratio the window's size was last laid out at.
    qreal ratio_ = 0;

    // The main window's: the outer size given, as given and as brought within the
    // screen; the client size last asked for (a resize to another while the window
    // may be resized is the user's); the outer rectangle the first show meant.
    QSize givenOuterSize_;
    QSize requestedOuterSize_;
    QSize askedSize_;
    // The user has resized the window in this run: the close saves its outer size.
    bool resizedByUser_ = false;
    QRect placedOuter_;
    // Until then a frame told for the first time is the one the first show meant.
    QDeadlineTimer firstFrameDeadline_;
    QTimer* sizeHold_ = nullptr;
    int sizeReasksLeft_ = 0;
    QObject* fitOnExpose_ = nullptr;

    // A dialog's placement.
    Rule rule_ = nullptr;
    QRect area_;
    QRect available_;
    std::optional<QSize> dialogOuter_;
    QSize dialogClient_;
    bool scrolled_ = false;
};

} // namespace velorin
