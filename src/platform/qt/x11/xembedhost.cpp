// Finding the XEmbed tray manager on the X server, and watching for one.
#include "platform/qt/x11/xembedhost.h"

#include <QCoreApplication>

#include <cstdlib>
#include <string>

#include "platform/qt/x11/atoms.h"
#include "platform/qt/x11/x11.h"
#include "platform/qt/x11/xembedicon.h"

namespace tw::qt {

namespace {

// _NET_SYSTEM_TRAY_S<n> of the screen whose root window is `root`.
xcb_atom_t traySelection(xcb_connection_t* c, xcb_window_t root) {
    // The protocol puts the screen's number in the selection's name, so the roots are counted in
    // the order the server lists them: the second root gives _NET_SYSTEM_TRAY_S1.
    int screen = 0;
    for (xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c)); it.rem > 0;
         xcb_screen_next(&it), ++screen)
        if (it.data->root == root) return internAtom(c, "_NET_SYSTEM_TRAY_S" + std::to_string(screen));
    return XCB_NONE;
}

}  // namespace

std::unique_ptr<TrayHosts> trayHosts(const X11* x11) {
    if (x11 != nullptr) return std::make_unique<X11TrayHosts>(x11->connection(), x11->root());
    return std::make_unique<BusTrayHosts>();
}

// Waits for the server's answer. No connection, an unknown root, a failed request and an unowned
// selection all give false.
bool xembedTrayRunning(xcb_connection_t* c, xcb_window_t root) {
    if (c == nullptr) return false;
    const xcb_atom_t selection = traySelection(c, root);
    if (selection == XCB_NONE) return false;
    xcb_get_selection_owner_reply_t* r =
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, selection), nullptr);
    const bool owned = r != nullptr && r->owner != XCB_NONE;
    // Also right after a failed request: free() takes null.
    std::free(r);
    return owned;
}

X11TrayHosts::X11TrayHosts(xcb_connection_t* c, xcb_window_t root) : c_(c), root_(root) {}

// Virtual calls no longer reach a derived class here, and the qualified name says so. The event
// filter must be gone before the object is.
X11TrayHosts::~X11TrayHosts() { X11TrayHosts::stopWatching(); }

void X11TrayHosts::watch(std::function<void()> started) {
    BusTrayHosts::watch(std::move(started));
    // The atoms stay the same for the life of the connection, so only the first watch asks for
    // them.
    if (manager_ == XCB_NONE) {
        manager_ = internAtom(c_, atomName(Atom::Manager));
        selection_ = traySelection(c_, root_);
    }
    if (!filtering_) QCoreApplication::instance()->installNativeEventFilter(this);
    filtering_ = true;
}

void X11TrayHosts::stopWatching() {
    if (filtering_) QCoreApplication::instance()->removeNativeEventFilter(this);
    filtering_ = false;
    BusTrayHosts::stopWatching();
}

// Looks the selection up anew instead of reading selection_, which is unset until watch() has run.
std::unique_ptr<DockedIcon> X11TrayHosts::dock(const QIcon& icon, const QString& tip,
                                               std::function<void(const IconPress&)> pressed) {
    return XEmbedIcon::dock(c_, root_, traySelection(c_, root_), icon, tip, std::move(pressed));
}

bool X11TrayHosts::nativeEventFilter(const QByteArray& eventType, void* message, qintptr* /*result*/) {
    if (eventType != "xcb_generic_event_t" || manager_ == XCB_NONE) return false;
    const auto* e = static_cast<const xcb_generic_event_t*>(message);
    // The top bit marks an event sent by a client, as a manager's announcement is: 0xA1 & 0x7F
    // gives 33, XCB_CLIENT_MESSAGE. Unmasked, it would never match.
    if ((e->response_type & 0x7F) != XCB_CLIENT_MESSAGE) return false;
    const auto* m = reinterpret_cast<const xcb_client_message_event_t*>(e);
    // A tray manager that took the selection: data[1] names it.
    if (m->type == manager_ && m->format == 32 && m->data.data32[1] == selection_) tell();
    return false;  // Qt's tray handling needs it too
}

}  // namespace tw::qt
