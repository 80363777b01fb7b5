// The clock's own XEmbed icon: docking, painting, presses.
#include "platform/qt/x11/xembedicon.h"

#include <QCoreApplication>
#include <QImage>
#include <QPainter>
#include <QTimer>

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/qt/x11/x11.h"

namespace tw::qt {

namespace {

// Puts a small X window into the tray and keeps it there. dock() finds the owner of the tray
// selection, has create() build the window with its properties, installs the object as a native
// event filter and only then sends the dock request. From there events drive it: ConfigureNotify
// stores the size, the last Expose of a batch calls paint() at that size, and a button press is
// posted to the event loop with the window's place on the screen. A MANAGER message for the same
// selection sends the dock request again for the same window.
constexpr uint32_t kRequestDock = 0;   // SYSTEM_TRAY_REQUEST_DOCK
constexpr uint32_t kXEmbedMapped = 1;  // _XEMBED_INFO's flag: the embedder maps the window
// Must agree with the initial width_ and height_ of the class, since paint() uses those until the
// first ConfigureNotify arrives.
constexpr int kFirstSize = 16;         // until the tray sizes the icon

// The depth of `visual` on the screen of `root`; 0 when the screen has no such visual.
uint8_t depthOf(xcb_connection_t* c, xcb_window_t root, xcb_visualid_t visual) {
    for (xcb_screen_iterator_t s = xcb_setup_roots_iterator(xcb_get_setup(c)); s.rem > 0; xcb_screen_next(&s)) {
        if (s.data->root != root) continue;
        // A visual does not carry its own depth: the server lists visuals under each depth, so the
        // depth is known from the enclosing entry.
        for (xcb_depth_iterator_t d = xcb_screen_allowed_depths_iterator(s.data); d.rem > 0; xcb_depth_next(&d))
            for (xcb_visualtype_iterator_t v = xcb_depth_visuals_iterator(d.data); v.rem > 0; xcb_visualtype_next(&v))
                if (v.data->visual_id == visual) return d.data->depth;
    }
    return 0;
}

// `count` is in units of `format` bits, not in bytes: format 32 with count 2 writes 8 bytes.
void setProperty(xcb_connection_t* c, xcb_window_t w, xcb_atom_t property, xcb_atom_t type, uint8_t format,
                 uint32_t count, const void* data) {
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, property, type, format, count, data);
}

}  // namespace

// The filter goes in before the dock request, so it is in place for the events that docking
// causes. The caller owns the result, and destroying it takes the icon out of the tray.
std::unique_ptr<XEmbedIcon> XEmbedIcon::dock(xcb_connection_t* c, xcb_window_t root, xcb_atom_t selection,
                                             const QIcon& icon, const QString& tip,
                                             std::function<void(const IconPress&)> pressed) {
    if (c == nullptr || selection == XCB_NONE) return nullptr;
    // The constructor is private, so std::make_unique could not reach it.
    std::unique_ptr<XEmbedIcon> docked(new XEmbedIcon(c, root, selection, icon, std::move(pressed)));
    const xcb_window_t owner = docked->trayOwner();
    // Returning here destroys an object whose window, graphics context and colormap are still
    // XCB_NONE, which the destructor skips.
    if (owner == XCB_NONE) return nullptr;
    docked->create(owner, tip);
    QCoreApplication::instance()->installNativeEventFilter(docked.get());
    docked->requestDock(owner);
    return docked;
}

XEmbedIcon::XEmbedIcon(xcb_connection_t* c, xcb_window_t root, xcb_atom_t selection, const QIcon& icon,
                       std::function<void(const IconPress&)> pressed)
    : c_(c), root_(root), selection_(selection), icon_(icon), pressed_(std::move(pressed)), atoms_(c) {
    manager_ = atoms_[Atom::Manager];
}

