// A recorder of the core's input API for the Windows backend's tests: each event the backend
// reports becomes a line, with its arguments.
#pragma once

#include <string>
#include <vector>

#include "platform/platform.h"

namespace tw_win32::test {

// Handlers append to one list in call order and nothing clears it, so a test's counts cover
// everything since the recorder was made. A test struct can derive from this to record a further
// event in the same list.
struct RecordedEvents : tw::FormEvents {
    std::vector<std::string> lines;
    tw::MenuItem menu;

    void Form_Load() override { lines.push_back("Form_Load"); }
    void Timer1_Timer() override { lines.push_back("Timer1_Timer"); }
    void Timer2_Timer() override { lines.push_back("Timer2_Timer"); }
    // Coordinates are cut toward zero before they are written, so a press at 150.9 reads as 150
    // and one at -0.5 as 0.
    void Picture1_MouseDown(int16_t button, int16_t shift, float x, float y) override {
        lines.push_back("Picture1_MouseDown(" + std::to_string(button) + "," + std::to_string(shift) + "," +
                        std::to_string(static_cast<int>(x)) + "," + std::to_string(static_cast<int>(y)) + ")");
    }
    // Only x reaches the line: moves that differ just in y, button or shift count as the same.
    void Form_MouseMove(int16_t, int16_t, float x, float) override {
        lines.push_back("Form_MouseMove(" + std::to_string(static_cast<int>(x)) + ")");
    }
    void Form_ClosedBySystem() override { lines.push_back("Form_ClosedBySystem"); }
    // Hands out a reference to the member and records no line, so asking for the menu can't be
    // counted.
    const tw::MenuItem& TrayMenu() override { return menu; }
    void TrayMenu_Click(const std::string& name) override { lines.push_back("TrayMenu_Click(" + name + ")"); }
    void Form_Moved(int32_t x, int32_t y) override {
        lines.push_back("Form_Moved(" + std::to_string(x) + "," + std::to_string(y) + ")");
    }
    void Screens_Changed() override { lines.push_back("Screens_Changed"); }
    void Form_ShowAsked() override { lines.push_back("Form_ShowAsked"); }
    void Command1_Click() override { lines.push_back("Command1_Click"); }
    void Command2_Click() override { lines.push_back("Command2_Click"); }
    void F3_CloseBox() override { lines.push_back("F3_CloseBox"); }

    // Matches whole lines, arguments included: "Form_Moved" alone finds nothing when the line is
    // "Form_Moved(3,4)".
    size_t count(const std::string& line) const {
        size_t n = 0;
        for (const std::string& l : lines) n += l == line;
        return n;
    }
};

}  // namespace tw_win32::test
