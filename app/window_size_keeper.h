// The main window's outer size and place. The size asked for counts the window
// manager's frame (the frame extents, known only once the window manager has
// taken the window), so the window follows the frame (platform/window_frame.h)
// and keeps its outer size as the frame becomes known or changes. A window that
// may be made lower than its bottom panel scrolls its client area.
#pragma once

#include <QDeadlineTimer>
#include <QMargins>
#include <QObject>
#include <QRect>
#include <QSize>

#include <optional>

class QEvent;
class QMainWindow;
class QScrollArea;
class QTimer;

namespace velorin {

class WindowFrame;

class WindowSizeKeeper : public QObject {
    Q_OBJECT
public:
    // `leastClientHeight`: below it a fixed window's client area scrolls.
    WindowSizeKeeper(QMainWindow& window, int leastClientHeight);

    // The window's outer size, its frame included as the window manager reports it
    // (with no window manager, the window's own size); while the frame is not known
    // yet, the outer size asked for. setOuterSize brings a size no screen can show
    // within the window's minimum and the screen's available area; the window keeps
    // that outer size as its frame becomes known or changes.
    QSize outerSize() const;
    void setOuterSize(const QSize& size);
    // What the close saves: the outer size last given to setOuterSize as it was
    // given, before it was brought within this screen, unless the user has resized
    // the window in this run; then its outer size.
    QSize sizeToSave() const;

    // The border is sizeable; each run starts fixed. Only the size limits change:
    // the window keeps its outer size, its position and its flags (no maximize
    // button); the client takes what the window manager's new frame leaves.
    bool resizable() const { return resizable_; }
    void setResizable(bool resizable);

    // Starts following the frame; the window closes when another client destroys it.
    void followFrame();
    // The window's Show and Resize events, before the window handles them.
    void windowEvent(QEvent* event);

private:
    void ensureClientScrolls();
    // Sets the window's own size (menu bar and client, no frame), fixed unless resizable.
    void applyWindowSize(const QSize& size);
    // The size limits: fixed at the window's size, or none while resizable.
    void applySizeLimits();
    void centreOuterOnScreen();
    // A frame newly known or changed: the window keeps its outer size and place.
    void takeFrame(const QMargins& frame);
    // Gives the client what the frame leaves of the outer rectangle `outer`.
    void fitOuter(const QRect& outer);
    // Asks again for the size last asked for, where the window was given another.
    void holdAskedSize();
    void fitWhenExposed();

    QMainWindow& window_;
    const int leastClientHeight_;
    bool resizable_ = false;

    QScrollArea* clientScroll_ = nullptr;
    QSize requestedOuterSize_;
    QSize userOuterSize_;
    // The window's own size last asked for; a resize to another while the user may
    // resize the window is the user's.
    QSize askedSize_;
    bool userResized_ = false;
    // While it runs, a fixed window given another size than it asked for asks
    // again, at most this many more times.
    QTimer* sizeHold_ = nullptr;
    int sizeReasksLeft_ = 0;
    // Waits for the first expose to fit the window to its first frame.
    QObject* fitOnExpose_ = nullptr;
    bool shownOnce_ = false;
    // Until then a frame told for the first time is the one the first show meant.
    QDeadlineTimer firstFrameDeadline_;
    WindowFrame* frameWatch_ = nullptr;
    // The frame the window's size and place were last laid out for.
    std::optional<QMargins> frame_;
    // The outer rectangle the first show put the window in.
    QRect placedOuter_;
};

} // namespace velorin
