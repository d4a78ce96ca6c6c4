#include "engine/dom/parser/dom_tree_sink.h"

#include <string.h>

#include <new>
#include <optional>
#include <vector>

#include "engine/dom/custom/custom_element.h"
#include "engine/dom/custom/custom_element_reactions_stack.h"
#include "engine/dom/custom/script_custom_element_definition.h"
#include "engine/dom/hooks/dom_html_hooks.h"
#include "engine/dom/hooks/dom_services.h"
#include "engine/dom/names/custom_element_name.h"
#include "engine/dom/names/dom_names.h"
#include "engine/dom/names/qualified_name.h"
#include "engine/dom/nodes/character_data.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/document_fragment.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/tree_root_lookup.h"
#include "runtime_base/markup/markup_text.h"
#include "runtime_base/text/text_codec.h"

namespace engine {
namespace {

DemotedFormHook g_demoted_form_hook = nullptr;

using runtime_base::MarkupNamespace;
using runtime_base::MarkupNode;

Node* AsNode(MarkupNode node) { return static_cast<Node*>(node); }
ParentNode* AsParent(MarkupNode node) { return static_cast<ParentNode*>(node); }

InternedString Interned(const RefStringRecord* record) {
  return InternedString(RefString(const_cast<RefStringRecord*>(record)));
}

const InternedString& NamespaceUri(MarkupNamespace ns) {
  // The namespace records, made once on the main thread.
  static const InternedString* const kUris = [] {
    auto* uris = new InternedString[7];
    for (int i = 1; i < 7; ++i) {
      uris[i] = InternedString(runtime_base::MarkupNamespaceUri(static_cast<MarkupNamespace>(i)));
    }
    return uris;
  }();
  return kUris[static_cast<int>(ns)];
}

QualifiedName* AttributeNameOf(const runtime_base::MarkupAttribute& attribute) {
  InternedString prefix =
      attribute.prefix != nullptr ? Interned(attribute.prefix) : InternedString();
  return QualifiedName::Create(prefix, Interned(attribute.local_name), NamespaceUri(attribute.ns));
}

// The entries of one element's attributes while it is made. Optimization: most elements have a
// few attributes; theirs are made in place on the stack (only as many as there are), and a longer
// list takes a heap vector.
class AttributeEntryBuffer {
 public:
  static constexpr size_t kInlineCount = 8;

  explicit AttributeEntryBuffer(size_t count) : count_(count) {
    if (count > kInlineCount) {
      heap_.resize(count);
      entries_ = heap_.data();
      return;
    }
    entries_ = reinterpret_cast<AttributeEntry*>(inline_storage_);
    for (size_t i = 0; i < count; ++i) new (&entries_[i]) AttributeEntry();
  }
  ~AttributeEntryBuffer() {
    if (count_ > kInlineCount) return;
    for (size_t i = 0; i < count_; ++i) entries_[i].~AttributeEntry();
  }
  AttributeEntryBuffer(const AttributeEntryBuffer&) = delete;
  AttributeEntryBuffer& operator=(const AttributeEntryBuffer&) = delete;

  AttributeEntry* data() { return entries_; }
  AttributeEntry& operator[](size_t i) { return entries_[i]; }

