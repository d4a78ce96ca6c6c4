/*
 * Checks what an element does when it enters, leaves or moves between trees: id registration,
 * user-action states, the style kept without a box, the canvas fallback mark and the style id.
 * Each test builds a small tree under the fixture's document, drives one transition through the
 * public DOM or layout calls, then reads the state left behind. Steps within a test build on each
 * other, so their order matters.
 */
#include <gtest/gtest.h>

#include "engine/dom/names/dom_names.h"
#include "engine/dom/names/shared_token_set.h"
#include "engine/dom/nodes/document_fragment.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/node_extra_data.h"
#include "engine/dom/nodes/test/dom_test_support.h"
#include "engine/dom/nodes/user_action_state_map.h"

namespace engine {
namespace {

class ElementInsertionTest : public DomTest {
 protected:
  Element* WithId(const char* tag, const char* id) {
    // The id is set while the element is still detached, so any registration a test sees comes
    // from a later insertion.
    Element* element = NewElement(tag);
    element->SetAttribute(GetDomNames().id_attr, Str(id));
    return element;
  }
  // Creates the html element on first use and returns that same element afterwards, so tests can
  // compare against Root() by pointer.
  Element* Root() {
    if (document()->documentElement() == nullptr) {
      document()->AppendChild(NewElement("html"), &errors_);
    }
    return document()->documentElement();
  }
};

TEST_F(ElementInsertionTest, IdsRegisterWithTheScopeTheElementJoins) {
  Element* detached = NewElement("div");
  Element* inner = WithId("p", "a");
  detached->AppendChild(inner, &errors_);
  // Joining a detached parent must not register the id, nor even create the document's id map.
  EXPECT_FALSE(document()->HasIdMap());
  EXPECT_FALSE(document()->HasExtraNamedItem("a"));

  Root()->AppendChild(detached, &errors_);
  EXPECT_EQ(document()->GetElementById(InternedString("a")), inner);
  EXPECT_TRUE(document()->HasExtraNamedItem("a"));

  Element* host = NewElement("div");
  Root()->AppendChild(host, &errors_);
  ShadowRoot* root = host->AttachShadow(Str("open"), false, false, &errors_);
  Element* shadowed = WithId("span", "b");
  // An id in a shadow tree is found through its shadow root only; the document neither resolves it
  // nor gains a named item for it.
  root->AppendChild(shadowed, &errors_);
  EXPECT_EQ(root->GetElementById(InternedString("b")), shadowed);
  EXPECT_EQ(document()->GetElementById(InternedString("b")), nullptr);
  EXPECT_FALSE(document()->HasExtraNamedItem("b"));
  // Changing the id in place must re-register it with the shadow root, again bypassing the
  // document.
  shadowed->SetAttribute(GetDomNames().id_attr, Str("c"));
  EXPECT_EQ(root->GetElementById(InternedString("c")), shadowed);
  EXPECT_FALSE(document()->HasExtraNamedItem("c"));

  // The id belongs to the child of the removed element, so the removal has to unregister the whole
  // subtree.
  Root()->RemoveChild(detached, &errors_);
  EXPECT_EQ(document()->GetElementById(InternedString("a")), nullptr);
  EXPECT_FALSE(document()->HasExtraNamedItem("a"));
}

TEST_F(ElementInsertionTest, APlainDetachGivesUpHoverActiveAndFocusWithin) {
  Element* element = NewElement("div");
  Root()->AppendChild(element, &errors_);
  UserActionStateMap& states = document()->user_action_state_map();
  for (bool reattach : {true, false}) {
    // Sets all six bits, 63 in total. A reattach keeps them; a plain detach clears 1, 2, 4 and 32,
    // which leaves 8 + 16 = 24.
    states.SetFlags(element, 1 | 2 | 4 | 8 | 16 | 32);
    LayoutAttachContext context;
    context.performing_reattach = reattach;
    element->DetachLayoutTree(context);
    EXPECT_EQ(states.Flags(element), reattach ? 63u : 8u | 16u) << reattach;
  }
  // Clears the two states that outlived the detach; with no state left, the node flag announcing a
  // map entry must go too.
  states.ClearFlags(element, 8 | 16);
  EXPECT_FALSE(element->HasFlag(kNodeHasStateMapEntry));

  // Hover passes to the parent only if the element is the document's hover element and also
  // carries the hovered state, so both are set.
  document()->set_hover_element(element);
  states.SetFlags(element, kElementStateHovered);
  element->DetachLayoutTree(LayoutAttachContext{});
  EXPECT_EQ(document()->hover_element(), Root());
}

TEST_F(ElementInsertionTest, AStyleOfTheKeptDisplayKindStaysWithoutABox) {
  DomLog log;
  FakeStyleEngine style(&log);
  ScopedDomServices services({.style = &style});
  static int style_storage;
  // Only the address matters here: the expectations compare the pointer.
  auto* kept = reinterpret_cast<ComputedStyle*>(&style_storage);
  Element* element = NewElement("div");
  LayoutAttachContext context;
  context.style = kept;
  style.display = 3;
  element->AttachLayoutTree(context);
  // Extra data may not exist at all when no style was kept, so either form passes.
  EXPECT_TRUE(element->ExtraData() == nullptr ||
              static_cast<ElementExtraData*>(element->ExtraData())->non_attached_style() ==
                  nullptr);
  style.display = 20;
  // Detaches first so that the second attachment starts afresh with the new display value.
  element->DetachLayoutTree(LayoutAttachContext{});
  element->AttachLayoutTree(context);
  EXPECT_EQ(element->GetLayoutNode(), nullptr);
  EXPECT_EQ(static_cast<ElementExtraData*>(element->ExtraData())->non_attached_style(), kept);
  // A detach gives up the kept style, while the extra data itself stays.
  element->DetachLayoutTree(LayoutAttachContext{});
  EXPECT_EQ(static_cast<ElementExtraData*>(element->ExtraData())->non_attached_style(), nullptr);
}

// The canvas fallback mark goes down to an inserted subtree inside the document (not into a
// detached one) and leaves with the removal.
TEST_F(ElementInsertionTest, InsertedSubtreesTakeTheCanvasFallbackMarkOfTheirParent) {
  auto in_fallback = [](Element* element) {
    NodeExtraData* extra = element->ExtraData();
    return extra != nullptr && extra->HasFlag(kExtraInCanvasFallbackContent);
  };
  Element* fallback = NewElement("div");
  Root()->AppendChild(fallback, &errors_);
  fallback->EnsureExtraData()->SetFlag(kExtraInCanvasFallbackContent);
  Element* outer = NewElement("div");
  Element* inner = NewElement("span");
  // The child joins before the insertion, so the mark has to reach it through its parent.
  outer->AppendChild(inner, &errors_);
  fallback->AppendChild(outer, &errors_);
  EXPECT_TRUE(in_fallback(outer));
  EXPECT_TRUE(in_fallback(inner));
  fallback->RemoveChild(outer, &errors_);
  EXPECT_FALSE(in_fallback(outer));
  EXPECT_FALSE(in_fallback(inner));

  // The new parent carries the mark but is outside the document, so nothing is passed down.
  Element* detached = NewElement("div");
  detached->EnsureExtraData()->SetFlag(kExtraInCanvasFallbackContent);
  detached->AppendChild(outer, &errors_);
  EXPECT_FALSE(in_fallback(outer));
  EXPECT_FALSE(errors_.HadError());
}

TEST_F(ElementInsertionTest, MovingBetweenQuirksModesRecomputesTheStyleId) {
  GcRootHandle<Document> quirks(HtmlDocument::Create(DocumentInit::Create("", nullptr)));
  quirks->SetCompatibilityMode(kQuirksMode);
  Element* element = quirks->CreateElement(Str("div"), &errors_);
  element->SetAttribute(GetDomNames().id_attr, Str("AbC"));
  element->SetAttribute(GetDomNames().class_attr, Str("Xy"));
  // In quirks mode the style id is lower-cased: "AbC" becomes "abc". Adoption must derive it again
  // from the attribute, as the lower-cased form has lost the case.
  EXPECT_EQ(Utf8(element->attribute_store()->style_id()), "abc");
  document()->AdoptNode(element, &errors_);
  EXPECT_EQ(Utf8(element->attribute_store()->style_id()), "AbC");
  EXPECT_TRUE(element->attribute_store()->class_tokens()->Contains(InternedString("Xy")));
}

}  // namespace
}  // namespace engine
