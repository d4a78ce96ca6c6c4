/*
 * Runs the handler behind a real message router, with recording page contents that keep each
 * script call and reload and own the zoom controller. Most tests set a stream, send "initialize"
 * to open the script gate, clear the recorded calls and then check what the next message produces.
 * The header joining is tested directly, without a router. Streams are local to each test, so they
 * are taken back from the handler, or the router is destroyed, where the handler's use of them
 * must end.
 */
#include "app/api/plugins/pdf_viewer_message_handler.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/api/plugins/test/recording_page_contents.h"
#include "base/process/logging.h"
#include "base/values/value_dictionary.h"
#include "runtime_base/page/page_message_router.h"

namespace app {
namespace {

using runtime_base::DocumentStream;
using runtime_base::ParsedUrl;

// Global because the log hook is a plain function and cannot carry state; while it is null,
// nothing is kept.
std::vector<std::string>* g_errors = nullptr;

// Keeps errors only, cut at `start` so that whatever precedes the message itself is left out.
bool KeepErrors(int32_t severity, const char*, int32_t, size_t start, const std::string& text) {
  if (severity == base::kLogError && g_errors != nullptr) g_errors->push_back(text.substr(start));
  return true;
}

base::ValueList Args(std::vector<base::Value> values) {
  base::ValueList list;
  for (base::Value& value : values) list.PushBack(std::move(value));
  return list;
}

// The argument list of a request whose callback id is `id`.
base::ValueList Id(const char* id) {
  base::ValueList list;
  list.AddString(id);
  return list;
}

// Header lines keep their order and may repeat a name, which the joining test relies on. The
// caller owns the stream and must keep it alive while the handler has it.
std::unique_ptr<DocumentStream> MakeStream(std::vector<std::pair<std::string, std::string>> lines) {
  auto stream = std::make_unique<DocumentStream>();
  stream->handle_url = ParsedUrl("kilnui://doc-viewer/stream/9");
  auto headers = std::make_shared<runtime_base::ResponseHeaders>();
  EXPECT_TRUE(headers->Parse("HTTP/1.1 200 OK"));
  for (const auto& [name, value] : lines) EXPECT_TRUE(headers->AddHeader(name, value));
  stream->response_headers = headers;
  return stream;
}

class DocumentViewerPageHandlerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    router_ = std::make_unique<runtime_base::PageMessageRouter>(&contents_);
    auto handler = std::make_unique<DocumentViewerPageHandler>("https://example.test/a.pdf");
    // The plain pointer is taken before the move, as the router owns the handler from then on; it
    // is good only as long as router_ is.
    handler_ = handler.get();
    router_->AddHandler(std::move(handler));
  }
  void TearDown() override {
    // The hook and the pointer outlast a single test, so both are reset here; g_errors points to a
    // vector local to the test that set it.
    base::InstallLogHandler(nullptr);
    g_errors = nullptr;
  }

  // The answer of the one script call so far to kiln.resolveCallback with `id`.
  const base::Value* AnswerTo(const std::string& id, size_t call = 0) {
    // Null covers every mismatch: no such call, another function, another id or no result.
    // Argument 0 is the id and argument 2 the result. The value returned belongs to the recorded
    // call, so it must be read before calls is cleared.
    if (contents_.calls.size() <= call) return nullptr;
    const auto& made = contents_.calls[call];
    std::string answered;
    const base::Value* result = nullptr;
    if (made.function != runtime_base::kResolveCallbackFunction ||
        !made.arguments->LookupStringAt(0, &answered) || answered != id ||
        !made.arguments->ElementAt(2, &result)) {
      return nullptr;
    }
    return result;
  }

  // Members are destroyed in reverse order, so the router and its handler go first, while the zoom
  // controller that the handler's destructor unregisters from still exists.
  RecordingPageContents contents_;
  std::unique_ptr<runtime_base::PageMessageRouter> router_;
  DocumentViewerPageHandler* handler_ = nullptr;
};

