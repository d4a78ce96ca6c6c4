// FrameEditorLink: the selection owner's line to its frame's editor. The owner tells the editor
// of every stored change and of the two typing facts it ends (an open typing run, a typing
// style), and asks it for the typing style; edits hand it a new one through the owner. The
// editor, which sits above the selection in the editing layer, attaches itself as the link's
// listener when it is made with the frame. Without a listener the calls only count.
//
//   owner->editor().OnSelectionChanged(old_start, options);   // reaches the frame's editor
//
// Main thread only; the listener is the frame's editor and lives as long as the owner.

#ifndef ENGINE_EDITING_SELECTION_FRAME_EDITOR_LINK_H_
#define ENGINE_EDITING_SELECTION_FRAME_EDITOR_LINK_H_

#include <stdint.h>

#include "engine/editing/positions/position.h"

namespace engine {

class EditStyle;

class SelectionChangeListener {
 public:
  virtual ~SelectionChangeListener() = default;
  // After each stored change, with the old selection's start and the change's options.
  virtual void OnSelectionChanged(const Position& old_start, uint32_t options) = 0;
  // The last command stops being open for more typing.
  virtual void EndTypingRun() = 0;
  // The typing style is dropped.
  virtual void ClearTypingStyle() = 0;
  // The style the next typed text takes (null when none).
  virtual EditStyle* TypingStyle() const { return nullptr; }
  // An edit gives the style the next typed text takes (null drops it).
  virtual void SetTypingStyle(EditStyle*) {}
  // Whether style commands write inline style rather than presentational tags.
  virtual bool StyleWithCss() const { return false; }
  // Whether typed text replaces the characters after the caret.
  virtual bool IsOverwriteMode() const { return false; }
};

// While one lives, the typing edit is changing the document itself: the node removals its steps
// make do not end the open typing run.
class TypingRunKeptScope {
 public:
  TypingRunKeptScope() { ++depth_; }
  ~TypingRunKeptScope() { --depth_; }
  TypingRunKeptScope(const TypingRunKeptScope&) = delete;
  TypingRunKeptScope& operator=(const TypingRunKeptScope&) = delete;
  static bool Active() { return depth_ > 0; }

 private:
  static inline int32_t depth_ = 0;
};

struct FrameEditorLink {
  void OnSelectionChanged(const Position& old_start, uint32_t options) {
    ++selection_changes;
    last_old_start = old_start;
    last_options = options;
    if (listener != nullptr) listener->OnSelectionChanged(old_start, options);
  }
  void EndTypingRun() {
    if (listener != nullptr) listener->EndTypingRun();
  }
  void ClearTypingStyle() {
    if (listener != nullptr) listener->ClearTypingStyle();
  }
  EditStyle* TypingStyle() const { return listener != nullptr ? listener->TypingStyle() : nullptr; }
  void SetTypingStyle(EditStyle* style) {
    if (listener != nullptr) listener->SetTypingStyle(style);
  }
  bool StyleWithCss() const { return listener != nullptr && listener->StyleWithCss(); }
  bool IsOverwriteMode() const { return listener != nullptr && listener->IsOverwriteMode(); }

  SelectionChangeListener* listener = nullptr;
  // What the link was told, for the owner's own checks.
  int32_t selection_changes = 0;
  Position last_old_start;
  uint32_t last_options = 0;
};

}  // namespace engine

#endif  // ENGINE_EDITING_SELECTION_FRAME_EDITOR_LINK_H_
