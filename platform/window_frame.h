// The frame extents around a top-level window, followed so that the window can be
// sized and placed by its outer size. On X11, under a window manager that sets
// _NET_FRAME_EXTENTS, they are requested (_NET_REQUEST_FRAME_EXTENTS) as soon as
// the window exists, so they are known before the map, and re-read at every
// PropertyNotify of that property; elsewhere they are what Qt reports (Wayland's
// frame, drawn by Qt itself, only once the window is shown).
//
// The extents are in the window's logical pixels, as its geometry is; X11 reports
// them in device pixels.
//
// Only extents that can be true are taken: none negative (Qt reads the client
// larger than the frame while a window manager is still reparenting) and none
// beyond what any window manager draws.
#pragma once

#include "platform/x11_frame.h"

#include <QAbstractNativeEventFilter>
#include <QMargins>
#include <QObject>
#include <QSize>

#include <optional>

class QWidget;

namespace velorin {

class WindowFrame final : public QObject, private QAbstractNativeEventFilter {
    Q_OBJECT
public:
    // Follows the frame of `window`, a top-level widget, until this is deleted. On
    // X11 the window's native window is made now, if it was not, and the window
    // manager asked for its frame: make this once the window has the size limits it
    // is first shown with, since a window manager frames a window of fixed size
    // apart from one that can be resized.
    WindowFrame(QWidget& window, QObject* parent);
    ~WindowFrame() override;

    // The frame last known; nothing before the first.
    std::optional<QMargins> known() const { return known_; }

    // To be called from the window's first show event, before the window is mapped:
    // takes the frame if the window manager has told it by now, from one reading of
    // it. Nothing waits: a window manager that answers later is heard through the
    // event loop, and frameChanged tells of it.
    void learnBeforeMap();

    // The size of the last ConfigureNotify, where Qt's own may differ: on X11 Qt
    // keeps the size last asked for until the window manager answers, and one that
    // never answers (Openbox as it takes the window at its start) leaves it there.
    // Nothing where only Qt reports sizes.
    std::optional<QSize> toldSize() const { return toldSize_; }

signals:
    // A frame that can be true, other than the one known before.
    void frameChanged(const QMargins& frame);
    // The window system told the window's size (X11: a ConfigureNotify; elsewhere a
    // resize Qt reports) or showed the window (X11: an Expose). Emitted once Qt has
    // taken the event in.
    void configured();
    // The window's native window was destroyed by another client (X11: a
    // DestroyNotify, after a task manager's close, say): nothing will show it
    // again. Emitted once the native event filter has returned.
    void nativeWindowDestroyed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr* result) override;
    void take(const std::optional<QMargins>& frame);
    // The frame the window manager reports now, read once.
    void takeReported();
    void takeQtFrame();
    void tellConfigured();

    QWidget& window_;
    std::optional<x11::FrameReports> reports_;
    std::optional<QMargins> known_;
    std::optional<QSize> toldSize_;
};

// The width and height a frame adds to the window it holds.
inline QSize frameExtentSize(const QMargins& frame) {
    return {frame.left() + frame.right(), frame.top() + frame.bottom()};
}

} // namespace velorin
