#include "app/api/sandboxed_page_client.h"

#include <gtest/gtest.h>

#include <string>

#include "app/api/image/image_module.h"
#include "app/api/process/linked_module_loader.h"
#include "app/api/process/process_module.h"
#include "app/test/script_engine_fixture.h"

namespace app {
namespace {

class SandboxedPageClientTest : public ScriptEngineTest {
 protected:
  void SetUp() override {
    ScriptEngineTest::SetUp();
    RegisterImageModule();
  }
  std::string Text(std::string_view source) {
    v8::Local<v8::Value> value = Run(source);
    if (value.IsEmpty()) return "threw: " + LastErrorMessage();
    v8::String::Utf8Value text(isolate(), value);
    return *text != nullptr ? *text : "?";
  }
};

TEST_F(SandboxedPageClientTest,
       TheModuleLoaderKeepsOneExportsObjectPerContextAndNamesWhatIsMissing) {
  v8::Local<v8::Object> binding = v8::Object::New(isolate());
  InstallSandboxProcessFunctions(binding, context());
  SetGlobal("binding", binding);
  EXPECT_EQ(Text("const a = binding.mod('image'); typeof a"), "object");
  EXPECT_EQ(Text("a === binding.mod('image')"), "true");
  EXPECT_TRUE(Run("binding.mod('no-such-module')").IsEmpty());
  EXPECT_NE(LastErrorMessage().find("'no-such-module'"), std::string::npos) << LastErrorMessage();
  EXPECT_TRUE(Run("binding.mod(7)").IsEmpty()) << "a number is refused";
  EXPECT_TRUE(Run("binding.mod()").IsEmpty()) << "so is nothing";
  EXPECT_EQ(Text("Array.isArray(binding.getArgv()) && binding.getArgv().length > 0"), "true");
  EXPECT_EQ(Text("[typeof binding.crash, typeof binding.hang, typeof binding.getProcessMemoryInfo,"
                 " typeof binding.getSystemMemoryInfo].join()"),
            "function,function,function,function");
}

TEST_F(SandboxedPageClientTest, DispatchCallsBeforeTheBootstrapAreDroppedAndAfterItReachScripts) {
  // Nothing is stored yet: nothing is called and nothing throws.
  CallHiddenDispatchMethod(context(), kDispatchMessageMethod,
                           {v8::String::NewFromUtf8Literal(isolate(), "early")});
  EXPECT_EQ(LastErrorMessage(), "");

  base::CommandLine line;
  line.LoadFromArgumentList({u"kiln", u"--preload=/app/pre.js"});
  SandboxedPageClient client(&line);
  client.SetUpScriptContext(context());
  EXPECT_EQ(Text("pageChannel.preload"), "/app/pre.js");
  // The client lets only a page's own frames load modules: this context is no frame's.
  EXPECT_NE(Text("pageChannel.loadModule('image')").find(kModulesRefusedMessage),
            std::string::npos);
  Run("globalThis.got = []; pageChannel.on('update', (...args) => got.push(args.join('+')))");
  v8::Local<v8::Value> arguments = Run("[1, 'two']");
  CallHiddenDispatchMethod(context(), kDispatchMessageMethod,
                           {v8::String::NewFromUtf8Literal(isolate(), "update"), arguments});
  CallHiddenDispatchMethod(context(), kDispatchMessageMethod,
                           {v8::String::NewFromUtf8Literal(isolate(), "other"), arguments});
  EXPECT_EQ(Text("got.join()"), "1+two");
  client.ReleaseScriptContext(context());
  CallHiddenDispatchMethod(context(), kDispatchMessageMethod,
                           {v8::String::NewFromUtf8Literal(isolate(), "update"), arguments});
  EXPECT_EQ(Text("got.join()"), "1+two") << "a released context's listeners are gone";
}

}  // namespace
}  // namespace app
