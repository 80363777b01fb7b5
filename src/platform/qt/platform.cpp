// The desktop backend's services that are not Form1's window: time, the settings file, the
// pointer and Ctrl, timers, message boxes, the clipboard, date formats, the program's folder,
// yielding and the end of the program.
#include "platform/qt/platform.h"

#include <QApplication>
#include <QClipboard>
#include <QEventLoop>
#include <QLocale>
#include <QMessageBox>
#include <QPixmapCache>

#include <unistd.h>
#include <algorithm>
#include <cstdio>
#include <ctime>
#ifdef __GLIBC__
#include <malloc.h>
#endif

#include "platform/bmp.h"
#include "platform/ini.h"
#include "platform/qt/alarmdialog.h"
#include "platform/qt/icon.h"
#include "platform/qt/text.h"
#include "platform/qt/tray.h"
#include "platform/qt/trayhost.h"
#include "platform/qt/window.h"
#include "settings/location.h"

namespace tw::qt {

namespace {

SYSTEMTIME localTimeNow() {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    return localTime(ts);
}

}  // namespace

// ---- QtPlatform ----

QtPlatform::QtPlatform(std::unique_ptr<ClockSession> session)
    : session_(std::move(session)),
      x11_(session_->x11()),
      form_(std::make_unique<ClockWindow>()),
      timer2_(1, Qt::PreciseTimer, [this] {
          // Counts the quick timer down and may open its box: nothing the clock's tick reads.
          if (events_) events_->Timer2_Timer();
      }) {
    // Why the settings file was not read or a value not saved: said on stderr, once each.
    ini::setReporter([](const std::string& why) { std::fprintf(stderr, "tarnwell: %s\n", why.c_str()); });
    SessionHost host;
    host.input = [this] {
        // The tick reads the pointer and Ctrl anew; the drag's loop follows the pointer.
        if (timer1_) timer1_->changed();
        if (form_ && form_->onPointerEvent) form_->onPointerEvent();
    };
    host.press = [this](int16_t button, int16_t shift, int x, int y) {
        deliver(
            [&](FormEvents& e) { e.Picture1_MouseDown(button, shift, static_cast<float>(x), static_cast<float>(y)); });
    };
    host.zone = [this] { return events_ ? events_->Timer1_Watch() : std::nullopt; };
    host.scaleChanged = [this] { deliver([](FormEvents& e) { e.Form_ScaleChanged(); }); };
    session_->attach(*form_, std::move(host));  // the native window exists from here on, unmapped
    timer1_ = std::make_unique<ClockTicks>(
        [this] {
            if (!events_) return;
            // The button came up and the drag's loop has not seen it yet: the core reads the new
            // place first (platform.h), and the tick comes after it.
            if (places_.dragging() && !session_->pointer(true).left) return;
            events_->Timer1_Timer();
            places_.release();
            session_->afterTick();
            if (!startupDone_) {
                // The first face is up. The pixmap cache holds the copies of the window icon
                // that went to the X server, and would wake the program half a minute later to
                // age them; what decoding the artwork and starting Qt left free in the heap
                // goes back to the system.
                startupDone_ = true;
                QPixmapCache::clear();
#ifdef __GLIBC__
                malloc_trim(0);
#endif
            }
        },
        session_->tickInput());
    form_->onFaceDown = [this](int16_t button, int16_t shift, float x, float y) {
        pressAt_ = QPoint(static_cast<int>(x), static_cast<int>(y));  // for the drag's grip
        deliver([&](FormEvents& e) { e.Picture1_MouseDown(button, shift, x, y); });
    };
    form_->onClosedBySystem = [this] { deliver([](FormEvents& e) { e.Form_ClosedBySystem(); }); };
    watchPlace();
    tray_ = std::make_unique<Tray>(
        trayHosts(x11_),
        Tray::Clock{
            [this]() -> const MenuItem* { return events_ ? &events_->TrayMenu() : nullptr; },
            [this](uint32_t m) { deliver([m](FormEvents& e) { e.Form_MouseMove(0, 0, static_cast<float>(m), 0); }); },
            [this](const std::string& name) { deliver([&name](FormEvents& e) { e.TrayMenu_Click(name); }); }});
    saveRetry_.setSingleShot(true);
    QObject::connect(&saveRetry_, &QTimer::timeout, [this] {
        ini::retryPendingSaves();
        retrySavesLater();
    });
}

QtPlatform::~QtPlatform() = default;

// ---- the tray icon ----

HICON QtPlatform::LoadFormIcon(int id) {
    const QIcon icon = loadIconResource(id);
    if (icon.isNull()) return 0;
    if (form_) form_->setWindowIcon(icon);
    QGuiApplication::setWindowIcon(icon);  // the boxes and the dialog carry the clock's icon too
    const HICON h = nextIcon_++;
    icons_[h] = icon;
    return h;
}

int32_t QtPlatform::Shell_NotifyIconA(uint32_t message, const NotifyIconData& nid) {
    const auto it = icons_.find(nid.hIcon());
    return tray_->notify(message, nid, it != icons_.end() ? it->second : QIcon());
}

void QtPlatform::syncTrayMenu() {
    if (tray_) tray_->syncMenu();
}

void QtPlatform::GetLocalTime(SYSTEMTIME& st) { st = localTimeNow(); }

SYSTEMTIME QtPlatform::Now() { return localTimeNow(); }

int32_t QtPlatform::GetPrivateProfileIntA(const char* section, const char* key, int32_t def, const char* path) {
    return ini::getInt(section, key, def, path);
}

std::string QtPlatform::GetPrivateProfileStringA(const char* section, const char* key, const char* def,
                                                 const char* path) {
    return ini::getString(section, key, path).value_or(def);
}

int32_t QtPlatform::WritePrivateProfileStringA(const char* section, const char* key, const char* value,
                                               const char* path) {
    const bool ok = ini::writeString(section, key, value, path);
    retrySavesLater();
    return ok ? 1 : 0;
}

void QtPlatform::retrySavesLater() {
    if (ini::savesPending() && !saveRetry_.isActive()) saveRetry_.start(ini::nextRetryMs());
}

// Timer1 then wakes every second, else every minute.
void QtPlatform::SetSecondsShown(bool shown) { timer1_->setSecondsShown(shown); }

int32_t QtPlatform::GetCursorPos(POINT& pt) {
    const Pointer p = pointer(true);  // the tick's sample
    pt.x = p.x;
    pt.y = p.y;
    ctrl_.sampled(p.ctrl);
    return 1;
}

int16_t QtPlatform::GetAsyncKeyState(int32_t vk) {
    return ctrl_.held(vk == kVK_CONTROL, [this] { return pointer().ctrl; }) ? static_cast<int16_t>(-32768) : int16_t{0};
}

int32_t QtPlatform::BitBlt(Surface& dst, int32_t x, int32_t y, int32_t w, int32_t h, const Surface& src, int32_t sx,
                           int32_t sy, uint32_t rop) {
    return blit(dst, x, y, w, h, src, sx, sy, rop) ? 1 : 0;
}

void QtPlatform::SetTimerInterval(TimerId id, int32_t ms) {
    if (id == TimerId::Timer1) timer1_->setInterval(ms);
    else timer2_.setInterval(ms);
}

void QtPlatform::SetTimerEnabled(TimerId id, bool enabled) {
    if (id == TimerId::Timer1) timer1_->setEnabled(enabled);
    else timer2_.setEnabled(enabled);
}

void QtPlatform::End() {
    // Whatever was asked of the X server (the tray icon's removal among it) goes out; then the
    // process ends before any further event can run.
    // A save still waiting for the settings file's lock has one last try.
    if (ini::retryPendingSaves()) ini::abandonPendingSaves();
    std::fflush(nullptr);
    session_->flush();
    _exit(0);
}

std::string QtPlatform::AppPath() {
    char buf[4096];
    const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    std::string exe =
        n > 0 ? std::string(buf, static_cast<size_t>(n)) : QCoreApplication::applicationFilePath().toStdString();
    const size_t slash = exe.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return exe.substr(0, slash);
}

std::string QtPlatform::UserSettingsFolder() {
    const std::string base = files::configHome();
    return base.empty() ? base : joinPath(base, '/', "tarnwell");
}

void QtPlatform::DoEvents() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

Surface QtPlatform::LoadResPicture(int id) { return loadBitmapResource(id); }

int32_t QtPlatform::MsgBox(const std::string& text, int32_t style, const std::string& title) {
    QMessageBox box(QMessageBox::NoIcon, QString::fromStdString(title), QString::fromStdString(text), QMessageBox::Ok);
    box.setTextFormat(Qt::PlainText);
    // The box holds up its caller alone: the clock, its menu, the tray icon and other boxes
    // go on taking events while it is open. (A message box's modality resets its window
    // flags, so the flags come after it.)
    box.setWindowModality(Qt::NonModal);
    // A system-modal box stays above all other windows.
    if ((style & kMB_SYSTEMMODAL) != 0) box.setWindowFlags(box.windowFlags() | Qt::WindowStaysOnTopHint);
    QEventLoop loop;
    QObject::connect(&box, &QDialog::finished, &loop, &QEventLoop::quit);
    box.show();
    box.raise();
    if ((style & kMB_SYSTEMMODAL) != 0) session_->keepWindowAbove(box, true);
    if ((style & kMB_SETFOREGROUND) != 0) box.activateWindow();
    loop.exec(QEventLoop::DialogExec);
    if ((style & kMB_SYSTEMMODAL) != 0) session_->keepWindowAbove(box, false);
    return 1;  // IDOK
}

std::string QtPlatform::FormatShortDate(const SYSTEMTIME& t) { return shortDate(QLocale::system(), t); }

void QtPlatform::ClipboardClear() { QGuiApplication::clipboard()->clear(QClipboard::Clipboard); }

void QtPlatform::ClipboardSetText(const std::string& text, int /*format*/) {
    QGuiApplication::clipboard()->setText(QString::fromStdString(text), QClipboard::Clipboard);
}

// ---- the alarm dialog's view ----

// The core loads the dialog with its fields at the first alarm check, which reads them; its
// widgets wait until it is shown, and the fields stay the core's meanwhile.
void QtPlatform::DialogLoad(AlarmFields& fields) {
    if (dialogFields_ || dialog_) DialogUnload();
    dialogFields_ = &fields;
}

void QtPlatform::buildDialog() {
    dialog_ = new AlarmDialogView(*dialogFields_);
    dialog_->onOk = [this] { deliver([](FormEvents& e) { e.Command1_Click(); }); };
    dialog_->onCancel = [this] { deliver([](FormEvents& e) { e.Command2_Click(); }); };
    dialog_->onCloseBox = [this] { deliver([](FormEvents& e) { e.F3_CloseBox(); }); };
    dialog_->winId();
}

void QtPlatform::DialogShow() {
    if (!dialog_ && dialogFields_) buildDialog();
    if (!dialog_) return;
    if (!dialog_->isVisible()) {
        // No taskbar button; the window manager drops the state when the dialog is hidden.
        session_->keepOffTaskbar(*dialog_);
        dialog_->show();
    }
    dialog_->raise();
    dialog_->activateWindow();
}

void QtPlatform::DialogHide() {
    if (dialog_) dialog_->hide();
}

void QtPlatform::DialogFieldsChanged() {
    if (dialog_) dialog_->reload();  // unbuilt, it reads the fields when it is built
}

void QtPlatform::DialogUnload() {
    dialogFields_ = nullptr;
    if (!dialog_) return;
    dialog_->unbind();
    dialog_->hide();
    dialog_->deleteLater();  // it may be in its own close handling now
    dialog_ = nullptr;
}

}  // namespace tw::qt
