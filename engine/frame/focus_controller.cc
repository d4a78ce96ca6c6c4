#include "engine/frame/focus_controller.h"

#include <algorithm>
#include <memory>
#include <unordered_map>
#include <unordered_set>

#include "engine/dom/names/geometry_conversions.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/document_fragment.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/tree_traversal.h"
#include "engine/dom/shadow/insertion_point.h"
#include "engine/dom/shadow/slot_element.h"
#include "engine/frame/frame_owner_element.h"
#include "engine/frame/frame_selection_hooks.h"
#include "engine/frame/in_process_frame.h"
#include "engine/frame/page.h"

namespace engine {
namespace {

// The page's sequential order as a tree of navigation scopes. A scope is a document, an author
// shadow tree, or what a slot (or an active insertion point) shows; its entries are the elements
// of the scope that Tab may stop at and the elements that own a scope of their own (a shadow host,
// a frame element showing a document of this process, a slot), ordered like a document's:
// positive tab indexes first, ascending, then tab index 0, each in tree order. An owner with a
// negative tab index is left out with everything inside it.
struct NavigationScope;

struct NavigationEntry {
  Element* element = nullptr;
  int32_t tab_index = 0;
  // Tab stops at the element itself (before what it owns, going forward).
  bool stop = false;
  std::unique_ptr<NavigationScope> inner;
  // The element's place in its scope's walk.
  size_t position = 0;
};

struct NavigationScope {
  NavigationScope* parent = nullptr;
  // The entry of `parent` owning this scope.
  size_t owner_index = 0;
  std::vector<NavigationEntry> entries;
};

// Where a node was met: its scope and its place in the scope's walk.
struct NavigationPlace {
  NavigationScope* scope = nullptr;
  size_t position = 0;
};

class NavigationOrderBuilder {
 public:
  // The scope of `document` and, below it, those of its shadow trees and child frames.
  std::unique_ptr<NavigationScope> BuildDocument(Document& document) {
    // Whether an element can take the focus depends on its box.
    document.RunStyleAndLayoutUpdate();
    auto scope = std::make_unique<NavigationScope>();
    std::vector<Node*> tops;
    for (Node* child = document.firstChild(); child != nullptr; child = child->nextSibling()) {
      tops.push_back(child);
    }
    Fill(scope.get(), tops);
    return scope;
  }

  // Where `node` was met, or a null scope for a node of no scope (a built-in shadow tree's,
  // or one not shown).
  NavigationPlace PlaceOf(const Node* node) const {
    auto found = places_.find(node);
    return found != places_.end() ? found->second : NavigationPlace{};
  }

 private:
  // The author shadow root of `element` (legacy, open or closed), or null.
  static ShadowRoot* AuthorRootOf(const Element& element) {
    return element.ShadowRootExceptBuiltIn();
  }

  // The nodes a slot or an active insertion point shows, or false for any other node.
  static bool ShownNodesOf(Node* node, std::vector<Node*>* shown) {
    if (SlotElement* slot = SlotElement::From(node);
        slot != nullptr && slot->IsInActiveShadowTree()) {
      *shown = slot->distributed_nodes().nodes();
      return true;
    }
    if (InsertionPoint* point = InsertionPoint::From(node); point != nullptr && point->IsActive()) {
      *shown = point->distributed_nodes().nodes();
      return true;
    }
    return false;
  }

