/*
 * Checks the life of a window: its class, the messages sent while it is made and destroyed, its
 * user data and the thread it belongs to. The window procedure logs messages into the vector that
 * the fixture points `seen` at, and the tests compare that log with the expected order. Both the
 * log pointer and the answer to kWmCreate are per thread, so windows made on a helper thread are
 * not logged and are created normally. Each test has to destroy its windows, since the fixture
 * expects its class to be free at the end.
 */
#include "win/desktop/window.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "win/desktop/message_queue.h"

namespace win {
namespace {

// Records every message the procedure sees, with the user data the window had at that moment.
struct Seen {
  UINT message;
  LONG_PTR user_data;
};
// Set by the fixture on the test's own thread. Other threads find null here and so do not write to
// the vector at the same time.
thread_local std::vector<Seen>* seen = nullptr;
thread_local LRESULT create_result = 0;

LRESULT RecordingProcedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  // Logged before the message is handled, so the entry for kWmCreate still shows the user data
  // from before it is stored below.
  if (seen != nullptr) seen->push_back({message, GetWindowLongPtrW(window, kGwlpUserData)});
  if (message == kWmCreate) {
    auto* create = reinterpret_cast<CREATESTRUCTW*>(lparam);
    SetWindowLongPtrW(window, kGwlpUserData, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    // An answer of -1 makes CreateWindowExW destroy the window and return null; 0 lets creation go
    // on.
    return create_result;
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

class WindowTest : public testing::Test {
 protected:
  void SetUp() override {
    WNDCLASSEXW window_class = {};
    window_class.cbSize = sizeof(window_class);
    window_class.lpfnWndProc = &RecordingProcedure;
    window_class.lpszClassName = u"KilnWindowTestClass";
    atom_ = RegisterClassExW(&window_class);
    ASSERT_NE(atom_, 0);
    seen = &messages_;
    create_result = 0;
  }
  void TearDown() override {
    // The vector is a member of the fixture and ends with it, so the pointer is cleared first.
    seen = nullptr;
    // Unregistering fails while a window of the class lives, so this also catches a test that left
    // one behind.
    EXPECT_TRUE(UnregisterClassW(MakeIntAtom(atom_), nullptr));
  }

  // Makes a message-only window; `param` reaches the procedure as lpCreateParams and ends up as
  // the window's user data.
  HWND Create(void* param) {
    return CreateWindowExW(0, MakeIntAtom(atom_), nullptr, 0, 0, 0, 0, 0, kHwndMessage, nullptr,
                           nullptr, param);
  }

  ATOM atom_ = 0;
  std::vector<Seen> messages_;
};

TEST_F(WindowTest, CreationAndDestructionSendTheirMessagesInOrder) {
  // Just its address matters, as a value that is easy to recognize in the user data.
  int owner = 0;
  HWND window = Create(&owner);
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(IsWindow(window));
  EXPECT_EQ(GetWindowLongPtrW(window, kGwlpUserData), reinterpret_cast<LONG_PTR>(&owner));

  EXPECT_TRUE(DestroyWindow(window));
  const LONG_PTR owner_data = reinterpret_cast<LONG_PTR>(&owner);
  ASSERT_EQ(messages_.size(), 4u);
  // The first message comes before the procedure could store anything.
  EXPECT_EQ(messages_[0].message, kWmNcCreate);
  EXPECT_EQ(messages_[0].user_data, 0);
  EXPECT_EQ(messages_[1].message, kWmCreate);
  EXPECT_EQ(messages_[2].message, kWmDestroy);
  EXPECT_EQ(messages_[2].user_data, owner_data);
  EXPECT_EQ(messages_[3].message, kWmNcDestroy);

  // A destroyed handle is refused everywhere, never dereferenced.
  EXPECT_FALSE(IsWindow(window));
  EXPECT_FALSE(DestroyWindow(window));
  EXPECT_EQ(GetLastError(), kErrorInvalidWindowHandle);
  EXPECT_FALSE(PostMessageW(window, kWmUser, 0, 0));
  EXPECT_EQ(SendMessageW(window, kWmUser, 0, 0), 0);
  EXPECT_EQ(GetLastError(), kErrorInvalidWindowHandle);
  EXPECT_EQ(SetWindowLongPtrW(window, kGwlpUserData, 5), 0);
  EXPECT_EQ(GetWindowThreadProcessId(window, nullptr), 0u);
}

TEST_F(WindowTest, CreateAnsweringMinusOneDestroysTheWindow) {
  create_result = -1;
  EXPECT_EQ(Create(nullptr), nullptr);
  // Both creation messages were sent before the refusal took effect, and the two destruction
  // messages follow, so kWmDestroy is at index 2.
  ASSERT_EQ(messages_.size(), 4u);
  EXPECT_EQ(messages_[2].message, kWmDestroy);
}

TEST_F(WindowTest, ClassesAreFoundByNameWithoutAsciiCaseAndCannotGoWhileWindowsLive) {
  WNDCLASSEXW same_name = {};
  same_name.cbSize = sizeof(same_name);
  same_name.lpfnWndProc = &RecordingProcedure;
  same_name.lpszClassName = u"kilnwindowtestclass";
  EXPECT_EQ(RegisterClassExW(&same_name), 0);
  // The name is now a free one, so the refusal can come from nothing but the wrong structure size.
  same_name.cbSize = 12;
  same_name.lpszClassName = u"Another";
  EXPECT_EQ(RegisterClassExW(&same_name), 0);

  HWND window = CreateWindowExW(0, u"KILNWINDOWTESTCLASS", u"name", 0, 0, 0, 0, 0, nullptr, nullptr,
                                nullptr, nullptr);
  ASSERT_NE(window, nullptr);
  // Refused because a window of the class is alive; once it is destroyed, the same call succeeds
  // in TearDown.
  EXPECT_FALSE(UnregisterClassW(u"KilnWindowTestClass", nullptr));
  EXPECT_EQ(CreateWindowExW(0, u"NoSuchClass", nullptr, 0, 0, 0, 0, 0, nullptr, nullptr, nullptr,
                            nullptr),
            nullptr);
  EXPECT_TRUE(DestroyWindow(window));
}

TEST_F(WindowTest, WindowsBelongToTheirThreadAndEndWithIt) {
  HWND window = nullptr;
  DWORD owner_thread = 0;
  std::thread creator([&] {
    window = Create(nullptr);
    owner_thread = GetWindowThreadProcessId(window, nullptr);
    // Only the owner may destroy it.
  });
  // Joining first makes the values written by the thread readable here and lets its windows end.
  creator.join();
  // The thread has ended, and its windows with it.
  EXPECT_NE(owner_thread, 0u);
  EXPECT_FALSE(IsWindow(window));
  EXPECT_FALSE(PostMessageW(window, kWmUser, 0, 0));
}

TEST_F(WindowTest, OnlyTheOwningThreadDestroysAWindow) {
  HWND window = Create(nullptr);
  // Starts as 1, so the check below passes only if the thread stored a refusal.
  BOOL destroyed_elsewhere = 1;
  std::thread other([&] {
    destroyed_elsewhere = DestroyWindow(window);
    // The last error belongs to the calling thread, so it has to be read here and not after the
    // join.
    EXPECT_EQ(GetLastError(), kErrorAccessDenied);
  });
  other.join();
  EXPECT_FALSE(destroyed_elsewhere);
  // The refused attempt left the window intact, and its owner can still destroy it.
  EXPECT_TRUE(DestroyWindow(window));
}

}  // namespace
}  // namespace win
