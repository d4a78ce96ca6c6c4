/*
 * Picks the stretches of editable text that need checking, sends them out and turns the answers
 * into spelling and grammar markers. The triggers for focus, edits, caret moves and blur settle on
 * a range; CheckParagraphsOfSelection tests and widens it, RequestCheckingOfParagraph passes it to
 * the request target, and the answer comes back through MarkResults, which discards it if the text
 * has changed. While the idle-time flag is on, these triggers do no checking of their own. The
 * search for the next misspelling instead asks the checker directly, word by word. Clients,
 * checkers and hooks are process-wide and have no effect until installed.
 */
#include "engine/editing/spellcheck/spell_checker.h"

#include <unicode/ubrk.h>

#include <iterator>
#include <string>
#include <unordered_map>

#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/node.h"
#include "engine/dom/nodes/node_extra_data.h"
#include "engine/dom/nodes/tree_traversal.h"
#include "engine/dom/rendering/editing_node_predicates.h"
#include "engine/editing/boundaries/caret_places.h"
#include "engine/editing/boundaries/paragraph_boundaries.h"
#include "engine/editing/boundaries/sentence_boundaries.h"
#include "engine/editing/boundaries/text_boundary_search.h"
#include "engine/editing/boundaries/word_boundaries.h"
#include "engine/editing/edits/compound_edit.h"
#include "engine/editing/edits/typing_edit.h"
#include "engine/editing/iterators/caret_candidates.h"
#include "engine/editing/iterators/character_walker.h"
#include "engine/editing/iterators/display_position.h"
#include "engine/editing/iterators/range_normalization.h"
#include "engine/editing/iterators/range_text_walker.h"
#include "engine/editing/markers/document_markers.h"
#include "engine/editing/positions/boundary_crossing.h"
#include "engine/editing/positions/editing_node_offsets.h"
#include "engine/editing/positions/editing_roots.h"
#include "engine/editing/positions/element_kinds.h"
#include "engine/editing/positions/position_comparison.h"
#include "engine/editing/selection/selection_endpoints.h"
#include "engine/editing/selection/selection_owner.h"
#include "engine/frame/in_process_frame.h"
#include "engine/heap/gc_collection.h"
#include "engine/html/events/input_event.h"
#include "engine/html/forms/text_control_element.h"

