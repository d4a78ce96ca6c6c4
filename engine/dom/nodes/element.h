// Element: a ParentNode with a tag QualifiedName and an ElementAttributeStore, which it shares
// copy-on-write: elements the parser made with equal attribute lists share one store, clones share
// their source's, and the first write gives the writer a unique store of its own.
//
//   engine::Element* div = engine::Element::Create(tag, document);     // any namespace
//   div->SetAttribute(id_name, engine::InternedString("main"));
//   engine::RefString value = div->GetStoredAttribute(id_name);       // the null string: none
//   engine::Element* copy = div->CloneWithoutChildren();              // shares div's store
//
// HTML elements (kNodeIsHtmlElement) compare tags by local name; attribute names are
// lower-cased on HTML elements of HTML documents (AdjustAttributeNameCase). Every attribute
// change ends in the virtual OnAttributeChanged, whose base keeps the derived values: the style
// id, the class tokens and the name flag, and the tree version. Element classes of the HTML and
// vector-graphics layers derive from it; the document makes generic elements for names no class
// takes. Lives in the node arena of its thread; main thread only.

#ifndef ENGINE_DOM_NODES_ELEMENT_H_
#define ENGINE_DOM_NODES_ELEMENT_H_

#include <stdint.h>

#include <string_view>
#include <vector>

#include "engine/dom/hooks/computed_style_forward.h"
#include "engine/dom/names/float_quad.h"
#include "engine/dom/names/geometry_conversions.h"
#include "engine/dom/names/qualified_name.h"
#include "engine/dom/names/scroll_to_options.h"
#include "engine/dom/nodes/element_attribute_store.h"
#include "engine/dom/nodes/node.h"
#include "runtime_base/url/parsed_url.h"

namespace engine {

class Attr;
class CustomElementDefinition;
class LegacyCustomElementDefinition;
class DomTokenList;
class NamedNodeMap;
class DOMStringMap;
class ResizeObserverMap;
class ScrollState;
class ScrollStateCallback;
class IntersectionNodeRecords;
class InputDeviceCapabilities;
class AccessibleElementProperties;
class DocumentLocale;
class DocumentFragment;
class Event;
class ElementExtraData;
class ElementAnimationRecord;
class MutablePropertySet;
class PropertySet;
class ElementShadow;
class NodeScope;
class PseudoElement;
class ShadowRoot;
class SharedTokenSet;
struct PseudoStyleRequest;

// What a focus change is asked with: selection behaviour (0 reset, 1 restore, 2 none) and focus
// type (0 none, 1 forward; further values are the focus controller's).
inline constexpr int32_t kFocusTypeForward = 1;
struct FocusRequest {
  int32_t selection_behavior = 0;
  int32_t focus_type = 0;
  // What the input behind the change can do; null when no device caused it.
  InputDeviceCapabilities* source_capabilities = nullptr;
};

// Why an attribute changed.
enum AttributeChangeReason : int32_t {
  kAttributeSetDirectly = 0,
  kAttributeSetByParser = 1,
  kAttributeCopiedByCloning = 2,
};

// What OnAttributeChanged is told: the name, the old and new values (the null string for none)
// and the reason.
struct AttributeChange {
  QualifiedName* name;
  RefString old_value;
  RefString new_value;
  AttributeChangeReason reason;
  // The zero-based source line of an attribute the parser set, else -1.
  int32_t line = -1;
};

class Element : public ParentNode {
 public:
  static constexpr const char* kNodeClassName = "Element";
  static WrapperTypeRecord kWrapperTypeRecord;

  // A generic element (flags 0xE100C) of `tag` in `document` (null: no scope).
  static Element* Create(QualifiedName* tag, Document* document);
  Element(QualifiedName* tag, Document* document, uint32_t flags);
  // Releases the tag name (the store is collected on its own).
  ~Element() override;

  const WrapperTypeRecord* GetWrapperTypeRecord() const override { return &kWrapperTypeRecord; }
  void Trace(GcTracer* tracer) const override;
  // The element's part of its trace: the attribute store, then the container and node fields
  // (with the extra data).
  void TraceExtraData(GcTracer* tracer) const;

  QualifiedName* TagQName() const { return tag_.get(); }
  // The factories' names have no prefix: the document gives the element the one it was asked
  // for (same local name and namespace).
  void ReplaceTagName(QualifiedName* name) { tag_ = QualifiedNameRef(name); }
  const InternedString& localName() const { return tag_->local_name(); }
  const InternedString& prefix() const { return tag_->prefix(); }
  const InternedString& namespaceURI() const { return tag_->namespace_uri(); }
  // Whether this is an HTML element of the tag's local name (compared by record).
  bool HasHtmlTagName(const InternedString& local_name) const {
    return IsHtmlElement() && localName() == local_name;
  }
  ElementExtraData* ElementExtra() const;
  // The element's animation record, null until something animates it (element_animation.cc).
  ElementAnimationRecord* AnimationData() const;
  // The record, made (with the element's extra data) on first use; null only while no animation
  // engine installed its maker.
  ElementAnimationRecord* EnsureAnimationData();
  // The element's animations changed its output: unless a style change is marked already, marks
  // a local style change for the animation, and, outside the style recalculation itself, flags
  // the record's change as animation-only.
  void SetNeedsAnimationStyleRecalc();
  // Whether the element's record holds anything that animates.
  bool HasAnimationRecord() const;

  // Node.
  // The qualified name text; upper-cased for an HTML element in an HTML document.
  RefString nodeName() const override;
  NodeType nodeType() const override { return kElementNode; }
  Node* Clone(bool deep) override;
  bool ChildTypeAllowed(NodeType type) const override;
  // An element entering or leaving a tree scope registers or unregisters its id with the scope,
  // and in the document's own tree its name and id as the document's named items.
  int32_t InsertedInto(ParentNode* insertion_point) override;
  void RemovedFrom(ParentNode* insertion_point) override;
  // Full-screen marks (element_full_screen.cc). Whether the element is the one its document
  // shows full-screen; the element's contains-full-screen mark (extra-data flag 0x2000) and that
  // of every ancestor across frames; the next such ancestor (the parent element, else the owner
  // element of the document's frame).
  bool IsFullScreenElement() const;
  void MarkContainsFullScreen(bool on);
  void MarkAncestorsContainFullScreen(bool on);
  bool ContainsFullScreenElement() const;
  Element* NextAncestorAcrossFrames() const;
  // The element left its tree: its document's full-screen record, when it has one, hears of it.
  void NotifyFullScreenRecordOfRemoval();
  // The element's layout node for the context's style (when the layout needs one), else the style
  // kept as the non-attached style when its display kind is kept without a box; then the shadow
  // roots' layout and the children's.
  void AttachLayoutNode(const LayoutAttachContext& context, LayoutWalkList* below) override;
  // The after, backdrop and first-letter pseudo-elements, once the children are attached.
  void FinishLayoutAttachment(const LayoutAttachContext& context) override;
  // After a move between documents of which exactly one is in quirks mode, id and class are set
  // again so that their derived values take the new document's case rules.
  void DidMoveToNewDocument(Document* old_document) override;
  // Tears the layout down; a plain detach (not a reattach) also gives up the hover, active and
  // focus-within states (bits 1, 2, 4 and 32), keeping focused and dragged.
  void DetachLayoutNode(const LayoutAttachContext& context, LayoutWalkList* below) override;
  void FinishLayoutDetachment(const LayoutAttachContext& context) override;

