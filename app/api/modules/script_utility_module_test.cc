#include "app/api/modules/script_utility_module.h"

#include <gtest/gtest.h>

#include <string>

#include "app/api/binding/collection_for_testing.h"
#include "app/api/modules/collected_object_watcher.h"
#include "app/api/modules/release_notifiers.h"
#include "app/test/script_engine_fixture.h"

namespace app {
namespace {

// The module's exports are the global `util`.
class ScriptUtilityModuleTest : public ScriptEngineTest {
 protected:
  void SetUp() override {
    ScriptEngineTest::SetUp();
    v8::Local<v8::Object> exports = v8::Object::New(isolate());
    InstallScriptUtilityModule(exports, v8::Undefined(isolate()), context());
    SetGlobal("util", exports);
  }
  std::string Text(const std::string& source) {
    v8::Local<v8::Value> value = Run("{" + source + "}");
    if (value.IsEmpty()) return "threw " + LastErrorKind();
    v8::String::Utf8Value utf8(isolate(), value);
    return *utf8;
  }
};

TEST_F(ScriptUtilityModuleTest, HiddenValuesStayUnseenAndAreFoundAgain) {
  struct Case {
    const char* script;
    const char* expected;
  } cases[] = {
      {"const o = {}; util.setHiddenValue(o, 'k', 5);"
       "[util.getHiddenValue(o, 'k' + ''), Object.getOwnPropertyNames(o).length,"
       " Reflect.ownKeys(o).length, JSON.stringify(o)].join()",
       "5,0,0,{}"},
      {"const o = {}; String(util.getHiddenValue(o, 'k'))", "undefined"},
      {"const o = {}; util.setHiddenValue(o, 'k', 1); util.clearHiddenValue(o, 'k');"
       "String(util.getHiddenValue(o, 'k'))",
       "undefined"},
      {"const o = {}; util.setHiddenValue(o, 'k', 1); util.setHiddenValue(o, 'k', undefined);"
       "String(util.getHiddenValue(o, 'k'))",
       "undefined"},
      {"const o = {}; util.setHiddenValue(o, 'a', 1); util.setHiddenValue(o, 'b', 2);"
       "util.getHiddenValue(o, 'a') + util.getHiddenValue(o, 'b')",
       "3"},
      {"const o = {}; util.getObjectHash(o) === util.getObjectHash(o) &&"
       " Number.isInteger(util.getObjectHash(o))",
       "true"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.script);
    EXPECT_EQ(Text(test.script), test.expected);
  }
}

TEST_F(ScriptUtilityModuleTest, WrongArgumentsThrowTheArgumentError) {
  const char* cases[] = {
      "util.setHiddenValue({}, 'k')",      "util.getHiddenValue({}, 3)",
      "util.getHiddenValue(3, 'k')",       "util.getObjectHash('text')",
      "util.notifyViaPageView({}, 1, {})", "util.notifyViaPageView({}, 1.5, {})",
      "util.notifyViaHost({}, 'one')",     "util.notifyViaHost(1, 1)",
      "util.urlsMatch('https://a/', 3)",   "util.urlsMatch('https://a/')",
  };
  for (const char* script : cases) {
    SCOPED_TRACE(script);
    EXPECT_EQ(Text(script).rfind("threw ", 0), 0u);
  }
}

TEST_F(ScriptUtilityModuleTest, UrlsMatchLeavesOutTheFragmentOnly) {
  struct Case {
    const char* first;
    const char* second;
    bool match;
  } cases[] = {
      {"https://a.test/x#one", "https://a.test/x#two", true},
      {"https://a.test/x", "https://a.test/x#", true},
      {"HTTPS://A.test:443/x", "https://a.test/x", true},
      {"https://a.test/x?q", "https://a.test/x", false},
      {"https://a.test/x", "http://a.test/x", false},
      {"not a url", "also not", true},  // both fail to parse: equal reductions
      {"not a url", "https://a.test/", false},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(std::string(test.first) + " / " + test.second);
    EXPECT_EQ(Text(std::string("util.urlsMatch('") + test.first + "', '" + test.second + "')"),
              test.match ? "true" : "false");
  }
}

TEST_F(ScriptUtilityModuleTest, EngineRequestsAnswerNothingAndMapsAreMade) {
  EXPECT_EQ(Text("String(util.captureHeapSnapshot()) + String(util.requestEngineAction())"),
            "undefinedundefined");
  EXPECT_EQ(Text("util.createIdWeakMap().constructor.name + util.createPairWeakMap().has([1, 1])"),
            "WeakValueMapfalse");
}

// A watcher that counts its collections through a counter the test owns.
class CountingWatcher final : public CollectedObjectWatcher {
 public:
  CountingWatcher(v8::Isolate* isolate, v8::Local<v8::Object> object, int* collected, int* deleted)
      : CollectedObjectWatcher(isolate, object), collected_(collected), deleted_(deleted) {}
  ~CountingWatcher() override { ++*deleted_; }
  void OnObjectCollected() override { ++*collected_; }
  base::WeakLink<CollectedObjectWatcher> Link() { return GetWeakLink(); }

 private:
  int* const collected_;
  int* const deleted_;
};

TEST_F(ScriptUtilityModuleTest, WatcherActsOnceOnCollectionAndDeletesItself) {
  int collected = 0, deleted = 0;
  {
    v8::HandleScope scope(isolate());
    new CountingWatcher(isolate(), v8::Object::New(isolate()), &collected, &deleted);
  }
  CollectAllGarbageForTesting(isolate());
  EXPECT_EQ(collected, 1);
  EXPECT_EQ(deleted, 1);
  CollectAllGarbageForTesting(isolate());
  EXPECT_EQ(collected, 1);
}

TEST_F(ScriptUtilityModuleTest, WatcherDeletedFirstHearsNothingAndItsLinksDie) {
  int collected = 0, deleted = 0;
  v8::HandleScope scope(isolate());
  auto* watcher = new CountingWatcher(isolate(), v8::Object::New(isolate()), &collected, &deleted);
  base::WeakLink<CollectedObjectWatcher> link = watcher->Link();
  EXPECT_TRUE(link);
  delete watcher;
  EXPECT_FALSE(link);
  CollectAllGarbageForTesting(isolate());
  EXPECT_EQ(collected, 0);
  // Without an object a watcher never acts; its owner deletes it.
  auto* empty = new CountingWatcher(isolate(), v8::Local<v8::Object>(), &collected, &deleted);
  EXPECT_FALSE(empty->watching());
  CollectAllGarbageForTesting(isolate());
  EXPECT_EQ(collected, 0);
  delete empty;
  EXPECT_EQ(deleted, 2);
}

TEST_F(ScriptUtilityModuleTest, NotifiersWithoutAFrameOrViewSendNothing) {
  // No frame's script runs in this process: the page-side notifier keeps no frame, and a page
  // view without contents has no page to tell; both go quietly with their objects.
  Run("util.notifyViaHost({}, 3); util.notifyViaHost({}, 3);");
  {
    // The watched object must not stay alive in this scope's handles: its collection ends the
    // watcher.
    v8::HandleScope scope(isolate());
    PageViewReleaseNotifier::Watch(isolate(), v8::Object::New(isolate()), 4, nullptr);
  }
  CollectAllGarbageForTesting(isolate());
  SUCCEED();
}

}  // namespace
}  // namespace app