namespace engine {
namespace {

// While this is set, the immediate triggers below return early and RespondToChangedSelection just
// calls the idle hook.
bool g_idle_time_checking = false;

// These three stay null until installed. Without the lookup SpellChecker::Of answers null, without
// the edit hooks a replacement stops after selecting the word, and without the idle hook a
// selection change does nothing in idle mode.
SpellCheckerLookup g_lookup = nullptr;
SpellCheckEditHooks* g_edit_hooks = nullptr;
IdleInvocationHook g_idle_invocation = nullptr;

// Allocated once and not freed, so no destructor runs at process exit. Keys and values are plain
// pointers that the map does not own; an entry stays until it is erased through the install or
// uninstall functions.
std::unordered_map<const Page*, SpellCheckClient*>& PageClients() {
  static auto* clients = new std::unordered_map<const Page*, SpellCheckClient*>();
  return *clients;
}

std::unordered_map<const InProcessFrame*, TextChecker*>& FrameCheckers() {
  static auto* checkers = new std::unordered_map<const InProcessFrame*, TextChecker*>();
  return *checkers;
}

// MarkResults compares text read with these flags to the text the queue read with
// kCheckingRequestTextFlags. If the two settings produced different text for the same range, its
// answer would be discarded.
RangeTextWalkerFlags CheckingFlags() { return RangeTextWalkerFlags(kSpellCheckTextFlags); }

// At a soft line wrap one position has two places on screen; downstream affinity chooses the start
// of the later line.
DisplayPosition Downstream(const Position& position) {
  return MakeDisplayPosition(PositionWithAffinity{position, Affinity::kDownstream});
}

DisplaySelection SelectionOfRange(const PositionRange& range) {
  SelectionEndpoints endpoints;
  endpoints.base = range.start;
  endpoints.extent = range.end;
  return DisplaySelection::FromEndpoints(endpoints);
}

const InternedString& InputTag() {
  static const InternedString& tag = PermanentTagName("input");
  return tag;
}

// The input type whose content is never checked: what it holds is secret.
bool IsNeverCheckedInput(const Element* element) {
  // The tag test has to come before the cast below. A null element is answered with false, so
  // callers can pass on what InputElementAround returns without a test of their own.
  if (element == nullptr || !element->HasHtmlTagName(InputTag())) return false;
  static const InternedString& password = PermanentTagName("password");
  return static_cast<const TextControlElement*>(element)->FormControlType() == password;
}

// Null also for a place inside a text control that is not an input, such as a textarea, so callers
// treat such places like ordinary editable text.
Element* InputElementAround(const Node* node) {
  TextControlElement* host = TextControlHostOf(node);
  if (host != nullptr && host->HasHtmlTagName(InputTag())) return host;
  return nullptr;
}

// The caret, word and paragraph searches below depend on current layout.
// CheckParagraphsOfSelection and WordRangeAround do not update it themselves, so a new caller of
// either has to do so first, as the present ones do.
void UpdateStyleAndLayout(InProcessFrame* frame) {
  if (frame == nullptr) return;
  if (Document* document = frame->document()) {
    document->RunStyleUpdateForPendingSheets();
    document->RunStyleAndLayoutUpdate();
  }
}

// One code unit in gives one code unit out, so an offset in the copy is also an offset in the
// text.
std::u16string ToUtf16(const RefString& text) {
  std::u16string out(text.Length(), u'\0');
  for (uint32_t i = 0; i < text.Length(); ++i) out[i] = text[i];
  return out;
}

// The ASCII apostrophe, the Hebrew gershayim and the right single quotation mark.
bool IsApostrophe(char16_t c) { return c == u'\'' || c == u'\u05F4' || c == u'\u2019'; }

// A finding's span [location, location + length) inside a text of `limit` characters, from
// `base`; false when it is negative, runs past the text or would overflow.
bool SpanInside(int64_t base, int32_t location, int32_t length, int64_t limit, int64_t* start,
                int64_t* end) {
  // The sums are made in 64 bits, so two large 32-bit values cannot wrap. With base 10 and limit
  // 20, location 5 and length 5 give 15 to 20 and pass, as the end is exclusive; length 6 ends at
  // 21 and is refused.
  if (location < 0 || length < 0) return false;
  *start = base + location;
  *end = *start + length;
  return *start >= 0 && *end <= limit;
}

}  // namespace

// Spelling services. ------------------------------------------------------------------------------

EmptySpellCheckClient* EmptySpellCheckClient::Get() {
  static EmptySpellCheckClient* client = new EmptySpellCheckClient();
  return client;
}

void InstallSpellCheckClient(Page* page, SpellCheckClient* client) {
  if (client == nullptr) {
    PageClients().erase(page);
  } else {
    PageClients()[page] = client;
  }
}

// Falls back to the empty client for a null page or one without an entry, which is why callers use
// the answer without a null test.
SpellCheckClient* SpellCheckClientOf(Page* page) {
  auto found = PageClients().find(page);
  if (page == nullptr || found == PageClients().end()) return EmptySpellCheckClient::Get();
  return found->second;
}

void InstallTextChecker(InProcessFrame* frame, TextChecker* checker) {
  if (checker == nullptr) {
    FrameCheckers().erase(frame);
  } else {
    FrameCheckers()[frame] = checker;
  }
}

// Unlike the client lookup this can answer null, so callers have to cope with a frame that has no
// checker.
TextChecker* TextCheckerOf(InProcessFrame* frame) {
  auto found = FrameCheckers().find(frame);
  return found == FrameCheckers().end() ? nullptr : found->second;
}

// One service may be installed under several pages or frames, so both maps are searched to the
// end. A null argument matches nothing in its map. Erasing invalidates the iterator, so the walk
// goes on from the one erase returns.
void UninstallSpellingEverywhere(const SpellCheckClient* client, const TextChecker* checker) {
  for (auto it = PageClients().begin(); it != PageClients().end();) {
    it = client != nullptr && it->second == client ? PageClients().erase(it) : std::next(it);
  }
  for (auto it = FrameCheckers().begin(); it != FrameCheckers().end();) {
    it = checker != nullptr && it->second == checker ? FrameCheckers().erase(it) : std::next(it);
  }
}

bool IdleTimeSpellCheckingFlag::IsEnabled() { return g_idle_time_checking; }
void IdleTimeSpellCheckingFlag::SetEnabled(bool enabled) { g_idle_time_checking = enabled; }

void SetSpellCheckerLookup(SpellCheckerLookup lookup) { g_lookup = lookup; }
void SetSpellCheckEditHooks(SpellCheckEditHooks* hooks) { g_edit_hooks = hooks; }
void SetIdleInvocationHook(IdleInvocationHook hook) { g_idle_invocation = hook; }

// The checker. ------------------------------------------------------------------------------------

SpellChecker* SpellChecker::Create(InProcessFrame* frame) {
  return MakeGarbageCollected<SpellChecker>(frame);
}

SpellChecker::SpellChecker(InProcessFrame* frame) : frame_(frame) {}

SpellChecker* SpellChecker::Of(InProcessFrame& frame) {
  return g_lookup != nullptr ? g_lookup(frame) : nullptr;
}

// Traces the frame but neither the request target nor the idle scheduler; those have to be kept
// alive by another holder, such as the caller of AttachIdleSpellCheckScheduler.
void SpellChecker::Trace(runtime_base::GcTracer* tracer) const { tracer->TraceMember(frame_); }

SpellCheckClient* SpellChecker::Client() const {
  return SpellCheckClientOf(frame_ != nullptr ? frame_->page() : nullptr);
}

TextChecker* SpellChecker::GetTextChecker() const { return TextCheckerOf(frame_); }

// The client's general switch. Whether a particular place may be checked is a separate question,
// answered by IsSpellCheckingEnabledFor and IsSpellCheckingEnabledAt.
bool SpellChecker::IsSpellCheckingEnabled() const { return Client()->IsEnabled(); }

// Walks the whole frame tree from the top with an explicit stack, not just this checker's frame,
// because the switch belongs to the client and not to one frame.
void SpellChecker::ToggleSpellChecking() {
  SpellCheckClient* client = Client();
  client->ToggleEnabled();
  if (client->IsEnabled() || frame_ == nullptr) return;
  // Checking went off: every element is checked again on its next focus once it is back on.
  Frame* top = frame_->Top();
  std::vector<Frame*> frames{top != nullptr ? top : frame_};
  while (!frames.empty()) {
    Frame* each = frames.back();
    frames.pop_back();
    // Children are pushed before the in-process test below, so an in-process frame underneath one
    // from another process is still reached.
    for (Frame* child = each->FirstChild(); child != nullptr; child = child->NextSibling()) {
      frames.push_back(child);
    }
    if (!each->IsInProcess()) continue;
    Document* document = static_cast<InProcessFrame*>(each)->document();
    for (Node* node = document; node != nullptr; node = TreeTraversal::Next(node)) {
      // An element without extra data cannot carry the flag, so none is created just to clear it.
      if (NodeExtraData* extra = node->IsElementNode() ? node->ExtraData() : nullptr) {
        extra->ClearFlag(kCheckedOnFocusFlag);
      }
    }
  }
}

// Eligibility. ------------------------------------------------------------------------------------

bool SpellChecker::IsExcludedInputPosition(const Position& position) {
  Node* container = position.ContainerNode();
  return container != nullptr && IsNeverCheckedInput(InputElementAround(container));
}

// Decides by the element around the position and its spellcheck setting. Inputs must also have
// focus; a textarea or other editable content skips that block because InputElementAround answers
// null for it.
bool SpellChecker::IsSpellCheckingEnabledFor(const Position& position) {
  if (position.IsNull()) return false;
  Node* container = position.ContainerNode();
  if (container == nullptr) return false;
  if (Element* input = InputElementAround(container)) {
    if (IsNeverCheckedInput(input)) return false;
    // Since AddMarker asks this question again, an answer that arrives after the input lost focus
    // leaves no markers in it.
    if (input->document() == nullptr || input->document()->focused_element() != input) {
      return false;
    }
  }
  Element* element = position.ElementOrParentElement();
  return element != nullptr && element->IsSpellcheckLikeAttributeOn();
}

// Asks whether the place is editable and does not look at the spellcheck setting, so
// RespondToChangedSelection combines it with IsSpellCheckingEnabledFor. The cheap answers come
// first: excluded inputs and textareas are settled before layout has to be updated.
bool SpellChecker::IsSpellCheckingEnabledAt(const Position& position) {
  Node* container = position.ContainerNode();
  if (position.IsNull() || container == nullptr || !container->IsConnected()) return false;
  if (IsExcludedInputPosition(position)) return false;
  if (TextControlElement* host = TextControlHostOf(container)) {
    static const InternedString& textarea = PermanentTagName("textarea");
    if (host->HasHtmlTagName(textarea)) return true;
  }
  UpdateStyleAndLayout(container->document() != nullptr ? container->document()->frame() : nullptr);
  return IsEditablePosition(position);
}

// Triggers. ---------------------------------------------------------------------------------------

void SpellChecker::DidBeginEditing(Element* element) {
  // Checks an element's whole content when editing starts in it, and then flags the element so
  // that later focuses skip it until ToggleSpellChecking or ElementNotification clears the flag.
  if (IdleTimeSpellCheckingFlag::IsEnabled() || element == nullptr) return;
  if (!IsSpellCheckingEnabled()) return;
  UpdateStyleAndLayout(frame_);
  Element* checked = element;
  bool always_again = false;
  if (!element->IsTextControl()) {
    // Editing may begin on an element inside a text control. The control itself then carries the
    // flag, since ElementNotification clears it there, while the text to check is taken from its
    // inner editor.
    if (TextControlElement* host = TextControlHostOf(element)) checked = host;
  }
  Node* node = checked;
  if (checked->IsTextControl()) {
    Element* inner = static_cast<TextControlElement*>(checked)->InnerEditorElement();
    if (inner == nullptr) return;
    node = inner;
    // The never-checked input is tried at every focus; the eligibility tests filter it.
    always_again = IsNeverCheckedInput(checked);
  }
  if (!always_again) {
    NodeExtraData* extra = checked->ExtraData();
    if (extra != nullptr && extra->HasFlag(kCheckedOnFocusFlag)) return;
  }
  if (IsAtomicForEditing(node)) return;
  // The range spans everything in the node, from its first to its last position;
  // CheckParagraphsOfSelection still decides whether it goes out.
  PositionRange whole{Position::FirstInNode(node), Position::LastInNode(node)};
  CheckParagraphsOfSelection(SelectionOfRange(whole));
  // Set once the check was asked for, even if CheckParagraphsOfSelection turned the range away, so
  // such an element is not tried again at its next focus.
  if (!always_again) checked->EnsureExtraData()->SetFlag(kCheckedOnFocusFlag);
}

// The common gate of the immediate checks. Eligibility and editability are tested at the start of
// the selection; its end is not looked at until AddMarker tests both ends of each marker.
void SpellChecker::CheckParagraphsOfSelection(const DisplaySelection& selection) {
  if (!IsSpellCheckingEnabled() || selection.IsNone()) return;
  if (!IsSpellCheckingEnabledFor(selection.start())) return;
  PositionRange range = SelectionToPositionRange(selection);
  Node* container = range.start.ContainerNode();
  if (container == nullptr || !container->IsEditableByStyle()) return;
  // For a long paragraph the sentence decides where the chunks begin. A paragraph that fits into
  // one request is sent whole, so a single word given to CheckWordAtPosition brings its whole
  // paragraph along.
  PositionRange widened = WidenRangeToSentence(range);
  CheckingParagraph paragraph(widened);
  RequestCheckingOfParagraph(paragraph);
}

void SpellChecker::CheckSelection(const DisplaySelection& selection) {
  if (IdleTimeSpellCheckingFlag::IsEnabled()) return;
  UpdateStyleAndLayout(frame_);
  CheckParagraphsOfSelection(selection);
}

// Sends a short paragraph as one request with sequence 0. A longer one is walked in chunks from
// the start of the checking range to the end of the paragraph, not just to the end of the checking
// range.
void SpellChecker::RequestCheckingOfParagraph(CheckingParagraph& paragraph) {
  if (paragraph.IsEmpty() || request_target_ == nullptr) return;
  const PositionRange& whole = paragraph.ParagraphRange();
  if (paragraph.ParagraphText().Length() <= static_cast<uint32_t>(kMaxCheckingChunkLength)) {
    request_target_->RequestChecking(whole, 0);
    return;
  }
  // A long paragraph goes in chunks of sentences, each about the most one request carries.
  Position from = paragraph.CheckingRange().start;
  // The sequence rises by one per chunk, which is how the queue recognises neighbours and lets
  // them wait together instead of replacing each other.
  for (int32_t sequence = 0;; ++sequence) {
    PositionRange rest{from, whole.end};
    if (rest.start.IsNull() || ComparePositions(rest.start, rest.end) >= 0) return;
    if (CountCharactersBetween(rest.start, rest.end, CheckingFlags()) <= 0) return;
    PositionRange chunk = CharacterSubrangeOfRange(rest, 0, kMaxCheckingChunkLength);
    if (chunk.start.IsNull() || chunk.end.IsNull()) return;
    // The first chunk may begin in the middle of a sentence, so it is widened both ways. Later
    // ones begin where the last one ended; widening their start could reach back over text already
    // sent. If the limit were 100 and a sentence ran from 90 to 130, chunk 0 would end at 130 and
    // chunk 1 would start there.
    chunk = sequence == 0 ? WidenRangeToSentence(chunk) : WidenEndToSentence(chunk);
    request_target_->RequestChecking(chunk, sequence);
    // The next chunk starts where this one ends; a chunk that could not move on ends the walk.
    if (ComparePositions(chunk.end, from) <= 0) return;
    // Reached when the chunk ended beyond its start, so the rest shrinks with each round and the
    // loop comes to an end.
    from = chunk.end;
  }
}

void SpellChecker::RespondToAppliedEdit(CompoundEdit* command) {
  // Typing and pasting are handled; other edits pass through without a check. For typing the word
  // just left is checked, for pasting the inserted content.
  if (IdleTimeSpellCheckingFlag::IsEnabled() || command == nullptr) return;
  if (!IsSpellCheckingEnabled()) return;
  const DisplaySelection& ending = command->ending_selection();
  if (ending.IsNone() || !IsSpellCheckingEnabledFor(ending.start())) return;
  UpdateStyleAndLayout(frame_);
  if (command->IsTypingEdit()) {
    // The text in flight may be what was just typed over, and MarkResults would refuse it after a
    // change. Cancelling it lets the queue move on without waiting for that answer.
    if (request_target_ != nullptr) request_target_->CancelInFlight();
    DisplayPosition caret = MakeDisplayPosition(
        PositionWithAffinity{ending.start(), static_cast<Affinity>(ending.affinity())});
    // Stays null when there is no caret place before the caret, as at the start of the editable
    // area. Otherwise the search starts one place back. With the caret at offset 4 after "helo",
    // this start and the one found from the caret are both 0 and nothing is checked; after a space
    // is typed they differ, and the word at 0 is checked.
    Position word_start;
    DisplayPosition previous = PreviousCaretPlace(caret, BoundaryCrossing::Never);
    if (!previous.IsNull() && !(previous == caret)) {
      word_start =
          Downstream(FindTextBoundaryBackward(previous.position(), WordStartRule)).position();
    }
    if (static_cast<TypingEdit*>(command)->kind() == TypingEdit::kInsertParagraphSeparatorKind) {
      Position word_end;
      // A new paragraph can split a word, so the word after the caret is looked up as well,
      // provided it lies in the same editing root.
      Position forward = FindTextBoundaryForward(caret.position(), WordEndRule);
      if (!forward.IsNull() &&
          EditingRootOfPosition(forward) == EditingRootOfPosition(caret.position())) {
        word_end = WordEnd(Downstream(forward), WordSide::After);
      }
      // When a word was found on one side only, its position serves as both ends. With neither
      // side found both are null and nothing is checked.
      Position from = word_start.IsNull() ? word_end : word_start;
      Position to = word_end.IsNull() ? word_start : word_end;
      if (!from.IsNull()) CheckParagraphsOfSelection(SelectionOfRange({from, to}));
    } else if (!word_start.IsNull() &&
               ComparePositions(WordStart(caret, WordSide::Before), word_start) != 0) {
      // The caret left the word before it (a space or punctuation was typed): that word is
      // complete. While the caret is still in the word being typed, nothing is checked.
      CheckWordAtPosition(word_start);
    }
    return;
  }
  if (command->IsReplaceSelectionEdit() && command->InputKind() == kInputTypeInsertFromPaste) {
    CheckInsertedContent(command);
  }
}

// Uses the whole editing root as the paragraph, so pasted content that covers several paragraphs
// needs just one CheckingParagraph. A short root is then sent whole; in a long one the chunks
// start at the pasted content and run to the end of the root.
void SpellChecker::CheckInsertedContent(CompoundEdit* command) {
  Position inserted_start, inserted_end;
  if (!command->InsertedRange(&inserted_start, &inserted_end) || inserted_start.IsNull()) return;
  Element* root = EditingRootOfPosition(command->ending_selection().start());
  if (root == nullptr) return;
  PositionRange paragraph_range{Position::FirstInNode(root), Position::LastInNode(root)};
  CheckingParagraph paragraph({inserted_start, inserted_end}, paragraph_range, -1, -1);
  RequestCheckingOfParagraph(paragraph);
}

// Answers an ordered range even when a search fails: a null end falls back to the position itself,
// so in the worst case the range is collapsed.
PositionRange SpellChecker::WordRangeAround(const Position& position) {
  Position start = FindTextBoundaryBackward(position, WordStartRule);
  // At a paragraph end the position itself closes the word, because a forward search from there
  // could run into the next paragraph.
  Position end = IsParagraphEnd(Downstream(position), BoundaryCrossing::Never)
                     ? position
                     : FindTextBoundaryForward(position, WordEndRule);
  if (start.IsNull()) start = position;
  if (end.IsNull()) end = position;
  if (ComparePositions(start, end) > 0) std::swap(start, end);
  return {start, end};
}

void SpellChecker::CheckWordAtPosition(const Position& position) {
  CheckParagraphsOfSelection(SelectionOfRange(WordRangeAround(position)));
}

// Equal ranges mean the caret is still in the same word, so the check waits until it leaves. On
// blur an empty selection is passed, which makes the word left behind count as changed.
void SpellChecker::CheckWordAtPositionIfChanged(const Position& position,
                                                const DisplaySelection& new_selection) {
  if (!IsSpellCheckingEnabled()) return;
  DisplaySelection old_word = SelectionOfRange(WordRangeAround(position));
  if (DisplaySelection::Equals(old_word, new_selection)) return;
  CheckParagraphsOfSelection(old_word);
}

// In idle mode the old caret and the options are ignored: the scheduler looks at the selection
// itself when its callback runs.
void SpellChecker::RespondToChangedSelection(const Position& old_caret, uint32_t options) {
  if (IdleTimeSpellCheckingFlag::IsEnabled()) {
    if (idle_scheduler_ != nullptr && g_idle_invocation != nullptr)
      g_idle_invocation(idle_scheduler_);
    return;
  }
  if (!IsSpellCheckingEnabledFor(old_caret)) return;
  // With checking switched off the markers of earlier checks have no meaning any more, so the
  // document's spelling and grammar markers are cleared here at the next caret move out of a
  // checkable place.
  if (!IsSpellCheckingEnabled()) {
    RemoveAllMarkers();
    return;
  }
  if ((options & kCheckSpellingOnSelectionChange) == 0 || !IsSpellCheckingEnabledAt(old_caret)) {
    return;
  }
  UpdateStyleAndLayout(frame_);
  // Remains empty when the new selection is not editable; it then differs from the word just left,
  // and that word is checked.
  DisplaySelection new_word;
  if (SelectionOwner* owner = SelectionOwner::Of(*frame_)) {
    const DisplaySelection& current = owner->DisplaySelectionAfterUpdate();
    if (current.IsContentEditable()) new_word = SelectionOfRange(WordRangeAround(current.start()));
  }
  CheckWordAtPositionIfChanged(old_caret, new_word);
}

// Leaving the field ends the typing of the last word, which no later caret move would report.
void SpellChecker::CheckWordAtCaretOnBlur() {
  if (IdleTimeSpellCheckingFlag::IsEnabled() || frame_ == nullptr) return;
  UpdateStyleAndLayout(frame_);
  SelectionOwner* owner = SelectionOwner::Of(*frame_);
  if (owner == nullptr) return;
  const DisplaySelection& current = owner->DisplaySelectionAfterUpdate();
  if (!current.IsContentEditable()) return;
  Element* root = current.EditingRoot();
  // Tested here as well so that the content of such an input is not even searched for word
  // boundaries.
  if (root != nullptr && IsNeverCheckedInput(InputElementAround(root))) return;
  CheckWordAtPositionIfChanged(current.start(), DisplaySelection());
}

void SpellChecker::UpdateMarkersAroundEdit(bool starts_with_white_space) {
  // Clears the markers of the words an edit at the selection will change. The words at both ends
  // are found first and everything between them loses its spelling and grammar markers.
  if (IdleTimeSpellCheckingFlag::IsEnabled() || frame_ == nullptr) return;
  UpdateStyleAndLayout(frame_);
  SelectionOwner* owner = SelectionOwner::Of(*frame_);
  Document* document = frame_->document();
  if (owner == nullptr || document == nullptr) return;
  const DisplaySelection& selection = owner->DisplaySelectionAfterUpdate();
  if (selection.IsNone() || !IsSpellCheckingEnabledFor(selection.start())) return;
  const bool range = selection.IsRange();
  // For a range the start leans downstream and the end upstream, so that at a line wrap both stay
  // on the side of the selected text. A caret keeps its own affinity for both.
  DisplayPosition start = MakeDisplayPosition(
      PositionWithAffinity{selection.start(), range ? Affinity::kDownstream
                                                    : static_cast<Affinity>(selection.affinity())});
  DisplayPosition end = MakeDisplayPosition(PositionWithAffinity{
      selection.end(), range ? Affinity::kUpstream : static_cast<Affinity>(selection.affinity())});
  // The words that the edit at the selection's ends changes.
  Position first_start = WordStart(start, WordSide::Before);
  // The first word is looked for before the selection and the last one after it, each with the
  // other side as fallback. With the caret inside a word both searches meet in that word, and its
  // whole marker goes.
  if (first_start.IsNull()) first_start = WordStart(start, WordSide::After);
  Position first_end = WordEnd(start, WordSide::Before);
  if (first_end.IsNull()) first_end = WordEnd(start, WordSide::After);
  Position last_start = WordStart(end, WordSide::After);
  if (last_start.IsNull()) last_start = WordStart(end, WordSide::Before);
  Position last_end = WordEnd(end, WordSide::After);
  if (last_end.IsNull()) last_end = WordEnd(end, WordSide::Before);
  if (starts_with_white_space) {
    // Inserted white space leaves the word that ends at the selection start whole.
    if (!first_end.IsNull() && ComparePositions(first_end, start.position()) == 0) {
      // The word that stays whole keeps its marker, and the next one becomes the first affected
      // word. If that one begins exactly where the selection ends, no word is touched and the
      // markers stay.
      DisplayPosition next = NextWordCaretPosition(Downstream(first_start));
      first_start = WordStart(next, WordSide::After);
      first_end = WordEnd(next, WordSide::After);
      if (!first_start.IsNull() && ComparePositions(first_start, end.position()) == 0) return;
    }
    if (!last_start.IsNull() && ComparePositions(last_start, end.position()) == 0) {
      // The mirror case at the other end: a word that begins right at the selection's end is left
      // alone, and the one before it becomes the last affected word.
      DisplayPosition previous = PreviousWordCaretPosition(Downstream(last_start));
      last_start = WordStart(previous, WordSide::After);
      last_end = WordEnd(previous, WordSide::After);
      if (!last_end.IsNull() && ComparePositions(last_end, start.position()) == 0) return;
    }
  }
  if (first_start.IsNull() || first_end.IsNull() || last_start.IsNull() || last_end.IsNull()) {
    return;
  }
  // The steps above move the first word forward and the last one back, so the two can pass each
  // other; then nothing between them is affected.
  if (ComparePositions(first_start, last_end) > 0) return;
  if (DocumentMarkers* markers = DocumentMarkers::Of(*document)) {
    markers->RemoveMarkersInRange({first_start, last_end},
                                  MarkerTypes::kSpelling | MarkerTypes::kGrammar);
  }
}

void SpellChecker::DidEndEditingOnTextField(Element* text_control) {
  if (text_control == nullptr) return;
  // In idle mode requests come from the scheduler and not from this field's triggers, so they are
  // left to run.
  if (!IdleTimeSpellCheckingFlag::IsEnabled() && request_target_ != nullptr) {
    request_target_->CancelInFlight();
  }
  if (!text_control->IsTextControl()) return;
  // The false argument keeps editable nodes in the walk; with true the field's own editable text
  // would be passed over. A null inner editor is accepted and does nothing.
  RemoveMarkersInSubtree(static_cast<TextControlElement*>(text_control)->InnerEditorElement(),
                         false);
}

// Clears the focus flag so that the next DidBeginEditing checks the control afresh, and takes away
// the markers of its current content.
void SpellChecker::ElementNotification(Element& control) {
  if (NodeExtraData* extra = control.ExtraData()) extra->ClearFlag(kCheckedOnFocusFlag);
  if (control.IsTextControl()) {
    RemoveMarkersInSubtree(static_cast<TextControlElement&>(control).InnerEditorElement(), false);
  }
}

// Answers. ----------------------------------------------------------------------------------------

void SpellChecker::MarkResults(const PositionRange& range, Node* root,
                               const RefString& checked_text,
                               const std::vector<CheckingFinding>& findings) {
  // Answers arrive after a delay, so this first proves that the range still fits the document and
  // the text, and then converts the findings into paragraph offsets for AddMarker.
  if (frame_ == nullptr) return;
  SelectionOwner* owner = SelectionOwner::Of(*frame_);
  Document* document = frame_->document();
  Node* start_container = range.start.ContainerNode();
  // The nodes may have been removed, or the frame may show another document, since the request was
  // sent.
  if (owner == nullptr || document == nullptr || start_container == nullptr ||
      !start_container->IsConnected() || root == nullptr || !root->IsConnected() ||
      root->document() != document) {
    return;
  }
  UpdateStyleAndLayout(frame_);
  // Findings for text that changed while the request was out no longer fit it.
  if (!(PlainTextOfRange(range, CheckingFlags()) == checked_text)) return;
  // Findings count from the start of the checked range, markers from the start of the paragraph.
  // With a checking start of 40, a finding at 5 with length 4 becomes 45 to 49.
  CheckingParagraph paragraph(range);
  const int64_t checking_start = paragraph.CheckingStart();
  const int64_t checking_end = paragraph.CheckingEnd();
  const int64_t paragraph_length = paragraph.ParagraphText().Length();
  // The word just before an apostrophe at the caret is still being typed.
  int64_t apostrophe = -1;
  const DisplaySelection& selection = owner->DisplaySelectionAfterUpdate();
  if (selection.IsCaret()) {
    // For "don'" with the caret at 4 the apostrophe is at 3, and a spelling finding for "don" ends
    // at 3 and is left out below. In other cases the value stays -1, which no finding's end can
    // equal.
    const int64_t caret = paragraph.OffsetTo(selection.start());
    if (caret >= 1 && caret <= paragraph_length &&
        IsApostrophe(paragraph.ParagraphText()[static_cast<uint32_t>(caret - 1)])) {
      apostrophe = caret - 1;
    }
  }
  // A finding has to end within both the checked range and the paragraph's text, whichever is
  // shorter; one that runs past is skipped whole, not cut.
  const int64_t limit = checking_end < paragraph_length ? checking_end : paragraph_length;
  for (const CheckingFinding& finding : findings) {
    int64_t from = 0, to = 0;
    if (!SpanInside(checking_start, finding.location, finding.length, limit, &from, &to)) {
      continue;
    }
    if (finding.kind == kCheckingFindingSpelling) {
      if (to == apostrophe) continue;
      AddMarker(paragraph, static_cast<int32_t>(from), static_cast<int32_t>(to - from),
                MarkerTypes::kSpelling, finding.description);
    } else if (finding.kind == kCheckingFindingGrammar) {
      // A grammar finding gets no marker of its own, just its details do. Their locations count
      // from the finding: one at 45 with a detail at 3 of length 2 gives a marker from 48 to 50.
      for (const GrammarDetail& detail : finding.details) {
        int64_t detail_from = 0, detail_to = 0;
        if (!SpanInside(from, detail.location, detail.length, limit, &detail_from, &detail_to)) {
          continue;
        }
        AddMarker(paragraph, static_cast<int32_t>(detail_from),
                  static_cast<int32_t>(detail_to - detail_from), MarkerTypes::kGrammar,
                  finding.description);
      }
    }
  }
}

// Maps paragraph offsets back to document positions by counting characters through the paragraph
// range. A length of zero or less is ignored.
void SpellChecker::AddMarker(CheckingParagraph& paragraph, int32_t location, int32_t length,
                             uint32_t type, const RefString& description) {
  if (frame_ == nullptr || frame_->document() == nullptr || length <= 0) return;
  PositionRange range = CharacterSubrangeOfRange(paragraph.ParagraphRange(), location, length);
  // Both ends are tested because the paragraph may contain elements with checking turned off, and
  // focus may have moved since the request.
  if (!IsSpellCheckingEnabledFor(range.start) || !IsSpellCheckingEnabledFor(range.end)) return;
  if (DocumentMarkers* markers = DocumentMarkers::Of(*frame_->document())) {
    markers->AddMarkerWithDescription(range.start, range.end, static_cast<MarkerType>(type),
                                      description);
  }
}

// Splits the text into words with ICU and asks the checker about them one after the other. Without
// a checker, or if ICU fails, the list is empty, which looks the same as text without mistakes.
std::vector<CheckingFinding> SpellChecker::CheckWordsSynchronously(const RefString& text) const {
  std::vector<CheckingFinding> findings;
  TextChecker* checker = GetTextChecker();
  if (checker == nullptr || text.IsEmpty()) return findings;
  std::u16string characters = ToUtf16(text);
  UErrorCode status = U_ZERO_ERROR;
  // The iterator refers to the characters and does not copy them, so the string has to outlive it.
  UBreakIterator* words =
      ubrk_open(UBRK_WORD, nullptr, reinterpret_cast<const UChar*>(characters.data()),
                static_cast<int32_t>(characters.size()), &status);
  if (U_FAILURE(status)) return findings;
  int32_t start = ubrk_first(words);
  for (int32_t end = ubrk_next(words); end != UBRK_DONE; start = end, end = ubrk_next(words)) {
    // Spaces and punctuation are segments too, but not words; this status tells them apart.
    if (ubrk_getRuleStatus(words) == UBRK_WORD_NONE) continue;
    RefString word = MakeRefString16(characters.data() + start, static_cast<uint32_t>(end - start));
    // The zero length stands for no mistake if the checker leaves both values alone.
    int32_t location = 0, length = 0;
    checker->CheckSpelling(word, &location, &length);
    // The answer comes from outside: it must lie inside the word.
    if (length <= 0 || location < 0 || location > end - start || length > end - start - location) {
      continue;
    }
    CheckingFinding finding;
    finding.kind = kCheckingFindingSpelling;
    // The checker counts inside the word. In "a helo" the word starts at 2, so an answer of
    // location 0 and length 4 is stored as location 2.
    finding.location = start + location;
    finding.length = length;
    findings.push_back(std::move(finding));
  }
  ubrk_close(words);
  return findings;
}

// Answers the word and its offset counted from start. An offset of 0 is also valid for a word
// found right there, so callers have to test the word and not the number.
std::pair<RefString, int32_t> SpellChecker::FindFirstMisspelling(const Position& start,
                                                                 const Position& end) {
  // Reading begins at the start of the paragraph, so a search from the middle of a word still sees
  // that word whole.
  Position paragraph_start =
      ParagraphStartOf(Downstream(start), BoundaryCrossing::Never).position();
  if (paragraph_start.IsNull()) paragraph_start = start;
  const int32_t total = CountCharactersBetween(paragraph_start, end, CheckingFlags());
  if (total <= 0) return {RefString(), 0};
  const int32_t start_offset = CountCharactersBetween(paragraph_start, start, CheckingFlags());
  int32_t seen = 0;
  Position from = paragraph_start;
  for (bool first = true;; first = false) {
    Position paragraph_end = ParagraphEndOf(Downstream(from), BoundaryCrossing::Never).position();
    bool last = paragraph_end.IsNull() || ComparePositions(paragraph_end, end) >= 0;
    if (last) paragraph_end = end;
    RefString text = PlainTextOfRange({from, paragraph_end}, CheckingFlags());
    const int32_t length = static_cast<int32_t>(text.Length());
    // In the first paragraph findings before the requested start are passed over; later paragraphs
    // count from their beginning.
    const int32_t checking_offset = first ? start_offset : 0;
    if (checking_offset < length) {
      for (const CheckingFinding& finding : CheckWordsSynchronously(text)) {
        if (finding.location < checking_offset || finding.location + finding.length > length) {
          continue;
        }
        std::u16string characters = ToUtf16(text);
        RefString word = MakeRefString16(characters.data() + finding.location,
                                         static_cast<uint32_t>(finding.length));
        // With the start 6 characters into the paragraph, a finding at 10 gives offset 4. In a
        // later paragraph the characters from the start to that paragraph are added instead.
        const int32_t offset =
            first ? finding.location - start_offset
                  : finding.location + CountCharactersBetween(start, from, CheckingFlags());
        return {word, offset};
      }
    }
    seen += length;
    if (last || seen >= total) return {RefString(), 0};
    DisplayPosition next = NextParagraphStart(Downstream(paragraph_end));
    // Without real progress to a later paragraph the loop would not end, so the search gives up.
    if (next.IsNull() || ComparePositions(next.position(), from) <= 0) return {RefString(), 0};
    from = next.position();
  }
}

void SpellChecker::AdvanceToNextMisspelling(bool start_from_selection) {
  // Selects, reveals and marks the next misspelling and gives it to the spelling panel. If nothing
  // is found, the selection stays as it was.
  if (frame_ == nullptr || frame_->document() == nullptr) return;
  Document* document = frame_->document();
  SelectionOwner* owner = SelectionOwner::Of(*frame_);
  if (owner == nullptr) return;
  UpdateStyleAndLayout(frame_);
  const DisplaySelection selection = owner->DisplaySelectionAfterUpdate();
  const bool has_selection = !selection.IsNone();
  Position search_start;
  if (has_selection) {
    // Starting one caret place earlier lets the search include a word that begins right at the
    // selection. Otherwise it goes on from the selection's end.
    if (start_from_selection) {
      DisplayPosition start = Downstream(selection.start());
      DisplayPosition before = PreviousCaretPlace(start, BoundaryCrossing::Never);
      search_start = before.IsNull() || before == start ? selection.start() : before.position();
    } else {
      search_start = selection.end();
    }
    search_start = search_start.ToParentAnchored();
  } else if (Element* root = document->documentElement()) {
    search_start = Position::FirstInNode(root);
  }
  if (search_start.IsNull()) return;
  // The search covers the highest editable root around the start, or the whole document.
  Node* root_node = nullptr;
  Position search_end;
  if (IsEditablePosition(search_start)) {
    Element* root = EditingRootOfPosition(search_start);
    // An editable root may sit inside another editable area, across a shadow host too, so the walk
    // climbs until the parent is not editable. Ending when the root repeats keeps it from
    // circling.
    for (Element* above = root; above != nullptr;) {
      root = above;
      Node* parent = above->ParentOrShadowHostNode();
      above = parent != nullptr && parent->IsEditableByStyle()
                  ? EditingRootOfNearestEditable(parent)
                  : nullptr;
      if (above == root) break;
    }
    root_node = root;
    if (root != nullptr) search_end = Position::Make(root, LastOffsetForEditing(root));
  } else if (Element* root = document->documentElement()) {
    root_node = root;
    search_end = Position::LastInNode(root);
  }
  if (root_node == nullptr || search_end.IsNull()) return;
  std::pair<RefString, int32_t> found = FindFirstMisspelling(search_start, search_end);
  Position found_from = search_start;
  Position found_to = search_end;
  // Without a selection the first pass already began at the start of the document element, so a
  // second one would find nothing new.
  if (found.first.IsEmpty() && has_selection) {
    // Nothing after the selection: go round to the start of the root.
    found_from = Position::FirstInNode(root_node);
    found_to = search_start;
    found = FindFirstMisspelling(found_from, found_to);
  }
  if (found.first.IsEmpty()) return;
  // The offset counts from the start of the pass that found the word, so found_from and found_to
  // must be those of the same pass.
  PositionRange word = CharacterSubrangeOfRange({found_from, found_to}, found.second,
                                                static_cast<int32_t>(found.first.Length()));
  owner->SetSelectionToRange(word, 1, SelectionOptions::Programmatic);
  owner->RevealSelection(ScrollAlignment::kCenterIfNeeded, 1);
  Client()->UpdateSpellingPanel(found.first);
  if (DocumentMarkers* markers = DocumentMarkers::Of(*document)) {
    markers->AddMarkerWithDescription(word.start, word.end, MarkerType::Spelling, RefString());
  }
}

// Works as a toggle. When opening, the search runs first so that the panel already has its word,
// and the answer is what the client then reports.
bool SpellChecker::ShowSpellingGuessesPanel() {
  SpellCheckClient* client = Client();
  if (client->SpellingPanelIsShowing()) {
    client->ShowSpellingPanel(false);
  } else {
    AdvanceToNextMisspelling(true);
    client->ShowSpellingPanel(true);
  }
  return client->SpellingPanelIsShowing();
}

namespace {

// The selection's range for the spelling commands: a caret's most backward place, or the
// normalised range; empty when there is no selection.
PositionRange SelectionRangeForMarkers(InProcessFrame* frame) {
  // The callers recognise failure by a null start: no frame, no selection owner and no selection
  // all give an empty range.
  if (frame == nullptr) return {};
  SelectionOwner* owner = SelectionOwner::Of(*frame);
  if (owner == nullptr) return {};
  UpdateStyleAndLayout(frame);
  const DisplaySelection& selection = owner->DisplaySelectionAfterUpdate();
  if (selection.IsNone()) return {};
  if (selection.IsCaret()) {
    Position caret = BackwardEquivalentPosition(selection.start(), BoundaryCrossing::StopAfter)
                         .ToParentAnchored();
    return {caret, caret};
  }
  return NormalizeRange(SelectionToPositionRange(selection));
}

}  // namespace

// Takes away the spelling markers at the selection and leaves grammar markers alone. The word is
// not remembered here, so a later check may mark it again.
void SpellChecker::IgnoreSpelling() {
  PositionRange range = SelectionRangeForMarkers(frame_);
  // Without a frame the range is empty, so the first test keeps the frame from being used when it
  // is null.
  if (range.start.IsNull() || frame_->document() == nullptr) return;
  if (DocumentMarkers* markers = DocumentMarkers::Of(*frame_->document())) {
    markers->RemoveMarkersInRange(range, MarkerTypes::kSpelling);
  }
}

// Replaces the text under the first spelling or grammar marker found at the selection. The marked
// span is selected first, because the replacement works on the selection.
void SpellChecker::ReplaceMisspelledRange(const RefString& text) {
  PositionRange range = SelectionRangeForMarkers(frame_);
  Document* document = frame_ != nullptr ? frame_->document() : nullptr;
  if (range.start.IsNull() || document == nullptr) return;
  DocumentMarkers* markers = DocumentMarkers::Of(*document);
  if (markers == nullptr) return;
  std::vector<std::pair<Node*, TextMarker*>> found =
      markers->MarkersWithNodesInRange(range, MarkerTypes::kSpelling | MarkerTypes::kGrammar);
  if (found.empty()) return;
  Node* node = found.front().first;
  const TextMarker* marker = found.front().second;
  // An empty span, or one reaching beyond the node's present length, would give no usable
  // positions, so nothing is replaced.
  if (marker->start() >= marker->end()) return;
  // The marker's offsets count in its own node, whatever the range's containers are.
  const int64_t length = node->OffsetLength();
  if (marker->end() > length) return;
  PositionRange span{Position::Make(node, static_cast<int32_t>(marker->start())),
                     Position::Make(node, static_cast<int32_t>(marker->end()))};
  // No null test is needed here: without an owner the range above would have been empty.
  SelectionOwner* owner = SelectionOwner::Of(*frame_);
  owner->SetSelectionToRange(span, 1, SelectionOptions::Programmatic);
  if (g_edit_hooks == nullptr) return;
  // Handlers of the event can change the page, so the document is compared with the one from
  // before and layout is updated again ahead of the replacement.
  const bool canceled = g_edit_hooks->DispatchReplacementBeforeInput(*frame_, text);
  if (frame_->document() != document || canceled) return;
  UpdateStyleAndLayout(frame_);
  g_edit_hooks->ReplaceSelectionWithText(*frame_, text);
}

void SpellChecker::RemoveAllMarkers() {
  if (frame_ == nullptr || frame_->document() == nullptr) return;
  if (DocumentMarkers* markers = DocumentMarkers::Of(*frame_->document())) {
    markers->ClearMarkersOfTypes(MarkerTypes::kSpelling | MarkerTypes::kGrammar);
  }
}

void SpellChecker::RemoveMarkersInSubtree(Node* node, bool skip_editable) {
  if (node == nullptr) return;
  Document* document = node->document();
  if (document == nullptr) return;
  // Editability comes from style, so pending style changes in the node have to be applied before
  // the walk reads it.
  if (document->NodeNeedsStyleUpdate(node)) document->RunStyleAndLayoutUpdate();
  DocumentMarkers* markers = DocumentMarkers::Of(*document);
  if (markers == nullptr) return;
  for (Node* each = node; each != nullptr; each = TreeTraversal::NextWithin(each, node)) {
    // Passes over this one node but still visits its children, so a part that is not editable
    // inside editable content is cleared as well.
    if (skip_editable && each->IsEditableByStyle()) continue;
    markers->ClearMarkersOfNode(each, MarkerTypes::kSpelling | MarkerTypes::kGrammar);
  }
}

// Reads the selection without updating layout, so the answer follows the selection as last
// computed. Without an editing root it is false.
bool SpellChecker::SelectionRootAllowsSpellChecking() const {
  if (frame_ == nullptr) return false;
  SelectionOwner* owner = SelectionOwner::Of(*frame_);
  if (owner == nullptr) return false;
  Element* root = owner->DisplaySelectionWithoutUpdate().EditingRoot();
  if (root == nullptr) return false;
  return root->IsSpellcheckLikeAttributeOn();
}

}  // namespace engine
