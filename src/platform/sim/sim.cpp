// The sim backend: an in-memory window, tray, clipboard and clock, and the real INI engine.
#include "platform/sim/sim.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <utility>

#include "platform/bmp.h"
#include "platform/ini.h"
#include "settings/location.h"

namespace tw::sim {

namespace {

// Plays the desktop in memory. Calls from the program change plain fields and many are logged in
// `calls`, while the driving methods, such as load(), tick() and advance(), raise events on the
// attached window; events() throws if there is none. Time is the number nowMs_, and it moves only
// when setTime() or advance() moves it. Settings calls work on real files, with `readOnly` naming
// paths to refuse. Instances built with `sameMachine` share one claims map, through which one can
// ask another to show itself.
std::string fmt(const char* f, auto... args) {
    char buf[256];
    // Text beyond 255 characters is cut, so a logged call with long paths may end early.
    std::snprintf(buf, sizeof buf, f, args...);
    return buf;
}

// Days since 1970-01-01 of a proleptic Gregorian date.
int64_t daysFromCivil(int64_t y, int64_t m, int64_t d) {
    // The year is counted from 1 March, so a leap day falls at its end; January and February
    // belong to the year before.
    y -= m <= 2;
    // Division truncates toward zero, so negative years are shifted first to round down: -1
    // becomes -400 / 400 = -1.
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    // Day of the year with March as month 0. For 1 April the month is 1, giving (153 + 2) / 5 = 31
    // days before it.
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // An era is 400 years or 146097 days. For 1970-01-01 the sum before the subtraction is 4 *
    // 146097 + 135080 = 719468, so the result is 0.
    return era * 146097 + doe - 719468;
}

std::string parentOf(const std::string& path) { return std::filesystem::path(path).parent_path().string(); }

// Rounds down where plain division rounds toward zero: one millisecond before 1970 gives day -1,
// not day 0. The divisors used here are positive.
int64_t floorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

}  // namespace

// With `sameMachine` both instances hold the same claims map, and either may be destroyed first.
// The clock starts at a fixed moment, so runs do not depend on the host's time.
SimPlatform::SimPlatform(std::string appFolder, SimPlatform* sameMachine)
    : folder_(std::move(appFolder)),
      claims_(sameMachine != nullptr ? sameMachine->claims_ : std::make_shared<Claims>()) {
    setTime(2026, 12, 20, 10, 10, 30);
}

// Another instance may keep the shared map alive, and an entry left behind would be a dangling
// pointer that SignalRunningClock() follows.
SimPlatform::~SimPlatform() {
    // The claims go with the program.
    std::erase_if(*claims_, [this](const auto& claim) { return claim.second == this; });
}

// Milliseconds since 1970-01-01 with no time zone applied. The 64-bit day count comes first, so
// the products are 64-bit too. 1970-01-02 00:00:01 gives 86400000 + 1000 = 86401000.
int64_t SimPlatform::fromCivil(int year, int month, int day, int hour, int minute, int second, int ms) {
    return ((daysFromCivil(year, month, day) * 24 + hour) * 60 + minute) * 60000 + int64_t{second} * 1000 + ms;
}

// The inverse of fromCivil(), also without a time zone.
SYSTEMTIME SimPlatform::toSystemTime(int64_t ms) {
    const int64_t days = floorDiv(ms, 86400000);
    // Because the days are rounded down, this is 0 to 86399999 even before 1970, which the
    // divisions for the hour and below rely on.
    const int64_t inDay = ms - days * 86400000;
    // civil from days
    const int64_t z = days + 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    // Takes out the leap days so that 365 divides evenly into years. Day 135080 of an era gives
    // (135080 - 92 + 3 - 0) / 365 = 369.
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Month counted from March. For 1970-01-01 `doy` is 306, so this is 1532 / 153 = 10; the next
    // lines turn that into day 1, month 1 and, with the year raised by one, 1970.
    const int64_t mp = (5 * doy + 2) / 153;
    const int64_t d = doy - (153 * mp + 2) / 5 + 1;
    const int64_t m = mp < 10 ? mp + 3 : mp - 9;
    const int64_t y = yoe + era * 400 + (m <= 2);
    SYSTEMTIME st;
    st.wYear = static_cast<uint16_t>(y);
    st.wMonth = static_cast<uint16_t>(m);
    st.wDay = static_cast<uint16_t>(d);
    // Sunday is 0. The remainder may be as low as -6, and adding 11 keeps the sum positive: day 0
    // gives 4, day -1 gives 10 % 7 = 3.
    st.wDayOfWeek = static_cast<uint16_t>(((days % 7) + 11) % 7);  // 1970-01-01 was a Thursday
    st.wHour = static_cast<uint16_t>(inDay / 3600000);
    st.wMinute = static_cast<uint16_t>(inDay / 60000 % 60);
    st.wSecond = static_cast<uint16_t>(inDay / 1000 % 60);
    st.wMilliseconds = static_cast<uint16_t>(inDay % 1000);
    return st;
}

// Jumps without firing anything. Timer2's due time stays put, so after a jump forward the next
// advance() fires once for each interval passed over.
void SimPlatform::setTime(int year, int month, int day, int hour, int minute, int second, int ms) {
    nowMs_ = fromCivil(year, month, day, hour, minute, second, ms);
}

// Fires Timer2 at each due moment on the way; Timer1 is fired only by tick(). With an interval of
// 1000 just set, advance(2500) fires at 1000 and 2000 and ends at 2500. The conditions are read
// anew each round, so a handler can stop the timer or unload the form.
void SimPlatform::advance(int64_t ms) {
    const int64_t target = nowMs_ + ms;
    while (timer2.enabled && timer2.interval > 0 && timer2.nextDue <= target && !unloaded) {
        // The clock never runs back here, even if the due time already lies in the past.
        nowMs_ = std::max(nowMs_, timer2.nextDue);
        // Set before the event, so a handler that changes the interval or restarts the timer has
        // the last word on the next due time.
        timer2.nextDue += timer2.interval;
        events().Timer2_Timer();
    }
    // A handler may itself have moved the clock beyond the target.
    nowMs_ = std::max(nowMs_, target);
}

void SimPlatform::moveWindowTo(int32_t x, int32_t y) {
    // The form's place is kept in twips, 15 to a pixel: x 100 becomes 1500.
    left = x * 15.0;
    top = y * 15.0;
}

FormEvents& SimPlatform::events() {
    if (events_ == nullptr) throw std::logic_error("sim: no window attached");
    return *events_;
}

void SimPlatform::load() { events().Form_Load(); }

// Raises one Timer1 event without moving the clock. False means that the timer could not have
// fired.
bool SimPlatform::tick() {
    if (unloaded || !timer1.enabled || timer1.interval == 0) return false;
    events().Timer1_Timer();
    return true;
}

void SimPlatform::trayEvent(uint32_t mouseMessage) {
    if (!trayIconPresent) return;
    // The tray's mouse message travels in the x argument of the form's mouse-move event.
    events().Form_MouseMove(0, 0, static_cast<float>(mouseMessage), 0);
}

std::optional<MenuItem> SimPlatform::trayMenu() {
    if (!trayIconPresent) return std::nullopt;
    return events().TrayMenu();
}

void SimPlatform::chooseInTrayMenu(const std::string& name) {
    if (!trayIconPresent) return;
    events().TrayMenu_Click(name);
}

void SimPlatform::mouseDownOnFace(int16_t button) { events().Picture1_MouseDown(button, 0, 0, 0); }

void SimPlatform::moveBySystem(int32_t x, int32_t y) {
    moveWindowTo(x, y);
    // While SendMessageA() runs a drag, the position changes but no move event is raised.
    if (!dragging_) events().Form_Moved(x, y);
}

void SimPlatform::screensChanged() { events().Screens_Changed(); }

int SimPlatform::deliverShowRequests() {
    // Read before the loop, which counts the requests down to 0.
    const int n = showRequests_;
    for (; showRequests_ > 0; --showRequests_) events().Form_ShowAsked();
    return n;
}

std::string SimPlatform::settingsFile() const { return folder_ + "/tarnwell.ini"; }

size_t SimPlatform::count(const std::string& callPrefix) const {
    size_t n = 0;
    // Searching backwards from position 0 can match only at the start, so this is a prefix test;
    // an empty prefix counts every call.
    for (const auto& c : calls) n += c.rfind(callPrefix, 0) == 0;
    return n;
}

// ---- the twelve calls ----

void SimPlatform::GetLocalTime(SYSTEMTIME& st) {
    calls.push_back("GetLocalTime");
    st = toSystemTime(nowMs_);
}

int32_t SimPlatform::GetPrivateProfileIntA(const char* section, const char* key, int32_t def, const char* path) {
    calls.push_back(fmt("GetPrivateProfileIntA(%s,%s,%d,%s)", section, key, def, path));
    return ini::getInt(section, key, def, path);
}

int32_t SimPlatform::WritePrivateProfileStringA(const char* section, const char* key, const char* value,
                                                const char* path) {
    calls.push_back(fmt("WritePrivateProfileStringA(%s,%s,%s,%s)", section, key, value, path));
    // What the user may not write is refused, as the system refuses it.
    const bool allowed = std::filesystem::exists(path) ? !readOnly.contains(path) && mayWriteIn(parentOf(path))
                                                       : mayWriteIn(parentOf(path));
    // The call is already logged at this point, so a refused write still shows in `calls`.
    if (!allowed) return 0;
    return ini::writeString(section, key, value, path) ? 1 : 0;
}

// ---- the settings file's place ----

bool SimPlatform::mayWriteIn(const std::string& folder) const {
    // A folder that does not exist is not writable. Paths are compared as text, so `readOnly` must
    // spell a folder the way the caller does.
    return std::filesystem::is_directory(folder) && !readOnly.contains(folder);
}

std::string SimPlatform::UserSettingsFolder() {
    // An unset variable gives null, distinct from one set to an empty string. The pointer refers
    // to the string held in `env`.
    auto var = [this](const char* name) { return env.contains(name) ? env.at(name).c_str() : nullptr; };
    // The XDG rule; the tests' folders are the host's, absolute as the host has them.
    auto absolute = [](const std::string& path) {
        return std::filesystem::path(path).is_absolute() || posixAbsolute(path);
    };
    const std::string base = xdgConfigHome(var("XDG_CONFIG_HOME"), var("HOME"), absolute);
    // An empty base is passed on as it is, so that no path is built on nothing.
    return base.empty() ? base : joinPath(base, '/', "tarnwell");
}

bool SimPlatform::FileExists(const std::string& path) {
    calls.push_back("FileExists(" + path + ")");
    return std::filesystem::is_regular_file(path);
}

bool SimPlatform::FileWritable(const std::string& path) {
    calls.push_back("FileWritable(" + path + ")");
    // The INI engine replaces the file with a new one made beside it.
    return std::filesystem::is_regular_file(path) && !readOnly.contains(path) && mayWriteIn(parentOf(path));
}

bool SimPlatform::FolderWritable(const std::string& folder) {
    calls.push_back("FolderWritable(" + folder + ")");
    return mayWriteIn(folder);
}

bool SimPlatform::CreateFolders(const std::string& folder) {
    calls.push_back("CreateFolders(" + folder + ")");
    std::filesystem::path existing = folder;
    // Climbs to the nearest ancestor that exists: for /a/b/c with only /a present it stops at /a,
    // the folder that must be writable. A root is its own parent, which ends the loop.
    while (!existing.empty() && !std::filesystem::exists(existing) && existing != existing.parent_path())
        existing = existing.parent_path();
    // A folder that already exists needs no write permission.
    if (existing.string() != folder && !mayWriteIn(existing.string())) return false;
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    // The outcome is judged by what is there now: an existing folder counts as success, a plain
    // file of that name does not.
    return std::filesystem::is_directory(folder);
}

bool SimPlatform::CopyNewFile(const std::string& from, const std::string& to) {
    calls.push_back("CopyNewFile(" + from + "," + to + ")");
    // An existing target is never replaced.
    if (std::filesystem::exists(to) || !mayWriteIn(parentOf(to))) return false;
    std::error_code ec;
    return std::filesystem::copy_file(from, to, ec);
}

int32_t SimPlatform::GetCursorPos(POINT& pt) {
    calls.push_back("GetCursorPos");
    pt = cursor;
    return 1;
}

int16_t SimPlatform::GetAsyncKeyState(int32_t vk) {
    calls.push_back(fmt("GetAsyncKeyState(%d)", vk));
    // The top bit of the 16-bit result means that the key is down, hence -32768. Keys other than
    // Control read as up.
    return vk == kVK_CONTROL && ctrl ? static_cast<int16_t>(-32768) : int16_t{0};
}

// Place and size are only logged. The flags can make the window topmost or visible, but nothing
// here turns either off.
int32_t SimPlatform::SetWindowPos(HWND hwnd, HWND insertAfter, int32_t x, int32_t y, int32_t cx, int32_t cy,
                                  uint32_t flags) {
    calls.push_back(fmt("SetWindowPos(%d,%d,%d,%d,%d,%d,0x%x)", hwnd, insertAfter, x, y, cx, cy, flags));
    if (hwnd != kHwnd) return 0;
    if (insertAfter == kHWND_TOPMOST) topmost = true;
    if ((flags & kSWP_SHOWWINDOW) != 0) visible = true;
    return 1;
}

HRGN SimPlatform::CreateEllipticRgn(int32_t l, int32_t t, int32_t r, int32_t b) {
    calls.push_back(fmt("CreateEllipticRgn(%d,%d,%d,%d)", l, t, r, b));
    return kRegion;
}

int32_t SimPlatform::SetWindowRgn(HWND hwnd, HRGN region, int32_t redraw) {
    calls.push_back(fmt("SetWindowRgn(%d,%d,%d)", hwnd, region, redraw));
    // Describes the latest call only: one with another window or region clears it again.
    regionSet = hwnd == kHwnd && region == kRegion;
    return regionSet ? 1 : 0;
}

int32_t SimPlatform::ReleaseCapture() {
    calls.push_back("ReleaseCapture");
    return 1;
}

int32_t SimPlatform::SendMessageA(HWND hwnd, uint32_t msg, int32_t wParam, const int32_t* lParam) {
    // A null lParam is logged as -1.
    calls.push_back(fmt("SendMessageA(%d,0x%x,%d,%d)", hwnd, msg, wParam, lParam ? *lParam : -1));
    if (hwnd == kHwnd && msg == kWM_NCLBUTTONDOWN && wParam == kHTCAPTION && onDrag) {
        // The drag runs to its end inside this call. The earlier value is restored afterwards, so
        // a drag nested in another does not end the outer one's state.
        const bool wasDragging = std::exchange(dragging_, true);
        onDrag();
        dragging_ = wasDragging;
    }
    return 0;
}

int32_t SimPlatform::BitBlt(Surface& dst, int32_t x, int32_t y, int32_t w, int32_t h, const Surface& src, int32_t sx,
                            int32_t sy, uint32_t rop) {
    blits.push_back({dst.name, x, y, w, h, src.name, sx, sy, rop});
    return blit(dst, x, y, w, h, src, sx, sy, rop) ? 1 : 0;
}

// Messages other than add and delete are logged, change nothing and still report success.
int32_t SimPlatform::Shell_NotifyIconA(uint32_t message, const NotifyIconData& nid) {
    calls.push_back(fmt("Shell_NotifyIconA(%u)", message));
    if (message == kNIM_ADD) {
        trayAdds.push_back(nid);
        trayIconPresent = true;
    } else if (message == kNIM_DELETE) {
        trayDeletes.push_back(nid);
        trayIconPresent = false;
    }
    return 1;
}

// ---- form runtime ----

HICON SimPlatform::LoadFormIcon(int id) {
    calls.push_back(fmt("LoadFormIcon(%d)", id));
    return kIcon;
}

HWND SimPlatform::FormHwnd() {
    calls.push_back("FormHwnd");
    return kHwnd;
}

void SimPlatform::SetFormLeft(double twips) {
    calls.push_back(fmt("SetFormLeft(%g)", twips));
    left = twips;
}
void SimPlatform::SetFormTop(double twips) {
    calls.push_back(fmt("SetFormTop(%g)", twips));
    top = twips;
}
void SimPlatform::SetFormWidth(double twips) {
    calls.push_back(fmt("SetFormWidth(%g)", twips));
    width = twips;
}
void SimPlatform::SetFormHeight(double twips) {
    calls.push_back(fmt("SetFormHeight(%g)", twips));
    height = twips;
}

void SimPlatform::SetFormVisible(bool v) {
    calls.push_back(fmt("SetFormVisible(%d)", v ? 1 : 0));
    visible = v;
}

void SimPlatform::SetTimerInterval(TimerId id, int32_t ms) {
    calls.push_back(fmt("SetTimerInterval(%d,%d)", id == TimerId::Timer1 ? 1 : 2, ms));
    Timer& t = timer(id);
    t.interval = ms;
    // Setting the interval restarts the wait, even when the value is unchanged.
    t.nextDue = nowMs_ + ms;
}

void SimPlatform::SetTimerEnabled(TimerId id, bool enabled) {
    calls.push_back(fmt("SetTimerEnabled(%d,%d)", id == TimerId::Timer1 ? 1 : 2, enabled ? 1 : 0));
    Timer& t = timer(id);
    // Enabling a timer that already runs keeps its due time. One switched on at 5000 with an
    // interval of 1000 is due at 6000.
    if (enabled && !t.enabled) t.nextDue = nowMs_ + t.interval;  // a full new interval
    t.enabled = enabled;
}

// The `unloaded` flag also stops tick() and the loop in advance().
void SimPlatform::UnloadForm() {
    calls.push_back("UnloadForm");
    unloaded = true;
    visible = false;
    presented = nullptr;
}

void SimPlatform::End() {
    calls.push_back("End");
    ended = true;
    dialogFields = nullptr;
    dialogVisible = false;
    // The exception keeps End() from returning to the program's code; it passes through the
    // driving methods, which do not catch it.
    throw ProgramEnded{};
}

void SimPlatform::DoEvents() {
    calls.push_back("DoEvents");
    if (onYield) onYield();
}

Surface SimPlatform::LoadResPicture(int id) { return loadBitmapResource(id); }

void SimPlatform::RefreshPicture1(const Surface& image) {
    calls.push_back("RefreshPicture1");
    ++refreshes;
    // Only the address is kept, so the surface must outlive its use through `presented`.
    presented = &image;
}

std::string SimPlatform::PopupMenu(const MenuItem& menu, int flags) {
    calls.push_back(fmt("PopupMenu(%d)", flags));
    return onPopupMenu ? onPopupMenu(menu, flags) : std::string();
}

int32_t SimPlatform::MsgBox(const std::string& text, int32_t style, const std::string& title) {
    calls.push_back("MsgBox(" + text + ")");
    const MsgBoxCall call{text, style, title};
    msgBoxes.push_back(call);
    ++openBoxes;
    maxOpenBoxes = std::max(maxOpenBoxes, openBoxes);
    // The count drops in a destructor, so it is right even when the handler leaves by an
    // exception, as End() does. A handler that opens a further box raises the count to 2, which
    // maxOpenBoxes records.
    struct Close {
        int& n;
        ~Close() { --n; }
    } close{openBoxes};
    if (onMsgBox) onMsgBox(call);
    return 1;  // IDOK
}

SYSTEMTIME SimPlatform::Now() {
    calls.push_back("Now");
    // Read before the hook runs, so a hook that moves the clock affects the next reading, not this
    // one.
    const SYSTEMTIME t = toSystemTime(nowMs_);
    if (onNow) onNow();
    return t;
}

std::string SimPlatform::FormatShortDate(const SYSTEMTIME& t) {
    return fmt("%04u-%02u-%02u", unsigned{t.wYear}, unsigned{t.wMonth}, unsigned{t.wDay});
}

void SimPlatform::ClipboardClear() {
    calls.push_back("ClipboardClear");
    clipboard.reset();
}

void SimPlatform::ClipboardSetText(const std::string& text, int format) {
    calls.push_back(fmt("ClipboardSetText(%d)", format));
    clipboard = text;
}

bool SimPlatform::ClaimSettingsFile(const std::string& path) {
    calls.push_back("ClaimSettingsFile(" + path + ")");
    // Inserts only when the path is free, so the first claimant keeps it. Claiming again from the
    // same instance also gives true.
    return claims_->try_emplace(path, this).first->second == this;
}

void SimPlatform::SignalRunningClock(const std::string& path) {
    calls.push_back("SignalRunningClock(" + path + ")");
    // Only counts the request on the holder, whose deliverShowRequests() raises the event later.
    // An unclaimed path does nothing.
    if (const auto held = claims_->find(path); held != claims_->end()) ++held->second->showRequests_;
}

void SimPlatform::DialogLoad(AlarmFields& fields) {
    calls.push_back("DialogLoad");
    // Holds the caller's own fields, not a copy; they must live until DialogUnload() or End()
    // clears the pointer.
    dialogFields = &fields;
    dialogVisible = false;
}

void SimPlatform::DialogShow() {
    calls.push_back("DialogShow");
    dialogVisible = true;
}

void SimPlatform::DialogHide() {
    calls.push_back("DialogHide");
    dialogVisible = false;
}

void SimPlatform::DialogFieldsChanged() { calls.push_back("DialogFieldsChanged"); }

void SimPlatform::DialogUnload() {
    calls.push_back("DialogUnload");
    dialogFields = nullptr;
    dialogVisible = false;
}

}  // namespace tw::sim
