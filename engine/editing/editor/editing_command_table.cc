/*
 * Turns a command name into a record of function pointers, then runs or queries that record for a
 * user or a script. The name is searched in a case-insensitively sorted table to get an id, the id
 * picks a record from one of five tables, and an EditingCommand joins the record with a frame and
 * a source. Running checks support and enabling, may let before-input listeners cancel a user's
 * command, makes sure the frame still has its document, updates layout, counts the run and calls
 * the executor. Script requests come through a hooks object once it is installed. Name order, id
 * blocks and row order depend on one another, so they must change together.
 */
#include "engine/editing/editor/editing_command_table.h"

#include <array>
#include <memory>
#include <utility>

#include "base/metrics/sample_store.h"
#include "base/metrics/sparse_histogram.h"
#include "engine/dom/hooks/document_command_hooks.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/editing/commands/selection_commands.h"
#include "engine/editing/editor/before_input.h"
#include "engine/editing/editor/clipboard_option_commands.h"
#include "engine/editing/editor/command_availability.h"
#include "engine/editing/editor/content_commands.h"
#include "engine/editing/editor/frame_editor.h"
#include "engine/editing/editor/mark_commands.h"
#include "engine/editing/editor/style_commands.h"
#include "engine/editing/positions/editing_roots.h"
#include "engine/editing/selection/display_selection.h"
#include "engine/editing/selection/selection_mover.h"
#include "engine/editing/selection/selection_owner.h"
#include "engine/frame/in_process_frame.h"
#include "engine/frame/input/frame_event_handler.h"
#include "engine/frame/input/scroll_input_handler.h"
#include "engine/html/events/input_event.h"
#include "engine/html/events/static_range.h"
#include "engine/layout/box_layout_node.h"

