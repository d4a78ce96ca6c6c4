// Script window objects with a real engine instance, real page views (their pages in `kiln` page
// processes) and the headless desktop: close requests a listener refuses, the child registry,
// collection of an open window, page-view reuse, the off-screen flag, icons, members after
// close, and a desktop dump of a window with its page.

#include "app/api/window/script_window_object.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/api/binding/argument_conversion.h"
#include "app/api/binding/collection_for_testing.h"
#include "app/api/binding/script_events.h"
#include "app/api/image/app_image.h"
#include "app/api/menu/menu_object.h"
#include "app/api/page/page_preference_record.h"
#include "app/api/page/page_view_object.h"
#include "app/api/page/test/page_process_script_fixture.h"
#include "app/api/partition/partition_context.h"
#include "app/api/session/session_context.h"
#include "app/host/application_switches.h"
#include "app/host/window_list.h"
#include "app/test/host_threads_fixture.h"
#include "app/test/script_engine_fixture.h"
#include "base/files/path_keys.h"
#include "base/files/whole_file_io.h"
#include "base/process/command_line.h"
#include "base/process/memory_exhaustion.h"
#include "base/text/utf_conversion.h"
#include "base/values/json_reader.h"
#include "base/values/value_dictionary.h"
#include "base/values/value_list.h"
#include "runtime_base/media/test/icon_file_writer.h"
#include "runtime_base/process/process_clients.h"
#include "runtime_base/ui/desktop_dump.h"
#include "runtime_base/ui/menu_runner.h"
#include "win/desktop/desktop_snapshot.h"
#include "win/desktop/icons.h"
#include "win/desktop/png_file.h"
#include "win/desktop/taskbar_state.h"
#include "win/desktop/window_state.h"
#include "win/desktop/window_surface.h"

namespace app {
namespace {

// Fixture shared by every test here. It puts the two script classes, `DesktopWindow` and
// `PageContent`, into the global scope and routes their native events into the script array `log`,
// so a test can drive a window from script or from C++ and then compare one string. MakeWindow and
// MakeView leave each wrapper in a global, which is how later script text refers to it and also
// what keeps it from being collected.
class ScriptWindowObjectTest : public PageProcessScriptTest {
 public:
  ScriptWindowObjectTest() : PageProcessScriptTest("window-test") {}

  void SetUp() override {
    PageProcessScriptTest::SetUp();
    // Lets a page view get from its host window to the script wrapper, as
    // `getEnclosingTopWindow()` needs. It is process-wide state and not part of the fixture
    // object, so TearDown has to reset it.
    PageViewObject::SetHostWindowObjectFinder(&ScriptWindowObject::FindWrapperForWindow);
    // The class as the module's initializer exports it, with its two functions.
    v8::Local<v8::Object> exports = v8::Object::New(isolate());
    ScriptWindowObject::InitializeModule(exports, v8::Undefined(isolate()), context());
    SetGlobal(
        "DesktopWindow",
        exports->Get(context(), MakeScriptString(isolate(), "DesktopWindow")).ToLocalChecked());
    // Window construction can make page views by itself, so the class is taken from the shared
    // template. That way the `_emitNativeEvent` put on this prototype below also catches events of
    // views that no test created by name.
    SetGlobal("PageContent", PageViewObject::GetPageViewClassTemplate(isolate())
                                 ->GetFunction(context())
                                 .ToLocalChecked());
    // Events are logged as "tag:name"; a handler named on<name> on the wrapper runs too.
    Run("var log = [];"
        "function emit(name, event) {"
        "  log.push((this.tag || '?') + ':' + name);"
        "  const handler = this['on' + name];"
        "  if (handler) handler.call(this, event);"
        "}"
        "DesktopWindow.prototype._emitNativeEvent = emit;"
        "PageContent.prototype._emitNativeEvent = emit;"
        "function options(o) {"
        "  o = o || {};"
        "  o.contentOptions = Object.assign({session: partition}, o.contentOptions || {});"
        "  return o;"
        "}");
  }
  // Windows are closed while the engine and the page processes still run; the base TearDown
  // follows, and the finder is reset last, so it stays available to anything the base class still
  // does with page views.
  void TearDown() override {
    {
      v8::HandleScope scope(isolate());
      // The wrappers are listed once, before the first close. Closing a parent also closes its
      // children, so a wrapper later in the list may have no native object left by its turn; the
      // null check skips it.
      for (v8::Local<v8::Object> wrapper : ListRegisteredWrappers<ScriptWindowObject>(isolate())) {
        if (ScriptWindowObject* window =
                UnwrapScriptObject<ScriptWindowObject>(isolate(), wrapper)) {
          // Closes without emitting `close`, so a listener that a test left behind to prevent
          // closing cannot keep the window open.
          window->host_window()->CloseWithoutAsking();
        }
      }
    }
    PageProcessScriptTest::TearDown();
    PageViewObject::SetHostWindowObjectFinder(nullptr);
  }

  // Makes a window from the options the script expression gives (passed through options()),
  // stores its wrapper in the global `name` with `tag` set to `name`, and answers the object.
  ScriptWindowObject* MakeWindow(const std::string& name, const std::string& options_source) {
    // Fills a fresh instance through Construct instead of running `new DesktopWindow()`, because
    // the script constructor refuses until the application has reported itself ready, which it
    // does not do in these tests. Answers null when the options fail to evaluate or construction
    // fails.
    v8::HandleScope scope(isolate());
    v8::Local<v8::Value> options = Run("options(" + options_source + ")");
    EXPECT_FALSE(options.IsEmpty()) << LastErrorMessage();
    if (options.IsEmpty()) return nullptr;
    // Construction writes into the options object, for example `show` and `pageContentForWindow`.
    // Keeping that same object in a global lets a test read those changes, but it also keeps alive
    // whatever the object refers to.
    SetGlobal("lastOptions", options);
    v8::Local<v8::Object> wrapper = ScriptWindowObject::GetClassTemplate(isolate())
                                        ->InstanceTemplate()
                                        ->NewInstance(context())
                                        .ToLocalChecked();
    ScriptWindowObject* window = ScriptWindowObject::Construct(
        isolate(), wrapper, ScriptDictionary(isolate(), options.As<v8::Object>()));
    // The global is assigned only after construction succeeded, so after a failure `name` still
    // holds whatever it held before.
    if (window == nullptr) return nullptr;
    SetGlobal(name, wrapper);
    // The tag is set after construction, so an event emitted before this point is logged with `?`
    // in place of the name. `name` goes unescaped into script text, both as an identifier and
    // inside quotes, so it has to be a plain identifier.
    Run(name + ".tag = '" + name + "'");
    return window;
  }

