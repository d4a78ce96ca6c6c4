/*
 * Answers questions about tree positions and passes the text controls' requests to the hooks
 * installed on the calling thread. The position methods work from the anchor, its kind and the
 * offset, and read the live tree on each call, so an answer holds only until the tree changes. The
 * free functions share one thread-local pointer and give null or 0 while it is unset.
 */
#include "engine/html/html_editing_hooks.h"

#include "engine/dom/nodes/node.h"

namespace engine {
namespace editing_hooks {
namespace {

// Not owned: nothing here deletes the hooks, so whoever installs them must keep them alive until
// they are replaced or cleared.
thread_local HtmlEditingHooks* g_hooks = nullptr;

}  // namespace

Node* Position::ContainerNode() const {
  if (anchor == nullptr) return nullptr;
  if (anchor_kind == kBeforeAnchor || anchor_kind == kAfterAnchor) return anchor->parentNode();
  return anchor;
}

int32_t Position::OffsetInContainer() const {
  if (anchor == nullptr) return 0;
  switch (anchor_kind) {
    case kBeforeAnchor:
      return static_cast<int32_t>(anchor->NodeIndex());
    case kAfterAnchor:
      // After the child at index 1 the offset is 2, the index of the child that follows.
      return static_cast<int32_t>(anchor->NodeIndex()) + 1;
    case kAfterChildren: {
      int32_t count = 0;
      for (Node* child = anchor->firstChild(); child != nullptr; child = child->nextSibling())
        ++count;
      return count;
    }
    default:
      return offset;
  }
}

Node* Position::NodeBefore() const {
  if (anchor == nullptr) return nullptr;
  switch (anchor_kind) {
    case kBeforeAnchor:
      return anchor->previousSibling();
    case kAfterAnchor:
      return anchor;
    case kAfterChildren:
      return anchor->lastChild();
    default: {
      // Inside a text node no node lies before the position in it.
      if (anchor->IsTextNode() || offset <= 0) return nullptr;
      Node* child = anchor->firstChild();
      // Offset 2 steps once, from the first child to the second, which lies just before child
      // index 2.
      for (int32_t i = 1; child != nullptr && i < offset; ++i) child = child->nextSibling();
      return child;
    }
  }
}

// Compares how positions are written, not where they lie: InNode(p, 1) and AfterNode of p's first
// child mark the same place yet are unequal.
bool Position::operator==(const Position& other) const {
  if (anchor == nullptr || other.anchor == nullptr) return anchor == other.anchor;
  if (anchor != other.anchor || anchor_kind != other.anchor_kind) return false;
  return anchor_kind != kOffsetInAnchor || offset == other.offset;
}

HtmlEditingHooks* GetHtmlEditingHooks() { return g_hooks; }

HtmlEditingHooks* SetHtmlEditingHooks(HtmlEditingHooks* hooks) {
  HtmlEditingHooks* previous = g_hooks;
  g_hooks = hooks;
  return previous;
}

SelectionOwner* SelectionOwnerOf(Document& document) {
  return g_hooks != nullptr ? g_hooks->SelectionOwnerOf(document) : nullptr;
}

int32_t EditingBehaviorOf(Document& document) {
  return g_hooks != nullptr ? g_hooks->EditingBehavior(document) : 0;
}

SpellCheckController* SpellCheckControllerOf(Document& document) {
  return g_hooks != nullptr ? g_hooks->SpellCheckControllerOf(document) : nullptr;
}

}  // namespace editing_hooks
}  // namespace engine