  // Walks each of `tops` with its subtree in tree order, into `scope`.
  void Fill(NavigationScope* scope, const std::vector<Node*>& tops) {
    size_t position = 0;
    std::vector<NavigationEntry> entries;
    for (Node* top : tops) {
      for (Node* node = top; node != nullptr;) {
        if (!visited_.insert(node).second) {
          node = TreeTraversal::NextSkippingChildren(node, top);
          continue;
        }
        places_[node] = NavigationPlace{scope, position};
        const size_t here = position++;
        if (!node->IsElementNode()) {
          node = TreeTraversal::NextWithin(node, top);
          continue;
        }
        auto* element = static_cast<Element*>(node);
        NavigationEntry entry;
        entry.element = element;
        entry.position = here;
        // What the element owns: its children are shown through it (or not at all), so the
        // walk of this scope passes them by.
        bool owner = false;
        std::vector<Node*> shown;
        if (ShadowRoot* root = AuthorRootOf(*element)) {
          owner = true;
          element->UpdateDistribution();
          std::vector<Node*> inner_tops;
          for (Node* child = root->firstChild(); child != nullptr; child = child->nextSibling()) {
            inner_tops.push_back(child);
          }
          entry.inner = MakeInner(inner_tops);
        } else if (ShownNodesOf(element, &shown)) {
          owner = true;
          entry.inner = MakeInner(shown);
        } else if (element->IsFrameOwnerElement()) {
          auto* frame_owner = static_cast<FrameOwnerElement*>(element);
          InProcessFrame* content = InProcessFrame::InProcessOrNull(frame_owner->ContentFrame());
          Document* inner_document = content != nullptr ? content->document() : nullptr;
          if (inner_document != nullptr && !content->is_detached()) {
            owner = true;
            entry.inner = BuildDocument(*inner_document);
          }
        }
        const bool delegates =
            owner && AuthorRootOf(*element) != nullptr && AuthorRootOf(*element)->delegates_focus();
        // A frame element is passed through into its document; a host whose root takes its
        // focus is passed through into the root.
        entry.stop = element->IsKeyboardFocusable() && !delegates &&
                     !(owner && element->IsFrameOwnerElement());
        entry.tab_index =
            entry.stop ? element->TabIndex() : element->ParseFlaggedIntegerAttribute();
        if ((entry.stop || owner) && entry.tab_index >= 0) entries.push_back(std::move(entry));
        node = owner ? TreeTraversal::NextSkippingChildren(node, top)
                     : TreeTraversal::NextWithin(node, top);
      }
    }
    // Positive tab indexes first, ascending; equal ones keep tree order.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const NavigationEntry& a, const NavigationEntry& b) {
                       const bool a_positive = a.tab_index > 0;
                       const bool b_positive = b.tab_index > 0;
                       if (a_positive != b_positive) return a_positive;
                       return a_positive && a.tab_index < b.tab_index;
                     });
    scope->entries = std::move(entries);
    for (size_t i = 0; i < scope->entries.size(); ++i) {
      if (NavigationScope* inner = scope->entries[i].inner.get()) {
        inner->parent = scope;
        inner->owner_index = i;
      }
    }
  }

  std::unique_ptr<NavigationScope> MakeInner(const std::vector<Node*>& tops) {
    auto inner = std::make_unique<NavigationScope>();
    Fill(inner.get(), tops);
    return inner;
  }

  std::unordered_map<const Node*, NavigationPlace> places_;
  std::unordered_set<const Node*> visited_;
};

Element* FirstIn(const NavigationScope& scope);
Element* LastIn(const NavigationScope& scope);

// What an entry gives going forward: the element itself, else the first of what it owns.
Element* FirstOfEntry(const NavigationEntry& entry) {
  if (entry.stop) return entry.element;
  return entry.inner != nullptr ? FirstIn(*entry.inner) : nullptr;
}

// Going backward: the last of what it owns, else the element itself.
Element* LastOfEntry(const NavigationEntry& entry) {
  if (entry.inner != nullptr) {
    if (Element* last = LastIn(*entry.inner)) return last;
  }
  return entry.stop ? entry.element : nullptr;
}

Element* FirstIn(const NavigationScope& scope) {
  for (const NavigationEntry& entry : scope.entries) {
    if (Element* found = FirstOfEntry(entry)) return found;
  }
  return nullptr;
}

Element* LastIn(const NavigationScope& scope) {
  for (auto it = scope.entries.rbegin(); it != scope.entries.rend(); ++it) {
    if (Element* found = LastOfEntry(*it)) return found;
  }
  return nullptr;
}

// The first element after entry `index` of `scope` (-1: from the scope's start), leaving the
// scope for its owner's when it ends; null past the end of the outermost scope.
Element* NextAfter(const NavigationScope* scope, ptrdiff_t index) {
  for (; scope != nullptr;
       index = static_cast<ptrdiff_t>(scope->owner_index), scope = scope->parent) {
    for (size_t i = static_cast<size_t>(index + 1); i < scope->entries.size(); ++i) {
      if (Element* found = FirstOfEntry(scope->entries[i])) return found;
    }
  }
  return nullptr;
}

// The last element before entry `index` of `scope` (its size: from the scope's end); leaving
// the scope, its owner when Tab stops there, else what comes before the owner.
Element* PreviousBefore(const NavigationScope* scope, size_t index) {
  while (scope != nullptr) {
    for (size_t i = index; i > 0; --i) {
      if (Element* found = LastOfEntry(scope->entries[i - 1])) return found;
    }
    const NavigationScope* parent = scope->parent;
    if (parent == nullptr) return nullptr;
    const NavigationEntry& owner = parent->entries[scope->owner_index];
    if (owner.stop) return owner.element;
    index = scope->owner_index;
    scope = parent;
  }
  return nullptr;
}

