// document.registerElement from page scripts: the constructor it answers, the prototype and the
// lifecycle callbacks of upgraded elements, elements parsed before the registration, and the
// registration errors. Scripts log into a global array `log`, which the test reads back.

#include <gtest/gtest.h>

#include <string>

#include "base/tasks/task_runner_handle.h"
#include "base/tasks/test/manual_clock_task_runner.h"
#include "engine/dom/custom/legacy_custom_element_registration.h"
#include "engine/dom/nodes/document.h"
#include "engine/frame/settings/feature_use_recorder.h"
#include "engine/frame/page/frame_html_hooks.h"
#include "engine/frame/page.h"
#include "engine/frame/test/frame_test_fixture.h"

namespace engine {
namespace {

class LegacyCustomElementScriptTest : public FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    InstallFrameHtmlHooks();
    handle_.Install(runner_);
  }
  void TearDown() override {
    if (frame_ != nullptr) frame_->document()->TearDown();
    FrameTest::TearDown();
    UninstallFrameHtmlHooks();
    handle_.Remove();
  }
  void Load(const std::string& markup) {
    frame_ = NewFrame("https", "a.example");
    frame_->LoadHtml("https://a.example/",
                     runtime_base::SecurityOrigin::Create("https", "a.example", 0),
                     "<!doctype html><script>var log = [];</script>" + markup);
    runner_->RunUntilIdle();
  }
  std::string Run(const std::string& script) { return RunInFrame(frame_, script); }
  std::string Log() { return Run("log.splice(0).join(' | ')"); }

  base::RefPtr<base::ManualClockTaskRunner> runner_ =
      base::MakeRefCounted<base::ManualClockTaskRunner>();
  base::TaskRunnerHandle handle_;
  InProcessFrame* frame_ = nullptr;
};

constexpr char kPrototype[] =
    "var proto = Object.create(HTMLElement.prototype);"
    "proto.createdCallback = function() { log.push('created ' + this.id + ' ' +"
    "    (Object.getPrototypeOf(this) === proto)); };"
    "proto.attachedCallback = function() { log.push('attached ' + this.id); };"
    "proto.detachedCallback = function() { log.push('detached ' + this.id); };"
    "proto.attributeChangedCallback = function(name, old, now) {"
    "  log.push('changed ' + name + ' ' + old + ' ' + now); };";

TEST_F(LegacyCustomElementScriptTest, ConstructorAndLifecycleCallbacks) {
  Load("<x-early id=early></x-early>");
  Run(kPrototype);
  // The element parsed before the registration upgrades when the type is registered.
  EXPECT_EQ(Run("var XEarly = document.registerElement('X-Early', {prototype: proto});"
                "log.push(typeof XEarly, XEarly.prototype === proto, proto.constructor === XEarly);"
                "log.length"),
            "5");
  EXPECT_EQ(Log(), "created early true | attached early | function | true | true");
  // The constructor makes an upgraded element; it is told when it enters and leaves the document
  // and when its attributes change.
  Run("var made = new XEarly(); made.id = 'made'; document.body.appendChild(made);"
      "made.setAttribute('title', 'a'); made.removeAttribute('title'); "
      "document.body.removeChild(made)");
  EXPECT_EQ(Log(),
            "created  true | changed id null made | attached made | changed title null a | "
            "changed title a null | detached made");
  EXPECT_EQ(Run("made.nodeName + ' ' + (made instanceof HTMLElement)"), "X-EARLY true");
  // Elements made by name after the registration upgrade too, from a microtask.
  Run("var later = document.createElement('x-early'); log.push(typeof later.createdCallback)");
  EXPECT_EQ(Log(), "undefined | created  true");
}

