/*
 * Holds the clipboard's data and the registered format names in one process-wide state behind a
 * single mutex. Having the clipboard open is separate from that mutex: it is a flag plus the
 * owning thread's id, and it lasts across calls. A writer opens, empties, sets and closes, all on
 * one thread; the reading functions take just the mutex and work whether or not the clipboard is
 * open.
 */
#include "win/desktop/clipboard.h"

#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace win {

namespace {

struct ClipboardState {
  std::mutex lock;
  std::condition_variable released;
  bool open = false;
  std::thread::id owner;
  std::map<uint32_t, std::string> data;
  std::map<std::u16string, uint32_t> registered;  // by lower-cased name
  std::map<uint32_t, std::u16string> names;
  uint32_t sequence = 0;
};

ClipboardState& State() {
  // Allocated once and never destroyed, so calls made during process exit still find a live state.
  static ClipboardState* state = new ClipboardState();
  return *state;
}

std::u16string Folded(const std::u16string& name) {
  std::u16string folded = name;
  for (char16_t& unit : folded) {
    // Folds A to Z alone; names that differ in the case of other letters get separate ids.
    if (unit >= u'A' && unit <= u'Z') unit = static_cast<char16_t>(unit - u'A' + u'a');
  }
  return folded;
}

// The caller must hold `state.lock`, which guards both fields.
bool OpenHere(const ClipboardState& state) {
  return state.open && state.owner == std::this_thread::get_id();
}

}  // namespace

uint32_t RegisterClipboardFormat(const std::u16string& name) {
  if (name.empty()) return 0;
  ClipboardState& state = State();
  std::lock_guard<std::mutex> hold(state.lock);
  const std::u16string key = Folded(name);
  auto found = state.registered.find(key);
  if (found != state.registered.end()) return found->second;
  // Names are never removed, so their count gives the next free id: 0xC000 for the first, 0xC001
  // for the second.
  const uint32_t id = kFirstRegisteredClipboardFormat + static_cast<uint32_t>(state.names.size());
  // Ids end at 0xFFFF, leaving room for 0x4000 names; after that new names get 0, while known ones
  // are still found above.
  if (id > 0xFFFF) return 0;
  state.registered[key] = id;
  // Keeps the spelling of the first registration, which later lookups by id return.
  state.names[id] = name;
  return id;
}

bool GetClipboardFormatName(uint32_t format, std::u16string* name) {
  ClipboardState& state = State();
  std::lock_guard<std::mutex> hold(state.lock);
  auto found = state.names.find(format);
  if (found == state.names.end()) return false;
  *name = found->second;
  return true;
}

void OpenClipboard() {
  ClipboardState& state = State();
  std::unique_lock<std::mutex> hold(state.lock);
  // The wait gives up the mutex while it sleeps, so the owner can still set data and close. Opens
  // don't nest: a thread must close before it opens again.
  state.released.wait(hold, [&] { return !state.open; });
  state.open = true;
  state.owner = std::this_thread::get_id();
}

void CloseClipboard() {
  ClipboardState& state = State();
  {
    std::lock_guard<std::mutex> hold(state.lock);
    // A close from a thread that isn't the owner is ignored, so it can't end another thread's
    // session.
    if (!OpenHere(state)) return;
    state.open = false;
  }
  // Waking one waiter is enough, since just one can open next.
  state.released.notify_one();
}

bool EmptyClipboard() {
  ClipboardState& state = State();
  std::lock_guard<std::mutex> hold(state.lock);
  if (!OpenHere(state)) return false;
  state.data.clear();
  ++state.sequence;
  return true;
}

bool SetClipboardData(uint32_t format, const std::string& data) {
  ClipboardState& state = State();
  std::lock_guard<std::mutex> hold(state.lock);
  // Format 0 is refused because the enumeration uses 0 as both its start and its end mark.
  if (!OpenHere(state) || format == 0) return false;
  state.data[format] = data;
  ++state.sequence;
  return true;
}

bool IsClipboardFormatAvailable(uint32_t format) {
  ClipboardState& state = State();
  std::lock_guard<std::mutex> hold(state.lock);
  return state.data.count(format) != 0;
}

uint32_t EnumClipboardFormats(uint32_t format) {
  ClipboardState& state = State();
  std::lock_guard<std::mutex> hold(state.lock);
  // Finds the first key above `format`, which itself need not hold data. With 1 and 13 stored, 0
  // gives 1, 1 gives 13 and 13 gives 0.
  auto next = state.data.upper_bound(format);
  return next == state.data.end() ? 0 : next->first;
}

bool GetClipboardData(uint32_t format, std::string* data) {
  ClipboardState& state = State();
  std::lock_guard<std::mutex> hold(state.lock);
  auto found = state.data.find(format);
  if (found == state.data.end()) return false;
  *data = found->second;
  return true;
}

std::vector<uint32_t> GetClipboardFormats() {
  ClipboardState& state = State();
  std::lock_guard<std::mutex> hold(state.lock);
  std::vector<uint32_t> formats;
  for (const auto& [format, data] : state.data) formats.push_back(format);
  return formats;
}

uint32_t GetClipboardSequenceNumber() {
  ClipboardState& state = State();
  std::lock_guard<std::mutex> hold(state.lock);
  return state.sequence;
}

}  // namespace win
