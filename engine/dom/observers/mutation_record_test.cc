#include "engine/dom/observers/mutation_record.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/dom/names/qualified_name.h"
#include "engine/dom/nodes/static_node_list.h"
#include "engine/dom/nodes/test/dom_test_support.h"

namespace engine {
namespace {

std::string Narrow(const RefString& text) {
  std::string out;
  for (uint32_t i = 0; i < text.Length(); ++i) out.push_back(static_cast<char>(text[i]));
  return out;
}

using MutationRecordTest = DomTest;

TEST_F(MutationRecordTest, NodeListsAreMadeOnceAndStayTheSameObject) {
  Element* target = NewElement("target");
  Element* child = NewElement("child");
  MutationRecord* attributes = MutationRecord::CreateAttributes(
      target, QualifiedName::Create(nullptr, "title", nullptr), Str("before"));
  StaticNodeList* added = attributes->AddedNodeList();
  EXPECT_EQ(added->Length(), 0u);
  EXPECT_EQ(attributes->AddedNodeList(), added);
  EXPECT_NE(attributes->RemovedNodeList(), added);
  EXPECT_EQ(attributes->RemovedNodeList(), attributes->RemovedNodeList());

  MutationRecord* children = MutationRecord::CreateChildList(target, {child}, {}, nullptr, nullptr);
  StaticNodeList* list = children->AddedNodeList();
  ASSERT_EQ(list->Length(), 1u);
  EXPECT_EQ(list->Item(0), child);
  EXPECT_EQ(children->AddedNodeList(), list);
  EXPECT_EQ(children->previous_sibling(), nullptr);
  EXPECT_EQ(children->next_sibling(), nullptr);
  EXPECT_TRUE(children->old_value().IsNull());
  EXPECT_TRUE(children->attribute_name().IsNull());
}

TEST_F(MutationRecordTest, WithoutOldValueKeepsEverythingButTheOldValue) {
  Element* target = NewElement("target");
  MutationRecord* plain = MutationRecord::CreateAttributes(
      target, QualifiedName::Create(nullptr, "title", nullptr), Str("before"));
  EXPECT_TRUE(plain->attribute_namespace().IsNull());
  MutationRecord* namespaced = MutationRecord::CreateAttributes(
      target, QualifiedName::Create("p", "q", "urn:x"), Str("old"));

  for (MutationRecord* record : {plain, namespaced}) {
    MutationRecord* without = MutationRecord::CreateWithoutOldValue(record);
    SCOPED_TRACE(Narrow(record->attribute_name()));
    EXPECT_FALSE(record->old_value().IsNull());
    EXPECT_TRUE(without->old_value().IsNull());
    EXPECT_STREQ(without->type(), "attributes");
    EXPECT_EQ(without->target(), target);
    EXPECT_EQ(Narrow(without->attribute_name()), Narrow(record->attribute_name()));
    EXPECT_EQ(without->attribute_namespace().IsNull(), record->attribute_namespace().IsNull());
    EXPECT_EQ(Narrow(without->attribute_namespace()), Narrow(record->attribute_namespace()));
  }
  MutationRecord* text = MutationRecord::CreateCharacterData(NewText("t"), Str("was"));
  EXPECT_STREQ(text->type(), "characterData");
  EXPECT_TRUE(MutationRecord::CreateWithoutOldValue(text)->old_value().IsNull());
}

}  // namespace
}  // namespace engine
