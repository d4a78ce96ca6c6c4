// What scripts reach of the document's style through the window: getComputedStyle, matchMedia,
// styleMedia and CSS.registerProperty.

#include "engine/html/window/window_style_bindings.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/css/cssom/computed_style_declaration.h"
#include "engine/css/cssom/document_media_matcher.h"
#include "engine/css/media/media_environment.h"
#include "engine/css/properties/script_property_names.h"
#include "engine/css/properties/style_ids.h"
#include "engine/css/properties/test/style_dump.h"
#include "engine/css/style_dom_hooks.h"
#include "engine/css/style_engine_state.h"
#include "engine/css/test/default_style_for_testing.h"
#include "engine/css/values/property_set.h"
#include "engine/css/values/style_value_pool.h"
#include "engine/dom/hooks/dom_services.h"
#include "engine/dom/names/dom_names.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/scheduling/animation_frame_queue.h"
#include "engine/frame/page/frame_dom_hooks.h"
#include "engine/frame/frame_view.h"
#include "engine/frame/in_process_frame.h"
#include "engine/frame/test/frame_test_fixture.h"

namespace engine {
namespace {

// Gives each test a fresh frame whose document holds an html element with one div child, which the
// scripts reach as document.documentElement.firstChild. The style hooks behind it are installed
// for the length of the test and taken out again in TearDown.
class WindowStyleBindingsTest : public FrameTest {
 protected:
  // The default sheets, the engine hooks and the style services are all in place before the frame
  // is made and its document initialized, so nothing the document does can run without them.
  void SetUp() override {
    FrameTest::SetUp();
    DefaultStyleSheetsForTesting();
    InstallStyleResolutionEngineHooks();
    // Only the style service is filled in here. A test that needs frame services as well adds its
    // own scope, as the styleMedia test does.
    style_ = std::make_unique<ScopedDomServices>(DomServices{.style = GetStyleDomHooks()});
    frame_ = NewFrame("https", "a.example");
    BindingErrorState errors;
    Document* document = frame_->document();
    document->Initialize();
    Element* html = document->CreateElement(QualifiedNameRef::Adopt(HtmlTagName("html")).get());
    document->AppendChild(html, &errors);
    html->AppendChild(document->CreateElement(QualifiedNameRef::Adopt(HtmlTagName("div")).get()),
                      &errors);
    // One error state gathers both appends, so one check covers them. A fatal failure in SetUp
    // makes gtest skip the test body, which would otherwise run against a broken tree.
    ASSERT_FALSE(errors.HadError());
  }
  // Undoes SetUp from the outside in: the base class tears down while the style services still
  // answer, then the services go, and the engine hooks are cleared last.
  void TearDown() override {
    FrameTest::TearDown();
    style_.reset();
    SetStyleResolutionEngineHooks(nullptr);
  }

  // Runs the scripts in order in the one frame and compares the text of each script's last value.
  // The scripts share a global scope, so a const declared in one case is used by later ones, even
  // in a later RunCases call. Reordering or dropping a case can therefore break those after it. A
  // mismatch does not stop the loop, and the trace names the script it came from.
  void RunCases(const std::vector<std::pair<const char*, const char*>>& cases) {
    for (const auto& [script, result] : cases) {
      SCOPED_TRACE(script);
      EXPECT_EQ(RunInFrame(frame_, script), result);
    }
  }

