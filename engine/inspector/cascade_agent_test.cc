/*
 * Runs a real CascadeAgent over small DOM trees and checks its computed value lists, the ids of
 * inline styles and the sheet shared by rules that have none. Most checks call the agent directly;
 * one goes through the router as JSON text, and its answer is read back from the recording
 * channel. The agent can reach an element by number only after a test has put it in the id table.
 */
#include "engine/inspector/cascade_agent.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "engine/css/properties/property_predicates.h"
#include "engine/css/properties/style_tables.h"
#include "engine/css/cssom/rule_wrapper.h"
#include "engine/css/properties/style_ids.h"
#include "engine/css/properties/test/style_dump.h"
#include "engine/css/rules/default_style_sheets.h"
#include "engine/css/rules/parsed_style_sheet.h"
#include "engine/css/rules/style_rule.h"
#include "engine/css/test/default_style_for_testing.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/test/dom_test_support.h"
#include "engine/heap/ref_string_utf8.h"
#include "engine/inspector/protocol_json_reader.h"
#include "engine/inspector/protocol_router.h"
#include "engine/inspector/test/recording_channel.h"

namespace engine {
namespace {

// Numbers nodes as the node-tree agent would, for the nodes a test registers.
class TableNodeIds final : public NodeIdResolver {
 public:
  // An id that was never registered gives null, which is how the request for node 9 ends in an
  // error reply.
  Node* NodeForId(int32_t id) override {
    auto it = nodes.find(id);
    return it == nodes.end() ? nullptr : it->second;
  }
  // Searches the table backwards by value. Zero is the answer for an unregistered node, so no test
  // should register a node under 0.
  int32_t IdForNode(Node* node) override {
    for (const auto& [id, known] : nodes) {
      if (known == node) return id;
    }
    return 0;
  }
  // The pointers are not owned: a registered node has to live as long as it can still be looked
  // up.
  std::map<int32_t, Node*> nodes;
};

class CascadeAgentTest : public DomTest {
 protected:
  void SetUp() override {
    DomTest::SetUp();
    // The dispatcher must be wired before the first Reply, or the router would have no Cascade
    // commands to run.
    router_ = std::make_unique<ProtocolRouter>(&channel_, false);
    WireCascadeDispatcher(router_.get(), &agent_);
  }
  std::string Reply(const std::string& command) {
    router_->Dispatch(ParseJsonValueFromText(command));
    return channel_.replies.empty() ? std::string() : channel_.replies.back();
  }

  RecordingChannel channel_;
  TableNodeIds ids_;
  // Takes the address of the id table, so the table is declared first and outlives the agent.
  CascadeAgent agent_{&ids_};
  // Declared last and so destroyed first, while the channel and the agent it was wired to still
  // exist.
  std::unique_ptr<ProtocolRouter> router_;
};

TEST_F(CascadeAgentTest, ComputedValuesListLonghandsInIdOrder) {
  Element* html = NewElement("html");
  document()->AppendChild(html, &errors_);
  ids_.nodes[5] = html;
  std::unique_ptr<std::vector<std::unique_ptr<CascadeNameValue>>> values;
  ASSERT_TRUE(agent_.ListNodeComputedValues(5, &values).IsSuccess());
  std::vector<std::string> expected;
  for (int32_t id = 3; id <= kLastPropertyId; ++id) {
    // Keeps enabled, assignable ids that have no longhands of their own, so a shorthand never
    // enters the expected list.
    if (IsPropertyEnabled(id) && ShorthandLonghands(id).count == 0 && IsAssignableLonghand(id)) {
      expected.push_back(RefStringToUtf8(PropertyNameString(id)));
    }
  }
  ASSERT_FALSE(expected.empty());
  // Not an equality, because custom properties may come after the longhands.
  ASSERT_GE(values->size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(RefStringToUtf8((*values)[i]->name), expected[i]) << i;
  }
  // Whatever follows the longhands is a custom property.
  for (size_t i = expected.size(); i < values->size(); ++i) {
    // Searching backwards from position 0 can match only at the start, so this is a prefix test:
    // "--x" gives 0, "color" gives npos.
    EXPECT_EQ(RefStringToUtf8((*values)[i]->name).rfind("--", 0), 0u);
  }
  EXPECT_EQ(Reply(R"({"id":3,"method":"Cascade.listNodeComputedValues","params":{"nodeId":9}})"),
            std::string(R"({"error":{"code":-32000,"message":")") + kNoNodeWithIdMessage +
                R"("},"id":3})");
}

