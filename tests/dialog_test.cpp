// The alarm dialog's layout table, which every backend's view builds from: where it could lie
// (a tab index twice or missing, a control outside its container, a slot short of a control),
// the views would carry the fault to the screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "platform/convert.h"
#include "platform/dialog.h"

namespace tw::test {
namespace {

// After sorting, each index must equal its position, so a double or a gap shows at the first place
// it shifts: 0, 1, 1, 3 fails at position 2.
TEST(AlarmDialogTable, TabIndexesAreUniqueAndComplete) {
    std::vector<int> indexes;
    for (const DialogControl& c : kAlarmDialogControls) indexes.push_back(c.tabIndex);
    std::sort(indexes.begin(), indexes.end());
    for (size_t i = 0; i < indexes.size(); ++i) EXPECT_EQ(indexes[i], static_cast<int>(i)) << "0..23, each once";
}

// Compares names in tab order, so swapping two controls' tab indexes fails here even though the
// set of indexes stays complete.
TEST(AlarmDialogTable, FocusGoesFromCancelThroughEachSlotToOk) {
    std::vector<const DialogControl*> focus;
    for (const DialogControl& c : kAlarmDialogControls)
        if (c.takesFocus()) focus.push_back(&c);
    // Sorts pointers into the table, which itself stays in its own order. The order is definite
    // only because no two tab indexes are equal.
    std::sort(focus.begin(), focus.end(), [](auto* a, auto* b) { return a->tabIndex < b->tabIndex; });
    std::vector<std::string> expected{"Command2"};
    for (size_t i = 0; i < kAlarmSlots; ++i)
        for (const char* array : {"Check1", "Text1", "Text2"}) {
            // Control names carry their slot as an array index, so slot 0 gives Check1(0),
            // Text1(0), Text2(0).
            std::string name = array;
            name += '(';
            name += std::to_string(i);
            name += ')';
            expected.push_back(name);
        }
    expected.push_back("Command1");
    std::vector<std::string> names;
    for (const DialogControl* c : focus) names.push_back(c->name);
    EXPECT_EQ(names, expected);
    EXPECT_EQ(focus.front()->tabIndex, 0) << "the first shown focus is on cancel";
}

// Positions are relative to the container, so each control is measured against its frame's size,
// or the dialog's when it has no frame.
TEST(AlarmDialogTable, EveryControlLiesInsideItsContainer) {
    std::set<std::string> names;
    for (const DialogControl& c : kAlarmDialogControls) {
        SCOPED_TRACE(c.name);
        // insert reports false in second when the name is already in the set.
        EXPECT_TRUE(names.insert(c.name).second) << "names are unique";
        int width = kAlarmDialogWidthTwips, height = kAlarmDialogHeightTwips;
        // A frame of -1 means the control lies directly in the dialog; otherwise it is the number
        // that alarmDialogFrame looks up.
        if (c.frame >= 0) {
            // The null check has to be an ASSERT, since the lines after it read through f.
            const DialogControl* f = alarmDialogFrame(c.frame);
            ASSERT_NE(f, nullptr) << "its frame exists";
            EXPECT_EQ(f->frame, -1) << "frames lie in the dialog itself";
            // Both pointers point into the same table, so the differences are table positions.
            // With frames first, one pass in table order meets each container before its contents.
            EXPECT_LT(f - kAlarmDialogControls.data(), &c - kAlarmDialogControls.data()) << "the frame comes first";
            width = f->width;
            height = f->height;
        }
        EXPECT_GE(c.left, 0);
        EXPECT_GE(c.top, 0);
        EXPECT_GT(c.width, 0);
        EXPECT_GT(c.height, 0);
        EXPECT_LE(c.left + c.width, width);
        EXPECT_LE(c.top + c.height, height);
    }
}

// Looks each control up by role and slot, not by table position, so entries can move as long as
// each slot keeps one of each.
TEST(AlarmDialogTable, EverySlotHasItsFrameBoxHourAndMinuteAndTheCommandsOneEach) {
    for (size_t i = 0; i < kAlarmSlots; ++i) {
        SCOPED_TRACE(i);
        const DialogControl* frame = alarmDialogFrame(static_cast<int>(i));
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(frame->caption, "Timer " + std::to_string(i + 1));
        // In twips from the dialog's top: slot 0 at 360, slot 1 at 1320, slot 2 at 2280.
        EXPECT_EQ(frame->top, 360 + 960 * static_cast<int>(i)) << "the frames stand 960 twips apart";
        for (Role role : {Role::check, Role::hour, Role::minute}) {
            int n = 0;
            for (const DialogControl& c : kAlarmDialogControls)
                if (c.role == role && c.slot == static_cast<int>(i)) {
                    // Counting instead of stopping at the first match also catches a second
                    // control with the same role and slot.
                    ++n;
                    EXPECT_EQ(c.frame, static_cast<int>(i)) << c.name << " lies in its slot's frame";
                    EXPECT_EQ(c.kind, role == Role::check ? ControlKind::checkBox : ControlKind::textBox) << c.name;
                }
            EXPECT_EQ(n, 1) << static_cast<int>(role);
        }
    }
    // Role and kind are tested together, so a command that is not a button counts as missing.
    for (Role role : {Role::ok, Role::cancel})
        EXPECT_EQ(
            std::count_if(kAlarmDialogControls.begin(), kAlarmDialogControls.end(),
                          [&](const DialogControl& c) { return c.role == role && c.kind == ControlKind::button; }),
            1);
    // Slots count from 0, so kAlarmSlots is the first number past the end, and the lookup must
    // answer null for it.
    EXPECT_EQ(alarmDialogFrame(static_cast<int>(kAlarmSlots)), nullptr);
}

// Twips are 1440 to the inch, so perPixel is 15 at 96 dots per inch and 12 at 120. The halves go
// both ways on purpose: 272.5 to 272 rules out rounding up, and 7.5 to 8 rules out cutting off.
TEST(TwipsToPixels, RoundsHalvesToTheEvenNeighbourAtAnyScale) {
    struct Case {
        double twips, perPixel;
        int32_t pixels;
    } cases[] = {
        {3270, 15, 218}, {5070, 15, 338}, {1440, 15, 96},  // the dialog at 96 dots per inch
        {3270, 12, 272},                                   // 272.5 at 120 dots per inch
        {5070, 12, 422},                                   // 422.5
        {375, 12, 31},   {120, 12, 10},                    // 31.25, 10
        {-97.5, 15, -6}, {112.5, 15, 8},                   // a window's place: -6.5, 7.5
    };
    for (const Case& c : cases)
        EXPECT_EQ(twipsToPixels(c.twips, c.perPixel), c.pixels) << c.twips << " / " << c.perPixel;
}

}  // namespace
}  // namespace tw::test
