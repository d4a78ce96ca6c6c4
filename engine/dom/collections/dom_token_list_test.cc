// Token lists: the value edits of add and remove, validation, and the class list of an element
// kept in step with its attribute.

#include "engine/dom/collections/dom_token_list.h"

#include "engine/dom/collections/class_token_list.h"
#include "engine/dom/names/shared_token_set.h"
#include "engine/dom/nodes/element_attribute_store.h"
#include "engine/dom/nodes/document.h"

#include <vector>

#include <gtest/gtest.h>

#include "engine/dom/names/dom_names.h"
#include "engine/dom/nodes/test/dom_test_support.h"
#include "engine/heap/ref_string_utf8.h"
#include "engine/heap/test/test_strings.h"

namespace engine {
namespace {

std::vector<RefString> Tokens(std::initializer_list<const char*> texts) {
  std::vector<RefString> tokens;
  for (const char* text : texts) {
    RefString made;
    MakeRefString(&made, text);
    tokens.push_back(made);
  }
  return tokens;
}

TEST(DomTokenListTextTest, AddingAndRemovingEditTheValueText) {
  struct Case {
    const char* value;
    std::initializer_list<const char*> tokens;
    const char* added;
    const char* removed;
  } cases[] = {
      {"", {"a"}, "a", ""},
      {"x", {"a", "b"}, "x a b", "x"},
      {"x ", {"a"}, "x a", "x"},  // a trailing space is reused, and dropped on removal
      {"a  \t b   c", {"b"}, "a  \t b   c b", "a c"},  // the middle of three: one space left
      {"a b c", {"c"}, "a b c c", "a b"},              // the last: no trailing space
      {"  a b", {"a"}, "  a b a", "b"},                // leading spaces go once anything is removed
      {"a a b a", {"a"}, "a a b a a", "b"},            // every copy
      {"x y", {"z"}, "x y z", "x y"},  // nothing to remove: the kept tokens, spaced once
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(RefStringToUtf8(AddTokensToString(Str(c.value), Tokens(c.tokens))), c.added);
    EXPECT_EQ(RefStringToUtf8(RemoveTokensFromString(Str(c.value), Tokens(c.tokens))), c.removed);
  }
}

class DomTokenListTest : public DomTest {
 protected:
  void SetUp() override {
    DomTest::SetUp();
    element_ = NewElement("div");
    document()->AppendChild(element_, &errors_);
  }
  std::string ClassText() const {
    return RefStringToUtf8(element_->GetStoredAttribute(GetDomNames().class_attr));
  }
  Element* element_ = nullptr;
};

TEST_F(DomTokenListTest, TheClassListFollowsAndWritesTheAttribute) {
  DomTokenList* list = element_->ClassList();
  EXPECT_EQ(element_->ClassList(), list);  // one object per element
  EXPECT_EQ(list->Length(), 0u);
  EXPECT_TRUE(list->Value().IsNull());

  element_->SetAttribute(GetDomNames().class_attr, Str("b  a"));
  EXPECT_EQ(list->Length(), 2u);
  EXPECT_EQ(RefStringToUtf8(list->Item(1)), "a");
  EXPECT_TRUE(list->Item(2).IsNull());

  BindingErrorState errors;
  list->Add(Tokens({"c", "c", "a"}), &errors);  // twice in one call: once; present: skipped
  EXPECT_EQ(ClassText(), "b  a c");
  list->Remove(Tokens({"a"}), &errors);
  EXPECT_EQ(ClassText(), "b c");
  EXPECT_TRUE(list->Contains(InternedString(Str("c"))));
  EXPECT_FALSE(errors.HadError());

  // Toggle: without force flips, with force sets.
  EXPECT_FALSE(list->Toggle(Str("b"), false, false, &errors));
  EXPECT_EQ(ClassText(), "c");
  EXPECT_TRUE(list->Toggle(Str("d"), false, false, &errors));
  EXPECT_TRUE(list->Toggle(Str("d"), true, true, &errors));
  EXPECT_EQ(ClassText(), "c d");
  EXPECT_FALSE(list->Toggle(Str("e"), true, false, &errors));
  EXPECT_EQ(ClassText(), "c d");
  // Removing what is absent still writes the attribute back (here: unchanged text).
  element_->SetAttribute(GetDomNames().class_attr, Str(" c  d "));
  list->Remove(Tokens({"zz"}), &errors);
  EXPECT_EQ(ClassText(), " c  d ");
  EXPECT_FALSE(errors.HadError());
}

TEST_F(DomTokenListTest, BadTokensFailWithTheirCodesAndChangeNothing) {
  element_->SetAttribute(GetDomNames().class_attr, Str("a"));
  DomTokenList* list = element_->ClassList();
  struct Case {
    std::initializer_list<const char*> tokens;
    int32_t code;
  } cases[] = {{{"b", ""}, 10}, {{"b", "c d"}, 4}, {{"\t"}, 4}};
  for (const Case& c : cases) {
    BindingErrorState add;
    list->Add(Tokens(c.tokens), &add);
    EXPECT_EQ(add.code(), c.code);
    BindingErrorState remove;
    list->Remove(Tokens(c.tokens), &remove);
    EXPECT_EQ(remove.code(), c.code);
    EXPECT_EQ(ClassText(), "a");  // not even the valid tokens before the bad one
  }
  BindingErrorState contains;
  EXPECT_FALSE(list->ContainsChecked(Str(""), &contains));
  EXPECT_EQ(contains.code(), 10);
  BindingErrorState supports;
  EXPECT_FALSE(list->ValidateTokenValue(Str("a"), &supports));
  EXPECT_TRUE(supports.HadError());
}

// The element folds its class names in a quirks-mode document; the class list reads the text as
// written, and reads it again after the attribute changes or the element moves.
TEST_F(DomTokenListTest, AQuirksModeClassListKeepsItsOwnTokensAsWritten) {
  element_->SetAttribute(GetDomNames().class_attr, Str("Big small"));
  auto* list = static_cast<ClassTokenList*>(element_->ClassList());
  EXPECT_EQ(list->ClassNames(), element_->attribute_store()->class_tokens());
  EXPECT_EQ(RefStringToUtf8(list->Item(0)), "Big");

  document()->SetCompatibilityMode(kQuirksMode);
  element_->SetAttribute(GetDomNames().class_attr, Str("Big small"));
  ASSERT_NE(list->ClassNames(), nullptr);
  EXPECT_NE(list->ClassNames(), element_->attribute_store()->class_tokens());
  EXPECT_EQ(RefStringToUtf8(list->Item(0)), "Big");
  EXPECT_TRUE(list->Contains(InternedString(Str("Big"))));
  EXPECT_FALSE(list->Contains(InternedString(Str("big"))));
  // The element itself matches the folded name.
  EXPECT_EQ(RefStringToUtf8((*element_->attribute_store()->class_tokens())[0u].string()), "big");

  element_->SetAttribute(GetDomNames().class_attr, Str("Other"));
  EXPECT_EQ(list->Length(), 1u);
  EXPECT_EQ(RefStringToUtf8(list->Item(0)), "Other");
  BindingErrorState errors;
  list->Add(Tokens({"Third"}), &errors);
  EXPECT_EQ(ClassText(), "Other Third");
  EXPECT_EQ(RefStringToUtf8(list->Item(1)), "Third");

  // An empty attribute is no classes; a null value removes the attribute.
  element_->SetAttribute(GetDomNames().class_attr, Str(""));
  EXPECT_EQ(list->Length(), 0u);
  EXPECT_TRUE(list->Item(0).IsNull());
  list->SetValue(RefString());
  EXPECT_FALSE(element_->HasAttributeByName(Str("class")));
  EXPECT_FALSE(list->Contains(InternedString(Str("Other"))));
  document()->SetCompatibilityMode(2);
}

}  // namespace
}  // namespace engine
