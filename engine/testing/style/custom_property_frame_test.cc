// Custom properties in a shown page: var() references resolve against the element's own and
// inherited custom properties whatever the declaration order, the computed values scripts read
// are the resolved ones, and the lengths they carry lay out.

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "engine/css/computed/style_flags.h"
#include "engine/css/properties/style_tables.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/layout/box_layout_node.h"
#include "engine/testing/rendered_frame_fixture.h"

namespace engine {
namespace {

class CustomPropertyFrameTest : public RenderedFrameTest {
 protected:
  void Show(const std::string& style, const std::string& body) {
    ShowPage(
        "<!doctype html><style>body{margin:0;font-size:10px;line-height:10px}"
        "html,body,div{display:block}" +
        style + "</style>" + body);
    Update();
  }
  void Update() {
    frame_->document()->SetLifecycleState(kLifecycleUpdatePending);
    view_->RunFullLifecycle();
  }
  // The element's box as "x,y wxh".
  std::string Box(const char* id) {
    Element* element = frame_->document()->GetElementById(InternedString(id));
    if (element == nullptr) return "(no element)";
    auto* box = static_cast<BoxLayoutNode*>(element->GetLayoutBox());
    if (box == nullptr) return "(no box)";
    std::ostringstream out;
    out << box->FrameRect().x().ToFloat() << "," << box->FrameRect().y().ToFloat() << " "
        << box->FrameRect().width().ToFloat() << "x" << box->FrameRect().height().ToFloat();
    return out.str();
  }
};

TEST_F(CustomPropertyFrameTest, ReferencesResolveInAnyOrderAndDriveLayout) {
  Show(
      // The root declares its reference before the value it refers to.
      ":root{--w: var(--half); --half: 150px}"
      "#outer{color: rgb(0, 128, 0); --gap: 6px}"
      // A shorthand whose reference is declared after it, a self-referring property whose
      // fallback a height takes, and an inherited gap in a fallback.
      "#a{width: var(--w); margin: var(--m); --m: 0 var(--missing, var(--gap));"
      " --loop: var(--loop); height: var(--loop, 20px)}"
      // A cycle of two: the width falls back to auto and the inherited colour is inherited.
      "#b{--x: var(--y); --y: var(--x); width: var(--x); color: var(--y); height: 10px}"
      // A three-cycle with a bystander resolved after the cycle is found.
      "#c{--p: var(--q); --q: var(--r) var(--s); --r: var(--p); --s: 4px;"
      " width: calc(var(--s) * 10); height: var(--p, 5px)}",
      "<div id=outer><div id=a></div><div id=b></div><div id=c></div></div>");
  EXPECT_EQ(Box("a"), "6,0 150x20");
  EXPECT_EQ(Box("b"), "0,20 800x10");
  EXPECT_EQ(Box("c"), "0,30 40x5");
  EXPECT_EQ(Run("const a = getComputedStyle(document.getElementById('a'));"
                "[a.getPropertyValue('--w'), a.getPropertyValue('--m'), a.width, a.marginLeft,"
                " a.marginRight, JSON.stringify(a.getPropertyValue('--loop'))].join('|')"),
            "150px|0 6px|150px|6px|6px|\"\"");
  EXPECT_EQ(Run("const b = getComputedStyle(document.getElementById('b'));"
                "[JSON.stringify(b.getPropertyValue('--x')), JSON.stringify(b.getPropertyValue("
                "'--y')), b.width, b.color, b.getPropertyValue('--gap')].join('|')"),
            "\"\"|\"\"|800px|rgb(0, 128, 0)|6px");
  EXPECT_EQ(Run("const c = getComputedStyle(document.getElementById('c'));"
                "['--p', '--q', '--r', '--s'].map(n => JSON.stringify(c.getPropertyValue(n)))"
                ".join('|')"),
            "\"\"|\"\"|\"\"|\"4px\"");
}

TEST_F(CustomPropertyFrameTest, AScriptChangeReResolvesTheReferences) {
  Show("#a{width: var(--w, 10px); height: 10px}", "<div id=a></div>");
  EXPECT_EQ(Box("a"), "0,0 10x10");
  // The inline style declares the reference first and its value second.
  EXPECT_EQ(Run("const a = document.getElementById('a');"
                "a.style.setProperty('--w', 'var(--base)');"
                "a.style.setProperty('--base', '70px');"
                "getComputedStyle(a).width"),
            "70px");
  Update();
  EXPECT_EQ(Box("a"), "0,0 70x10");
}

TEST_F(CustomPropertyFrameTest, RegisteredPropertiesTakeTheirInitialValueAndInheritAsRegistered) {
  Show("", "<div id=p><div id=c></div><div id=u></div><div id=i></div></div><div id=bad></div>");
  EXPECT_EQ(Run("CSS.registerProperty({name: '--len', syntax: '<length>', inherits: false,"
                " initialValue: '3px'});"
                "CSS.registerProperty({name: '--shared', syntax: '<length>', inherits: true,"
                " initialValue: '1px'});"
                "const p = document.getElementById('p');"
                "const c = document.getElementById('c');"
                "const bad = document.getElementById('bad');"
                "const u = document.getElementById('u');"
                "const i = document.getElementById('i');"
                "p.style.cssText = '--len: 5px; --shared: 8px';"
                "c.style.cssText = 'width: var(--len); height: var(--shared)';"
                "bad.style.cssText = '--len: red; width: var(--len)';"
                // unset on a property that does not inherit is its initial value.
                "u.style.cssText = '--len: unset; --shared: unset';"
                "i.style.cssText = '--len: inherit';"
                "const cs = e => getComputedStyle(e);"
                "[cs(p).getPropertyValue('--len'), cs(c).getPropertyValue('--len'),"
                " cs(c).getPropertyValue('--shared'), cs(c).width, cs(c).height,"
                " cs(bad).getPropertyValue('--len'), cs(bad).width,"
                " cs(u).getPropertyValue('--len'), cs(u).getPropertyValue('--shared'),"
                " cs(i).getPropertyValue('--len')].join('|')"),
            "5px|3px|8px|3px|8px|3px|3px|3px|8px|5px");
}

// With named sets switched on, a style block's "@apply --name" takes in the declarations of the
// block that the custom property holds, and the block's own later declarations still win.
TEST_F(CustomPropertyFrameTest, ANamedSetReferenceAppliesTheBlockItNames) {
  ScopedStyleSwitch named_sets(StyleSwitch::kApplyRule, true);
  Show(":root{--wide: { width: 120px; height: 30px }} #a{@apply --wide; height: 7px}",
       "<div id=a></div>");
  EXPECT_EQ(Box("a"), "0,0 120x7");
}

// A script that sets a registered property through a declaration is held to its syntax: a value
// that does not match changes nothing, while a CSS-wide keyword and a value with references (read
// after substitution) are taken. Unregistered properties take any value.
TEST_F(CustomPropertyFrameTest, SettingARegisteredPropertyChecksItsSyntax) {
  Show("", "<div id=d></div>");
  EXPECT_EQ(Run("CSS.registerProperty({name: '--size', syntax: '<length>', inherits: false,"
                " initialValue: '0px'});"
                "const d = document.getElementById('d'); const s = d.style;"
                "const sheet = document.styleSheets[0]; sheet.insertRule('#d {}', 0);"
                "const rule = sheet.cssRules[0].style;"
                "const out = [];"
                "for (const v of ['4px', 'red', '1px 2px', 'inherit', 'var(--other)', '7px']) {"
                "  s.setProperty('--size', v); out.push(s.getPropertyValue('--size')); }"
                "rule.setProperty('--size', '2px'); rule.setProperty('--size', 'blue');"
                "out.push(rule.getPropertyValue('--size'));"
                "s.setProperty('--free', 'red'); out.push(s.getPropertyValue('--free'));"
                "out.join('|')"),
            "4px|4px|4px|inherit|var(--other)|7px|2px|red");
}

// A 64 KiB string doubled through five references is 2 MiB of text in 64 tokens: substitution
// stops at 2 MiB whatever the token count, so that value is invalid at computed-value time (the
// custom property has none, and a standard property takes its inherited value) while the one
// doubled four times is whole.
TEST_F(CustomPropertyFrameTest, ASubstitutionPastTheTextLimitIsInvalid) {
  const std::string string = "'" + std::string(64 * 1024, 'x') + "'";
  Show("#outer{font-family: monospace; --s: " + string +
           "; --a: var(--s), var(--s); --b: var(--a), var(--a); --c: var(--b), var(--b);"
           " --d: var(--c), var(--c); --e: var(--d), var(--d)}"
           "#under{font-family: var(--d)} #over{font-family: var(--d), var(--d)}"
           "#fallback{font-family: var(--e, cursive)}",
       "<div id=outer><div id=under></div><div id=over></div><div id=fallback></div></div>");
  EXPECT_EQ(Run("const style = (id) => getComputedStyle(document.getElementById(id));"
                "const outer = style('outer');"
                "[outer.getPropertyValue('--d').split(',').length,"
                " JSON.stringify(outer.getPropertyValue('--e')),"
                " style('under').fontFamily.split(',').length, style('over').fontFamily,"
                " style('fallback').fontFamily].join('|')"),
            "16|\"\"|16|monospace|cursive");
}

// A registered initial value is kept in its computed form: absolute lengths in pixels, a
// calculation of lengths and percentages as its two parts, lists item by item; values of other
// kinds as written.
TEST_F(CustomPropertyFrameTest, RegisteredInitialValuesAreKeptComputed) {
  Show("", "<div id=d></div>");
  struct Case {
    const char* syntax;
    const char* initial;
    const char* computed;
  } cases[] = {
      {"<length>", "1in", "96px"},
      {"<length>", "10px", "10px"},
      {"<length-percentage>", "calc(1in + 10%)", "calc(10% + 96px)"},
      {"<length-percentage>", "25%", "25%"},
      {"<length>+", "1in 2pt", "96px 2.66667px"},
      {"<number>", "3", "3"},
      {"<angle>", "1turn", "1turn"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.syntax) + " " + c.initial);
    const std::string name = "--p" + std::to_string(n++);
    EXPECT_EQ(Run("CSS.registerProperty({name: '" + name + "', syntax: '" + c.syntax +
                  "', inherits: false, initialValue: '" + c.initial +
                  "'});"
                  "getComputedStyle(document.getElementById('d')).getPropertyValue('" +
                  name + "')"),
              c.computed);
  }
}

// A registered property's declared value is computed once the element's font is known: its
// relative lengths, calculations and absolute lengths read back in px, a calculation with a
// percentage as its two parts, lists item by item; the universal syntax keeps the tokens, and
// an inherited registered length passes its computed px to a child with another font size.
TEST_F(CustomPropertyFrameTest, RegisteredValuesAreComputedAtTheElementsFontSize) {
  Show("#d{font-size:10px} #c{font-size:20px}", "<div id=d><div id=c></div></div>");
  struct Case {
    const char* syntax;
    const char* declared;
    const char* computed;
  } cases[] = {
      {"<length>", "calc(10px + 1em)", "20px"},
      {"<length>", "2em", "20px"},
      {"<length>", "1in", "96px"},
      {"<length>", "var(--base)", "30px"},
      {"<length-percentage>", "calc(1em + 10%)", "calc(10% + 10px)"},
      {"<length>+", "1em 1in", "10px 96px"},
      {"<number>", "3", "3"},
      {"*", "2em", "2em"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.syntax) + " " + c.declared);
    const std::string name = "--r" + std::to_string(n++);
    EXPECT_EQ(Run("CSS.registerProperty({name: '" + name + "', syntax: '" + c.syntax +
                  "', inherits: true, initialValue: '" +
                  (std::string(c.syntax) == "<number>" ? "0" : "0px") +
                  "'});"
                  "document.getElementById('d').style.cssText = '--base: 3em; " +
                  name + ": " + c.declared +
                  "';"
                  "getComputedStyle(document.getElementById('d')).getPropertyValue('" +
                  name + "')"),
              c.computed);
  }
  // The child inherits the computed value, not the em length.
  EXPECT_EQ(Run("document.getElementById('d').style.cssText = '--r1: 2em';"
                "getComputedStyle(document.getElementById('c')).getPropertyValue('--r1')"),
            "20px");
}