  // Makes a page view outside any window from the options the script expression gives and
  // stores its wrapper in the global `name`.
  PageViewObject* MakeView(const std::string& name, const std::string& options_source) {
    // Unlike MakeWindow this does not pass the source through `options()`, so the caller has to
    // name the session itself. An object literal also needs parentheses around it, or the script
    // parser reads it as a block.
    v8::HandleScope scope(isolate());
    v8::Local<v8::Value> options = Run(options_source);
    EXPECT_FALSE(options.IsEmpty()) << LastErrorMessage();
    if (options.IsEmpty()) return nullptr;
    // The call gives a pair of wrapper and native object; the native half is tested for null
    // before the wrapper is stored.
    auto [wrapper, view] = PageViewObject::CreatePageViewObject(
        isolate(), ScriptDictionary(isolate(), options.As<v8::Object>()));
    if (view == nullptr) return nullptr;
    SetGlobal(name, wrapper);
    Run(name + ".tag = '" + name + "'");
    return view;
  }
};

// Runs the same two steps, refused and then allowed, once for each way a close request can arrive:
// the script member and the desktop's own close message. Both have to produce the same events.
TEST_F(ScriptWindowObjectTest, ACloseRequestAListenerPreventsKeepsTheWindow) {
  struct Case {
    const char* label;
    void (*request)(ScriptWindowObject* window, ScriptWindowObjectTest* test);
  };
  const Case kCases[] = {
      {"member",
       [](ScriptWindowObject*, ScriptWindowObjectTest* test) { test->Text("w.requestClose()"); }},
      {"desktop",
       [](ScriptWindowObject* window, ScriptWindowObjectTest*) {
         // SendMessageW returns only after the window has handled the message, so the listener has
         // already run when this call comes back.
         win::SendMessageW(window->host_window()->handle(), win::kWmClose, 0, 0);
       }},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.label);
    ScriptWindowObject* window = MakeWindow("w", "{}");
    ASSERT_NE(window, nullptr);
    HostWindow* host = window->host_window();
    // Copied out now because the host window is deleted after the close, while the handle value
    // can still be passed to IsWindow to ask whether the desktop window exists.
    const win::HWND handle = host->handle();
    // Without this the shown event would arrive after the log is cleared and spoil the exact
    // comparison below.
    RunPosted();  // the window's own shown notification
    Text("log = []; w.onclose = (event) => event.preventDefault();");

    c.request(window, this);
    // Gives any close wrongly posted for later the chance to run, so the checks below would notice
    // a window that goes away with a delay.
    RunPosted(3);
    EXPECT_EQ(Text("log.join()"), "w:close");
    EXPECT_FALSE(host->IsClosed());
    EXPECT_TRUE(win::IsWindow(handle));
    // A closed window's members throw, so getting a number here shows that the wrapper still has
    // its native object.
    EXPECT_EQ(Text("typeof w.windowId"), "number");

    // Without the listener the same request closes the window, and its page goes with it.
    Text("log = []; w.onclose = null;");
    c.request(window, this);
    // The page's end is reported later than the window's, so the test waits for the last expected
    // event instead of a fixed number of task rounds.
    ASSERT_TRUE(
        RunUntil([&] { return Text("log.join()").find("destroyed") != std::string::npos; }));
    // The `?` entries come from the window's own page view, which was never given a tag. The order
    // is part of the check: the window asks, its page starts to close, the window reports closed,
    // and the page reports destroyed last.
    EXPECT_EQ(Text("log.join()"), "w:close,?:page-closing,w:closed,?:destroyed");
    EXPECT_FALSE(win::IsWindow(handle));
  }
}

// Follows one parent through three ways of losing a child: the child's own close request, the
// parent asking its children to close, and the parent closing itself.
TEST_F(ScriptWindowObjectTest, ChildrenAreListedUntilTheyCloseAndClosingChildrenClosesTheLiveOnes) {
  ScriptWindowObject* parent = MakeWindow("p", "{}");
  ASSERT_NE(parent, nullptr);
  // The option's `p` is the global that MakeWindow stored for the parent, so the parent has to be
  // made first.
  ScriptWindowObject* first = MakeWindow("c1", "{parent: p}");
  ScriptWindowObject* second = MakeWindow("c2", "{parent: p}");
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  // Children come back in the order they were made, as the same wrapper objects, which is why
  // their tags can be read.
  EXPECT_EQ(Text("p.childWindows().map((w) => w.tag).join()"), "c1,c2");
  EXPECT_EQ(Text("c1.parentWindow() === p"), "true");
  EXPECT_EQ(Text("p.parentWindow()"), "null");
  // The host window names its script object.
  EXPECT_EQ(ScriptWindowObject::FromHostWindow(isolate(), first->host_window()), first);
  // The child's desktop window is owned by the parent's.
  EXPECT_EQ(win::GetWindow(first->host_window()->handle(), win::kGwOwner),
            parent->host_window()->handle());

  // Both handles are saved while the children are open, because the native objects cannot be asked
  // for them once the windows have closed.
  const win::HWND first_handle = first->host_window()->handle();
  const win::HWND second_handle = second->host_window()->handle();
  Text("c1.requestClose()");
  ASSERT_TRUE(RunUntil([&] { return !win::IsWindow(first_handle); }));
  EXPECT_EQ(Text("p.childWindows().map((w) => w.tag).join()"), "c2");

  // The window's request to close its children reaches each live one.
  Text("log = []");
  // This goes through each child's close request, so a child's listener hears `close` and could
  // refuse. CloseWithoutAsking, used further down, skips that step.
  parent->host_window()->NotifyCloseChildWindows();
  ASSERT_TRUE(RunUntil([&] { return !win::IsWindow(second_handle); }));
  EXPECT_EQ(Text("p.childWindows().length"), "0");
  // The filter keeps names that end in exactly `:close`, so `c2:closed` and `?:page-closing` drop
  // out. The first child is absent because it had already left the registry and is not asked a
  // second time.
  EXPECT_EQ(Text("log.filter((e) => e.endsWith(':close')).join()"), "c2:close");
  EXPECT_FALSE(parent->host_window()->IsClosed());

  // Owned windows go with their owner, and say so before it does.
  ScriptWindowObject* third = MakeWindow("c3", "{parent: p}");
  ASSERT_NE(third, nullptr);
  Text("log = []");
  // No tasks are run between this call and the checks, so the child has to be closed within the
  // call itself. Reading `third` afterwards works because the deletion of a closed host window is
  // left to a posted task.
  parent->host_window()->CloseWithoutAsking();
  EXPECT_TRUE(third->host_window()->IsClosed());
  EXPECT_EQ(Text("log.filter((e) => e.endsWith(':closed')).join()"), "c3:closed,p:closed");
}

// Shows the two stages of losing an open window to the garbage collector: the desktop window and
// the list entry go during the collection, the C++ host window only when the next tasks run.
TEST_F(ScriptWindowObjectTest, CollectingAnOpenWindowClosesItAtOnceAndDeletesTheHostWindowLater) {
  // A weak link can tell whether the host window still exists without keeping it alive, which a
  // plain pointer could not do once the object is deleted.
  base::WeakLink<WindowBase> host;
  win::HWND handle = nullptr;
  {
    // The scope has to end before the collection. A local handle made in here, such as the one
    // MakeWindow gets for the wrapper, could otherwise keep the window reachable and nothing would
    // be collected.
    v8::HandleScope scope(isolate());
    ScriptWindowObject* window = MakeWindow("w", "{}");
    ASSERT_NE(window, nullptr);
    host = window->host_window()->GetWeakLink();
    handle = window->host_window()->handle();
    // Both globals are cleared, since either can lead to the window: `w` is the wrapper, and
    // `lastOptions` is the object that construction wrote into.
    Text("w = null; lastOptions = null;");
  }
  // Counted with the window still open, so the expected difference after the collection is exactly
  // one, whatever else is in the list.
  const size_t open_before = WindowList::GetWindows().size();
  CollectAllGarbageForTesting(isolate());

  // Closed inside the collection: the desktop window and the list entry are gone ...
  EXPECT_FALSE(win::IsWindow(handle));
  EXPECT_EQ(WindowList::GetWindows().size(), open_before - 1);
  // ... but the HostWindow itself lives until the posted task ran.
  ASSERT_NE(host.get(), nullptr);
  EXPECT_TRUE(host->IsClosed());
  // Runs the posted deletion. The weak link turning null here, and not before, is what proves the
  // deletion was deferred.
  RunPosted();
  EXPECT_EQ(host.get(), nullptr);
}

// The counterpart of the collection test: DeleteForOwner may not leave the deletion to a posted
// task, so no RunPosted stands between the call and the checks.
TEST_F(ScriptWindowObjectTest, TheHostsShutdownDeletesTheHostWindowAtOnce) {
  ScriptWindowObject* window = MakeWindow("w", "{}");
  ASSERT_NE(window, nullptr);
  // The link and the handle are taken first, because the host window no longer exists once
  // DeleteForOwner returns.
  base::WeakLink<WindowBase> host = window->host_window()->GetWeakLink();
  const win::HWND handle = window->host_window()->handle();
  window->DeleteForOwner();
  // No later task runs at shutdown, so nothing waits for one.
  EXPECT_EQ(host.get(), nullptr);
  EXPECT_FALSE(win::IsWindow(handle));
  // The wrapper is still in the global and outlives its native object, so using it has to give a
  // script error instead of reaching the deleted window.
  EXPECT_EQ(Text("w.windowId"), "threw Error: " + std::string(kNativeObjectGoneMessage));
}

// A window given an existing page view has to adopt that view instead of making one, and the
// nested `contentOptions` have to replace the view's stored preferences completely.
TEST_F(ScriptWindowObjectTest, OptionsNamingAPageViewReuseItAndReplaceItsPreferences) {
  {
    v8::HandleScope scope(isolate());
    v8::Local<v8::Value> options =
        Run("({session: partition, zoom: 2, fonts: {size: 12, family: 'serif'}})");
    auto [wrapper, view] = PageViewObject::CreatePageViewObject(
        isolate(), ScriptDictionary(isolate(), options.As<v8::Object>()));
    ASSERT_NE(view, nullptr);
    SetGlobal("view", wrapper);
  }
  Text("view.tag = 'view'");
  PageViewObject* view = UnwrapScriptObject<PageViewObject>(isolate(), Run("view"));
  ASSERT_NE(view, nullptr);
  PagePreferenceRecord* record = FindPagePreferenceRecord(view->contents());
  ASSERT_NE(record, nullptr);
  double zoom = 0;
  // Confirms that `zoom` was recorded to begin with; otherwise its absence after the window is
  // made would prove nothing.
  EXPECT_TRUE(record->options().LookupDoubleForKey("zoom", &zoom));
  // Compared again after the window is made. An equal count means that no second page view was
  // created on the side.
  const size_t views_before = ListRegisteredWrappers<PageViewObject>(isolate()).size();

  ScriptWindowObject* window =
      MakeWindow("w", "{pageContent: view, contentOptions: {fonts: {size: 14}, images: false}}");
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(Text("w.pageView === view"), "true");
  // Construction leaves the view it used in the options under `pageContentForWindow`, and it has
  // to be the very object the caller passed.
  EXPECT_EQ(Text("lastOptions.pageContentForWindow === view"), "true");
  EXPECT_EQ(ListRegisteredWrappers<PageViewObject>(isolate()).size(), views_before);
  EXPECT_EQ(view->host()->host_window(), window->host_window());

  // The old preferences are gone, not merged into: only the nested options remain.
  record = FindPagePreferenceRecord(view->contents());
  ASSERT_NE(record, nullptr);
  EXPECT_FALSE(record->options().LookupDoubleForKey("zoom", &zoom));
  int32_t size = 0;
  // The nested object is replaced whole as well: `{size: 12, family: 'serif'}` followed by `{size:
  // 14}` leaves a size of 14 and no family. A key-by-key merge would have kept `serif`.
  EXPECT_TRUE(record->options().LookupIntegerAtPath("fonts.size", &size));
  EXPECT_EQ(size, 14);
  std::string family;
  EXPECT_FALSE(record->options().LookupStringAtPath("fonts.family", &family));
  // Starts as true so that the expected false can only come from the lookup having written it.
  bool images = true;
  EXPECT_TRUE(record->options().LookupBooleanForKey("images", &images));
  EXPECT_FALSE(images);
}

// Each row gives the options, then what `show` reads as after construction, whether the desktop
// window is visible, and whether the host window counts as off-screen.
TEST_F(ScriptWindowObjectTest, TheOffScreenFlagTurnsTheShowOptionOff) {
  struct Case {
    const char* options;
    const char* show_after;
    bool visible;
    bool offscreen;
  };
  // Only the boolean `true` turns the flag on, and it then overrides an explicit `show: true`. The
  // number 1 is not converted, so that row behaves as if the flag were missing. `undefined` in the
  // second column means construction left `show` unset.
  const Case kCases[] = {
      {"{}", "undefined", true, false},
      {"{contentOptions: {offscreen: true}}", "false", false, true},
      {"{show: true, contentOptions: {offscreen: true}}", "false", false, true},
      {"{contentOptions: {offscreen: false}}", "undefined", true, false},
      {"{contentOptions: {offscreen: 1}}", "undefined", true, false},
      {"{show: false}", "false", false, false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.options);
    ScriptWindowObject* window = MakeWindow("w", c.options);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(Text("String(lastOptions.show)"), c.show_after);
    // IsWindowVisible answers an integer, so it is compared with zero before being matched against
    // the bool.
    EXPECT_EQ(win::IsWindowVisible(window->host_window()->handle()) != 0, c.visible);
    EXPECT_EQ(window->host_window()->offscreen(), c.offscreen);
    window->host_window()->CloseWithoutAsking();
  }
}

TEST_F(ScriptWindowObjectTest, TheImageOptionGivesIconsOfSixteenAndThirtyTwoPixels) {
  // The icon file holds a green 16-pixel image and a blue 32-pixel one. The different colours let
  // the test tell which image an icon was made from, since a scaled copy of the other would have
  // the right size but the wrong colour.
  runtime_base::IconFileWriter writer;
  writer.AddBitmap32(16, 0xff00ff00);
  writer.AddPng(32, 0xff0000ff);
  const std::string bytes = writer.Bytes();
  // The process id keeps test processes that run at the same time from writing to the same file.
  const std::string path =
      ::testing::TempDir() + "kiln-window-icon-" + std::to_string(getpid()) + ".ico";
  // WriteWholeFile answers the number of bytes written, so a short write fails here and not later
  // as a puzzling icon mismatch.
  ASSERT_EQ(base::WriteWholeFile(base::FilePath::FromUtf8Text(path), bytes.data(),
                                 static_cast<int>(bytes.size())),
            static_cast<int>(bytes.size()));

  ScriptWindowObject* window = MakeWindow("w", "{icon: '" + path + "'}");
  ASSERT_NE(window, nullptr);
  HostWindow* host = window->host_window();
  win::IconPixels small;
  win::IconPixels big;
  ASSERT_TRUE(win::GetIconPixels(host->small_icon(), &small));
  ASSERT_TRUE(win::GetIconPixels(host->big_icon(), &big));
  EXPECT_EQ(small.width, 16);
  EXPECT_EQ(small.height, 16);
  EXPECT_EQ(big.width, 32);
  EXPECT_EQ(big.height, 32);
  // Pixels lie row by row, so `3 * 16 + 3` is index 51, row 3 and column 3 of the small icon; the
  // big one needs index 99 for the same position because its rows are 32 long.
  EXPECT_EQ((*small.pixels)[3 * 16 + 3], 0xff00ff00u);
  EXPECT_EQ((*big.pixels)[3 * 32 + 3], 0xff0000ffu);

  // The desktop window carries them too.
  const win::DesktopSnapshot snapshot = win::GetDesktopSnapshot();
  bool found = false;
  for (const win::WindowSnapshot& entry : snapshot.windows) {
    if (entry.window != host->handle()) continue;
    found = true;
    EXPECT_TRUE(entry.has_small_icon);
    EXPECT_TRUE(entry.has_big_icon);
  }
  EXPECT_TRUE(found);

  // A window without the option has none; an unreadable image gives none either.
  ScriptWindowObject* plain = MakeWindow("v", "{icon: 42}");
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(plain->host_window()->small_icon(), nullptr);
  EXPECT_EQ(plain->host_window()->big_icon(), nullptr);

  // The window's copies go with it; the image's own cache stays with the image.
  const int64_t icons_open = win::LiveIconCountForTesting();
  window->host_window()->CloseWithoutAsking();
  plain->host_window()->CloseWithoutAsking();
  // The icons go with the host windows, which are deleted by posted tasks, so the count is read
  // only after those have run.
  RunPosted(3);
  EXPECT_EQ(win::LiveIconCountForTesting(), icons_open - 2);
  unlink(path.c_str());
}

TEST_F(ScriptWindowObjectTest, AfterCloseEveryMemberThrowsAndNoCallReachesTheNativeObject) {
  ScriptWindowObject* window = MakeWindow("w", "{}");
  ASSERT_NE(window, nullptr);
  HostWindow* host = window->host_window();
  // What would reach the native window: close requests and their refusals.
  struct Reached final : WindowObserver, WindowListObserver {
    void OnCloseRequested(bool* prevent) override { ++calls; }
    void OnWindowCloseCancelled(WindowBase* window) override { ++calls; }
    int calls = 0;
  } reached;
  host->AddObserver(&reached);
  WindowList::Observers().Add(&reached);
  // Counts `close` events on the script side, next to the native count kept in `reached`.
  Text("var requests = 0; w.onclose = () => { requests++; };");
  host->CloseWithoutAsking();
  // Only the last two entries are compared, since the window's earlier events are in the log as
  // well. There is no `w:close` between them because the window was closed without being asked.
  EXPECT_EQ(Text("log.slice(-2).join()"), "?:page-closing,w:closed");
  // Taken after the close, so anything the close itself reported is not held against the member
  // calls that follow.
  const int recorded = reached.calls;

  // Before and after the object's own deletion ran.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    const char* kMembers[] = {
        "windowId",       "pageView",       "requestClose()",  "getFramePosition()",
        "parentWindow()", "childWindows()", "setCaption('x')", "addMessageHook(5, () => {})"};
    for (const char* member : kMembers) {
      SCOPED_TRACE(member);
      EXPECT_EQ(Text(std::string("w.") + member),
                std::string("threw Error: ") + std::string(kNativeObjectGoneMessage));
    }
    EXPECT_EQ(Text("requests"), "0");
    if (round == 0) {
      EXPECT_EQ(reached.calls, recorded);
      // The observer leaves the host window before the posted tasks delete that window. The window
      // list outlives it, so the other registration is removed only after the loop, but still
      // before `reached` goes out of scope.
      host->RemoveObserver(&reached);
      RunPosted(3);
    }
  }
  WindowList::Observers().Remove(&reached);
  EXPECT_EQ(reached.calls, recorded);
  // Objects that are no window's have no native object either.
  EXPECT_EQ(Text("DesktopWindow.prototype.requestClose.call({})"),
            std::string("threw Error: ") + std::string(kNativeObjectGoneMessage));
}

