/*
 * Checks the dataset name conversions on their own and then the map against a real element. The
 * name tests run tables of cases through validation, conversion and the in-place matcher, so that
 * the matcher and the two converters are held to the same rules. The fixture tests change
 * attributes through the element and read them through the map, then do the reverse, which shows
 * that the two share one set of attributes.
 */
#include "engine/dom/nodes/dom_string_map.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/node_extra_data.h"
#include "engine/dom/nodes/test/dom_test_support.h"
#include "engine/heap/ref_string_utf8.h"

namespace engine {
namespace {

using DOMStringMapTest = DomTest;

// Makes a string without the fixture, for the plain TEST cases that have no Str().
RefString Text8(const char* text) {
  RefString out;
  MakeRefString(&out, text);
  return out;
}

std::string TextOf(const RefString& text) {
  // Gives null a text of its own, so a null result cannot pass for an expected empty string.
  return text.IsNull() ? "(null)" : RefStringToUtf8(text);
}

TEST(DatasetNames, AttributeNamesConvertToPropertyNames) {
  struct Case {
    const char* attribute;
    bool valid;
    const char* property;
  } cases[] = {
      {"data-foo-bar", true, "fooBar"}, {"data-foo--bar", true, "foo-Bar"},
      {"data-foo-1", true, "foo-1"},    {"data-", true, ""},
      {"data-x-y-z", true, "xYZ"},      {"data-foo-", true, "foo-"},
      {"data-Foo", false, nullptr},     {"dataset", false, nullptr},
      {"data", false, nullptr},         {"xdata-foo", false, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.attribute);
    RefString attribute = Text8(c.attribute);
    EXPECT_EQ(IsValidDatasetAttributeName(attribute), c.valid);
    // Conversion is skipped for invalid names, since DatasetAttributeToPropertyName drops the
    // first five characters without checking them.
    if (!c.valid) continue;
    RefString property = DatasetAttributeToPropertyName(attribute);
    EXPECT_EQ(TextOf(property), c.property);
    // The matcher never builds the converted name, so it is checked here against the converter's
    // result.
    EXPECT_TRUE(DatasetPropertyMatchesAttribute(property, attribute));
  }
}

TEST(DatasetNames, PropertyNamesConvertToAttributeNames) {
  struct Case {
    const char* property;
    bool valid;
    const char* attribute;
  } cases[] = {
      {"fooBar", true, "data-foo-bar"}, {"xY", true, "data-x-y"},
      {"foo-1", true, "data-foo-1"},    {"", true, "data-"},
      {"-Foo", true, "data---foo"},     {"foo-bar", false, nullptr},
      {"-x", false, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.property);
    RefString property = Text8(c.property);
    // "-Foo" is valid because its hyphen stands before an upper-case letter. The hyphen is copied
    // and the F adds "-f", so after the prefix "data-" the name reads "data---foo".
    EXPECT_EQ(IsValidDatasetPropertyName(property), c.valid);
    if (!c.valid) continue;
    RefString attribute = DatasetPropertyToAttributeName(property);
    EXPECT_EQ(TextOf(attribute), c.attribute);
    EXPECT_TRUE(DatasetPropertyMatchesAttribute(property, attribute));
    // Every property in the table is ASCII, so the result must not have been widened to 16-bit.
    EXPECT_TRUE(attribute.Is8Bit());
  }
  // A null name has no characters to reject and counts as valid, like the empty one.
  EXPECT_TRUE(IsValidDatasetPropertyName(RefString()));
  // An attribute made only of the prefix matches the empty property alone.
  EXPECT_FALSE(DatasetPropertyMatchesAttribute(Text8("a"), Text8("data-")));
  // A trailing hyphen has no letter to fold into, so it is part of the property name "foo-" and
  // "foo" must not match.
  EXPECT_FALSE(DatasetPropertyMatchesAttribute(Text8("foo"), Text8("data-foo-")));
  // These two cover one name ending early: first the attribute runs out before the property, then
  // the property before the attribute.
  EXPECT_FALSE(DatasetPropertyMatchesAttribute(Text8("fooBar"), Text8("data-foo")));
  EXPECT_FALSE(DatasetPropertyMatchesAttribute(Text8("foo"), Text8("data-foo-bar")));
  // A character above 255 makes a 16-bit attribute name.
  RefString wide;
  // The length counts bytes, not characters: one for the a and two for the single character after
  // it.
  MakeRefStringFromUtf8(&wide, "a\xce\xa9", 3);
  RefString wide_attribute = DatasetPropertyToAttributeName(wide);
  EXPECT_FALSE(wide_attribute.Is8Bit());
  EXPECT_EQ(TextOf(wide_attribute), "data-a\xce\xa9");
}

TEST_F(DOMStringMapTest, TheMapReadsAndWritesTheDataAttributes) {
  Element* element = NewElement("div");
  DOMStringMap* dataset = element->Dataset();
  // A second call must return the same map, not make another.
  EXPECT_EQ(element->Dataset(), dataset);
  // The map is the one the element's side record keeps, and it reads this element.
  auto* extra = static_cast<ElementExtraData*>(element->EnsureExtraData());
  EXPECT_EQ(extra->dataset(), dataset);
  EXPECT_EQ(extra->EnsureDataset(element), dataset);
  EXPECT_EQ(dataset->element(), element);
  element->SetAttributeByName(Str("data-foo-bar"), Str("1"), &errors_);
  // An attribute without the prefix, placed between two data attributes, shows that GetNames skips
  // it and still keeps the order of the others.
  element->SetAttributeByName(Str("title"), Str("t"), &errors_);
  element->SetAttributeByName(Str("data-x"), Str("2"), &errors_);
  std::vector<RefString> names;
  dataset->GetNames(&names);
  ASSERT_EQ(names.size(), 2u);
  EXPECT_EQ(TextOf(names[0]), "fooBar");
  EXPECT_EQ(TextOf(names[1]), "x");
  EXPECT_EQ(TextOf(dataset->Item(Str("fooBar"))), "1");
  // The attribute "data-foo-bar" exists, but its property is "fooBar"; the hyphenated spelling
  // must find nothing.
  EXPECT_TRUE(dataset->Item(Str("foo-bar")).IsNull());
  EXPECT_TRUE(dataset->Item(Str("title")).IsNull());
  EXPECT_TRUE(dataset->Contains(Str("x")));
  EXPECT_FALSE(dataset->Contains(Str("y")));

  dataset->SetItem(Str("xY"), Str("v"), &errors_);
  EXPECT_FALSE(errors_.HadError());
  // Read back through the element to show that the write reached the attribute under its converted
  // name.
  EXPECT_EQ(TextOf(element->GetAttributeByName(Str("data-x-y"))), "v");
  EXPECT_TRUE(dataset->DeleteItem(Str("xY")));
  EXPECT_FALSE(element->HasAttributeByName(Str("data-x-y")));
  EXPECT_FALSE(dataset->DeleteItem(Str("xY")));       // nothing left to delete
  EXPECT_FALSE(dataset->DeleteItem(Str("foo-bar")));  // an invalid name deletes nothing
  // Shows that the refused delete of "foo-bar" did not remove the attribute belonging to "fooBar".
  EXPECT_TRUE(element->HasAttributeByName(Str("data-foo-bar")));
}

TEST_F(DOMStringMapTest, AnInvalidPropertyNameIsASyntaxError) {
  Element* element = NewElement("div");
  BindingErrorState errors;
  element->Dataset()->SetItem(Str("foo-bar"), Str("v"), &errors);
  // Stops the test here when no error was reported, as the code checked next would then mean
  // nothing.
  ASSERT_TRUE(errors.HadError());
  EXPECT_EQ(errors.code(), kSyntaxErrorCode);
  // The name is rejected before the element is touched, so no attribute may have been added.
  EXPECT_EQ(element->AttributeCount(), 0u);
}

}  // namespace
}  // namespace engine