// The filter is removed first so that no event reaches an object being torn down. Presses still
// waiting in the event loop are dropped with context_, their timers' context object.
XEmbedIcon::~XEmbedIcon() {
    QCoreApplication::instance()->removeNativeEventFilter(this);
    if (window_ != XCB_NONE) xcb_destroy_window(c_, window_);  // the tray drops the icon
    if (gc_ != XCB_NONE) xcb_free_gc(c_, gc_);
    if (colormap_ != XCB_NONE) xcb_free_colormap(c_, colormap_);
    // xcb only queues requests; without the flush the window could stay in the tray until
    // something else flushes the connection.
    xcb_flush(c_);
}

// Waits for the server's answer. A failed request and an unowned selection both give XCB_NONE.
xcb_window_t XEmbedIcon::trayOwner() const {
    const auto r = reply(xcb_get_selection_owner_reply(c_, xcb_get_selection_owner(c_, selection_), nullptr));
    return r ? r->owner : XCB_NONE;
}

// Builds the window as a child of the root and leaves it unmapped, since the XEmbed flag set below
// leaves mapping to the tray. The properties are written before requestDock() so that the tray
// finds them when it takes the window.
void XEmbedIcon::create(xcb_window_t owner, const QString& tip) {
    // The visual the tray draws its icons of; one of 32 bits lets the icon's edges blend.
    xcb_visualid_t visual = XCB_COPY_FROM_PARENT;
    const auto v = reply(xcb_get_property_reply(
        c_, xcb_get_property(c_, 0, owner, atoms_[Atom::NetSystemTrayVisual], XCB_ATOM_VISUALID, 0, 1), nullptr));
    // An absent property comes back with format 0 and no data, so this check also keeps the copy
    // below from reading past the reply.
    if (v && v->format == 32 && xcb_get_property_value_length(v.get()) == 4) {
        xcb_visualid_t asked = 0;
        std::memcpy(&asked, xcb_get_property_value(v.get()), sizeof asked);
        // An id that belongs to another screen, or to a depth other than 32, leaves the parent's
        // visual in use.
        if (depthOf(c_, root_, asked) == 32) visual = asked;
    }
    // Expose drives painting, StructureNotify brings the size the tray gives, and the button
    // events bring the presses.
    constexpr uint32_t kEvents = XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_STRUCTURE_NOTIFY |
                                 XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE;
    window_ = xcb_generate_id(c_);
    if (visual != XCB_COPY_FROM_PARENT) {
        depth_ = 32;
        colormap_ = xcb_generate_id(c_);
        // A window whose depth differs from its parent's needs a colormap of its own visual and an
        // explicit border pixel; with the inherited ones the server refuses it with a BadMatch
        // error.
        xcb_create_colormap(c_, XCB_COLORMAP_ALLOC_NONE, colormap_, root_, visual);
        // The values must stand in the order of their mask bits, lowest first: back pixel, border
        // pixel, event mask, colormap.
        const uint32_t values[] = {0, 0, kEvents, colormap_};  // clear background, no border
        xcb_create_window(c_, depth_, window_, root_, 0, 0, kFirstSize, kFirstSize, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                          visual, XCB_CW_BACK_PIXEL | XCB_CW_BORDER_PIXEL | XCB_CW_EVENT_MASK | XCB_CW_COLORMAP,
                          values);
    } else {
        depth_ = 0;
        const uint32_t values[] = {XCB_BACK_PIXMAP_PARENT_RELATIVE, kEvents};  // the tray's own background
        xcb_create_window(c_, XCB_COPY_FROM_PARENT, window_, root_, 0, 0, kFirstSize, kFirstSize, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, XCB_CW_BACK_PIXMAP | XCB_CW_EVENT_MASK,
                          values);
    }
    gc_ = xcb_generate_id(c_);
    // A graphics context works only with drawables of the same root and depth, so it is made from
    // the window it will draw on.
    xcb_create_gc(c_, gc_, window_, 0, nullptr);

    const uint32_t info[] = {0, kXEmbedMapped};  // XEmbed version 0
    setProperty(c_, window_, atoms_[Atom::XEmbedInfo], atoms_[Atom::XEmbedInfo], 32, 2, info);
    const QByteArray title = tip.toUtf8();
    setProperty(c_, window_, atoms_[Atom::NetWmName], atoms_[Atom::Utf8String], 8, static_cast<uint32_t>(title.size()),
                title.constData());
    setProperty(c_, window_, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, static_cast<uint32_t>(title.size()),
                title.constData());
    static constexpr char kClass[] = "tarnwell\0tarnwell";  // instance and class, each ended by a 0
    // sizeof counts the literal's closing 0 too: 8 + 1 + 8 + 1 = 18 bytes, so both strings go out
    // terminated.
    setProperty(c_, window_, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8, sizeof kClass, kClass);
    // The least size: a tray that sizes its icons from the window's size hints gives it a square.
    constexpr uint32_t kMinSize = 1U << 4, kBaseSize = 1U << 8;
    // WM_SIZE_HINTS is 18 words with the flags first. Here they are 16 | 256 = 272, which marks
    // just the minimum and base sizes as valid; the other words stay 0.
    uint32_t hints[18] = {kMinSize | kBaseSize};
    hints[5] = hints[6] = hints[15] = hints[16] = kFirstSize;  // min and base width and height
    setProperty(c_, window_, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS, 32, 18, hints);
    const uint32_t pid = static_cast<uint32_t>(QCoreApplication::applicationPid());
    setProperty(c_, window_, atoms_[Atom::NetWmPid], XCB_ATOM_CARDINAL, 32, 1, &pid);
}