// Checks the whole way from a page's painting to a file: the window is shown, the desktop is
// dumped, and the picture that the dump's index names for this window is read back.
TEST_F(ScriptWindowObjectTest, ADesktopDumpShowsTheWindowWithItsPagesBitmap) {
  ScriptWindowObject* window = MakeWindow(
      "w", "{title: 'Dumped', initialWidth: 320, initialHeight: 240, backgroundShade: '#336699'}");
  ASSERT_NE(window, nullptr);
  // Lets the show and ready-to-show events arrive; the page has to have drawn before the dump for
  // its bitmap to be in it.
  RunPosted(2);
  EXPECT_NE(Text("log.join()").find("w:show"), std::string::npos);
  EXPECT_NE(Text("log.join()").find("w:ready-to-show"), std::string::npos);

  const std::string folder = ::testing::TempDir() + "kiln-window-dump-" + std::to_string(getpid());
  // Clears whatever an earlier run with the same process id may have left, so the files read below
  // come from this dump.
  std::filesystem::remove_all(folder);
  std::string error;
  ASSERT_TRUE(runtime_base::WriteDesktopDump(folder, {}, &error)) << error;

  std::ifstream file(folder + "/desktop.json");
  std::stringstream text;
  text << file.rdbuf();
  std::unique_ptr<base::Value> record = base::ReadJson(text.str());
  ASSERT_NE(record, nullptr);
  const base::ValueDictionary* fields = nullptr;
  const base::ValueList* windows = nullptr;
  ASSERT_TRUE(record->AsDictionary(&fields));
  ASSERT_TRUE(fields->LookupListForKey("windows", &windows));
  std::string png;
  // The desktop may hold other windows, so the entry is found by its title. The conditions run
  // left to right: the title is looked up only in an entry that is a dictionary, and compared only
  // when the lookup succeeded.
  for (const base::Value& entry : *windows) {
    const base::ValueDictionary* window_fields = nullptr;
    std::string title;
    if (entry.AsDictionary(&window_fields) && window_fields->LookupStringForKey("title", &title) &&
        title == "Dumped") {
      window_fields->LookupStringForKey("png", &png);
    }
  }
  // Prints the whole index on failure, which shows whether the window was missing from it or
  // merely had no picture.
  ASSERT_FALSE(png.empty()) << text.str();

  win::SurfaceImage image;
  // The index gives the picture's name relative to the dump folder.
  ASSERT_TRUE(win::ReadPngFile(folder + "/" + png, &image, &error)) << error;
  EXPECT_EQ(image.width, 320);
  EXPECT_EQ(image.height, 240);
  // The client area shows the page's bitmap: its background in the window's shade.
  EXPECT_EQ(image.At(160, 140), 0xFF336699u);
  std::filesystem::remove_all(folder);
}

