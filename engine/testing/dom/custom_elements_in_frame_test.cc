// Custom elements as a page's scripts see them: window.customElements (define, get and
// whenDefined), the HTMLElement base class, upgrades of parsed elements, and the reactions that
// element creation, insertion, removal, adoption and attribute changes queue. Scripts log into a
// global array `log`, which the test reads back.

#include <gtest/gtest.h>

#include <string>

#include "base/tasks/task_runner_handle.h"
#include "base/tasks/test/manual_clock_task_runner.h"
#include "engine/dom/custom/custom_element.h"
#include "engine/dom/custom/script_custom_element_definition.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/document_fragment.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/parser/markup_document_parser.h"
#include "engine/frame/page/frame_html_hooks.h"
#include "engine/frame/test/frame_test_fixture.h"
#include "engine/html/window_object.h"

namespace engine {
namespace {

class CustomElementsInFrameTest : public FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    InstallFrameHtmlHooks();
    handle_.Install(runner_);
  }
  void TearDown() override {
    SetCustomizedBuiltInElementsEnabled(customized_built_ins_);
    FrameTest::TearDown();
    UninstallFrameHtmlHooks();
    handle_.Remove();
  }

  InProcessFrame* Load(const std::string& markup) {
    InProcessFrame* frame = NewFrame("https", "a.example");
    frame->LoadHtml("https://a.example/",
                    runtime_base::SecurityOrigin::Create("https", "a.example", 0),
                    "<!doctype html><script>var log = [];</script>" + markup);
    return frame;
  }

  // Runs `source`, then the microtasks it queued.
  std::string Run(InProcessFrame* frame, const char* source) {
    std::string result = RunInFrame(frame, source);
    isolate()->PerformMicrotaskCheckpoint();
    return result;
  }
  std::string Log(InProcessFrame* frame) { return RunInFrame(frame, "log.join(' ')"); }

  base::RefPtr<base::ManualClockTaskRunner> runner_ =
      base::MakeRefCounted<base::ManualClockTaskRunner>();
  base::TaskRunnerHandle handle_;
  bool customized_built_ins_ = CustomizedBuiltInElementsEnabled();
};

// A class whose callbacks log what they are told.
constexpr char kLoggingClass[] =
    "class Logged extends HTMLElement {"
    "  static get observedAttributes() { return ['v']; }"
    "  constructor() { super(); log.push('made'); }"
    "  connectedCallback() { log.push('in'); }"
    "  disconnectedCallback() { log.push('out'); }"
    "  adoptedCallback(from, to) { log.push('adopted:' + (from !== to)); }"
    "  attributeChangedCallback(n, o, v) { log.push(n + ':' + o + '>' + v); }"
    "}";

TEST_F(CustomElementsInFrameTest, WhenDefinedHandsOutOnePromisePerNameAndResolvesItOnce) {
  InProcessFrame* frame = Load("<body></body>");
  EXPECT_EQ(Run(frame,
                "var first = customElements.whenDefined('x-a');"
                "first.then(() => log.push('defined'));"
                "customElements.whenDefined('bad').catch(e => log.push(e.name));"
                "[first === customElements.whenDefined('x-a'), customElements.get('x-a')].join()"),
            "true,");
  EXPECT_EQ(Log(frame), "SyntaxError");
  EXPECT_EQ(Run(frame,
                "class A extends HTMLElement {};"
                "customElements.define('x-a', A);"
                "var later = customElements.whenDefined('x-a');"
                "later.then(() => log.push('later'));"
                "[customElements.get('x-a') === A, later !== first].join()"),
            "true,true");
  EXPECT_EQ(Log(frame), "SyntaxError defined later");
  // The window keeps one registry; its wrapper is the same object each time.
  EXPECT_EQ(RunInFrame(frame, "customElements === window.customElements"), "true");
  EXPECT_EQ(CustomElementRegistry::OfDocument(frame->document()),
            frame->window()->GetScopedRegistryMember());
}

