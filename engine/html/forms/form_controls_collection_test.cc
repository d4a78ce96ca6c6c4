#include "engine/html/forms/form_controls_collection.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/dom/nodes/document.h"
#include "engine/html/elements/image_element.h"
#include "engine/html/forms/radio_node_list.h"
#include "engine/html/forms/test/form_test_support.h"

namespace engine {
namespace {

class FormControlsCollectionTest : public FormTest {
 protected:
  void SetUp() override {
    FormTest::SetUp();
    RegisterFormCollectionCreators();
  }
  ImageElement* NewImage(FormAttributes attributes = {}) {
    ImageElement* image = ImageElement::Create(*document(), /*created_by_parser=*/false);
    for (const auto& [name, value] : attributes) SetAttr(image, name, value);
    return image;
  }
  FormControlsCollection* ElementsOf(FormElement* form) {
    return static_cast<FormControlsCollection*>(
        form->EnsureCachedCollectionOfType(kFormControlsCollection));
  }
};

TEST_F(FormControlsCollectionTest, ListsTheControlsWhoseOwnerTheFormIs) {
  FormElement* form = Append(Root(), NewForm({{"id", "f"}}));
  InputElement* inside = Append(form, NewInput({{"name", "a"}}));
  InputElement* image = Append(form, NewInput({{"type", "image"}, {"name", "b"}}));
  FormElement* other = Append(Root(), NewForm());
  InputElement* elsewhere = Append(other, NewInput({{"name", "a"}}));
  // A control outside the form that names it through its form attribute belongs to it.
  InputElement* by_attribute = Append(Root(), NewInput({{"form", "f"}}));

  FormControlsCollection* controls = ElementsOf(form);
  EXPECT_EQ(ElementsOf(form), controls);
  ASSERT_EQ(controls->Length(), 2u);
  EXPECT_EQ(controls->Item(0), inside);
  EXPECT_EQ(controls->Item(1), by_attribute);
  EXPECT_FALSE(controls->Matches(*image));
  EXPECT_FALSE(controls->Matches(*elsewhere));

  // The list is live: a control moved into the form joins it, and one whose form attribute
  // names another form leaves it.
  Append(form, elsewhere);
  EXPECT_EQ(controls->Length(), 3u);
  FormElement* third = Append(Root(), NewForm({{"id", "h"}}));
  SetAttr(by_attribute, "form", "h");
  EXPECT_EQ(controls->Length(), 2u);
  EXPECT_EQ(ElementsOf(third)->Item(0), by_attribute);
}

TEST_F(FormControlsCollectionTest, ASharedNameGivesTheFormsRadioNodeList) {
  FormElement* form = Append(Root(), NewForm());
  InputElement* red = Append(form, NewInput({{"type", "radio"}, {"name", "c"}, {"value", "r"}}));
  InputElement* blue = Append(form, NewInput({{"type", "radio"}, {"name", "c"}, {"value", "b"}}));
  RadioNodeList* list = ElementsOf(form)->RadioNodeListFor(InternedString("c"));
  EXPECT_EQ(ElementsOf(form)->RadioNodeListFor(InternedString("c")), list);
  ASSERT_EQ(list->Length(), 2u);
  blue->SetCheckedFromScript(true);
  EXPECT_EQ(Utf8Of(list->Value()), "b");
  list->SetValue(Str("r"));
  EXPECT_TRUE(red->checked());
  EXPECT_FALSE(blue->checked());
}

// Items skip the listed elements that are not enumerated (image buttons) wherever a walk starts:
// in order, out of order, and from an element that left the list.
TEST_F(FormControlsCollectionTest, ItemsSkipImageButtonsInAnyWalkOrder) {
  FormElement* form = Append(Root(), NewForm());
  InputElement* a = Append(form, NewInput({{"id", "a"}}));
  Append(form, NewInput({{"type", "image"}, {"id", "button"}}));
  InputElement* b = Append(form, NewInput({{"id", "b"}}));
  InputElement* c = Append(form, NewInput({{"id", "c"}}));
  FormControlsCollection* controls = ElementsOf(form);
  EXPECT_EQ(controls->Length(), 3u);
  const std::vector<Node*> expected = {a, b, c};
  for (uint32_t index : {0u, 1u, 2u, 0u, 2u, 1u}) EXPECT_EQ(controls->Item(index), expected[index]);
  EXPECT_EQ(controls->Item(3), nullptr);
  EXPECT_EQ(controls->ItemAfter(b), c);
  EXPECT_EQ(controls->ItemAfter(a), b);
  EXPECT_EQ(controls->ItemAfter(c), nullptr);
  EXPECT_EQ(FormControlsCollection::IndexOf(form->AssociatedElements(), nullptr),
            form->AssociatedElements().size());
  EXPECT_EQ(controls->NamedItem(InternedString("button")), nullptr);
  EXPECT_EQ(controls->NamedItem(InternedString("b")), b);
}

// The form's images are never items, but their ids and names answer where no listed element
// uses them: one image alone gives nothing through the named getter, while the form's own named
// access finds it; an element whose id is its name is there once; two images of a name give the
// form's image list of that name.
TEST_F(FormControlsCollectionTest, ImagesNameThroughTheFormButAreNeverItems) {
  FormElement* form = Append(Root(), NewForm());
  InputElement* shared = Append(form, NewInput({{"name", "pic"}}));
  ImageElement* hidden = Append(form, NewImage({{"name", "pic"}}));
  ImageElement* logo = Append(form, NewImage({{"id", "logo"}}));
  InputElement* same = Append(form, NewInput({{"id", "x"}, {"name", "x"}}));
  FormControlsCollection* controls = ElementsOf(form);

  ASSERT_EQ(form->ImageElements().size(), 2u);
  EXPECT_EQ(form->ImageElements()[0], hidden);
  EXPECT_EQ(form->ImageElements()[1], logo);
  EXPECT_EQ(controls->Length(), 2u);

  std::vector<Element*> found;
  controls->CollectNamedItems(InternedString("pic"), &found);
  EXPECT_EQ(found, std::vector<Element*>{shared});
  found.clear();
  controls->CollectNamedItems(InternedString("x"), &found);
  EXPECT_EQ(found, std::vector<Element*>{same});
  EXPECT_EQ(controls->NamedGetter(InternedString("x")), same);
  EXPECT_EQ(controls->NamedGetter(InternedString("logo")), nullptr);
  EXPECT_EQ(controls->NamedItem(InternedString("logo")), nullptr);

  EXPECT_EQ(form->NamedItem(InternedString("logo")).element, logo);
  EXPECT_GE(document()->FeatureUseCount(kFormNamedImageFeature), 1);
  EXPECT_EQ(document()->FeatureUseCount(kFormNamedImageOutsideFeature), 0);

  // The named items follow an image's new id and a control that takes an image's name.
  SetAttr(logo, "id", "brand");
  found.clear();
  controls->CollectNamedItems(InternedString("brand"), &found);
  EXPECT_EQ(found, std::vector<Element*>{logo});
  InputElement* taker = Append(form, NewInput({{"name", "brand"}}));
  found.clear();
  controls->CollectNamedItems(InternedString("brand"), &found);
  EXPECT_EQ(found, std::vector<Element*>{taker});
  SetAttr(logo, "id", "logo");

  Append(form, NewImage({{"name", "logo"}}));
  FormNamedItem pair = form->NamedItem(InternedString("logo"));
  ASSERT_NE(pair.list, nullptr);
  EXPECT_EQ(pair.list->kind(), kRadioImageNodeListType);
  EXPECT_EQ(pair.list->Length(), 2u);
}

// An image that leaves the form leaves its image list and its past names: the name that found
// it finds nothing.
TEST_F(FormControlsCollectionTest, AnImageLeavingTheFormLeavesItsListAndPastNames) {
  FormElement* form = Append(Root(), NewForm());
  FormElement* other = Append(Root(), NewForm());
  ImageElement* image = Append(form, NewImage({{"name", "pic"}}));
  ASSERT_EQ(form->NamedItem(InternedString("pic")).element, image);
  SetAttr(image, "name", "renamed");
  EXPECT_EQ(form->NamedItem(InternedString("pic")).element, image);

  Append(other, image);
  EXPECT_EQ(image->form_owner(), other);
  EXPECT_TRUE(form->ImageElements().empty());
  EXPECT_TRUE(form->NamedItem(InternedString("pic")).IsEmpty());
  ASSERT_EQ(other->ImageElements().size(), 1u);
  EXPECT_EQ(other->NamedItem(InternedString("renamed")).element, image);
}

// An image the parser gave a complete form from before it is in the form's image list, and goes
// back to having no owner when the form is removed.
TEST_F(FormControlsCollectionTest, RemovingTheFormResetsParserImagesLeftBehind) {
  ImageElement* before = Append(Root(), NewImage({{"id", "early"}}));
  FormElement* form = Append(Root(), NewForm());
  form->SetStateBit(FormElement::kFinishedParsingChildren);
  before->AssociateWithFormWhileParsing(form);
  ASSERT_EQ(before->form_owner(), form);
  ASSERT_EQ(form->ImageElements().size(), 1u);
  EXPECT_EQ(form->NamedItem(InternedString("early")).element, before);
  Root()->RemoveChild(form, &errors_);
  EXPECT_EQ(before->form_owner(), nullptr);
}

}  // namespace
}  // namespace engine
