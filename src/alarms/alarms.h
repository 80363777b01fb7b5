// The four daily alarms. The alarm table is the twelve fields of the alarm dialog F3, which
// comes into being hidden at the first use of any field and loads them from the settings;
// taa announces every slot that is on at its minute; the dialog's opening, "OK" and "cancel".
// The quick timer on Timer2 is here too.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "app/clockstate.h"
#include "platform/platform.h"

namespace tw {

inline constexpr const char* kAnnounceTitle = "quenby dravo Timer";
inline constexpr int32_t kAnnounceStyle = kMB_SYSTEMMODAL | kMB_SETFOREGROUND;  // 0x11000, one OK button

class AlarmDialog {
public:
    explicit AlarmDialog(Platform& p) : p_(p) {}

    // Whether F3 exists (it does not at startup, nor after its close box).
    bool exists() const { return fields_.has_value(); }
    // A use of the fields: creates F3 hidden and loads the table when it does not exist.
    AlarmFields& fields();

    // The alarm check: every slot that is on and whose hour and minute equal a fresh sample
    // of the local time (taken into st) is announced, each box waiting for its dismissal.
    void taa(SYSTEMTIME& st);

    void open();     // Click of "Timer Setting ...": snapshot, then shown
    void ok();       // "OK": the twelve fields written as they stand, then hidden
    void cancel();   // "cancel": the fields back from the snapshot, then hidden
    void closeBox(); // the close box: F3 destroyed with its fields, nothing saved

private:
    // A snapshot value: the text converted to an integer, or the text itself when it is no
    // number, so that "cancel" gives back what the field held.
    using SnapValue = std::variant<int32_t, std::string>;
    static SnapValue snapOf(const std::string& text);
    static std::string textOf(const SnapValue& v);

    Platform& p_;
    std::optional<AlarmFields> fields_;
    std::array<int32_t, 4> snapcc_{};
    std::array<SnapValue, 4> snapct_{};
    std::array<SnapValue, 4> snapcm_{};
};

// A quick timer preset of the "Quick Timer" sub-menu.
struct QuickPreset {
    const char* name;     // menu item q1..q10
    const char* caption;  // menu caption
    int32_t interval;     // Timer2 interval in ms
    const char* label;    // qlabel, shown after "Get on "
    int32_t count;        // qleft: ticks to let pass before the message
};

inline constexpr std::array<QuickPreset, 10> kQuickPresets{{
    {"q1", "10 sec", 10000, "10 sec.", 0},
    {"q2", "30 sec", 30000, "30 sec.", 0},
    {"q3", "1 min", 60000, "1 min.", 0},
    {"q4", "3 min", 60000, "3 min.", 2},
    {"q5", "5 min", 60000, "5 min.", 4},
    {"q6", "10 min", 60000, "10 min.", 9},
    {"q7", "15 min", 60000, "15 min.", 14},
    {"q8", "30 min", 60000, "30 min.", 29},
    {"q9", "45 min", 60000, "45 min.", 44},
    {"q10", "1 hour", 60000, "1 hour", 59},
}};

// The preset action: a full new interval from now, with the preset's label and count.
void startQuickTimer(Platform& p, ClockState& s, const QuickPreset& preset);

// The Timer event of Timer2: count down, or announce and stop.
void quickTimerTick(Platform& p, ClockState& s);

}  // namespace tw