// The entry of `scope` for `element`, or -1.
ptrdiff_t EntryIndexOf(const NavigationScope& scope, const Element* element) {
  for (size_t i = 0; i < scope.entries.size(); ++i) {
    if (scope.entries[i].element == element) return static_cast<ptrdiff_t>(i);
  }
  return -1;
}

}  // namespace

void FocusController::SetFocusedFrame(InProcessFrame* frame) {
  if (frame == focused_frame_) return;
  InProcessFrame* old_frame = focused_frame_;
  focused_frame_ = frame;
  // The frame losing the focus hides its caret before the one gaining it shows its own.
  if (old_frame != nullptr && old_frame->selection() != nullptr)
    old_frame->selection()->SetFocused(false);
  if (frame != nullptr && frame == focused_frame_ && frame->selection() != nullptr)
    frame->selection()->SetFocused(true);
}

InProcessFrame* FocusController::FocusedOrMainFrame() const {
  if (focused_frame_ != nullptr && !focused_frame_->is_detached()) return focused_frame_;
  return page_ != nullptr ? InProcessFrame::InProcessOrNull(page_->main_frame()) : nullptr;
}

std::vector<Element*> FocusController::SequentialOrder(Document& document) {
  std::vector<Element*> positive;
  std::vector<Element*> zero;
  for (Node* node = &document; node != nullptr; node = TreeTraversal::Next(node)) {
    if (!node->IsElementNode()) continue;
    auto* element = static_cast<Element*>(node);
    if (!element->IsKeyboardFocusable()) continue;
    (element->TabIndex() > 0 ? positive : zero).push_back(element);
  }
  // Positive tab indexes first, ascending; equal ones keep tree order.
  std::stable_sort(positive.begin(), positive.end(),
                   [](Element* a, Element* b) { return a->TabIndex() < b->TabIndex(); });
  positive.insert(positive.end(), zero.begin(), zero.end());
  return positive;
}

bool FocusController::AdvanceFocus(int32_t focus_type, InputDeviceCapabilities* capabilities) {
  InProcessFrame* frame = FocusedOrMainFrame();
  Document* document = frame != nullptr ? frame->document() : nullptr;
  if (document == nullptr) return false;
  // The order spans the page: from the top document of this process through its frames.
  InProcessFrame* top = frame;
  while (InProcessFrame* up = InProcessFrame::InProcessOrNull(top->parent())) top = up;
  Document* top_document = top->document();
  if (top_document == nullptr) return false;
  NavigationOrderBuilder builder;
  std::unique_ptr<NavigationScope> order = builder.BuildDocument(*top_document);
  const bool forward = focus_type != kFocusTypeBackward;

  Element* next = nullptr;
  Element* start = document->SequentialFocusNavigationStartingPoint(focus_type);
  // A place in no scope (inside a built-in shadow tree) counts as its host's.
  Node* place_node = start;
  NavigationPlace place = builder.PlaceOf(place_node);
  while (place_node != nullptr && place.scope == nullptr) {
    place_node = place_node->ParentOrShadowHostNode();
    place = builder.PlaceOf(place_node);
  }
  if (place.scope == nullptr) {
    // No place in the focused document: its own start (or end); the page's for the top one.
    NavigationPlace document_place = builder.PlaceOf(document->firstChild());
    const NavigationScope* scope = document_place.scope;
    if (scope == nullptr || document == top_document) scope = order.get();
    next = forward ? NextAfter(scope, -1) : PreviousBefore(scope, scope->entries.size());
  } else if (ptrdiff_t index = EntryIndexOf(*place.scope, static_cast<Element*>(place_node));
             place_node->IsElementNode() && index >= 0) {
    // From an entry: forward into what it owns, then on; backward to what comes before it.
    const NavigationEntry& entry = place.scope->entries[static_cast<size_t>(index)];
    if (forward) {
      if (entry.inner != nullptr) next = FirstIn(*entry.inner);
      if (next == nullptr) next = NextAfter(place.scope, index);
    } else {
      next = PreviousBefore(place.scope, static_cast<size_t>(index));
    }
  } else {
    // From a place Tab does not stop at: as if it were an element of tab index 0 there, after
    // the positive ones of its scope and among those of index 0 by tree order.
    const std::vector<NavigationEntry>& entries = place.scope->entries;
    size_t first_zero = 0;
    while (first_zero < entries.size() && entries[first_zero].tab_index > 0) ++first_zero;
    size_t after = first_zero;
    while (after < entries.size() && entries[after].position <= place.position) ++after;
    next = forward ? NextAfter(place.scope, static_cast<ptrdiff_t>(after) - 1)
                   : PreviousBefore(place.scope, after);
  }
  // Past either end the walk starts again at the other (no embedder takes the focus out of the
  // page).
  if (next == nullptr) next = forward ? FirstIn(*order) : LastIn(*order);
  if (next == nullptr) return false;
  if (next == document->focused_element()) return true;
  // Moving into another document, the one that had the focus loses its focused element, so
  // that one element of the page has the focus.
  if (next->document() != document && document->focused_element() != nullptr) {
    (void)document->SetFocusedElement(nullptr, FocusRequest{0, focus_type, capabilities});
  }
  next->Focus(FocusRequest{/*selection_behavior=*/0, focus_type, capabilities});
  return true;
}

