#include "app/api/modules/update_service_module.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "app/api/binding/script_exposed_object.h"
#include "app/host/window_list.h"
#include "app/test/script_engine_fixture.h"

namespace app {
namespace {

// The module's object with an emitting method that logs every event's name and arguments.
class UpdateServiceTest : public ScriptEngineTest {
 protected:
  void SetUp() override {
    ScriptEngineTest::SetUp();
    v8::Local<v8::Object> exports = v8::Object::New(isolate());
    InstallUpdateServiceModule(exports, v8::Undefined(isolate()), context());
    SetGlobal("module", exports);
    ASSERT_FALSE(Run("globalThis.log = []; globalThis.service = module.updateService;"
                     "module.UpdateService.prototype._emitNativeEvent = function (name, ...args) {"
                     "  log.push([name, ...args]); };")
                     .IsEmpty());
    service_ = UnwrapScriptObject<UpdateService>(isolate(), Run("service"));
    ASSERT_NE(service_, nullptr);
  }
  std::string Text(const char* source) {
    v8::Local<v8::Value> value = Run(source);
    if (value.IsEmpty()) return "threw " + LastErrorKind();
    v8::String::Utf8Value utf8(isolate(), value);
    return *utf8;
  }

  UpdateService* service_ = nullptr;
};

TEST_F(UpdateServiceTest, ReportsBecomeEvents) {
  service_->OnCheckingForUpdate();
  service_->OnUpdateAvailable();
  service_->OnUpdateNotAvailable();
  EXPECT_EQ(Text("log.map((e) => e[0] + ':' + (e[1].sender === service)).join()"),
            "checkStarted:true,updateFound:true,noUpdateFound:true");

  Text("log = []");
  service_->OnError("disk full");
  service_->OnErrorWithCode("refused", 7, "kiln.update");
  EXPECT_EQ(Text("log.map(([n, e, m]) => [n, e instanceof Error, e.message, m, e.code,"
                 "                        e.codeDomain].join('/')).join()"),
            "error/true/disk full/disk full//,error/true/refused/refused/7/kiln.update");
}

TEST_F(UpdateServiceTest, UpdateReadyPassesTheReleaseDate) {
  struct Case {
    base::WallTime released;
    const char* time;  // and whether it came as a Date
  } cases[] = {
      {base::WallTime::Max(), "Infinity,false"},  // a number: no date holds it
      {base::WallTime(), "0,true"},
      {base::WallTime::UnixEpoch() + base::Duration::FromMilliseconds(1500), "1500,true"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.time);
    Text("log = []");
    service_->OnUpdateDownloaded("notes", "v2", test.released, "https://updates.example/v2");
    EXPECT_EQ(
        Text("{ const [name, event, notes, version, date, address, apply] = log[0];"
             "  [name, notes, version, +date, date instanceof Date, address, typeof apply].join() "
             "}"),
        std::string("updateReady,notes,v2,") + test.time + ",https://updates.example/v2,function");
  }
  EXPECT_DOUBLE_EQ(ReleaseTimeToScriptTime(base::WallTime::Max()),
                   std::numeric_limits<double>::infinity());
}

TEST_F(UpdateServiceTest, MembersCheckTheirArguments) {
  struct Case {
    const char* script;
    const char* result;
  } cases[] = {
      {"service.setSourceAddress('https://u.example/', {a: 'b'}); service.getSourceAddress()", ""},
      {"service.setSourceAddress('https://u.example/', 5)", "undefined"},
      {"service.setSourceAddress(5)", "threw TypeError"},
      {"service.setSourceAddress()", "threw TypeError"},
      {"service.checkNow()", "undefined"},
      {"service.closeWindowsToApply()", "undefined"},
      {"new module.UpdateService().closeWindowsToApply()", "threw Error"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.script);
    EXPECT_EQ(Text(test.script), test.result);
  }
  // With no window open, applying observes nothing.
  EXPECT_FALSE(WindowList::Observers().Has(service_));
}

TEST_F(UpdateServiceTest, ADestroyedServiceLeavesTheWindowList) {
  WindowList::Observers().Add(service_);
  delete service_;
  EXPECT_FALSE(WindowList::Observers().Has(service_));
  service_ = nullptr;
}

}  // namespace
}  // namespace app
