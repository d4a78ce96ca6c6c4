// FormStateController: saves the states of a document's stateful form controls into a flat vector
// of strings kept with the history entry, and hands each control its saved state back when the
// document is parsed again after a back or forward navigation.
//
//   std::vector<RefString> saved = controller.FormElementsState();
//   ...                                      // the document is parsed again
//   FormStateController next;
//   next.SetStateToRestore(saved);
//   next.RestoreControlStatesIn(form);        // when the form element finishes parsing
//
// A control is matched by its form key (the form's action URL without its query, the names of its
// first two named controls and an ordinal among identical forms) and within the form by its name
// and type; controls sharing all three receive their states in document order. A vector that is
// malformed anywhere restores nothing.
//
// The form-control classes implement `StatefulFormControl` and `StatefulForm`; they register a
// control when it is inserted into the document outside any shadow tree and unregister it on
// removal.

#ifndef ENGINE_HTML_FORMS_FORM_CONTROLLER_H_
#define ENGINE_HTML_FORMS_FORM_CONTROLLER_H_

#include <stdint.h>

#include <deque>
#include <list>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/dom/nodes/document.h"
#include "engine/heap/ref_string.h"
#include "runtime_base/url/parsed_url.h"

namespace engine {

using FormStateVector = std::vector<RefString>;

class SavedControlState {
 public:
  enum class Type : uint32_t { kSkip = 0, kRestore = 1, kFailure = 2 };

  SavedControlState() = default;
  static SavedControlState Failure() { return SavedControlState(Type::kFailure); }
  explicit SavedControlState(std::vector<RefString> values)
      : type_(Type::kRestore), values_(std::move(values)) {}

  Type type() const { return type_; }
  bool IsFailure() const { return type_ == Type::kFailure; }
  const std::vector<RefString>& values() const { return values_; }
  uint32_t value_count() const { return static_cast<uint32_t>(values_.size()); }
  void Append(const RefString& value) {
    type_ = Type::kRestore;
    values_.push_back(value);
  }

  // Appends the value count in decimal, then each value (a null value as the empty string).
  void Serialize(FormStateVector* vector) const;
  // Reads a state at `*index`: a skip state for a count of 0, a failure for a missing count or a
  // count running past the end of the vector.
  static SavedControlState Deserialize(const FormStateVector& vector, uint32_t* index);

 private:
  explicit SavedControlState(Type type) : type_(type) {}
  Type type_ = Type::kSkip;
  std::vector<RefString> values_;
};

class StatefulForm;

// What the controller needs of a listed element of a form.
class StatefulFormControl {
 public:
  virtual ~StatefulFormControl() = default;
  // Whether the element's class saves state at all (a listed element such as an output does not).
  virtual bool SupportsStateRestore() const = 0;
  // Whether this control's state is to be saved and restored now.
  virtual bool ShouldSaveAndRestoreFormControlState() const = 0;
  virtual RefString Name() const = 0;
  virtual InternedString FormControlType() const = 0;
  virtual StatefulForm* FormOwner() const = 0;
  virtual bool HasFormAttribute() const = 0;
  virtual SavedControlState SaveFormControlState() const = 0;
  virtual void RestoreFormControlState(const SavedControlState& state) = 0;
};

// What the controller needs of a form element.
class StatefulForm {
 public:
  virtual ~StatefulForm() = default;
  virtual std::vector<StatefulFormControl*> AssociatedElements() const = 0;
  virtual RefString ActionAttribute() const = 0;
  // `text` resolved against the form's document.
  virtual runtime_base::ParsedUrl ResolveUrl(const RefString& text) const = 0;
};

// The form owner that counts for keys and restoring: none for a control carrying the form
// attribute (its owner may not be known yet while the document is parsed).
StatefulForm* CountingFormOwner(const StatefulFormControl& control);

// The fixed texts of the state vector.
const RefString& FormStateSignature();
// The type of file-selection controls, whose states name files.
const InternedString& FileSelectionControlType();

// How a file-selection control reads a saved state of its own: the paths of the files it would
// restore from it, in order. The form-control layer installs its reader at start-up (null: none);
// installing answers the previous reader. A saved state comes from outside the page, so without a
// reader it names no file at all.
using FileSelectionPathReader = std::vector<RefString> (*)(const SavedControlState& state);
FileSelectionPathReader SetFileSelectionPathReader(FileSelectionPathReader reader);

// The action URL without its query, then the names of the first two named controls.
RefString FormSignature(const StatefulForm& form);

class SavedFormState {
 public:
  void AppendControlState(const InternedString& name, const InternedString& type,
                          SavedControlState state);
  // The front state saved for (name, type), or a skip state.
  SavedControlState TakeControlState(const InternedString& name, const InternedString& type);
  void Serialize(FormStateVector* vector) const;
  // Null for any malformed entry.
  static std::unique_ptr<SavedFormState> Deserialize(const FormStateVector& vector,
                                                     uint32_t* index);
  // Appends the paths the file-selection states name, as the installed reader reads them.
  void ReferencedFilePaths(std::vector<RefString>* result) const;

