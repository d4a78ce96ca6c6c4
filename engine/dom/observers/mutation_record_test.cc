/*
 * Checks records directly, without an observer: the identity of the node lists, the forwarding
 * done by the null-old-value wrapper, and what a wrapper keeps alive through a collection. Records
 * come from the Make functions, and their lists are compared by pointer, because repeated reads
 * must give the same object and the wrapper must hand out the wrapped record's own. The first two
 * tests hold raw pointers; the last uses a root handle since it collects garbage.
 */
#include "engine/dom/observers/mutation_record.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/dom/names/qualified_name.h"
#include "engine/dom/nodes/static_node_list.h"
#include "engine/dom/nodes/test/dom_test_support.h"
#include "engine/heap/gc_collection.h"
#include "engine/heap/gc_root_handle.h"

namespace engine {
namespace {

std::string NarrowText(const RefString& text) {
  std::string out;
  for (uint32_t i = 0; i < text.Length(); ++i) out.push_back(static_cast<char>(text[i]));
  return out;
}

using MutationRecordTest = DomTest;

TEST_F(MutationRecordTest, NodeListsAreMadeOnceAndStayTheSameObject) {
  Element* target = NewElement("target");
  Element* child = NewElement("child");
  MutationRecord* attributes = MutationRecord::MakeAttributesRecord(
      target, QualifiedName::Create(nullptr, "title", nullptr), Str("before"));
  StaticNodeList* added = attributes->AddedNodeList();
  EXPECT_EQ(added->Length(), 0u);
  EXPECT_EQ(attributes->AddedNodeList(), added);
  // Both lists are empty but must be two objects, one for each getter.
  EXPECT_NE(attributes->RemovedNodeList(), added);
  EXPECT_EQ(attributes->RemovedNodeList(), attributes->RemovedNodeList());

  MutationRecord* children =
      MutationRecord::MakeChildListRecord(target, {child}, {}, nullptr, nullptr);
  StaticNodeList* list = children->AddedNodeList();
  ASSERT_EQ(list->Length(), 1u);
  EXPECT_EQ(list->Item(0), child);
  EXPECT_EQ(children->AddedNodeList(), list);
  // Nothing was removed, yet the getter gives an empty list and not null.
  EXPECT_EQ(children->RemovedNodeList()->Length(), 0u);
  EXPECT_EQ(children->previous_sibling(), nullptr);
  EXPECT_EQ(children->next_sibling(), nullptr);
  EXPECT_TRUE(children->old_value().IsNull());
  EXPECT_TRUE(children->attribute_name().IsNull());
  EXPECT_TRUE(children->attribute_namespace().IsNull());
}

TEST_F(MutationRecordTest, TheNullOldValueWrapperAnswersFromTheWrappedRecord) {
  Element* target = NewElement("target");
  Element* before = NewElement("before");
  Element* after = NewElement("after");
  MutationRecord* plain = MutationRecord::MakeAttributesRecord(
      target, QualifiedName::Create(nullptr, "title", nullptr), Str("before"));
  EXPECT_TRUE(plain->attribute_namespace().IsNull());
  MutationRecord* namespaced = MutationRecord::MakeAttributesRecord(
      target, QualifiedName::Create("p", "q", "urn:x"), Str("old"));
  MutationRecord* text = MutationRecord::MakeCharacterDataRecord(NewText("t"), Str("was"));
  MutationRecord* children =
      MutationRecord::MakeChildListRecord(target, {NewText("n")}, {}, before, after);

  // Every kind of record goes through the wrapper, attributes both with and without a namespace.
  for (MutationRecord* record : {plain, namespaced, text, children}) {
    MutationRecord* wrapped = MutationRecord::WrapWithNullOldValue(record);
    SCOPED_TRACE(std::string(record->type()) + " " + NarrowText(record->attribute_name()));
    EXPECT_TRUE(wrapped->old_value().IsNull());
    EXPECT_STREQ(wrapped->type(), record->type());
    EXPECT_EQ(wrapped->target(), record->target());
    EXPECT_EQ(wrapped->previous_sibling(), record->previous_sibling());
    EXPECT_EQ(wrapped->next_sibling(), record->next_sibling());
    // Null is compared apart from the text, which alone would not say whether a string is null or
    // empty.
    EXPECT_EQ(wrapped->attribute_name().IsNull(), record->attribute_name().IsNull());
    EXPECT_EQ(NarrowText(wrapped->attribute_name()), NarrowText(record->attribute_name()));
    EXPECT_EQ(wrapped->attribute_namespace().IsNull(), record->attribute_namespace().IsNull());
    EXPECT_EQ(NarrowText(wrapped->attribute_namespace()),
              NarrowText(record->attribute_namespace()));
    // The lists are the wrapped record's own objects, not copies.
    EXPECT_EQ(wrapped->AddedNodeList(), record->AddedNodeList());
    EXPECT_EQ(wrapped->RemovedNodeList(), record->RemovedNodeList());
  }
  // Wrapping leaves the original as it was: its old value is still there.
  EXPECT_EQ(NarrowText(text->old_value()), "was");
  // The loop would also pass if both records answered null; these pin the siblings to real nodes.
  EXPECT_EQ(children->previous_sibling(), before);
  EXPECT_EQ(children->next_sibling(), after);
}

TEST_F(MutationRecordTest, AWrapperKeepsItsRecordAndTheRecordsNodesAlive) {
  // The one root this test makes. The block below confines the raw pointers, so after it the test
  // reaches the nodes through the wrapper alone.
  GcRootHandle<MutationRecord> wrapped;
  {
    Element* target = NewElement("target");
    MutationRecord* record =
        MutationRecord::MakeChildListRecord(target, {NewElement("child")}, {}, nullptr, nullptr);
    record->AddedNodeList();
    wrapped = GcRootHandle<MutationRecord>(MutationRecord::WrapWithNullOldValue(record));
  }
  CollectGarbageNow();
  ASSERT_EQ(wrapped->AddedNodeList()->Length(), 1u);
  // Reading the names touches the nodes after the collection: target has 6 letters and child has
  // 5.
  EXPECT_EQ(wrapped->target()->nodeName().Length(), 6u);
  EXPECT_EQ(wrapped->AddedNodeList()->Item(0)->nodeName().Length(), 5u);
}

}  // namespace
}  // namespace engine
