// Computed values of structured properties as a page's scripts read them: line heights against
// the font size, corners, custom properties, the hints a page gives about an element (touch
// actions, announced changes, paint order), and the individual transforms.

#include <gtest/gtest.h>

#include <string>

#include "engine/css/properties/style_ids.h"
#include "engine/css/properties/style_tables.h"
#include "engine/testing/rendered_frame_fixture.h"

namespace engine {
namespace {

class StructuredComputedValuesFrameTest : public RenderedFrameTest {
 protected:
  void Show(const std::string& style, const std::string& body) {
    ShowPage("<!doctype html><style>html,body,div{display:block}" + style + "</style>" + body);
  }
  void RunCases(const std::vector<std::pair<const char*, const char*>>& cases) {
    for (const auto& [script, text] : cases) {
      SCOPED_TRACE(script);
      EXPECT_EQ(Run(script), text);
    }
  }
};

TEST_F(StructuredComputedValuesFrameTest, ScriptsReadResolvedStructuredValues) {
  Show(
      "#a{font-size:20px; line-height:calc(50% + 4px); border-top-left-radius:3px 3px;"
      " border-top-right-radius:10% 3px; --gap: 1px  2px; --one: 1; --joined: "
      "var(--one)var(--one); align-self: last baseline; rotate: 45deg}"
      " #b{line-height:1.5; font-size:10px; touch-action: pan-y pinch-zoom;"
      " will-change: scroll-position, transform; paint-order: stroke}",
      "<div id=a><div id=b></div></div>");
  RunCases({
      {"const a = getComputedStyle(document.getElementById('a'));"
       "[a.lineHeight, a.borderTopLeftRadius, a.borderTopRightRadius, a.alignSelf].join('|')",
       "14px|3px|10% 3px|last baseline"},
      {"const s = getComputedStyle(document.getElementById('b'));"
       "[s.lineHeight, s.touchAction, s.willChange, s.paintOrder, a.paintOrder].join('|')",
       "15px|pan-y pinch-zoom|scroll-position, transform|stroke|normal"},
      // Custom properties read back as the style keeps them, inherited ones too, with the
      // separator that keeps two joined references apart; unknown ones are empty.
      {"const b = getComputedStyle(document.getElementById('b'));"
       "[a.getPropertyValue('--gap').trim(), b.getPropertyValue('--gap').trim(),"
       " a.getPropertyValue('--none'), a.getPropertyValue('--joined')].join('|')",
       "1px 2px|1px 2px||1/**/1"},
      // The individual transforms are named by default and read back.
      {"'[' + a.getPropertyValue('rotate') + ']'", "[45deg]"},
  });
}

TEST_F(StructuredComputedValuesFrameTest, IndividualTransformsReadBackWithTheirSwitchOn) {
  ScopedStyleSwitch on(StyleSwitch::kIndividualTransforms, true);
  Show("#t{rotate: y 45deg; scale: 2 3; translate: 5px 0px}", "<div id=t></div>");
  RunCases({
      {"const u = getComputedStyle(document.getElementById('t'));"
       "[u.getPropertyValue('rotate'), u.getPropertyValue('scale'),"
       " u.getPropertyValue('translate')].join('|')",
       "0 1 0 45deg|2 3|5px"},
      {"document.getElementById('t').style.setProperty('rotate', 'none');"
       "getComputedStyle(document.getElementById('t')).getPropertyValue('rotate')",
       "none"},
  });
}

// Float area shapes, clip paths and reflections as a page sets and reads them: the value the
// style keeps, an inherited none, and a script's change restyling the element.
TEST_F(StructuredComputedValuesFrameTest, ShapesClipPathsAndReflectionsReadBack) {
  Show(
      "#s{shape-outside: ellipse(10px 5px at left) content-box; clip-path: url(#mask);"
      " -webkit-box-reflect: below 2px}"
      " #c{clip-path: polygon(0 0, 5px 0, 0 5px) border-box; shape-outside: padding-box}",
      "<div id=s><div id=c></div></div>");
  RunCases({
      {"const s = getComputedStyle(document.getElementById('s'));"
       "[s.shapeOutside, s.clipPath, s.webkitBoxReflect].join(' | ')",
       "ellipse(10px 5px at 0% 50%) content-box | url(\"#mask\") | below 2px"},
      // None of the three is inherited.
      {"const c = getComputedStyle(document.getElementById('c'));"
       "[c.shapeOutside, c.clipPath, c.webkitBoxReflect].join(' | ')",
       "padding-box | polygon(0px 0px, 5px 0px, 0px 5px) border-box | none"},
      {"const e = document.getElementById('c'); e.style.webkitBoxReflect = 'left 10%';"
       "e.style.shapeOutside = 'inset(1px round 2px)'; e.style.clipPath = 'none';"
       "[c.shapeOutside, c.clipPath, c.webkitBoxReflect].join(' | ')",
       "inset(1px round 2px) | none | left 10%"},
  });
}

}  // namespace
}  // namespace engine
