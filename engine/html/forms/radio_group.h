// RadioGroup: the radio buttons of one name in one form (or, without a form, one tree scope): at
// most one of them is checked, and when any of them is required the group is valid only while
// one is checked. RadioGroupRegistry: the groups of one form or tree scope by name.
//
//   RadioGroupRegistry* groups = form->EnsureRadioButtonGroups();  // or the tree scope's
//   groups->EnsureGroup(button->name())->Add(button);      // when it gets a name or is inserted
//   groups->GroupFor(button)->UpdateCheckedState(button);  // after its checked state changed
//   groups->RemoveButton(button);
//
// A form owns the registry of the buttons it is the form owner of; a tree scope (a document or a
// shadow root) owns the one of its connected buttons without a form owner. InputElement joins and
// leaves the groups as its type, name, form owner and connection change (it remembers the group
// it joined). Groups are made on first use of a name and stay when they become empty. Members are
// kept in an open hash table (the table shrinks as its removals thin it out). Collected heap; main
// thread only.

#ifndef ENGINE_HTML_FORMS_RADIO_GROUP_H_
#define ENGINE_HTML_FORMS_RADIO_GROUP_H_

#include <stdint.h>

#include "engine/heap/open_hash_table.h"
#include "engine/heap/ref_string.h"
#include "runtime_base/heap/gc_tracer.h"

namespace engine {

class InputElement;

// The pseudo-state that follows whether a button's group has a checked button.
inline constexpr int32_t kGroupCheckedPseudoState = 36;

class RadioGroup {
 public:
  void Trace(runtime_base::GcTracer* tracer) const;

  void Add(InputElement* button);
  void UpdateCheckedState(InputElement* button);
  void Remove(InputElement* button);
  // Marks every member's validity dirty.
  void RecheckAllButtons();
  // Updates the member's required flag from its attribute; a validity change rechecks all.
  void RequiredAttributeChanged(InputElement* button);

  bool IsValid() const { return required_count_ == 0 || checked_button_ != nullptr; }
  bool Contains(InputElement* button) const { return members_.Contains(button); }
  uint32_t size() const { return members_.size(); }
  InputElement* checked_button() const { return checked_button_; }
  int64_t required_count() const { return required_count_; }

 private:
  // Sets a member's required flag, keeping the count.
  void SetRequired(InputElement* button, bool required);
  // `button` becomes the checked button; the previous one is unchecked.
  void SetCheckedButton(InputElement* button);
  // Schedules the group-state restyle of every member (the group gained or lost its checked
  // button).
  void InvalidateMembersGroupState();

  OpenHashTable<PointerKeyTraits<InputElement>, uint8_t> members_;
  InputElement* checked_button_ = nullptr;
  int64_t required_count_ = 0;
};

class RadioGroupRegistry {
 public:
  void Trace(runtime_base::GcTracer* tracer) const;

  // The group of `name`, made on first use (null for an empty name).
  RadioGroup* EnsureGroup(const RefString& name);
  // The group of the button's name, or null.
  RadioGroup* GroupFor(InputElement* button) const;

  void RequiredAttributeChanged(InputElement* button);
  bool GroupIsRequired(InputElement* button) const;
  void RemoveButton(InputElement* button);

 private:
  OpenHashTable<RefStringKeyTraits, RadioGroup*> groups_;
};

}  // namespace engine

#endif  // ENGINE_HTML_FORMS_RADIO_GROUP_H_