  // Style recalculation (lifecycle state 3). `change` is the restyle scope handed down: 0 none,
  // 1 no inherit, 2 update pseudo-elements, 3 independent inherit, 4 inherit, 5 force, 6
  // reattach. A marked element (or any element under a change of 3 or more) resolves its style
  // again, compares it with the old one and hands the result down to its children, last first.
  // The walk keeps a stack of its own, so a tree of any depth takes no native stack in
  // proportion to its depth.
  void RecalculateStyle(int32_t change);
  // The walk's per-element steps. Before the children: the element's own style and its before
  // pseudo-element; false when its children are not walked (the element is then done).
  // `state->change` comes in as the change handed to the element and goes out as the one for
  // its children. After them: the other pseudo-elements and the closing of the element's scope.
  struct StyleRecalcState {
    int32_t change = 0;
    bool own_hooks = false;
    bool child_needed_recalc = false;
  };
  bool RecalculateStyleBeforeChildren(StyleRecalcState* state);
  void RecalculateStyleAfterChildren(const StyleRecalcState& state);
  // Resolves and stores the element's own style; answers the change for its descendants.
  int32_t RecalculateOwnStyle(int32_t change);
  // The element's current computed style: its layout node's, else the one it keeps without one.
  // Inline for the common answer of an element neither styled nor laid out (every parser
  // insertion asks it of the new node and its parent).
  ComputedStyle* CurrentComputedStyle() const {
    if (!HasFlag(kNodeHasExtraData) && GetLayoutNode() == nullptr) return nullptr;
    return StoredComputedStyle();
  }
  // Rebuilds the layout of elements the recalculation marked (node flag 0x4000000) below and at
  // this element, with the style recorded for them.
  void RebuildLayoutSubtree();
  // For a change of only independently inherited values (3) on an unmarked element with a
  // style: a clone of its style taking those values from the parent's (one reference); else null.
  ComputedStyle* PropagateInheritedOnly(int32_t change);
  // The style a new box of the element gets: the element class's own (node flag 0x2000) when it
  // gives one, else the resolved one (one reference, or null).
  ComputedStyle* StyleForNewBox();
  // Carries out the animation update of the element's last resolution once `style` (its current
  // style) is stored.
  void CommitAnimationUpdate(const ComputedStyle* style);
  // Whether a sibling's style may be handed to this element instead of resolving its own (see
  // the sharing lookup of the style layer, which also compares tags and attributes).
  bool QualifiesForStyleSharing() const;
  // The style kept without a layout node (null when none).
  ComputedStyle* NonAttachedStyle() const;
  // CurrentComputedStyle's answer read from the layout node or the extra data.
  ComputedStyle* StoredComputedStyle() const;
  // An element without a box whose kept style still stands for it (display: contents).
  bool IsBoxlessWithStoredStyle() const;
  // Whether `style` is one the element keeps without a box: display kind 20, or the option and
  // optgroup elements, which are shown by their select without boxes of their own.
  bool ShouldStoreNonAttachedStyle(const ComputedStyle* style) const;
  // Keeps `style` (one reference taken over) as the non-attached style.
  void StoreNonAttachedStyle(ComputedStyle* style);
  // The element's style for script and inspection callers (kind 0: the element's own; other
  // kinds name pseudo-elements, which have no styles yet): null unless connected in an active
  // document; an element without a box resolves and keeps its style on first request.
  ComputedStyle* ComputedStyleForQuery(int32_t kind = 0);

  // Reports the element's watched selectors to its document's selector watch: the difference
  // between the lists of `old_style` and `new_style` (an absent style lists none), its current
  // style's list as it gains a box, and that list as it loses one. Nothing is told when both
  // lists are empty or equal.
  void ReconcileWatchedSelectors(const ComputedStyle* old_style, const ComputedStyle* new_style);
  void AnnounceWatchedSelectors() { ReconcileWatchedSelectors(nullptr, CurrentComputedStyle()); }
  void WithdrawWatchedSelectors() { ReconcileWatchedSelectors(CurrentComputedStyle(), nullptr); }

  // Told around the element's style recalculation, for classes with node flag 0x2000.
  virtual void WillRecalcStyle(int32_t change) {}
  virtual void DidRecalcStyle(int32_t change) {}
  // A class's own style for a new box (node flag 0x2000), one reference; null: resolve it.
  virtual ComputedStyle* CustomStyleForLayout() { return nullptr; }
  // Pseudo-elements (kept in pseudo_element.cc, made and styled in
  // rendering/element_pseudo_elements.cc). Kinds: 2 first letter, 3 before, 4 after, 5 backdrop.
  // The kept one of a kind, or null; keeping another disposes the previous one.
  PseudoElement* GetPseudoElement(int32_t kind) const;
  // The same node seen as an element (for code that knows no pseudo-element class).
  Element* PseudoElementNodeOf(int32_t kind) const;
  void SetPseudoElement(int32_t kind, PseudoElement* pseudo);
  // The style walk's step for one kind under `change`: an existing one that needs it is
  // recalculated (with 5 for change 2) and kept only while it can be generated and its style
  // still wants a box; a missing one is made under a change of 2 or more.
  void RefreshPseudoElement(int32_t kind, int32_t change);
  // A first letter whose text source went is cleared, one whose source moved is reattached:
  // true when handled so.
  bool RefreshFirstLetter(PseudoElement* first_letter);
  // Makes, inserts, attaches and keeps the pseudo-element of `kind` when its style wants a box
  // (nothing for a pseudo-element itself).
  void EnsurePseudoElementNode(int32_t kind);
  // The pseudo style of the request kept by the element's style (computed and kept on first
  // request when a rule asks for it); borrowed, null when none.
  ComputedStyle* CachedPseudoStyle(const PseudoStyleRequest& request, ComputedStyle* parent_style);
  // The pseudo style of the request, computed afresh: a new reference, or null.
  ComputedStyle* ComputePseudoStyle(const PseudoStyleRequest& request, ComputedStyle* parent_style);
  // The uncached style of a pseudo-element of `kind` under this element's style (new reference).
  ComputedStyle* StyleForPseudoElement(int32_t kind);
  // Whether the element can have a pseudo-element of `kind`: with a layout node any; with a
  // kept display-kind-20 style only before and after.
  bool MayHavePseudoElement(int32_t kind) const;
  // Disposes every pseudo-element (before, after, backdrop, first letter).
  void DisposePseudoElements();

