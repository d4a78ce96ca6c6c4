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

}  // namespace
}  // namespace engine