// Registering a property after the page was styled restyles it under the registration: elements
// whose styles were shared or taken from the matched style cache still compute their value at
// their own font size, and a child that inherited the token text of a property registered as
// not inherited reads the initial value.
TEST_F(CustomPropertyFrameTest, ARegistrationAfterStylingRecomputesEveryElement) {
  Show(".s{--w: 2em} #a{font-size:10px} #b{font-size:30px}",
       "<div id=a class=s><div id=ac></div></div><div id=b class=s><div id=bc></div></div>"
       "<div class=s id=c></div><div class=s id=d></div>"
       "<div style='font-size:30px'><div class=s id=e></div></div>");
  const std::string read =
      "['a', 'ac', 'b', 'bc', 'c', 'd', 'e']"
      ".map(id => getComputedStyle(document.getElementById(id)).getPropertyValue('--w'))"
      ".join('|')";
  EXPECT_EQ(Run(read), "2em|2em|2em|2em|2em|2em|2em");
  EXPECT_EQ(Run("CSS.registerProperty({name: '--w', syntax: '<length>', inherits: false,"
                " initialValue: '0px'});" +
                read),
            "20px|0px|60px|0px|20px|20px|60px");
}

// A registered property that does not inherit is kept in the style's non-inherited table: the
// parent's inherited table holds only what inherits, and the child shares that table as it is.
TEST_F(CustomPropertyFrameTest, PropertiesThatDoNotInheritStayOutOfTheInheritedTable) {
  Show("", "<div id=p><div id=c></div><div id=i></div></div>");
  EXPECT_EQ(Run("CSS.registerProperty({name: '--len', syntax: '<length>', inherits: false,"
                " initialValue: '3px'});"
                "CSS.registerProperty({name: '--shared', syntax: '<length>', inherits: true,"
                " initialValue: '1px'});"
                "document.getElementById('p').style.cssText = '--len: 5px; --shared: 8px';"
                "document.getElementById('i').style.cssText = '--len: inherit';"
                "'set'"),
            "set");
  Update();
  auto style_of = [this](const char* id) {
    return frame_->document()->GetElementById(InternedString(id))->CurrentComputedStyle();
  };
  const ComputedStyle* parent = style_of("p");
  const ComputedStyle* child = style_of("c");
  const ComputedStyle* inheriting = style_of("i");
  ASSERT_NE(parent, nullptr);
  ASSERT_NE(child, nullptr);
  ASSERT_NE(inheriting, nullptr);
  struct Case {
    const char* what;
    const ComputedStyle* style;
    bool inherited_table;
    const char* name;
    const char* expected;  // null: no entry
  } cases[] = {
      {"the parent's own value", parent, false, "--len", "5px"},
      {"not in the parent's inherited table", parent, true, "--len", nullptr},
      {"an inheriting property stays inherited", parent, true, "--shared", "8px"},
      {"the child holds none of its own", child, false, "--len", nullptr},
      {"the child inherits no value", child, true, "--len", nullptr},
      {"an explicit inherit takes the parent's", inheriting, false, "--len", "5px"},
  };
  for (const Case& c : cases) {
    const runtime_base::CustomPropertyTable* table =
        CustomPropertyTableOf(*c.style, c.inherited_table);
    const std::string* text = table != nullptr ? table->Find(c.name) : nullptr;
    if (c.expected == nullptr) {
      EXPECT_EQ(text, nullptr) << c.what;
    } else {
      ASSERT_NE(text, nullptr) << c.what;
      EXPECT_EQ(*text, c.expected) << c.what;
    }
  }
  // Nothing had to be taken out of the table the child inherits.
  EXPECT_EQ(CustomPropertyTableOf(*child, true), CustomPropertyTableOf(*parent, true));
  EXPECT_EQ(Run("['p', 'c', 'i'].map(id => getComputedStyle(document.getElementById(id))"
                ".getPropertyValue('--len')).join('|')"),
            "5px|3px|5px");
}

}  // namespace
}  // namespace engine