 private:
  alignas(AttributeEntry) unsigned char inline_storage_[kInlineCount * sizeof(AttributeEntry)];
  std::vector<AttributeEntry> heap_;
  AttributeEntry* entries_ = nullptr;
  size_t count_;
};

RefString ValueOf(const runtime_base::MarkupText& text) {
  if (text.IsNull()) return RefString();
  return RefString(text.record());
}

}  // namespace

DomTreeSink::DomTreeSink(Document* document, ParentNode* root) : document_(document), root_(root) {}

void DomTreeSink::Trace(runtime_base::GcTracer* tracer) const {
  tracer->TraceMember(static_cast<const Node*>(document_));
  tracer->TraceMember(static_cast<const Node*>(root_));
  tracer->TraceMember(static_cast<const Node*>(pending_parent_));
  tracer->TraceMember(pending_before_);
}

MarkupNode DomTreeSink::Root() { return static_cast<Node*>(root_); }

void DomTreeSink::InsertPendingText() {
  ParentNode* parent = pending_parent_;
  Node* before = pending_before_;
  pending_parent_ = nullptr;
  pending_before_ = nullptr;
  RefString text;
  if (!pending_record_.IsNull()) {
    text = std::move(pending_record_);
    pending_record_ = RefString();
  } else {
    text = RefString::Adopt(runtime_base::MakeMarkupRecord(
        pending_text_.data(), static_cast<uint32_t>(pending_text_.size()), pending_fits_8bit_));
    pending_text_.clear();
  }
  pending_fits_8bit_ = true;
  // Text right after the text node before the insertion point joins it.
  Node* previous = before != nullptr ? before->previousSibling() : parent->last_child();
  if (before != nullptr && before->parentNode() != parent) before = nullptr;
  if (previous != nullptr && previous->nodeType() == Node::kTextNode) {
    static_cast<Text*>(previous)->AppendDataQuietly(text);
    return;
  }
  Text* node = Text::Create(document_, text);
  if (before != nullptr) {
    parent->ParserInsertBefore(node, before);
  } else {
    parent->ParserAppendChild(node);
  }
}

QualifiedNameRef DomTreeSink::NameOf(MarkupNamespace ns, runtime_base::MarkupName local_name,
                                     bool attribute, bool* custom_name) {
  uintptr_t bits = reinterpret_cast<uintptr_t>(local_name);
  size_t index = ((bits >> 4) ^ (bits >> 11) ^ (static_cast<size_t>(ns) << 1) ^
                  static_cast<size_t>(attribute)) &
                 (kRecentNames - 1);
  RecentName& entry = recent_names_[index];
  if (entry.local_name != local_name || entry.ns != ns || entry.attribute != attribute ||
      !entry.name) {
    entry.name = QualifiedNameRef::Adopt(
        QualifiedName::Create(InternedString(), Interned(local_name), NamespaceUri(ns)));
    entry.local_name = local_name;
    entry.ns = ns;
    entry.attribute = attribute;
    entry.custom_name = !attribute && IsValidCustomElementName(entry.name->local_name().string());
  }
  if (custom_name != nullptr) *custom_name = entry.custom_name;
  // Note: a reference of the caller's own, as a nested parse may replace the entry meanwhile.
  return entry.name;
}

RefString DomTreeSink::ClassValueOf(const runtime_base::MarkupText& text) {
  if (text.IsNull()) return RefString();
  RefStringRecord* record = text.record();
  // Quirks mode folds the value's case before it is interned: the value is left as it is.
  if (record->length == 0 || !record->Is8Bit() || document_->InQuirksMode()) {
    return RefString(record);
  }
  const uint8_t* units = record->Characters8();
  uint32_t length = record->length;
  size_t index = (length * 7u + units[0] * 3u + units[length - 1] + units[length / 2] * 5u) &
                 (kRecentClassValues - 1);
  InternedString& entry = recent_class_values_[index];
  if (!entry.IsNull()) {
    RefStringRecord* cached = entry.record();
    if (cached == record || (cached->length == length && cached->Is8Bit() &&
                             memcmp(cached->Characters8(), units, length) == 0)) {
      return entry.string();
    }
  }
  entry = InternedString(RefString(record));
  return entry.string();
}

MarkupNode DomTreeSink::CreateElement(MarkupNamespace ns, runtime_base::MarkupName local_name,
                                      const runtime_base::MarkupAttribute* attributes, size_t count,
                                      MarkupNode) {
  FlushPendingText();
  bool custom_name = false;
  QualifiedNameRef tag = NameOf(ns, local_name, false, &custom_name);
  AttributeEntryBuffer entries(count);
  int32_t inline_lines[AttributeEntryBuffer::kInlineCount];
  std::vector<int32_t> heap_lines;
  int32_t* lines = inline_lines;
  if (count > AttributeEntryBuffer::kInlineCount) {
    heap_lines.resize(count);
    lines = heap_lines.data();
  }
  InternedString is_value;
  for (size_t i = 0; i < count; ++i) {
    lines[i] = attributes[i].line;
    entries[i].name = attributes[i].prefix == nullptr
                          ? NameOf(attributes[i].ns, attributes[i].local_name, true)
                          : QualifiedNameRef::Adopt(AttributeNameOf(attributes[i]));
    entries[i].value = entries[i].name.get() == GetDomNames().class_attr
                           ? ClassValueOf(attributes[i].value)
                           : ValueOf(attributes[i].value);
    if (entries[i].name.get() == GetDomNames().is_attr && is_value.string().IsNull()) {
      is_value = InternedString(entries[i].value);
    }
  }
  AttributeSpan span{entries.data(), static_cast<uint32_t>(count)};
  Element* element = nullptr;
  // Optimization: the common case, an HTML element of a name that is no custom element name and
  // without an is value, skips the test of the name's text (kept with the recent name).
  if (ns != MarkupNamespace::kHtml || (!custom_name && is_value.string().IsNull()) ||
      !IsCustomElementCreation(tag->local_name(), is_value)) {
    element = document_->CreateElement(tag.get(), kCreatedByParser);
    if (count != 0) element->SetInitialAttributesFromParser(span, lines);
  } else if (CustomElementDefinition* definition =
                 root_ == document_ ? LookUpCustomElementDefinition(document_, tag.get(), is_value)
                                    : nullptr) {
    // Building a document, a defined element is constructed at once; its reactions, those of
    // its attributes included, run before it joins the tree.
    ReactionsStackScope reactions;
    element = CreateElementWithDefinition(document_, tag.get(), definition);
    SetAttributesAfterConstruction(element, span);
  } else {
    // Fragments and undefined names: no script runs; a defined element upgrades later.
    element = CreateElementForCustomNameAsync(document_, tag.get(), is_value);
    if (count != 0) element->SetInitialAttributesFromParser(span, lines);
  }
  // Children arrive until the element is popped.
  element->ClearFlag(kNodeChildrenFinishedParsing);
  return static_cast<Node*>(element);
}

void DomTreeSink::SetAttributesAfterConstruction(Element* element, AttributeSpan attributes) {
  if (attributes.count == 0) return;
  if (element->attribute_store() != nullptr || element->parentNode() != nullptr) {
    // An upgrade's constructor already changed the element: the parser's attributes are added
    // as any others, each telling the element's reactions itself.
    for (const AttributeEntry& entry : attributes) {
      if (element->GetStoredAttribute(entry.name.get()).IsNull()) {
        element->SetAttribute(entry.name.get(), entry.value);
      }
    }
    return;
  }
  element->SetInitialAttributesFromParser(attributes);
  // The initial attributes notify no custom element: those it observes are told as if each was
  // appended after its construction.
  if (GetCustomElementState(element) == CustomElementState::kCustom) {
    for (const AttributeEntry& entry : attributes) {
      EnqueueAttributeChangedReactionIfObserved(element, entry.name.get(), RefString(),
                                                entry.value);
    }
  }
}

MarkupNode DomTreeSink::CreateComment(const runtime_base::MarkupText& data) {
  FlushPendingText();
  return static_cast<Node*>(Comment::Create(document_, ValueOf(data)));
}

// Building a document, the reactions an insertion queues (connection, upgrades) run before the
// parser goes on; a fragment's wait for the scope of whoever parses it.
void DomTreeSink::AppendChild(MarkupNode parent, MarkupNode child) {
  FlushPendingText();
  std::optional<ReactionsStackScope> reactions;
  if (root_ == document_) reactions.emplace();
  ParentNode* parent_node = AsParent(parent);
  Node* child_node = AsNode(child);
  parent_node->ParserAppendChild(child_node);
  // The document's own element children (its root) hear that the parser put them there.
  if (root_ == document_ && parent_node == root_ && child_node->IsElementNode() &&
      child_node->parentNode() == parent_node) {
    DomServices::Current().html->ElementInsertedByParser(*static_cast<Element*>(child_node));
  }
}

void DomTreeSink::InsertBefore(MarkupNode parent, MarkupNode child, MarkupNode reference) {
  FlushPendingText();
  std::optional<ReactionsStackScope> reactions;
  if (root_ == document_) reactions.emplace();
  AsParent(parent)->ParserInsertBefore(AsNode(child), AsNode(reference));
}

template <typename Unit>
RefString DomTreeSink::ShortRunRecord(const Unit* characters, uint32_t length) {
  // Found by the run's length and end units, without a pass over its units: the white space runs
  // between tags mostly differ in their length.
  const auto first = static_cast<uint32_t>(characters[0]);
  const auto last = static_cast<uint32_t>(characters[length - 1]);
  RefString& entry =
      recent_short_runs_[((length * 7) ^ (first * 3) ^ (last << 2)) & (kRecentShortRuns - 1)];
  if (!entry.IsNull() && entry.Length() == length) {
    const uint8_t* units = entry.record()->Characters8();
    if constexpr (sizeof(Unit) == 1) {
      if (memcmp(units, characters, length) == 0) return entry;
    } else {
      uint32_t i = 0;
      while (i < length && units[i] == characters[i]) ++i;
      if (i == length) return entry;
    }
  }
  if constexpr (sizeof(Unit) == 1) {
    entry = RefString::Adopt(runtime_base::MakeStringRecord8(characters, length));
  } else {
    entry = RefString::Adopt(runtime_base::MakeMarkupRecord(characters, length, true));
  }
  return entry;
}

void DomTreeSink::InsertText(MarkupNode parent, MarkupNode reference, const char16_t* characters,
                             uint32_t length, bool fits_8bit) {
  if (pending_parent_ != AsParent(parent) || pending_before_ != AsNode(reference)) {
    FlushPendingText();
    pending_parent_ = AsParent(parent);
    pending_before_ = AsNode(reference);
    pending_record_ =
        fits_8bit && length != 0 && length <= kShortRunLength
            ? ShortRunRecord(characters, length)
            : RefString::Adopt(runtime_base::MakeMarkupRecord(characters, length, fits_8bit));
    return;
  }
  GatherPendingRecord();
  pending_text_.append(characters, length);
  pending_fits_8bit_ &= fits_8bit;
}

void DomTreeSink::GatherPendingRecord() {
  if (pending_record_.IsNull()) return;
  // A second piece: the first one's units join the gathered text.
  const RefString first = std::move(pending_record_);
  pending_record_ = RefString();
  pending_fits_8bit_ = first.Is8Bit();
  const RefStringRecord* units = first.record();
  if (units->Is8Bit()) {
    pending_text_.append(units->Characters8(), units->Characters8() + units->length);
  } else {
    pending_text_.append(units->Characters16(), units->length);
  }
}

void DomTreeSink::InsertText8(MarkupNode parent, MarkupNode reference, const uint8_t* characters,
                              uint32_t length) {
  // Optimization: a first piece becomes its 8-bit record straight from the token's units.
  if (pending_parent_ != AsParent(parent) || pending_before_ != AsNode(reference)) {
    FlushPendingText();
    pending_parent_ = AsParent(parent);
    pending_before_ = AsNode(reference);
    pending_record_ = length != 0 && length <= kShortRunLength
                          ? ShortRunRecord(characters, length)
                          : RefString::Adopt(runtime_base::MakeStringRecord8(characters, length));
    return;
  }
  GatherPendingRecord();
  pending_text_.append(characters, characters + length);
}

void DomTreeSink::Detach(MarkupNode node) {
  FlushPendingText();
  if (ParentNode* parent = AsNode(node)->parentNode()) parent->ParserRemoveChild(AsNode(node));
}

void DomTreeSink::MoveChildren(MarkupNode from, MarkupNode to) {
  FlushPendingText();
  AsParent(to)->ParserTakeAllChildrenFrom(AsParent(from));
}

MarkupNode DomTreeSink::ParentOf(MarkupNode node) {
  FlushPendingText();
  return static_cast<Node*>(AsNode(node)->parentNode());
}

MarkupNode DomTreeSink::TemplateContents(MarkupNode template_element) {
  // A template's children go into its inert contents; without the template element class (a
  // document whose HTML layer makes plain elements) they stay the element's own children.
  auto* element = static_cast<Element*>(AsNode(template_element));
  if (DocumentFragment* content = element->EnsureTemplateContent()) {
    return static_cast<Node*>(content);
  }
  return template_element;
}

void DomTreeSink::AddMissingAttributes(MarkupNode element_node,
                                       const runtime_base::MarkupAttribute* attributes,
                                       size_t count) {
  FlushPendingText();
  auto* element = static_cast<Element*>(AsNode(element_node));
  for (size_t i = 0; i < count; ++i) {
    QualifiedNameRef name = QualifiedNameRef::Adopt(AttributeNameOf(attributes[i]));
    if (!element->GetStoredAttribute(name.get()).IsNull()) continue;
    element->SetAttribute(name.get(), ValueOf(attributes[i].value));
  }
}

void DomTreeSink::AppendDoctype(runtime_base::MarkupName name,
                                const runtime_base::MarkupText& public_id,
                                const runtime_base::MarkupText& system_id) {
  FlushPendingText();
  RefString empty;
  MakeRefString(&empty, "");
  DocumentType* doctype =
      document_->CreateDocumentType(RefString(const_cast<RefStringRecord*>(name)),
                                    public_id.IsNull() ? empty : ValueOf(public_id),
                                    system_id.IsNull() ? empty : ValueOf(system_id));
  root_->ParserAppendChild(doctype);
}

void DomTreeSink::SetQuirksMode(runtime_base::MarkupQuirksMode mode) {
  document_->SetCompatibilityMode(static_cast<int32_t>(mode));
}

void DomTreeSink::AssociateWithFormWhileParsing(MarkupNode element, MarkupNode form,
                                                MarkupNode intended_parent) {
  Node* node = AsNode(element);
  Node* form_node = AsNode(form);
  if (node == nullptr || form_node == nullptr || !node->IsHtmlElement() ||
      !form_node->IsHtmlElement()) {
    return;
  }
  // Only an element going into the form's own tree is associated with it. No tree change is
  // under way here, so the roots are read from the nodes' scopes (every element of a deep tree
  // under an open form asks).
  Node* parent = AsNode(intended_parent);
  if (parent == nullptr || TreeRootOf(*parent) != TreeRootOf(*form_node)) return;
  static_cast<HtmlElement*>(node)->AssociateWithFormWhileParsing(
      static_cast<HtmlElement*>(form_node));
}

void DomTreeSink::ElementPopped(MarkupNode element) {
  FlushPendingText();
  Node* node = AsNode(element);
  node->SetFlag(kNodeChildrenFinishedParsing);
  if (node->IsElementNode()) static_cast<Element*>(node)->FinishParsingChildren();
}

void SetDemotedFormHook(DemotedFormHook hook) { g_demoted_form_hook = hook; }

void DomTreeSink::FormDemoted(MarkupNode form) {
  Node* node = AsNode(form);
  if (node == nullptr || !node->IsElementNode() || g_demoted_form_hook == nullptr) return;
  g_demoted_form_hook(*static_cast<Element*>(node));
}

void DomTreeSink::ChangeEncoding(runtime_base::TextEncoding encoding) {
  if (encoding_listener_ != nullptr) encoding_listener_(encoding_context_, encoding);
}

}  // namespace engine
