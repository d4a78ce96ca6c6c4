#include "app/api/page/test/page_process_script_fixture.h"

#include <unistd.h>

#include <chrono>
#include <thread>

#include "app/api/binding/script_dictionary.h"
#include "app/api/page/page_view_object.h"
#include "base/callback/bind.h"
#include "base/files/path_keys.h"
#include "base/text/utf_conversion.h"
#include "base/values/value.h"
#include "runtime_base/process/process_clients.h"

namespace app {

void PageProcessScriptTest::SetUp() {
  ScriptEngineTest::SetUp();
  ASSERT_EQ(access(test::KilnProgram().c_str(), X_OK), 0) << "kiln is built beside the tests";
  ASSERT_TRUE(base::GetPathForKey(base::kPathExecutableFile, &saved_program_));
  ASSERT_TRUE(base::OverridePathForKey(base::kPathExecutableFile,
                                       base::FilePath(base::ConvertUtf8ToWide(test::KilnProgram())),
                                       true, false));
  runtime_base::SetMainProcessClient(&pages_);
  ASSERT_TRUE(threads_.Start());
  session_ = GetOrCreateSessionContext(session_name_, true, base::Value());
  auto [partition, object] = PartitionContext::WrapPartitionBackend(isolate(), session_.get());
  ASSERT_NE(object, nullptr);
  partition_ = object;
  SetGlobal("partition", partition);
}

void PageProcessScriptTest::TearDown() {
  DestroyViews();
  RunPosted(4);
  Settle();
  delete partition_;
  partition_ = nullptr;
  session_.reset();
  runtime_base::SetMainProcessClient(nullptr);
  base::OverridePathForKey(base::kPathExecutableFile, saved_program_, true, false);
  ScriptEngineTest::TearDown();
}

PageViewObject* PageProcessScriptTest::MakeView(const std::string& name,
                                                const std::string& options) {
  v8::HandleScope scope(isolate());
  v8::Local<v8::Value> value = Run("Object.assign({session: partition}, " + options + ")");
  EXPECT_FALSE(value.IsEmpty()) << LastErrorMessage();
  if (value.IsEmpty()) return nullptr;
  auto [wrapper, view] = PageViewObject::CreatePageViewObject(
      isolate(), ScriptDictionary(isolate(), value.As<v8::Object>()));
  if (view != nullptr) {
    SetGlobal(name, wrapper);
    made_views_.push_back(name);
  }
  return view;
}

void PageProcessScriptTest::DestroyViews() {
  for (const std::string& name : made_views_) Text("try { " + name + ".destroy() } catch (e) {}");
  made_views_.clear();
}

bool PageProcessScriptTest::WaitFor(const std::function<bool()>& condition) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    RunPosted();
    std::this_thread::yield();
  }
  return true;
}

void PageProcessScriptTest::RunPosted(int rounds) {
  for (int i = 0; i < rounds; ++i) {
    bool woken = false;
    runtime_base::PostTaskToThread(runtime_base::kHostThreadMain, KILN_FROM_HERE,
                                   base::BindOnce([&woken] { woken = true; }));
    WakeMain();
    RunMainUntil([&] { return woken; });
  }
}

bool PageProcessScriptTest::RunUntil(const std::function<bool()>& condition, int rounds) {
  for (int i = 0; i < rounds && !condition(); ++i) RunPosted();
  return condition();
}

std::string PageProcessScriptTest::Text(const std::string& source) {
  v8::HandleScope scope(isolate());
  v8::Local<v8::Value> value = Run(source);
  if (value.IsEmpty()) return "threw " + LastErrorKind() + ": " + LastErrorMessage();
  v8::String::Utf8Value text(isolate(), value);
  return *text != nullptr ? *text : "";
}

}  // namespace app