TEST_F(CustomElementsInFrameTest, ScriptMadeElementsGetTheirReactionsWhenEachCallReturns) {
  InProcessFrame* frame = Load("<body></body>");
  Run(frame, kLoggingClass);
  EXPECT_EQ(Run(frame,
                "customElements.define('x-logged', Logged);"
                "var e = document.createElement('x-logged');"
                "log.push(e instanceof Logged, e instanceof HTMLElement);"
                "e.setAttribute('v', '1'); e.setAttribute('w', '2'); e.setAttribute('v', '3');"
                "e.removeAttribute('v');"
                "var body = document.documentElement.lastChild;"
                "body.appendChild(e); log.push('|');"
                "body.removeChild(e); log.push('|');"
                "var other = document.implementation.createHTMLDocument('');"
                "other.adoptNode(e);"
                "log.push('|');"
                // A document without a window still tells its custom elements.
                "other.documentElement.lastChild.appendChild(e);"
                "log.length"),
            "13");
  EXPECT_EQ(Log(frame), "made true true v:null>1 v:1>3 v:3>null in | out | adopted:true | in");
  // A direct construction makes a new element of the definition.
  EXPECT_EQ(Run(frame, "var d = new Logged(); [d.nodeName, d.isConnected].join()"),
            "X-LOGGED,false");
  // Descendants of an inserted or removed subtree are told too.
  EXPECT_EQ(Run(frame,
                "log.length = 0; var wrap = document.createElement('div');"
                "wrap.appendChild(new Logged()); body.appendChild(wrap); body.removeChild(wrap);"
                "log.join(' ')"),
            "made in out");
  // A clone is made without script and upgraded before cloneNode returns.
  EXPECT_EQ(Run(frame,
                "log.length = 0; d.setAttribute('v', 'c'); var c = d.cloneNode();"
                "[c instanceof Logged, c !== d, log.join(' ')].join()"),
            "true,true,v:null>c made v:null>c");
}

TEST_F(CustomElementsInFrameTest, ParsedElementsUpgradeInTreeOrderWhenTheirNameIsDefined) {
  InProcessFrame* frame = Load(
      "<body><x-up id=one v=a></x-up><div><x-up id=two></x-up></div>"
      "<script>class Up extends HTMLElement {"
      "  static get observedAttributes() { return ['v']; }"
      "  constructor() { super(); log.push('made:' + this.getAttribute('id')); }"
      "  connectedCallback() { log.push('in:' + this.getAttribute('id')); }"
      "  attributeChangedCallback(n, o, v) { log.push(n + ':' + o + '>' + v); }"
      "}"
      "customElements.define('x-up', Up);</script>"
      "<x-up id=three></x-up>");
  isolate()->PerformMicrotaskCheckpoint();
  // Each upgrade queues the observed attributes (null old values) and the connection before its
  // constructor runs; the queued reactions follow it. The element parsed after the definition is
  // constructed before its attributes are set.
  EXPECT_EQ(Log(frame), "made:one v:null>a in:one made:two in:two made:null in:three");
  EXPECT_EQ(RunInFrame(frame,
                       "Array.prototype.filter.call("
                       "document.documentElement.lastChild.childNodes, "
                       "n => n instanceof Up).length"),
            "2");
}

// Candidates made by script upgrade in shadow-including tree order, whatever order they were
// made in: a host's shadow tree before its light children, siblings in child order. One taken
// out of the document before the definition waits until it is inserted again.
TEST_F(CustomElementsInFrameTest, ScriptMadeCandidatesUpgradeShadowTreesFirstInChildOrder) {
  InProcessFrame* frame = Load("<body><div id=host></div></body>");
  Run(frame,
      "var body = document.documentElement.lastChild;"
      "function make(id) { var e = document.createElement('x-o'); e.id = id; return e; }"
      "var later = make('light2'); var first = make('light1');"
      "host.appendChild(first); host.appendChild(later);"
      "var root = host.attachShadow({mode: 'open'}); root.appendChild(make('shadow'));"
      "var gone = make('gone'); body.appendChild(gone); body.removeChild(gone);"
      "class O extends HTMLElement {"
      "  constructor() { super(); log.push('made:' + this.id); }"
      "  connectedCallback() { log.push('in:' + this.id); }"
      "}"
      "customElements.define('x-o', O);");
  EXPECT_EQ(Log(frame), "made:shadow in:shadow made:light1 in:light1 made:light2 in:light2");
  Run(frame, "log.length = 0; body.appendChild(gone);");
  EXPECT_EQ(Log(frame), "made:gone in:gone");
}

TEST_F(CustomElementsInFrameTest, AnUpgradeConstructsItsElementOnlyOnce) {
  InProcessFrame* frame = Load(
      "<body><x-twice></x-twice><script>"
      "class Twice extends HTMLElement { constructor() { super();"
      "  try { Reflect.construct(HTMLElement, [], Twice); log.push('again') }"
      "  catch (e) { log.push(e.name) } } }"
      "customElements.define('x-twice', Twice);</script>");
  isolate()->PerformMicrotaskCheckpoint();
  // Upgrading, the second construction finds the element taken; a direct one makes another.
  EXPECT_EQ(Log(frame), "InvalidStateError");
  EXPECT_EQ(Run(frame, "new Twice(); log.join(' ')"), "InvalidStateError again");
  EXPECT_EQ(Run(frame, "document.documentElement.lastChild.firstChild instanceof Twice"), "true");
}