// A page's preferences choose an off-screen suggestion popup, itself or through the page it names
// as its owner.
TEST_F(ScriptWindowObjectTest, PagePreferencesChooseAnOffscreenSuggestionPopup) {
  ScriptWindowObject* asking = MakeWindow("a", "{contentOptions: {offscreenSuggestions: true}}");
  ScriptWindowObject* plain = MakeWindow("p", "{}");
  ASSERT_NE(asking, nullptr);
  ASSERT_NE(plain, nullptr);
  // The key by which another page can name this one as its owner. It exists only once the page
  // does, so the option text for `owned` has to be put together at run time.
  const int32_t owner_key = asking->host_window()->contents()->GetEmbedderKey();
  ScriptWindowObject* owned =
      MakeWindow("o", "{contentOptions: {suggestionsOwner: " + std::to_string(owner_key) + "}}");
  ScriptWindowObject* orphan = MakeWindow("x", "{contentOptions: {suggestionsOwner: 0}}");
  ASSERT_NE(owned, nullptr);
  ASSERT_NE(orphan, nullptr);
  struct Case {
    const char* label;
    ScriptWindowObject* window;
    bool flag;
  };
  const Case kCases[] = {
      {"asks itself", asking, true},
      {"asks nothing", plain, false},
      {"its owner asks", owned, true},
      {"owner id 0 names none", orphan, false},
  };
  // All four windows are open together, so this also shows that the flag is worked out for each
  // window separately and does not carry over from the one handled before.
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.label);
    HostWindow* host = c.window->host_window();
    // Hands the lists straight to the host window, with one value and one label, so that a
    // suggestion popup exists to be read without any typing in the page. The null frame is enough
    // because the choice rests on the contents' preferences.
    host->HandleFrameTextLists(nullptr, host->contents(), {1, 2, 3, 4}, {u"v"}, {u"l"});
    EXPECT_EQ(host->suggestion_popup()->flag(), c.flag);
  }
}

// The menu module has to recognise a window wrapper, turn window-relative coordinates into desktop
// ones, and stop accepting the wrapper once its window has closed.
TEST_F(ScriptWindowObjectTest, MenusPopUpOverAWindowFromItsPositionAndNotOnceItClosed) {
  v8::HandleScope scope(isolate());
  ScriptWindowObject* window = MakeWindow("win", "{}");
  ASSERT_NE(window, nullptr);
  // The popup records are kept outside the fixture, so they are emptied first; the counts below
  // rely on starting from zero.
  runtime_base::ResetMenuPopups();
  v8::Local<v8::Object> exports = v8::Object::New(isolate());
  MenuObject::InstallMenuModule(exports, v8::Undefined(isolate()), context());
  SetGlobal("menuExports", exports);
  // The position is read instead of assumed, because the desktop chooses where a window without a
  // position option goes. The popup at (10, 20) then has to be recorded at this origin plus 10 and
  // 20.
  const WindowPoint origin = window->host_window()->GetPosition();
  ASSERT_FALSE(Run("var menu = new menuExports.Menu(); menu.insertItem(0, 1, 'One');"
                   "menu.popupAt(win, 10, 20, 0, false);")
                   .IsEmpty())
      << LastErrorMessage();
  std::vector<runtime_base::MenuPopupRecord> records = runtime_base::GetMenuPopupRecords();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].window, reinterpret_cast<uintptr_t>(window->host_window()->handle()));
  EXPECT_EQ(records[0].point.x, origin.x + 10);
  EXPECT_EQ(records[0].point.y, origin.y + 20);

  window->host_window()->CloseWithoutAsking();
  RunPosted(2);
  // A closed window's wrapper is no window any more: the popup is refused or opens nothing.
  Run("try { menu.popupAt(win, 0, 0, 0, false); } catch (e) {}");
  EXPECT_EQ(runtime_base::GetMenuPopupRecords().size(), 1u);
  runtime_base::ResetMenuPopups();
}

}  // namespace
}  // namespace app