  // Attributes.
  ElementAttributeStore* attribute_store() const { return store_; }
  // The entries (none without a store), after bringing stale values up to date.
  AttributeSpan AttributeEntries();
  // Without synchronisation (names whose values are never stale: id, name, class).
  AttributeSpan StoredAttributeEntries() const;
  uint32_t AttributeCount() const { return StoredAttributeEntries().count; }
  // Entry i (at or past the count: a fatal trap).
  const AttributeEntry& AttributeAt(uint32_t i) const { return StoredAttributeEntries().At(i); }
  // The stored value for `name`, or the null string; no synchronisation.
  RefString GetStoredAttribute(const QualifiedName* name) const;
  // Sets an attribute, adding it when missing; a null value removes it. Setting the value an
  // attribute already has still notifies (before-change steps, OnAttributeChanged, the probes)
  // but writes nothing. Adding and removing dispatch the subtree-modified event; a change does not.
  void SetAttribute(QualifiedName* name, const RefString& value);
  // Removes the attribute when present; true when it was.
  bool RemoveAttribute(const QualifiedName* name);

  // The script-facing operations by name (element_attributes.cc). The name is
  // lower-cased on an HTML element of an HTML document; lookups match an unprefixed entry by local
  // name and a prefixed one by its qualified name text. Missing attributes are silent (null
  // string, false, nothing removed).
  RefString GetAttributeByName(const RefString& name);
  bool HasAttributeByName(const RefString& name);
  // An invalid name reports code 4 and changes nothing. An existing entry keeps its own name (a
  // prefixed attribute keeps prefix and namespace).
  void SetAttributeByName(const RefString& name, const RefString& value, BindingErrorState* errors);
  void RemoveAttributeByName(const RefString& name);
  // By namespace: the name checks of the DOM Standard report codes 4 and 12.
  bool HasAttributeNS(const RefString& namespace_uri, const RefString& local_name);
  RefString GetAttributeNS(const RefString& namespace_uri, const RefString& local_name);
  void SetAttributeNS(const RefString& namespace_uri, const RefString& qualified_name,
                      const RefString& value, BindingErrorState* errors);
  void RemoveAttributeNS(const RefString& namespace_uri, const RefString& local_name);
  // The qualified-name operations of element classes.
  RefString GetAttributeByQualifiedName(const QualifiedName* name);
  bool HasAttribute(const QualifiedName* name);
  void RemoveAttributeByQualifiedName(const QualifiedName* name);
  // On: the empty value; off: removed.
  void SetBooleanAttribute(QualifiedName* name, bool on);
  // The notification-free store of lazily kept values (the style attribute): nothing is told.
  void SetAttributeInternal(QualifiedName* name, const RefString& value);
  // The index of the entry named `name` by the by-name rules (-1: none); no synchronisation.
  int32_t FindAttributeIndexByName(const RefString& name) const;
  // The DOM Standard's validate and extract: the counted name, or null with code 4 or 12
  // reported.
  static QualifiedName* ValidateAndExtractName(const RefString& namespace_uri,
                                               const RefString& qualified_name,
                                               BindingErrorState* errors);
  ElementAttributeStore* EnsureUniqueAttributeStore();
  void SynchronizeAttributeStore();
  // The name lower-cased when this is an HTML element of an HTML document.
  RefString AdjustAttributeNameCase(const RefString& name) const;
  // The parser's attributes of a new element (no store, no parent): a shared store, then the
  // notifications in list order.
  // `lines`, when given, holds each attribute's zero-based source line, told with its change.
  void SetInitialAttributesFromParser(AttributeSpan attributes, const int32_t* lines = nullptr);
  // Takes `source`'s attributes (sharing its store where the rules allow), with every
  // registration and notification.
  void CopyAttributeStoreFrom(Element* source);
  // The same attributes in any order (values compared by text).
  static bool HasSameAttributes(Element* a, Element* b);
  // The DOM Standard's locate-a-namespace-prefix.
  RefString LocateNamespacePrefix(const InternedString& namespace_uri);

  // Cloning.
  Element* CloneWithoutChildren();
  // The inert contents of a template element (the template class answers; every other element
  // has none): TemplateContentIfMade is null until EnsureTemplateContent made them. Cloning,
  // importing and the markup serializer reach a template's contents through these.
  virtual DocumentFragment* TemplateContentIfMade() const { return nullptr; }
  virtual DocumentFragment* EnsureTemplateContent() { return nullptr; }
  // Replaces the children with one text node holding `text` (none for the empty text): what
  // textContent = text does. The title element overrides it so that its document's title
  // changes once.
  virtual void ReplaceChildrenWithText(const RefString& text) { ReplaceChildrenWithTextNode(text); }

  // Whether the element matches the selector text, and the element or its nearest ancestor
  // element that does (parent_node_queries.cc); a bad text records a SyntaxError in `errors`.
  bool Matches(const RefString& selectors, BindingErrorState* errors);
  Element* Closest(const RefString& selectors, BindingErrorState* errors);
  Element* CloneTagOnly() { return CreateBareClone(); }

  // Attribute-change steps of the element classes.
  virtual Element* CreateBareClone();
  virtual void CopyNonAttributeState(Element* source) {}
  virtual void OnInitialAttributesSet() {}
  // The parser closed the element: its children are complete.
  virtual void FinishParsingChildren() {}
  // The base keeps the derived values; element classes call it first.
  virtual void OnAttributeChanged(const AttributeChange& change);
  // Parses the values an element keeps from attributes (the base: the explicit tab index).
  virtual void ParseAttributeValue(const AttributeChange& change);
  // Whether `name` is one of the element's presentation attributes (attributes that map to
  // style); none for the base.
  virtual bool IsPresentationAttribute(const QualifiedName* name) const { return false; }
  // A further presentation style of the element class beyond its attributes' (none for most).
  virtual const PropertySet* AdditionalStyle() { return nullptr; }