// The five data words are the time, the opcode, the window to dock and two left at 0 by the
// initialiser.
void XEmbedIcon::requestDock(xcb_window_t owner) {
    xcb_client_message_event_t m{};
    m.response_type = XCB_CLIENT_MESSAGE;
    m.format = 32;
    m.window = owner;
    m.type = atoms_[Atom::NetSystemTrayOpcode];
    m.data.data32[0] = XCB_CURRENT_TIME;
    m.data.data32[1] = kRequestDock;
    m.data.data32[2] = window_;
    // With an empty event mask the server delivers the message to the client that created `owner`,
    // whatever events that client selected.
    xcb_send_event(c_, 0, owner, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&m));
    xcb_flush(c_);
}

// Once docked, the window is a child of the tray, so its own x and y are relative to that parent.
// Its origin is therefore translated to the root, and only the size is taken from the geometry. If
// either request fails the result is an empty rectangle.
QRect XEmbedIcon::rootGeometry() const {
    const auto at =
        reply(xcb_translate_coordinates_reply(c_, xcb_translate_coordinates(c_, window_, root_, 0, 0), nullptr));
    const auto g = reply(xcb_get_geometry_reply(c_, xcb_get_geometry(c_, window_), nullptr));
    if (!at || !g) return {};
    return {at->dst_x, at->dst_y, g->width, g->height};
}

