// The style layer's part in the style sheets of processing instructions: a style-sheet
// instruction in the node tree decides what to load (engine/dom/nodes/character_data.h), and the
// layer that owns sheet objects, fetching and the style engine's bookkeeping does the rest
// through these hooks, installed once at start-up. Without them an instruction loads nothing.
//
//   InstructionSheetLoad* load = hooks->start_css_fetch(instruction, url, charset);
//   ...                     // the fetch ends: the load calls instruction->OnCssSheetFetched(...)
//
// Main thread only.

#ifndef ENGINE_DOM_HOOKS_INSTRUCTION_SHEET_HOOKS_H_
#define ENGINE_DOM_HOOKS_INSTRUCTION_SHEET_HOOKS_H_

#include <stdint.h>

#include "engine/heap/ref_string.h"
#include "runtime_base/heap/gc_tracer.h"
#include "runtime_base/url/parsed_url.h"

namespace engine {

class Document;
class Node;
class NodeScope;
class ProcessingInstruction;

// One instruction's fetched sheet: the fetch while it runs, then the sheet object made from it.
// Collected; made by the style layer and held by its instruction. The object's first base is this
// class, so the instruction traces it through this pointer.
class InstructionSheetLoad {
 public:
  virtual ~InstructionSheetLoad() = default;
  virtual void Trace(runtime_base::GcTracer* tracer) const = 0;

  // Makes the sheet object for the fetched response (base URL and charset of the response) with
  // the instruction's title, media and alternate state.
  virtual void CreateSheet(const runtime_base::ParsedUrl& base_url, const RefString& charset,
                           const RefString& title, const RefString& media, bool alternate) = 0;
  // Parses the fetched text into the sheet made by CreateSheet and tells its contents the load is
  // complete (which may end the pending count through OnSheetLoadFinished).
  virtual void ParseFetchedText() = 0;
  // Whether the sheet still waits for what it imports.
  virtual bool SheetIsLoading() const = 0;
  // Whether a sheet object exists.
  virtual bool HasSheet() const = 0;
  // Stops hearing from the fetch (a finished load keeps its sheet).
  virtual void ReleaseFetch() = 0;
  // The sheet leaves its owner and the style engine stops using it.
  virtual void DetachSheet() = 0;
};

struct InstructionSheetHooks {
  // Starts fetching the CSS sheet at `url`; null when nothing is fetched (no loader, a refused
  // request). The load calls back ProcessingInstruction::OnCssSheetFetched when the response is
  // complete, at once for a finished resource.
  InstructionSheetLoad* (*start_css_fetch)(ProcessingInstruction* owner,
                                           const runtime_base::ParsedUrl& url,
                                           const RefString& charset);
  // The style engine's pending-sheet count (`flag` is the owner's blocking byte).
  void (*add_pending_sheet)(Document& document, uint8_t* flag);
  void (*remove_pending_sheet)(Document& document, Node* owner, uint8_t flag);
  // The owner nodes of a tree scope whose sheets the style engine reads.
  void (*add_candidate)(Node* node);
  void (*remove_candidate)(Node* node, NodeScope* former_scope);
  // Offers `title` as the preferred style-sheet set name (taken only while none is set).
  void (*offer_preferred_title)(Document& document, const RefString& title);
};

void SetInstructionSheetHooks(const InstructionSheetHooks* hooks);
const InstructionSheetHooks* GetInstructionSheetHooks();

}  // namespace engine

#endif  // ENGINE_DOM_HOOKS_INSTRUCTION_SHEET_HOOKS_H_