  // Presentation style. The elements with inline style and presentation attributes: HTML
  // elements and vector-graphics elements.
  bool IsStyledElement() const;
  // Rebuilds the presentation-attribute style into a unique store and clears its stale bit (the
  // style comes from the HTML layer's shared cache by tag and attribute list).
  void RecomputePresentationStyle();
  // Whether the element takes its direction from its content (dir=auto), and that direction
  // (1 left to right, 0 right to left).
  bool HasDirAuto() const;
  int32_t AutoDirectionality() const;

  // Inline style: the parsed form of the style attribute (styled elements only; none for the
  // rest). Script edits change the set and mark the attribute text stale; the text is serialised
  // back when the attribute is next read. A changed attribute text is parsed at once, subject to
  // the document's content security policy.
  PropertySet* InlineStyle() const;
  // The element's own mutable set (made unique and created or copied on first write).
  PropertySet* EnsureMutableInlineStyle();
  // After every change of the inline style set.
  void InlineStyleChanged();
  // Sets one property from text (empty text removes it); whether the inline style changed.
  bool SetInlineStyleProperty(int32_t property, const RefString& text);
  bool RemoveInlineStyleProperty(int32_t property);
  // The script-facing declaration of the inline style (element.style), made on first request;
  // null for elements that are not styled.
  WrappableObject* InlineStyleDeclarationObject();
  // Writes the serialised inline style into the style attribute, notifying nobody.
  void SynchronizeStyleAttribute();
  // A new style attribute text (`reason` as in AttributeChange).
  void OnStyleTextChanged(const RefString& value, int32_t reason);
  // Whether a move from `old_document` to `new_document` needs the inline style's URLs completed
  // again: the documents' base URLs differ and a value of the inline style may hold a URL.
  bool InlineStyleNeedsUrlRebase(const Document* old_document, const Document* new_document) const;
  // Completes the URLs of the values of `set` against `document` again.
  static void RebaseInlineStyleUrls(Document& document, PropertySet* set);
  // Whether a label element can label this element (the form layer's controls answer).
  virtual bool IsLabelable() const { return false; }
  // The live list of the labels of the element, made on first use and kept in the element's list
  // cache (parent_node_collections.cc); null when the element is not labelable or no layer
  // registered the list's creator.
  LiveListBase* Labels();
  // The cached collection of `type` keyed by `name` below the element (a form's radio node list
  // for a name, type 24): the node's cached collection of that type and name.
  LiveListBase* EnsureNamedCollection(uint32_t type, const InternedString& name) {
    return EnsureCachedCollection(type, name);
  }
  // Whether the element's id and name are the document's named items.
  virtual bool IdIsNamedItem() const { return false; }
  virtual bool NameIsNamedItem() const { return false; }

  // Registration of the id and name values with the scope and document.
  void MoveIdRegistration(NodeScope* scope, const RefString& old_id, const RefString& new_id);
  void MoveNameRegistration(const RefString& old_name, const RefString& new_name);

  // Shadow roots. The record is made on first need (shadow/element_shadow_roots.cc); which
  // root each caller may see is answered in shadow_tree_hooks.cc.
  ElementShadow* Shadow() const;
  // The children of a host whose shadow trees distribute through insertion points changed: its
  // distribution is stale (defined with the shadow trees).
  void HostChildrenChanged();
  ElementShadow* EnsureShadow();
  ShadowRoot* FirstShadowRoot() const;
  // The legacy walk from the first root (past legacy roots with younger ones) ends at the root
  // these answer by kind: scripts see kinds 1 and 2; OpenOrClosedShadowRoot answers 2 and 3;
  // ClosedKindShadowRoot 3; ShadowRootExceptBuiltIn any but 0; FirstNonLegacyShadowRoot the root
  // reached whatever its kind.
  ShadowRoot* ShadowRootForScript() const;
  ShadowRoot* OpenOrClosedShadowRoot() const;
  ShadowRoot* ClosedKindShadowRoot() const;
  ShadowRoot* ShadowRootExceptBuiltIn() const;
  ShadowRoot* FirstNonLegacyShadowRoot() const;
  // The first root of any kind, or a new built-in one.
  ShadowRoot* EnsureBuiltInShadowRoot();
  // attachShadow: `mode` null makes a legacy root; "open" an open one; any other text a closed
  // one. Code 7 for an element that may not host a root, 9 when a root exists, 2 when the class
  // allows no author roots; null then.
  ShadowRoot* AttachShadow(const RefString& mode, bool has_delegates_focus, bool delegates_focus,
                           BindingErrorState* errors, bool main_world = true);
  ShadowRoot* CreateLegacyShadowRoot(BindingErrorState* errors, bool main_world = true);
  // The live list of the class attribute (classList): one object per element, made on first use.
  DomTokenList* ClassList();
  // The class attribute became `value`: the class list, when one was made, takes it.
  void UpdateClassListValue(const RefString& value);
  // The element entered a tree: a class list made in a quirks-mode document drops the tokens it
  // read from the attribute text (the document may have changed), and reads them again on use.
  void DropClassListTokens();
  // The attribute map scripts see (element.attributes), made on first use.
  NamedNodeMap* Attributes();
  // The element's custom data attributes as script properties (dataset), the same map on every
  // call.
  DOMStringMap* Dataset();