TEST_F(CustomElementsInFrameTest, TheConstructorAndDefineRefuseWhatTheyCannotTake) {
  InProcessFrame* frame = Load("<body></body>");
  const struct {
    const char* source;
    const char* error;
  } cases[] = {
      {"new HTMLElement()", "TypeError"},
      {"HTMLElement()", "TypeError"},
      {"new (class extends HTMLElement {})()", "TypeError"},
      {"customElements.define('Bad-name', class extends HTMLElement {})", "SyntaxError"},
      {"customElements.define('x-f', () => {})", "TypeError"},
      {"customElements.define('x-f')", "TypeError"},
      {"var C = class extends HTMLElement {}; customElements.define('x-g', C);"
       "customElements.define('x-h', C)",
       "NotSupportedError"},
      {"customElements.define('x-g', class extends HTMLElement {})", "NotSupportedError"},
      {"var P = function () {}; P.prototype = 3; customElements.define('x-p', P)", "TypeError"},
      {"var Q = class extends HTMLElement {}; Q.prototype.connectedCallback = 1;"
       "customElements.define('x-q', Q)",
       "TypeError"},
      // A define from inside another define's reading of the class.
      {"var R = class extends HTMLElement {}; Object.defineProperty(R.prototype, "
       "'connectedCallback', { get() { customElements.define('x-inner', class extends "
       "HTMLElement {}); } }); customElements.define('x-outer', R)",
       "NotSupportedError"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source);
    std::string source = std::string("try { ") + c.source + "; 'none' } catch (e) { e.name }";
    EXPECT_EQ(Run(frame, source.c_str()), c.error);
  }
  // Nothing refused was defined; the class read while refusing the inner define was not either.
  EXPECT_EQ(Run(frame,
                "['x-f', 'x-h', 'x-p', 'x-q', 'x-inner', 'x-outer'].map(n => customElements.get(n))"
                ".filter(c => c).length"),
            "0");
}

TEST_F(CustomElementsInFrameTest, ExtendsNamesABuiltInTagOnlyWhenCustomizedBuiltInsAreOn) {
  InProcessFrame* frame = Load("<body></body>");
  SetCustomizedBuiltInElementsEnabled(false);
  EXPECT_EQ(Run(frame,
                "customElements.define('x-off', class extends HTMLElement {}, {extends: 'nope'});"
                "document.createElement('x-off').nodeName"),
            "X-OFF");
  SetCustomizedBuiltInElementsEnabled(true);
  const struct {
    const char* extends;
    const char* result;
  } cases[] = {
      {"x-other", "NotSupportedError"},
      {"notatag", "NotSupportedError"},
      {"button", "defined"},
  };
  int i = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.extends);
    std::string source = "try { customElements.define('x-on" + std::to_string(i++) +
                         "', class extends HTMLElement {}, {extends: '" + c.extends +
                         "'}); 'defined' } catch (e) { e.name }";
    EXPECT_EQ(Run(frame, source.c_str()), c.result);
  }
  // A customized definition does not make elements of its own name.
  EXPECT_EQ(Run(frame, "document.createElement('x-on2') instanceof customElements.get('x-on2')"),
            "false");
}

// A customized button class; its constructor tells what it found on its element.
constexpr char kCustomizedButton[] =
    "class Btn extends HTMLElement {"
    "  static get observedAttributes() { return ['v']; }"
    "  constructor() { super(); log.push('made:' + this.nodeName); }"
    "  attributeChangedCallback(n, o, v) { log.push(n + ':' + o + '>' + v); }"
    "}"
    "customElements.define('x-btn', Btn, {extends: 'button'});";