  // Held as a member so that the services outlast SetUp, and reset by hand in TearDown because
  // they must go after the base class has torn down but before the engine hooks are cleared.
  std::unique_ptr<ScopedDomServices> style_;
  // Set in SetUp from NewFrame and not deleted by this class.
  InProcessFrame* frame_ = nullptr;
};

// The div gets its margin through its own inline style, which stays writable; only the computed
// declaration refuses writes. Each refused write is caught on its own, so one that got through
// would show as 'none' in its place, and the style attribute read at the end shows that the
// element kept just its margin. Out of range, item() gives an empty string while an index gives
// undefined.
TEST_F(WindowStyleBindingsTest, ComputedStyleIsReadOnly) {
  RunCases({
      {"const div = document.documentElement.firstChild;"
       "div.style.marginTop = '7px'; const cs = getComputedStyle(div);"
       "cs.constructor.name + ' ' + (cs !== getComputedStyle(div))",
       "CSSStyleDeclaration true"},
      {"cs.getPropertyValue('margin-top') + '|' + cs.marginTop + '|' + cs['margin-top']",
       "7px|7px|7px"},
      // A name of no property reads empty; priorities are always empty.
      {"cs.getPropertyValue('no-such') + '|' + cs.getPropertyPriority('margin-top') + '|' +"
       "cs.noSuch",
       "||undefined"},
      // Every write throws the no-modification error and changes nothing.
      {"const codes = [];"
       "for (const write of [() => cs.setProperty('color', 'red'), () => "
       "cs.removeProperty('color'),"
       "    () => { cs.cssText = 'color: red' }, () => { cs.marginTop = '1px' }]) {"
       "  try { write(); codes.push('none') } catch (e) { codes.push(e.name + ':' + e.code) } }"
       "codes.join(' ') + ' ' + div.getAttribute('style')",
       "NoModificationAllowedError:7 NoModificationAllowedError:7 "
       "NoModificationAllowedError:7 NoModificationAllowedError:7 margin-top: 7px;"},
      // The declaration lists its properties while the element is in the document.
      {"cs.length > 100 && cs.item(0) == cs[0] && cs.item(100000) === ''", "true"},
      {"const lone = getComputedStyle(document.createElement('p'));"
       "lone.length + '|' + lone.item(0) + '|' + lone[0]",
       "0||undefined"},
      {"try { getComputedStyle({}) } catch (e) { e.constructor.name }", "TypeError"},
  });
}

// What edits read of a node's computed style: a size keyword matches the size it gave, a copy
// of chosen properties holds those with a value, and the monospace family alone is monospace.
TEST_F(WindowStyleBindingsTest, EditsCompareAndCopyComputedValues) {
  // The cast is unchecked and relies on SetUp having made the div the first child of the root.
  Element* div = static_cast<Element*>(frame_->document()->documentElement()->firstChild());
  // One style serves three checks: the size for the keyword comparison, the family for the
  // monospace test and the colour for the copied set.
  div->SetAttribute(GetDomNames().style_attr,
                    StyleText("font-size: large; font-family: monospace; color: red"));
  Element* mixed =
      frame_->document()->CreateElement(QualifiedNameRef::Adopt(HtmlTagName("p")).get());
  BindingErrorState errors;
  // The second element joins the document before its style is read, since the computed style of an
  // element outside the document lists no properties.
  frame_->document()->documentElement()->AppendChild(mixed, &errors);
  mixed->SetAttribute(GetDomNames().style_attr, StyleText("font-family: monospace, serif"));
  auto* computed = MakeGarbageCollected<ComputedStyleDeclaration>(div, 0, false);
  StyleValuePool& pool = StyleValuePool::Instance();
  struct Case {
    int32_t keyword;
    bool matches;
  } cases[] = {{kKeywordLarge, true}, {kKeywordSmall, false}, {kKeywordMedium, false}};
  // Medium is the initial font size in CSS, so its mismatch shows that the comparison is with the
  // size the div was given and not with a default.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keyword);
    EXPECT_EQ(computed->PropertyMatches(kPropertyFontSize, pool.GetIdentifierStyleValue(c.keyword)),
              c.matches);
  }
  EXPECT_TRUE(computed->IsMonospaceFont());

  // The entries come back in the order asked for, colour and then font size. The count is asserted
  // first because the entry reads below index into the set.
  MutablePropertySet* copy = computed->CopyPropertiesInSet({kPropertyColor, kPropertyFontSize});
  ASSERT_EQ(copy->count(), 2u);
  EXPECT_EQ(copy->entry(0).id(), kPropertyColor);
  // Colour is an inherited property, and the copied entry has to carry that in its metadata.
  EXPECT_NE(copy->entry(0).metadata & kMetadataInherited, 0u);
  // The copy holds the computed colour, so the keyword red comes out in its rgb() form.
  EXPECT_EQ(EscapeForDumpText(copy->GetPropertyText(kPropertyColor)), "rgb(255, 0, 0)");
  EXPECT_EQ(copy->entry(1).id(), kPropertyFontSize);