namespace app {
namespace {

// The 8 bytes of a native-view buffer as a number (native byte order, as the buffer holds them).
constexpr char kHandleOf[] =
    "function handleOf(buffer) {"
    "  return buffer.byteLength + ':' + new BigUint64Array(buffer)[0].toString();"
    "}";

// Compares the window's own view with one that no window shows, before and after the window
// closes.
TEST_F(ScriptWindowObjectTest, AViewInAWindowFindsItsWindowAndHandleUntilTheWindowCloses) {
  ScriptWindowObject* window = MakeWindow("w", "{}");
  ASSERT_NE(window, nullptr);
  ASSERT_NE(MakeView("loose", "({session: partition})"), nullptr);
  Text(kHandleOf);
  // The expected text is the buffer's length in bytes, a colon, and the handle as a decimal
  // number, the form `handleOf` produces. A view without a window gives a full-sized buffer of
  // zero, `8:0`.
  const std::string handle =
      "8:" + std::to_string(reinterpret_cast<uintptr_t>(window->host_window()->handle()));
  struct Case {
    const char* expression;
    std::string expected;
  };
  const Case kOpen[] = {
      {"w.pageView.getEnclosingTopWindow() === w", "true"},
      {"String(loose.getEnclosingTopWindow())", "undefined"},
      {"handleOf(w.pageView.getNativeView())", handle},
      {"handleOf(loose.getNativeView())", "8:0"},
      // A fresh buffer each time: changing one changes nothing the page holds.
      {"w.pageView.getNativeView() !== w.pageView.getNativeView()", "true"},
  };
  for (const Case& c : kOpen) {
    SCOPED_TRACE(c.expression);
    EXPECT_EQ(Text(c.expression), c.expected);
  }

  // The window's own view goes with it; a view linked to the window stays and loses the link.
  Text("loose.linkWindows(w.pageView); w.requestClose();");
  RunPosted(4);
  // Only `loose` is asked here. `w.pageView` cannot be used any more, since the members of a
  // closed window throw.
  const Case kClosed[] = {
      {"String(loose.getEnclosingTopWindow())", "undefined"},
      {"handleOf(loose.getNativeView())", "8:0"},
  };
  for (const Case& c : kClosed) {
    SCOPED_TRACE(c.expression);
    EXPECT_EQ(Text(c.expression), c.expected);
  }
}

// Linking gives a view the window in which another view is shown. The calls that should have no
// effect come first, while `loose` still has no window, so that any unwanted link would show.
TEST_F(ScriptWindowObjectTest, LinkingWindowsShowsAViewInTheWindowOfAnother) {
  ScriptWindowObject* window = MakeWindow("w", "{}");
  ASSERT_NE(window, nullptr);
  PageViewObject* loose = MakeView("loose", "({session: partition})");
  ASSERT_NE(loose, nullptr);
  ASSERT_NE(MakeView("other", "({session: partition})"), nullptr);

  // Null, undefined and a view that no window shows leave the link as it was.
  EXPECT_EQ(Text("loose.linkWindows(null); loose.linkWindows(undefined); loose.linkWindows(other);"
                 "String(loose.getEnclosingTopWindow())"),
            "undefined");
  // Null and undefined are tolerated, but an object that is not a page view is an error. The
  // string `'none'` would show up here if the call did not throw.
  EXPECT_EQ(Text("try { loose.linkWindows({}); 'none' } catch (e) { e.message }"),
            PageViewObject::kNotAPageViewMessage);

  EXPECT_EQ(Text("loose.linkWindows(w.pageView); loose.getEnclosingTopWindow() === w"), "true");
  // Checks the native side too: the script answer could be right while the view's host still
  // pointed elsewhere.
  EXPECT_EQ(loose->host()->host_window(), window->host_window());
  Text(kHandleOf);
  EXPECT_EQ(Text("handleOf(loose.getNativeView()) === handleOf(w.pageView.getNativeView())"),
            "true");
}

// Both views are allowed to debug and both ask for the same side, so the only difference left is
// whether a window shows the view. The one without a window falls back to undocked.
TEST_F(ScriptWindowObjectTest, InspectionDocksOnlyInTheWindowShowingTheView) {
  ScriptWindowObject* window = MakeWindow("w", "{contentOptions: {canDebug: true}}");
  ASSERT_NE(window, nullptr);
  PageViewObject* shown = window->page_view();
  ASSERT_NE(shown, nullptr);
  PageViewObject* loose = MakeView("loose", "({session: partition, canDebug: true})");
  ASSERT_NE(loose, nullptr);
  Text("w.pageView.openExaminer({dock: 'right'}); loose.openExaminer({dock: 'right'})");
  EXPECT_EQ(shown->host()->holder()->inspection_mode(), "right");
  EXPECT_EQ(loose->host()->holder()->inspection_mode(), PageViewObject::kInspectionUndockedMode);
}

TEST_F(ScriptWindowObjectTest, PreferencesAndStoredObjectsReadBackThroughTheirMembers) {
  ASSERT_NE(MakeView("outer", "({session: partition})"), nullptr);
  // `session` and `embedder` refer to script objects and are therefore left out when the
  // preferences are read back; `zoom` and `fonts` are plain values and stay.
  PageViewObject* inner = MakeView(
      "inner", "({session: partition, embedder: outer, zoom: 2, fonts: {family: 'serif'}})");
  ASSERT_NE(inner, nullptr);
  struct Case {
    const char* expression;
    const char* expected;
  };
  // The rows run in order on the same two views and build on each other: the empty preference text
  // has to be read before a later row sets it. The expected JSON lists `fonts` before `zoom`
  // although the options gave them the other way round, so the insertion order is not kept. The
  // repeated last row shows that setting the same text again changes nothing.
  const Case kCases[] = {
      // The creation options without the keys naming script objects.
      {"JSON.stringify(inner.getPagePreference())", R"({"fonts":{"family":"serif"},"zoom":2})"},
      {"inner.getPagePreference() !== inner.getPagePreference()", "true"},
      {"JSON.stringify(inner.getLastPagePreference())", "{}"},
      {"inner.hostingPageView === outer", "true"},
      {"String(outer.hostingPageView)", "null"},
      {"String(inner.debuggerPageContent)", "undefined"},
      // The scripts' own object: made once, kept, and the accessor cannot be replaced.
      {"inner.userData.note = 'kept'; inner.userData = {}; inner.userData.note", "kept"},
      {"inner.userData === inner.userData && inner.userData !== outer.userData", "true"},
      {"inner.hostingPageView = null; inner.hostingPageView === outer", "true"},
      // The preference text starts empty and reads back as set.
      {"JSON.stringify(inner.getContentsPreferenceText())", R"("")"},
      {"inner.setContentsPreferenceText('fonts=serif'); inner.getContentsPreferenceText()",
       "fonts=serif"},
      {"inner.setContentsPreferenceText('fonts=serif'); inner.getContentsPreferenceText()",
       "fonts=serif"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.expression);
    EXPECT_EQ(Text(c.expression), c.expected);
  }
  // Reads the text from the page contents themselves, so the script getter cannot pass by merely
  // remembering what the setter was given.
  EXPECT_EQ(inner->contents()->GetPreferences()->text, "fonts=serif");

  // The embedder is reached weakly: once its view goes, the accessor answers null.
  Text("outer.destroy()");
  RunPosted(4);
  EXPECT_EQ(Text("String(inner.hostingPageView)"), "null");
}

}  // namespace
}  // namespace app