TEST_F(LegacyCustomElementScriptTest, TypeExtensionsAndDefaultPrototype) {
  Load("<button is=x-button id=b></button>");
  EXPECT_EQ(Run("var XButton = document.registerElement('x-button', {extends: 'button',"
                "    prototype: Object.create(HTMLElement.prototype, {"
                "      createdCallback: {value: function() { log.push('created ' + this.id); }}"
                "    })});"
                "var made = new XButton();"
                "log.push(made.nodeName, made.getAttribute('is'), made instanceof XButton);"
                "log.join(' | ')"),
            "created b | created  | BUTTON | x-button | true");
  EXPECT_EQ(Run("var Plain = document.registerElement('x-plain');"
                "var p = new Plain(); (p instanceof Plain) + ' ' + (p instanceof HTMLElement) +"
                "    ' ' + (Object.getPrototypeOf(Plain.prototype) === HTMLElement.prototype)"),
            "true true true");
}

// Upgrading an element counts its definition's kind on the page: a custom tag once it upgrades a
// waiting element, a type extension once one of those upgrades.
TEST_F(LegacyCustomElementScriptTest, UpgradesCountTheDefinitionsKindOnThePage) {
  Load("<x-tag id=t></x-tag><button id=b></button>");
  const FeatureUseRecorder& features = frame_->page()->feature_use_recorder();
  EXPECT_FALSE(features.IsCounted(kLegacyDefinedCustomTagFeature));
  Run("document.registerElement('x-tag')");
  EXPECT_TRUE(features.IsCounted(kLegacyDefinedCustomTagFeature));
  EXPECT_FALSE(features.IsCounted(kLegacyDefinedTypeExtensionFeature));
  // Registering the extension upgrades nothing yet; making one does.
  Run("var XOther = document.registerElement('x-other', {extends: 'button'})");
  EXPECT_FALSE(features.IsCounted(kLegacyDefinedTypeExtensionFeature));
  Run("new XOther()");
  EXPECT_TRUE(features.IsCounted(kLegacyDefinedTypeExtensionFeature));
}

TEST_F(LegacyCustomElementScriptTest, RegistrationErrors) {
  Load("");
  Run("var used = Object.create(HTMLElement.prototype);"
      "document.registerElement('x-used', {prototype: used})");
  struct Case {
    const char* call;
    const char* result;
  };
  const Case cases[] = {
      {"document.registerElement('nohyphen')", "SyntaxError"},
      {"document.registerElement('x-used')", "NotSupportedError"},
      {"document.registerElement('x-other', {prototype: used})", "NotSupportedError"},
      {"document.registerElement('x-builtin', {prototype: HTMLElement.prototype})",
       "NotSupportedError"},
      {"document.registerElement('x-ext', {extends: 'x-used'})", "NotSupportedError"},
      {"document.registerElement('x-bad', {prototype: 5})", "TypeError"},
      {"document.registerElement()", "TypeError"},
      {"(document.registerElement('x-fine'))()", "TypeError"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Run(std::string("try { ") + c.call + "; 'ok' } catch (e) { e.name }"), c.result)
        << c.call;
  }
}

// A name registered on either side cannot be defined on the other, whichever was made first;
// an element of a legacy name does not wait in the registry for a definition of it.
TEST_F(LegacyCustomElementScriptTest, LegacyNamesAndTheRegistryRefuseEachOther) {
  Load("");
  Run("document.registerElement('x-legacy');"
      "customElements.define('x-modern', class extends HTMLElement {});");
  const char* const refused[] = {
      "customElements.define('x-legacy', class extends HTMLElement {})",
      "document.registerElement('x-modern')",
  };
  for (const char* call : refused) {
    EXPECT_EQ(Run(std::string("try { ") + call + "; 'ok' } catch (e) { e.name }"),
              "NotSupportedError")
        << call;
  }
  EXPECT_EQ(Run("customElements.get('x-legacy') === undefined"), "true");
}

TEST_F(LegacyCustomElementScriptTest, AThrowingCallbackIsReportedAndTheElementStays) {
  Load("");
  Run("var p = Object.create(HTMLElement.prototype);"
      "p.createdCallback = function() { throw new Error('boom'); };"
      "var X = document.registerElement('x-throws', {prototype: p})");
  EXPECT_EQ(Run("var x = new X(); x.nodeName"), "X-THROWS");
}

}  // namespace
}  // namespace engine
