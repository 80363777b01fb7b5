// The core's events of Form1 and F3, each doing nothing: a test's stand-in for the core overrides
// the ones it watches.
#pragma once

#include <cstdint>
#include <string>

#include "platform/platform.h"

namespace tw::test {

class NullEvents : public FormEvents {
public:
    void Form_Load() override {}
    void Timer1_Timer() override {}
    void Timer2_Timer() override {}
    void Picture1_MouseDown(int16_t, int16_t, float, float) override {}
    void Form_MouseMove(int16_t, int16_t, float, float) override {}
    void Form_ClosedBySystem() override {}
    const MenuItem& TrayMenu() override { return menu_; }
    void TrayMenu_Click(const std::string&) override {}
    void Form_Moved(int32_t, int32_t) override {}
    void Screens_Changed() override {}
    void Form_ShowAsked() override {}
    void Command1_Click() override {}
    void Command2_Click() override {}
    void F3_CloseBox() override {}

private:
    MenuItem menu_;
};

}  // namespace tw::test
