// A seat's device objects follow its capabilities: made when offered, let go of when withdrawn,
// made anew when offered again (a keyboard unplugged and plugged in again).
#include <gtest/gtest.h>

#include <vector>

#include "platform/qt/wayland/seatdevice.h"

namespace tw::qt {
namespace {

struct Keyboard {
    int id;
};

TEST(SeatDevice, MadeWhenOfferedLetGoWhenWithdrawnMadeAnewWhenBack) {
    std::vector<Keyboard> made;
    made.reserve(8);
    std::vector<int> released;
    SeatDevice<Keyboard> keyboard;
    auto follow = [&](bool offered) {
        return keyboard.follow(
            offered,
            [&] {
                made.push_back({static_cast<int>(made.size()) + 1});
                return &made.back();
            },
            [&](Keyboard* k) { released.push_back(k->id); });
    };
    EXPECT_EQ(follow(false), nullptr) << "no keyboard on the seat";
    Keyboard* first = follow(true);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->id, 1);
    EXPECT_EQ(follow(true), nullptr) << "the capabilities told again (another device changed)";
    EXPECT_EQ(keyboard.get(), first);
    EXPECT_EQ(follow(false), nullptr) << "the keyboard unplugged";
    EXPECT_EQ(released, std::vector<int>{1});
    EXPECT_EQ(keyboard.get(), nullptr);
    Keyboard* second = follow(true);
    ASSERT_NE(second, nullptr) << "plugged in again: a new object, the old one hears nothing";
    EXPECT_EQ(second->id, 2);
    EXPECT_EQ(keyboard.take(), second);
    EXPECT_EQ(keyboard.get(), nullptr);
    EXPECT_EQ(released, std::vector<int>{1}) << "taken at the end, not released by the helper";
}

}  // namespace
}  // namespace tw::qt
