// A clock on the sim backend, in a fresh temporary program folder.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>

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
    ClockState& state() { return form->state(); }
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
};

}  // namespace tw::test
