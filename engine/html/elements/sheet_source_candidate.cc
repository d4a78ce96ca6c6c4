/*
 * Sorts a node into one owner kind when the candidate is built, then answers questions by
 * branching on that kind, which also decides which casts are valid. A link reaches its sheet
 * through its LinkResource, while HTML style elements and processing instructions look theirs up
 * by owner node. MayActivate joins the pieces: the sheet first, then the shadow-tree rule, the
 * title, the alternate flag and the link's disabled state.
 */
#include "engine/html/elements/sheet_source_candidate.h"

#include "engine/css/cssom/style_sheet.h"
#include "engine/css/rules/parsed_style_sheet.h"
#include "engine/dom/names/dom_names.h"
#include "engine/dom/names/node_flags.h"
#include "engine/dom/nodes/character_data.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/node.h"
#include "engine/html/elements/html_style_element.h"
#include "engine/html/elements/instruction_style_sheet.h"
#include "engine/html/elements/link_element.h"
#include "engine/html/elements/link_resource.h"
#include "engine/html/elements/link_style_resource.h"

namespace engine {
namespace {

const InternedString& LinkTag() {
  // Allocated on first use and never freed, so no destructor runs at exit while the name may still
  // be in use.
  static const InternedString& tag = *new InternedString("link");
  return tag;
}
const InternedString& StyleTag() {
  static const InternedString& tag = *new InternedString("style");
  return tag;
}

QualifiedName* RelName() {
  static QualifiedName* const name = AttributeName("rel");
  return name;
}
QualifiedName* TitleName() {
  static QualifiedName* const name = AttributeName("title");
  return name;
}

// Whether `text` holds "alternate" anywhere: a plain substring search.
bool ContainsAlternate(const RefString& text) {
  static constexpr char kKeyword[] = "alternate";
  constexpr uint32_t kLength = sizeof(kKeyword) - 1;
  // Adding kLength to start, rather than subtracting it from the length, keeps the unsigned
  // arithmetic from wrapping on short text: for 3 characters, 0 + 9 <= 3 fails at once; for 10,
  // starts 0 and 1 are tried.
  for (uint32_t start = 0; start + kLength <= text.Length(); ++start) {
    uint32_t i = 0;
    while (i < kLength && text[start + i] == static_cast<char16_t>(kKeyword[i])) ++i;
    if (i == kLength) return true;
  }
  return false;
}

LinkResource* ResourceOf(const Node* node) {
  if (node == nullptr || !node->IsHtmlElement()) return nullptr;
  const Element* element = static_cast<const Element*>(node);
  if (!element->HasHtmlTagName(LinkTag())) return nullptr;
  return static_cast<const LinkElement*>(element)->link_resource();
}

// The link's style-sheet resource, or null.
LinkStyleSheetResource* StyleResourceOf(const Node* node) {
  LinkResource* resource = ResourceOf(node);
  // Only a kStyleSheet resource may be cast down; an import link ends here with null.
  if (resource == nullptr || resource->Kind() != LinkResourceKind::kStyleSheet) return nullptr;
  return static_cast<LinkStyleSheetResource*>(resource);
}

}  // namespace

int32_t SheetSourceCandidate::Kind(const Node* node) {
  if (node == nullptr) return kOther;
  if (node->nodeType() == Node::kProcessingInstructionNode) return kProcessingInstruction;
  if (!node->IsElementNode()) return kOther;
  const Element* element = static_cast<const Element*>(node);
  if (node->IsHtmlElement()) {
    if (element->HasHtmlTagName(LinkTag())) return kLink;
    if (element->HasHtmlTagName(StyleTag())) return kHtmlStyle;
    return kOther;
  }
  if (node->IsSecondKindElement() && element->localName() == StyleTag()) return kSecondKindStyle;
  return kOther;
}

bool IsImportLink(const Element* element) {
  LinkResource* resource = ResourceOf(element);
  return resource != nullptr && resource->Kind() == LinkResourceKind::kImport;
}

bool SheetSourceCandidate::IsImportCandidate() const {
  return kind_ == kLink && IsImportLink(static_cast<const Element*>(node_));
}

bool SheetSourceCandidate::IsAlternateSheet() const {
  if (kind_ == kProcessingInstruction || !node_->IsElementNode()) return false;
  const RefString rel = static_cast<Element*>(node_)->GetAttributeByQualifiedName(RelName());
  return !rel.IsNull() && ContainsAlternate(rel);
}

bool SheetSourceCandidate::IsEnabledButLoading() const {
  if (kind_ != kLink) return false;
  LinkStyleSheetResource* resource = StyleResourceOf(node_);
  if (resource == nullptr || resource->DisabledState() == LinkStyleResource::kExplicitlyDisabled) {
    return false;
  }
  if (resource->loading()) return true;
  StyleSheet* sheet = resource->AttachedSheet();
  // The resource itself has finished loading here, yet its sheet can still be waiting for the
  // sheets it imports.
  return sheet != nullptr && sheet->contents() != nullptr && sheet->contents()->IsLoadingImports();
}

StyleSheet* SheetSourceCandidate::Sheet() const {
  switch (kind_) {
    case kLink:
      if (LinkStyleSheetResource* resource = StyleResourceOf(node_))
        return resource->AttachedSheet();
      return nullptr;
    case kHtmlStyle:
      return StyleElement::SheetObjectOfOwner(node_);
    case kProcessingInstruction:
      return InstructionStyleSheet::SheetObjectOfOwner(node_);
    case kSecondKindStyle:
      // FIXME: style elements of the second element kind keep no sheet in this engine yet.
      return nullptr;
    case kOther:
      return nullptr;
  }
  return nullptr;
}

bool SheetSourceCandidate::MayActivate(const RefString& preferred_name) const {
  // 1. An enabled style sheet. Every sheet object of this engine is one of the style language.
  StyleSheet* sheet = Sheet();
  // A null node has kind kOther and so no sheet; it leaves here, before node_ is read below.
  if (sheet == nullptr || sheet->disabled()) return false;
  // 2. Sheets in shadow trees do not take part in sheet sets.
  Node* owner = sheet->owner_node();
  if (owner != nullptr && owner->IsInShadowTree()) {
    // In a shadow tree a style element applies whatever its title, and a link applies unless it is
    // alternate. Import links and processing instructions go on to the ordinary rules.
    if (kind_ == kHtmlStyle || kind_ == kSecondKindStyle) return true;
    if (kind_ == kLink && !IsImportCandidate()) return !IsAlternateSheet();
  }
  // 3.
  RefString title;
  // A processing instruction keeps an empty title and is never alternate, so it passes the final
  // tests.
  if (kind_ != kProcessingInstruction && node_->IsElementNode()) {
    title = static_cast<Element*>(node_)->GetAttributeByQualifiedName(TitleName());
  }
  const bool alternate = IsAlternateSheet();
  // 4. A sheet script enabled applies unless it is an untitled alternate one.
  if (kind_ == kLink) {
    LinkStyleSheetResource* resource = StyleResourceOf(node_);
    if (resource != nullptr && resource->DisabledState() == LinkStyleResource::kEnabledByScript) {
      // The preferred name is not compared here: a link titled "Night" that script enabled applies
      // even when "Day" is preferred.
      return !(alternate && title.IsEmpty());
    }
  }
  // 5-6.
  if (!title.IsEmpty() && !(title == preferred_name)) return false;
  // With "Day" preferred, a sheet titled "Night" was rejected above, one titled "Day" passes even
  // if alternate, an untitled plain one passes, and an untitled alternate one fails.
  return !(alternate && title.IsEmpty());
}

}  // namespace engine
