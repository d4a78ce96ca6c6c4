#include "engine/html/forms/labels_node_list.h"

#include <gtest/gtest.h>

#include "engine/html/forms/form_controls_collection.h"
#include "engine/html/forms/test/form_test_support.h"

namespace engine {
namespace {

class LabelsNodeListTest : public FormTest {
 protected:
  void SetUp() override {
    FormTest::SetUp();
    RegisterFormCollectionCreators();
  }
  Element* NewLabel(const char* for_id = nullptr) {
    Element* label = NewElement("label");
    if (for_id != nullptr) SetAttr(label, "for", for_id);
    return label;
  }
};

TEST_F(LabelsNodeListTest, LabelsByForAttributeAndByNesting) {
  InputElement* input = Append(Root(), NewInput({{"id", "x"}}));
  Element* by_for = Append(Root(), NewLabel("x"));
  Element* nesting = Append(Root(), NewLabel());
  InputElement* nested = Append(nesting, NewInput());
  // The second input in a label is not its control: the first labelable descendant is.
  Append(nesting, NewInput());

  LiveListBase* labels = input->Labels();
  ASSERT_NE(labels, nullptr);
  EXPECT_EQ(input->Labels(), labels);
  ASSERT_EQ(labels->Length(), 1u);
  EXPECT_EQ(labels->Item(0), by_for);
  EXPECT_EQ(LabeledControlOf(*nesting), nested);
  ASSERT_EQ(nested->Labels()->Length(), 1u);

  // The list is live: a second label, and a for attribute that moves away.
  Element* second = Append(Root(), NewLabel("x"));
  EXPECT_EQ(labels->Length(), 2u);
  EXPECT_EQ(labels->Item(1), second);
  SetAttr(by_for, "for", "nothing");
  EXPECT_EQ(labels->Length(), 1u);
  EXPECT_EQ(LabeledControlOf(*by_for), nullptr);
}

TEST_F(LabelsNodeListTest, OnlyLabelableElementsAreLabelled) {
  // A for attribute naming an element that cannot be labelled labels nothing.
  Element* div = Append(Root(), NewElement("div"));
  SetAttr(div, "id", "d");
  Element* label = Append(Root(), NewLabel("d"));
  EXPECT_EQ(LabeledControlOf(*label), nullptr);
  EXPECT_EQ(div->Labels(), nullptr);

  // A hidden input has no labels, and a label around it labels nothing.
  Element* around = Append(Root(), NewLabel());
  InputElement* hidden = Append(around, NewInput({{"type", "hidden"}}));
  EXPECT_EQ(hidden->Labels(), nullptr);
  EXPECT_EQ(LabeledControlOf(*around), nullptr);
}

TEST_F(LabelsNodeListTest, ATypeChangeToOrFromHiddenMovesTheLabels) {
  // <label><input type=hidden><input id=t></label>, both lists read before the change.
  Element* around = Append(Root(), NewLabel());
  InputElement* first = Append(around, NewInput({{"type", "hidden"}}));
  InputElement* second = Append(around, NewInput());
  // A label naming the first by its for attribute, elsewhere in the tree.
  SetAttr(first, "id", "f");
  Element* by_for = Append(Root(), NewLabel("f"));
  LiveListBase* second_labels = second->Labels();
  ASSERT_EQ(second_labels->Length(), 1u);
  EXPECT_EQ(LabeledControlOf(*by_for), nullptr);

  // The first becomes labelable: the enclosing label is its now, and so is the one naming it.
  SetAttr(first, "type", "text");
  EXPECT_EQ(second_labels->Length(), 0u);
  LiveListBase* first_labels = first->Labels();
  ASSERT_NE(first_labels, nullptr);
  ASSERT_EQ(first_labels->Length(), 2u);
  EXPECT_EQ(first_labels->Item(0), around);
  EXPECT_EQ(first_labels->Item(1), by_for);

  // Back to hidden: the first has no list, the second has its label again.
  SetAttr(first, "type", "hidden");
  EXPECT_EQ(first->Labels(), nullptr);
  EXPECT_EQ(second_labels->Length(), 1u);
  // A change between two labelable types keeps the lists as they are.
  SetAttr(second, "type", "search");
  EXPECT_EQ(second_labels->Length(), 1u);
  EXPECT_EQ(second_labels->Item(0), around);
}

}  // namespace
}  // namespace engine
