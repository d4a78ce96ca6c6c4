#include "engine/media/cues/cue_display_box_element.h"

#include "engine/dom/names/dom_names.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/node_allocation.h"

namespace engine {
namespace {

QualifiedName* DivisionTag() {
  static QualifiedName* const tag = HtmlTagName("div");
  return tag;
}

}  // namespace

static_assert(sizeof(CueDisplayBoxElement::kPartName) == 33, "the part name has 32 characters");

CueDisplayBoxElement* CueDisplayBoxElement::Create(Document& document) {
  CueDisplayBoxElement* box = MakeNode<CueDisplayBoxElement>(&document);
  box->SetShadowPartName(InternedString(kPartName).string());
  return box;
}

CueDisplayBoxElement::CueDisplayBoxElement(Document* document)
    : HtmlElement(DivisionTag(), document) {}

}  // namespace engine