TEST_F(DocumentViewerPageHandlerTest, AnInitializeBeforeTheStreamIsAnsweredOnceWhenItComes) {
  // A level other than 0 makes the reset by Initialize visible below.
  contents_.zoom.SetZoomLevel(3);
  ASSERT_TRUE(router_->DispatchMessage(kViewerInitializeMessage, Id("first")));
  // Without a stream the id is only kept, yet the zoom is already reset.
  EXPECT_TRUE(contents_.calls.empty());
  EXPECT_TRUE(handler_->has_pending_initialize());
  EXPECT_EQ(contents_.zoom.zoom_mode(), runtime_base::PageZoomController::kManual);
  EXPECT_EQ(contents_.zoom.GetZoomLevel(), 0);

  std::unique_ptr<DocumentStream> stream = MakeStream({{"Content-Type", "application/pdf"}});
  handler_->SetStream(stream.get());
  // Exactly one call: the replayed request sets the zoom to 0 again, but it is 0 already, so no
  // zoom notice joins the answer.
  ASSERT_EQ(contents_.calls.size(), 1u);
  const base::Value* answer = AnswerTo("first");
  ASSERT_NE(answer, nullptr);
  const base::ValueDictionary* info = nullptr;
  ASSERT_TRUE(answer->AsDictionary(&info));
  std::string text;
  EXPECT_TRUE(info->LookupStringForKey(kViewerStreamUrlKey, &text));
  EXPECT_EQ(text, "kilnui://doc-viewer/stream/9");
  EXPECT_TRUE(info->LookupStringForKey(kViewerOriginalUrlKey, &text));
  EXPECT_EQ(text, "https://example.test/a.pdf");
  const base::ValueDictionary* headers = nullptr;
  ASSERT_TRUE(info->LookupDictionaryForKey(kViewerResponseHeadersKey, &headers));
  EXPECT_TRUE(headers->LookupStringForKey("Content-Type", &text));
  EXPECT_EQ(text, "application/pdf");

  // Setting the stream again answers nothing more; a later initialize is answered at once.
  handler_->SetStream(stream.get());
  EXPECT_EQ(contents_.calls.size(), 1u);
  ASSERT_TRUE(router_->DispatchMessage(kViewerInitializeMessage, Id("second")));
  ASSERT_EQ(contents_.calls.size(), 2u);
  EXPECT_NE(AnswerTo("second", 1), nullptr);
  // The stream ends with this scope, before the fixture's handler does, so the handler must forget
  // it here.
  handler_->SetStream(nullptr);
}

TEST(DocumentViewerResponseHeadersTest, RepeatedNamesAreJoinedInOrderAndDottedNamesStayKeys) {
  // The Set-Cookie lines are split up by other names, so joining has to find the earlier entry and
  // not just the previous line.
  std::unique_ptr<DocumentStream> stream = MakeStream({{"Set-Cookie", "a=1"},
                                                       {"x.viewer.note", "dotted"},
                                                       {"Set-Cookie", "b=2"},
                                                       {"Set-Cookie", "c=3"},
                                                       {"Accept-Ranges", "bytes"}});
  base::ValueDictionary headers;
  CollectResponseHeaders(stream->response_headers.get(), &headers);
  // Five lines with three different names give three entries.
  EXPECT_EQ(headers.size(), 3u);
  std::string text;
  EXPECT_TRUE(headers.LookupStringForKey("Set-Cookie", &text));
  EXPECT_EQ(text, "a=1, b=2, c=3");
  EXPECT_TRUE(headers.LookupStringForKey("x.viewer.note", &text));
  EXPECT_EQ(text, "dotted");
  // Had the name been taken as a path, "x.viewer.note" would have made a nested entry under "x".
  EXPECT_FALSE(headers.ContainsKey("x"));

  base::ValueDictionary none;
  CollectResponseHeaders(nullptr, &none);
  EXPECT_TRUE(none.empty());
}

