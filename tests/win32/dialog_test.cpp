// The alarm dialog on Windows: its layout in pixels, its window, and its controls bound to the
// alarm table (edits reach the fields as typed, the core's changes reach the controls, the
// buttons and the close box reach the core).
#include "platform/win32/alarmdialog.h"

#include <gtest/gtest.h>

#include <string>

#include "fake_events.h"
#include "platform/win32/text.h"

namespace tw_win32::test {
namespace {

// Finds a control by name. The result refers into the caller's vector, so with a temporary it is
// good only within the same expression. An unknown name fails the test but still returns the first
// entry, which needs a vector that is not empty.
const PlacedControl& placed(const std::vector<PlacedControl>& all, const std::string& name) {
    for (const PlacedControl& p : all)
        if (name == p.control->name) return p;
    ADD_FAILURE() << "no control " << name;
    return all.front();
}

// Takes a width and height where RECT holds edges: 8, 88, 201, 57 stands for right 209 and bottom
// 145.
void expectRect(const RECT& r, LONG left, LONG top, LONG width, LONG height) {
    EXPECT_EQ(r.left, left);
    EXPECT_EQ(r.top, top);
    EXPECT_EQ(r.right - r.left, width);
    EXPECT_EQ(r.bottom - r.top, height);
}

TEST(AlarmDialogLayout, PixelsAtFifteenTwipsToThePixel) {
    const SIZE client = alarmDialogClientSize(15, 15);
    EXPECT_EQ(client.cx, 218);
    EXPECT_EQ(client.cy, 338);
    const auto all = layoutAlarmDialog(15, 15);
    // Fatal, since placed() falls back on the first entry and an empty vector has none.
    ASSERT_EQ(all.size(), 24u);
    // Controls inside a frame are placed from the frame's corner: Timer 2 at (120, 1320).
    expectRect(placed(all, "Frame1(1)").rect, 8, 88, 201, 57);
    // Frame corner (8, 88) plus an offset of (8, 16) inside the frame gives (16, 104).
    expectRect(placed(all, "Check1(1)").rect, 16, 104, 49, 25);
    expectRect(placed(all, "Text1(1)").rect, 88, 104, 41, 25);
    expectRect(placed(all, "Label1").rect, 136, 112, 25, 25);
    expectRect(placed(all, "Text2(3)").rect, 152, 232, 41, 25);
    expectRect(placed(all, "Command1").rect, 56, 304, 73, 25);
    expectRect(placed(all, "Command2").rect, 136, 304, 73, 25);
    expectRect(placed(all, "Label4").rect, 96, 8, 92, 12);
}

// The position in the vector must equal the tab index. Cancel has 0, the check, hour and minute of
// four slots take 1 to 12, and so Command1 comes at 13.
TEST(AlarmDialogLayout, InTabIndexOrderCancelFirst) {
    const auto all = layoutAlarmDialog(15, 15);
    for (size_t i = 0; i < all.size(); ++i) EXPECT_EQ(all[i].control->tabIndex, static_cast<int>(i));
    EXPECT_STREQ(all[0].control->name, "Command2");
    EXPECT_STREQ(all[1].control->name, "Check1(0)");
    EXPECT_STREQ(all[13].control->name, "Command1");
}

TEST(AlarmDialogLayout, FollowsTheScreensScale) {
    // 120 dots per inch: 12 twips to the pixel.
    const SIZE client = alarmDialogClientSize(12, 12);
    // The width of 218 pixels at 15 twips is 3270 twips, and 3270 / 12 = 272.5. Rounding halves
    // upward would give 273 here.
    EXPECT_EQ(client.cx, 272);  // 272.5, the half to the even neighbour
    EXPECT_EQ(client.cy, 422);  // 422.5
    expectRect(placed(layoutAlarmDialog(12, 12), "Check1(1)").rect, 20, 130, 61, 31);
}

// Reads at most 255 characters, the buffer's last place being the terminator; a longer text comes
// back cut.
std::string text(HWND hwnd) {
    wchar_t buf[256] = {};
    ::GetWindowTextW(hwnd, buf, 256);
    return narrow(buf);
}

LRESULT checkState(HWND box) { return ::SendMessageW(box, BM_GETCHECK, 0, 0); }

// Gives each test a hidden owner window and a dialog bound to fields and events. The dialog writes
// into fields while it lives, so both are declared before it and are destroyed after it.
struct DialogFixture : ::testing::Test {
    void SetUp() override {
        fields.check = {0, 1, 2, 0};
        // The hours differ in all four slots, so a control bound to the wrong slot shows up.
        fields.hour = {"0", "7", "12", "15"};
        fields.minute = {"0", "30", "0", "5"};
        owner = ::CreateWindowExW(WS_EX_TOOLWINDOW, L"STATIC", L"owner", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                  nullptr, nullptr);
        ASSERT_NE(owner, nullptr);
        // A fatal failure here skips the test's body, though TearDown still runs.
        ASSERT_TRUE(dialog.create(::GetModuleHandleW(nullptr), owner, fields, events, 15, 15));
    }
    void TearDown() override {
        // The dialog goes first, because destroying the owner would take its owned window along. A
        // test that has already destroyed the dialog may still pass through here.
        dialog.destroy();
        ::DestroyWindow(owner);
    }

