// The alarm table, the alarm check and the alarm dialog's commands.
#include "alarms/alarms.h"

#include "platform/convert.h"
#include "settings/settings.h"

namespace tw {

AlarmFields& AlarmDialog::fields() {
    if (!fields_) {
        AlarmFields f;
        for (size_t i = 0; i < kAlarmSlots; ++i) f.check[i] = static_cast<int16_t>(rini(p_, kSettingCc[i]));
        for (size_t i = 0; i < kAlarmSlots; ++i) f.hour[i] = decimalText(rini(p_, kSettingCt[i]));
        for (size_t i = 0; i < kAlarmSlots; ++i) f.minute[i] = decimalText(rini(p_, kSettingCm[i]));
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