TEST_F(DocumentViewerPageHandlerTest, ZoomIsReportedSetAndToldOnlyWhileTheViewerMayBeCalled) {
  // Before the viewer is initialised with a stream, zoom requests are not answered.
  ASSERT_TRUE(router_->DispatchMessage(kViewerGetInitialZoomMessage, Id("early")));
  EXPECT_TRUE(contents_.calls.empty());
  contents_.zoom.SetZoomMode(runtime_base::PageZoomController::kManual);
  // The handler does not observe the controller yet, so this change tells the script nothing.
  contents_.zoom.SetZoomLevel(1);
  EXPECT_TRUE(contents_.calls.empty());

  std::unique_ptr<DocumentStream> stream = MakeStream({});
  handler_->SetStream(stream.get());
  ASSERT_TRUE(router_->DispatchMessage(kViewerInitializeMessage, Id("init")));
  // Drops the answer to "initialize" and anything told about the reset from level 1 to 0, so that
  // index 0 is the next call made.
  contents_.calls.clear();

  // Level 0 is factor 1, by either name.
  for (const char* name : {kViewerGetInitialZoomMessage, kViewerGetDefaultZoomMessage}) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(router_->DispatchMessage(name, Id("zoom")));
    const base::Value* factor = AnswerTo("zoom");
    ASSERT_NE(factor, nullptr);
    EXPECT_EQ(factor->type(), base::Value::kDouble);
    EXPECT_DOUBLE_EQ(factor->NumberAsDouble(), 1.0);
    contents_.calls.clear();
  }

  // An integer level is set and answered as a double; the change is told to the viewer.
  base::ValueList set = Id("set");
  set.AddInteger(2);
  ASSERT_TRUE(router_->DispatchMessage(kViewerSetZoomMessage, set));
  EXPECT_EQ(contents_.zoom.GetZoomLevel(), 2);
  // Two calls in a fixed order: the notice is sent while the controller's level is being set, the
  // answer after that.
  ASSERT_EQ(contents_.calls.size(), 2u);
  EXPECT_EQ(contents_.calls[0].function, kViewerZoomNoticeFunction);
  std::string event;
  double factor = 0;
  EXPECT_TRUE(contents_.calls[0].arguments->LookupStringAt(0, &event));
  EXPECT_EQ(event, kViewerZoomChangedEvent);
  EXPECT_TRUE(contents_.calls[0].arguments->LookupDoubleAt(1, &factor));
  // Each level multiplies the factor by 1.2, so level 2 gives 1.2 * 1.2 = 1.44.
  EXPECT_NEAR(factor, 1.44, 1e-9);
  const base::Value* answered = AnswerTo("set", 1);
  ASSERT_NE(answered, nullptr);
  EXPECT_EQ(answered->type(), base::Value::kDouble);
  EXPECT_EQ(answered->NumberAsDouble(), 2.0);

  // Another page's change is not this viewer's.
  contents_.calls.clear();
  // The address of `set` serves only as a page pointer that differs from the controller's own.
  handler_->OnZoomLevelChanged(&set, 4, false);
  EXPECT_TRUE(contents_.calls.empty());

  // The router takes the handler down with it: the controller no longer tells it anything.
  EXPECT_TRUE(contents_.zoom.HasObserver(handler_));
  // This runs the handler's destructor, which removes it from the controller. The stream is still
  // alive here, so it need not be cleared first.
  router_ = nullptr;
  EXPECT_FALSE(contents_.zoom.HasObserver(handler_));
  contents_.zoom.SetZoomLevel(5);
  EXPECT_TRUE(contents_.calls.empty());
}

