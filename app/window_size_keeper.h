// The main window's outer size and place, kept by a WindowGeometry
// (platform/window_geometry.h, whose header draws the states), and its client
// area's scrolling: a window lower or narrower than its bottom panel scrolls its
// client area, so that every control stays reachable.
#pragma once

#include <QObject>
#include <QSize>

class QMainWindow;
class QScrollArea;

namespace velorin {

class WindowGeometry;

class WindowSizeKeeper : public QObject {
    Q_OBJECT
public:
    // `leastClientSize`: the bottom panel's width and height; a fixed window's client
    // area narrower or lower than it scrolls.
    WindowSizeKeeper(QMainWindow& window, const QSize& leastClientSize);

    // The window's outer size, its frame included as the window manager reports it
    // (with no window manager, the window's own size); while the frame is not known
    // yet, the outer size asked for. setOuterSize brings a size no screen can show
    // within the window's minimum and the screen's available area; the window keeps
    // that outer size as its frame becomes known or changes.
    QSize outerSize() const;
    void setOuterSize(const QSize& size);
    // What the close saves: the outer size last given to setOuterSize as it was
    // given, before it was brought within this screen, unless no window system could
    // give it or the user has resized the window in this run; then its outer size.
    QSize sizeToSave() const;

    // The border is sizeable; each run starts fixed. Only the size limits change:
    // the window keeps its outer size, its position and its flags (no maximize
    // button); the client takes what the window manager's new frame leaves.
    bool resizable() const;
    void setResizable(bool resizable);

    // Starts following the frame; the window closes when another client destroys it.
    void followFrame();

private:
    void ensureClientScrolls();
    // Lets the client scroll where a fixed `client` size leaves it narrower or lower
    // than the bottom panel, or where the window becomes resizable (an empty size).
    void fitClient(const QSize& client);

    QMainWindow& window_;
    const QSize leastClientSize_;
    WindowGeometry* geometry_ = nullptr;
    QScrollArea* clientScroll_ = nullptr;
};

} // namespace velorin
