// The four daily alarms. The alarm table is the twelve fields of the alarm dialog F3, which
// comes into being hidden at the first use of any field and loads them from the settings;
// taa announces every slot that is on at its minute; the dialog's opening, "OK" and "cancel".
// The quick timer on Timer2 (quicktimer.h) announces itself the same way.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>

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

    void open();      // Click of "Timer Setting ...": snapshot, then shown
    void ok();        // "OK": the twelve fields written as they stand, then hidden
    void cancel();    // "cancel": the fields back from the snapshot, then hidden
    void closeBox();  // the close box: F3 destroyed with its fields, nothing saved

private:
    // A snapshot value: the text converted to an integer, or the text itself when it is no
    // number, so that "cancel" gives back what the field held.
    using SnapValue = std::variant<int32_t, std::string>;
    static SnapValue snapOf(const std::string& text);
    static std::string textOf(const SnapValue& v);

    Platform& p_;
    std::optional<AlarmFields> fields_;
    std::array<int32_t, kAlarmSlots> snapcc_{};
    std::array<SnapValue, kAlarmSlots> snapct_{};
    std::array<SnapValue, kAlarmSlots> snapcm_{};
};

}  // namespace tw