TEST_F(DocumentViewerPageHandlerTest, InterfaceTextsAndReload) {
  std::unique_ptr<DocumentStream> stream = MakeStream({});
  handler_->SetStream(stream.get());
  ASSERT_TRUE(router_->DispatchMessage(kViewerInitializeMessage, Id("init")));
  contents_.calls.clear();

  ASSERT_TRUE(router_->DispatchMessage(kViewerGetStringsMessage, Id("texts")));
  const base::Value* answer = AnswerTo("texts");
  ASSERT_NE(answer, nullptr);
  const base::ValueDictionary* texts = nullptr;
  ASSERT_TRUE(answer->AsDictionary(&texts));
  std::string text;
  EXPECT_TRUE(texts->LookupStringForKey("tooltipZoomIn", &text));
  EXPECT_EQ(text, "Zoom in");
  // "textdirection" is not among the viewer's own texts; finding it shows that the default page
  // entries were added as well.
  EXPECT_TRUE(texts->LookupStringForKey("textdirection", &text));
  EXPECT_EQ(text, "ltr");
  EXPECT_EQ(texts->size(), 14u + 4u);  // the viewer's own texts and the page defaults

  ASSERT_TRUE(router_->DispatchMessage(kViewerReloadMessage, base::ValueList()));
  // One reload, and false means that the cache was not bypassed.
  EXPECT_EQ(contents_.reloads, std::vector<bool>{false});
  handler_->SetStream(nullptr);
}

// A page's script decides what it sends: malformed messages are logged and dropped, and the
// main process goes on.
TEST_F(DocumentViewerPageHandlerTest, MalformedMessagesAreLoggedAndIgnored) {
  std::unique_ptr<DocumentStream> stream = MakeStream({});
  handler_->SetStream(stream.get());
  ASSERT_TRUE(router_->DispatchMessage(kViewerInitializeMessage, Id("init")));
  contents_.calls.clear();
  std::vector<std::string> errors;
  g_errors = &errors;
  // Installed after the setup, so only errors from the malformed messages are counted.
  base::InstallLogHandler(&KeepErrors);

  struct Case {
    const char* name;
    std::vector<base::Value> arguments;
  };
  std::vector<Case> cases;
  cases.push_back({kViewerInitializeMessage, {}});
  cases.push_back({kViewerInitializeMessage, {}});
  // A value made without arguments has no type, so the count of one is right and the callback id
  // check is what refuses it.
  cases.back().arguments.emplace_back();  // a null callback id
  cases.push_back({kViewerInitializeMessage, {}});
  cases.back().arguments.emplace_back("a");
  cases.back().arguments.emplace_back("b");
  cases.push_back({kViewerGetInitialZoomMessage, {}});
  cases.push_back({kViewerSetZoomMessage, {}});
  cases.back().arguments.emplace_back("z");
  cases.push_back({kViewerSetZoomMessage, {}});
  cases.back().arguments.emplace_back("z");
  // The count and the callback id are both fine here; only the reading of the level as a number
  // fails.
  cases.back().arguments.emplace_back("two");
  cases.push_back({kViewerGetStringsMessage, {}});
  cases.back().arguments.emplace_back("s");
  cases.back().arguments.emplace_back(1);
  cases.push_back({kViewerReloadMessage, {}});
  // "reload" takes no arguments, so even one is too many.
  cases.back().arguments.emplace_back("now");
  // No handler registers this name, so its single error comes from the router.
  cases.push_back({"noSuchMessage", {}});

  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    errors.clear();
    router_->DispatchMessage(c.name, Args(std::move(c.arguments)));
    EXPECT_TRUE(contents_.calls.empty());
    EXPECT_TRUE(contents_.reloads.empty());
    // Exactly one error each, because a handler method returns at its first failed check: the
    // empty "initialize" fails on its count and never reaches the callback id check.
    EXPECT_EQ(errors.size(), 1u);
  }
  // Neither "setZoom" case got as far as the controller, so the level is still the one that
  // "initialize" set.
  EXPECT_EQ(contents_.zoom.GetZoomLevel(), 0);
  handler_->SetStream(nullptr);
}

}  // namespace
}  // namespace app
