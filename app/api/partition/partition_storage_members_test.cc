#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/api/partition/partition_context.h"
#include "app/api/session/session_context.h"
#include "app/api/session/test/test_pages.h"
#include "app/test/host_threads_fixture.h"
#include "app/test/script_engine_fixture.h"
#include "base/files/temporary_directory.h"

namespace app {
namespace {

// The main-thread members over a real session and the host threads.
class PartitionStorageMembersTest : public ScriptEngineTest, public HostThreadHops {
 protected:
  void SetUp() override {
    ScriptEngineTest::SetUp();
    ASSERT_TRUE(threads_.Start());
    Attach("storage-members-test");
  }
  void TearDown() override {
    Detach();
    ScriptEngineTest::TearDown();
  }
  void Attach(const std::string& name) {
    session_ = GetOrCreateSessionContext(name, true, base::Value());
    auto [wrapper, object] = PartitionContext::WrapPartitionBackend(isolate(), session_.get());
    ASSERT_NE(object, nullptr);
    object_ = object;
    SetGlobal("partition", wrapper);
  }
  void Detach() {
    delete object_;
    object_ = nullptr;
    Settle();
    session_.reset();
    Settle();
  }
  bool RunBoolean(const std::string& source) {
    v8::Local<v8::Value> value = Run(source);
    return !value.IsEmpty() && value->IsTrue();
  }
  std::string RunText(const std::string& source) {
    v8::Local<v8::Value> value = Run(source);
    if (value.IsEmpty()) return "threw: " + LastErrorMessage();
    v8::String::Utf8Value text(isolate(), value);
    return *text;
  }