  // Geometry and scrolling (element_geometry.cc). Each brings style and layout up to date for
  // a connected element of an active document first, then reads the element's layout box:
  // without one the values are 0, the rectangles empty and scrolls do nothing. Integer results
  // are whole CSS pixels (layout units divided by the effective zoom); scroll positions are
  // doubles. The document's scrolling element stands for the viewport.
  // The offset values belong to HTML elements (HtmlElement below); the element base computes
  // them for any box.
  int32_t OffsetLeft();
  int32_t OffsetTop();
  Element* OffsetParent();
  int32_t ClientLeft();
  int32_t ClientTop();
  int32_t ClientWidth();
  int32_t ClientHeight();
  int32_t ScrollWidth();
  int32_t ScrollHeight();
  double ScrollLeft();
  double ScrollTop();
  // A non-finite value scrolls to 0.
  void SetScrollLeft(double value);
  void SetScrollTop(double value);
  // The two-coordinate forms (behaviour auto) of scroll-to and scroll-by.
  void ScrollToPosition(double x, double y);
  void ScrollByDelta(double x, double y);
  // To the given coordinates (an absent one stays), or by them from where the element is;
  // non-finite coordinates count as 0. An unknown behaviour text scrolls as auto.
  virtual void ScrollToWithOptions(const ScrollToOptions& options);
  virtual void ScrollByWithOptions(const ScrollToOptions& options);
  // The border-box quads of the element's layout in document coordinates.
  void CollectClientQuads(std::vector<FloatQuad>* quads);
  // The client rectangles (document scroll and zoom taken out), and their union.
  std::vector<FloatRect> GetClientRects();
  FloatRect GetBoundingClientRect();
  // Scrolls the boxes around the element and then the viewport until the element's bounds
  // show: aligned to the top (or the bottom) edge, or, if needed, centred (or to the nearer
  // edge). ScrollIntoView also makes the element the starting point of sequential focus
  // navigation.
  void ScrollIntoView(bool align_to_top);
  void ScrollIntoViewIfNeeded(bool center);
  // For input and inspection: the element's bounds in the viewport's coordinates (whole pixels
  // enclosing its quads, less the viewport's scroll), and the part of them the viewport shows
  // (empty when none).
  IntRect BoundsInViewport();
  IntRect VisibleBoundsInRootFrame();

  // Scroll customisation (element_scroll_customization.cc). A page's callback takes part in the
  // element's distribute or apply step; `behavior_text` (a native-scroll behaviour text) says
  // whether the built-in step still runs and whether the callback runs before or after it. An
  // unknown text changes nothing. The callback replaces an earlier one for the element.
  void SetDistributeScrollCallback(ScrollStateCallback* callback, std::string_view behavior_text);
  void SetApplyScrollCallback(ScrollStateCallback* callback, std::string_view behavior_text);
  // The element's distribute and apply steps: the page's callback where one is set and usable
  // (always for a direct manipulation, else only while the element is in its frame's current
  // scroll chain), around or instead of the built-in step.
  void RunDistributeScrollCallback(ScrollState& state);
  void RunApplyScrollCallback(ScrollState& state);
  // The built-in distribution: the rest of the chain first, then this element applies what is
  // left (unless the state does not propagate and another element scrolls natively); an
  // element that took any delta becomes the state's native scroller.
  void DefaultDistributeScroll(ScrollState& state);
  // The built-in application: scrolls the element's box (the viewport for the scrolling
  // element) by as much of the deltas as it can take and consumes that much.
  void DefaultApplyScroll(ScrollState& state);
  // The element's resize observations, one per observer, kept in its extra data: the map is made
  // (with the extra data) on first use; ResizeObservers() answers null before that.
  ResizeObserverMap* EnsureResizeObserverMap();
  ResizeObserverMap* ResizeObservers() const;
  // The element's intersection registrations as a target, kept in its extra data the same way.
  IntersectionNodeRecords* EnsureIntersectionRecords();
  IntersectionNodeRecords* IntersectionRecords() const;
  // Vector-graphics elements (flag 0x20) that are graphics elements answer true and give their
  // bounding box in pixels; size observation reads that instead of a layout box.
  virtual bool IsGraphicsElement() const { return false; }
  virtual FloatRect GraphicsBoundingBox() const { return {}; }
  // The accessibility properties scripts set (accessible_element_properties.cc), made on first
  // use.
  AccessibleElementProperties* EnsureAccessibleProperties();
  // The accessibility properties already made, while the accessibility-properties switch is on;
  // else null (nothing is made).
  AccessibleElementProperties* ExistingAccessibleProperties() const;
  // The accessibility consumers' value for property `code`: a script-set value while the
  // accessibility-properties switch is on, else the code's attribute; the null string for a null
  // element or an unknown code.
  static RefString GetAttributeByKindCode(Element* element, int32_t code);
  ShadowRoot* CreateShadowRootOfKind(int32_t kind, BindingErrorState* errors);
  virtual bool AlwaysHasBuiltInShadowRoot() const { return false; }
  virtual bool AllowsAuthorShadowRoots() const { return true; }
  virtual void DidAddBuiltInShadowRoot(ShadowRoot* root) {}

  // Focus (element_focus.cc).
  // The base of SupportsFocus: an explicit tab index, an editing host, an author root that
  // delegates focus, or spatial navigation with listeners that want it.
  bool IsFocusable() const;
  virtual bool SupportsFocus() const { return IsFocusable(); }
  // Whether the element is a text control (a text field or a text area), whose keys edit text.
  virtual bool IsTextControl() const { return false; }
  // A keypress of Enter or Space on a focusable element that is neither a text control nor
  // editable clicks it (a simulated click) and marks the event default-handled, when the page's
  // settings move focus by the arrow keys. Anything else does nothing.
  void ActivateOnEnterOrSpace(Event* event);
  // Whether the element's box allows focus (the base: BoxAllowsFocus).
  virtual bool LayoutNodeIsFocusable() const;
  // In canvas fallback content the nearest canvas (the element itself when it is one) decides,
  // otherwise the element: whether that one has a layout node whose style is visible.
  bool BoxAllowsFocus() const;
  // True for the focus-type codes 1, 3, 4, 7 and 8; element classes may answer otherwise.
  virtual bool IsFocusTypePredicate(int32_t code) const;
  virtual int32_t TabIndex() const;
  // The element-level tab index: 0 unless a tabindex attribute was set, else its value by the
  // HTML integer rules (0 when it does not parse or does not fit). TabIndex answers it.
  int32_t ParseFlaggedIntegerAttribute() const;
  // Connected, supports focus, not inert and its box focusable.
  bool CanReceiveFocus() const;
  // Whether a press on the element, or a selection placed in its editable region, may focus the
  // element itself: it can receive focus and is no part of a built-in shadow tree (a text field's
  // inner editor takes its focus through its host). Element classes may answer otherwise.
  virtual bool IsMouseFocusable() const;
  // Whether sequential (keyboard) navigation may focus the element: it can receive focus and its
  // tab index is not negative. Element classes may ask more.
  virtual bool IsKeyboardFocusable() const { return CanReceiveFocus() && TabIndex() >= 0; }
  // What the element's access key (its accesskey attribute, pressed with Alt) does; with
  // `send_mouse_events` a simulated click brings mousedown and mouseup. The base does nothing.
  virtual void AccessKeyAction(bool send_mouse_events) {}
  // Focuses the element (or, for a host whose root delegates focus, the first focusable element
  // inside), when it is connected in an active document and can receive focus.
  virtual void Focus(const FocusRequest& request);
  void Focus();
  // Clears the focus when the element is its scope's adjusted focused element (so a host blurs
  // while the focus is inside its shadow tree).
  virtual void Blur();
  // Shows a new focus: nothing for selection behaviour 2 (none); an element with a layout node
  // scrolls its bounding box into view, centred where it is not fully shown.
  virtual void ShowFocusAfterFocusing(int32_t selection_behavior);
  // The focused bit of the state map (8), with the hosts and flat-tree ancestors following.
  bool FocusStateFlag() const;
  // User-action states, kept in the document's UserActionStateMap. Each setter changes the bit (and
  // nothing at all when it already has the value), then restyles the element only as far as its
  // style, and its parent's restyle flags, depend on the state.
  bool IsActive() const;
  bool IsHovered() const;
  bool IsDragged() const;
  virtual void SetActive(bool active);
  virtual void SetHovered(bool hovered);
  virtual void SetDragged(bool dragged);
  // After the focused, and the focus-within, bit changed.
  void FocusStateChanged();
  void FocusWithinStateChanged();
  virtual void SetFocusedState(bool received, int32_t focus_type);
  virtual void SetFocusWithinState(bool received);
  // The focus events of a focus change (not bubbling) and the focus-transition ones (bubbling,
  // dispatched as scoped events): focus events whose view is the document's window, whose
  // related target is `related` and whose source is `capabilities` (null for none).
  virtual void DispatchFocusEvent(Element* related, int32_t focus_type,
                                  InputDeviceCapabilities* capabilities = nullptr);
  virtual void DispatchBlurEvent(Element* related, int32_t focus_type,
                                 InputDeviceCapabilities* capabilities = nullptr);
  virtual void FireFocusTransitionEvent(const char* type, Element* related,
                                        InputDeviceCapabilities* capabilities = nullptr);