namespace engine {
namespace {

// Changes 'A' to 'Z' and leaves other characters alone, without asking the locale, so the order of
// the name table is the same on every system: 'Q' - 'A' + 'a' gives 'q'.
char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// ASCII case-insensitive three-way comparison; the name table is sorted under it.
int CompareCommandNames(std::string_view a, std::string_view b) {
  // Only the shared length is compared character by character; the names are views that need not
  // end in a null character, so reading past the shorter one must be avoided.
  const size_t common = a.size() < b.size() ? a.size() : b.size();
  for (size_t i = 0; i < common; ++i) {
    const char x = LowerAscii(a[i]);
    const char y = LowerAscii(b[i]);
    // The casts to unsigned char keep the order the same whether plain char is signed or not, so a
    // byte above 127 sorts after ASCII letters. For "copy" and "Cut" the first letters match, and
    // 'o' before 'u' gives -1.
    if (x != y) return static_cast<unsigned char>(x) < static_cast<unsigned char>(y) ? -1 : 1;
  }
  if (a.size() == b.size()) return 0;
  // When one name is a prefix of the other, the shorter comes first, as "Delete" before
  // "DeleteBackward" in the name table.
  return a.size() < b.size() ? -1 : 1;
}

// Accepts null because InputKindForCommand passes the frame's document without checking it. The
// step for pending sheets runs before the full update, so the update sees its outcome.
void UpdateStyleAndLayout(Document* document) {
  if (document == nullptr) return;
  document->RunStyleUpdateForPendingSheets();
  document->RunStyleAndLayoutUpdate();
}

// --- Shared predicates and values.

// Commands the user's menus and key bindings run, which scripts may not.
bool SupportedFromMenuOrKeyBinding(InProcessFrame&) { return false; }
// Besides answering false, this function's address serves as a marker: ValueFromState compares a
// record's state pointer with it to tell a command without a state from one whose state happens to
// be false.
int32_t StateNone(InProcessFrame&, Event*) { return kCommandStateFalse; }

// A selection to move: any selection for the user; for scripts only one in editable content.
bool EnabledWithSelection(InProcessFrame& frame, Event*, uint32_t source) {
  SelectionOwner* owner = SelectionOwner::Of(frame);
  if (owner == nullptr || owner->document() == nullptr) return false;
  // The selection is read through the updating accessor, so the answers below concern the
  // selection as it is displayed now; with no selection there is nothing to act on for any source.
  const DisplaySelection& shown = owner->DisplaySelectionAfterUpdate();
  if (shown.IsNone()) return false;
  return source == kCommandOriginUser || shown.IsContentEditable();
}

// --- The selection-modify and page-move executors, one per command.

constexpr uint32_t kFirstSelectionModifyId = 45;
// Columns: 0 moves and 1 extends; then the direction, 0 forward, 1 backward, 2 right, 3 left; then
// the granularity code; then a flag set just for the plain moves by character right or left and by
// line up or down. A row's position gives its id, so rows can't be reordered: ExtendWordLeft has
// id 60, and row 60 - 45 = 15 is {1, 3, 1, false}.
constexpr SelectionCommandParameters kSelectionModifyCommands[] = {
    {0, 0, 0, false},  // MoveCharacterForward (45)
    {1, 0, 0, false},  // ExtendCharacterForward (46)
    {0, 1, 0, false},  // MoveCharacterBackward (47)
    {1, 1, 0, false},  // ExtendCharacterBackward (48)
    {0, 2, 0, true},   // MoveCharacterRight (49)
    {1, 2, 0, false},  // ExtendCharacterRight (50)
    {0, 3, 0, true},   // MoveCharacterLeft (51)
    {1, 3, 0, false},  // ExtendCharacterLeft (52)
    {0, 0, 1, false},  // MoveWordForward (53)
    {1, 0, 1, false},  // ExtendWordForward (54)
    {0, 1, 1, false},  // MoveWordBackward (55)
    {1, 1, 1, false},  // ExtendWordBackward (56)
    {0, 2, 1, false},  // MoveWordRight (57)
    {1, 2, 1, false},  // ExtendWordRight (58)
    {0, 3, 1, false},  // MoveWordLeft (59)
    {1, 3, 1, false},  // ExtendWordLeft (60)
    {0, 0, 3, true},   // MoveLineDown (61)
    {1, 0, 3, false},  // ExtendLineDown (62)
    {0, 1, 3, true},   // MoveLineUp (63)
    {1, 1, 3, false},  // ExtendLineUp (64)
    {0, 0, 4, false},  // MoveParagraphForward (65)
    {1, 0, 4, false},  // ExtendParagraphForward (66)
    {0, 1, 4, false},  // MoveParagraphBackward (67)
    {1, 1, 4, false},  // ExtendParagraphBackward (68)
    {0, 0, 5, false},  // MoveToSentenceEnd (69)
    {1, 0, 5, false},  // ExtendToSentenceEnd (70)
    {0, 1, 5, false},  // MoveToSentenceStart (71)
    {1, 1, 5, false},  // ExtendToSentenceStart (72)
    {0, 0, 6, false},  // MoveToLineEnd (73)
    {1, 0, 6, false},  // ExtendToLineEnd (74)
    {0, 1, 6, false},  // MoveToLineStart (75)
    {1, 1, 6, false},  // ExtendToLineStart (76)
    {0, 2, 6, false},  // MoveToLineRightEnd (77)
    {1, 2, 6, false},  // ExtendToLineRightEnd (78)
    {0, 3, 6, false},  // MoveToLineLeftEnd (79)
    {1, 3, 6, false},  // ExtendToLineLeftEnd (80)
    {0, 0, 7, false},  // MoveToParagraphEnd (81)
    {1, 0, 7, false},  // ExtendToParagraphEnd (82)
    {0, 1, 7, false},  // MoveToParagraphStart (83)
    {1, 1, 7, false},  // ExtendToParagraphStart (84)
    {0, 0, 8, false},  // MoveToDocumentEnd (85)
    {1, 0, 8, false},  // ExtendToDocumentEnd (86)
    {0, 1, 8, false},  // MoveToDocumentStart (87)
    {1, 1, 8, false},  // ExtendToDocumentStart (88)
};
// Must equal the first id after the selection-modify block; the static_assert below stops the
// build if a row is added there without moving this number.
constexpr uint32_t kFirstPageMoveId = 89;
// The first number is 1 to extend the selection and 0 to move it, the second 1 for down and 0 for
// up. Ids follow row order here too: ExtendPageUp is 92 - 89 = row 3.
constexpr std::pair<int32_t, int32_t> kPageMoveCommands[] = {
    {0, 1},  // MovePageDown (89)
    {1, 1},  // ExtendPageDown (90)
    {0, 0},  // MovePageUp (91)
    {1, 0},  // ExtendPageUp (92)
};

// An executor is a plain function pointer that isn't told which command it runs, so the row number
// is made part of the function: every row gets its own instance with the common execute signature.
template <size_t kIndex>
bool ExecuteSelectionModifyCommand(InProcessFrame& frame, Event*, uint32_t, const RefString&) {
  return ExecuteSelectionModify(frame, kSelectionModifyCommands[kIndex]);
}

// The same scheme as the selection-modify executor, with the pair's two numbers handed over as
// separate arguments.
template <size_t kIndex>
bool ExecutePageMoveCommand(InProcessFrame& frame, Event*, uint32_t, const RefString&) {
  return ExecutePageMove(frame, kPageMoveCommands[kIndex].first, kPageMoveCommands[kIndex].second);
}

// The counts come from the tables themselves and serve both to generate the records and to bound
// the id ranges in EditingCommandRecordOf, so a new row widens both.
constexpr size_t kModifyCount = std::size(kSelectionModifyCommands);
constexpr size_t kPageCount = std::size(kPageMoveCommands);

// Expands the index pack into an array with one record per table row. Index k yields id 45 + k and
// the executor instance for row k, so id and parameters stay in step without being written twice.
template <size_t... kIndices>
constexpr std::array<EditingCommandRecord, sizeof...(kIndices)> MakeModifyRecords(
    std::index_sequence<kIndices...>) {
  // The outer braces are for the array, its inner storage and the record. The zeros at the end
  // leave allow_when_disabled off, so Execute refuses these commands when there is no selection.
  return {{{static_cast<uint32_t>(kFirstSelectionModifyId + kIndices),
            &ExecuteSelectionModifyCommand<kIndices>, &SupportedFromMenuOrKeyBinding,
            &EnabledWithSelection, &StateNone, &EmptyCommandValue, 0, 0}...}};
}

// Builds the page records the same way, starting from id 89. Scripts are turned away by the shared
// support predicate, while the user needs just a selection.
template <size_t... kIndices>
constexpr std::array<EditingCommandRecord, sizeof...(kIndices)> MakePageRecords(
    std::index_sequence<kIndices...>) {
  return {{{static_cast<uint32_t>(kFirstPageMoveId + kIndices), &ExecutePageMoveCommand<kIndices>,
            &SupportedFromMenuOrKeyBinding, &EnabledWithSelection, &StateNone, &EmptyCommandValue,
            0, 0}...}};
}

// Built at compile time, so lookups can hand out pointers to these records at any time without an
// initialization order to respect.
constexpr auto kModifyRecords = MakeModifyRecords(std::make_index_sequence<kModifyCount>());
constexpr auto kPageRecords = MakePageRecords(std::make_index_sequence<kPageCount>());
// Checks that the two blocks touch: 45 + 44 rows = 89. EditingCommandRecordOf works by ranges, and
// an overlap would give an id the wrong record.
static_assert(kFirstPageMoveId == kFirstSelectionModifyId + kModifyCount);

// Commands scripts may run as well as the user.
bool SupportedEverywhere(InProcessFrame&) { return true; }

// The style and content-changing commands, in id order.
constexpr EditingCommandRecord kStyleAndContentRecords[] = {
    {1, &ExecuteJustifyCenter, &SupportedEverywhere, &EnabledInRichlyEditableContent,
     &StateJustifyCenter, &ValueFromState, 0, 0},
    {2, &ExecuteJustifyFull, &SupportedEverywhere, &EnabledInRichlyEditableContent,
     &StateJustifyFull, &ValueFromState, 0, 0},
    {3, &ExecuteJustifyLeft, &SupportedEverywhere, &EnabledInRichlyEditableContent,
     &StateJustifyLeft, &ValueFromState, 0, 0},
    {4, &ExecuteJustifyRight, &SupportedEverywhere, &EnabledInRichlyEditableContent,
     &StateJustifyRight, &ValueFromState, 0, 0},
    {5, &ExecuteBackColor, &SupportedEverywhere, &EnabledInRichlyEditableContent, &StateNone,
     &ValueBackColor, 0, 0},
    {6, &ExecuteToggleBold, &SupportedEverywhere, &EnabledInRichlyEditableContent, &StateBold,
     &ValueFromState, 0, 0},
    {7, &ExecuteCreateLink, &SupportedEverywhere, &EnabledInRichlyEditableContent, &StateNone,
     &EmptyCommandValue, 0, 0},
    {8, &ExecuteFontName, &SupportedEverywhere, &EnabledInRichlyEditableContent, &StateNone,
     &ValueFontName, 0, 0},
    {9, &ExecuteFontSize, &SupportedEverywhere, &EnabledInRichlyEditableContent, &StateNone,
     &ValueFontSize, 0, 0},
    {10, &ExecuteFontSizeDelta, &SupportedEverywhere, &EnabledInRichlyEditableContent, &StateNone,
     &ValueFontSizeDelta, 0, 0},
    {11, &ExecuteDeleteBackward, &SupportedFromMenuOrKeyBinding, &EnabledInEditableContent,
     &StateNone, &EmptyCommandValue, 0, 0},
    {12, &ExecuteDeleteBackward, &SupportedFromMenuOrKeyBinding, &EnabledInEditableContent,
     &StateNone, &EmptyCommandValue, 0, 0},
    {13, &ExecuteDelete, &SupportedEverywhere, &EnabledDelete, &StateNone, &EmptyCommandValue, 0,
     0},
    {14, &ExecuteDeleteForward, &SupportedFromMenuOrKeyBinding, &EnabledInEditableContent,
     &StateNone, &EmptyCommandValue, 0, 0},
    {15, &ExecuteDeleteToBeginningOfLine, &SupportedFromMenuOrKeyBinding, &EnabledInEditableContent,
     &StateNone, &EmptyCommandValue, 0, 0},
    {16, &ExecuteDeleteToBeginningOfParagraph, &SupportedFromMenuOrKeyBinding,
     &EnabledInEditableContent, &StateNone, &EmptyCommandValue, 0, 0},
    {17, &ExecuteDeleteToEndOfLine, &SupportedFromMenuOrKeyBinding, &EnabledInEditableContent,
     &StateNone, &EmptyCommandValue, 0, 0},
    {18, &ExecuteDeleteToEndOfParagraph, &SupportedFromMenuOrKeyBinding, &EnabledInEditableContent,
     &StateNone, &EmptyCommandValue, 0, 0},
    {20, &ExecuteDeleteWordBackward, &SupportedFromMenuOrKeyBinding, &EnabledInEditableContent,
     &StateNone, &EmptyCommandValue, 0, 0},
    {21, &ExecuteDeleteWordForward, &SupportedFromMenuOrKeyBinding, &EnabledInEditableContent,
     &StateNone, &EmptyCommandValue, 0, 0},
    {23, &ExecuteForeColor, &SupportedEverywhere, &EnabledInRichlyEditableContent, &StateNone,
     &ValueForeColor, 0, 0},
    {24, &ExecuteFormatBlock, &SupportedEverywhere, &EnabledInRichlyEditableContent, &StateNone,
     &ValueFormatBlock, 0, 0},
    {25, &ExecuteForwardDelete, &SupportedEverywhere, &EnabledInEditableContent, &StateNone,
     &EmptyCommandValue, 0, 0},
    {26, &ExecuteIndent, &SupportedEverywhere, &EnabledInRichlyEditableContent, &StateNone,
     &EmptyCommandValue, 0, 0},
    {27, &ExecuteInsertMarkup, &SupportedEverywhere, &EnabledInEditableContent, &StateNone,
     &EmptyCommandValue, 0, 0},
    {28, &ExecuteInsertImage, &SupportedEverywhere, &EnabledInRichlyEditableContent, &StateNone,
     &EmptyCommandValue, 0, 0},
    {29, &ExecuteDirectionLeftToRight, &SupportedFromMenuOrKeyBinding,
     &EnabledInRichlyEditableContent, &StateDirectionLeftToRight, &ValueFromState, 0, 0},
    {30, &ExecuteDirectionNatural, &SupportedFromMenuOrKeyBinding, &EnabledInRichlyEditableContent,
     &StateDirectionNatural, &ValueFromState, 0, 0},
    {31, &ExecuteDirectionRightToLeft, &SupportedFromMenuOrKeyBinding,
     &EnabledInRichlyEditableContent, &StateDirectionRightToLeft, &ValueFromState, 0, 0},
    {32, &ExecuteInsertTab, &SupportedFromMenuOrKeyBinding, &EnabledInEditableContent, &StateNone,
     &EmptyCommandValue, 0, 0},
    {33, &ExecuteOutdent, &SupportedEverywhere, &EnabledInRichlyEditableContent, &StateNone,
     &EmptyCommandValue, 0, 0},
    {34, &ExecuteInsertHorizontalRule, &SupportedEverywhere, &EnabledInRichlyEditableContent,
     &StateNone, &EmptyCommandValue, 0, 0},
    {35, &ExecuteRemoveFormat, &SupportedEverywhere, &EnabledRangeInEditableContent, &StateNone,
     &EmptyCommandValue, 0, 0},
    {36, &ExecuteInsertLineBreak, &SupportedEverywhere, &EnabledInEditableContent, &StateNone,
     &EmptyCommandValue, 0, 0},
    {37, &ExecuteInsertNewline, &SupportedFromMenuOrKeyBinding, &EnabledInEditableContent,
     &StateNone, &EmptyCommandValue, 0, 0},
    {38, &ExecuteInsertNewlineInQuotedContent, &SupportedFromMenuOrKeyBinding,
     &EnabledInRichlyEditableContent, &StateNone, &EmptyCommandValue, 0, 0},
    {39, &ExecuteInsertOrderedList, &SupportedEverywhere, &EnabledInRichlyEditableContent,
     &StateInOrderedList, &ValueFromState, 0, 0},
    {40, &ExecuteInsertParagraph, &SupportedEverywhere, &EnabledInEditableContent, &StateNone,
     &EmptyCommandValue, 0, 0},
    {41, &ExecuteTranspose, &SupportedFromMenuOrKeyBinding, &EnabledInEditableContent, &StateNone,
     &EmptyCommandValue, 0, 0},
    {42, &ExecuteInsertText, &SupportedEverywhere, &EnabledInEditableContent, &StateNone,
     &EmptyCommandValue, 0, 0},
    {43, &ExecuteInsertUnorderedList, &SupportedEverywhere, &EnabledInRichlyEditableContent,
     &StateInUnorderedList, &ValueFromState, 0, 0},
    {44, &ExecuteToggleItalic, &SupportedEverywhere, &EnabledInRichlyEditableContent, &StateItalic,
     &ValueFromState, 0, 0},
    {107, &ExecuteRedo, &SupportedEverywhere, &EnabledRedo, &StateNone, &EmptyCommandValue, 0, 0},
    {122, &ExecuteToggleStrikethrough, &SupportedEverywhere, &EnabledInRichlyEditableContent,
     &StateStrikethrough, &ValueFromState, 0, 0},
    {124, &ExecuteToggleSubscript, &SupportedEverywhere, &EnabledInRichlyEditableContent,
     &StateSubscript, &ValueFromState, 0, 0},
    {125, &ExecuteToggleSuperscript, &SupportedEverywhere, &EnabledInRichlyEditableContent,
     &StateSuperscript, &ValueFromState, 0, 0},
    {127, &ExecuteToggleBold, &SupportedFromMenuOrKeyBinding, &EnabledInRichlyEditableContent,
     &StateBold, &ValueFromState, 0, 0},
    {128, &ExecuteToggleItalic, &SupportedFromMenuOrKeyBinding, &EnabledInRichlyEditableContent,
     &StateItalic, &ValueFromState, 0, 0},
    {129, &ExecuteToggleUnderline, &SupportedFromMenuOrKeyBinding, &EnabledInRichlyEditableContent,
     &StateUnderline, &ValueFromState, 0, 0},
    {131, &ExecuteToggleUnderline, &SupportedEverywhere, &EnabledInRichlyEditableContent,
     &StateUnderline, &ValueFromState, 0, 0},
    {132, &ExecuteUndo, &SupportedEverywhere, &EnabledUndo, &StateNone, &EmptyCommandValue, 0, 0},
    {133, &ExecuteUnlink, &SupportedEverywhere, &EnabledRangeInRichlyEditableContent, &StateNone,
     &EmptyCommandValue, 0, 0},
    {134, &ExecuteUnscript, &SupportedFromMenuOrKeyBinding, &EnabledInRichlyEditableContent,
     &StateNone, &EmptyCommandValue, 0, 0},
    {135, &ExecuteYank, &SupportedFromMenuOrKeyBinding, &EnabledInEditableContent, &StateNone,
     &EmptyCommandValue, 0, 0},
    {136, &ExecuteYankAndSelect, &SupportedFromMenuOrKeyBinding, &EnabledInEditableContent,
     &StateNone, &EmptyCommandValue, 0, 0},
};

// The record of a style or content-changing command's id, null for none.
const EditingCommandRecord* StyleOrContentRecordOf(uint32_t id) {
  // Searches for the first record whose id is not below the wanted one. The ids have gaps, so this
  // table can't be indexed like the others, and it must stay sorted by id for the halving to work.
  size_t first = 0;
  size_t count = std::size(kStyleAndContentRecords);
  while (count > 0) {
    const size_t half = count / 2;
    if (kStyleAndContentRecords[first + half].id < id) {
      // The middle record is too small, so it and everything before it are dropped; the count
      // shrinks by the same half + 1 to keep first + count at the end of the remaining stretch.
      first += half + 1;
      count -= half + 1;
    } else {
      count = half;
    }
  }
  // The bound is tested before the record is read, since an id above the last one, such as 140,
  // leaves first at the table's size. Id 19 stops at the record for 20 and fails the equality
  // test.
  if (first < std::size(kStyleAndContentRecords) && kStyleAndContentRecords[first].id == id) {
    return &kStyleAndContentRecords[first];
  }
  return nullptr;
}

// --- The commands that replace the selection as a whole, work with the mark, scroll, switch the
// caret's shape, find and ask the page's client (selection_commands.h). Their ids follow on from
// the other commands' in a block of their own.

bool EnabledAlways(InProcessFrame&, Event*, uint32_t) { return true; }
// Used by SelectAll alone within its block, which makes it the one command there that a script may
// run.
bool SupportedAlways(InProcessFrame&) { return true; }

// Row order is fixed by the ids: id 162 + k uses row k through ExecuteScrollCommandAt, as the
// records below spell out. Swapping two rows would swap two commands without a build error.
constexpr ScrollCommandParameters kScrollCommands[] = {
    {kScrollBlockBackward, kScrollByPage},      // ScrollPageBackward (162)
    {kScrollBlockForward, kScrollByPage},       // ScrollPageForward (163)
    {kScrollUp, kScrollByLine},                 // ScrollLineUp (164)
    {kScrollDown, kScrollByLine},               // ScrollLineDown (165)
    {kScrollBlockBackward, kScrollByDocument},  // ScrollToBeginningOfDocument (166)
    {kScrollBlockForward, kScrollByDocument},   // ScrollToEndOfDocument (167)
};

// Ties a row to a function pointer as the selection-modify template does, because the record's
// executor receives no id from which it could find its row.
template <size_t kIndex>
bool ExecuteScrollCommandAt(InProcessFrame& frame, Event*, uint32_t, const RefString&) {
  return ExecuteScrollCommand(frame, kScrollCommands[kIndex]);
}

constexpr uint32_t kFirstSelectionCommandId = 150;
// Records are fetched by position, id - 150, so the rows must follow each other in id order
// without a gap. A command added at the end moves the clipboard block, whose first id is checked
// against this table's size.
constexpr EditingCommandRecord kSelectionCommandRecords[] = {
    {150, &ExecuteSelectWord, &SupportedFromMenuOrKeyBinding, &EnabledWithSelection, &StateNone,
     &EmptyCommandValue, 0, 0},
    {151, &ExecuteSelectSentence, &SupportedFromMenuOrKeyBinding, &EnabledWithSelection, &StateNone,
     &EmptyCommandValue, 0, 0},
    {152, &ExecuteSelectLine, &SupportedFromMenuOrKeyBinding, &EnabledWithSelection, &StateNone,
     &EmptyCommandValue, 0, 0},
    {153, &ExecuteSelectParagraph, &SupportedFromMenuOrKeyBinding, &EnabledWithSelection,
     &StateNone, &EmptyCommandValue, 0, 0},
    {154, &ExecuteSelectAll, &SupportedAlways, &EnabledAlways, &StateNone, &EmptyCommandValue, 0,
     0},
    {155, &ExecuteSelectNone, &SupportedFromMenuOrKeyBinding, &EnabledAlways, &StateNone,
     &EmptyCommandValue, 0, 0},
    {156, &ExecuteSetMark, &SupportedFromMenuOrKeyBinding, &EnabledWithSelection, &StateNone,
     &EmptyCommandValue, 0, 0},
    {157, &ExecuteSelectToMark, &SupportedFromMenuOrKeyBinding, &EnabledWithSelection, &StateNone,
     &EmptyCommandValue, 0, 0},
    {158, &ExecuteSwapWithMark, &SupportedFromMenuOrKeyBinding, &EnabledWithSelection, &StateNone,
     &EmptyCommandValue, 0, 0},
    {159, &ExecuteDeleteToMark, &SupportedFromMenuOrKeyBinding, &EnabledWithSelection, &StateNone,
     &EmptyCommandValue, 0, 0},
    {160, &ExecuteToggleBlockCaret, &SupportedFromMenuOrKeyBinding, &EnabledAlways, &StateNone,
     &EmptyCommandValue, 0, 0},
    {161, &ExecuteFindString, &SupportedFromMenuOrKeyBinding, &EnabledAlways, &StateNone,
     &EmptyCommandValue, 0, 0},
    {162, &ExecuteScrollCommandAt<0>, &SupportedFromMenuOrKeyBinding, &EnabledAlways, &StateNone,
     &EmptyCommandValue, 0, 0},
    {163, &ExecuteScrollCommandAt<1>, &SupportedFromMenuOrKeyBinding, &EnabledAlways, &StateNone,
     &EmptyCommandValue, 0, 0},
    {164, &ExecuteScrollCommandAt<2>, &SupportedFromMenuOrKeyBinding, &EnabledAlways, &StateNone,
     &EmptyCommandValue, 0, 0},
    {165, &ExecuteScrollCommandAt<3>, &SupportedFromMenuOrKeyBinding, &EnabledAlways, &StateNone,
     &EmptyCommandValue, 0, 0},
    {166, &ExecuteScrollCommandAt<4>, &SupportedFromMenuOrKeyBinding, &EnabledAlways, &StateNone,
     &EmptyCommandValue, 0, 0},
    {167, &ExecuteScrollCommandAt<5>, &SupportedFromMenuOrKeyBinding, &EnabledAlways, &StateNone,
     &EmptyCommandValue, 0, 0},
    {168, &ExecuteRequestFromPageClient, &SupportedFromMenuOrKeyBinding, &EnabledAlways, &StateNone,
     &EmptyCommandValue, 0, 0},
};
// This count sets the upper end of the range in EditingCommandRecordOf: 150 + 19 = 169, the first
// id that belongs to the clipboard block.
constexpr size_t kSelectionCommandCount = std::size(kSelectionCommandRecords);

// --- The clipboard and option commands (clipboard_option_commands.h), in a block of their own
// after the others. Pasting as plain text has no access gate of its own, so scripts may not use
// it (their paste goes through the paste command's gate).
constexpr uint32_t kFirstClipboardCommandId = 169;
// Also indexed by id, here id - 169. A command added at the end must raise kEditingCommandMaxId as
// well.
constexpr EditingCommandRecord kClipboardCommandRecords[] = {
    {169, &ExecuteCopy, &SupportedEverywhere, &EnabledCopy, &StateNone, &EmptyCommandValue, 0, 0},
    {170, &ExecuteCut, &SupportedEverywhere, &EnabledCut, &StateNone, &EmptyCommandValue, 0, 0},
    {171, &ExecutePaste, &SupportedEverywhere, &EnabledPaste, &StateNone, &EmptyCommandValue, 0, 0},
    {172, &ExecutePasteSelectionBuffer, &SupportedFromMenuOrKeyBinding, &EnabledPaste, &StateNone,
     &EmptyCommandValue, 0, 0},
    {173, &ExecutePasteAsPlainText, &SupportedFromMenuOrKeyBinding, &EnabledPaste, &StateNone,
     &EmptyCommandValue, 0, 0},
    {174, &ExecuteStyleWithCss, &SupportedEverywhere, &EnabledOptionCommand, &StateStyleWithCss,
     &ValueFromState, 0, 0},
    {175, &ExecuteUseCss, &SupportedEverywhere, &EnabledOptionCommand, &StateNone,
     &EmptyCommandValue, 0, 0},
    {176, &ExecuteDefaultParagraphSeparator, &SupportedEverywhere, &EnabledOptionCommand,
     &StateNone, &ValueDefaultParagraphSeparator, 0, 0},
    {177, &ExecuteIgnoreSpelling, &SupportedFromMenuOrKeyBinding, &EnabledWithSelection, &StateNone,
     &EmptyCommandValue, 0, 0},
};
constexpr size_t kClipboardCommandCount = std::size(kClipboardCommandRecords);
// Keeps this block directly behind the selection block, so an id can't fall into both ranges.
static_assert(kFirstClipboardCommandId == kFirstSelectionCommandId + kSelectionCommandCount);
// Runs during the build and compares every row's id with its position, since a row out of place
// would make one command run another's executor. For row 5 the id must be 169 + 5 = 174, the
// StyleWithCSS record.
constexpr bool ClipboardRecordsAreInIdOrder() {
  for (size_t i = 0; i < kClipboardCommandCount; ++i) {
    if (kClipboardCommandRecords[i].id != kFirstClipboardCommandId + i) return false;
  }
  return true;
}
static_assert(ClipboardRecordsAreInIdOrder());

// The names the user entry points treat before the table.
constexpr char kKillToParagraphEndName[] = "DeleteToParagraphEndIntoKillRing";
// This name and the next are in the name table as well, with ids 87 and 85. The ExecuteCommand
// overload that takes a value may turn them into scrolling; through the other entry points they
// are plain caret moves.
constexpr char kScrollToStartFallbackName[] = "MoveToDocumentStart";
constexpr char kScrollToEndFallbackName[] = "MoveToDocumentEnd";

// The commands' usage histogram: the id of every command run, made once on first use.
base::HistogramRoot* CommandUseHistogram() {
  // A function-local static is initialized once even with concurrent first calls, and the pointer
  // is then reused, so the histogram is not searched by name on each command.
  static base::HistogramRoot* const histogram =
      base::SparseHistogram::FactoryGet("Editing.CommandRun", base::kReportingFlag);
  return histogram;
}

// The editing event target of a document: the focused element, else the keyboard target the
// document designates (its body, else its document element).
Node* EditingEventTarget(Document* document) {
  // Null in gives null out because Execute calls this before it has tested the document; callers
  // must therefore check the target too.
  return document != nullptr ? document->KeyboardEventTarget() : nullptr;
}

}  // namespace

// Has to stay sorted under CompareCommandNames, or the binary search misses names. Case is
// ignored, which is why InsertHorizontalRule precedes InsertHTML ('o' before 't'). Several names
// may share an id, as AlignCenter and JustifyCenter share 1, and an id needs a row in one of the
// record tables, else the name acts as unknown.
const EditingCommandNameEntry EditingCommandNameTable[] = {
    {"AlignCenter", 1},
    {"AlignJustified", 2},
    {"AlignLeft", 3},
    {"AlignRight", 4},
    {"BackColor", 5},
    {"Bold", 6},
    {"Copy", 169},
    {"CreateLink", 7},
    {"Cut", 170},
    {"DefaultParagraphSeparator", 176},
    {"Delete", 13},
    {"DeleteBackward", 11},
    {"DeleteCharacterBackward", 12},
    {"DeleteForward", 14},
    {"DeleteToBeginningOfLine", 15},
    {"DeleteToBeginningOfParagraph", 16},
    {"DeleteToEndOfLine", 17},
    {"DeleteToEndOfParagraph", 18},
    {"DeleteToMark", 159},
    {"DeleteWordBackward", 20},
    {"DeleteWordForward", 21},
    {"ExtendCharacterBackward", 48},
    {"ExtendCharacterForward", 46},
    {"ExtendCharacterLeft", 52},
    {"ExtendCharacterRight", 50},
    {"ExtendLineDown", 62},
    {"ExtendLineUp", 64},
    {"ExtendPageDown", 90},
    {"ExtendPageUp", 92},
    {"ExtendParagraphBackward", 68},
    {"ExtendParagraphForward", 66},
    {"ExtendToDocumentEnd", 86},
    {"ExtendToDocumentStart", 88},
    {"ExtendToLineEnd", 74},
    {"ExtendToLineLeftEnd", 80},
    {"ExtendToLineRightEnd", 78},
    {"ExtendToLineStart", 76},
    {"ExtendToParagraphEnd", 82},
    {"ExtendToParagraphStart", 84},
    {"ExtendToSentenceEnd", 70},
    {"ExtendToSentenceStart", 72},
    {"ExtendWordBackward", 56},
    {"ExtendWordForward", 54},
    {"ExtendWordLeft", 60},
    {"ExtendWordRight", 58},
    {"FindString", 161},
    {"FontName", 8},
    {"FontSize", 9},
    {"FontSizeDelta", 10},
    {"ForeColor", 23},
    {"FormatBlock", 24},
    {"ForwardDelete", 25},
    {"HiliteColor", 5},
    {"IgnoreSpelling", 177},
    {"Indent", 26},
    {"InsertHorizontalRule", 34},
    {"InsertHTML", 27},
    {"InsertImage", 28},
    {"InsertLineBreak", 36},
    {"InsertNewline", 37},
    {"InsertNewlineInQuotedContent", 38},
    {"InsertOrderedList", 39},
    {"InsertParagraph", 40},
    {"InsertTab", 32},
    {"InsertText", 42},
    {"InsertUnorderedList", 43},
    {"Italic", 44},
    {"JustifyCenter", 1},
    {"JustifyFull", 2},
    {"JustifyLeft", 3},
    {"JustifyRight", 4},
    {"MakeTextWritingDirectionLeftToRight", 29},
    {"MakeTextWritingDirectionNatural", 30},
    {"MakeTextWritingDirectionRightToLeft", 31},
    {"MoveCharacterBackward", 47},
    {"MoveCharacterForward", 45},
    {"MoveCharacterLeft", 51},
    {"MoveCharacterRight", 49},
    {"MoveLineDown", 61},
    {"MoveLineUp", 63},
    {"MovePageDown", 89},
    {"MovePageUp", 91},
    {"MoveParagraphBackward", 67},
    {"MoveParagraphForward", 65},
    {"MoveToDocumentEnd", 85},
    {"MoveToDocumentStart", 87},
    {"MoveToLineEnd", 73},
    {"MoveToLineLeftEnd", 79},
    {"MoveToLineRightEnd", 77},
    {"MoveToLineStart", 75},
    {"MoveToParagraphEnd", 81},
    {"MoveToParagraphStart", 83},
    {"MoveToSentenceEnd", 69},
    {"MoveToSentenceStart", 71},
    {"MoveWordBackward", 55},
    {"MoveWordForward", 53},
    {"MoveWordLeft", 59},
    {"MoveWordRight", 57},
    {"Outdent", 33},
    {"Paste", 171},
    {"PasteAsPlainText", 173},
    {"PasteSelectionBuffer", 172},
    {"Redo", 107},
    {"RemoveFormat", 35},
    {"RequestFromPageClient", 168},
    {"ScrollLineDown", 165},
    {"ScrollLineUp", 164},
    {"ScrollPageBackward", 162},
    {"ScrollPageForward", 163},
    {"ScrollToBeginningOfDocument", 166},
    {"ScrollToEndOfDocument", 167},
    {"SelectAll", 154},
    {"SelectLine", 152},
    {"SelectNone", 155},
    {"SelectParagraph", 153},
    {"SelectSentence", 151},
    {"SelectToMark", 157},
    {"SelectWord", 150},
    {"SetMark", 156},
    {"Strikethrough", 122},
    {"StyleWithCSS", 174},
    {"Subscript", 124},
    {"Superscript", 125},
    {"SwapWithMark", 158},
    {"ToggleBlockCaret", 160},
    {"ToggleBold", 127},
    {"ToggleItalic", 128},
    {"ToggleUnderline", 129},
    {"Transpose", 41},
    {"Underline", 131},
    {"Undo", 132},
    {"Unlink", 133},
    {"Unscript", 134},
    {"UseCSS", 175},
    {"Yank", 135},
    {"YankAndSelect", 136},
};
const size_t kEditingCommandNameCount = std::size(EditingCommandNameTable);
// The last id of the clipboard block, 169 + 9 - 1 = 177. It is written by hand, so it has to be
// raised together with that table.
const uint32_t kEditingCommandMaxId = 177;

// Gives 0 for a name that isn't in the table. No record has id 0, so the result can go straight
// into EditingCommandRecordOf, which answers null for it.
int32_t LookupEditingCommandId(std::string_view name) {
  size_t first = 0;
  size_t count = kEditingCommandNameCount;
  while (count > 0) {
    const size_t half = count / 2;
    // On equality the search keeps the left part, so it ends at the first entry that is not before
    // the name; the match itself is confirmed after the loop.
    if (CompareCommandNames(name, EditingCommandNameTable[first + half].name) <= 0) {
      count = half;
    } else {
      first = first + half + 1;
      count = count - half - 1;
    }
  }
  // A name that sorts after the last entry ends one past the table, so the index is tested before
  // the entry is read. An unknown name in the middle stops at its successor and fails the
  // comparison.
  if (first >= kEditingCommandNameCount ||
      CompareCommandNames(name, EditingCommandNameTable[first].name) != 0) {
    return 0;
  }
  return EditingCommandNameTable[first].id;
}

// Chooses the table by id range. In the four contiguous blocks the record is found by subtraction,
// and the rest goes to the binary search. The returned pointer refers to a constant table, so
// callers don't own or free it.
const EditingCommandRecord* EditingCommandRecordOf(int32_t id) {
  // Turns away 0, the answer for an unknown name, and negative numbers, which would become huge
  // unsigned keys in the cast below.
  if (id <= 0) return nullptr;
  const uint32_t key = static_cast<uint32_t>(id);
  // Id 60 lies in 45 to 88 and takes record 15. The ranges don't overlap, so the order of these
  // four tests makes no difference to the result.
  if (key >= kFirstSelectionModifyId && key < kFirstSelectionModifyId + kModifyCount) {
    return &kModifyRecords[key - kFirstSelectionModifyId];
  }
  if (key >= kFirstPageMoveId && key < kFirstPageMoveId + kPageCount) {
    return &kPageRecords[key - kFirstPageMoveId];
  }
  if (key >= kFirstSelectionCommandId && key < kFirstSelectionCommandId + kSelectionCommandCount) {
    return &kSelectionCommandRecords[key - kFirstSelectionCommandId];
  }
  if (key >= kFirstClipboardCommandId && key < kFirstClipboardCommandId + kClipboardCommandCount) {
    return &kClipboardCommandRecords[key - kFirstClipboardCommandId];
  }
  // What is left includes ids in no block, such as 93 or 149; the search answers null for them.
  return StyleOrContentRecordOf(key);
}

// The common gate of every query and of Execute. It also proves that the record and frame are not
// null, which the callers rely on when they dereference them afterwards.
bool EditingCommand::SupportedForSource() const {
  if (record_ == nullptr || frame_ == nullptr) return false;
  // The user skips the record's own support test, so commands marked with
  // SupportedFromMenuOrKeyBinding, which answers false, still work from menus and keys.
  if (source_ == kCommandOriginUser) return true;
  // A source that is neither user nor script is unsupported whatever the record says.
  return source_ == kCommandOriginScript && record_->is_supported(*frame_);
}

bool EditingCommand::IsSupported() const { return SupportedForSource(); }

// An unsupported command counts as disabled. The source is passed on because some predicates, such
// as EnabledWithSelection, are stricter for scripts.
bool EditingCommand::IsEnabled(Event* event) const {
  if (!SupportedForSource()) return false;
  return record_->is_enabled(*frame_, event, source_);
}

// Unsupported commands report the false state, so a caller that must tell them from a command that
// is merely off has to ask IsSupported first.
int32_t EditingCommand::State(Event* event) const {
  if (!SupportedForSource()) return kCommandStateFalse;
  return record_->state(*frame_, event);
}

// The record is passed to its own value function so that one shared function, ValueFromState, can
// serve many commands by reading the state pointer from it.
RefString EditingCommand::Value(Event* event) const {
  if (!SupportedForSource()) return RefString();
  return record_->value(*record_, *frame_, event);
}

// The steps must keep this order: listeners run before the document check because they can change
// the page, and layout is updated after them so that the executor works on the result. A false
// return can mean unsupported, disabled, a lost document or the executor's own answer.
bool EditingCommand::Execute(const RefString& value, Event* event) const {
  // 1.
  if (record_ == nullptr) return false;
  // 2. The enabled gate.
  if (!SupportedForSource()) return false;
  // A disabled command goes on only when its record sets allow_when_disabled. The test is made
  // once, before the event, and not repeated after listeners have run.
  if (!record_->is_enabled(*frame_, event, source_) && record_->allow_when_disabled == 0) {
    return false;
  }
  // Remembered before any listener runs, so the check in step 4 can notice that the frame has
  // moved to another document. It may be null here.
  Document* document = frame_->document();
  // 3. A user command announces itself.
  if (source_ == kCommandOriginUser) {
    // A kind of 0 means that the command sends no before-input event from here: Bold (6) has kind
    // 25, while BackColor (5) has 0 and goes straight on.
    const InputKind kind = InputKindForCommand(record_->id, *frame_);
    if (kind != 0) {
      Node* target = EditingEventTarget(document);
      // The ranges are worked out before the event is sent and kept in this local, since the call
      // below gets a pointer into it; without ranges that pointer is null.
      std::optional<StaticRangeList> ranges = TargetRangesForCommand(*this);
      // Insertions, line breaks and deletions cannot be cancelled.
      if (target != nullptr &&
          FireBeforeInputForCommand(target, kind, ranges ? &*ranges : nullptr) ==
              kDispatchCanceledByListener) {
        // A cancelled command counts as handled, so the result is true although the executor did
        // not run. Nothing is added to the usage histogram either.
        return true;
      }
    }
  }
  // 4. A handler took the document away from the frame.
  if (document == nullptr || frame_->document() != document || document->frame() != frame_) {
    // The frame and document must still point at each other, and a null document ends here as
    // well. The check applies to scripts too, although no event was sent for them above.
    return false;
  }
  // 5.
  UpdateStyleAndLayout(document);
  // 6.
  CommandUseHistogram()->Add(static_cast<int32_t>(record_->id));
  // 7.
  return record_->execute(*frame_, event, source_, value);
}

// Makes the command with the user as its source, which skips the record's support test. An unknown
// name still yields an object, but with a null record, so its queries and Execute answer false.
EditingCommand CreateCommand(FrameEditor& editor, std::string_view name) {
  return EditingCommand(EditingCommandRecordOf(LookupEditingCommandId(name)), kCommandOriginUser,
                        editor.frame());
}

bool ExecuteCommand(FrameEditor& editor, std::string_view name) {
  // 1. Deleting to the paragraph's end into the kill ring, else the character after the caret.
  if (CompareCommandNames(name, kKillToParagraphEndName) == 0) {
    // If deleting to the paragraph's end reports that it did nothing, one character forward is
    // deleted instead. Both calls pass true for the kill ring, so either text can be yanked later.
    if (!editor.DeleteInDirection(kDeleteForward, kParagraphBoundary, /*kill_ring=*/true,
                                  /*typing_action=*/false)) {
      (void)editor.DeleteInDirection(kDeleteForward, kCharacterGranularity, true, false);
    }
    // The name is handled whatever the second deletion did, so its result is dropped. This name
    // isn't in the table, which means it must be caught before CreateCommand.
    return true;
  }
  // FIXME: the two alias names, the misspelling advance and the spelling panel come with the
  // deletion commands and the spell checker; such names go through the table until then.
  // 5.
  return CreateCommand(editor, name).Execute(RefString(), nullptr);
}

// Unlike the overload without a value, this one doesn't catch the kill-ring name: here it goes to
// the table, isn't found and yields false.
bool ExecuteCommand(FrameEditor& editor, std::string_view name, const RefString& value) {
  // 1. Outside editable content the document moves scroll the frame to the document's ends.
  InProcessFrame* frame = editor.frame();
  // An editor without a frame leaves the owner null, which skips the scroll case below; the
  // command then fails in Execute for want of a frame.
  SelectionOwner* owner = frame != nullptr ? SelectionOwner::Of(*frame) : nullptr;
  const bool to_start = CompareCommandNames(name, kScrollToStartFallbackName) == 0;
  const bool to_end = CompareCommandNames(name, kScrollToEndFallbackName) == 0;
  // The scroll is chosen when the selection's start has no editing root. Inside editable content
  // the same name goes on to the table and moves the caret, MoveToDocumentStart as id 87.
  if ((to_start || to_end) && owner != nullptr && owner->document() != nullptr &&
      EditingRootOfPosition(owner->DisplaySelectionAfterUpdate().start()) == nullptr) {
    // This returns without going through Execute, so there is no enabled check, no before-input
    // event and no usage count; the answer is that of the scroll.
    return frame->event_handler().scroll().ScrollLogicallyWithBubbling(
        to_start ? kScrollUp : kScrollDown, kScrollByDocument, nullptr, nullptr);
  }
  // FIXME: the spelling panel name comes with the spell checker.
  // 3.
  return CreateCommand(editor, name).Execute(value, nullptr);
}

// Maps a command id to the kind of input event that announces it, or 0 for none. Commands with the
// same effect on the content share a kind, so the result can't be turned back into an id.
InputKind InputKindForCommand(uint32_t id, InProcessFrame& frame) {
  switch (id) {
    case 6:
    case 127:
      return 25;
    // Delete (13) is announced with the same kind as the two backspace commands, although its
    // executor may treat a user's range differently.
    case 11:
    case 12:
    case 13:
      return 19;
    case 14:
      return 20;
    case 15:
      return 15;
    // The next cases cross over on purpose: ids run line start, paragraph start, line end,
    // paragraph end, while the kinds run line start, line end, paragraph start, paragraph end. So
    // id 16 gives 17 and id 17 gives 16.
    case 16:
      return 17;
    case 17:
      return 16;
    case 18:
      return 18;
    case 20:
      return 13;
    case 21:
      return 14;
    case 32:
    case 42:
      return 1;
    case 34:
      return 6;
    case 36:
      return 2;
    case 37: {
      // InsertNewline (37) is the one command whose kind depends on the page, so style and layout
      // must be current before the selection is refreshed and its editability is read.
      UpdateStyleAndLayout(frame.document());
      SelectionOwner* owner = SelectionOwner::Of(frame);
      if (owner == nullptr) return 2;
      const DisplaySelection& shown = owner->cache().Refresh();
      Node* node = shown.start().AnchorNode();
      // In richly editable content the newline is announced like InsertParagraph (3), elsewhere
      // like InsertLineBreak (2). A selection without an anchor node also gives 2.
      return node != nullptr && node->IsRichlyEditableByStyle() ? 3 : 2;
    }
    case 38:
    case 40:
      return 3;
    case 39:
      return 4;
    case 43:
      return 5;
    case 44:
    case 128:
      return 26;
    case 107:
      return 24;
    case 122:
      return 28;
    case 124:
      return 30;
    case 125:
      return 29;
    case 129:
    case 131:
      return 27;
    case 132:
      return 23;
    // Reached by colors, fonts, alignment, links, selection moves, scrolling and the clipboard
    // block, among others; Execute sends no before-input event for them.
    default:
      return 0;
  }
}

// Finds the ranges that the before-input event reports. Deletions by a granularity compute theirs
// from the selection, and the other commands take the ranges of the event target. No value means
// that the event is sent without ranges.
std::optional<StaticRangeList> TargetRangesForCommand(const EditingCommand& command) {
  // 1.
  if (!command.IsSupported()) return std::nullopt;
  // The support test above has already excluded a null frame and a null record, so both can be
  // used directly from here on.
  InProcessFrame& frame = *command.frame();
  Node* target = EditingEventTarget(frame.document());
  // A target that isn't richly editable gets no ranges, so plain-text editing leaves here before
  // any selection work is done.
  if (target == nullptr || !target->IsRichlyEditableByStyle()) return std::nullopt;
  // 2.
  switch (command.record()->id) {
    // The last argument uses the granularity codes of the selection-modify table: 0 character, 1
    // word, 3 line, 4 paragraph. Delete (13) is not among these cases and takes the target's
    // ranges below.
    case 11:
    case 12:
      return TargetRangeAfterExtending(frame, kMoveBackward, 0);
    case 14:
      return TargetRangeAfterExtending(frame, kMoveForward, 0);
    case 15:
      return TargetRangeAfterExtending(frame, kMoveBackward, 3);
    case 16:
      return TargetRangeAfterExtending(frame, kMoveBackward, 4);
    case 17:
      return TargetRangeAfterExtending(frame, kMoveForward, 3);
    case 18:
      return TargetRangeAfterExtending(frame, kMoveForward, 4);
    case 20:
      return TargetRangeAfterExtending(frame, kMoveBackward, 1);
    case 21:
      return TargetRangeAfterExtending(frame, kMoveForward, 1);
    default:
      break;
  }
  // 3.
  StaticRangeList ranges = InputEventTargetRanges(target);
  // An empty list is turned into no value, so Execute passes null. The extending cases above
  // return their list as it is, so there an empty list still counts as a value.
  if (ranges.empty()) return std::nullopt;
  return ranges;
}

// Answers what a deletion would cover: a caret is extended in the given direction by the
// granularity, while an existing range is taken unchanged. The list holds one range, or none when
// there is no selection or no selection owner.
StaticRangeList TargetRangeAfterExtending(InProcessFrame& frame, int32_t direction,
                                          int32_t granularity) {
  StaticRangeList ranges;
  SelectionOwner* owner = SelectionOwner::Of(frame);
  if (owner == nullptr || owner->document() == nullptr) return ranges;
  // 1.
  UpdateStyleAndLayout(owner->document());
  // The extension is made on this local mover, which starts from the refreshed selection; layout
  // was updated first because movement by line depends on it.
  SelectionMover mover(&frame, owner->cache().Refresh());
  // 2.
  if (mover.selection().IsCaret()) {
    (void)mover.Modify(kSelectionAlterExtend, direction, granularity);
  }
  // 3.
  if (mover.selection().IsNone()) return ranges;
  // For DeleteWordBackward (20) with a caret, this is the stretch from one word back to the caret;
  // with text selected, it is that text.
  ranges.push_back(StaticRange::FromPositionRange(mover.selection().FirstRange()));
  return ranges;
}

// Turns a command's state into the text that scripts read. Commands share it and differ in the
// state function that their record names.
RefString ValueFromState(const EditingCommandRecord& record, InProcessFrame& frame, Event* event) {
  // Recognizes a command without a state by the function's address and returns a default string,
  // where calling it would wrongly report "false".
  if (record.state == &StateNone) return RefString();
  RefString text;
  // Just the true state becomes "true"; a mixed state, such as a selection that is partly bold,
  // reads "false" here and has to be asked for with the indeterminate query.
  MakeRefString(&text, record.state(frame, event) == kCommandStateTrue ? "true" : "false");
  return text;
}

RefString EmptyCommandValue(const EditingCommandRecord&, InProcessFrame&, Event*) {
  RefString text;
  MakeRefString(&text, "");
  return text;
}

// Does not update style, unlike CommandForName, which is otherwise the same; use it where the
// caller has no need of fresh style.
EditingCommand CreateScriptCommand(Document& document, std::string_view name) {
  InProcessFrame* frame = document.frame();
  // A document that has no frame, or is no longer the one its frame shows, gets a default command
  // instead of one that would act on another document.
  if (frame == nullptr || frame->document() != &document) return EditingCommand();
  return EditingCommand(EditingCommandRecordOf(LookupEditingCommandId(name)), kCommandOriginScript,
                        frame);
}

EditingCommand CommandForName(Document& document, std::string_view name) {
  InProcessFrame* frame = document.frame();
  if (frame == nullptr || frame->document() != &document) return EditingCommand();
  // Style is brought up to date before the command is handed out, because callers go on to ask for
  // its enabled state, state or value, which can depend on style.
  document.RunStyleUpdate();
  return EditingCommand(EditingCommandRecordOf(LookupEditingCommandId(name)), kCommandOriginScript,
                        frame);
}

namespace {

// Counts what scripts ask for, separately from CommandUseHistogram, which counts what is run by
// user and script together. A script's bold in disabled content adds to this one alone.
base::HistogramRoot* ScriptCommandHistogram() {
  static base::HistogramRoot* const histogram =
      base::SparseHistogram::FactoryGet("Editing.ScriptCommand", base::kReportingFlag);
  return histogram;
}

// The document's script commands, all with no event and the script source.
class CommandQueryHooks final : public DocumentCommandHooks {
 public:
  // The root structure is repaired before the command is made, so the frame lookup and style
  // update in CommandForName work on the repaired document.
  bool ExecuteCommand(Document& document, std::string_view name, const RefString& value) override {
    FrameEditor::RepairRootStructure(document);
    const EditingCommand command = CommandForName(document, name);
    // Recorded before running, so refused commands are included. Unknown names and commands closed
    // to scripts are counted under 0: "bold" adds to 6, "MoveWordLeft" to 0.
    ScriptCommandHistogram()->Add(command.IsSupported() ? static_cast<int32_t>(command.record()->id)
                                                        : 0);
    return command.Execute(value, nullptr);
  }

