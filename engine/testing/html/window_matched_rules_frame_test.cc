// getMatchedCSSRules in a laid-out frame: the author rules that match an element or one of its
// pseudo-elements, in cascade order, through media rules, and null for a pseudo name that is
// unknown.

#include <gtest/gtest.h>

#include <string>

#include "engine/testing/rendered_frame_fixture.h"

namespace engine {
namespace {

using WindowMatchedRulesFrameTest = RenderedFrameTest;

TEST_F(WindowMatchedRulesFrameTest, TheAuthorRulesOfAnElementOrPseudoElementInCascadeOrder) {
  ShowPage(
      "<!doctype html><style>#i { color: green } p { color: red } p::before { content: 'x' }"
      "@media all { .a { color: blue } } div { color: gray }</style><p id=i class=a>text</p>");
  Run("var p = document.getElementById('i');"
      "function rules(pseudo) {"
      "  const list = getMatchedCSSRules(p, pseudo);"
      "  if (list === null) return 'null';"
      "  return Array.from({length: list.length}, (_, i) => list[i].selectorText).join(' | ');"
      "}");
  struct Case {
    const char* pseudo;
    const char* rules;
  } cases[] = {
      // The element's own rules, by specificity then order; the default style's are not author
      // rules.
      {"''", "p | .a | #i"},
      {"undefined", "p | .a | #i"},
      // A pseudo-class name gives the element's rules too.
      {"':hover'", "p | .a | #i"},
      {"'::before'", "p::before"},
      {"':before'", "p::before"},
      {"'::BEFORE'", "p::before"},
      {"'::after'", ""},
      {"'::unknown'", "null"},
      {"':nonsense'", "null"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pseudo);
    EXPECT_EQ(Run(std::string("rules(") + c.pseudo + ")"), c.rules);
  }
  EXPECT_EQ(Run("getMatchedCSSRules(null) === null"), "true");
  EXPECT_EQ(Run("try { getMatchedCSSRules(window) } catch (e) { e.name }"), "TypeError");
  // The list holds the sheet's own rule objects.
  EXPECT_EQ(Run("getMatchedCSSRules(p, '::before')[0] === document.styleSheets[0].cssRules[2]"),
            "true");
}

}  // namespace
}  // namespace engine
