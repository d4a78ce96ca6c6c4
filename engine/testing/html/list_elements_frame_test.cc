/*
 * Shows small pages with lists in a rendered frame, changes their attributes from script and reads
 * the result back through the C++ elements. Items are judged by their ordinal flag bits and
 * explicit value, lists by a running count of item renumberings. Both elements keep change
 * counters, which is how the tests tell a write that changed something from one that did not. The
 * last test looks at the same elements purely through script.
 */
#include "engine/html/elements/list_elements.h"

#include <gtest/gtest.h>

#include "engine/dom/nodes/document.h"
#include "engine/testing/rendered_frame_fixture.h"

namespace engine {
namespace {

class ListElementsFrameTest : public RenderedFrameTest {
 protected:
  Element* ById(const char* id) { return frame_->document()->GetElementById(InternedString(id)); }
  // The cast checks nothing, so the id has to name an li of the page being shown.
  ListItemElement* Item(const char* id) { return static_cast<ListItemElement*>(ById(id)); }
  OrderedListElement* List(const char* id) { return static_cast<OrderedListElement*>(ById(id)); }
};

TEST_F(ListElementsFrameTest, ItemsWithBoxesKnowTheirListAndValue) {
  // The item c comes after the closing tag of the ol, so no list encloses it. It is the one item
  // here that must carry the not-in-list flag.
  ShowPage(
      "<!doctype html><ol id=o><li id=a>a<div><li id=w>w</div><li id=b value=5>b</ol>"
      "<li id=c>c");
  view_->RunFullLifecycle();
  EXPECT_EQ(Item("a")->ordinal_flags() & kOrdinalNotInList, 0);
  EXPECT_EQ(Item("w")->ordinal_flags() & kOrdinalNotInList, 0);
  EXPECT_EQ(Item("c")->ordinal_flags() & kOrdinalNotInList, kOrdinalNotInList);
  EXPECT_EQ(Item("b")->ordinal_flags() & kOrdinalHasExplicitValue, kOrdinalHasExplicitValue);
  EXPECT_EQ(Item("b")->explicit_value(), 5);
  // A value that no longer parses clears the explicit value once.
  const int32_t changes = Item("b")->explicit_value_changes();
  (void)Run("document.getElementById('b').setAttribute('value', 'x')");
  (void)Run("document.getElementById('b').setAttribute('value', 'y')");
  EXPECT_EQ(Item("b")->ordinal_flags() & kOrdinalHasExplicitValue, 0);
  // The two script calls raise the count by one, not two: 'x' takes the 5 away, and 'y' then finds
  // no explicit value left to clear.
  EXPECT_EQ(Item("b")->explicit_value_changes(), changes + 1);
}

TEST_F(ListElementsFrameTest, OnlyAChangedStartRenumbersTheItems) {
  ShowPage("<!doctype html><ol id=o start=2><li id=a>a<li id=b value=9>b<li>c</ol>");
  view_->RunFullLifecycle();
  OrderedListElement* list = List("o");
  // The start=2 read from the markup and the first layout do not count as a renumbering.
  EXPECT_EQ(list->item_updates(), 0);
  (void)Run("o.setAttribute('start', '2')");
  // Writing 2 over 2 leaves the start as it was, so the count stays at 0.
  EXPECT_EQ(list->item_updates(), 0);
  (void)Run("o.setAttribute('start', '4')");
  EXPECT_EQ(list->item_updates(), 1);
  // An item without a value of its own is renumbered; the one with its value keeps it.
  EXPECT_EQ(Item("a")->ordinal_flags() & kOrdinalValueIsValid, 0);
  EXPECT_EQ(Item("b")->explicit_value(), 9);
  (void)Run("o.setAttribute('reversed', ''); o.setAttribute('reversed', 'again')");
  // Only the presence of reversed matters: the first call adds it and takes the count from 1 to 2,
  // while the second merely changes its text.
  EXPECT_EQ(list->item_updates(), 2);
  // Without start, a reversed list starts at its number of items.
  (void)Run("o.removeAttribute('start')");
  // The list has three li elements, and the value=9 on the second has no part in the number.
  EXPECT_EQ(list->StartConsideringItemCount(), 3);
  EXPECT_EQ(list->item_updates(), 3);
  view_->RunFullLifecycle();
  EXPECT_EQ(Run("getComputedStyle(o).listStyleType"), "decimal");
  (void)Run("o.type = 'i'; o.setAttribute('type', 'i')");
  EXPECT_EQ(Run("getComputedStyle(o).listStyleType"), "lower-roman");
}

TEST_F(ListElementsFrameTest, ScriptsSeeTheListInterfaces) {
  // start=x does not parse, which is why o.start reads as 1 in the second row.
  ShowPage("<!doctype html><ol id=o start=x><li id=a value=7>a</ol><ul id=u type=disc></ul>");
  const struct {
    const char* script;
    const char* answer;
  } cases[] = {
      {"[o instanceof HTMLOListElement, u instanceof HTMLUListElement,"
       " a instanceof HTMLLIElement, o instanceof HTMLElement].join()",
       "true,true,true,true"},
      {"[o.start, o.reversed, a.value, u.type].join()", "1,false,7,disc"},
      {"o.start = 5; o.reversed = true; [o.getAttribute('start'), o.hasAttribute('reversed')]"
       ".join()",
       "5,true"},
      {"o.reversed = false; a.value = -3; [o.reversed, a.getAttribute('value')].join()",
       "false,-3"},
      {"o.type = 'A'; o.getAttribute('type')", "A"},
  };
  // The rows share one page and run in order: the third sets reversed and the fourth takes it away
  // again.
  for (const auto& c : cases) EXPECT_EQ(Run(c.script), c.answer) << c.script;
}

}  // namespace
}  // namespace engine
