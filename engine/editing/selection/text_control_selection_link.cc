/*
 * Lets text controls set and read a frame's selection through records of their own, by translating
 * positions and endpoints between the controls' form and the owner's. A call enters through the
 * hooks object, which looks up the document's frame and hands out the link kept in that frame's
 * selection owner. The link keeps no selection state itself, so each answer is read from the owner
 * at the time of the call. Some calls read the stored endpoints and others the displayed
 * selection, and those of the second kind first check that the owner has a document. The hooks
 * must be installed before controls can reach any of this.
 */
#include "engine/editing/selection/text_control_selection_link.h"

#include "engine/dom/nodes/document.h"
#include "engine/editing/selection/selection_owner.h"
#include "engine/frame/in_process_frame.h"

namespace engine {

// BeforeChildren has no case of its own on the way back, so it is written as offset 0. A round
// trip therefore returns whatever Position::Make gives for offset 0, not necessarily the same
// anchor kind.
editing_hooks::Position ToControlPosition(const Position& position) {
  Node* anchor = position.AnchorNode();
  if (anchor == nullptr) return editing_hooks::Position();
  switch (position.Kind()) {
    case AnchorKind::Offset:
      return editing_hooks::Position::InNode(anchor, position.StoredOffset());
    case AnchorKind::Before:
      return editing_hooks::Position::BeforeNode(anchor);
    case AnchorKind::After:
      return editing_hooks::Position::AfterNode(anchor);
    case AnchorKind::BeforeChildren:
      return editing_hooks::Position::InNode(anchor, 0);
    case AnchorKind::AfterChildren:
      return editing_hooks::Position::AfterChildrenOf(anchor);
  }
  // Reached only by a kind outside the five cases above; the answer is then the null position, as
  // for a missing anchor.
  return editing_hooks::Position();
}

// Inverse of ToControlPosition. Kinds without a case of their own are read as offsets: offset 4
// stays 4, while -1 becomes 0.
Position FromControlPosition(const editing_hooks::Position& position) {
  if (position.anchor == nullptr) return Position();
  switch (position.anchor_kind) {
    case editing_hooks::kBeforeAnchor:
      return Position(position.anchor, AnchorKind::Before);
    case editing_hooks::kAfterAnchor:
      return Position(position.anchor, AnchorKind::After);
    case editing_hooks::kAfterChildren:
      return Position(position.anchor, AnchorKind::AfterChildren);
    default:
      // A control's offset counts characters of a text node or children of a container, as an
      // offset position does; a negative one names the start.
      return Position::Make(position.anchor, position.offset < 0 ? 0 : position.offset);
  }
}

bool TextControlSelectionLink::SetSelectionIfChanged(
    const editing_hooks::SelectionRecord& selection, uint32_t options) {
  SelectionEndpoints endpoints;
  endpoints.base = FromControlPosition(selection.base);
  endpoints.extent = FromControlPosition(selection.extent);
  // Only the upstream value maps to 0; every other affinity value is stored as 1.
  endpoints.affinity = selection.affinity == editing_hooks::kAffinityUpstream ? 0 : 1;
  endpoints.directional = selection.directional ? 1 : 0;
  // The result is the owner's own answer, and `options` reaches it unchanged.
  return owner_->SetSelectionIfChanged(endpoints, options, kCharacterGranularity);
}

void TextControlSelectionLink::DidChangeSelection(uint32_t options) {
  owner_->DidChangeSelection(options, 0);
}

int32_t TextControlSelectionLink::Granularity() { return owner_->granularity(); }

int32_t TextControlSelectionLink::SelectionType() {
  // Checked first, so that the displayed selection is not asked for when the owner has no
  // document.
  if (owner_->document() == nullptr) return editing_hooks::kNoSelection;
  return owner_->DisplaySelectionWithoutUpdate().kind();
}

bool TextControlSelectionLink::IsDirectional() { return owner_->endpoints().directional != 0; }

editing_hooks::Position TextControlSelectionLink::Base() {
  return ToControlPosition(owner_->endpoints().base);
}

// Start and End order the stored endpoints, whichever way the selection was made: with base at
// offset 5 and extent at offset 2 of one text node, Start gives 2 and End gives 5, while Base
// still gives 5.
editing_hooks::Position TextControlSelectionLink::Start() {
  return ToControlPosition(owner_->endpoints().Start());
}

editing_hooks::Position TextControlSelectionLink::End() {
  return ToControlPosition(owner_->endpoints().End());
}

void TextControlSelectionLink::Refresh() {
  // The returned selection is dropped on purpose; the call is made for the recomputation it causes
  // in the owner.
  if (owner_->document() != nullptr) owner_->DisplaySelectionWithoutUpdate();
}

// Taken from the displayed selection, not from the stored endpoints, so it can differ from
// Start().
editing_hooks::Position TextControlSelectionLink::VisibleStart() {
  if (owner_->document() == nullptr) return editing_hooks::Position();
  return ToControlPosition(owner_->DisplaySelectionWithoutUpdate().start());
}

bool TextControlSelectionLink::ContainsPoint(IntPoint contents_point) {
  return owner_->Contains(contents_point);
}

editing_hooks::Position TextControlSelectionLink::VisibleEnd() {
  if (owner_->document() == nullptr) return editing_hooks::Position();
  return ToControlPosition(owner_->DisplaySelectionWithoutUpdate().end());
}

namespace {

// Null until the setter is called. It is a plain global without a lock, which relies on
// main-thread use.
SpellCheckControllerLookup g_spell_check_controller_lookup = nullptr;

class TextControlSelectionHooks final : public editing_hooks::HtmlEditingHooks {
 public:
  editing_hooks::SpellCheckController* SpellCheckControllerOf(Document& document) override {
    return g_spell_check_controller_lookup != nullptr ? g_spell_check_controller_lookup(document)
                                                      : nullptr;
  }
  editing_hooks::SelectionOwner* SelectionOwnerOf(Document& document) override {
    InProcessFrame* frame = document.frame();
    SelectionOwner* owner = frame != nullptr ? SelectionOwner::Of(*frame) : nullptr;
    // A document its frame no longer shows (or does not show yet) keeps its controls' own
    // selections.
    if (owner == nullptr || owner->document() != &document) return nullptr;
    // The link belongs to the owner, so the caller gets a borrowed pointer that must not outlive
    // the owner.
    return &owner->text_control_link();
  }
  // The settings carry no editing behaviour but the default one (kind 0: selections are not
  // made directional), the behaviour of the platform this runtime targets.
  int32_t EditingBehavior(Document&) override { return 0; }
};

// A single static object serves all documents; its address also tells the uninstall function
// whether these hooks are the ones in place.
TextControlSelectionHooks g_text_control_selection_hooks;

}  // namespace

void SetTextControlSpellCheckControllerLookup(SpellCheckControllerLookup lookup) {
  g_spell_check_controller_lookup = lookup;
}

void InstallTextControlSelectionHooks() {
  editing_hooks::SetHtmlEditingHooks(&g_text_control_selection_hooks);
}

void UninstallTextControlSelectionHooks() {
  // Hooks that something else has installed since are left alone. The spell checker lookup is not
  // reset here.
  if (editing_hooks::GetHtmlEditingHooks() == &g_text_control_selection_hooks)
    editing_hooks::SetHtmlEditingHooks(nullptr);
}

}  // namespace engine