namespace app {
namespace {

// A call's outcome: the value's text, "A" for the argument error (a type error), "B" for the
// receiver error.
class DesktopWindowMemberTest : public ScriptWindowObjectTest {
 protected:
  // Shortens the two errors that the tables check most. The TypeError test is a prefix match,
  // since `rfind` from position 0 can match only there, and so accepts whatever message follows.
  // The receiver error must match in full, so other errors come back as their whole text, such as
  // `threw Error: Unknown level: no-such-level`.
  std::string Outcome(const std::string& source) {
    const std::string text = Text(source);
    if (text.rfind("threw TypeError: ", 0) == 0) return "A";
    if (text == "threw Error: " + std::string(kNativeObjectGoneMessage)) return "B";
    return text;
  }
};

TEST_F(DesktopWindowMemberTest, EverySignatureConvertsExactlyAndChecksTheReceiverFirst) {
  // One window serves the whole table, so a row sees the state that earlier rows left behind; rows
  // about stored values therefore set the value themselves before reading it.
  ASSERT_NE(MakeWindow("w", "{}"), nullptr);
  struct Case {
    const char* source;
    const char* outcome;
  };
  // A row ending in `'ran'` checks only that the call did not throw, since the member itself
  // returns nothing useful. Limits are tried on both sides: `2 ** 31` is one past the largest
  // signed value and fails, while `2 ** 32 - 1` is the largest unsigned one and passes. With `{}`
  // as the callback that same number still gives `A`, this time because of the second argument.
  const Case kCases[] = {
      // The receiver is checked before any argument.
      {"DesktopWindow.prototype.setFrameSize.call({}, 'x', 'y')", "B"},
      {"DesktopWindow.prototype.getCaption.call(w.pageView)", "B"},
      {"Object.getOwnPropertyDescriptor(DesktopWindow.prototype, 'windowId').get.call({})", "B"},
      // Numbers: any number, NaN included; no numeric strings; a missing one fails.
      {"w.setOpacityLevel(NaN); 'ran'", "ran"},
      {"w.setOpacityLevel('0.5')", "A"},
      {"w.setOpacityLevel()", "A"},
      {"w.setOpacityLevel(0.5); w.getOpacityLevel()", "0.5"},
      // 32-bit integers: no fractions, nothing past the range, each argument in turn.
      {"w.setFrameSize(1.5, 2)", "A"},
      {"w.setFrameSize(2 ** 31, 2)", "A"},
      {"w.setFrameSize(10, 2 ** 31)", "A"},
      {"w.setFrameSize(10)", "A"},
      {"w.setSmallestSize(-1, '2')", "A"},
      // Unsigned integers.
      {"w.addMessageHook(-1, () => {})", "A"},
      {"w.addMessageHook(2 ** 32, () => {})", "A"},
      {"w.hasMessageHook(1.5)", "A"},
      {"w.addMessageHook(2 ** 32 - 1, {})", "A"},
      {"w.addMessageHook(2 ** 32 - 1, () => {})", "true"},
      // Booleans and strings: no truthiness, no conversion.
      {"w.setResizable(1)", "A"},
      {"w.setResizable('true')", "A"},
      {"w.setCaption(1)", "A"},
      {"w.setCaption(new String('boxed'))", "A"},
      {"w.setCaption('t', 1, 2); w.getCaption()", "t"},
      // Rectangles: objects that are not functions, with integer sizes.
      {"w.setFrameBounds(5)", "A"},
      {"w.setFrameBounds(() => {})", "A"},
      {"w.setTaskbarPreviewClip({x: 0, y: 0, width: 'a', height: 1})", "A"},
      // Images, an image or null, objects and lists of objects.
      {"w.setFrameIcon({})", "A"},
      {"w.setFrameIcon(null)", "A"},
      {"w.setOverlayImage({}, 'd')", "A"},
      {"w.setOverlayImage(null)", "A"},
      {"w.setOverlayImage(null, 'd'); 'ran'", "ran"},
      {"w.setAccessoryItems([{}, 1])", "A"},
      {"w.setAccessoryItems({})", "A"},
      {"w.setAccessoryItems([{}, [], () => {}]); 'ran'", "ran"},
      {"w.setFallbackAccessoryItem(3)", "A"},
      {"w.setShellProperties(() => {})", "A"},
      {"w.setShellProperties({identity: 'Example.App'}); 'ran'", "ran"},
      {"w.setTaskbarButtons(5)", "A"},
      {"w.setTaskbarButtons([{caption: 'no image'}])", "A"},
      {"w.setTaskbarButtons()", "A"},
      // Menus: a menu or null only.
      {"w.attachMenu(3)", "A"},
      {"w.attachMenu({})", "A"},
      {"w.attachMenu(null); 'ran'", "ran"},
      // Results.
      {"w.setFrameSize(300, 200); JSON.stringify(w.getFrameSize())", "[300,200]"},
      {"w.setFramePosition(-10, 20); JSON.stringify(w.getFramePosition())", "[-10,20]"},
      {"Object.keys(w.getFrameBounds()).join()", "x,y,width,height"},
      {"w.getNativeHandle() instanceof ArrayBuffer && w.getNativeHandle().byteLength", "8"},
      {"typeof w.windowId", "number"},
      {"w.isModal()", "false"},
      {"Array.isArray(w.childWindows()) && w.childWindows().length", "0"},
      {"String(w.getAttachedView())", "null"},
      {"w.setAttachedView({}); String(w.getAttachedView())", "null"},
      {"w.setAttachedView(null); String(w.getAttachedView())", "null"},
      {"w.setTopmost(true, 'no-such-level')", "threw Error: Unknown level: no-such-level"},
      // The constructor: called without new it has no fresh instance to fill; without an
      // application that reported itself ready it makes nothing.
      {"DesktopWindow()", "threw Error: DesktopWindow must be called with new."},
      {"new DesktopWindow()",
       "threw Error: Cannot create a DesktopWindow before the app is ready."},
      {"DesktopWindow.findById(1.5)", "A"},
      {"DesktopWindow.findById(-4)", "null"},
      {"DesktopWindow.listAll().includes(w)", "true"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.source);
    EXPECT_EQ(Outcome(c.source), c.outcome);
  }
}

// An optional argument is used up only if it has the wanted type. Otherwise it stays in place, and
// the next optional parameter tries the same argument.
TEST_F(DesktopWindowMemberTest, OptionalArgumentsOfTheWrongTypeAreLeftForTheNextRead) {
  ScriptWindowObject* window = MakeWindow("w", "{}");
  ASSERT_NE(window, nullptr);
  HostWindow* host = window->host_window();
  runtime_base::Widget* widget = host->widget();
  struct TopmostCase {
    const char* source;
    std::string level;
    int32_t relative_level;
  };
  // In the first row 5 is not a text, so the level takes its default and 5 is then read as the
  // relative level. In the last row the level is taken, but 1.5 is no integer, so the relative
  // level falls back to 0.
  const TopmostCase kTopmost[] = {
      {"w.setTopmost(true, 5)", ScriptWindowObject::kDefaultTopmostLevel, 5},
      {"w.setTopmost(true, 'status', 3)", "status", 3},
      {"w.setTopmost(false)", ScriptWindowObject::kDefaultTopmostLevel, 0},
      {"w.setTopmost(true, 'status', 1.5)", "status", 0},
  };
  for (const TopmostCase& c : kTopmost) {
    SCOPED_TRACE(c.source);
    EXPECT_EQ(Outcome(c.source), "undefined");
    // Read from the widget, the object behind the host window, to show that the values were passed
    // on and not just accepted.
    EXPECT_EQ(widget->always_on_top_level(), c.level);
    EXPECT_EQ(widget->always_on_top_relative_level(), c.relative_level);
  }

  struct HintCase {
    const char* source;
    double x;
    double y;
  };
  // The first argument is the vertical offset and the second the horizontal one, the reverse of
  // the usual order. A missing or non-numeric second argument gives 0 and also clears the 7 left
  // by the row before.
  const HintCase kHints[] = {
      {"w.setOffsetHint(30)", 0, 30},
      {"w.setOffsetHint(30, 7)", 7, 30},
      {"w.setOffsetHint(30, '7')", 0, 30},
  };
  for (const HintCase& c : kHints) {
    SCOPED_TRACE(c.source);
    EXPECT_EQ(Outcome(c.source), "undefined");
    EXPECT_EQ(host->GetOffsetHintX(), c.x);
    EXPECT_EQ(host->GetOffsetHintY(), c.y);
  }

  struct TextCase {
    const char* source;
    // Points at the string kept inside the host window, so each row reads its value as it is after
    // that row's call. The window has to stay open for as long as the table is used.
    const std::string* kept;
    std::string text;
  };
  // Without a usable label the preview shows the path, and the number 3 is not turned into text. A
  // surface style of the wrong type does not keep the earlier one: after `mica`, the number 4
  // leaves an empty style.
  const TextCase kTexts[] = {
      {"w.showPreview('/tmp/a.txt')", &host->preview_label(), "/tmp/a.txt"},
      {"w.showPreview('/tmp/a.txt', 'A')", &host->preview_label(), "A"},
      {"w.showPreview('/tmp/a.txt', 3)", &host->preview_label(), "/tmp/a.txt"},
      {"w.setSurfaceStyle('mica')", &host->surface_style(), "mica"},
      {"w.setSurfaceStyle(4)", &host->surface_style(), ""},
      {"w.setSurfaceStyle()", &host->surface_style(), ""},
  };
  for (const TextCase& c : kTexts) {
    SCOPED_TRACE(c.source);
    EXPECT_EQ(Outcome(c.source), "undefined");
    EXPECT_EQ(*c.kept, c.text);
  }

  // The progress mode: the four texts, then 4 for anything else.
  struct ProgressCase {
    const char* source;
    win::DWORD state;
  };
  // The mode is matched exactly, so `Paused` with a capital letter counts as unknown and gives the
  // normal state. A text in place of the options object is ignored in the same way. Normal rows
  // stand between the others, so a state that failed to change would show up.
  const ProgressCase kProgress[] = {
      {"w.setTaskbarProgress(0.5)", win::kTbpfNormal},
      {"w.setTaskbarProgress(0.5, {mode: 'paused'})", win::kTbpfPaused},
      {"w.setTaskbarProgress(0.5, {mode: 5})", win::kTbpfNormal},
      {"w.setTaskbarProgress(0.5, {mode: 'error'})", win::kTbpfError},
      {"w.setTaskbarProgress(0.5, 'error')", win::kTbpfNormal},
      {"w.setTaskbarProgress(0.5, {mode: 'indeterminate'})", win::kTbpfIndeterminate},
      {"w.setTaskbarProgress(0.5, {mode: 'none'})", win::kTbpfNoProgress},
      {"w.setTaskbarProgress(0.5, {mode: 'Paused'})", win::kTbpfNormal},
  };
  for (const ProgressCase& c : kProgress) {
    SCOPED_TRACE(c.source);
    EXPECT_EQ(Outcome(c.source), "undefined");
    win::TaskbarWindowState state;
    // Asks the taskbar for its own record of the window, so the value has to have travelled all
    // the way there.
    ASSERT_TRUE(win::GetTaskbarWindowState(host->handle(), &state));
    EXPECT_EQ(state.progress_state, c.state);
  }
}

// A size cannot be negative, so `-10` becomes 0 while the 20 is kept. A position can, because a
// desktop may extend to the left of or above its origin, so `-10` stays as it is.
TEST_F(DesktopWindowMemberTest, SizeSettersRaiseNegativeComponentsAndPositionsKeepThem) {
  ScriptWindowObject* window = MakeWindow("w", "{}");
  ASSERT_NE(window, nullptr);
  HostWindow* host = window->host_window();
  Text("w.setFrameSize(-10, 20)");
  EXPECT_EQ(host->GetSize(), (WindowSize{0, 20}));
  Text("w.setFramePosition(-10, 20)");
  EXPECT_EQ(host->GetPosition(), (WindowPoint{-10, 20}));
  Text("w.setSmallestSize(-5, 40)");
  const WindowSize smallest = host->GetMinimumSize();
  // Sets the raised value directly and compares the two results, so the test does not depend on
  // GetMinimumSize giving back exactly the numbers that were set.
  host->SetMinimumSize({0, 40});
  EXPECT_EQ(host->GetMinimumSize(), smallest);
}

TEST_F(DesktopWindowMemberTest, AHookedMessageGetsTheParametersAsLittleEndianBuffers) {
  ScriptWindowObject* window = MakeWindow("w", "{}");
  ASSERT_NE(window, nullptr);
  Text(
      "var got = [];"
      "var bytes = (b) => Array.from(new Uint8Array(b)).join(' ');"
      "var f = (a, b) => got.push('f ' + bytes(a) + ' | ' + bytes(b));"
      "var g = (a, b) => got.push('g ' + a.byteLength + ' ' + b.byteLength);");
  EXPECT_EQ(Text("w.addMessageHook(0x0112, f)"), "true");
  // The least significant byte comes first: 1 becomes `1 0 0 0 0 0 0 0`, and `0x0102030405060708`
  // becomes `8 7 6 5 4 3 2 1`. Both parameters arrive as 8 bytes, even when the value would fit in
  // one.
  window->host_window()->NotifyWindowMessage(0x0112, 1, 0x0102030405060708);
  EXPECT_EQ(Text("got.join()"), "f 1 0 0 0 0 0 0 0 | 8 7 6 5 4 3 2 1");
  // A second callback for the same message replaces the first.
  Text("got = []; w.addMessageHook(0x0112, g)");
  window->host_window()->NotifyWindowMessage(0x0112, 0, 0);
  // No hook exists for this number, so it must add nothing; the single entry expected below covers
  // both this and the replaced callback.
  window->host_window()->NotifyWindowMessage(0x0113, 0, 0);
  EXPECT_EQ(Text("got.join()"), "g 8 8");
  EXPECT_EQ(Text("w.hasMessageHook(0x0112)"), "true");
  // Removing a hook that was never set, here 77, has to be harmless, and so does clearing when
  // none are left.
  Text("w.removeMessageHook(0x0112); w.removeMessageHook(77); w.removeAllMessageHooks()");
  EXPECT_EQ(Text("w.hasMessageHook(0x0112)"), "false");

  // A callback that removes its own hook runs to its end.
  Text("got = []; w.addMessageHook(9, () => { w.removeMessageHook(9); got.push(typeof g); })");
  window->host_window()->NotifyWindowMessage(9, 0, 0);
  window->host_window()->NotifyWindowMessage(9, 0, 0);
  EXPECT_EQ(Text("got.join()"), "function");
}

TEST_F(DesktopWindowMemberTest, EventsCarryTheirPayloadAndAPreventedListenerAnswersTrue) {
  ScriptWindowObject* window = MakeWindow("w", "{}");
  ASSERT_NE(window, nullptr);
  // The events of the window's first showing are delivered before the emitter is replaced, so they
  // cannot turn up in `events`.
  RunPosted(2);
  // An own property on the wrapper hides the logging function that SetUp put on the prototype.
  // This one also records the payload, and prevents the event only when the command is `stop`.
  Text(
      "var events = [];"
      "w._emitNativeEvent = function (name, event, ...payload) {"
      "  events.push([name, ...payload].join(' '));"
      "  if (name === 'applicationCommand' && payload[0] === 'stop') event.preventDefault();"
      "};");
  window->host_window()->NotifyAppCommand("browser-backward");
  window->host_window()->NotifyEnterFullScreen();
  window->host_window()->NotifyLeaveFullScreen();
  window->host_window()->NotifyTargetModeOn();
  window->host_window()->NotifyTargetModeOff();
  EXPECT_EQ(Text("events.join()"),
            "applicationCommand browser-backward,enteredFullScreen,leftFullScreen,"
            "enteredContentFullScreen,leftContentFullScreen");
  // EmitEvent answers whether a listener prevented the event: `go` is left alone and gives false,
  // `stop` is prevented and gives true.
  EXPECT_FALSE(EmitEvent(window, ScriptWindowObject::kApplicationCommandEvent, std::string("go")));
  EXPECT_TRUE(EmitEvent(window, ScriptWindowObject::kApplicationCommandEvent, std::string("stop")));
}

TEST_F(DesktopWindowMemberTest, AThousandCallsOfAMemberWithoutArgumentsAllocateNothing) {
  {
    // Finds out whether this build counts allocations at all. If a `new` leaves the counter
    // unchanged, the zero expected at the end would mean nothing, so the test is skipped. The
    // volatile pointer keeps the compiler from dropping the unused allocation.
    const uint64_t before = base::ThreadAllocationCountForTesting();
    int* volatile probe = new int(1);
    delete probe;
    if (base::ThreadAllocationCountForTesting() == before) {
      GTEST_SKIP() << "this build's allocator is not counted";
    }
  }
  ASSERT_NE(MakeWindow("w", "{}"), nullptr);
  v8::HandleScope scope(isolate());
  v8::Local<v8::Value> receiver = Run("w");
  // The function is fetched once and called through the engine interface, so compiling script text
  // or looking up the property is not part of what is counted.
  v8::Local<v8::Function> member = Run("w.removeAllMessageHooks").As<v8::Function>();
  // Ten calls beforehand let whatever is allocated on first use settle, so the counter started
  // after them sees only the cost of repeated calls.
  for (int i = 0; i < 10; ++i)
    ASSERT_FALSE(member->Call(context(), receiver, 0, nullptr).IsEmpty());
  const uint64_t before = base::ThreadAllocationCountForTesting();
  for (int i = 0; i < 1000; ++i) {
    // Each result handle goes with its own scope, so the handle storage does not grow.
    v8::HandleScope call_scope(isolate());
    if (member->Call(context(), receiver, 0, nullptr).IsEmpty()) break;
  }
  EXPECT_EQ(base::ThreadAllocationCountForTesting() - before, 0u);
}

}  // namespace
}  // namespace app

