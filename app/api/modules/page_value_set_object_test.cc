#include "app/api/modules/page_value_set_object.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/api/binding/script_value_conversion.h"
#include "app/api/page/page_view_object.h"
#include "app/api/page/test/page_process_script_fixture.h"
#include "app/host/page_side/preference_list_receiver.h"
#include "app/messages/host_message_kinds.h"
#include "app/test/script_engine_fixture.h"
#include "base/callback/bind.h"

namespace app {
namespace {

// A page process's channel: keeps what is sent.
class RecordingProcess final : public runtime_base::HostMessageSender {
 public:
  bool Send(std::unique_ptr<runtime_base::HostMessage> message) override {
    sent.push_back(std::move(message));
    return true;
  }
  std::vector<std::unique_ptr<runtime_base::HostMessage>> sent;
};

TEST(PageValueBroadcasterTest, QualifyingProcessesGetEverySetsWholeList) {
  // Child 1 shows a window's page, child 3 a remote page's.
  const auto by_child = [](int32_t child_id, runtime_base::HostedPage*) {
    return IsPageValueTargetMode(child_id == 1 ? kPageViewWindow : kPageViewRemote);
  };
  PageValueBroadcaster first(base::BindRepeating(by_child));
  PageValueBroadcaster second(base::BindRepeating(by_child));
  base::ValueDictionary theme;
  theme.StoreStringForKey("theme", "dark");
  EXPECT_EQ(first.AddEntry(theme), 1);
  EXPECT_EQ(first.AddEntry(theme), 2);
  first.RemoveEntry(1);
  first.RemoveEntry(77);
  EXPECT_EQ(first.AddEntry(theme), 3) << "ids are never reused";

  RecordingProcess window;
  NotifyPageProcessCreated(1, nullptr, &window);
  NotifyPageProcessCreated(1, nullptr, &window);  // told again in the next task: served once
  ASSERT_EQ(window.sent.size(), 2u);
  RecordingProcess remote;
  NotifyPageProcessCreated(3, nullptr, &remote);
  EXPECT_TRUE(remote.sent.empty());

  // The page side keeps what arrives: the first set's two entries, then the empty second list.
  PreferenceListReceiver receiver;
  for (const auto& message : window.sent) {
    EXPECT_EQ(message->type(), PreferenceListMessage::kType);
    EXPECT_EQ(message->routing_id(), runtime_base::kControlRoutingId);
    EXPECT_TRUE(receiver.OnControlMessageReceived(*message));
    ASSERT_NE(receiver.list(), nullptr);
    if (receiver.list()->size() == 2) {
      const base::ValueDictionary* entry = nullptr;
      ASSERT_TRUE(receiver.list()->LookupDictionaryAt(0, &entry));
    }
  }
  EXPECT_EQ(receiver.list()->size(), 0u) << "an empty set sends an empty list";
}

TEST(PageValueBroadcasterTest, OnlyWindowAndSubviewPagesAreTargets) {
  for (int32_t mode = kPageViewBackground; mode <= kPageViewOffscreen; ++mode) {
    SCOPED_TRACE(mode);
    EXPECT_EQ(IsPageValueTargetMode(mode), mode == 1 || mode == 4);
  }
}

class PageValueSetModuleTest : public ScriptEngineTest {
 protected:
  void SetUp() override {
    ScriptEngineTest::SetUp();
    v8::Local<v8::Object> exports = v8::Object::New(isolate());
    InstallPageValueSetModule(exports, v8::Undefined(isolate()), context());
    SetGlobal("module", exports);
  }
  void TearDown() override {
    Run("globalThis.set = null;");
    ScriptEngineTest::TearDown();
  }
  std::string Text(const std::string& source) {
    v8::Local<v8::Value> value = Run(source);
    return value.IsEmpty() ? "threw " + LastErrorKind() : ScriptValueToUtf8StringOrEmpty(value);
  }
};

TEST_F(PageValueSetModuleTest, ScriptsAddAndRemoveDictionaries) {
  EXPECT_EQ(Text("globalThis.set = module.createPageValueSet();"
                 "String([set.add({a: 1}), set.add({b: [2]})])"),
            "1,2");
  EXPECT_EQ(Text("set.remove(2); String(set.add({}))"), "3");
  EXPECT_EQ(Text("set.add('text')"), "threw TypeError");
  EXPECT_EQ(Text("set.remove('one')"), "threw TypeError");
  EXPECT_EQ(Text("set.add.call({}, {})"), "threw Error");
  EXPECT_EQ(Text("String(module.createPageValueSet().add({}))"), "1") << "sets are independent";
  // No page view shows a page of an unknown process.
  EXPECT_FALSE(IsPageValueTarget(isolate(), 12345, nullptr));
}

class PageValueTargetTest : public PageProcessScriptTest {
 protected:
  PageValueTargetTest() : PageProcessScriptTest("page-values-test") {}
};

TEST_F(PageValueTargetTest, AScriptMadeViewsModeDecidesBeforeItsViewShowsTheProcess) {
  // A view made by script records its mode on its page before the page's first process
  // launches; a navigation that moves the page to a new process finds it there too, while the
  // view still shows the old process.
  const struct {
    const char* options;
    bool target;
  } cases[] = {{"({session: partition})", true},
               {"({session: partition, subview: true})", true},
               {"({session: partition, offscreen: true})", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.options);
    v8::HandleScope scope(isolate());
    v8::Local<v8::Value> options = Run(c.options);
    ASSERT_FALSE(options.IsEmpty()) << LastErrorMessage();
    auto [wrapper, view] = PageViewObject::CreatePageViewObject(
        isolate(), ScriptDictionary(isolate(), options.As<v8::Object>()));
    ASSERT_NE(view, nullptr);
    ASSERT_NE(view->contents(), nullptr);
    EXPECT_EQ(PageViewObject::RecordedViewMode(view->contents()), view->mode());
    const int32_t pending_child = 987654;  // no view shows it
    EXPECT_EQ(IsPageValueTarget(isolate(), pending_child, view->contents()), c.target);
    EXPECT_EQ(IsPageValueTarget(isolate(), view->GetProcessId(), nullptr), c.target);
  }
  EXPECT_EQ(PageViewObject::RecordedViewMode(nullptr), -1);
}

}  // namespace
}  // namespace app
