// SessionHistory: the list of entries a frame has shown, in order, with the one it shows now. Each
// entry keeps its URL, its serialized state (null: none), its scroll restoration mode, the
// document it belongs to and the saved states of that document's form controls: entries added by
// pushState or a fragment navigation share the document of the entry before them, a new document
// adds an entry of its own.
//
//   SessionHistory& session = ...;                       // the frame keeps one
//   session.CommitDocument("https://a.example/", false); // a new document: [a]
//   session.Push({"https://a.example/#x", state, 0});    // [a, a#x], current a#x
//   const SessionHistoryEntry* previous = session.EntryAt(session.current_index() - 1);
//
// When the frame leaves a document, every entry of it keeps the states of its form controls
// (SaveFormState); a document made again for one of them (a traversal to another document, a
// reload) restores its controls from them as it is parsed, and the entry hands them over once
// (TakeFormStateOfCurrent). Entries of the document still shown keep nothing: its controls hold
// their values themselves.
//
// Adding an entry drops every entry after the current one. The frame owns its session (frame
// layer) and gives it to the window's History through the frame hooks. Main thread only.

#ifndef ENGINE_HTML_SESSION_HISTORY_H_
#define ENGINE_HTML_SESSION_HISTORY_H_

#include <stdint.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/bindings/serialization/cloned_value_data.h"
#include "engine/bindings/support/plain_ref_pointer.h"
#include "engine/heap/ref_string.h"

namespace engine {

// Scroll restoration modes of an entry.
inline constexpr int32_t kScrollRestorationAuto = 0;
inline constexpr int32_t kScrollRestorationManual = 1;

struct SessionHistoryEntry {
  std::string url;
  PlainRefPointer<ClonedValueData> state;
  int32_t scroll_restoration = kScrollRestorationAuto;
  // The document the entry was shown in (a number the session hands out per document).
  uint64_t document = 0;
  // The saved states of the document's form controls, kept from when the frame left it (empty:
  // none), in the form controller's flat form.
  std::vector<RefString> form_state;
};

class SessionHistory {
 public:
  // The most entries kept; adding one more drops the oldest.
  static constexpr size_t kMaxEntries = 50;

  int32_t length() const { return static_cast<int32_t>(entries_.size()); }
  int32_t current_index() const { return current_; }
  // The current entry; null before the first document.
  SessionHistoryEntry* current() { return current_ >= 0 ? &entries_[current_] : nullptr; }
  const SessionHistoryEntry* current() const {
    return current_ >= 0 ? &entries_[current_] : nullptr;
  }
  // The entry at `index`; null outside the list.
  const SessionHistoryEntry* EntryAt(int32_t index) const {
    return index >= 0 && index < length() ? &entries_[index] : nullptr;
  }

  // A new document at `url` is shown. With a traversal pending (TraverseTo across documents) the
  // entry traversed to takes the new document and becomes current; else the document gets a new
  // entry, which takes the place of the current one when `replace` is true.
  void CommitDocument(const std::string& url, bool replace);
  // An entry of the current document: added after the current one, or in its place.
  void Push(SessionHistoryEntry entry);
  void Replace(SessionHistoryEntry entry);
  // Makes the entry at `index` current (same document); false outside the list.
  bool MoveTo(int32_t index);
  // The next committed document belongs to the entry at `index` (a traversal to another
  // document); -1 clears it.
  void set_pending_traversal(int32_t index) { pending_traversal_ = index; }
  // The frame is leaving the current entry's document: `state` goes to every entry of it.
  void SaveFormState(const std::vector<RefString>& state);
  // The states the current entry kept for its document's controls, which it gives up: the
  // document just made for it restores from them.
  std::vector<RefString> TakeFormStateOfCurrent();
  int32_t pending_traversal() const { return pending_traversal_; }

 private:
  std::vector<SessionHistoryEntry> entries_;
  int32_t current_ = -1;
  int32_t pending_traversal_ = -1;
  uint64_t next_document_ = 1;
};

}  // namespace engine

#endif  // ENGINE_HTML_SESSION_HISTORY_H_
