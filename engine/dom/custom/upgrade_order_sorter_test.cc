#include "engine/dom/custom/upgrade_order_sorter.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/document_fragment.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/test/dom_test_support.h"

namespace engine {
namespace {

class UpgradeOrderSorterTest : public DomTest {
 protected:
  Element* Child(Node* parent, const char* tag) {
    Element* element = NewElement(tag);
    parent->AppendChild(element, &errors_);
    return element;
  }
  std::vector<Element*> Sort(const std::vector<Element*>& added) {
    UpgradeOrderSorter sorter;
    for (Element* element : added) sorter.Add(element);
    std::vector<Element*> result;
    sorter.Sorted(&result, document());
    return result;
  }
};

// <html><body><host>[shadow: s1 <div>s2</div>]<l1/><l2><l3/></l2></host><after/></body></html>
TEST_F(UpgradeOrderSorterTest, ShadowTreesComeFirstAndSiblingsInChildOrder) {
  Element* html = Child(document(), "html");
  Element* body = Child(html, "body");
  Element* host = Child(body, "div");
  ShadowRoot* shadow = host->AttachShadow(Str("open"), false, false, &errors_);
  ASSERT_NE(shadow, nullptr);
  Element* s1 = Child(shadow, "x-s1");
  Element* s2_parent = Child(shadow, "div");
  Element* s2 = Child(s2_parent, "x-s2");
  Element* l1 = Child(host, "x-l1");
  Element* l2 = Child(host, "x-l2");
  Element* l3 = Child(l2, "x-l3");
  Element* after = Child(body, "x-after");

  // Added in an order unlike the tree's; the host itself is a candidate too.
  EXPECT_EQ(Sort({after, l3, l1, s2, host, l2, s1}),
            (std::vector<Element*>{host, s1, s2, l1, l2, l3, after}));
  // Two siblings come out in child order whichever was added first.
  EXPECT_EQ(Sort({l2, l1}), (std::vector<Element*>{l1, l2}));
  EXPECT_EQ(Sort({l1, l2}), (std::vector<Element*>{l1, l2}));
  // One deep candidate is all that comes out, though its ancestors are recorded.
  EXPECT_EQ(Sort({s2}), (std::vector<Element*>{s2}));
}

TEST_F(UpgradeOrderSorterTest, CandidatesOutsideTheRootAreLeftOut) {
  Element* html = Child(document(), "html");
  Element* inside = Child(html, "x-in");
  Element* loose = NewElement("div");
  Element* loose_child = Child(loose, "x-loose");
  EXPECT_EQ(Sort({loose_child, inside, loose}), (std::vector<Element*>{inside}));
  EXPECT_TRUE(Sort({}).empty());
}

}  // namespace
}  // namespace engine
