// The editing command table: the one road by which scripts and the user's menus and key bindings
// ask the editing system to do something to a frame's document. Every command is a static record
// (an id, execute, is-supported, is-enabled, state and value functions and two flag bytes) in one
// table indexed by id; a second static table, sorted under ASCII case-insensitive comparison,
// maps names to ids. A caller takes a small handle (record, source, frame) by name and asks it
// whether it is supported and enabled, or runs it. A user command first announces itself to the
// page as a cancelable before-input event carrying its target ranges.
//
//   engine::EditingCommand command = engine::CreateCommand(*editor, "MoveWordForward");
//   if (command.IsEnabled(nullptr)) command.Execute(RefString(), nullptr);
//
// Both tables are constant; handles are transient values. Main thread only; running a command
// runs script.

#ifndef ENGINE_EDITING_EDITOR_EDITING_COMMAND_TABLE_H_
#define ENGINE_EDITING_EDITOR_EDITING_COMMAND_TABLE_H_

#include <stddef.h>
#include <stdint.h>

#include <optional>
#include <string_view>
#include <vector>

#include "engine/heap/ref_string.h"

namespace engine {

class Document;
class Event;
class FrameEditor;
class InProcessFrame;
class StaticRange;

// The target ranges of a before-input event; the ranges are held only while it is dispatched.
using StaticRangeList = std::vector<StaticRange*>;

// Who asks: the frame's menus and key bindings (0) or a page's script (1).
enum CommandOrigin : uint32_t {
  kCommandOriginUser = 0,
  kCommandOriginScript = 1,
};

// A command's state: 0 false, 1 true, 2 mixed (true for part of the selection only).
enum CommandTriState : int32_t {
  kCommandStateFalse = 0,
  kCommandStateTrue = 1,
  kCommandStateMixed = 2,
};

// The kind a before-input event of a command carries (0: no event is fired).
using InputKind = int32_t;

struct EditingCommandRecord {
  uint32_t id;
  bool (*execute)(InProcessFrame& frame, Event* event, uint32_t source, const RefString& value);
  bool (*is_supported)(InProcessFrame& frame);
  bool (*is_enabled)(InProcessFrame& frame, Event* event, uint32_t source);
  int32_t (*state)(InProcessFrame& frame, Event* event);
  RefString (*value)(const EditingCommandRecord& record, InProcessFrame& frame, Event* event);
  // Set per command; nothing here reads it.
  uint8_t reserved;
  // Nonzero: Execute runs the command although is-enabled answered false.
  uint8_t allow_when_disabled;
};

struct EditingCommandNameEntry {
  const char* name;
  int32_t id;
};

// The name table, sorted under the comparison LookupEditingCommandId uses.
extern const EditingCommandNameEntry EditingCommandNameTable[];
extern const size_t kEditingCommandNameCount;
// The largest command id.
extern const uint32_t kEditingCommandMaxId;

// The id of `name` (ASCII case-insensitive), 0 when the name is not in the table.
int32_t LookupEditingCommandId(std::string_view name);
// The record of `id`, null for 0 and for ids no command has.
const EditingCommandRecord* EditingCommandRecordOf(int32_t id);

// The command handle.
class EditingCommand {
 public:
  EditingCommand() = default;
  EditingCommand(const EditingCommandRecord* record, uint32_t source, InProcessFrame* frame)
      : record_(record), source_(source), frame_(record != nullptr ? frame : nullptr) {}

  const EditingCommandRecord* record() const { return record_; }
  uint32_t source() const { return source_; }
  InProcessFrame* frame() const { return frame_; }

  // Whether a script may use the command (source 1) or the user has it (source 0).
  bool IsSupported() const;
  bool IsEnabled(Event* event) const;
  int32_t State(Event* event) const;
  RefString Value(Event* event) const;
  // Runs the command: the enabled gate (or allow-when-disabled), a user command's before-input
  // event, style and layout, then the executor. False when it did not run.
  [[nodiscard]] bool Execute(const RefString& value, Event* event) const;

 private:
  bool SupportedForSource() const;

  const EditingCommandRecord* record_ = nullptr;
  uint32_t source_ = kCommandOriginUser;
  InProcessFrame* frame_ = nullptr;
};

// A user-source handle for `name` on the editor's frame.
EditingCommand CreateCommand(FrameEditor& editor, std::string_view name);
// A script-source handle for `name` on `document`'s frame: none unless the document is still its
// frame's current document.
EditingCommand CreateScriptCommand(Document& document, std::string_view name);
// The handle script's execCommand runs: the script source on `document`'s frame after the
// document's style update; none (no record, no frame) unless the document is its frame's current
// document. A name that is no command gives a handle without a record.
EditingCommand CommandForName(Document& document, std::string_view name);
// The samples of script-run commands: the command's id, 0 for a name that is no command or a
// command scripts may not use.
uint64_t ScriptCommandUseCount(uint32_t id);
// The document's script-facing command queries through the table (call once at start-up).
void InstallDocumentCommandQueries();
void UninstallDocumentCommandQueries();
// The user entry points of the embedding application (menus, key bindings).
bool ExecuteCommand(FrameEditor& editor, std::string_view name);
bool ExecuteCommand(FrameEditor& editor, std::string_view name, const RefString& value);

// The before-input kind of a command id: an input type of engine/html/events/input_event.h.
InputKind InputKindForCommand(uint32_t id, InProcessFrame& frame);
// The target ranges a user command's before-input event carries; none when it carries none.
std::optional<StaticRangeList> TargetRangesForCommand(const EditingCommand& command);
// The range the selection would cover after extending a caret by one step.
StaticRangeList TargetRangeAfterExtending(InProcessFrame& frame, int32_t direction,
                                          int32_t granularity);

// The value function of commands whose value is their state, and the empty value.
RefString ValueFromState(const EditingCommandRecord& record, InProcessFrame& frame, Event* event);
RefString EmptyCommandValue(const EditingCommandRecord& record, InProcessFrame& frame,
                            Event* event);

// How many times the command of `id` ran, as the commands' usage histogram counted.
uint64_t EditingCommandUseCount(uint32_t id);

}  // namespace engine

#endif  // ENGINE_EDITING_EDITOR_EDITING_COMMAND_TABLE_H_