  // Markup insertion (element_markup_insertion.cc). The position keywords beforebegin,
  // afterbegin, beforeend and afterend are matched ignoring ASCII case; any other gives code 10.
  // outerHTML replaces the element by the markup parsed in its parent's context (code 5 without
  // a parent element), merging the texts that end up side by side at either edge.
  void SetOuterHtml(const RefString& markup, BindingErrorState* errors);
  // The markup of the element itself (outerHTML) or of its children only (innerHTML): the
  // well-formed XML form in an XML document, which gives the null string with code 9 in `errors`
  // (when given) for a node XML cannot spell; the HTML form in any other.
  RefString OuterHtml(BindingErrorState* errors = nullptr) const;
  RefString InnerHtml(BindingErrorState* errors = nullptr) const;
  // Replaces the children by the markup parsed in this element's context.
  void SetInnerHtml(const RefString& markup, BindingErrorState* errors);
  // Inserts `node` at the position; null when the position has no parent or the insertion
  // failed (its error is in `errors`).
  Node* InsertAtAdjacentPosition(const RefString& where, Node* node, BindingErrorState* errors);
  // The element markup for the position is parsed in: the parent (code 5 unless an element) for
  // the outer positions, this element for the inner ones.
  Element* AdjacentInsertionContext(const RefString& where, BindingErrorState* errors);
  Element* InsertAdjacentElement(const RefString& where, Element* element,
                                 BindingErrorState* errors);
  void InsertAdjacentText(const RefString& where, const RefString& text, BindingErrorState* errors);
  void InsertAdjacentHtml(const RefString& where, const RefString& markup,
                          BindingErrorState* errors);
  // The rendered text (element_inner_text.cc), after bringing style and layout up to date: for
  // an element without a box its text content (line breaks as they stand); else the text inside
  // it as laid out: white space collapsed as each text's style says, subtrees without boxes left
  // out (display: contents shows its children), a line break at each line-break element, one
  // between block-level boxes and two around paragraphs, none at the start or the end.
  RefString InnerText();
  // The data of the element's text children joined in order (other children are skipped); the
  // empty string when there are none or the joined length would pass the string length limit.
  RefString JoinTextChildren() const;

  // Attribute nodes (element_attr_nodes.cc): made when script asks for one and attached to the
  // element until its attribute goes, it is replaced or removed; a detached node keeps the last
  // value as its own.
  Attr* FindAttrNode(const QualifiedName* name) const;
  Attr* GetOrCreateAttrNode(uint32_t index);
  Attr* GetAttributeNodeByName(const RefString& name);
  Attr* GetAttributeNodeNS(const RefString& namespace_uri, const RefString& local_name);
  // Attaches `attr` (code 8 when another element owns it): the replaced node, or null when the
  // attribute did not exist.
  Attr* SetAttributeNode(Attr* attr, BindingErrorState* errors);
  // Detaches and removes `attr` (code 6 unless it is this element's).
  Attr* RemoveAttributeNode(Attr* attr, BindingErrorState* errors);
  // Detaches `attr` with `value` as its own and drops it from the element's list.
  void ReleaseAttrNodeWithValue(Attr* attr, const RefString& value);
  // Every attribute node is detached with its attribute's current value.
  void ReleaseAttributeNodes();
  // Removes attribute `index` and answers its node: the attached one detached with the value,
  // else a new detached node holding it.
  Attr* TakeAttributeAt(uint32_t index);
  // Detaches `attr` with the value of attribute `index`, then removes that attribute.
  void ReleaseAttrNodeAt(Attr* attr, uint32_t index);

  // Scripting attributes: an event handler attribute (no namespace, a name beginning "on"), a
  // URL attribute whose value is a script URL, or one the element class marks as holding markup
  // or able to set a script URL. RemoveScriptAttributes drops them from `list`, keeping the order
  // of the others.
  bool IsScriptAttribute(const AttributeEntry& entry) const;
  void RemoveScriptAttributes(AttributeList* list) const;
  virtual bool IsUrlAttribute(const AttributeEntry& entry) const { return false; }
  virtual bool IsHtmlContentAttribute(const AttributeEntry& entry) const { return false; }
  virtual bool IsScriptUrlSettingAttribute(const AttributeEntry& entry) const { return false; }

