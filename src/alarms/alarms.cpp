// The alarm table, the alarm check and the alarm dialog's commands.
#include "alarms/alarms.h"

#include <string_view>

#include "platform/convert.h"
#include "settings/settings.h"

namespace tw {

namespace {

// A plain signed decimal integer in the 32-bit range: what the integer reading gives back as
// its own value.
bool plainInteger(std::string_view text) {
    if (text.starts_with('-')) text.remove_prefix(1);
    if (text.empty()) return false;
    while (text.size() > 1 && text.front() == '0') text.remove_prefix(1);
    if (text.size() > 10 || text.find_first_not_of("0123456789") != std::string_view::npos) return false;
    const int64_t magnitude = std::stoll(std::string(text));
    return magnitude <= int64_t{2147483647} + 1;
}

// The text of an hour or minute field as stored. A number reads back as its value, in decimal
// ("07" is shown as "7"); any other text (empty, a fraction, letters, digits past the 32-bit
// range) stays as it was typed, so that the slot never rings at a number the text is not.
std::string slotText(Platform& p, const Setting& s) {
    const int32_t value = rini(p, s);
    constexpr const char* kAbsent = "\x01";  // no typed text holds a control character
    const std::string text = riniText(p, s.section, s.key, kAbsent);
    if (text == kAbsent || plainInteger(text)) return decimalText(value);
    return text;
}

}  // namespace

AlarmFields& AlarmDialog::fields() {
    if (!fields_) {
        AlarmFields f;
        for (size_t i = 0; i < kAlarmSlots; ++i) f.check[i] = static_cast<int16_t>(rini(p_, kSettingCc[i]));
        for (size_t i = 0; i < kAlarmSlots; ++i) f.hour[i] = slotText(p_, kSettingCt[i]);
        for (size_t i = 0; i < kAlarmSlots; ++i) f.minute[i] = slotText(p_, kSettingCm[i]);
        fields_ = std::move(f);
        p_.DialogLoad(*fields_);
    }
    return *fields_;
}

void AlarmDialog::taa(SYSTEMTIME& st) {
    // Each field is fetched anew: a box's nested events may close F3, and the next use brings
    // it back from the settings file.
    for (size_t i = 0; i < kAlarmSlots; ++i) {
        if (fields().check[i] != 1) continue;
        p_.GetLocalTime(st);
        const auto minute = textToNumber(fields().minute[i]);
        const auto hour = textToNumber(fields().hour[i]);
        // A slot whose hour or minute is no number never matches.
        if (!minute || !hour || st.wMinute != *minute || st.wHour != *hour) continue;
        const std::string text = "Get on " + fields().hour[i] + ":" + formatTwoDigits(*minute) + " by Timer" +
                                 signedDecimalText(static_cast<int32_t>(i + 1));
        p_.MsgBox(text, kAnnounceStyle, kAnnounceTitle);
    }
}

AlarmDialog::SnapValue AlarmDialog::snapOf(const std::string& text) {
    if (const auto n = textToInteger(text)) return *n;
    return text;
}

std::string AlarmDialog::textOf(const SnapValue& v) {
    if (const auto* n = std::get_if<int32_t>(&v)) return decimalText(*n);
    return std::get<std::string>(v);
}

void AlarmDialog::open() {
    for (size_t i = 0; i < kAlarmSlots; ++i) snapcc_[i] = fields().check[i];
    for (size_t i = 0; i < kAlarmSlots; ++i) snapct_[i] = snapOf(fields().hour[i]);
    for (size_t i = 0; i < kAlarmSlots; ++i) snapcm_[i] = snapOf(fields().minute[i]);
    p_.DialogShow();
}

void AlarmDialog::ok() {
    for (size_t i = 0; i < kAlarmSlots; ++i) wini(p_, kSettingCc[i], decimalText(fields().check[i]));
    for (size_t i = 0; i < kAlarmSlots; ++i) wini(p_, kSettingCt[i], fields().hour[i]);
    for (size_t i = 0; i < kAlarmSlots; ++i) wini(p_, kSettingCm[i], fields().minute[i]);
    p_.DialogHide();
}

void AlarmDialog::cancel() {
    AlarmFields& f = fields();
    for (size_t i = 0; i < kAlarmSlots; ++i) f.check[i] = static_cast<int16_t>(snapcc_[i]);
    for (size_t i = 0; i < kAlarmSlots; ++i) f.hour[i] = textOf(snapct_[i]);
    for (size_t i = 0; i < kAlarmSlots; ++i) f.minute[i] = textOf(snapcm_[i]);
    p_.DialogFieldsChanged();
    p_.DialogHide();
}

void AlarmDialog::closeBox() {
    if (!fields_) return;
    p_.DialogUnload();
    fields_.reset();
}

}  // namespace tw
