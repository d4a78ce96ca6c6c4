/*
 * Runs page scripts against a host object exposed on the window and checks both directions of its
 * traffic. Page calls that send messages or open context menus arrive at a recording client, and
 * the client's answers, given through the menu provider, run the handlers in the page's
 * embedderHostEvents. Effects on the embedder side are read from the client's fields, effects on
 * the page side from the script's heard array. Disconnecting the host cuts both directions, which
 * the tests check from each end.
 */
#include "engine/frame/input/script_embedder_host.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/dom/nodes/test/dom_test_support.h"
#include "engine/frame/page/frame_html_hooks.h"
#include "engine/frame/test/frame_test_fixture.h"
#include "engine/heap/gc_root_handle.h"
#include "engine/heap/ref_string_utf8.h"

namespace engine {
namespace {

// The length is passed explicitly, so lone surrogates go through as they are and an empty text
// becomes a string of length 0.
RefString Text16(const std::u16string& text) {
  return MakeRefString16(text.data(), static_cast<uint32_t>(text.size()));
}

// The embedder: what it is sent and the menus it is asked to show.
class RecordingEmbedder final : public ScriptEmbedderClient {
 public:
  void SendMessageToEmbedder(const RefString& message) override { messages.push_back(message); }
  void ShowContextMenu(InProcessFrame* frame, float x, float y,
                       ContextMenuProvider* provider) override {
    shown_frame = frame;
    shown_at = {x, y};
    shown = provider;
  }

  // Kept in order of arrival, so tests can check messages by index.
  std::vector<RefString> messages;
  InProcessFrame* shown_frame = nullptr;
  std::pair<float, float> shown_at;
  // Not owned and not reset between menus: it names the last provider shown, and stays null as
  // long as no menu was asked for.
  ContextMenuProvider* shown = nullptr;
};

// The page records what the embedder's answers run.
constexpr char kPageEvents[] =
    "var heard = [];"
    "var embedderHostEvents = {"
    "  contextMenuItemSelected(id) { heard.push('selected ' + id) },"
    "  contextMenuCleared() { heard.push('cleared') } };";

class ScriptEmbedderHostTest : public FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    InstallFrameHtmlHooks();
    frame_ = NewFrame("https", "a.example");
    host_ = ScriptEmbedderHost::Create(frame_, &embedder_);
    v8::Local<v8::Context> context = MainContextOf(frame_);
    v8::Context::Scope scope(context);
    // A fatal failure here also keeps the test body from running, so no test meets a window
    // without embedderHost.
    ASSERT_TRUE(host_.Get()->ExposeOnWindow(context, "embedderHost"));
    RunInFrame(frame_, kPageEvents);
  }
  void TearDown() override {
    // The host is disconnected from the client and its root handle emptied before the base fixture
    // tears down; the hooks stay installed until that is done.
    host_.Get()->Disconnect();
    host_ = GcRootHandle<ScriptEmbedderHost>();
    FrameTest::TearDown();
    UninstallFrameHtmlHooks();
  }

  // `items` is spliced in as script source. The trailing 'shown' turns a throwing call into a
  // mismatch. The cast is unchecked and relies on the host handing over a
  // ScriptContextMenuProvider; a null provider stays null, so callers assert on it.
  ScriptContextMenuProvider* ShowMenu(const char* items) {
    EXPECT_EQ(RunInFrame(frame_, std::string("embedderHost.showContextMenuAtPoint(10, 20, ") +
                                     items + "); 'shown'"),
              "shown");
    return static_cast<ScriptContextMenuProvider*>(embedder_.shown);
  }
  // Entries are joined with commas, so an empty string means that no handler ran.
  std::string Heard() { return RunInFrame(frame_, "heard.join(); "); }

  // Declared before host_, which holds its address, so the client is destroyed after the handle.
  RecordingEmbedder embedder_;
  InProcessFrame* frame_ = nullptr;
  GcRootHandle<ScriptEmbedderHost> host_;
};

// The boundary is 0xD800: U+D7FF stays, U+FFFF is escaped. U+1F600 is the two units D83D and DE00,
// each written as six characters, so the four units of "a\U0001F600b" become 1 + 6 + 6 + 1 = 14.
TEST_F(ScriptEmbedderHostTest, OnlyCodeUnitsFromTheSurrogatesUpAreEscaped) {
  struct Case {
    std::u16string text;
    std::u16string escaped;
  } cases[] = {
      {u"", u""},
      {u"plain text", u"plain text"},
      {u"caf\u00e9 \u20ac \ud7ff", u"caf\u00e9 \u20ac \ud7ff"},
      {u"a\U0001F600b", u"a\\uD83D\\uDE00b"},
      // Lone surrogates: written by value, as no literal may hold them.
      {std::u16string(1, char16_t{0xD800}), u"\\uD800"},
      {u"\uffff", u"\\uFFFF"},
      {u"\u20ac" + std::u16string(1, char16_t{0xDFFF}), u"\u20ac\\uDFFF"},
  };
  for (const Case& c : cases) {
    // The trace shows the expected text, which holds no surrogates and so has a UTF-8 form even
    // where the input has none.
    SCOPED_TRACE(RefStringToUtf8(Text16(c.escaped)));
    RefString escaped = EscapeHighCodeUnits(Text16(c.text));
    std::u16string units;
    for (uint32_t i = 0; i < escaped.Length(); ++i) units.push_back(escaped[i]);
    EXPECT_EQ(units, c.escaped);
  }
  // Text without such units comes back as the same record; escaped text stays 8-bit while every
  // other unit fits.
  RefString wide = Text16(u"\u0100 wide");
  // U+0100 does not fit in 8 bits but needs no escape; comparing records rather than contents
  // shows that no copy was made.
  EXPECT_EQ(EscapeHighCodeUnits(wide).record(), wide.record());
  EXPECT_TRUE(EscapeHighCodeUnits(Text16(u"x\U0001F600")).Is8Bit());
}