  // The element-flag group of the extra data's flag word (mask m stands for bits m << 10): 1
  // explicit tab index, 2 style affected by the empty state, 4 in canvas fallback content, 8
  // contains the full-screen element, 16 in the top layer, 32 pending resources, 128 contains a
  // persistent video. False without extra data; clearing makes none.
  bool TestElementFlags(uint32_t mask) const;
  void ChangeElementFlags(uint32_t mask, bool on);

  // Proxied property counts (element_side_objects.cc), kept in the extra data: a use raises the
  // count of each property bit (1, 2, 4, 8) in `mask`, the first use marking the element for a
  // local style recalculation; a release lowers them (never below 0) and frees the record when
  // all are 0. The mask has the bit of each count above 0.
  void CountProxiedPropertyUse(uint32_t mask);
  void ReleaseProxiedPropertyUse(uint32_t mask);
  uint32_t ProxiedPropertyMask() const;
  uint16_t ProxiedPropertyCountFor(uint32_t bit) const;

  // Typed readers of attribute values (element_attribute_readers.cc). The integer by the HTML
  // Standard's rules (0 when absent or unparsable); the value trimmed of markup spaces and
  // resolved against the document's base URL (the non-empty form gives the empty URL for an
  // absent or blank value); the language inherited from the nearest node with an xml:lang or
  // lang attribute (null when none); the spellcheck attribute's state (0 on, 1 off, 2 inherit)
  // and whether checking is on for the element, walking up through hosts to the default (on).
  int32_t GetIntegerAttribute(const QualifiedName* name);
  runtime_base::ParsedUrl ResolveAttributeAsUrl(const QualifiedName* name);
  runtime_base::ParsedUrl ResolvedUrlAttribute(const QualifiedName* name);
  static RefString InheritedLanguage(const Node* node);
  // The document's locale for the element's inherited language, from its locale cache.
  const DocumentLocale& Locale() const;
  int32_t SpellingAttributeMode() const;
  bool IsSpellcheckLikeAttributeOn() const;
  // Where the element links to: for the HTML a, area and link elements their href resolved as
  // above; for the vector-graphics a element its href (or, without one, its xlink:href); for
  // any other element the empty URL.
  runtime_base::ParsedUrl HyperlinkTarget();
  // The part name an element inside a built-in shadow tree is styled by (its pseudo
  // attribute); the null string for elements of any other tree. Set through SetAttribute.
  RefString ShadowPartName() const;
  void SetShadowPartName(const RefString& value);

  // Activity logging (element_activity_log.cc): while script of an isolated world that has an
  // activity logger runs and the element is connected, its logger gets an event with the
  // element name (a fixed text for the three-attribute form) and the stored values of the named
  // attributes, or, for an attribute change, the element name, the attribute's qualified name and
  // its old and new values. Otherwise nothing happens.
  void ReportToActivityLogWithAttribute(const char* element_name,
                                        const QualifiedName* attribute) const;
  void ReportToActivityLogWithTwoAttributes(const char* element_name, const QualifiedName* first,
                                            const QualifiedName* second) const;
  void ReportToActivityLogWithThreeAttributes(const QualifiedName* first,
                                              const QualifiedName* second,
                                              const QualifiedName* third) const;
  void ReportToWorldActivityLog(const char* element_name, const AttributeChange& change) const;

  // Bit 0x2 of the element's entry in its document's state map.
  bool StateMapFlag2() const;
  void SetStateMapFlag2(bool on);

  // The custom element definition of an element in the custom state (custom_element.h sets it).
  CustomElementDefinition* custom_element_definition() const { return custom_definition_; }
  void set_custom_element_definition(CustomElementDefinition* definition) {
    custom_definition_ = definition;
  }
  // The legacy custom element definition of an upgraded legacy element, or null.
  LegacyCustomElementDefinition* legacy_custom_element_definition() const {
    return legacy_definition_;
  }
  void set_legacy_custom_element_definition(LegacyCustomElementDefinition* definition) {
    legacy_definition_ = definition;
  }
  // The customized built-in name the element was made for (from `is`), or null.
  const InternedString& is_value() const { return is_value_; }
  void set_is_value(const InternedString& value) { is_value_ = value; }

 protected:
  void set_attribute_store(ElementAttributeStore* store);

 private:
  // Tells the intersection observers of an element with intersection records that it entered
  // (`connected`) or left its document.
  void NotifyIntersectionRecordsOfMove(bool connected);
  // The steps before any attribute change, in their order: the name registration, then the
  // probes (style invalidation, observers and custom-element reactions join here as they land).
  void BeforeAttributeChange(QualifiedName* name, const RefString& old_value,
                             const RefString& new_value);
  void AfterAttributeAdded(QualifiedName* name, const RefString& value);
  // Removes entry `index`; `in_synchronization` removes it without any notification.
  void RemoveAttributeAt(uint32_t index, bool in_synchronization = false);
  // Appends to the unique store.
  void AppendAttribute(QualifiedName* name, const RefString& value);
  void OnClassTextChanged(const RefString& value);
  // Restyles what an attribute change reaches (OnAttributeChanged, once the stored values follow
  // it): targeted through the style layer's rule features, else the parent's subtree.
  void InvalidateStyleForAttributeChange(const QualifiedName& name,
                                         const SharedTokenSet* old_classes,
                                         const RefString& old_style_id);
  bool ReachedThroughHost(const ParentNode* insertion_point) const;
  // The id and name values the element is registered under (null when none).
  RefString RegisteredId() const;
  RefString RegisteredName() const;