// An element's inline style keeps its id while the element is known; once the client loses the
// element, a new request gets a new id.
TEST_F(CascadeAgentTest, ALostElementsInlineStyleGetsANewId) {
  Element* html = NewElement("html");
  document()->AppendChild(html, &errors_);
  html->SetAttributeByName(StyleText("style"), StyleText("color: red"), &errors_);
  ids_.nodes[5] = html;
  // Uses EXPECT because an ASSERT cannot return from a lambda that yields a value. An empty string
  // means no inline style or no id.
  auto inline_id = [this]() {
    std::unique_ptr<CascadeDeclaration> inline_style, attribute_style;
    EXPECT_TRUE(
        agent_.CollectNodeInlineDeclarations(5, &inline_style, &attribute_style).IsSuccess());
    EXPECT_EQ(attribute_style, nullptr);
    return inline_style != nullptr && inline_style->sheet_id
               ? RefStringToUtf8(*inline_style->sheet_id)
               : std::string();
  };
  std::string first = inline_id();
  EXPECT_FALSE(first.empty());
  EXPECT_EQ(inline_id(), first);
  // The element stays in the document and in the id table, so the next request finds the same node
  // and only the agent's own record of it has changed.
  agent_.OnNodeRemoved(html);
  std::string second = inline_id();
  EXPECT_FALSE(second.empty());
  EXPECT_NE(second, first);
}


// Rules of the default sheet come without a sheet: they share one fallback sheet of the
// ownerless origin. Ids are looked up among the sheets, then the inline styles.
TEST_F(CascadeAgentTest, DefaultSheetRulesShareOneFallbackSheet) {
  const ParsedStyleSheet* defaults = DefaultStyleSheetsForTesting().HtmlSheet();
  ASSERT_NE(defaults, nullptr);
  std::vector<RuleWrapper*> rules;
  for (uint32_t i = 0; i < defaults->RuleCount() && rules.size() < 2; ++i) {
    StyleRule* rule = const_cast<ParsedStyleSheet*>(defaults)->RuleAt(i);
    if (rule->type() == kRuleTypeStyle) {
      // Both parents are null, so the wrapper starts without a sheet. The parent comparison below
      // therefore has to come after both rules went through TrackedSheetForRule.
      rules.push_back(RuleWrapper::CreateForRule(rule, nullptr, nullptr));
    }
  }
  ASSERT_EQ(rules.size(), 2u);
  TrackedStyleSheet* first = agent_.TrackedSheetForRule(rules[0]);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(agent_.TrackedSheetForRule(rules[1]), first);
  EXPECT_EQ(rules[0]->ParentStyleSheet(), rules[1]->ParentStyleSheet());
  EXPECT_STREQ(ClassifySheetOrigin(rules[0]->ParentStyleSheet()), kOwnerlessSheetOrigin);
  EXPECT_EQ(agent_.TrackedSheetForRule(nullptr), nullptr);

  Element* html = NewElement("html");
  document()->AppendChild(html, &errors_);
  html->SetAttributeByName(StyleText("style"), StyleText("color: red"), &errors_);
  ids_.nodes[5] = html;
  std::unique_ptr<CascadeDeclaration> inline_style, attribute_style;
  // This request gives the inline style an id, which the lookup below needs.
  ASSERT_TRUE(agent_.CollectNodeInlineDeclarations(5, &inline_style, &attribute_style).IsSuccess());
  TrackedSheet* found = nullptr;
  ASSERT_TRUE(agent_.FindSheetById(first->id(), &found).IsSuccess());
  EXPECT_EQ(found, first);
  ASSERT_TRUE(agent_.FindSheetById(*inline_style->sheet_id, &found).IsSuccess());
  EXPECT_TRUE(found->IsElementStyle());
  EXPECT_FALSE(agent_.FindSheetById(StyleText("no.such"), &found).IsSuccess());
  // The pointer still held the inline style's sheet from the lookup before, so null here shows
  // that a failed lookup clears it.
  EXPECT_EQ(found, nullptr);
}

}  // namespace
}  // namespace engine