bool FocusController::AdvanceFocusDirectionally(int32_t focus_type) {
  if (focus_type < kFocusTypeUp || focus_type > kFocusTypeRight) return false;
  InProcessFrame* frame = FocusedOrMainFrame();
  Document* document = frame != nullptr ? frame->document() : nullptr;
  if (document == nullptr) return false;
  document->RunStyleAndLayoutUpdate();
  // A move goes from the focused element's box; with nothing focused nothing moves.
  Element* current = document->focused_element();
  if (current == nullptr) return false;
  const FloatRect from = current->GetBoundingClientRect();
  // The candidates: the elements Tab stops at in this document and its shadow trees (the
  // documents of child frames are left to their own moves).
  std::vector<Element*> candidates;
  std::unordered_set<const Element*> seen;
  NavigationOrderBuilder builder;
  std::unique_ptr<NavigationScope> order = builder.BuildDocument(*document);
  for (Element* element = FirstIn(*order); element != nullptr && seen.insert(element).second;) {
    if (element->document() == document) candidates.push_back(element);
    NavigationPlace place = builder.PlaceOf(element);
    if (place.scope == nullptr) break;
    const ptrdiff_t index = EntryIndexOf(*place.scope, element);
    const NavigationEntry& entry = place.scope->entries[static_cast<size_t>(index)];
    Element* next = entry.inner != nullptr ? FirstIn(*entry.inner) : nullptr;
    element = next != nullptr ? next : NextAfter(place.scope, index);
  }
  Element* best = nullptr;
  double best_distance = 0;
  for (Element* candidate : candidates) {
    if (candidate == current) continue;
    const FloatRect to = candidate->GetBoundingClientRect();
    if (!(to.width > 0) || !(to.height > 0)) continue;
    // How far the candidate lies beyond the current box's edge in the move's direction (it must
    // lie wholly beyond it), and how far off that line it is across.
    double along = 0;
    double across_gap = 0;
    const bool vertical = focus_type == kFocusTypeUp || focus_type == kFocusTypeDown;
    switch (focus_type) {
      case kFocusTypeUp:
        along = static_cast<double>(from.y) - (to.y + to.height);
        break;
      case kFocusTypeDown:
        along = static_cast<double>(to.y) - (from.y + from.height);
        break;
      case kFocusTypeLeft:
        along = static_cast<double>(from.x) - (to.x + to.width);
        break;
      default:
        along = static_cast<double>(to.x) - (from.x + from.width);
        break;
    }
    if (along < 0) continue;
    if (vertical) {
      across_gap = std::max({0.0, static_cast<double>(to.x) - (from.x + from.width),
                             static_cast<double>(from.x) - (to.x + to.width)});
    } else {
      across_gap = std::max({0.0, static_cast<double>(to.y) - (from.y + from.height),
                             static_cast<double>(from.y) - (to.y + to.height)});
    }
    // Off-line candidates count double, so a near neighbour in line wins over a nearer one
    // diagonally; equal distances keep the sequential order.
    const double distance = along + 2 * across_gap;
    if (best == nullptr || distance < best_distance) {
      best = candidate;
      best_distance = distance;
    }
  }
  if (best == nullptr) return false;
  best->Focus(FocusRequest{/*selection_behavior=*/0, focus_type, nullptr});
  return true;
}

}  // namespace engine