// Composes the whole icon in a client-side image and sends it in one request, so it also serves
// when only part of the window was exposed.
void XEmbedIcon::paint() {
    if (window_ == XCB_NONE || width_ <= 0 || height_ <= 0) return;
    const auto w = static_cast<uint16_t>(width_), h = static_cast<uint16_t>(height_);
    QImage image;
    if (depth_ == 32) {
        image = QImage(width_, height_, QImage::Format_ARGB32_Premultiplied);
        // A new QImage holds uninitialised pixels, and the icon need not cover them all.
        image.fill(Qt::transparent);
    } else {
        // The tray's background as it shows through the window, the icon drawn over it.
        xcb_clear_area(c_, 0, window_, 0, 0, 0, 0);
        // The server refuses to read a window that is not viewable; there is then no reply and
        // nothing is painted.
        const auto under = reply(
            xcb_get_image_reply(c_, xcb_get_image(c_, XCB_IMAGE_FORMAT_Z_PIXMAP, window_, 0, 0, w, h, ~0U), nullptr));
        // Four bytes a pixel are required: a 16 by 16 window needs 1024 bytes, and a shorter reply
        // or a depth other than 24 ends the paint here.
        if (!under || under->depth != 24 || xcb_get_image_data_length(under.get()) < width_ * height_ * 4) return;
        // The inner QImage only points into the reply, which is freed at the end of this block;
        // copy() gives the image its own pixels.
        image = QImage(xcb_get_image_data(under.get()), width_, height_, width_ * 4, QImage::Format_RGB32).copy();
    }
    {
        // The block ends the painter before the image's bits are read below.
        QPainter p(&image);
        const int side = std::min(width_, height_);
        // The icon keeps its shape, centred in the window: at 24 by 16 the side is 16 and the
        // square starts at x 4, y 0.
        const QRect square((width_ - side) / 2, (height_ - side) / 2, side, side);
        icon_.paint(&p, square);
    }
    // Both formats use 32 bits a pixel, so rows have no padding and the size is width * height *
    // 4. The depth sent must be the window's own.
    xcb_put_image(c_, XCB_IMAGE_FORMAT_Z_PIXMAP, window_, gc_, w, h, 0, 0, 0, depth_ == 32 ? 32 : 24,
                  static_cast<uint32_t>(image.sizeInBytes()), image.constBits());
    xcb_flush(c_);
}

// Returning true keeps an event from Qt, so that is done only for events of this icon's own
// window.
bool XEmbedIcon::nativeEventFilter(const QByteArray& eventType, void* message, qintptr* /*result*/) {
    if (eventType != "xcb_generic_event_t") return false;
    const auto* e = static_cast<const xcb_generic_event_t*>(message);
    // SendEvent sets the top bit of the type; masked off, 0x84 becomes 4, XCB_BUTTON_PRESS.
    switch (e->response_type & 0x7F) {  // the tray's presses may be sent events
        case XCB_EXPOSE: {
            const auto* x = reinterpret_cast<const xcb_expose_event_t*>(e);
            if (x->window != window_) return false;
            // `count` tells how many exposes of the same batch still follow, so the icon is
            // painted once, at the last.
            if (x->count == 0) paint();
            return true;
        }
        case XCB_CONFIGURE_NOTIFY: {
            const auto* x = reinterpret_cast<const xcb_configure_notify_event_t*>(e);
            if (x->window != window_) return false;
            // A new size discards the contents (forget gravity): the expose that follows paints.
            width_ = x->width;
            height_ = x->height;
            return true;
        }
        case XCB_BUTTON_PRESS: {
            const auto* x = reinterpret_cast<const xcb_button_press_event_t*>(e);
            if (x->event != window_) return false;
            const IconPress press{x->detail, x->time, rootGeometry()};
            // The handler runs after the filter has returned, so it may open a menu or drop the
            // icon without doing so from inside event dispatch. The press is captured by value
            // because the event is gone by then.
            QTimer::singleShot(0, &context_, [this, press] { pressed_(press); });
            return true;
        }
        // A release is consumed without a report, since the press has already given one.
        case XCB_BUTTON_RELEASE: return reinterpret_cast<const xcb_button_release_event_t*>(e)->event == window_;
        case XCB_CLIENT_MESSAGE: {
            // A tray manager that took the selection (data[1]) docks the icon anew.
            const auto* m = reinterpret_cast<const xcb_client_message_event_t*>(e);
            // The message names the new owner in data[2], so the selection need not be queried.
            // The window keeps the visual and properties that create() gave it.
            if (m->type == manager_ && m->format == 32 && m->data.data32[1] == selection_)
                requestDock(m->data.data32[2]);
            return false;  // the tray hosts' watch needs it too
        }
        default: return false;
    }
}

}  // namespace tw::qt
