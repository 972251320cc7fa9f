// The frame an X11 window manager draws around a top-level window, as it reports
// it in the window's _NET_FRAME_EXTENTS, in device pixels. The only code of the
// program that speaks to the X server itself; everywhere else (Wayland, the
// offscreen platform) there is nothing to speak to, and forWindow() gives nothing. On an
// X server with no window manager, or one that reports no frames, nothing is
// reported until one that does starts.
#pragma once

#include <QMargins>
#include <QSize>

#include <cstdint>
#include <optional>

class QWidget;

namespace velorin::x11 {

class FrameReports {
public:
    // The reports on the top-level `window`, when the program runs on X11; the
    // window's native window is made then, if it was not yet.
    static std::optional<FrameReports> forWindow(QWidget& window);

    // Asks the window manager, if one runs and takes the request, for the frame the
    // window will have (_NET_REQUEST_FRAME_EXTENTS), which it then sets on the window
    // even before the map. Sends the request and waits for nothing.
    void request() const;

    // The frame as the window manager last set it, when it has (left, top, right,
    // bottom, as QMargins has them).
    std::optional<QMargins> read() const;

    // `event` (an xcb event, as Qt hands it to native event filters) tells of a new
    // frame on this window.
    bool isFrameChange(const void* event) const;

    // The window's size in device pixels, where `event` tells it (a ConfigureNotify
    // on the window, from the X server or the window manager).
    std::optional<QSize> toldSize(const void* event) const;

    // `event` tells that the window is to be drawn, as it is shown (the last of the
    // Expose events of one showing).
    bool isExposure(const void* event) const;

    // `event` tells that the window was destroyed (by another client: the program
    // itself destroys its windows only as it ends).
    bool isDestruction(const void* event) const;

private:
    FrameReports() = default;

    void* connection_ = nullptr; // xcb_connection_t
    std::uint32_t window_ = 0;
    std::uint32_t root_ = 0;
    std::uint32_t extentsAtom_ = 0;
    std::uint32_t requestAtom_ = 0;
};

} // namespace velorin::x11
