#include "engine/html/elements/title_element.h"

#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/dom/names/dom_names.h"
#include "engine/dom/nodes/character_data.h"
#include "engine/dom/nodes/child_list_change_collector.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/node_allocation.h"

namespace engine {
namespace {

QualifiedName* TitleTag() {
  static QualifiedName* const tag = HtmlTagName("title");
  return tag;
}

}  // namespace

TitleElement* TitleElement::Create(Document& document) { return MakeNode<TitleElement>(&document); }

TitleElement::TitleElement(Document* document) : HtmlElement(TitleTag(), document) {}

int32_t TitleElement::InsertedInto(ParentNode* insertion_point) {
  HtmlElement::InsertedInto(insertion_point);
  if (IsConnected() && !IsInShadowTree()) document()->UpdateTitleElement(this);
  return 0;
}

void TitleElement::RemovedFrom(ParentNode* insertion_point) {
  HtmlElement::RemovedFrom(insertion_point);
  if (insertion_point->IsConnected() && !insertion_point->IsInShadowTree()) {
    document()->RemoveTitleElement(this);
  }
}

void TitleElement::ChildrenChanged(const ChildrenChangeRecord& change) {
  // The base also updates the direction of dir=auto ancestors.
  HtmlElement::ChildrenChanged(change);
  if (IsConnected() && !IsInShadowTree() && !update_suppressed_) {
    document()->UpdateTitleElement(this);
  }
}

RefString TitleElement::TitleText() const { return JoinTextChildren(); }

void TitleElement::SetText(const RefString& text) {
  // One child-list record for the removal and the insertion together.
  ChildListScope scope(this);
  const bool was_suppressed = update_suppressed_;
  // Note: with a text to append, the removal leaves the title alone; the append updates it.
  update_suppressed_ = !text.IsEmpty();
  // Flag 1: the subtree-modified event waits for the insertion.
  RemoveChildren(text.IsEmpty() ? 0 : 1);
  update_suppressed_ = was_suppressed;
  if (text.IsEmpty()) return;
  BindingErrorState ignored;
  AppendChild(engine::Text::Create(document(), text), &ignored);
}

TitleElement* ToTitleElement(Node* node) {
  if (node == nullptr || !node->IsElementNode()) return nullptr;
  auto* element = static_cast<Element*>(node);
  if (element->GetWrapperTypeRecord() != &TitleElement::kWrapperTypeRecord) return nullptr;
  return static_cast<TitleElement*>(element);
}

}  // namespace engine