  uint32_t control_state_count() const { return control_state_count_; }
  bool IsEmpty() const { return states_.empty(); }

 private:
  struct ControlKey {
    InternedString name;
    InternedString type;
    bool operator==(const ControlKey& other) const {
      return name == other.name && type == other.type;
    }
  };
  struct ControlKeyHash {
    size_t operator()(const ControlKey& key) const;
  };
  std::unordered_map<ControlKey, std::deque<SavedControlState>, ControlKeyHash> states_;
  uint32_t control_state_count_ = 0;
};

class SavedFormStateMap {
 public:
  SavedFormState* Find(const InternedString& key) const;
  // Inserts unless the key is there (the first occurrence wins); returns the entry's state.
  SavedFormState* Add(const InternedString& key, std::unique_ptr<SavedFormState> state);
  void Remove(const InternedString& key);
  void Clear() { entries_.clear(); }
  bool IsEmpty() const { return entries_.empty(); }
  uint32_t size() const { return static_cast<uint32_t>(entries_.size()); }
  template <typename Visit>
  void ForEach(Visit&& visit) const {
    for (const auto& [record, entry] : entries_) visit(entry.key, *entry.state);
  }

 private:
  struct Entry {
    InternedString key;
    std::unique_ptr<SavedFormState> state;
  };
  std::unordered_map<RefStringRecord*, Entry> entries_;
};

class FormKeyGenerator {
 public:
  InternedString FormKey(const StatefulFormControl& control);
  void ForgetForm(const StatefulForm* form) { form_keys_.erase(form); }

 private:
  std::unordered_map<const StatefulForm*, InternedString> form_keys_;
  std::unordered_map<RefStringRecord*, std::pair<RefString, uint32_t>> ordinals_;
};

// One per document (EnsureFormController), or made on its own for a parse that restores states.
class FormStateController final : public DocumentFormState {
 public:
  FormStateController() = default;
  FormStateController(const FormStateController&) = delete;
  FormStateController& operator=(const FormStateController&) = delete;

  void AddControl(StatefulFormControl* control);
  // Removing a control that is not registered traps.
  void RemoveControl(StatefulFormControl* control);
  bool IsRegistered(StatefulFormControl* control) const { return index_.count(control) != 0; }
  // A form element is going away: its key is dropped.
  void ForgetForm(const StatefulForm* form);

  FormStateVector FormElementsState() const;
  // The states a parsed document restores from.
  void SetStateToRestore(const FormStateVector& vector) { ParseStateVector(vector, &saved_); }
  const SavedFormStateMap& saved_state() const { return saved_; }

  SavedControlState TakeSavedState(const StatefulFormControl& control);
  void RestoreControlStatesIn(const StatefulForm& form);

  static void ParseStateVector(const FormStateVector& vector, SavedFormStateMap* map);
  static std::vector<RefString> GetReferencedFilePaths(const FormStateVector& vector);

 private:
  std::list<StatefulFormControl*> controls_;
  std::unordered_map<StatefulFormControl*, std::list<StatefulFormControl*>::iterator> index_;
  SavedFormStateMap saved_;
  std::unique_ptr<FormKeyGenerator> key_generator_;
};

// The document's controller, made on first use and kept by the document.
FormStateController* EnsureFormController(Document& document);
// The document's controller, or null before the first use.
FormStateController* FormControllerOf(const Document& document);

}  // namespace engine

#endif  // ENGINE_HTML_FORMS_FORM_CONTROLLER_H_
