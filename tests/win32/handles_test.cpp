// The handle owners: each releases what it holds exactly once, hands it on when moved or
// released, and the scoped pairs undo themselves (the old object back in its DC, the
// clipboard closed again).
#include "platform/win32/handles.h"

#include <gtest/gtest.h>

#include "clipboard_holder.h"

namespace tw_win32::test {
namespace {

bool gdiObjectAlive(HGDIOBJ h) { return ::GetObjectType(h) != 0; }

TEST(Owned, ReleasesItsObjectWhenItGoes) {
    HBRUSH raw = ::CreateSolidBrush(RGB(1, 2, 3));
    ASSERT_TRUE(gdiObjectAlive(raw));
    {
        const Brush brush(raw);
        EXPECT_EQ(brush.get(), raw);
        EXPECT_TRUE(brush);
    }
    EXPECT_FALSE(gdiObjectAlive(raw));
}

TEST(Owned, ResetReleasesTheOldObjectAndKeepsTheNew) {
    HBRUSH first = ::CreateSolidBrush(RGB(1, 2, 3));
    HBRUSH second = ::CreateSolidBrush(RGB(4, 5, 6));
    Brush brush(first);
    brush.reset(second);
    EXPECT_FALSE(gdiObjectAlive(first));
    EXPECT_TRUE(gdiObjectAlive(second));
    brush.reset(second);  // the same handle again: still held, not released
    EXPECT_TRUE(gdiObjectAlive(second));
    brush.reset();
    EXPECT_FALSE(gdiObjectAlive(second));
    EXPECT_FALSE(brush);
}

TEST(Owned, MovingHandsTheObjectOnAndReleasesOnce) {
    HBRUSH raw = ::CreateSolidBrush(RGB(1, 2, 3));
    HBRUSH other = ::CreateSolidBrush(RGB(7, 8, 9));
    Brush a(raw);
    Brush b(std::move(a));
    EXPECT_EQ(a.get(), nullptr);
    EXPECT_EQ(b.get(), raw);
    Brush c(other);
    c = std::move(b);  // c's own brush goes, raw stays with c
    EXPECT_FALSE(gdiObjectAlive(other));
    EXPECT_TRUE(gdiObjectAlive(raw));
    EXPECT_EQ(b.get(), nullptr);
    c.reset();
    EXPECT_FALSE(gdiObjectAlive(raw));
}

TEST(Owned, ReleaseGivesTheObjectUpWithoutDeletingIt) {
    HBRUSH raw = ::CreateSolidBrush(RGB(1, 2, 3));
    {
        Brush brush(raw);
        EXPECT_EQ(brush.release(), raw);
        EXPECT_FALSE(brush);
    }
    EXPECT_TRUE(gdiObjectAlive(raw));
    ::DeleteObject(raw);
}

TEST(Owned, MenuGoesWithItsSubMenus) {
    HMENU sub = ::CreatePopupMenu();
    HMENU top = ::CreatePopupMenu();
    ASSERT_TRUE(::AppendMenuW(top, MF_POPUP | MF_STRING, reinterpret_cast<UINT_PTR>(sub), L"sub"));
    { const Menu menu(top); }
    EXPECT_FALSE(::IsMenu(top));
    EXPECT_FALSE(::IsMenu(sub));
}

TEST(Owned, KernelObjectClosesItsHandle) {
    // A named mutex exists while a handle to it is open: the last close ends it.
    const wchar_t* name = L"Local\\tarnwell-handles-test";
    auto exists = [&] {
        const KernelObject opened(::OpenMutexW(SYNCHRONIZE, FALSE, name));
        return static_cast<bool>(opened);
    };
    {
        const KernelObject mutex(::CreateMutexW(nullptr, FALSE, name));
        ASSERT_TRUE(mutex);
        EXPECT_TRUE(exists());
    }
    EXPECT_FALSE(exists());
}

TEST(Selection, PutsTheOldObjectBack) {
    const MemoryDc dc(::CreateCompatibleDC(nullptr));
    ASSERT_TRUE(dc);
    const HGDIOBJ original = ::GetCurrentObject(dc.get(), OBJ_BITMAP);
    // The backend keeps no bitmap of its own: the test owns one with the GDI wrapper.
    const Owned<HBITMAP, &deleteGdiObject> bitmap(::CreateCompatibleBitmap(dc.get(), 4, 4));
    {
        const Selection selected(dc.get(), bitmap.get());
        EXPECT_EQ(selected.previous(), original);
        EXPECT_EQ(::GetCurrentObject(dc.get(), OBJ_BITMAP), bitmap.get());
    }
    EXPECT_EQ(::GetCurrentObject(dc.get(), OBJ_BITMAP), original);
}

TEST(Selection, OfNothingChangesNothing) {
    const MemoryDc dc(::CreateCompatibleDC(nullptr));
    const HGDIOBJ original = ::GetCurrentObject(dc.get(), OBJ_FONT);
    {
        const Selection none(dc.get(), nullptr);
        EXPECT_EQ(none.previous(), nullptr);
    }
    EXPECT_EQ(::GetCurrentObject(dc.get(), OBJ_FONT), original);
}

TEST(WindowDc, ReleasesTheScreensDc) {
    HDC seen = nullptr;
    {
        const WindowDc screen(nullptr);
        seen = screen.get();
        ASSERT_NE(seen, nullptr);
        EXPECT_GT(::GetDeviceCaps(seen, LOGPIXELSX), 0);
    }
    // A released DC is no longer the screen's: asking it fails.
    EXPECT_EQ(::GetDeviceCaps(seen, LOGPIXELSX), 0);
}

TEST(Clipboard, OpensAndClosesAgain) {
    {
        const Clipboard clipboard(nullptr, 1, 0);
        EXPECT_TRUE(clipboard.opened());
        EXPECT_EQ(::GetOpenClipboardWindow(), nullptr);  // opened for no window
    }
    // Closed again: another thread can open it at once.
    const ClipboardHolder other;
    EXPECT_TRUE(other.opened());
}

TEST(Clipboard, GivesUpWhileAnotherHoldsIt) {
    {
        const ClipboardHolder other;
        ASSERT_TRUE(other.opened());
        const DWORD start = ::GetTickCount();
        const Clipboard clipboard(nullptr, 4, 20);
        EXPECT_FALSE(clipboard.opened());
        EXPECT_GE(::GetTickCount() - start, 50u);  // three pauses between four tries
    }
    const Clipboard clipboard(nullptr, 1, 0);
    EXPECT_TRUE(clipboard.opened());
}

}  // namespace
}  // namespace tw_win32::test