namespace app {
namespace {

// Each setter is checked where its value ends up, in the host window or in the taskbar's record,
// and not only by what the script call returns.
TEST_F(DesktopWindowMemberTest, TaskbarButtonsIconsAndTheBackdropReachTheDesktop) {
  runtime_base::IconFileWriter writer;
  writer.AddBitmap32(16, 0xff00ff00);
  writer.AddPng(32, 0xff0000ff);
  const std::string bytes = writer.Bytes();
  const std::string path =
      ::testing::TempDir() + "kiln-frame-icon-" + std::to_string(getpid()) + ".ico";
  ASSERT_EQ(base::WriteWholeFile(base::FilePath::FromUtf8Text(path), bytes.data(),
                                 static_cast<int>(bytes.size())),
            static_cast<int>(bytes.size()));
  ScriptWindowObject* window = MakeWindow("w", "{}");
  ASSERT_NE(window, nullptr);
  HostWindow* host = window->host_window();
  {
    // The wrapper's local handle ends with this scope; from here on the global `icon` keeps the
    // image alive for the buttons made below.
    v8::HandleScope scope(isolate());
    AppImage::Wrapped icon = AppImage::CreateFromIconFile(isolate(), base::ConvertUtf8ToWide(path));
    ASSERT_NE(icon.second, nullptr);
    SetGlobal("icon", icon.first);
  }
  EXPECT_EQ(Text("w.setFrameIcon(icon)"), "undefined");
  win::IconPixels small;
  win::IconPixels big;
  ASSERT_TRUE(win::GetIconPixels(host->small_icon(), &small));
  ASSERT_TRUE(win::GetIconPixels(host->big_icon(), &big));
  EXPECT_EQ(small.width, 16);
  EXPECT_EQ(big.width, 32);

  // `list(n)` makes n buttons that share the global `icon`, each with its own caption and a press
  // handler that does nothing.
  Text(
      "var button = (n) => ({icon, caption: 'Button ' + n, press: () => {}});"
      "var list = (count) => Array.from({length: count}, (_, n) => button(n));");
  // Seven is the most buttons that the Windows taskbar allows on a window's preview, so this is
  // the largest list that can succeed.
  EXPECT_EQ(Text("w.setTaskbarButtons(list(7))"), "true");
  win::TaskbarWindowState state;
  ASSERT_TRUE(win::GetTaskbarWindowState(host->handle(), &state));
  ASSERT_EQ(state.buttons.size(), 7u);
  EXPECT_TRUE(state.buttons_added);
  // Eight are refused before the taskbar hears of them: the seven stay.
  EXPECT_EQ(Text("w.setTaskbarButtons(list(8))"), "false");
  // Refused lists must not disturb what is in place, so the seven earlier buttons are still
  // expected.
  ASSERT_TRUE(win::GetTaskbarWindowState(host->handle(), &state));
  EXPECT_EQ(host->taskbar()->buttons().size(), 7u);

  // A clip of width 0 clears the clip; a tooltip is kept as given.
  EXPECT_EQ(Text("w.setTaskbarPreviewClip({x: 1, y: 2, width: 30, height: 40})"), "true");
  ASSERT_TRUE(win::GetTaskbarWindowState(host->handle(), &state));
  ASSERT_TRUE(state.thumbnail_clip.has_value());
  EXPECT_EQ(state.thumbnail_clip->right - state.thumbnail_clip->left, 30);
  // A width of zero is enough to clear the clip, even though the height is still 40. The answer is
  // true, since clearing is a successful request.
  EXPECT_EQ(Text("w.setTaskbarPreviewClip({x: 1, y: 2, width: 0, height: 40})"), "true");
  ASSERT_TRUE(win::GetTaskbarWindowState(host->handle(), &state));
  EXPECT_FALSE(state.thumbnail_clip.has_value());
  // The doubled backslash leaves the escape for the script parser, so the C++ source passes only
  // plain ASCII and the script sees the accented letter.
  EXPECT_EQ(Text("w.setTaskbarPreviewTooltip('caf\\u00e9')"), "true");
  ASSERT_TRUE(win::GetTaskbarWindowState(host->handle(), &state));
  EXPECT_EQ(state.thumbnail_tooltip, std::u16string(u"caf\u00e9"));

  Text("w.setBackdropColor('#00ff00')");
  // The colour text has no alpha, so `#00ff00` is stored as opaque green, `0xff00ff00`.
  EXPECT_EQ(host->GetViewBackgroundColor(), 0xff00ff00u);
}

}  // namespace
}  // namespace app

