/*
 * Learns from the X server what frame the window manager draws round a window, and picks out of
 * the raw xcb events those that concern that window. forWindow gathers what the rest needs: the
 * connection, the window's id, the root window and two atoms. request() only sends the question;
 * the answer comes later as a change of a property, which isFrameChange recognises and read() then
 * fetches. The event tests take untyped pointers and look at the event's type before casting to
 * its full struct. Built without X11, forWindow gives nothing and the other methods do nothing.
 */
#include "platform/x11_frame.h"

#if VELORIN_X11

#include <QGuiApplication>
#include <QList>
#include <QVariant>
#include <QWidget>

#include <xcb/xcb.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <memory>
#include <string_view>
#include <vector>

namespace velorin::x11 {
namespace {

// xcb hands out replies allocated with malloc, so they must go back through free, not delete.
struct FreeReply {
    void operator()(void* reply) const { std::free(reply); }
};
template <typename T> using Reply = std::unique_ptr<T, FreeReply>;

// The 32-bit items of a property of the given type; none when it is absent or of
// another type.
std::vector<std::uint32_t> property(xcb_connection_t* connection, xcb_window_t window,
                                    xcb_atom_t property, xcb_atom_t type, std::uint32_t most) {
    // Waits for the server's answer. `most` counts 32-bit items, not bytes. With nullptr for the
    // error, a failure (a window already destroyed, say) shows only as a null reply.
    const Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, property, type, 0, most), nullptr));
    if (!reply || reply->type != type || reply->format != 32)
        return {};
    const auto* items = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
    // The length is in bytes: four sides are 16 bytes, 16 / 4 = 4 items. They are copied out
    // before the reply that holds them is freed.
    return {items, items + xcb_get_property_value_length(reply.get()) / 4};
}

// The order must match that of the names in internAtoms; kAtomCount stays last, as it sizes the
// arrays.
enum AtomIndex { kExtents, kRequest, kAtomCount };

std::array<xcb_atom_t, kAtomCount> internAtoms(xcb_connection_t* connection) {
    static constexpr std::array<std::string_view, kAtomCount> names{
        "_NET_FRAME_EXTENTS", "_NET_REQUEST_FRAME_EXTENTS"};
    std::array<xcb_intern_atom_cookie_t, kAtomCount> cookies{};
    // Both requests go out before the first reply is awaited, so the two atoms cost one round
    // trip. The 0 has the server create a missing atom, so a window manager started later finds
    // the same one.
    for (std::size_t index = 0; index < names.size(); ++index)
        cookies[index] =
            xcb_intern_atom(connection, 0, std::uint16_t(names[index].size()), names[index].data());
    std::array<xcb_atom_t, kAtomCount> atoms{};
    for (std::size_t index = 0; index < names.size(); ++index) {
        const Reply<xcb_intern_atom_reply_t> reply(
            xcb_intern_atom_reply(connection, cookies[index], nullptr));
        atoms[index] = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    }
    return atoms;
}

// The atoms for a connection, interned at its first window and kept by the
// application, which owns the connection: each round trip to the X server costs
// start-up time, and every window asks for the same two.
std::array<xcb_atom_t, kAtomCount> atomsFor(xcb_connection_t* connection) {
    static constexpr char kConnectionKey[] = "velorinFrameAtomsConnection";
    static constexpr char kAtomsKey[] = "velorinFrameAtoms";
    const auto key = quintptr(connection);
    std::array<xcb_atom_t, kAtomCount> atoms{};
    // An unset property reads as 0, which no live connection equals; another connection has its
    // atoms interned anew, since atoms hold only for the server that gave them.
    if (qGuiApp->property(kConnectionKey).value<quintptr>() == key) {
        const QList<quint32> kept = qGuiApp->property(kAtomsKey).value<QList<quint32>>();
        if (kept.size() == kAtomCount) {
            std::copy(kept.begin(), kept.end(), atoms.begin());
            return atoms;
        }
    }
    atoms = internAtoms(connection);
    qGuiApp->setProperty(kConnectionKey, QVariant::fromValue(key));
    qGuiApp->setProperty(kAtomsKey, QVariant::fromValue(QList<quint32>(atoms.begin(), atoms.end())));
    return atoms;
}

} // namespace