  QualifiedNameRef tag_;
  ElementAttributeStore* store_ = nullptr;
  CustomElementDefinition* custom_definition_ = nullptr;
  LegacyCustomElementDefinition* legacy_definition_ = nullptr;
  InternedString is_value_;
};

// States of HtmlElement::ValidityPseudoClassState and RequiredPseudoClassState.
inline constexpr int32_t kNoValidityPseudoClass = 0;
inline constexpr int32_t kValidPseudoClass = 1;
inline constexpr int32_t kInvalidPseudoClass = 2;
inline constexpr int32_t kNoRequiredPseudoClass = 0;
inline constexpr int32_t kRequiredPseudoClass = 1;
inline constexpr int32_t kOptionalPseudoClass = 2;

// A generic HTML element (flags 0xE101C) of the HTML namespace. The attributes every HTML element
// shares (direction, language, event handlers) and the presentation attributes are handled by the
// HTML layer through the hooks of dom_html_hooks.h; element classes handle their own attributes
// first and hand the rest to these members.
class HtmlElement : public Element {
 public:
  static constexpr const char* kNodeClassName = "HTMLElement";
  // HTMLElement: the interface the HTML element interfaces inherit, whose interface object is
  // the custom elements' constructor (defined with the window's bindings).
  static WrapperTypeRecord kWrapperTypeRecord;
  // Wrappers of HTML elements without an interface of their own are HTMLElement's.
  const WrapperTypeRecord* GetWrapperTypeRecord() const override { return &kWrapperTypeRecord; }
  HtmlElement(QualifiedName* tag, Document* document);
  Element* CreateBareClone() override;
  // Whether the tag can have an end tag: false for the void elements (br, img, input and the
  // others written without content).
  bool HasEndTag() const;
  bool IdIsNamedItem() const override { return true; }
  bool NameIsNamedItem() const override { return true; }
  // The shared attribute handler: the base's bookkeeping, then the HTML layer's.
  void OnAttributeChanged(const AttributeChange& change) override;
  // The base's children-changed steps, then the HTML layer's (auto direction).
  void ChildrenChanged(const ChildrenChangeRecord& change) override;
  // The script-visible tab index: the element's own while it can take the focus at all, else -1
  // whatever its tabindex attribute says.
  int32_t TabIndex() const override;
  // Whether `name` maps to style, and that style added to `style` (the shared attributes here).
  bool IsPresentationAttribute(const QualifiedName* name) const override;
  virtual void ApplyPresentationAttributeStyle(const QualifiedName* name, const RefString& value,
                                               MutablePropertySet* style);
  // The markup parser made this element while `form` (an HTML form element) was its form
  // element pointer, outside any template: a form-associated element takes it as its form owner
  // unless its own form attribute names one. Other elements ignore it.
  virtual void AssociateWithFormWhileParsing(HtmlElement* form) {}

  // Script properties (html_element_script_properties.cc). Errors go to `errors` and stop the
  // operation where they arise.
  // The text as children: a text node per run between line breaks (an empty run too), a
  // line-break element per break (CR LF counts once); no empty text after a final break. Null
  // on an error.
  DocumentFragment* TextToFragment(const RefString& text, BindingErrorState* errors);
  // innerText's setter: text without line breaks replaces the children with one text node (none
  // for the empty text); with line breaks, an element whose style keeps them (pre, pre-wrap,
  // pre-line) takes one text node with LF line ends, any other the fragment above.
  void SetInnerText(const RefString& text, BindingErrorState* errors);
  // outerText's setter: the element is replaced by the text (a fragment when it has line
  // breaks), and text nodes that meet around it merge. An element without a parent, or a scope
  // root, raises NoModificationAllowedError (5).
  void SetOuterText(const RefString& text, BindingErrorState* errors);
  // contentEditable: "true" (also for the empty value), "false", "plaintext-only", or "inherit"
  // for an absent or unknown value; the setter takes the four keywords in any case ("inherit"
  // removes the attribute) and raises SyntaxError (10) for any other text.
  RefString ContentEditable() const;
  void SetContentEditable(const RefString& value, BindingErrorState* errors);
  // The :read-write test: the element's contenteditable says editable, or (with no decision of
  // its own) its parent element's style is editable. :read-only is the negation.
  virtual bool MatchesReadWritePseudoClass() const;
  bool MatchesReadOnlyPseudoClass() const { return !MatchesReadWritePseudoClass(); }
  // The :checked test: checked checkboxes and radio buttons, selected options (none here).
  virtual bool MatchesCheckedPseudoClass() const { return false; }
  // The :enabled test: form controls that can be disabled and are not (none here).
  virtual bool MatchesEnabledPseudoClass() const { return false; }
  // The :default test: checkboxes and radio buttons checked by their markup, options selected by
  // theirs, and the default button of a form (none here).
  virtual bool MatchesDefaultPseudoClass() const { return false; }
  // The :indeterminate test: a checkbox script made indeterminate, a radio button whose group has
  // no checked button, a progress bar without a value (none here).
  virtual bool MatchesIndeterminatePseudoClass() const { return false; }
  // Whether the element is an object element running an applet (document.applets; none here).
  virtual bool ContainsApplet() const { return false; }
  // Which of :valid and :invalid the element matches (kNoValidityPseudoClass: neither, as for
  // every element that is no form control or form), and which of :required and :optional.
  virtual int32_t ValidityPseudoClassState() const { return kNoValidityPseudoClass; }
  virtual int32_t RequiredPseudoClassState() const { return kNoRequiredPseudoClass; }
  // The translate attribute's state: kTranslateYes, kTranslateNo or kTranslateInherit; and
  // whether the element is translated (the nearest HTML element up the tree with a state of
  // its own decides; yes at the top).
  int32_t TranslateState() const;
  bool Translate() const;
  void SetTranslate(bool translate, BindingErrorState* errors);
  // The draggable attribute says "true" (any case).
  bool Draggable() const;
  void SetDraggable(bool draggable, BindingErrorState* errors);
  // The menu element the contextmenu attribute names (by id in the tree scope), else the
  // parent HTML element's; null at a scope root or a non-HTML parent. The setter writes the
  // menu's id when that id finds the menu, else the empty value.
  HtmlElement* AssignedMenuElement() const;
  void SetMenuElement(HtmlElement* menu, BindingErrorState* errors);
  // The offset geometry (offsetParent, offsetLeft, offsetTop, offsetWidth, offsetHeight) in
  // whole CSS pixels: layout offsets rounded to a whole layout pixel, divided by the effective
  // zoom and rounded; sizes start from the box's pixel-snapped size. 0 (null) without a box.
  Element* OffsetParent();
  int32_t OffsetLeft();
  int32_t OffsetTop();
  int32_t OffsetWidth();
  int32_t OffsetHeight();
  // Keypresses of Enter and Space may activate the element (ActivateOnEnterOrSpace); the rest
  // goes to the element base's handling by type.
  void DefaultEventHandler(Event* event) override;
  // An HTML element's access key clicks it.
  void AccessKeyAction(bool send_mouse_events) override;
};

// States of HtmlElement::TranslateState.
inline constexpr int32_t kTranslateYes = 0;
inline constexpr int32_t kTranslateNo = 1;
inline constexpr int32_t kTranslateInherit = 2;

// A generic element of the vector-graphics namespace (the second element kind).
class SvgElement : public Element {
 public:
  static constexpr const char* kNodeClassName = "SVGElement";
  SvgElement(QualifiedName* tag, Document* document);
  Element* CreateBareClone() override;
};

}  // namespace engine

#endif  // ENGINE_DOM_NODES_ELEMENT_H_