TEST_F(CustomElementsInFrameTest, CustomizedBuiltInsAreMadeFromTheirIsValue) {
  SetCustomizedBuiltInElementsEnabled(true);
  InProcessFrame* frame = Load("<body></body>");
  Run(frame, kCustomizedButton);
  const struct {
    const char* source;
    const char* result;
  } cases[] = {
      // The tag's own element, upgraded before createElement returns, carrying its is attribute.
      {"var b = document.createElement('button', {is: 'x-btn'});"
       "[b instanceof Btn, b.nodeName, b.getAttribute('is'), log.join(' ')].join()",
       "true,BUTTON,x-btn,made:BUTTON"},
      {"document.createElementNS('http://www.w3.org/1999/xhtml', 'button', {is: 'x-btn'})"
       " instanceof Btn",
       "true"},
      // Another tag, the definition's own name, a string in place of the options: no definition.
      {"var d = document.createElement('div', {is: 'x-btn'});"
       "[d instanceof Btn, d.getAttribute('is')].join()",
       "false,x-btn"},
      {"document.createElement('x-btn') instanceof Btn", "false"},
      {"document.createElement('button', 'x-btn') instanceof Btn", "false"},
      // A clone keeps the is value even without the attribute, and upgrades before it returns.
      {"b.setAttribute('v', '1'); b.removeAttribute('is'); log.length = 0;"
       "var c = b.cloneNode(); [c instanceof Btn, c !== b, log.join(' ')].join()",
       "true,true,made:BUTTON v:null>1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source);
    EXPECT_EQ(Run(frame, c.source), c.result);
  }
  // An is value named before its definition upgrades the element once it is connected.
  EXPECT_EQ(Run(frame,
                "var early = document.createElement('button', {is: 'x-late'});"
                "customElements.define('x-late', class Late extends HTMLElement {},"
                "                      {extends: 'button'});"
                "var before = early instanceof customElements.get('x-late');"
                "document.documentElement.lastChild.appendChild(early);"
                "[before, early instanceof customElements.get('x-late')].join()"),
            "false,true");
  // Switched off, an is value names nothing and leaves no attribute.
  SetCustomizedBuiltInElementsEnabled(false);
  EXPECT_EQ(
      Run(frame,
          "var off = document.createElement('button', {is: 'x-btn'});"
          "[off instanceof Btn, off.hasAttribute('is'), off.cloneNode() instanceof Btn].join()"),
      "false,false,false");
}

TEST_F(CustomElementsInFrameTest, TheDocumentParserConstructsDefinedElementsAtOnce) {
  SetCustomizedBuiltInElementsEnabled(true);
  InProcessFrame* frame = Load(
      "<body><script>"
      "class Now extends HTMLElement {"
      "  static get observedAttributes() { return ['v']; }"
      "  constructor() { super();"
      "    log.push('made:' + this.hasAttribute('v') + ',' + this.isConnected); }"
      "  connectedCallback() { log.push('in'); }"
      "  attributeChangedCallback(n, o, v) { log.push(n + ':' + o + '>' + v); }"
      "}"
      "customElements.define('x-now', Now);" +
      std::string(kCustomizedButton) +
      "customElements.define('x-set', class extends HTMLElement {"
      "  constructor() { super(); this.setAttribute('w', '1'); } }, {extends: 'button'});"
      "</script><x-now v=a></x-now><button is=x-btn v=b></button>"
      "<script>log.push('|')</script><button is=x-set v=c></button>");
  // Constructed before its attributes are set and before it is inserted; its attribute and
  // connection reactions follow, all before the next script.
  EXPECT_EQ(Log(frame), "made:false,false v:null>a in made:BUTTON v:null>b |");
  EXPECT_EQ(RunInFrame(frame,
                       "var kids = document.documentElement.lastChild.childNodes;"
                       "[kids[1] instanceof Now, kids[2] instanceof Btn,"
                       " kids[4].getAttribute('v'), kids[4].getAttribute('w')].join()"),
            "true,true,c,1");

  // A fragment's elements are made without script and upgrade afterwards.
  RunInFrame(frame, "log.length = 0");
  Document* document = frame->document();
  DocumentFragment* fragment = document->CreateDocumentFragment();
  MarkupDocumentParser* parser = MarkupDocumentParser::CreateForFragment(fragment, nullptr, 0);
  RefString markup;
  MakeRefString(&markup, "<x-now v=c></x-now>");
  parser->Append(markup);
  parser->Finish();
  parser->Detach();
  EXPECT_EQ(Log(frame), "");
  isolate()->PerformMicrotaskCheckpoint();
  EXPECT_EQ(Log(frame), "made:true,false v:null>c");
}

TEST_F(CustomElementsInFrameTest, ADocumentWithoutAWindowUsesItsImportMastersRegistry) {
  InProcessFrame* frame = Load("<body></body>");
  Document* imported = Document::Create(DocumentInit::Create("https://a.example/i.html", nullptr));
  EXPECT_EQ(CustomElementRegistry::OfDocument(imported), nullptr);
  imported->set_imports_master(frame->document());
  EXPECT_EQ(CustomElementRegistry::OfDocument(imported),
            frame->window()->GetScopedRegistryMember());
  EXPECT_NE(CustomElementRegistry::OfDocument(imported), nullptr);
}

}  // namespace
}  // namespace engine
