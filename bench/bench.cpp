// tarnwell-bench: the hot paths of the clock, timed with Google Benchmark, for people.
// The face drawing, the idle tick, the settings read and write and the startup run on a bare
// platform of our own (BitBlt goes straight to tw::blit, everything else does the least it
// may), so the figures are the core's own cost. The same paths on the sim backend show what its
// recording of every call adds on top; those figures are not the program's.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>

#include <unistd.h>

#include "app/clock.h"
#include "face/face.h"
#include "platform/bmp.h"
#include "platform/ini.h"
#include "platform/sim/sim.h"
#include "settings/settings.h"

namespace {

// A program folder of its own under the system's temporary folder, removed afterwards.
class TempFolder {
public:
    TempFolder() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "tarnwell-bench-XXXXXX").string();
        if (mkdtemp(tmpl.data()) == nullptr) throw std::runtime_error("tarnwell-bench: mkdtemp failed");
        path_ = tmpl;
    }
    ~TempFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

void writeFile(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// The least platform that runs the clock: a fixed local time, the pointer far from the face,
// Ctrl up, settings through the INI engine on a real file, bitmaps from the embedded artwork,
// BitBlt straight to the shared software blit. Nothing is recorded and nothing is shown.
class BarePlatform final : public tw::Platform {
public:
    explicit BarePlatform(std::string folder) : folder_(std::move(folder)) {
        now.wYear = 2026, now.wMonth = 12, now.wDay = 20, now.wDayOfWeek = 0;
        now.wHour = 10, now.wMinute = 10, now.wSecond = 30;
    }

    tw::SYSTEMTIME now;  // what GetLocalTime and Now give

    void attach(tw::FormEvents* events) override { events_ = events; }
    void GetLocalTime(tw::SYSTEMTIME& st) override { st = now; }
    int32_t GetPrivateProfileIntA(const char* section, const char* key, int32_t def, const char* path) override {
        return tw::ini::getInt(section, key, def, path);
    }
    std::string GetPrivateProfileStringA(const char* section, const char* key, const char* def,
                                         const char* path) override {
        return tw::ini::getString(section, key, path).value_or(def);
    }
    int32_t WritePrivateProfileStringA(const char* section, const char* key, const char* value,
                                       const char* path) override {
        return tw::ini::writeString(section, key, value, path) ? 1 : 0;
    }
    int32_t GetCursorPos(tw::POINT& pt) override {
        pt = {2000, 2000};
        return 1;
    }
    int16_t GetAsyncKeyState(int32_t) override { return 0; }
    int32_t SetWindowPos(tw::HWND, tw::HWND, int32_t, int32_t, int32_t, int32_t, uint32_t) override { return 1; }
    tw::HRGN CreateEllipticRgn(int32_t, int32_t, int32_t, int32_t) override { return 1; }
    int32_t SetWindowRgn(tw::HWND, tw::HRGN, int32_t) override { return 1; }
    int32_t ReleaseCapture() override { return 1; }
    int32_t SendMessageA(tw::HWND, uint32_t, int32_t, const int32_t*) override { return 0; }
    int32_t BitBlt(tw::Surface& dst, int32_t x, int32_t y, int32_t w, int32_t h, const tw::Surface& src, int32_t sx,
                   int32_t sy, uint32_t rop) override {
        return tw::blit(dst, x, y, w, h, src, sx, sy, rop) ? 1 : 0;
    }
    int32_t Shell_NotifyIconA(uint32_t, const tw::NotifyIconData&) override { return 1; }
    tw::HICON LoadFormIcon(int) override { return 1; }
    tw::HWND FormHwnd() override { return 1; }
    double FormScale() override { return scale; }
    double TwipsPerPixelX() override { return 15 / scale; }
    double TwipsPerPixelY() override { return 15 / scale; }
    double scale = 1;  // device pixels to the logical pixel
    void SetFormLeft(double twips) override { left_ = twips; }
    void SetFormTop(double twips) override { top_ = twips; }
    void SetFormWidth(double) override {}
    void SetFormHeight(double) override {}
    double FormLeft() override { return left_; }
    double FormTop() override { return top_; }
    void SetFormVisible(bool v) override { visible_ = v; }
    bool FormVisible() override { return visible_; }
    void SetTimerInterval(tw::TimerId, int32_t) override {}
    void SetTimerEnabled(tw::TimerId, bool) override {}
    void SetSecondsShown(bool) override {}
    void UnloadForm() override {}
    [[noreturn]] void End() override { std::exit(0); }
    std::string AppPath() override { return folder_; }
    char PathSeparator() override { return '/'; }
    std::string ToAnsi(const std::string& text) override { return text; }
    void DoEvents() override {}
    tw::Surface LoadResPicture(int id) override { return tw::loadBitmapResource(id); }
    void RefreshPicture1(const tw::Surface& image) override { benchmark::DoNotOptimize(image.pixels.data()); }
    std::string PopupMenu(const tw::MenuItem&, int) override { return {}; }
    int32_t MsgBox(const std::string&, int32_t, const std::string&) override { return 1; }
    tw::SYSTEMTIME Now() override { return now; }
    std::string FormatShortDate(const tw::SYSTEMTIME&) override { return "2026-12-20"; }
    void ClipboardClear() override {}
    void ClipboardSetText(const std::string&, int) override {}
    void DialogLoad(tw::AlarmFields&) override {}
    void DialogShow() override {}
    void DialogHide() override {}
    void DialogFieldsChanged() override {}
    void DialogUnload() override {}

private:
    std::string folder_;
    tw::FormEvents* events_ = nullptr;
    double left_ = 0, top_ = 0;
    bool visible_ = false;
};

const char* sehIni(bool seconds) { return seconds ? "[seh]\r\nseh=-1\r\n" : "[seh]\r\nseh=0\r\n"; }

// A started clock on the bare platform, its first face drawn by the first tick.
struct BareClock {
    TempFolder folder;
    BarePlatform platform{folder.path()};
    tw::Form1 form{platform};

    explicit BareClock(bool seconds) {
        writeFile(tw::settingsPath(platform), sehIni(seconds));
        platform.attach(&form);
        form.Form_Load();
        form.Timer1_Timer();
    }
};

// The same on the sim backend.
struct SimClock {
    TempFolder folder;
    tw::sim::SimPlatform sim{folder.path()};
    tw::Form1 form{sim};

    explicit SimClock(bool seconds) {
        writeFile(sim.settingsFile(), sehIni(seconds));
        sim.attach(&form);
        sim.load();
        sim.tick();
    }
    void forget() {
        sim.calls.clear();
        sim.blits.clear();
    }
};

// Steps the tick's minute and second so that every hand moves from one drawing to the next.
void stepTime(tw::ClockState& s, int64_t i) {
    s.ss = static_cast<int32_t>(i % 60);
    s.mm = static_cast<int32_t>(i / 60 % 60);
}

// drawface as the tick calls it: the face copied in, date and weekday, two or three hands, the cap.
void BM_drawface(benchmark::State& state) {
    const bool seconds = state.range(0) != 0;
    BareClock c(seconds);
    tw::Surfaces surfaces;
    tw::buildSheets(c.platform, surfaces);
    tw::ClockState s = c.form.state();  // a copy the loop steps
    const tw::SYSTEMTIME st = c.form.st();
    int64_t i = 0;
    for (auto _ : state) {
        stepTime(s, i++);
        tw::drawface(c.platform, s, st, surfaces);
        benchmark::ClobberMemory();
    }
    state.SetLabel(seconds ? "second hand on" : "second hand off");
}
BENCHMARK(BM_drawface)->ArgName("seh")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The same drawing on the sim backend, whose records (a string per call, a record per BitBlt)
// are cleared every 1024 drawings: the difference to BM_drawface is the recording's cost.
void BM_drawface_sim(benchmark::State& state) {
    const bool seconds = state.range(0) != 0;
    SimClock c(seconds);
    tw::Surfaces surfaces;
    tw::buildSheets(c.sim, surfaces);
    tw::ClockState s = c.form.state();  // a copy the loop steps
    const tw::SYSTEMTIME st = c.form.st();
    int64_t i = 0;
    for (auto _ : state) {
        stepTime(s, i);
        tw::drawface(c.sim, s, st, surfaces);
        if ((++i & 1023) == 0) c.forget();
        benchmark::ClobberMemory();
    }
    state.SetLabel(seconds ? "second hand on, sim records" : "second hand off, sim records");
}
BENCHMARK(BM_drawface_sim)->ArgName("seh")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// One hand alone (mask AND, image XOR of a 36 x 36 cell), the unit of the face drawing.
void BM_drawhand(benchmark::State& state) {
    BareClock c(false);
    tw::Surfaces surfaces;
    tw::buildSheets(c.platform, surfaces);
    int16_t k = 0;
    for (auto _ : state) {
        tw::drawhand(c.platform, surfaces.Picture1, 15, 36, 9, surfaces.stam, surfaces.stamm, k);
        k = static_cast<int16_t>((k + 1) % 60);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_drawhand)->Unit(benchmark::kNanosecond);

// A tick with nothing to do: same minute, same second (pointer sampled, Ctrl read, time
// sampled, no drawing). The program runs this on every timer tick.
void BM_tick_idle(benchmark::State& state) {
    const bool seconds = state.range(0) != 0;
    BareClock c(seconds);
    for (auto _ : state) {
        c.form.Timer1_Timer();
        benchmark::ClobberMemory();
    }
    state.SetLabel(seconds ? "second hand on" : "second hand off");
}
BENCHMARK(BM_tick_idle)->ArgName("seh")->Arg(0)->Arg(1)->Unit(benchmark::kNanosecond);

// The same on the sim backend: three recorded calls a tick, cleared every 1024 ticks.
void BM_tick_idle_sim(benchmark::State& state) {
    SimClock c(false);
    int64_t i = 0;
    for (auto _ : state) {
        c.sim.tick();
        if ((++i & 1023) == 0) c.forget();
        benchmark::ClobberMemory();
    }
    state.SetLabel("second hand off, sim records");
}
BENCHMARK(BM_tick_idle_sim)->Unit(benchmark::kNanosecond);

// A tick that draws: the second changes every tick, the second hand is on.
void BM_tick_second(benchmark::State& state) {
    BareClock c(true);
    uint16_t sec = 0;
    for (auto _ : state) {
        sec = static_cast<uint16_t>((sec + 1) % 60);
        c.platform.now.wSecond = sec;
        c.form.Timer1_Timer();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_tick_second)->Unit(benchmark::kMicrosecond);

// rini of a key that the file holds, through the INI engine on a real file beside the program.
void BM_rini(benchmark::State& state) {
    TempFolder folder;
    BarePlatform p(folder.path());
    writeFile(tw::settingsPath(p),
              "[wx]\r\nwx=300\r\n[wy]\r\nwy=200\r\n[seh]\r\nseh=-1\r\n[timer]\r\ncc1=0\r\nct1=0\r\ncm1=0\r\n"
              "cc2=0\r\nct2=7\r\ncm2=0\r\ncc3=0\r\nct3=12\r\ncm3=0\r\ncc4=0\r\nct4=15\r\ncm4=0\r\n");
    int64_t sum = 0;
    for (auto _ : state) sum += tw::rini(p, tw::kSettingCm[3]);
    benchmark::DoNotOptimize(sum);
}
BENCHMARK(BM_rini)->Unit(benchmark::kMicrosecond);

// rini when the file does not exist (a first start): the default.
void BM_rini_nofile(benchmark::State& state) {
    TempFolder folder;
    BarePlatform p(folder.path());
    int64_t sum = 0;
    for (auto _ : state) sum += tw::rini(p, tw::kSettingWx);
    benchmark::DoNotOptimize(sum);
}
BENCHMARK(BM_rini_nofile)->Unit(benchmark::kMicrosecond);

// wini of the position, as the end of a drag writes it: a new file beside the old, then a rename.
void BM_wini(benchmark::State& state) {
    TempFolder folder;
    BarePlatform p(folder.path());
    writeFile(tw::settingsPath(p), "[wx]\r\nwx=300\r\n[wy]\r\nwy=200\r\n[seh]\r\nseh=-1\r\n");
    int32_t x = 0;
    for (auto _ : state) {
        tw::wini(p, tw::kSettingWx, std::to_string(x));
        x = (x + 1) % 1000;
    }
}
BENCHMARK(BM_wini)->Unit(benchmark::kMicrosecond);

// The sheet building at startup: at 1x seven bitmaps decoded, five hand sheets mirrored; at
// any other scale (the argument in hundredths) the artwork drawn by the generator instead.
void BM_buildSheets(benchmark::State& state) {
    TempFolder folder;
    BarePlatform p(folder.path());
    const double scale = static_cast<double>(state.range(0)) / 100;
    for (auto _ : state) {
        tw::Surfaces surfaces(scale);
        tw::buildSheets(p, surfaces);
        benchmark::DoNotOptimize(surfaces.stam.pixels.data());
    }
}
BENCHMARK(BM_buildSheets)
    ->ArgName("scale%")
    ->Arg(100)
    ->Arg(125)
    ->Arg(150)
    ->Arg(200)
    ->Arg(300)
    ->Unit(benchmark::kMillisecond);

// The whole startup of the core: the window's controls, the load event with its three setting
// reads and the sheets, and the first tick that draws the first face; at a scale (the argument
// in hundredths) the sheets drawn by the generator and the face at that size.
void BM_startup(benchmark::State& state) {
    TempFolder folder;
    BarePlatform p(folder.path());
    p.scale = static_cast<double>(state.range(0)) / 100;
    writeFile(tw::settingsPath(p), "[wx]\r\nwx=300\r\n[wy]\r\nwy=200\r\n[seh]\r\nseh=-1\r\n");
    for (auto _ : state) {
        auto form = std::make_unique<tw::Form1>(p);
        p.attach(form.get());
        form->Form_Load();
        form->Timer1_Timer();
        benchmark::DoNotOptimize(form.get());
    }
}
BENCHMARK(BM_startup)->ArgName("scale%")->Arg(100)->Arg(150)->Arg(200)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