namespace app {
namespace {

// Pins the number and order of the members scripts can see, so adding, removing or moving one has
// to be matched here: the count and, when an end of the list changes, the four names at that end.
TEST_F(DesktopWindowMemberTest, ThePrototypeHoldsTheCommonMembersThenTheWindowsInOrder) {
  // `constructor` and the `_emitNativeEvent` that SetUp added are filtered out, as neither belongs
  // to the members being counted. `names` stays a global for the next check. The inner arrays join
  // with commas and the outer one with spaces, which gives the expected text its shape.
  EXPECT_EQ(Text("var names = Object.getOwnPropertyNames(DesktopWindow.prototype)"
                 "  .filter((n) => n !== 'constructor' && n !== '_emitNativeEvent');"
                 "[names.length, names.slice(0, 4), names.slice(-4)].join(' ')"),
            "105 destroy,isDestroyed,requestClose,takeFocus "
            "setShellProperties,setFrameIcon,windowId,pageView");
  // Methods are plain data properties; the two last are read-only accessors.
  EXPECT_EQ(Text("names.filter((n) => typeof Object.getOwnPropertyDescriptor("
                 "  DesktopWindow.prototype, n).value === 'function').length"),
            "103");
  // An accessor's descriptor has no `value`, which is why `windowId` and `pageView` are missing
  // from the count above: 105 names less these two leaves 103 methods. The undefined setter is
  // what makes the property read-only.
  EXPECT_EQ(Text("var d = Object.getOwnPropertyDescriptor(DesktopWindow.prototype, 'windowId');"
                 "[typeof d.get, typeof d.set].join()"),
            "function,undefined");
}

}  // namespace
}  // namespace app
