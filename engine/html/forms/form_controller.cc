/*
 * Saves the state of a document's form controls as a flat vector of strings and hands the states
 * back to matching controls later. FormElementsState groups the registered controls by form key
 * and writes a signature text, the keys and the states; ParseStateVector reads that layout back
 * and accepts it whole or not at all. Restoring takes a state out of the map as it is used, so
 * forms with equal signatures and controls with equal names and types must come up in the same
 * relative order as at saving. FormKeyGenerator numbers the forms on both sides.
 */
#include "engine/html/forms/form_controller.h"

#include <string>

#include "base/check/check.h"
#include "engine/dom/names/html_microsyntax.h"
#include "engine/dom/nodes/deferred_event_queue.h"
#include "engine/heap/hash_functions.h"
#include "engine/heap/ref_string_utf8.h"

namespace engine {
namespace {

// The fixed texts: the vector's first string, the opening of a form's structure, the separator
// before a form's ordinal, the key of controls without a counting owner.
constexpr char kSignatureText[] = "\n\r?% kiln form state 1 \n\r=&";
constexpr char kStructureOpening[] = " [";
constexpr char kOrdinalSeparator[] = "#&";
constexpr char kNoOwnerKey[] = "No owner";

RefString MakeText(const std::string& text) {
  RefString made;
  MakeRefStringFromUtf8(&made, text.data(), text.size());
  return made;
}

RefString Decimal(uint64_t value) { return MakeText(std::to_string(value)); }

// The unsigned decimal value of `text`; a text that is not a number (or does not fit in 32 bits)
// reads as 0.
uint32_t ToUnsigned(const RefString& text) {
  uint32_t length = text.Length();
  if (length == 0) return 0;
  uint64_t value = 0;
  for (uint32_t i = 0; i < length; ++i) {
    char16_t unit = text[i];
    if (unit < '0' || unit > '9') return 0;
    value = value * 10 + (unit - '0');
    // Checking after each digit also keeps the 64-bit sum from overflowing on a long text:
    // "4294967295" is accepted, "4294967296" reads as 0.
    if (value > UINT32_MAX) return 0;
  }
  return static_cast<uint32_t>(value);
}

// Accepts only lowercase ASCII letters and hyphens: "select-one" passes, while "Text" and the
// empty text fail and make SavedFormState::Deserialize reject its input.
bool IsValidTypeText(const RefString& type) {
  uint32_t length = type.Length();
  if (length == 0) return false;
  for (uint32_t i = 0; i < length; ++i) {
    char16_t unit = type[i];
    if (unit != '-' && (unit < 'a' || unit > 'z')) return false;
  }
  return true;
}

// Appends the names of the first two controls that can be restored, have a counting owner and have
// a name. Controls named user and pass give " [user pass ]"; a form without such controls gives "
// []". Renaming or reordering those first controls changes the form's signature, and states saved
// under the old one are no longer found.
void RecordFormStructure(const StatefulForm& form, std::string* out) {
  *out += kStructureOpening;
  uint32_t named = 0;
  for (StatefulFormControl* control : form.AssociatedElements()) {
    if (named >= 2) break;
    if (!control->SupportsStateRestore()) continue;
    if (CountingFormOwner(*control) == nullptr) continue;
    RefString name = control->Name();
    if (name.IsEmpty()) continue;
    *out += RefStringToUtf8(name);
    *out += ' ';
    ++named;
  }
  *out += ']';
}

}  // namespace

StatefulForm* CountingFormOwner(const StatefulFormControl& control) {
  // A control with a form attribute counts as ownerless even when FormOwner would name a form. It
  // is then saved under the shared no-owner key and stays out of the form's structure text.
  return control.HasFormAttribute() ? nullptr : control.FormOwner();
}

const RefString& FormStateSignature() {
  static const RefString* signature = new RefString(MakeText(kSignatureText).ToInterned());
  return *signature;
}

const InternedString& FileSelectionControlType() {
  static const InternedString* type = new InternedString("file");
  return *type;
}

// Writes the number of values and then the values, so {"a", "b"} becomes "2", "a", "b". A null
// value is written as the empty string and does not come back as null.
void SavedControlState::Serialize(FormStateVector* vector) const {
  vector->push_back(Decimal(values_.size()));
  for (const RefString& value : values_) {
    vector->push_back(value.IsNull() ? SharedEmptyString() : value);
  }
}

// Reads one state at *index and moves the index past it. Having nothing left to read is a failure,
// but a count of "0", or one that is not a number, gives an empty state that is not a failure.
SavedControlState SavedControlState::Deserialize(const FormStateVector& vector, uint32_t* index) {
  uint32_t size = static_cast<uint32_t>(vector.size());
  if (*index >= size) return Failure();
  uint32_t count = ToUnsigned(vector[*index]);
  *index += 1;
  if (count == 0) return SavedControlState();
  // Compared against what is left, so a huge count cannot wrap past the end of the vector.
  if (count > size - *index) return Failure();
  std::vector<RefString> values(vector.begin() + *index, vector.begin() + *index + count);
  *index += count;
  return SavedControlState(std::move(values));
}

size_t SavedFormState::ControlKeyHash::operator()(const ControlKey& key) const {
  // Hashes the addresses of the interned records, not their characters, which works because equal
  // interned texts share one record.
  uint64_t name = reinterpret_cast<uintptr_t>(key.name.record());
  uint64_t type = reinterpret_cast<uintptr_t>(key.type.record());
  return HashInt64(name) * 31u + HashInt64(type);
}

void SavedFormState::AppendControlState(const InternedString& name, const InternedString& type,
                                        SavedControlState state) {
  // States with the same name and type queue up in the order they were added; TakeControlState
  // hands them out from the front, so the first saved is the first restored.
  states_[ControlKey{name, type}].push_back(std::move(state));
  ++control_state_count_;
}

SavedControlState SavedFormState::TakeControlState(const InternedString& name,
                                                   const InternedString& type) {
  auto found = states_.find(ControlKey{name, type});
  if (found == states_.end()) return SavedControlState();
  SavedControlState state = std::move(found->second.front());
  found->second.pop_front();
  --control_state_count_;
  // An emptied queue is erased at once; the call to front() above relies on a found queue never
  // being empty.
  if (found->second.empty()) states_.erase(found);
  return state;
}

void SavedFormState::Serialize(FormStateVector* vector) const {
  // The count covers the states of all the queues together, since the reader uses it as its number
  // of rounds. One text control named q holding "x" gives "1", "q", "text", "1", "x".
  vector->push_back(Decimal(control_state_count_));
  for (const auto& [key, ring] : states_) {
    for (const SavedControlState& state : ring) {
      vector->push_back(key.name.string());
      vector->push_back(key.type.string());
      state.Serialize(vector);
    }
  }
}

std::unique_ptr<SavedFormState> SavedFormState::Deserialize(const FormStateVector& vector,
                                                            uint32_t* index) {
  uint32_t size = static_cast<uint32_t>(vector.size());
  if (*index >= size) return nullptr;
  uint32_t count = ToUnsigned(vector[*index]);
  *index += 1;
  // A form entry with no control states counts as malformed; FormElementsState creates an entry
  // only when it has a state to put in it.
  if (count == 0) return nullptr;
  auto saved = std::make_unique<SavedFormState>();
  for (uint32_t i = 0; i < count; ++i) {
    // Both the name and the type must be present: with 10 strings and the index at 9 only one is
    // left, and the form is rejected.
    if (*index + 1 >= size) return nullptr;
    const RefString& name = vector[*index];
    const RefString& type = vector[*index + 1];
    *index += 2;
    SavedControlState state = SavedControlState::Deserialize(vector, index);
    if (!IsValidTypeText(type) || state.IsFailure()) return nullptr;
    saved->AppendControlState(InternedString(name), InternedString(type), std::move(state));
  }
  return saved;
}

namespace {
FileSelectionPathReader g_file_selection_path_reader = nullptr;
}  // namespace

// Installs the process-wide reader and returns the one before it, so a caller can put that back.
// With null installed, ReferencedFilePaths adds nothing.
FileSelectionPathReader SetFileSelectionPathReader(FileSelectionPathReader reader) {
  FileSelectionPathReader previous = g_file_selection_path_reader;
  g_file_selection_path_reader = reader;
  return previous;
}

void SavedFormState::ReferencedFilePaths(std::vector<RefString>* result) const {
  // Note: the control's own reading decides, so that a path counts as referenced exactly when
  // restoring the state would show it; the vector's texts alone vouch for nothing.
  if (g_file_selection_path_reader == nullptr) return;
  for (const auto& [key, ring] : states_) {
    if (!(key.type == FileSelectionControlType())) continue;
    for (const SavedControlState& state : ring) {
      std::vector<RefString> paths = g_file_selection_path_reader(state);
      result->insert(result->end(), paths.begin(), paths.end());
    }
  }
}

SavedFormState* SavedFormStateMap::Find(const InternedString& key) const {
  auto found = entries_.find(key.record());
  return found == entries_.end() ? nullptr : found->second.state.get();
}

SavedFormState* SavedFormStateMap::Add(const InternedString& key,
                                       std::unique_ptr<SavedFormState> state) {
  // The first state stored under a key stays: for a repeated key the new state is dropped and the
  // existing one is returned. The entry holds the key itself beside the record address it is
  // looked up by.
  auto [entry, added] = entries_.try_emplace(key.record(), Entry{key, nullptr});
  if (added) entry->second.state = std::move(state);
  return entry->second.state.get();
}

void SavedFormStateMap::Remove(const InternedString& key) { entries_.erase(key.record()); }

RefString FormSignature(const StatefulForm& form) {
  std::string text;
  RefString action = form.ActionAttribute();
  if (!action.IsEmpty()) {
    runtime_base::ParsedUrl url = form.ResolveUrl(StripMarkupSpaces(action));
    if (!url.is_empty()) {
      std::string url_text = url.text();
      // The query (and the fragment after it) do not tell forms apart.
      size_t query = url.has_query() ? url_text.find('?') : std::string::npos;
      // Cuts from the question mark up to, but not including, a following hash sign:
      // "/send?a=1#top" contributes "/send#top", and "/send?a=1" contributes "/send".
      if (query != std::string::npos) {
        size_t fragment = url_text.find('#', query);
        url_text.erase(query, fragment == std::string::npos ? std::string::npos : fragment - query);
      }
      text += url_text;
    }
  }
  RecordFormStructure(form, &text);
  return MakeText(text);
}

InternedString FormKeyGenerator::FormKey(const StatefulFormControl& control) {
  StatefulForm* form = CountingFormOwner(control);
  if (form == nullptr) {
    static const InternedString* no_owner = new InternedString(kNoOwnerKey);
    return *no_owner;
  }
  // A form keeps its first key while it is cached here, even if its controls or action change
  // afterwards. Computing it again would also use up another ordinal.
  auto known = form_keys_.find(form);
  if (known != form_keys_.end()) return known->second;
  RefString signature = FormSignature(*form).ToInterned();
  auto [entry, added] = ordinals_.try_emplace(signature.record(), signature, 0u);
  // Forms with the same signature are told apart by the order in which they first ask: the first
  // gets signature#&0, the second signature#&1.
  uint32_t ordinal = entry->second.second++;
  InternedString key(
      MakeText(RefStringToUtf8(signature) + kOrdinalSeparator + std::to_string(ordinal)));
  form_keys_.emplace(form, key);
  return key;
}

void FormStateController::AddControl(StatefulFormControl* control) {
  if (index_.count(control) != 0) return;
  controls_.push_back(control);
  // The stored iterator lets RemoveControl erase without a search, so the container must keep its
  // iterators valid while other controls come and go.
  index_.emplace(control, std::prev(controls_.end()));
}

void FormStateController::RemoveControl(StatefulFormControl* control) {
  auto found = index_.find(control);
  KILN_CHECK(found != index_.end(), "unregistering a form control that is not registered");
  controls_.erase(found->second);
  index_.erase(found);
}

void FormStateController::ForgetForm(const StatefulForm* form) {
  // The generator caches keys by form pointer, so a form that goes away has to be dropped here
  // before another form can appear at the same address.
  if (key_generator_ != nullptr) key_generator_->ForgetForm(form);
}

FormStateVector FormStateController::FormElementsState() const {
  // A fresh generator starts the ordinals at 0 for each save, following registration order, and
  // leaves the numbering used for restoring untouched.
  FormKeyGenerator generator;
  SavedFormStateMap map;
  for (StatefulFormControl* control : controls_) {
    if (!control->SupportsStateRestore() || !control->ShouldSaveAndRestoreFormControlState()) {
      continue;
    }
    InternedString key = generator.FormKey(*control);
    SavedFormState* saved = map.Find(key);
    if (saved == nullptr) saved = map.Add(key, std::make_unique<SavedFormState>());
    saved->AppendControlState(InternedString(control->Name()), control->FormControlType(),
                              control->SaveFormControlState());
  }
  FormStateVector vector;
  vector.reserve(size_t{4} * controls_.size());
  vector.push_back(FormStateSignature());
  map.ForEach([&vector](const InternedString& key, const SavedFormState& saved) {
    vector.push_back(key.string());
    saved.Serialize(&vector);
  });
  // Only the signature was written, so nothing was saved; the caller gets an empty vector.
  if (vector.size() == 1) vector.clear();
  return vector;
}

void FormStateController::ParseStateVector(const FormStateVector& vector, SavedFormStateMap* map) {
  map->Clear();
  if (vector.empty() || !(vector[0] == FormStateSignature())) return;
  uint32_t size = static_cast<uint32_t>(vector.size());
  uint32_t index = 1;
  // A form needs at least its key and a count. A single leftover string ends the loop with the
  // index one short of the size, and the check at the end then clears the map.
  while (index + 1 < size) {
    InternedString key(vector[index]);
    index += 1;
    std::unique_ptr<SavedFormState> saved = SavedFormState::Deserialize(vector, &index);
    if (saved == nullptr) {
      // The size is at least 1 here, so 0 can never equal it and the final check discards the
      // forms already read too.
      index = 0;
      break;
    }
    map->Add(key, std::move(saved));
  }
  // Only a vector consumed exactly restores anything.
  if (index != size) map->Clear();
}

SavedControlState FormStateController::TakeSavedState(const StatefulFormControl& control) {
  if (saved_.IsEmpty()) return SavedControlState();
  // The generator lives on between calls, so ordinals continue from form to form; a new one per
  // call would give every form ordinal 0.
  if (key_generator_ == nullptr) key_generator_ = std::make_unique<FormKeyGenerator>();
  InternedString key = key_generator_->FormKey(control);
  SavedFormState* saved = saved_.Find(key);
  if (saved == nullptr) return SavedControlState();
  SavedControlState state =
      saved->TakeControlState(InternedString(control.Name()), control.FormControlType());
  // Dropping a used-up form lets the map become empty, after which the early returns here and in
  // RestoreControlStatesIn apply.
  if (saved->IsEmpty()) saved_.Remove(key);
  return state;
}

void FormStateController::RestoreControlStatesIn(const StatefulForm& form) {
  // With nothing saved every control would take nothing (TakeSavedState), and no event
  // would be held: the form's controls are not listed, which for a page of many forms (each
  // listing from its own place to the end of the tree) would cost a walk per form.
  if (saved_.IsEmpty()) return;
  // Input and change events that restoring fires are delivered once the whole form is restored.
  DeferredEventScope hold_events;
  for (StatefulFormControl* control : form.AssociatedElements()) {
    if (!control->SupportsStateRestore()) continue;
    if (!control->ShouldSaveAndRestoreFormControlState()) continue;
    // Skips controls with a form attribute, whose states lie under the no-owner key and not under
    // this form's.
    if (CountingFormOwner(*control) != &form) continue;
    SavedControlState state = TakeSavedState(*control);
    // The state has been taken even when it holds no values, which keeps later controls of the
    // same name and type in step with their own states.
    if (state.value_count() > 0) control->RestoreFormControlState(state);
  }
}

std::vector<RefString> FormStateController::GetReferencedFilePaths(const FormStateVector& vector) {
  SavedFormStateMap map;
  ParseStateVector(vector, &map);
  std::vector<RefString> paths;
  map.ForEach([&paths](const InternedString&, const SavedFormState& saved) {
    saved.ReferencedFilePaths(&paths);
  });
  return paths;
}

FormStateController* EnsureFormController(Document& document) {
  if (FormStateController* controller = FormControllerOf(document)) return controller;
  auto made = std::make_unique<FormStateController>();
  // The raw pointer is read before the move, which hands ownership to the document and leaves the
  // unique pointer null.
  FormStateController* controller = made.get();
  document.set_form_state(std::move(made));
  // Note: the frame's loader keeps no history items yet, so the registered controls are not
  // stored with the current item; whoever saves the states asks the document's controller.
  return controller;
}

FormStateController* FormControllerOf(const Document& document) {
  // The form-state slot holds nothing but a form controller.
  return static_cast<FormStateController*>(document.form_state());
}

}  // namespace engine