TEST_F(ScriptEmbedderHostTest, MessagesReachTheEmbedderEscaped) {
  RunInFrame(frame_,
             "embedderHost.sendMessageToEmbedder('{\"a\":1}');"
             "embedderHost.sendMessageToEmbedder('smile \\ud83d\\ude00')");
  ASSERT_EQ(embedder_.messages.size(), 2u);
  EXPECT_EQ(Utf8(embedder_.messages[0]), "{\"a\":1}");
  EXPECT_EQ(Utf8(embedder_.messages[1]), "smile \\uD83D\\uDE00");
  // Without a client nothing is sent.
  host_.Get()->Disconnect();
  RunInFrame(frame_, "embedderHost.sendMessageToEmbedder('late')");
  EXPECT_EQ(embedder_.messages.size(), 2u);
}

TEST_F(ScriptEmbedderHostTest, AChosenItemRunsItsScriptIdAndAClosedMenuClears) {
  // Must be set before the menu is shown: the point (10, 20) reaches the embedder multiplied by
  // 1.5, as (15, 30).
  frame_->set_page_zoom_factor(1.5f);
  ScriptContextMenuProvider* menu = ShowMenu(
      "[{type: 'action', id: 3, label: 'Three'}, {type: 'separator'},"
      " {type: 'subMenu', label: 'More', subItems: [{type: 'action', id: 4, label: 'Four'}]}]");
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(embedder_.shown_frame, frame_);
  EXPECT_EQ(embedder_.shown_at, (std::pair<float, float>{15, 30}));
  EXPECT_EQ(host_.Get()->current_menu(), menu);
  BufferVector<ContextMenuItem> items;
  menu->PopulateContextMenu(&items);
  ASSERT_EQ(items.size(), 3u);
  // Action ids are the script's ids plus 5000, so 3 becomes 5003. The separator counts as an item,
  // which puts the submenu at index 2.
  EXPECT_EQ(items[0].action_id, 5003);
  EXPECT_EQ(Utf8(items[0].title), "Three");
  ASSERT_EQ(items[2].sub_items.size(), 1u);
  EXPECT_EQ(items[2].sub_items[0].action_id, 5004);

  menu->ContextMenuItemSelected(items[0]);
  ContextMenuItem low;
  // An item built by hand shows that the id is mapped back by subtraction alone: 4998 - 5000 = -2
  // reaches the script.
  low.action_id = 4998;
  menu->ContextMenuItemSelected(low);
  menu->ContextMenuCleared();
  EXPECT_EQ(Heard(), "selected 3,selected -2,cleared");
  EXPECT_EQ(host_.Get()->current_menu(), nullptr);
  EXPECT_TRUE(menu->items().empty());
  // A late selection after the menu closed runs nothing, nor does a second close.
  menu->ContextMenuItemSelected(items[0]);
  // The provider's own items are gone by now, but `items` is the test's separate list, so items[0]
  // can still be handed in.
  menu->ContextMenuCleared();
  EXPECT_EQ(Heard(), "selected 3,selected -2,cleared");
}

TEST_F(ScriptEmbedderHostTest, ADisconnectedOrSuppressedHostRunsNothing) {
  ScriptContextMenuProvider* menu = ShowMenu("[{type: 'action', id: 1, label: 'One'}]");
  ASSERT_NE(menu, nullptr);
  BufferVector<ContextMenuItem> items;
  menu->PopulateContextMenu(&items);
  SetEmbedderScriptsSuppressed(true);
  menu->ContextMenuItemSelected(items[0]);
  // Lifted before the disconnect, so the silence checked after it cannot come from this flag.
  SetEmbedderScriptsSuppressed(false);
  EXPECT_EQ(Heard(), "");
  host_.Get()->Disconnect();
  // The provider outlives the connection here, with its link to the host cleared; calls on it then
  // have nothing to run.
  EXPECT_EQ(menu->host(), nullptr);
  menu->ContextMenuItemSelected(items[0]);
  menu->ContextMenuCleared();
  EXPECT_EQ(Heard(), "");
}

// The id 2147483647 is a valid int32 by itself but leaves no room for the added 5000, hence
// RangeError instead of TypeError. The object with a length is refused because it is no array.
TEST_F(ScriptEmbedderHostTest, BadArgumentsThrowAndReachNoEmbedder) {
  struct Case {
    const char* call;
    const char* thrown;
  } cases[] = {
      {"embedderHost.showContextMenuAtPoint(1, 2)", "TypeError"},
      {"embedderHost.showContextMenuAtPoint(NaN, 2, [])", "TypeError"},
      {"embedderHost.showContextMenuAtPoint(1, Infinity, [])", "TypeError"},
      {"embedderHost.showContextMenuAtPoint(1, 2, {length: 1})", "TypeError"},
      {"embedderHost.showContextMenuAtPoint(1, 2, [{type: 'action', id: 2147483647, label: "
       "'big'}])",
       "RangeError"},
      {"embedderHost.showContextMenuAtPoint.call({}, 1, 2, [])", "TypeError"},
      {"embedderHost.sendMessageToEmbedder()", "TypeError"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.call);
    // The script yields 'returned' when nothing is thrown, so a call that wrongly succeeds fails
    // the comparison.
    EXPECT_EQ(
        RunInFrame(frame_, std::string("try { ") + c.call + "; 'returned' } catch (e) { e.name }"),
        c.thrown);
  }
  EXPECT_EQ(embedder_.shown, nullptr);
  EXPECT_TRUE(embedder_.messages.empty());
}

}  // namespace
}  // namespace engine
