// Find: searching a document for a text relative to a reference range (the selection, or the
// previous match), forwards or backwards, optionally starting inside the reference and wrapping
// around to search the whole document; and the frame editor's two uses of it: selecting the next
// match (script find) and answering the next match scrolled into view (find in page).
//
//   bool found = engine::FindText(frame, target, engine::kFindWrapAround);  // selects and reveals
//   engine::Range* next = engine::FindTextAndReveal(frame, target, previous, options);
//
// Options are the find options of plain_text_search.h: kFindBackwards, kFindWrapAround,
// kFindStartInSelection, kFindIgnoreCase; FindText adds kFindForScript. The frame editor's
// FindText and FindTextAndReveal run these in its frame. Each brings style and layout up to date
// first. Main thread only.

#ifndef ENGINE_EDITING_EDITOR_FIND_TEXT_H_
#define ENGINE_EDITING_EDITOR_FIND_TEXT_H_

#include <stdint.h>

#include "engine/editing/iterators/plain_text_search.h"
#include "engine/editing/positions/position_range.h"
#include "engine/heap/ref_string.h"

namespace engine {

class Document;
class InProcessFrame;
class Range;

// The next match of `target` in `document` relative to `reference` (a null reference: the whole
// document), or null; null for a null or empty target.
Range* LocateStringFromReference(Document& document, const RefString& target,
                                 const PositionRange& reference, uint32_t options);
Range* LocateStringFromReferenceInFlatTree(Document& document, const RefString& target,
                                           const FlatPositionRange& reference, uint32_t options);

// Searches from the frame's selection; the match becomes the selection and is revealed. Whether
// a match was found (the selection is left alone when none was).
bool FindText(InProcessFrame& frame, const RefString& target, uint32_t options);
// Searches from `previous` (null: the whole document) over the flat tree; the match is scrolled
// into view and becomes the starting point of sequential focus navigation; the selection is not
// changed. The match, or null.
Range* FindTextAndReveal(InProcessFrame& frame, const RefString& target, Range* previous,
                         uint32_t options);

}  // namespace engine

#endif  // ENGINE_EDITING_EDITOR_FIND_TEXT_H_