  runtime_base::HostThreads threads_;
  BrowsingContextUse<SessionContext> session_;
  PartitionContext* object_ = nullptr;
};

// Clearing cookies stamps the time before the storage area is asked: the stamp is there while the
// clearing still runs; a clearing without the cookie kind stamps nothing.
TEST_F(PartitionStorageMembersTest, TheCookieStampComesBeforeTheClearing) {
  PartitionPreferences* preferences = session_->GetPreferences();
  Run("var done = 0; partition.eraseStoredData({kindList: ['tables']}, () => { done++; });");
  EXPECT_EQ(preferences->GetValue(SessionContext::kCookiesClearedPreference), nullptr);
  while (!RunBoolean("done === 1")) Settle();

  Run("partition.eraseStoredData({kindList: ['Cookies']}, () => { done++; });");
  const base::Value* stamp = preferences->GetValue(SessionContext::kCookiesClearedPreference);
  ASSERT_NE(stamp, nullptr);
  EXPECT_TRUE(RunBoolean("done === 1")) << "the clearing has not finished yet";
  std::string text;
  ASSERT_TRUE(stamp->AsString(&text));
  EXPECT_GT(std::stoll(text), base::WallTime::kUnixEpochOffset);
  while (!RunBoolean("done === 2")) Settle();
  // A function alone is the completion.
  Run("partition.eraseStoredData(() => { done++; });");
  while (!RunBoolean("done === 3")) Settle();
}

// The page view a test names: the global "marker" for page process 7, none for the others.
v8::Local<v8::Object> FindTestView(v8::Isolate* isolate, int32_t child_process_id) {
  if (child_process_id != 7) return {};
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  return context->Global()
      ->Get(context, v8::String::NewFromUtf8Literal(isolate, "marker"))
      .ToLocalChecked()
      .As<v8::Object>();
}

// The handler gets (page view or null, the permission's name, an answer function): true grants,
// false refuses, anything else is the argument error and leaves the question open.
TEST_F(PartitionStorageMembersTest, ThePermissionHandlerAnswersForThePage) {
  PartitionContext::SetPageViewObjectFinder(&FindTestView);
  Run("var marker = {}; var asked = []; var answers = [];"
      "partition.setPermissionHandler((view, name, answer) => {"
      "  asked.push((view === marker ? 'view' : String(view)) + ':' + name);"
      "  try { answer('yes'); } catch (error) { answers.push(error.constructor.name); }"
      "  answer(name === 'geoposition');"
      "});");
  std::vector<std::vector<int32_t>> replies;
  auto ask = [&](TestPage* page, std::vector<int32_t> kinds) {
    TestFrame frame(page);
    session_->GetPermissionManager()->RequestPermissions(
        kinds, &frame, "https://a.test", true,
        base::BindOnce([](std::vector<std::vector<int32_t>>* out,
                          std::vector<int32_t> statuses) { out->push_back(std::move(statuses)); },
                       &replies));
  };
  TestPage viewed(7);
  TestPage unknown(8);
  ask(&viewed, {4, 15});
  ask(&unknown, {99});
  PartitionContext::SetPageViewObjectFinder(nullptr);
  ASSERT_EQ(replies.size(), 2u);
  EXPECT_EQ(replies[0], std::vector<int32_t>({kPermissionGranted, kPermissionDenied}));
  EXPECT_EQ(replies[1], std::vector<int32_t>({kPermissionDenied}));
  EXPECT_EQ(RunText("asked.join()"), "view:geoposition,view:open-outside,null:unnamed");
  EXPECT_EQ(RunText("answers.join()"), "TypeError,TypeError,TypeError");

  Run("partition.setPermissionHandler(null);");
  EXPECT_FALSE(session_->GetPermissionManager()->has_request_handler());
  EXPECT_EQ(RunText("partition.setPermissionHandler({})"), "threw: The handler must be a function or null");
}

// The item is made in a task of the main thread, not during the call; the task holds the item
// manager weakly, so a session that went first leaves it nothing to do.
TEST_F(PartitionStorageMembersTest, RestoredItemsAreMadeInAPostedTaskBoundWeakly) {
  runtime_base::ItemManager* items = session_->GetItemManager();
  Run("partition.restoreItem({path: '/tmp/kiln-restored.bin', urlTrail: ['http://a.test/f'],"
      "                       offset: 3, length: 9, dataType: 'text/plain'});");
  EXPECT_EQ(items->size(), 0u);
  Settle();
  ASSERT_EQ(items->size(), 1u);
  runtime_base::Item* item = items->FindItem(1);
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->GetState(), runtime_base::kItemInterrupted);
  EXPECT_EQ(item->GetReceivedBytes(), 3);
  EXPECT_EQ(item->GetTotalBytes(), 9);
  EXPECT_EQ(item->GetMimeType(), "text/plain");
  EXPECT_EQ(item->GetGuid().size(), 36u);
  EXPECT_TRUE(item->GetStartTime().IsNull());

  Detach();
  Attach("storage-members-gone");
  Run("partition.restoreItem({path: '/tmp/kiln-gone.bin', urlTrail: ['http://a.test/f'],"
      "                       length: 9});");
  delete object_;
  object_ = nullptr;
  session_.reset();  // the manager goes before the posted task runs
  Settle();
  SUCCEED() << "the task found its manager gone";
}

// The items folder preference moves later items of the session and is kept in its store; an
// empty path goes back to the downloads folder.
TEST_F(PartitionStorageMembersTest, TheItemsFolderFollowsThePreference) {
  runtime_base::ItemManager* items = session_->GetItemManager();
  const base::FilePath downloads = items->folder();
  Run("partition.setItemsFolder('/tmp/kiln-items');");
  EXPECT_EQ(items->folder().value(), u"/tmp/kiln-items");
  std::u16string stored;
  const base::Value* value =
      session_->GetPreferences()->GetValue(SessionContext::kItemsFolderPreference);
  ASSERT_NE(value, nullptr);
  ASSERT_TRUE(value->AsString(&stored));
  EXPECT_EQ(stored, u"/tmp/kiln-items");
  Run("partition.setItemsFolder(null);");
  EXPECT_EQ(items->folder(), downloads);
  EXPECT_EQ(session_->GetPreferences()->GetValue(SessionContext::kItemsFolderPreference), nullptr);
  EXPECT_EQ(RunText("partition.getUserAgent()"), session_->GetUserAgent());
}

}  // namespace
}  // namespace app
