// The style agent's edits of sheet texts: whole texts, rule parts and batches of declaration
// texts, each an undoable edit recorded in the node-tree agent's history.

#include <algorithm>
#include <string>

#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/css/cssom/document_style_objects_state.h"
#include "engine/css/cssom/keyframes_rule_wrapper.h"
#include "engine/css/cssom/property_set_declaration.h"
#include "engine/css/cssom/rule_style_declaration.h"
#include "engine/css/cssom/rule_wrapper.h"
#include "engine/css/cssom/style_rule_wrapper.h"
#include "engine/css/properties/property_predicates.h"
#include "engine/css/properties/style_ids.h"
#include "engine/css/properties/style_tables.h"
#include "engine/css/style_engine_state.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/document_lifecycle.h"
#include "engine/dom/nodes/element.h"
#include "engine/frame/in_process_frame.h"
#include "engine/heap/gc_allocation.h"
#include "engine/heap/gc_root_handle.h"
#include "engine/heap/ref_string_utf8.h"
#include "engine/inspector/cascade_agent.h"
#include "engine/inspector/edit_history.h"
#include "engine/inspector/examined_frames.h"
#include "engine/inspector/node_editor.h"
#include "engine/inspector/protocol_messages.h"
#include "engine/inspector/style_computations.h"
#include "engine/inspector/style_edits.h"
#include "engine/inspector/style_source_recorder.h"
#include "engine/inspector/tracked_inline_style.h"
#include "engine/inspector/tracked_style_sheet.h"

