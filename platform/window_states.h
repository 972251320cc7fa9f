// The states a top-level window may be put in by its title bar's buttons. On
// Wayland without server-side decorations Qt draws the title bar itself, and Qt
// 6.4's draws and acts on minimise and maximise whatever the window's flags say.
// A window the compositor has configured maximised must show the configured size
// in its next frame; one of fixed size keeps its own, which the compositor takes
// for a protocol error that ends the program.
#pragma once

#include <QObject>
#include <QSize>
#include <QWindow>

#include <optional>
#include <utility>

class QTimer;
class QWidget;

namespace velorin {

// Brings `window` back from a state its flags leave out: maximised and full screen
// without Qt::WindowMaximizeButtonHint; without Qt::WindowMinimizeButtonHint, a
// minimise closes the window as its close box would. From the moment a maximise is
// asked for, the
// window's size limits are lifted so that it takes the size the compositor
// configures with it; once the compositor has put it in that state, it is asked
// for the normal one again, which gives the window back its size from before, and
// the limits come back with it (or after a while, from a compositor that never
// confirms the state). Lives as a child of the window, and follows its native
// window from its first show on.
class FlaggedStatesOnly final : public QObject {
    Q_OBJECT
public:
    explicit FlaggedStatesOnly(QWidget& window);

    // The states a window with `flags` leaves out.
    static Qt::WindowStates leftOut(Qt::WindowFlags flags);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void follow(QWindow* window);
    // A state asked of the native window, by Qt's title bar or the program.
    void takeAsked(QWindow* window);
    // A state the window system has put the window in.
    void takeConfirmed();
    // Asks the compositor for the normal state, again a while later as long as the
    // window stays in the one left out.
    void askNormal();
    void liftLimits();
    void restoreLimits();

    QWidget& window_;
    QWindow* followed_ = nullptr;
    // The window's minimum and maximum sizes while they are lifted.
    std::optional<std::pair<QSize, QSize>> liftedLimits_;
    QTimer* confirmWait_ = nullptr;
    int normalAsksLeft_ = 0;
};

// Where Qt draws the title bar itself (Wayland), keeps `window` to the states its
// flags allow; elsewhere the window manager does, from the same flags.
void keepToFlaggedStates(QWidget& window);

} // namespace velorin
