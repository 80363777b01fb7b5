// A clock on the sim backend, in a fresh temporary program folder.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "app/clock.h"
#include "platform/sim/sim.h"

namespace tw::test {

class TempFolder {
public:
    // A new folder under the system's temporary folder, with a name no other test has taken.
    TempFolder() {
        std::random_device seed;
        std::mt19937_64 gen(seed());
        const auto base = std::filesystem::temp_directory_path();
        for (;;) {
            const auto candidate = base / ("tarnwell-" + std::to_string(gen()));
            if (std::filesystem::create_directory(candidate)) {
                path_ = candidate.string();
                return;
            }
        }
    }
    ~TempFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

inline std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

inline void writeFile(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// A started clock in a folder of its own, for tables of cases that each need a fresh one.
struct Rig {
    TempFolder folder;
    sim::SimPlatform sim{folder.path()};
    Form1 form{sim};

    explicit Rig(const std::string& ini = {}) {
        if (!ini.empty()) writeFile(sim.settingsFile(), ini);
        sim.attach(&form);
        sim.load();
    }
};

// Whether a pop-up of `menu` offers `name` to choose: a visible, enabled item without sub-items,
// in the menu or in a sub-menu it opens.
inline bool offers(const MenuItem& menu, const std::string& name) {
    for (const MenuItem& i : menu.items) {
        if (!i.visible || !i.enabled) continue;
        if (i.choosable() && i.name == name) return true;
        if (!i.items.empty() && offers(i, name)) return true;
    }
    return false;
}

struct ClockFixture : ::testing::Test {
    TempFolder folder;
    sim::SimPlatform sim{folder.path()};
    std::unique_ptr<Form1> form;

    // Creates the window; `ini` (if given) is the settings file's content beforehand.
    void create(const std::string& ini = {}) {
        if (!ini.empty()) writeFile(sim.settingsFile(), ini);
        form = std::make_unique<Form1>(sim);
        sim.attach(form.get());
    }
    void start(const std::string& ini = {}) {
        create(ini);
        sim.load();
    }
    const ClockState& state() const { return form->state(); }
    // Chooses a menu item as the user does: a right click on the tray icon opens the pop-up
    // menu, and the item is picked from what it offers. A test fails when the menu does not
    // offer it (a separator, a sub-menu's own item, a hidden or disabled one).
    void choose(const std::string& name) {
        struct Restore {
            sim::SimPlatform& sim;
            decltype(sim.onPopupMenu) hook;
            ~Restore() { sim.onPopupMenu = std::move(hook); }
        } restore{sim, std::move(sim.onPopupMenu)};
        bool offered = false;
        sim.onPopupMenu = [&](const MenuItem& menu, int) {
            offered = offers(menu, name);
            choiceAt_ = sim.calls.size();
            return offered ? name : std::string();
        };
        choiceAt_ = sim.calls.size();
        try {
            sim.trayEvent(kWM_RBUTTONDOWN);
        } catch (...) {
            EXPECT_TRUE(offered) << "the pop-up menu offers no " << name;
            throw;
        }
        EXPECT_TRUE(offered) << "the pop-up menu offers no " << name;
    }
    // The platform calls since the pop-up menu of the latest choose returned: the command's own.
    std::vector<std::string> commandCalls() const {
        return {sim.calls.begin() + static_cast<std::ptrdiff_t>(std::min(choiceAt_, sim.calls.size())),
                sim.calls.end()};
    }
    std::string ini() const { return readFile(sim.settingsFile()); }
    // Runs `f`; true when it ended the program.
    template <typename F>
    bool ends(F&& f) {
        try {
            f();
        } catch (const sim::ProgramEnded&) {
            return true;
        }
        return false;
    }

private:
    size_t choiceAt_ = 0;
};

}  // namespace tw::test