namespace engine {
namespace {

// Turns protocol requests that change CSS into undoable StyleEdit objects: line and column ranges
// become text offsets, the edit is performed on a tracked sheet, and only a performed edit goes
// into the history. Entries that take a range check that one was given and hand over to the
// workers above them. OnSheetTextChanged restyles the page after a change and notifies the client
// only while style_edit_nesting_ is zero. A batch of declaration texts is prepared completely
// before its first edit is performed, and is undone backwards on failure. Setting a node's
// property takes another path: it picks the declaration that decides the value, rewrites that
// block as text and applies it as one edit.
constexpr char kEditReason[] = "inspector edit";
constexpr char kNegativeStartLine[] = "The range's start line is negative";
constexpr char kNegativeStartColumn[] = "The range's start column is negative";
constexpr char kNegativeEndLine[] = "The range's end line is negative";
constexpr char kNegativeEndColumn[] = "The range's end column is negative";
constexpr char kPositionOutsideText[] = "The range lies outside the sheet's text";
constexpr char kEndBeforeStart[] = "The range ends before it starts";
constexpr char kRuleWithoutSheet[] = "The edited rule belongs to no tracked style sheet";
constexpr char kNoEdits[] = "No edits were given";
constexpr char kNoStyleSheetWithId[] = "No style sheet has that id";
constexpr char kSheetWithoutText[] = "no text";
constexpr char kNoSuchFrame[] = "No inspected frame has that id";
constexpr char kPseudoElementValue[] = "A pseudo-element's values cannot be set";
constexpr char kUnknownProperty[] = "No property has that name";
constexpr char kNoDeclarationToSet[] = "No declaration of the page can set the property";
constexpr char kDeclarationWithoutText[] = "The declaration that sets the property has no text";
// The pieces a new declaration is written with; an important one keeps its priority.
constexpr char kDeclarationLeadIn[] = " ";
constexpr char kNameValueSeparator[] = ": ";
constexpr char kDeclarationEnd[] = ";";
constexpr char kImportantSuffix[] = " !important";
constexpr char kImportantPriority[] = "important";
constexpr char kFrameWithoutDocument[] = "The frame shows no document";
constexpr char kNoEditingSheet[] = "The frame's document cannot take an editing sheet";

// For messages put together at run time. The bytes are read as UTF-8 with their length given, so
// text taken from another status can be embedded in them.
ResponseStatus ServerErrorText(const std::string& text) {
  RefString message;
  MakeRefStringFromUtf8(&message, text.data(), text.size());
  return ResponseStatus::ServerError(message);
}

}  // namespace

// Maps a protocol range to character offsets in the sheet's text as it stands now, so the result
// is stale once that text changes. The out value is written only on success.
ResponseStatus ConvertEditRange(TrackedSheet* sheet, const CascadeSourceRange& range,
                                SourceOffsetRange* out) {
  // The signs are checked before the casts below, because a start line of -1 would otherwise
  // become 4294967295 as an unsigned number and be reported as a position outside the text.
  if (range.start_line < 0) return ResponseStatus::ServerError(kNegativeStartLine);
  if (range.start_column < 0) return ResponseStatus::ServerError(kNegativeStartColumn);
  if (range.end_line < 0) return ResponseStatus::ServerError(kNegativeEndLine);
  if (range.end_column < 0) return ResponseStatus::ServerError(kNegativeEndColumn);
  const LineEndTable& lines = sheet->LineEnds();
  uint32_t start = 0, end = 0;
  if (!lines.OffsetOfLineColumn(static_cast<uint32_t>(range.start_line),
                                static_cast<uint32_t>(range.start_column), &start) ||
      !lines.OffsetOfLineColumn(static_cast<uint32_t>(range.end_line),
                                static_cast<uint32_t>(range.end_column), &end)) {
    return ResponseStatus::ServerError(kPositionOutsideText);
  }
  // Equal offsets pass: an empty range is a valid position between two characters.
  if (end < start) return ResponseStatus::ServerError(kEndBeforeStart);
  *out = SourceOffsetRange{start, end};
  return ResponseStatus::Success();
}

// Ids of style attributes are found by FindSheetById too, so they are turned away here. That makes
// the downcast below correct, and callers may rely on a real style sheet after success. On failure
// the out pointer is null and the lookup's own status gives way to one common message.
ResponseStatus CascadeAgent::FindStyleSheetById(const RefString& id, TrackedStyleSheet** out) {
  TrackedSheet* sheet = nullptr;
  if (!FindSheetById(id, &sheet).IsSuccess() || sheet == nullptr || sheet->IsElementStyle()) {
    *out = nullptr;
    return ResponseStatus::ServerError(kNoStyleSheetWithId);
  }
  *out = static_cast<TrackedStyleSheet*>(sheet);
  return ResponseStatus::Success();
}

// Call this only after Perform has succeeded, since the history is there to undo changes that
// happened. Without a history the edit stays applied but is not recorded.
void CascadeAgent::RecordEdit(StyleEdit* edit) {
  if (EditHistory* history = node_ids_->EditHistoryForEdits()) history->Append(edit);
}

// Finds the document that a changed sheet styles, through the element for a style attribute and
// through the live sheet otherwise. Either way may end in null; then the restyling is skipped but
// the notification below is still considered.
void CascadeAgent::OnSheetTextChanged(TrackedSheet* sheet) {
  // The page restyles with the edited rules before anything reads its styles again.
  Document* document = nullptr;
  if (sheet->IsElementStyle()) {
    Element* element = static_cast<TrackedInlineStyle*>(sheet)->element();
    document = element != nullptr ? element->document() : nullptr;
  } else if (StyleSheet* live = static_cast<TrackedStyleSheet*>(sheet)->sheet()) {
    document = live->OwnerDocument();
  }
  if (document != nullptr) {
    // The active sheets are brought up to date before the recalculation is requested, so that the
    // recalculation meets the new rules. A document without this state object still gets its
    // recalculation mark.
    if (DocumentStyleObjectsState* state = DocumentStyleObjectsState::Of(*document)) {
      state->UpdateActiveStyleSheets();
    }
    document->MarkForStyleRecalc(kNodeSubtreeStyleChange, kEditReason);
  }
  // A nonzero nesting count holds back only this notification; the restyling above has already
  // been requested. The id is enough for the client, which can then read the text again through
  // ReadSheetText.
  if (style_edit_nesting_ == 0 && IsEnabled() && notifier_) notifier_->SheetChanged(sheet->id());
}

ResponseStatus CascadeAgent::ReadSheetText(const RefString& sheet_id, RefString* out_text) {
  TrackedSheet* sheet = nullptr;
  ResponseStatus status = FindSheetById(sheet_id, &sheet);
  if (!status.IsSuccess()) return status;
  // The returned record is dropped: the call is made for its effect on the tracker, ahead of
  // reading the text.
  if (sheet->IsElementStyle()) static_cast<TrackedInlineStyle*>(sheet)->SourceRecord();
  // A sheet that has no text is answered with an empty string and success, so the reply looks the
  // same as for an empty sheet. ReplaceSheetText treats its own case of nothing to replace as an
  // error instead.
  if (!sheet->GetText(out_text)) MakeRefString(out_text, "");
  return ResponseStatus::Success();
}

// Replaces the whole text of a sheet or of a style attribute, as both kinds are found by id. The
// source map URL is set only for a style sheet that names one; otherwise the caller's optional is
// left as it was.
ResponseStatus CascadeAgent::ReplaceSheetText(const RefString& sheet_id, const RefString& text,
                                              std::optional<RefString>* out_source_map_url) {
  StyleEditNesting nesting(this);
  TrackedSheet* sheet = nullptr;
  ResponseStatus status = FindSheetById(sheet_id, &sheet);
  if (!status.IsSuccess()) return status;
  NonThrowingErrorState errors;
  auto* edit = MakeGarbageCollected<SetSheetTextEdit>(weak_self(), sheet_id, text);
  // Perform has three outcomes here: true means the text was replaced, false with an error means
  // the edit was refused, and false without an error means there was no text to work on. The last
  // has no message of its own, so it gets one below.
  if (edit->Perform(&errors)) {
    RecordEdit(edit);
  } else if (!errors.HadError()) {
    // Nothing to replace: saying so beats a success that changed nothing.
    return ResponseStatus::ServerError(kSheetWithoutText);
  }
  if (errors.HadError()) return StatusFromEditErrorState(errors);
  // Only a style sheet has a map URL, and the cast is valid only after this check.
  if (!sheet->IsElementStyle()) {
    std::optional<RefString> map_url = static_cast<TrackedStyleSheet*>(sheet)->MapUrl();
    if (map_url) *out_source_map_url = *map_url;
  }
  return ResponseStatus::Success();
}

// The common path for selector, keyframe key and media edits: find the sheet, convert the range,
// perform, record, hand over the rule. The kind is cast without a check, so callers must pass one
// of the RulePartKind constants. The rule pointer is written only on success, and callers must not
// read it otherwise.
ResponseStatus CascadeAgent::ApplyRulePartEdit(const RefString& sheet_id,
                                               const CascadeSourceRange& range, int32_t kind,
                                               const RefString& text, RuleWrapper** rule) {
  TrackedStyleSheet* sheet = nullptr;
  ResponseStatus status = FindStyleSheetById(sheet_id, &sheet);
  if (!status.IsSuccess()) return status;
  SourceOffsetRange offsets;
  // The offsets belong to the text before this edit, so the conversion has to come before Perform.
  status = ConvertEditRange(sheet, range, &offsets);
  if (!status.IsSuccess()) return status;
  NonThrowingErrorState errors;
  auto* edit = MakeGarbageCollected<SetRulePartTextEdit>(
      weak_self(), sheet_id, static_cast<RulePartKind>(kind), offsets, text);
  if (!edit->Perform(&errors)) return StatusFromEditErrorState(errors);
  // Recorded only past the failure return above, so a refused edit leaves no entry in the history.
  RecordEdit(edit);
  *rule = edit->TakeResultRule();
  return ResponseStatus::Success();
}

ResponseStatus CascadeAgent::ReplaceRuleSelector(const RefString& sheet_id,
                                                 const CascadeSourceRange& range,
                                                 const RefString& text,
                                                 std::unique_ptr<CascadeSelectorList>* out) {
  StyleEditNesting nesting(this);
  RuleWrapper* rule = nullptr;
  ResponseStatus status = ApplyRulePartEdit(sheet_id, range, kRulePartSelector, text, &rule);
  if (!status.IsSuccess()) return status;
  // The type is tested first because the cast to StyleRuleWrapper below holds only for a style
  // rule; any other type gives a null owner and ends in the error.
  TrackedStyleSheet* owner = rule->type() == kRuleTypeStyle ? TrackedSheetForRule(rule) : nullptr;
  // The edit is already performed and recorded here. This error says that the reply cannot be
  // built, not that the text was left unchanged.
  if (owner == nullptr) return ResponseStatus::ServerError(kRuleWithoutSheet);
  *out = owner->BuildSelectorList(static_cast<StyleRuleWrapper*>(rule));
  return ResponseStatus::Success();
}

// Answers with the key text read back from the live rule after the edit, not with the text the
// client sent, so the client sees the key as the rule now holds it.
ResponseStatus CascadeAgent::ReplaceKeyframeKey(const RefString& sheet_id,
                                                const CascadeSourceRange& range,
                                                const RefString& text,
                                                std::unique_ptr<CascadeTextSpan>* out) {
  StyleEditNesting nesting(this);
  RuleWrapper* rule = nullptr;
  ResponseStatus status = ApplyRulePartEdit(sheet_id, range, kRulePartKeyText, text, &rule);
  if (!status.IsSuccess()) return status;
  StyleSheet* parent = rule->ParentStyleSheet();
  TrackedStyleSheet* owner = parent != nullptr ? TrackSheet(parent) : nullptr;
  if (owner == nullptr) return ResponseStatus::ServerError(kRuleWithoutSheet);
  // The cast rests on the edit's kind: an edit of kRulePartKeyText is expected to hand over a
  // keyframe rule, and no type is tested here.
  auto* keyframe = static_cast<KeyframeRuleWrapper*>(rule);
  auto span = std::make_unique<CascadeTextSpan>();
  span->text = keyframe->KeyText();
  // The range is filled in only when the rule has a source record. Without one the span still
  // carries its text, and its range stays unset.
  if (const RuleSourceRecord* record = owner->RecordForLiveRule(keyframe)) {
    span->range = owner->BuildSourceRange(record->header);
  }
  *out = std::move(span);
  return ResponseStatus::Success();
}

// The media entry is built from the live rule after the edit by the same AddRuleMedia that fills a
// list, so the reply takes the one entry it needs from that list.
ResponseStatus CascadeAgent::ReplaceMediaText(const RefString& sheet_id,
                                              const CascadeSourceRange& range,
                                              const RefString& text,
                                              std::unique_ptr<CascadeMediaEntry>* out) {
  StyleEditNesting nesting(this);
  RuleWrapper* rule = nullptr;
  ResponseStatus status = ApplyRulePartEdit(sheet_id, range, kRulePartMediaText, text, &rule);
  if (!status.IsSuccess()) return status;
  MediaEntryList list;
  AddRuleMedia(rule, &list);
  // This check must precede front(), which is undefined on an empty list. The entry is then moved
  // out, since the list ends with this call.
  if (list.empty()) return ResponseStatus::ServerError(kRuleWithoutSheet);
  *out = std::move(list.front());
  return ResponseStatus::Success();
}

// Builds one edit for each request without performing any. All ranges are therefore converted
// against the texts as they stand before the batch, and a bad id or range in a later request stops
// the batch while the page is still untouched. On failure the out list may already hold edits
// built for earlier requests; the caller must not perform them.
ResponseStatus CascadeAgent::PrepareDeclarationEdits(
    const std::vector<std::unique_ptr<CascadeTextEdit>>& edits, std::vector<StyleEdit*>* out) {
  if (edits.empty()) return ResponseStatus::ServerError(kNoEdits);
  for (size_t i = 0; i < edits.size(); ++i) {
    const CascadeTextEdit& edit = *edits[i];
    TrackedSheet* sheet = nullptr;
    if (!FindSheetById(edit.sheet_id, &sheet).IsSuccess()) {
      // Requests are counted from one in this message: a wrong id in the first of three reads as
      // edit 1 of 3.
      return ServerErrorText("No style sheet has the id of edit " + std::to_string(i + 1) + " of " +
                             std::to_string(edits.size()));
    }
    SourceOffsetRange offsets;
    if (edit.range == nullptr) return ResponseStatus::ServerError(kPositionOutsideText);
    ResponseStatus status = ConvertEditRange(sheet, *edit.range, &offsets);
    if (!status.IsSuccess()) return status;
    // A style attribute is replaced as a whole, so its edit takes no offsets. The request's range
    // must still be present and valid, because it was converted above for both kinds.
    if (sheet->IsElementStyle()) {
      out->push_back(
          MakeGarbageCollected<SetInlineStyleTextEdit>(weak_self(), edit.sheet_id, edit.text));
    } else {
      out->push_back(MakeGarbageCollected<SetRulePartTextEdit>(
          weak_self(), edit.sheet_id, kRulePartStyleText, offsets, edit.text));
    }
  }
  return ResponseStatus::Success();
}

// Performs the batch so that it either succeeds as a whole or is undone. The out list is set only
// when each edit has succeeded, and then holds one entry for each request in the same order.
ResponseStatus CascadeAgent::ReplaceDeclarationTexts(
    std::unique_ptr<std::vector<std::unique_ptr<CascadeTextEdit>>> edits,
    std::unique_ptr<std::vector<std::unique_ptr<CascadeDeclaration>>>* out) {
  StyleEditNesting nesting(this);
  if (edits == nullptr) return ResponseStatus::ServerError(kNoEdits);
  std::vector<StyleEdit*> prepared;
  ResponseStatus status = PrepareDeclarationEdits(*edits, &prepared);
  // Until they enter the history the prepared edits are reachable only from these roots.
  std::vector<GcRootHandle<StyleEdit>> keep(prepared.begin(), prepared.end());
  if (!status.IsSuccess()) return status;
  auto styles = std::make_unique<std::vector<std::unique_ptr<CascadeDeclaration>>>();
  NonThrowingErrorState errors;
  for (size_t k = 0; k < prepared.size(); ++k) {
    if (prepared[k]->Perform(&errors)) {
      // Results are collected in request order, which lets the client match style number k to its
      // request. On a failure the collected styles are dropped with the list.
      styles->push_back(prepared[k]->TakeResultStyle());
      continue;
    }
    // The status is read before the undoing starts, and each undo has an error state of its own,
    // so the client is told the first cause and not a later undo failure.
    ResponseStatus failed = StatusFromEditErrorState(errors);
    bool undone = true;
    std::vector<RefString> touched;
    // Undoes the edits before the failed one, last first, so that each undo meets the text its own
    // edit left behind. With k = 2 it undoes 1 and then 0; with k = 0 the loop does not run. A
    // failed undo does not stop the others.
    for (size_t j = k; j-- > 0;) {
      NonThrowingErrorState undo_errors;
      if (!prepared[j]->Undo(&undo_errors)) undone = false;
      touched.push_back(prepared[j]->sheet_id());
    }
    std::string message =
        "Edit " + std::to_string(k) + " failed: " + RefStringToUtf8(failed.message);
    if (!undone) {
      // The page keeps part of the batch: the client must read the touched sheets again.
      message += " (the batch stays partly applied)";
      // These notifications go straight to the notifier, past the nesting test in
      // OnSheetTextChanged, because the error reply carries no new texts. A sheet touched by two
      // edits is announced twice.
      if (IsEnabled() && notifier_) {
        for (const RefString& id : touched) notifier_->SheetChanged(id);
      }
    }
    return ServerErrorText(message);
  }
  // Recording waits until the whole batch has succeeded, so a batch that failed leaves nothing in
  // the history. Each edit is appended separately, in the order performed.
  for (StyleEdit* edit : prepared) RecordEdit(edit);
  *out = std::move(styles);
  return ResponseStatus::Success();
}

// The sheet comes from the style engine but its id from tracked_, so it has to be tracked before
// it can be answered. Each thing that can be missing on the way, frame, document or style engine,
// ends in an error before a sheet is asked for.
ResponseStatus CascadeAgent::CreateAgentSheet(const RefString& frame_id, RefString* out_sheet_id) {
  InProcessFrame* frame =
      frames_ != nullptr ? ParseProtocolIdentifier(*frames_, frame_id) : nullptr;
  if (frame == nullptr) return ResponseStatus::ServerError(kNoSuchFrame);
  Document* document = frame->document();
  if (document == nullptr) return ResponseStatus::ServerError(kFrameWithoutDocument);
  // Either class flag is enough: the document must be HTML or SVG. The style engine is tested here
  // as well because it is dereferenced next.
  if ((document->class_flags() & (kDocumentClassHtml | kDocumentClassSvg)) == 0 ||
      document->style_engine() == nullptr) {
    return ResponseStatus::ServerError(kNoEditingSheet);
  }
  StyleSheet* sheet = document->style_engine()->EnsureInspectorSheet();
  FlushPendingDocuments();
  // A null sheet is never looked up; it is treated as not found, and after the refresh below it
  // ends in the error.
  auto tracked = sheet != nullptr ? tracked_.find(sheet) : tracked_.end();
  if (tracked == tracked_.end()) {
    // Not yet among the document's announced sheets: read them again.
    RefreshDocumentSheets(document);
    tracked = sheet != nullptr ? tracked_.find(sheet) : tracked_.end();
    if (tracked == tracked_.end()) return ResponseStatus::ServerError(kNoEditingSheet);
  }
  *out_sheet_id = tracked->second->id();
  RefreshDocumentSheets(document);
  return ResponseStatus::Success();
}

// Adds a rule at the given location and answers with a record of the rule as the sheet now holds
// it. Style attributes are refused by FindStyleSheetById, since they hold no rules.
ResponseStatus CascadeAgent::InsertRuleText(const RefString& sheet_id, const RefString& rule_text,
                                            const CascadeSourceRange& location,
                                            std::unique_ptr<CascadeRule>* out_rule) {
  StyleEditNesting nesting(this);
  TrackedStyleSheet* sheet = nullptr;
  ResponseStatus status = FindStyleSheetById(sheet_id, &sheet);
  if (!status.IsSuccess()) return status;
  SourceOffsetRange offsets;
  status = ConvertEditRange(sheet, location, &offsets);
  if (!status.IsSuccess()) return status;
  NonThrowingErrorState errors;
  auto* edit = MakeGarbageCollected<AddRuleEdit>(weak_self(), sheet_id, rule_text, offsets);
  if (!edit->Perform(&errors)) return StatusFromEditErrorState(errors);
  RecordEdit(edit);
  RuleWrapper* rule = edit->TakeAddedRule();
  // The record needs a style rule that sits in a sheet: the type makes the cast below valid, and
  // the parent sheet is passed on with the rule.
  if (rule == nullptr || rule->type() != kRuleTypeStyle || rule->ParentStyleSheet() == nullptr) {
    return ResponseStatus::ServerError(kRuleWithoutSheet);
  }
  *out_rule = MakeRuleRecord(rule->ParentStyleSheet(), static_cast<StyleRuleWrapper*>(rule));
  return ResponseStatus::Success();
}

// Replaces one block of declarations and records the edit. For a style attribute the range is not
// used, because the whole attribute is replaced; for a rule it must cover the text between the
// braces. The out style is null on failure, and may also be null on success when the inline
// style's element is gone.
ResponseStatus CascadeAgent::ApplyDeclarationText(TrackedSheet* sheet, SourceOffsetRange range,
                                                  const RefString& text,
                                                  PropertySetDeclaration** out_style) {
  *out_style = nullptr;
  NonThrowingErrorState errors;
  if (sheet->IsElementStyle()) {
    auto* edit = MakeGarbageCollected<SetInlineStyleTextEdit>(weak_self(), sheet->id(), text);
    if (!edit->Perform(&errors)) return StatusFromEditErrorState(errors);
    RecordEdit(edit);
    Element* element = static_cast<TrackedInlineStyle*>(sheet)->element();
    if (element != nullptr) {
      *out_style = static_cast<PropertySetDeclaration*>(element->InlineStyleDeclarationObject());
    }
    return ResponseStatus::Success();
  }
  auto* edit = MakeGarbageCollected<SetRulePartTextEdit>(weak_self(), sheet->id(),
                                                         kRulePartStyleText, range, text);
  if (!edit->Perform(&errors)) return StatusFromEditErrorState(errors);
  RecordEdit(edit);
  // Style rules and keyframe rules are the two kinds whose declarations are handed out here. Their
  // wrappers are different classes, so each needs its own type test before the cast.
  RuleWrapper* rule = edit->TakeResultRule();
  if (rule != nullptr && rule->type() == kRuleTypeStyle) {
    *out_style = static_cast<StyleRuleWrapper*>(rule)->Style();
    return ResponseStatus::Success();
  }
  if (rule != nullptr && rule->type() == kRuleTypeKeyframe) {
    *out_style = static_cast<KeyframeRuleWrapper*>(rule)->Style();
    return ResponseStatus::Success();
  }
  return StatusFromEditErrorState(errors);
}

// Expects a list that is not empty, strongest declaration first, as CollectApplicableDeclarations
// builds it. The first important setting wins, otherwise the first setting. With color red in the
// first, blue important in the second and green important in the third, the second is returned;
// without the priorities it would be the first.
PropertySetDeclaration* PickEffectiveDeclaration(
    int32_t property, const std::vector<PropertySetDeclaration*>& declarations) {
  const RefString& name = PropertyNameString(property);
  PropertySetDeclaration* first_setting = nullptr;
  for (PropertySetDeclaration* declaration : declarations) {
    // An empty value means that this declaration does not set the property, so it cannot decide
    // the value.
    if (declaration->GetPropertyValue(name).IsEmpty()) continue;
    if (declaration->GetPropertyPriority(name).EqualsCString(kImportantPriority)) {
      return declaration;
    }
    if (first_setting == nullptr) first_setting = declaration;
  }
  // When nothing sets the property yet, the strongest declaration is chosen to receive it, so that
  // the added value is not overridden by the others in the list. front() is why the list must not
  // be empty.
  return first_setting != nullptr ? first_setting : declarations.front();
}

// Lists the declarations that apply to the element from strongest to weakest: the style attribute
// first, then the matched rules read from the end. PickEffectiveDeclaration depends on this order.
std::vector<PropertySetDeclaration*> CascadeAgent::CollectApplicableDeclarations(Element* element) {
  std::vector<PropertySetDeclaration*> out;
  const int32_t pseudo_kind = element->PseudoElementKind();
  // Rules for a pseudo-element are matched against its parent together with the pseudo kind. A
  // pseudo-element without a parent gets an empty list.
  Element* subject = pseudo_kind == 0 ? element : element->parentElement();
  if (subject == nullptr) return out;
  // A style attribute counts only if the element already has inline style. An element with none
  // and with no matching page rule therefore yields an empty list, and no attribute is created for
  // it.
  if (pseudo_kind == 0 && subject->InlineStyle() != nullptr) {
    out.push_back(static_cast<PropertySetDeclaration*>(subject->InlineStyleDeclarationObject()));
  }
  std::vector<std::pair<StyleSheet*, StyleRuleWrapper*>> rules =
      MatchedRulesFor(subject, pseudo_kind);
  for (auto it = rules.rbegin(); it != rules.rend(); ++it) {
    StyleSheet* sheet = it->second->ParentStyleSheet();
    // Sheets that no node owns are passed over, so their rules are never chosen for rewriting.
    if (sheet == nullptr || sheet->owner_node() == nullptr) continue;
    out.push_back(it->second->Style());
  }
  return out;
}

// Makes a value take effect by editing the text that decides it: collect the applicable
// declarations, pick the deciding one, find its source record, rewrite its block and apply that as
// one undoable edit. All checks come before the edit, so an error from them leaves the page
// unchanged.
ResponseStatus CascadeAgent::OverrideEffectiveValue(int32_t node_id, const RefString& name,
                                                    const RefString& value) {
  Node* node = node_ids_->NodeForId(node_id);
  if (node == nullptr) return ResponseStatus::ServerError(kNoNodeWithIdMessage);
  if (!node->IsElementNode()) return ResponseStatus::ServerError(kNotAnElementMessage);
  auto* element = static_cast<Element*>(node);
  if (element->PseudoElementKind() != 0) return ResponseStatus::ServerError(kPseudoElementValue);
  const std::string name_text = RefStringToUtf8(name);
  // Clearing the alias bit makes an alias and the property it stands for give the same id, so the
  // lookups below use one name. An unknown name gives 0.
  const int32_t property =
      StylePropertyIdFromName(name_text.data(), static_cast<uint32_t>(name_text.size())) &
      ~kPropertyIdAliasBit;
  if (property == 0) return ResponseStatus::ServerError(kUnknownProperty);
  Document* document = element->document();
  if (document == nullptr || !IsActiveLifecycleState(document->lifecycle_state())) {
    return ResponseStatus::ServerError(kDocumentNotActiveMessage);
  }
  std::vector<PropertySetDeclaration*> declarations = CollectApplicableDeclarations(element);
  if (declarations.empty()) return ResponseStatus::ServerError(kNoDeclarationToSet);
  PropertySetDeclaration* chosen = PickEffectiveDeclaration(property, declarations);
  if (chosen == nullptr) return ResponseStatus::ServerError(kNoDeclarationToSet);

  // The chosen declaration's text: its rule's record in its sheet, or the style attribute's.
  TrackedSheet* tracked = nullptr;
  const RuleSourceRecord* record = nullptr;
  // A declaration with a parent rule has its text in that rule's sheet; one without a parent rule
  // is taken to be the element's style attribute.
  if (WrappableObject* parent = chosen->ParentRuleObject()) {
    auto* rule = static_cast<RuleWrapper*>(parent);
    if (rule->ParentStyleSheet() != nullptr) {
      TrackedStyleSheet* sheet = TrackSheet(rule->ParentStyleSheet());
      tracked = sheet;
      record = sheet->RecordForLiveRule(rule);
    }
  } else if (TrackedInlineStyle* style = InlineStyleTrackerFor(element)) {
    tracked = style;
    record = style->SourceRecord();
  }
  // Both are needed: the tracker supplies the text and the record says where the block and its
  // entries lie in it.
  if (tracked == nullptr || record == nullptr) {
    return ResponseStatus::ServerError(kDeclarationWithoutText);
  }

  // The declaration that sets it in the text: the last one, unless an important one comes first
  // when reading backwards; a commented-out one is never rewritten.
  RefString shorthand;
  // Outside these ids the shorthand stays null and only the property's own name can match. Where a
  // property has several shorthands, only the first one listed is considered.
  if (property >= 3 && property <= 406) {
    ShorthandsOfLonghand shorthands = MatchingShorthandsForLonghand(property);
    if (shorthands.count > 0) shorthand = PropertyNameString(shorthands.shorthands[0]);
  }
  const RefString& longhand = PropertyNameString(property);
  const PropertySourceRecord* found = nullptr;
  // In a block with color: red !important; color: blue, blue is noted first and then red replaces
  // it, since the important one decides. Without the priority blue would stay, as the later
  // declaration wins.
  for (auto it = record->properties.rbegin(); it != record->properties.rend(); ++it) {
    if (it->disabled) continue;
    if (!(it->name == longhand) && (shorthand.IsNull() || !(it->name == shorthand))) continue;
    if (found == nullptr) found = &*it;
    if (it->important) {
      found = &*it;
      break;
    }
  }

  RefString text;
  if (!tracked->GetText(&text)) MakeRefString(&text, "");
  const SourceOffsetRange body = record->body;
  // Clamps the recorded block to the text, end first and then start against that end, so the slice
  // can never run backwards. With a text of 40 characters a block of 10 to 50 becomes 10 to 40,
  // and one of 45 to 50 becomes the empty 40 to 40.
  const uint32_t body_end = std::min(body.end, text.Length());
  const uint32_t body_start = std::min(body.start, body_end);
  std::string block = RefStringToUtf8(SliceText(text, body_start, body_end));
  const std::string value_text = RefStringToUtf8(value);
  // Nothing in the block sets the property, so it is appended. The block color: red with width 5px
  // becomes color: red; width: 5px; because the missing semicolon is put in front. An empty block
  // gets none, as there is no declaration to end.
  if (found == nullptr) {
    std::string added = std::string(kDeclarationLeadIn) + RefStringToUtf8(longhand) +
                        kNameValueSeparator + value_text + kDeclarationEnd;
    size_t last = block.find_last_not_of(" \t\n\r\f");
    if (last != std::string::npos && block[last] != ';') added = kDeclarationEnd + added;
    block += added;
  } else {
    std::string new_value = value_text;
    // When the text sets the property through its shorthand, the shorthand stays and gets a new
    // value with the one longhand changed. Writing the bare value there would reset the other
    // longhands too.
    if (!shorthand.IsNull() && found->name == shorthand) {
      new_value = RefStringToUtf8(
          ComputeShorthandValueAfterChange(*document, shorthand, found->value, longhand, value));
    }
    std::string replacement = RefStringToUtf8(found->name) + kNameValueSeparator + new_value +
                              (found->important ? kImportantSuffix : "") + kDeclarationEnd;
    // The entry's place in the block, counted in the text's own characters.
    const uint32_t from = std::max(found->range.start, body_start);
    // Keeps the end between the entry's start and the block's end. A last declaration width: 1px
    // followed by a line break is then replaced by width: 2px; with the line break kept after it.
    uint32_t to = std::min(std::max(found->range.end, from), body_end);
    // The white space a last declaration's range takes in before the block's end stays.
    auto is_space = [](char16_t c) {
      return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
    };
    while (to > from && is_space(text[to - 1])) --to;
    // The offsets count characters of the text while block holds UTF-8 bytes, so both sides are
    // cut from the text and only then converted. One é is a single character but two bytes, and
    // cutting the bytes would land in the wrong place.
    const std::string before = RefStringToUtf8(SliceText(text, body_start, from));
    const std::string after = RefStringToUtf8(SliceText(text, to, body_end));
    block = before + replacement + after;
  }
  RefString block_text;
  MakeRefStringFromUtf8(&block_text, block.data(), block.size());
  PropertySetDeclaration* applied = nullptr;
  // The whole block is replaced and not just the one declaration, since the edits work on whole
  // style texts. The resulting style is not needed here.
  return ApplyDeclarationText(tracked, SourceOffsetRange{body_start, body_end}, block_text,
                              &applied);
}

// The protocol's entries.

ResponseStatus CascadeAgent::SetNodePropertyValue(int32_t node_id, const RefString& property_name,
                                                  const RefString& value) {
  return OverrideEffectiveValue(node_id, property_name, value);
}

ResponseStatus CascadeAgent::ListSheetClassNames(
    const RefString& sheet_id, std::unique_ptr<std::vector<RefString>>* out_class_names) {
  TrackedStyleSheet* sheet = nullptr;
  ResponseStatus status = FindStyleSheetById(sheet_id, &sheet);
  // An id that belongs to a style attribute ends here too, as it has no selectors to collect from.
  if (!status.IsSuccess()) return status;
  *out_class_names = sheet->CollectSelectorClassNames();
  return ResponseStatus::Success();
}

ResponseStatus CascadeAgent::GetFrameEditingSheet(const RefString& frame_id,
                                                  RefString* out_sheet_id) {
  return CreateAgentSheet(frame_id, out_sheet_id);
}

ResponseStatus CascadeAgent::InsertRule(const RefString& sheet_id, const RefString& rule_text,
                                        std::unique_ptr<CascadeSourceRange> location,
                                        std::unique_ptr<CascadeRule>* out_rule) {
  // The range may be absent from the request, so it is checked before it is dereferenced. This
  // entry owns it for the length of the call, which is why the worker can take it by reference.
  if (location == nullptr) return ResponseStatus::ServerError(kPositionOutsideText);
  return InsertRuleText(sheet_id, rule_text, *location, out_rule);
}

ResponseStatus CascadeAgent::EditRuleSelectors(
    const RefString& sheet_id, std::unique_ptr<CascadeSourceRange> range,
    const RefString& selector_text, std::unique_ptr<CascadeSelectorList>* out_selector_list) {
  if (range == nullptr) return ResponseStatus::ServerError(kPositionOutsideText);
  return ReplaceRuleSelector(sheet_id, *range, selector_text, out_selector_list);
}

ResponseStatus CascadeAgent::EditKeyframeKey(const RefString& sheet_id,
                                             std::unique_ptr<CascadeSourceRange> range,
                                             const RefString& key_text,
                                             std::unique_ptr<CascadeTextSpan>* out_key_text) {
  if (range == nullptr) return ResponseStatus::ServerError(kPositionOutsideText);
  return ReplaceKeyframeKey(sheet_id, *range, key_text, out_key_text);
}

ResponseStatus CascadeAgent::EditDeclarationTexts(
    std::unique_ptr<std::vector<std::unique_ptr<CascadeTextEdit>>> edits,
    std::unique_ptr<std::vector<std::unique_ptr<CascadeDeclaration>>>* out_declarations) {
  // No check for absent edits is needed here, because ReplaceDeclarationTexts tests the pointer
  // itself before using it.
  return ReplaceDeclarationTexts(std::move(edits), out_declarations);
}

ResponseStatus CascadeAgent::EditMediaText(const RefString& sheet_id,
                                           std::unique_ptr<CascadeSourceRange> range,
                                           const RefString& text,
                                           std::unique_ptr<CascadeMediaEntry>* out_media) {
  // An absent range gets the same message as one that lies beyond the text.
  if (range == nullptr) return ResponseStatus::ServerError(kPositionOutsideText);
  return ReplaceMediaText(sheet_id, *range, text, out_media);
}

}  // namespace engine
