// The session factory: the candidates in order, each saying for which kinds it is meant and
// whether it can run here.
#include <functional>
#include <utility>

#include "platform/qt/clocksession.h"
#include "platform/qt/plainsession.h"
#include "platform/qt/wayland/layersession.h"
#include "platform/qt/x11/pointer.h"
#include "platform/qt/x11/x11session.h"

namespace tw::qt {

std::unique_ptr<ClockSession> openClockSession(Session kind, std::unique_ptr<PointerQuery> pointerQuery) {
    // The session of Qt's own platform: X11 where Qt runs on xcb (an X11 desktop, or a Wayland
    // session's Xwayland), else Qt's calls alone.
    const std::function<std::unique_ptr<ClockSession>()> onQt = [&]() -> std::unique_ptr<ClockSession> {
        if (auto x11 = openX11Session(pointerQuery, false)) return x11;
        return std::make_unique<PlainSession>();
    };
    struct Candidate {
        bool (*meantFor)(Session);
        std::function<std::unique_ptr<ClockSession>()> open;  // null where it cannot run
    };
    const Candidate candidates[] = {
        // A Wayland session: the layer surface where the compositor offers it,
        {[](Session k) { return k == Session::Wayland; }, [&] { return openLayerSession(onQt); }},
        // else, or when asked for, Xwayland,
        {[](Session k) { return k != Session::X11; }, [&] { return openX11Session(pointerQuery, true); }},
        // else the session Qt runs on.
        {[](Session) { return true; }, onQt},
    };
    for (const Candidate& c : candidates)
        if (c.meantFor(kind))
            if (std::unique_ptr<ClockSession> s = c.open()) return s;
    return onQt();  // not reached: the last candidate always runs
}

}  // namespace tw::qt