    tw::AlarmFields fields;
    RecordedEvents events;
    HWND owner = nullptr;
    AlarmDialogView dialog;
};

TEST_F(DialogFixture, CreatedHiddenOwnedWithItsCaptionAndClientSize) {
    const HWND d = dialog.hwnd();
    EXPECT_FALSE(::IsWindowVisible(d));
    EXPECT_EQ(::GetWindow(d, GW_OWNER), owner);
    EXPECT_EQ(text(d), "Timer Setting");
    RECT client{};
    ::GetClientRect(d, &client);
    // A client rectangle starts at (0, 0), so right and bottom are the width and height.
    EXPECT_EQ(client.right, 218);
    EXPECT_EQ(client.bottom, 338);
    const auto style = static_cast<DWORD>(::GetWindowLongPtrW(d, GWL_STYLE));
    EXPECT_NE(style & WS_SYSMENU, 0u);  // the close box
    EXPECT_EQ(style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_THICKFRAME), 0u);
}

TEST_F(DialogFixture, ControlsShowTheFields) {
    EXPECT_EQ(checkState(dialog.control(Role::check, 0)), BST_UNCHECKED);
    EXPECT_EQ(checkState(dialog.control(Role::check, 1)), BST_CHECKED);
    EXPECT_EQ(checkState(dialog.control(Role::check, 2)), BST_INDETERMINATE);  // value 2: dimmed
    EXPECT_EQ(text(dialog.control(Role::hour, 1)), "7");
    EXPECT_EQ(text(dialog.control(Role::minute, 3)), "5");
    EXPECT_EQ(text(dialog.control(Role::ok)), "OK");
    EXPECT_EQ(text(dialog.control(Role::cancel)), "cancel");
    // Neither button is the dialog's default.
    for (Role r : {Role::ok, Role::cancel}) {
        const auto style = static_cast<DWORD>(::GetWindowLongPtrW(dialog.control(r), GWL_STYLE));
        // The mask leaves only the button's type, so other style bits do not matter; a default
        // button would have BS_DEFPUSHBUTTON here.
        EXPECT_EQ(style & BS_TYPEMASK, static_cast<DWORD>(BS_PUSHBUTTON));
    }
}

TEST_F(DialogFixture, EditsReachTheFieldsAsTyped) {
    ::SetWindowTextW(dialog.control(Role::hour, 2), L" 07x");
    ::SetWindowTextW(dialog.control(Role::minute, 0), L"");
    // No message loop runs in between, so the edit must reach the field before SetWindowTextW
    // returns. The leading space and the letter stay: nothing is trimmed or parsed.
    EXPECT_EQ(fields.hour[2], " 07x");
    EXPECT_EQ(fields.minute[0], "");
    EXPECT_EQ(fields.hour[1], "7");  // the others unchanged
}

TEST_F(DialogFixture, TextBoxesTakeAnyLength) {
    const std::wstring longText(40000, L'9');
    ::SetWindowTextW(dialog.control(Role::hour, 0), longText.c_str());
    // Checked in the field, as text() would cut the string at 255 characters.
    EXPECT_EQ(fields.hour[0].size(), 40000u);
}

// BM_CLICK acts as a press and release of the mouse. The three starting values cover every change:
// 0 to 1, 1 to 0, and 2 to 1.
TEST_F(DialogFixture, ClickingACheckBoxMarksOrClearsIt) {
    ::SendMessageW(dialog.control(Role::check, 0), BM_CLICK, 0, 0);
    EXPECT_EQ(fields.check[0], 1);
    EXPECT_EQ(checkState(dialog.control(Role::check, 0)), BST_CHECKED);
    ::SendMessageW(dialog.control(Role::check, 1), BM_CLICK, 0, 0);
    EXPECT_EQ(fields.check[1], 0);
    EXPECT_EQ(checkState(dialog.control(Role::check, 1)), BST_UNCHECKED);
    ::SendMessageW(dialog.control(Role::check, 2), BM_CLICK, 0, 0);  // dimmed, as an automatic box: marked
    EXPECT_EQ(fields.check[2], 1);
}

TEST_F(DialogFixture, ReloadShowsTheCoresChangesWithoutReportingThem) {
    fields.check[0] = 1;
    fields.hour[0] = "9";
    fields.minute[3] = "45";
    dialog.reload();
    EXPECT_EQ(checkState(dialog.control(Role::check, 0)), BST_CHECKED);
    EXPECT_EQ(text(dialog.control(Role::hour, 0)), "9");
    EXPECT_EQ(text(dialog.control(Role::minute, 3)), "45");
    // Setting a control from the program can raise the same notifications as a user's edit; none
    // of them may come out as an event.
    EXPECT_TRUE(events.lines.empty());
}

TEST_F(DialogFixture, ButtonsAndCloseBoxReachTheCore) {
    ::SendMessageW(dialog.control(Role::ok), BM_CLICK, 0, 0);
    ::SendMessageW(dialog.control(Role::cancel), BM_CLICK, 0, 0);
    ::SendMessageW(dialog.hwnd(), WM_CLOSE, 0, 0);
    // SendMessageW returns only after the message is handled, so the three lines are complete and
    // in order here.
    EXPECT_EQ(events.lines, (std::vector<std::string>{"Command1_Click", "Command2_Click", "F3_CloseBox"}));
    EXPECT_NE(dialog.hwnd(), nullptr);  // the core decides: closing is not destroying
}

// Builds the expected order by role and slot, then asks Windows for the successor of each control.
// The modulo closes the ring: after OK comes cancel again.
TEST_F(DialogFixture, TabFollowsTheTabIndex) {
    const HWND d = dialog.hwnd();
    std::vector<HWND> order{dialog.control(Role::cancel)};
    for (size_t i = 0; i < tw::kAlarmSlots; ++i)
        for (Role r : {Role::check, Role::hour, Role::minute}) order.push_back(dialog.control(r, i));
    order.push_back(dialog.control(Role::ok));
    for (size_t i = 0; i < order.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(::GetNextDlgTabItem(d, order[i], FALSE), order[(i + 1) % order.size()]);
    }
}

// The same IDOK command is sent twice and only the focus differs. From an hour box it does
// nothing; with cancel focused it clicks cancel, in spite of the OK identifier.
TEST_F(DialogFixture, EnterClicksOnlyAFocusedButton) {
    dialog.show();
    ::SetFocus(dialog.control(Role::hour, 0));
    ::SendMessageW(dialog.hwnd(), WM_COMMAND, IDOK, 0);  // what Enter sends
    EXPECT_TRUE(events.lines.empty());
    ::SetFocus(dialog.control(Role::cancel));
    ::SendMessageW(dialog.hwnd(), WM_COMMAND, IDOK, 0);
    EXPECT_EQ(events.lines, std::vector<std::string>{"Command2_Click"});
}

TEST_F(DialogFixture, ShowAndHide) {
    dialog.show();
    // The owner was created without WS_VISIBLE, so the dialog shows even while its owner is
    // hidden.
    EXPECT_TRUE(::IsWindowVisible(dialog.hwnd()));
    dialog.hide();
    EXPECT_FALSE(::IsWindowVisible(dialog.hwnd()));
    // Hiding the owner leaves an owned window as it is.
    dialog.show();
    ::ShowWindow(owner, SW_SHOWNA);
    ::ShowWindow(owner, SW_HIDE);
    EXPECT_TRUE(::IsWindowVisible(dialog.hwnd()));
}

TEST_F(DialogFixture, DestroyForgetsTheWindowAndMayCreateAgain) {
    const HWND old = dialog.hwnd();
    dialog.destroy();
    EXPECT_FALSE(::IsWindow(old));
    EXPECT_EQ(dialog.hwnd(), nullptr);
    // The control handles must be cleared along with the window, or callers would be left with
    // dead ones.
    EXPECT_EQ(dialog.control(Role::ok), nullptr);
    dialog.destroy();  // nothing left to destroy
    fields.hour[0] = "3";
    ASSERT_TRUE(dialog.create(::GetModuleHandleW(nullptr), owner, fields, events, 15, 15));
    // The new window starts from the fields as they are now, not as they were at the first
    // creation.
    EXPECT_EQ(text(dialog.control(Role::hour, 0)), "3");
}

// Windows destroys an owned window with its owner, without a call to destroy(), so the view has to
// drop its handle on its own.
TEST_F(DialogFixture, DestroyedWithItsOwner) {
    const HWND old = dialog.hwnd();
    ::DestroyWindow(owner);
    // Cleared so that TearDown does not pass on a handle that is already destroyed.
    owner = nullptr;
    EXPECT_FALSE(::IsWindow(old));
    EXPECT_EQ(dialog.hwnd(), nullptr);
}

}  // namespace
}  // namespace tw_win32::test
