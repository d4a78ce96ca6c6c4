#include "engine/dom/nodes/element.h"
#include "engine/bindings/support/wrapper_type_record.h"

#include <string.h>

#include "base/check/check.h"
#include "engine/dom/events/mutation_event.h"
#include "engine/dom/hooks/attribute_record_sink.h"
#include "engine/dom/hooks/dom_frame_hooks.h"
#include "engine/dom/hooks/dom_html_hooks.h"
#include "engine/dom/hooks/dom_probes.h"
#include "engine/dom/hooks/dom_services.h"
#include "engine/dom/names/custom_element_name.h"
#include "engine/dom/names/dom_names.h"
#include "engine/dom/names/shared_token_set.h"
#include "engine/dom/nodes/attr.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element_observer.h"
#include "engine/dom/nodes/node_allocation.h"
#include "engine/dom/nodes/node_extra_data.h"
#include "engine/dom/nodes/node_scope.h"
#include "engine/dom/nodes/shadow_distribution_notes.h"
#include "engine/dom/nodes/svg_root_element.h"
#include "engine/dom/nodes/user_action_state_map.h"
#include "engine/heap/ascii_case.h"
#include "engine/heap/heap_write_barrier.h"

namespace engine {
namespace {

// The installed mutation hooks find the observers unless another finder was set.
AttributeRecordSink* FindObserversThroughHooks(Element* element, const QualifiedName* name) {
  return DomServices::Current().mutations->FindAttributeObservers(element, name);
}

AttributeObserverFinder g_attribute_observer_finder = &FindObserversThroughHooks;

bool IsHtmlSpace(char16_t c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r';
}

// 0 for the null or empty string, 1 when only spaces, 2 when a token exists.
int32_t ClassifyClassValue(const RefString& value) {
  if (value.IsEmpty()) return 0;
  for (uint32_t i = 0; i < value.Length(); ++i) {
    if (!IsHtmlSpace(value[i])) return 2;
  }
  return 1;
}

// The HTML Standard's rules for parsing integers: optional spaces, an optional sign, then at least
// one digit; true when a value results.
bool ParseHtmlIntegerValue(const RefString& value) {
  uint32_t i = 0;
  uint32_t n = value.Length();
  while (i < n && IsHtmlSpace(value[i])) ++i;
  if (i < n && (value[i] == '-' || value[i] == '+')) ++i;
  return i < n && value[i] >= '0' && value[i] <= '9';
}

void DispatchElementSubtreeModified(Element* element) {
  Document* document = element->document();
  if (element->IsInShadowTree() || document == nullptr ||
      !document->HasListenerType(kSubtreeModifiedListener)) {
    return;
  }
  element->DispatchScopedEvent(MutationEvent::Create(kDomSubtreeModifiedEvent, nullptr));
}

}  // namespace

AttributeObserverFinder SetAttributeObserverFinder(AttributeObserverFinder finder) {
  AttributeObserverFinder previous = g_attribute_observer_finder;
  g_attribute_observer_finder = finder;
  return previous;
}

AttributeObserverFinder GetAttributeObserverFinder() { return g_attribute_observer_finder; }

Element* Element::Create(QualifiedName* tag, Document* document) {
  return MakeNode<Element>(tag, document, kElementConstructionFlags);
}

Element::Element(QualifiedName* tag, Document* document, uint32_t flags)
    : ParentNode(ScopeOf(document), flags), tag_(tag) {}

Element::~Element() {
  // Whatever keeps this element by address (an upgrade candidate list) lets go of it.
  ElementObserverMap::Get().NotifyElementDestroyed(this);
}

void Element::Trace(GcTracer* tracer) const { TraceExtraData(tracer); }

void Element::TraceExtraData(GcTracer* tracer) const {
  // The extra data (element or plain node form) is traced with the node fields.
  tracer->TraceMember(store_);
  TraceParentNodeFields(tracer);
}

ElementExtraData* Element::ElementExtra() const {
  return static_cast<ElementExtraData*>(ExtraData());
}

RefString Element::nodeName() const {
  Document* document = this->document();
  if (!IsHtmlElement() || document == nullptr || !document->IsHtmlDocument()) {
    return tag_->ToString();
  }
  // The DOM Standard's HTML-uppercased qualified name.
  if (tag_->prefix().IsNull()) return tag_->LocalNameUpper();
  RefString text = tag_->ToString();
  uint32_t n = text.Length();
  char16_t* out = nullptr;
  RefString upper = RefString::Adopt(runtime_base::MakeUninitializedStringRecord16(n, &out));
  for (uint32_t i = 0; i < n; ++i) {
    char16_t c = text[i];
    out[i] = (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - 32) : c;
  }
  return upper;
}

bool Element::ChildTypeAllowed(NodeType type) const { return IsOrdinaryChildType(type); }

// Whether the element is told of an insertion or removal in another tree than its own: a node
// of a shadow tree whose host came or went. Its id and name stay where they are registered.
bool Element::ReachedThroughHost(const ParentNode* insertion_point) const {
  return scope() != insertion_point->scope() && scope() != nullptr &&
         scope()->root_node()->IsShadowRoot();
}

int32_t Element::InsertedInto(ParentNode* insertion_point) {
  ParentNode::InsertedInto(insertion_point);
  // Custom elements: a defined one is told it is connected, an undefined one tries to upgrade.
  if (insertion_point->IsConnected()) {
    DomServices::Current().custom_elements->ElementConnected(this);
    NotifyIntersectionRecordsOfMove(true);
  }
  if (HasFlag(kNodeHasExtraData)) DropClassListTokens();
  if (!insertion_point->IsInTreeScope() || ReachedThroughHost(insertion_point)) return 0;
  // Most elements have neither an id nor a name: their values are only read when present.
  if (store_ != nullptr && !store_->style_id().IsNull()) {
    RefString id = RegisteredId();
    if (!id.IsEmpty()) MoveIdRegistration(scope(), RefString(), id);
  }
  if (HasFlag(kNodeHasNameAttribute)) {
    RefString name = RegisteredName();
    if (!name.IsEmpty()) MoveNameRegistration(RefString(), name);
  }
  if (HasHtmlTagName(GetDomNames().slot_tag)) NoteSlotInsertedInto(this, insertion_point);
  // Canvas fallback content reaches the whole subtree: a child takes its parent's mark (the
  // subtree is told in tree order, so the parent has its mark by now).
  Element* parent = parentElement();
  NodeExtraData* parent_extra = parent != nullptr ? parent->ExtraData() : nullptr;
  if (parent_extra != nullptr && parent_extra->HasFlag(kExtraInCanvasFallbackContent)) {
    EnsureExtraData()->SetFlag(kExtraInCanvasFallbackContent);
  }
  return 0;
}

void Element::NotifyIntersectionRecordsOfMove(bool connected) {
  if (!HasFlag(kNodeHasExtraData)) return;
  ElementExtraData* extra = ElementExtra();
  if (extra == nullptr || extra->intersection_records() == nullptr) return;
  DomServices::Current().mutations->IntersectionRecordsElementMoved(this, connected);
}

void Element::RemovedFrom(ParentNode* insertion_point) {
  // The full-screen element leaving takes its ancestors' marks with it; its document's record
  // hears of every element that leaves.
  if (IsFullScreenElement()) {
    MarkAncestorsContainFullScreen(false);
    if (insertion_point->IsElementNode()) {
      auto* old_parent = static_cast<Element*>(insertion_point);
      old_parent->MarkContainsFullScreen(false);
      old_parent->MarkAncestorsContainFullScreen(false);
    }
  }
  NotifyFullScreenRecordOfRemoval();
  if (insertion_point->IsConnected()) {
    DomServices::Current().custom_elements->ElementDisconnected(this);
  }
  if (insertion_point->IsInTreeScope() && !ReachedThroughHost(insertion_point)) {
    RefString id = RegisteredId();
    if (!id.IsEmpty() && insertion_point->scope() != nullptr) {
      MoveIdRegistration(insertion_point->scope(), id, RefString());
    }
    RefString name = RegisteredName();
    if (!name.IsEmpty()) MoveNameRegistration(name, RefString());
  }
  if (IsSlotElement(this)) NoteSlotRemovedFrom(this, insertion_point);
  if (insertion_point->IsConnected()) NotifyIntersectionRecordsOfMove(false);
  // Pointer capture asked for the element is dropped with it.
  if (insertion_point->IsConnected()) {
    if (Document* owner = document(); owner != nullptr && owner->frame() != nullptr) {
      DomServices::Current().frame->ElementLeftDocument(owner->frame(), this);
    }
  }
  ParentNode::RemovedFrom(insertion_point);
  // Out of its parent, the element is no longer canvas fallback content.
  if (NodeExtraData* extra = ExtraData()) extra->ClearFlag(kExtraInCanvasFallbackContent);
  // An element that leaves the tree leaves the top layer.
  if (Document* document = this->document()) document->RemoveFromTopLayer(this);
}

// Attributes. -------------------------------------------------------------------------------------

void Element::set_attribute_store(ElementAttributeStore* store) {
  store_ = store;
  HeapWriteBarrier(this, store);
}

AttributeSpan Element::StoredAttributeEntries() const {
  return store_ != nullptr ? store_->Entries() : AttributeSpan{};
}

AttributeSpan Element::AttributeEntries() {
  SynchronizeAttributeStore();
  return StoredAttributeEntries();
}

RefString Element::GetStoredAttribute(const QualifiedName* name) const {
  AttributeSpan entries = StoredAttributeEntries();
  int32_t index = entries.Find(name);
  return index < 0 ? RefString() : entries.At(static_cast<uint32_t>(index)).value;
}

ElementAttributeStore* Element::EnsureUniqueAttributeStore() {
  if (store_ == nullptr) {
    set_attribute_store(ElementAttributeStore::CreateUnique());
  } else if (!store_->IsUnique()) {
    set_attribute_store(ElementAttributeStore::MakeUniqueCopy(store_));
  }
  return store_;
}

void Element::SynchronizeAttributeStore() {
  // A stale style attribute is serialised back from the inline style. FIXME: lazily computed
  // attribute values are the runtime base layer's and none set their stale bit yet.
  if (store_ != nullptr && store_->HasFlag(kStoreStyleTextStale)) SynchronizeStyleAttribute();
}

RefString Element::AdjustAttributeNameCase(const RefString& name) const {
  Document* document = this->document();
  if (IsHtmlElement() && document != nullptr && document->IsHtmlDocument()) {
    return AsciiLowerCase(name);
  }
  return name;
}

void Element::SetAttribute(QualifiedName* name, const RefString& value) {
  SynchronizeAttributeStore();
  int32_t index = StoredAttributeEntries().Find(name);
  if (index < 0) {
    if (value.IsNull()) return;
    BeforeAttributeChange(name, RefString(), value);
    AppendAttribute(name, value);
    AfterAttributeAdded(name, value);
    return;
  }
  if (value.IsNull()) return RemoveAttributeAt(static_cast<uint32_t>(index));
  // The entry's own name from here on: a prefixed attribute keeps its prefix. The name and old
  // value are held across the notifications, which may change the store.
  const AttributeEntry& entry = StoredAttributeEntries().At(static_cast<uint32_t>(index));
  QualifiedNameRef entry_name = entry.name;
  RefString old_value = entry.value;
  BeforeAttributeChange(entry_name.get(), old_value, value);
  if (!(old_value == value)) {
    // Note: the entry is found again by name: the notifications may have moved or removed it
    // (and making the store unique copies it). A removed entry is added back, so that the value
    // asked for is the one stored.
    int32_t current = StoredAttributeEntries().Find(entry_name.get());
    if (current < 0) {
      AppendAttribute(entry_name.get(), value);
    } else {
      (*EnsureUniqueAttributeStore()->unique_entries())[static_cast<uint32_t>(current)].value =
          value;
    }
    if (entry_name.get() == GetDomNames().id_attr && IsInTreeScope()) {
      MoveIdRegistration(scope(), old_value, value);
    }
  }
  OnAttributeChanged(AttributeChange{entry_name.get(), old_value, value, kAttributeSetDirectly});
  DomServices::Current().probes->DidModifyAttribute(this, entry_name.get(), value);
}

void Element::AppendAttribute(QualifiedName* name, const RefString& value) {
  AttributeVector::Append(EnsureUniqueAttributeStore()->unique_entries(), name, value);
}

bool Element::RemoveAttribute(const QualifiedName* name) {
  int32_t index = StoredAttributeEntries().Find(name);
  if (index < 0) return false;
  RemoveAttributeAt(static_cast<uint32_t>(index));
  return true;
}

void Element::RemoveAttributeAt(uint32_t index, bool in_synchronization) {
  EnsureUniqueAttributeStore();
  const AttributeEntry& entry = StoredAttributeEntries().At(index);
  QualifiedNameRef name = entry.name;
  RefString old_value = entry.value;
  if (!in_synchronization && !old_value.IsNull()) {
    BeforeAttributeChange(name.get(), old_value, RefString());
    // Note: found again by name, as the notifications may have changed the store; when the entry
    // is gone already, whoever removed it has told everyone.
    int32_t current = StoredAttributeEntries().Find(name.get());
    if (current < 0) return;
    index = static_cast<uint32_t>(current);
    EnsureUniqueAttributeStore();
  }
  // An attribute node handed out for the name keeps the removed value as its own.
  if (Attr* attr = FindAttrNode(name.get())) {
    ReleaseAttrNodeWithValue(attr, StoredAttributeEntries().At(index).value);
  }
  AttributeVector::RemoveAt(store_->unique_entries(), index);
  if (in_synchronization) return;
  if (name.get() == GetDomNames().id_attr && IsInTreeScope() && !old_value.IsNull()) {
    MoveIdRegistration(scope(), old_value, RefString());
  }
  OnAttributeChanged(AttributeChange{name.get(), old_value, RefString(), kAttributeSetDirectly});
  DomServices::Current().probes->DidRemoveAttribute(this, name.get());
  DispatchElementSubtreeModified(this);
}

void Element::BeforeAttributeChange(QualifiedName* name, const RefString& old_value,
                                    const RefString& new_value) {
  if (name == GetDomNames().name_attr) MoveNameRegistration(old_value, new_value);
  DomServices::Current().custom_elements->AttributeWillChange(this, name, old_value, new_value);
  // FIXME: the style engine's attribute invalidation is told here once it exists.
  Document* document = this->document();
  if (document != nullptr && (document->mutation_observer_types() & kAttributeObservers) != 0) {
    if (AttributeObserverFinder finder = GetAttributeObserverFinder()) {
      if (AttributeRecordSink* sink = finder(this, name)) {
        sink->EnqueueAttributeRecord(this, name, old_value);
      }
    }
  }
  DomServices::Current().probes->WillModifyAttribute(this, old_value, new_value);
}

void Element::AfterAttributeAdded(QualifiedName* name, const RefString& value) {
  if (name == GetDomNames().id_attr && IsInTreeScope()) {
    MoveIdRegistration(scope(), RefString(), value);
  }
  OnAttributeChanged(AttributeChange{name, RefString(), value, kAttributeSetDirectly});
  DomServices::Current().probes->DidModifyAttribute(this, name, value);
  DispatchElementSubtreeModified(this);
}

void Element::ParseAttributeValue(const AttributeChange& change) {
  if (change.name != GetDomNames().tabindex_attr) return;
  if (!change.new_value.IsEmpty() && ParseHtmlIntegerValue(change.new_value)) {
    EnsureExtraData()->SetFlag(kExtraHasExplicitTabIndex);
  } else if (NodeExtraData* extra = ExtraData()) {
    extra->ClearFlag(kExtraHasExplicitTabIndex);
  }
}

void Element::OnAttributeChanged(const AttributeChange& change) {
  Document* document = this->document();
  ParseAttributeValue(change);
  if (document != nullptr) {
    document->IncrementTreeVersion();
  } else {
    ++TreeVersionCounter();
  }
  const DomNames& names = GetDomNames();
  // What the rules saw before the change: the class tokens (one reference kept) and the id.
  SharedTokenSet* old_classes = nullptr;
  RefString old_style_id;
  if (store_ != nullptr && change.name == names.class_attr && store_->class_tokens() != nullptr) {
    old_classes = SharedTokenSet::GetOrCreate(store_->class_tokens()->key());
  }
  if (store_ != nullptr && change.name == names.id_attr) old_style_id = store_->style_id();
  if (change.name == names.slot_attr) {
    NoteSlotAttributeChanged(this, change.old_value, change.new_value);
  }
  if (change.name == names.name_attr && IsSlotElement(this)) {
    NoteSlotNameChanged(this, change.old_value);
  }
  if (change.name == names.id_attr) {
    RefString style_id = change.new_value;
    if (document != nullptr && document->InQuirksMode()) style_id = AsciiLowerCase(style_id);
    if (store_ != nullptr && !(store_->style_id() == style_id)) store_->set_style_id(style_id);
  } else if (change.name == names.class_attr) {
    OnClassTextChanged(change.new_value);
    if (HasFlag(kNodeHasExtraData)) UpdateClassListValue(change.new_value);
  } else if (change.name == names.name_attr) {
    if (change.new_value.IsNull()) {
      ClearFlag(kNodeHasNameAttribute);
    } else {
      SetFlag(kNodeHasNameAttribute);
    }
  }
  InvalidateStyleForAttributeChange(*change.name, old_classes, old_style_id);
  if (old_classes != nullptr) SharedTokenSet::Release(&old_classes);
  // The style attribute's text is parsed into the inline style; a presentation attribute makes
  // the presentation style stale, and the next resolution rebuilds it. FIXME: the node observer
  // cache is told once it exists.
  if (change.name == names.style_attr && IsStyledElement()) {
    OnStyleTextChanged(change.new_value, change.reason);
  } else if (change.name != names.style_attr && IsStyledElement() &&
             IsPresentationAttribute(change.name)) {
    if (store_ != nullptr) store_->SetFlag(kStorePresentationStyleStale);
    MarkForStyleRecalc(kNodeLocalStyleChange, "presentation attribute changed");
  }
  // Optimization: the parser's attributes of an element it has just made, with no parent and no
  // node lists of its own yet, reach no collection and no host's insertion points.
  if (change.reason != kAttributeSetByParser || parentNode() != nullptr ||
      HasFlag(kNodeHasExtraData)) {
    InvalidateNodeListCachesInAncestors(change.name, this);
    NoteLegacyDistributionAttributeChange(this, change.name, change.old_value, change.new_value);
  }
  if (change.reason == kAttributeSetDirectly && change.name == names.tabindex_attr &&
      document != nullptr && IsInTreeScope() && document->focused_element() == this) {
    if (document->NodeNeedsStyleUpdate(this)) document->RunStyleUpdate();
    if (!SupportsFocus()) Blur();
  }
}

void Element::InvalidateStyleForAttributeChange(const QualifiedName& name,
                                                const SharedTokenSet* old_classes,
                                                const RefString& old_style_id) {
  if (DomServices::Current().style->ScheduleInvalidationsForAttributeChange(
          *this, name, old_classes, old_style_id)) {
    return;
  }
  // Without rule features to follow, an attribute (an id and a class too) can change what
  // matches the element and, through sibling combinators, its later siblings: the parent's
  // subtree is restyled.
  if (Node* parent = parentNode(); parent != nullptr && !parent->IsDocumentNode()) {
    parent->MarkForStyleRecalc(kNodeSubtreeStyleChange, "attribute changed");
  } else {
    MarkForStyleRecalc(kNodeSubtreeStyleChange, "attribute changed");
  }
}

bool Element::IsStyledElement() const { return IsHtmlElement() || IsSecondKindElement(); }

void Element::RecomputePresentationStyle() {
  SynchronizeAttributeStore();
  ElementAttributeStore* store = EnsureUniqueAttributeStore();
  store->ClearFlag(kStorePresentationStyleStale);
  store->set_presentation_style(DomServices::Current().html->BuildPresentationStyle(*this));
}

bool Element::HasDirAuto() const {
  return IsHtmlElement() && DomServices::Current().html->HasDirAuto(*this);
}

int32_t Element::AutoDirectionality() const {
  return DomServices::Current().html->AutoDirectionality(*this);
}

void Element::OnClassTextChanged(const RefString& value) {
  if (store_ == nullptr) return;
  Document* document = this->document();
  bool fold = document != nullptr && document->InQuirksMode();
  if (ClassifyClassValue(value) == 0) return SharedTokenSet::Release(store_->class_tokens_holder());
  RefString text = fold ? AsciiLowerCase(value) : value;
  SharedTokenSet::Assign(store_->class_tokens_holder(),
                         SharedTokenSet::GetOrCreate(InternedString(text)));
}

void Element::SetInitialAttributesFromParser(AttributeSpan attributes, const int32_t* lines) {
  KILN_CHECK(store_ == nullptr && parentNode() == nullptr,
             "initial attributes are set on a new element");
  if (attributes.count != 0) {
    Document* document = this->document();
    SharedAttributeStoreCache* cache =
        document != nullptr ? document->shared_attribute_store_cache() : nullptr;
    set_attribute_store(cache != nullptr ? cache->StoreForAttributes(attributes)
                                         : ElementAttributeStore::CreateShared(attributes));
  }
  OnInitialAttributesSet();
  // The list, not the store: the notifications may change the store.
  for (uint32_t i = 0; i < attributes.count; ++i) {
    const AttributeEntry& entry = attributes.entries[i];
    // FIXME: the is attribute registers a legacy type extension first once legacy custom
    // elements exist.
    if (entry.name.get() == GetDomNames().name_attr) MoveNameRegistration(RefString(), entry.value);
    OnAttributeChanged(AttributeChange{entry.name.get(), RefString(), entry.value,
                                       kAttributeSetByParser, lines != nullptr ? lines[i] : -1});
  }
}

RefString Element::RegisteredId() const {
  return store_ != nullptr && !store_->style_id().IsNull()
             ? GetStoredAttribute(GetDomNames().id_attr)
             : RefString();
}

RefString Element::RegisteredName() const {
  return HasFlag(kNodeHasNameAttribute) ? GetStoredAttribute(GetDomNames().name_attr) : RefString();
}

void Element::CopyAttributeStoreFrom(Element* source) {
  ReleaseAttributeNodes();
  source->SynchronizeAttributeStore();
  RefString old_id = RegisteredId();
  RefString old_name = RegisteredName();
  if (source->store_ == nullptr) {
    // Note: the registrations of the attributes that go are moved off the element before its
    // store is dropped, so that no id map or named-item table keeps naming it.
    if (!old_id.IsNull() && IsInTreeScope()) MoveIdRegistration(scope(), old_id, RefString());
    if (!old_name.IsNull()) MoveNameRegistration(old_name, RefString());
    set_attribute_store(nullptr);
    ClearFlag(kNodeHasNameAttribute);
    return;
  }
  RefString new_id = source->RegisteredId();
  if ((!old_id.IsNull() || !new_id.IsNull()) && IsInTreeScope() && !(old_id == new_id)) {
    MoveIdRegistration(scope(), old_id, new_id);
  }
  RefString new_name = source->RegisteredName();
  if (!old_name.IsNull() || !new_name.IsNull()) MoveNameRegistration(old_name, new_name);
  Document* document = this->document();
  Document* source_document = source->document();
  bool quirks = document != nullptr && document->InQuirksMode();
  bool source_quirks = source_document != nullptr && source_document->InQuirksMode();
  bool case_differs =
      (source->store_->class_tokens() != nullptr || !source->store_->style_id().IsNull()) &&
      quirks != source_quirks;
  // A unique store without a presentation style becomes shared by both elements.
  if (source->store_->IsUnique() && !case_differs) {
    source->set_attribute_store(ElementAttributeStore::MakeSharedCopy(source->store_));
  }
  // A copy into a document of another base URL takes a store of its own, whose style text is
  // parsed again below against the new base.
  if (source->store_->IsUnique() || case_differs ||
      source->InlineStyleNeedsUrlRebase(source_document, document)) {
    set_attribute_store(ElementAttributeStore::MakeUniqueCopy(source->store_));
  } else {
    set_attribute_store(source->store_);
  }
  for (const AttributeEntry& entry : StoredAttributeEntries()) {
    OnAttributeChanged(
        AttributeChange{entry.name.get(), RefString(), entry.value, kAttributeCopiedByCloning});
  }
}

bool Element::HasSameAttributes(Element* a, Element* b) {
  a->SynchronizeAttributeStore();
  b->SynchronizeAttributeStore();
  if (a->store_ == b->store_) return true;
  AttributeSpan first = a->StoredAttributeEntries();
  AttributeSpan second = b->StoredAttributeEntries();
  if (first.count != second.count) return false;
  for (const AttributeEntry& entry : first) {
    int32_t index = second.Find(entry.name.get());
    if (index < 0) return false;
    // Note: values are compared by text; stored values need not be interned records.
    if (!(second.At(static_cast<uint32_t>(index)).value == entry.value)) return false;
  }
  return true;
}

RefString Element::LocateNamespacePrefix(const InternedString& namespace_uri) {
  const InternedString& xmlns = GetDomNames().xmlns_prefix;
  for (Element* element = this; element != nullptr; element = element->parentElement()) {
    if (!element->prefix().IsNull() && element->namespaceURI() == namespace_uri) {
      return element->prefix().string();
    }
    for (const AttributeEntry& entry : element->AttributeEntries()) {
      if (entry.name->prefix() == xmlns && entry.value == namespace_uri.string()) {
        return entry.name->local_name().string();
      }
    }
  }
  return RefString();
}

void Element::MoveIdRegistration(NodeScope* scope, const RefString& old_id,
                                 const RefString& new_id) {
  // Each id is interned once, for the scope's id map and the document's named items alike.
  InternedString old_key;
  InternedString new_key;
  if (!old_id.IsEmpty() && scope->HasIdMap()) {
    old_key = InternedString(old_id);
    scope->RemoveElementById(old_key, this);
  }
  if (!new_id.IsEmpty()) {
    new_key = InternedString(new_id);
    scope->AddElementById(new_key, this);
  }
  Document* document = this->document();
  // Note: ids inside shadow trees are their shadow root's alone; the document's named items are
  // those of its own tree.
  if (IsInShadowTree()) return;
  if (!IdIsNamedItem() || document == nullptr || !document->IsHtmlDocument()) return;
  if (!old_id.IsEmpty()) {
    if (old_key.IsNull()) old_key = InternedString(old_id);
    document->RemoveExtraNamedItem(old_key, this);
  }
  if (!new_key.IsNull()) document->AddExtraNamedItem(new_key, this);
}

void Element::MoveNameRegistration(const RefString& old_name, const RefString& new_name) {
  if (!IsConnected() || IsInShadowTree() || old_name == new_name || !NameIsNamedItem()) return;
  Document* document = this->document();
  if (document == nullptr || !document->IsHtmlDocument()) return;
  if (!old_name.IsEmpty()) document->RemoveNamedItem(InternedString(old_name), this);
  if (!new_name.IsEmpty()) document->AddNamedItem(InternedString(new_name), this, nullptr);
}

// Cloning. ----------------------------------------------------------------------------------------

Element* Element::CreateBareClone() {
  Document* document = this->document();
  if (document == nullptr) return Create(tag_.get(), nullptr);
  // A clone of a custom name is made without running script; it upgrades later.
  if (tag_->namespace_uri() == GetDomNames().html_namespace) {
    if (Element* clone = DomServices::Current().custom_elements->CreateCloneForCustomName(
            document, tag_.get(), is_value())) {
      return clone;
    }
  }
  return document->CreateElement(tag_.get(), kCreatedByCloning);
}

Element* Element::CloneWithoutChildren() {
  Element* clone = CreateBareClone();
  clone->CopyAttributeStoreFrom(this);
  clone->CopyNonAttributeState(this);
  return clone;
}

Node* Element::Clone(bool deep) {
  Element* clone = CloneWithoutChildren();
  if (deep) CloneChildNodes(clone);
  return clone;
}

// The element state map's bit 0x2. ----------------------------------------------------------------

bool Element::StateMapFlag2() const {
  Document* document = this->document();
  if (!HasFlag(kNodeHasStateMapEntry) || document == nullptr) return false;
  return (document->user_action_state_map().Flags(this) & kElementStateInActiveChain) != 0;
}

void Element::SetStateMapFlag2(bool on) {
  Document* document = this->document();
  if (document == nullptr) return;
  if (on) {
    document->user_action_state_map().SetFlags(this, kElementStateInActiveChain);
  } else {
    document->user_action_state_map().ClearFlags(this, kElementStateInActiveChain);
  }
}

// Generic element classes. ------------------------------------------------------------------------

HtmlElement::HtmlElement(QualifiedName* tag, Document* document)
    : Element(tag, document, kHtmlElementConstructionFlags) {}

void HtmlElement::OnAttributeChanged(const AttributeChange& change) {
  // An a, area or link element with an href is a link: style resolution asks the document's link
  // visit tracker about it.
  if (change.name->namespace_uri().string().IsNull() &&
      change.name->local_name().string().EqualsCString("href")) {
    const RefString& local = localName().string();
    if (local.EqualsCString("a") || local.EqualsCString("area") || local.EqualsCString("link")) {
      if (change.new_value.IsNull()) {
        ClearFlag(kNodeIsLink);
      } else {
        SetFlag(kNodeIsLink);
      }
    }
  }
  Element::OnAttributeChanged(change);
  DomServices::Current().html->HtmlAttributeChanged(*this, change);
}

void HtmlElement::ChildrenChanged(const ChildrenChangeRecord& change) {
  Element::ChildrenChanged(change);
  DomServices::Current().html->HtmlChildrenChanged(*this);
}

int32_t HtmlElement::TabIndex() const {
  return SupportsFocus() ? ParseFlaggedIntegerAttribute() : -1;
}

bool HtmlElement::IsPresentationAttribute(const QualifiedName* name) const {
  return DomServices::Current().html->IsSharedPresentationAttribute(*this, name);
}

void HtmlElement::ApplyPresentationAttributeStyle(const QualifiedName* name, const RefString& value,
                                                  MutablePropertySet* style) {
  DomServices::Current().html->ApplySharedPresentationAttributeStyle(*this, name, value, style);
}

bool HtmlElement::HasEndTag() const {
  static constexpr const char* kVoidTags[] = {
      "area", "base",  "basefont", "bgsound", "br",   "col",   "embed",  "frame", "hr",
      "img",  "input", "keygen",   "link",    "meta", "param", "source", "track", "wbr"};
  const RefString& local = TagQName()->local_name().string();
  for (const char* tag : kVoidTags) {
    if (local.EqualsCString(tag)) return false;
  }
  return true;
}

Element* HtmlElement::CreateBareClone() {
  Document* document = this->document();
  if (document == nullptr) return MakeNode<HtmlElement>(TagQName(), nullptr);
  // A clone of a custom name is made without running script; it upgrades later.
  if (Element* clone = DomServices::Current().custom_elements->CreateCloneForCustomName(
          document, TagQName(), is_value())) {
    return clone;
  }
  return document->CreateElement(TagQName(), kCreatedByCloning);
}

SvgElement::SvgElement(QualifiedName* tag, Document* document)
    : Element(tag, document, kElementConstructionFlags | kNodeIsSecondKindElement) {}

Element* SvgElement::CreateBareClone() {
  Document* document = this->document();
  if (document == nullptr) return MakeNode<SvgElement>(TagQName(), nullptr);
  return document->CreateElement(TagQName(), kCreatedByCloning);
}

// The wrapper type records of the classes defined here; their bindings fill in the operations
// (engine/bindings/support/wrapper_type_record.h).
constinit WrapperTypeRecord Element::kWrapperTypeRecord = {
    kEngineOwnedWrapperTag,  nullptr, nullptr, nullptr, nullptr, "Element",
    kWrapperClassIdNode << 1};
constinit WrapperTypeRecord HtmlElement::kWrapperTypeRecord = {kEngineOwnedWrapperTag,
                                                               nullptr,
                                                               nullptr,
                                                               nullptr,
                                                               nullptr,
                                                               "HTMLElement",
                                                               kWrapperClassIdNode << 1,
                                                               &Element::kWrapperTypeRecord};

bool IsSvgRootElement(const Node* node) {
  static const InternedString* const kRootTag = new InternedString("svg");
  return node != nullptr && node->IsSecondKindElement() &&
         static_cast<const Element*>(node)->localName() == *kRootTag;
}

}  // namespace engine