  // Answers all query kinds from one freshly made command. An unsupported command gives false for
  // every kind, so false alone doesn't say whether the command exists.
  bool QueryCommand(Document& document, std::string_view name, int32_t query,
                    RefString* value) override {
    const EditingCommand command = CommandForName(document, name);
    const bool supported = command.IsSupported();
    switch (query) {
      case kCommandQuerySupported:
        return supported;
      case kCommandQueryEnabled:
        return supported && command.IsEnabled(nullptr);
      case kCommandQueryState:
        return supported && command.State(nullptr) == kCommandStateTrue;
      case kCommandQueryIndeterminate:
        // Mixed is separate from true: for a partly bold selection the state query answers false
        // and this one true.
        return supported && command.State(nullptr) == kCommandStateMixed;
      case kCommandQueryValue:
        // The result says whether the command is supported, and the text goes through the pointer.
        // Callers may pass null; otherwise the string is overwritten even for an unsupported
        // command, so no old text stays in it.
        if (value != nullptr) *value = supported ? command.Value(nullptr) : RefString();
        return supported;
      default:
        return false;
    }
  }
};

// A single object without fields of its own, with static storage, so the registered pointer stays
// valid between install and uninstall and installing twice does no harm.
CommandQueryHooks g_command_query_hooks;

}  // namespace

// Replaces whatever hooks were set and drops the returned earlier ones, so they are not restored
// on uninstall.
void InstallDocumentCommandQueries() { SetDocumentCommandHooks(&g_command_query_hooks); }

// Clears the registration, then looks at what was there, since setting is what returns the current
// hooks.
void UninstallDocumentCommandQueries() {
  DocumentCommandHooks* before = SetDocumentCommandHooks(nullptr);
  // If someone else's hooks had been set in the meantime, they are put back, so a late uninstall
  // doesn't remove them.
  if (before != &g_command_query_hooks) SetDocumentCommandHooks(before);
}

// Reads from a copy of the samples, which the unique_ptr frees on return. Passing 0 gives the
// number of script requests that were unsupported or had an unknown name.
uint64_t ScriptCommandUseCount(uint32_t id) {
  const std::unique_ptr<base::SampleStore> samples = ScriptCommandHistogram()->CopySamples();
  return samples != nullptr ? static_cast<uint64_t>(samples->GetCount(static_cast<int32_t>(id)))
                            : 0;
}

// Counts runs that reached the executor through Execute, from users and scripts alike. The
// kill-ring deletion and the scroll shortcuts of ExecuteCommand bypass it and don't show up here.
uint64_t EditingCommandUseCount(uint32_t id) {
  const std::unique_ptr<base::SampleStore> samples = CommandUseHistogram()->CopySamples();
  return samples != nullptr ? static_cast<uint64_t>(samples->GetCount(static_cast<int32_t>(id)))
                            : 0;
}

}  // namespace engine