std::optional<FrameReports> FrameReports::forWindow(QWidget& window) {
    // Null where Qt runs on another platform, such as Wayland, even in a build with X11.
    const auto* x11 =
        qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (connection == nullptr)
        return std::nullopt;
    const std::array<xcb_atom_t, kAtomCount> atoms = atomsFor(connection);
    if (std::count(atoms.begin(), atoms.end(), XCB_ATOM_NONE) != 0)
        return std::nullopt;
    // Whether a window manager runs, and which, is not asked: one may start, end or
    // be replaced while the program runs, and each tells the frame it draws.
    FrameReports reports;
    reports.connection_ = connection;
    // winId() makes the native window if there is none yet, so the frame can be asked for before
    // the first show. The id is kept as it is now: a native window made anew needs new reports.
    reports.window_ = xcb_window_t(window.winId());
    reports.root_ = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    reports.extentsAtom_ = atoms[kExtents];
    reports.requestAtom_ = atoms[kRequest];
    return reports;
}

// Sent to the root window with these masks, the message reaches the window manager, which listens
// there; `window` tells it whose frame is meant. Without the flush the question could stay in
// xcb's output buffer.
void FrameReports::request() const {
    auto* connection = static_cast<xcb_connection_t*>(connection_);
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window_;
    message.type = requestAtom_;
    xcb_send_event(connection, 0, root_,
                   XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(connection);
}

std::optional<QMargins> FrameReports::read() const {
    const std::vector<std::uint32_t> sides = property(static_cast<xcb_connection_t*>(connection_),
                                                      window_, extentsAtom_, XCB_ATOM_CARDINAL, 4);
    // No answer yet is kept apart from a frame of four zeros, which is a valid one.
    if (sides.size() != 4)
        return std::nullopt;
    // Set as left, right, top, bottom. A side beyond what an int holds is no frame.
    if (std::any_of(sides.begin(), sides.end(),
                    [](std::uint32_t side) { return side > 0x7fffffffU; }))
        return std::nullopt;
    // QMargins takes left, top, right, bottom, so the middle two change places: 1, 2, 30, 4
    // becomes left 1, top 30, right 2, bottom 4.
    return QMargins(int(sides[0]), int(sides[2]), int(sides[1]), int(sides[3]));
}

bool FrameReports::isFrameChange(const void* event) const {
    const auto* generic = static_cast<const xcb_generic_event_t*>(event);
    // The top bit marks an event sent by another client, and is masked off here and in the tests
    // below. A window manager's own ConfigureNotify arrives as 150, and 150 & 0x7f = 22,
    // XCB_CONFIGURE_NOTIFY.
    if ((generic->response_type & 0x7f) != XCB_PROPERTY_NOTIFY)
        return false;
    const auto* change = static_cast<const xcb_property_notify_event_t*>(event);
    // A deletion of the property counts too; read() then gives nothing.
    return change->window == window_ && change->atom == extentsAtom_;
}

std::optional<QSize> FrameReports::toldSize(const void* event) const {
    const auto* generic = static_cast<const xcb_generic_event_t*>(event);
    if ((generic->response_type & 0x7f) != XCB_CONFIGURE_NOTIFY)
        return std::nullopt;
    const auto* configure = static_cast<const xcb_configure_notify_event_t*>(event);
    if (configure->window != window_)
        return std::nullopt;
    // The size inside the frame, told also when the window has only moved.
    return QSize(configure->width, configure->height);
}

bool FrameReports::isExposure(const void* event) const {
    const auto* generic = static_cast<const xcb_generic_event_t*>(event);
    if ((generic->response_type & 0x7f) != XCB_EXPOSE)
        return false;
    // The last of a run of rectangles drawn at once.
    const auto* exposure = static_cast<const xcb_expose_event_t*>(event);
    // `count` is how many rectangles are still to follow: three arrive with 2, 1, 0, and only the
    // third answers true.
    return exposure->window == window_ && exposure->count == 0;
}

bool FrameReports::isDestruction(const void* event) const {
    const auto* generic = static_cast<const xcb_generic_event_t*>(event);
    if ((generic->response_type & 0x7f) != XCB_DESTROY_NOTIFY)
        return false;
    return static_cast<const xcb_destroy_notify_event_t*>(event)->window == window_;
}

} // namespace velorin::x11

#else // not built for X11

namespace velorin::x11 {

// Callers take the same path as on a platform other than X11, with no #if of their own.
std::optional<FrameReports> FrameReports::forWindow(QWidget&) {
    return std::nullopt;
}
void FrameReports::request() const {}
std::optional<QMargins> FrameReports::read() const {
    return std::nullopt;
}
bool FrameReports::isFrameChange(const void*) const {
    return false;
}
std::optional<QSize> FrameReports::toldSize(const void*) const {
    return std::nullopt;
}
bool FrameReports::isExposure(const void*) const {
    return false;
}
bool FrameReports::isDestruction(const void*) const {
    return false;
}

} // namespace velorin::x11

#endif