  // A generic family among others is not the monospace font.
  auto* mixed_style = MakeGarbageCollected<ComputedStyleDeclaration>(mixed, 0, false);
  // Checked first because a missing family value could also make IsMonospaceFont false, and the
  // next check would then pass for the wrong reason.
  ASSERT_NE(mixed_style->GetPropertyValue(kPropertyFontFamily), nullptr);
  EXPECT_FALSE(mixed_style->IsMonospaceFont());
}

// Follows one query list through two changes of viewport width. At 900 the 500px minimum holds, at
// 300 it does not, and back at 900 it holds again. The same function is added twice but must be
// heard once, and removing a function that was never added must do no harm.
TEST_F(WindowStyleBindingsTest, MatchMediaLists) {
  FixedMediaEnvironment environment;
  environment.viewport_width = 900;
  DocumentMediaMatcher* matcher = DocumentMediaMatcher::For(*frame_->document());
  ASSERT_NE(matcher, nullptr);
  // The matcher is given the address of a local, so it has to be cleared before the test returns.
  // The assertion above comes first, so its early exit leaves nothing installed.
  matcher->SetEnvironmentForTesting(&environment);
  RunCases({
      {"const all = matchMedia(''); all.constructor.name + ' ' + all.matches + ' [' + all.media +"
       "']'",
       "MediaQueryList true []"},
      {"matchMedia('print').matches + ' ' + matchMedia('screen, print').media",
       "false screen, print"},
      {"const list = matchMedia('(min-width: 500px)'); const heard = [];"
       "const f = (l) => heard.push('legacy ' + (l === list) + ' ' + l.matches);"
       "list.addListener(f); list.addListener(f); list.removeListener(() => 0);"
       "list.onchange = (e) => heard.push(e.type + ' ' + (e.target === list) + ' ' +"
       "e.constructor.name + ' ' + e.media + ' ' + e.matches);"
       "(list.onchange !== null) + ' ' + typeof list.addEventListener + ' ' + list.matches",
       "true function true"},
  });
  // The viewport narrows: the legacy listener (once), then the change event.
  environment.viewport_width = 300;
  // Writing the width is followed by an explicit notice to the matcher. The notice alone delivers
  // nothing to scripts: the heard list is still empty until the animation frame is serviced.
  matcher->MediaFeaturesChanged();
  // Heard at the next animation frame.
  RunCases({{"heard.length", "0"}});
  // Delivers the pending change. The list has gone from true to false, so both handlers report
  // false.
  frame_->document()->EnsureAnimationFrameQueue()->ServiceAnimationFrame();
  RunCases({
      {"heard.join(', ')",
       "legacy true false, change true MediaQueryListEvent (min-width: 500px) false"},
      {"list.removeListener(f); list.onchange = null; heard.length = 0; heard.length", "0"},
  });
  // The list turns true again with no handlers left. The animation frame is serviced here too, so
  // that an empty heard list means nothing was sent and not that something is still waiting.
  environment.viewport_width = 900;
  matcher->MediaFeaturesChanged();
  frame_->document()->EnsureAnimationFrameQueue()->ServiceAnimationFrame();
  RunCases({{"heard.length + ' ' + list.matches", "0 true"}});
  // The environment is a local of this test, so the matcher must let go of it before it is
  // destroyed.
  matcher->SetEnvironmentForTesting(nullptr);
}

// window.styleMedia tells the view's media type and matches media query lists against the frame
// as it is now; a list with no query matches nothing.
TEST_F(WindowStyleBindingsTest, StyleMediaMatchesMediaAgainstTheFrame) {
  // Adds the frame hooks for this test alone; they are declared before the view so that they
  // outlast it.
  ScopedDomServices frames({.frame = GetFrameDomHooks()});
  // Without a view the frame has no media type, and queries see the default environment.
  RunCases({{"'[' + styleMedia.type + '] ' + styleMedia.matchMedium('all')", "[] true"}});
  // Constructing the view is enough to connect it to the frame: the media type reads as screen in
  // the very next script.
  auto view = std::make_unique<FrameView>(frame_, frame_->document());
  RunCases({
      {"[styleMedia === styleMedia, styleMedia.constructor.name, styleMedia.type].join()",
       "true,StyleMedia,screen"},
      {"['screen', 'print', 'not print', 'print, screen', '', 'junk(', '(min-width: 0px)',"
       " '(min-resolution: 2dppx)'].map((m) => styleMedia.matchMedium(m)).join()",
       "true,false,true,true,false,false,true,false"},
  });
  // No change notice is sent after the scale is set. The query that was false a moment ago is true
  // now because matchMedium evaluates when it is called.
  frame_->set_device_scale_factor(2);
  RunCases({{"styleMedia.matchMedium('(min-resolution: 2dppx)')", "true"}});
  // The view goes while the frame hooks are still installed and before the fixture tears the frame
  // down.
  view.reset();
}

// The attempt helper turns each outcome into text, and since a TypeError has no code, its text
// ends at the colon. The six syntax errors are two names without the leading dashes, an unknown
// type, a value of the wrong type, a length in em, which depends on the font size, and a missing
// initial value. With no syntax given any value is accepted, so '--any' needs no initial value.
// The names registered early are read back in the last case.
TEST_F(WindowStyleBindingsTest, RegisterPropertyChecksItsRequest) {
  RunCases({
      {"function attempt(definition) {"
       "  try { CSS.registerProperty(definition); return 'ok' }"
       "  catch (e) { return e.name + ':' + (e.code ?? '') } }"
       "attempt({name: '--size', syntax: '<length>', inherits: false, initialValue: '10px'})",
       "ok"},
      {"attempt({name: '--size', syntax: '<length>', inherits: false, initialValue: '1px'})",
       "InvalidModificationError:13"},
      {"[{name: '-x', inherits: false}, {name: 'x', inherits: false},"
       " {name: '--a', syntax: '<lenth>', inherits: false, initialValue: '1px'},"
       " {name: '--b', syntax: '<length>', inherits: false, initialValue: 'red'},"
       " {name: '--c', syntax: '<length>', inherits: false, initialValue: '1em'},"
       " {name: '--d', syntax: '<length>', inherits: false}].map(attempt).join(' ')",
       "SyntaxError:12 SyntaxError:12 SyntaxError:12 SyntaxError:12 SyntaxError:12 "
       "SyntaxError:12"},
      {"[{name: '--', inherits: true}, {name: '--any', inherits: false}].map(attempt).join(' ')",
       "ok ok"},
      {"[{syntax: '*', inherits: false}, {name: '--e'}].map(attempt).join(' ')",
       "TypeError: TypeError:"},
      // A registered property that nothing sets computes to its initial value.
      {"const computed = getComputedStyle(document.documentElement);"
       "computed.getPropertyValue('--size') + '|' + computed.getPropertyValue('--any') + '|' +"
       "computed.getPropertyValue('--unknown')",
       "10px||"},
  });
}

// The rejection handler runs after the script that attached it has finished, so the outcome is
// read in a case of its own while the error status can be read at once. The font data is passed as
// a subarray, a view that does not start at the beginning of its buffer.
TEST_F(WindowStyleBindingsTest, FontFacesFromScripts) {
  RunCases({
      {"const good = new FontFace('Body', 'local(Body Text)', {weight: 'bold'});"
       "good.family + ' ' + good.status + ' ' + (good.loaded === good.loaded)",
       "Body unloaded true"},
      // A refused descriptor leaves the face in error; its loaded promise rejects.
      {"let outcome = 'pending';"
       "const bad = new FontFace('Body', 'local(A)', {style: 'sideways'});"
       "bad.loaded.then(() => { outcome = 'resolved' }, e => { outcome = e.name });"
       "bad.status",
       "error"},
      {"outcome", "SyntaxError"},
      // Font data that is no font fails at once.
      {"new FontFace('Data', new Uint8Array([1, 2, 3]).subarray(1)).status", "error"},
      {"try { FontFace('a', 'b'); 'none' } catch (e) { e.constructor.name }", "TypeError"},
  });
}

// Covers both forms of the call: a property with a value, and a whole condition in one string. An
// unknown property or a value the property does not take answers false without throwing; only a
// call with no arguments throws.
TEST_F(WindowStyleBindingsTest, SupportsTestsConditionsAndDeclarations) {
  RunCases({
      {"[CSS.supports('width', '10px'), CSS.supports('width', 'red'), CSS.supports('nope', '1'),"
       " CSS.supports('--x', 'a b'), CSS.supports('--x', '')].join()",
       "true,false,false,true,false"},
      {"[CSS.supports('(color: red)'), CSS.supports('(color: 10px)')].join()", "true,false"},
      {"try { CSS.supports(); 'none' } catch (e) { e.constructor.name }", "TypeError"},
  });
}

// Unit names are matched without regard to case and read back in lower case, so 'NUMBER' becomes
// number. A percentage has two spellings: its unit reads percent, while its text uses the sign.
// The base class can be tested with instanceof but not constructed.
TEST_F(WindowStyleBindingsTest, TypedValuesFromScripts) {
  RunCases({
      {"const k = new CSSKeywordValue('auto');"
       "[k.value, String(k), k instanceof CSSStyleValue, k.constructor.name].join()",
       "auto,auto,true,CSSKeywordValue"},
      {"try { new CSSKeywordValue(''); 'none' } catch (e) { e.constructor.name }", "TypeError"},
      {"const u = new CSSUnitValue(10, 'px');"
       "[u.value, u.unit, u.type(), u.toString(), u instanceof CSSNumericValue].join()",
       "10,px,length,10px,true"},
      {"const n = new CSSUnitValue(2, 'NUMBER'), p = new CSSUnitValue(5, '%');"
       "[n.unit, n.type(), p.unit, p.toString()].join()",
       "number,number,percent,5%"},
      {"try { new CSSUnitValue(1, 'furlongs'); 'none' } catch (e) { e.constructor.name + ' ' +"
       " e.message.endsWith('furlongs') }",
       "TypeError true"},
      {"try { new CSSStyleValue(); 'none' } catch (e) { e.constructor.name }", "TypeError"},
  });
}

// Works on two elements in the document, each with its own map. The sum 12px + 3px stays a single
// length, 15px, while 12px less 50% has no common unit and becomes a calc() with the percentage
// first. An angle cannot be added to a length at all and throws.
TEST_F(WindowStyleBindingsTest, ComputedStyleMapsFromScripts) {
  RunCases({
      {"const div = document.documentElement.firstChild;"
       "div.setAttribute('style', 'width: 12px; position: absolute');"
       "const map = div.computedStyleMap();"
       "const width = map.get('width');"
       "[width.constructor.name, String(width), String(map.get('position')),"
       " map.has('width'), map.getAll('top').map(String).join('/'), map.size > 100].join()",
       "CSSNumericValue,12px,absolute,true,auto,true"},
      {"try { map.get('--x'); 'none' } catch (e) { e.constructor.name }", "TypeError"},
      // Iteration walks every listed property with its values, in the map's order.
      {"const entries = [...map];"
       "const w = entries.find(([name]) => name === 'width');"
       "[entries.length === map.size, [...map.keys()].length === map.size, w[1].length,"
       " String(w[1][0])].join()",
       "true,true,1,12px"},
      // A value without a typed form of its own is a plain style value holding its text.
      {"[map.get('color').constructor.name, String(map.get('color'))].join()",
       "CSSStyleValue,rgb(0, 0, 0)"},
      // Lengths add as lengths: one unit stays simple, mixed units become a sum.
      {"const other = document.createElementNS('http://www.w3.org/1999/xhtml', 'div');"
       "other.setAttribute('style', 'width: 12px; height: 50%; margin-top: 3px');"
       "document.documentElement.appendChild(other);"
       "const m = other.computedStyleMap();"
       "[String(m.get('width').add(m.get('margin-top'))),"
       " String(m.get('width').sub(m.get('height')))].join()",
       "15px,calc(-50% + 12px)"},
      {"try { m.get('width').add(new CSSUnitValue(1, 'deg')); 'none' }"
       " catch (e) { e.constructor.name }",
       "TypeError"},
  });
}

}  // namespace
}  // namespace engine
