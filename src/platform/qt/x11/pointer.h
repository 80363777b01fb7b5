// The tick's pointer and modifier query and the input events that say when to tick, on an X
// connection of its own, and the motion over the program's own windows on Qt's connection.
#pragma once

#include <xcb/xcb.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QAbstractNativeEventFilter>
#include <QByteArray>

#include "platform/qt/clocksession.h"
#include "platform/qt/timers.h"

class QSocketNotifier;

namespace tw::qt {

// Motion and crossings over the program's own windows, which go to Qt's connection and not to
// the root: each is input for the tick as well. xinputOpcode: XInput's major opcode (0: none).
class QtWindowMotion final : public QAbstractNativeEventFilter {
public:
    QtWindowMotion(uint8_t xinputOpcode, std::function<void()> onMotion);
    ~QtWindowMotion() override;
    QtWindowMotion(const QtWindowMotion&) = delete;
    QtWindowMotion& operator=(const QtWindowMotion&) = delete;
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    uint8_t xinputOpcode_;
    std::function<void()> onMotion_;
};

// A connection of its own for the tick's pointer query, made many times a second while the
// pointer moves: its replies never wake the thread that reads Qt's connection. It also carries
// the input events that tell the tick when to come: XInput 2 raw motion and raw key events
// (they come from every device whatever window has the pointer, the focus or a grab), and the
// motion and crossings the root window gets (a warp moves the pointer without raw motion).
class PointerQuery final : public TickInput {
public:
    PointerQuery(xcb_connection_t* c, int screen);  // takes the connection over
    ~PointerQuery() override;
    PointerQuery(const PointerQuery&) = delete;
    PointerQuery& operator=(const PointerQuery&) = delete;

    // One round trip; nullopt when the connection failed.
    std::optional<Pointer> query();
    // The same for the tick: the input events that came before it are taken as seen. While no
    // input event has come since the last sample (and for a minute at most), the pointer and the
    // modifiers are as that sample found them: its answer is given again without a round trip,
    // so that a boundary tick of an idle clock wakes nothing but itself.
    std::optional<Pointer> sample();
    std::optional<POINT> pointerAt() override {
        const std::optional<Pointer> p = sample();
        return p ? std::optional<POINT>(POINT{p->x, p->y}) : std::nullopt;
    }
    // Input that this connection does not see (on Qt's connection, or an event the core
    // handled): the next sample asks the server.
    void touched() override { news_ = true; }

    // The tick's input: watchInput, then readInput whenever the socket has something to read;
    // the motion on Qt's connection counts too.
    bool watch(std::function<void()> onInput) override;
    void unwatch() override;

    // Selects the input events on the root window; false when the server has no XInput 2.
    bool watchInput();
    // XInput's major opcode on this server (the same on every connection); 0 while not watching.
    uint8_t inputOpcode() const override { return inputOpcode_; }
    // The connection's socket, to watch for input events; -1 when it failed.
    int fileDescriptor() const;
    // Reads what has arrived; calls onInput when an event came after the last sample.
    void readInput();
    // Pointer motion or a Ctrl key after the last sample.
    std::function<void()> onInput;

private:
    std::optional<Pointer> ask(bool sample);
    // Handles the events xcb holds (readSocket: and those still in the socket).
    void takeEvents(bool readSocket);
    // True for motion, a crossing or a Ctrl key sent after the last sample; notes keymap changes.
    bool isNews(const xcb_generic_event_t* e);
    void readControlKeys();
    bool isControlKey(uint8_t keycode) const;

    xcb_connection_t* c_ = nullptr;
    xcb_window_t root_ = XCB_NONE;
    uint8_t inputOpcode_ = 0;                    // XInput's major opcode; 0 while not watching
    uint32_t sampledAt_ = 0;                     // sequence number of the tick's last query
    std::optional<Pointer> sampled_;             // its answer
    int64_t sampledAtMs_ = 0;                    // when it was asked, on the monotonic clock
    bool news_ = true;                           // input events came after it
    std::vector<uint8_t> controlKeys_;           // the keycodes of the Control modifier
    bool controlKeysStale_ = false;              // the keyboard was mapped anew since they were read
    std::unique_ptr<QSocketNotifier> notifier_;  // while watched
    std::unique_ptr<QtWindowMotion> qtMotion_;   // while watched
};

}  // namespace tw::qt
