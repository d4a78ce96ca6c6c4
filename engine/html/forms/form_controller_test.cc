/*
 * Checks the saving and restoring of form state with plain in-memory fakes of controls and forms,
 * so no real form elements are needed. The round-trip test registers fakes with one controller,
 * takes its vector, clears the values and lets a second controller put them back. The parsing
 * tests write vectors by hand: a signature, then per form a key and a control count, then per
 * control a name, a type, a value count and the values. The event queue and the file path reader
 * outlive a single test, so a test has to leave both as it found them.
 */
#include "engine/html/forms/form_controller.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/dom/nodes/deferred_event_queue.h"
#include "engine/dom/nodes/test/dom_test_support.h"
#include "engine/heap/test/test_strings.h"

namespace engine {
namespace {

class TestForm;

// A listed element with a text state: its value is saved as one string.
class TestControl : public StatefulFormControl {
 public:
  TestControl(TestForm* form, const char* name, const char* type = "text");
  bool SupportsStateRestore() const override { return supports_restore; }
  bool ShouldSaveAndRestoreFormControlState() const override { return save_and_restore; }
  RefString Name() const override { return name_; }
  InternedString FormControlType() const override { return type_; }
  StatefulForm* FormOwner() const override;
  bool HasFormAttribute() const override { return has_form_attribute; }
  SavedControlState SaveFormControlState() const override {
    SavedControlState state;
    // An empty value appends nothing, so the state keeps its default skip type and a value count
    // of 0.
    if (!value.empty()) state.Append(Str(value.c_str()));
    return state;
  }
  void RestoreFormControlState(const SavedControlState& state) override {
    // Reads the first value without checking the count, so the controller must not call this with
    // a skip state.
    value = Utf8(state.values()[0]);
    ++restores;
    // Sampled during the call, because the depth is back to 0 by the time a test can look at the
    // queue itself.
    restore_event_depth = DeferredEventQueue::Get()->depth();
  }

  bool supports_restore = true;
  bool save_and_restore = true;
  bool has_form_attribute = false;
  std::string value;
  int restores = 0;
  int32_t restore_event_depth = 0;

 private:
  TestForm* form_;
  RefString name_;
  InternedString type_;
};

// A form whose controls add themselves as they are constructed, so declaration order in a test
// stands for document order. It holds bare pointers, and a test declares the form before its
// controls.
class TestForm : public StatefulForm {
 public:
  explicit TestForm(const char* action = "") : action_(Str(action)) {}
  std::vector<StatefulFormControl*> AssociatedElements() const override { return controls; }
  RefString ActionAttribute() const override { return action_; }
  runtime_base::ParsedUrl ResolveUrl(const RefString& text) const override {
    // The text is joined on as it stands, so blanks left at the start of an action would end up
    // inside the URL path.
    return runtime_base::ParsedUrl("https://app.test/dir/" + Utf8(text));
  }
  std::vector<StatefulFormControl*> controls;

 private:
  RefString action_;
};

// Defined after both classes because it needs the complete TestForm. A null form makes a control
// without an owner.
TestControl::TestControl(TestForm* form, const char* name, const char* type)
    : form_(form), name_(Str(name)), type_(type) {
  if (form != nullptr) form->controls.push_back(this);
}
StatefulForm* TestControl::FormOwner() const { return form_; }

// Builds a state vector from literals. Leaving out the signature gives either a vector with a
// wrong start or a bare control state that can be read from index 0.
FormStateVector Vector(std::vector<const char*> texts, bool with_signature = true) {
  FormStateVector vector;
  if (with_signature) vector.push_back(FormStateSignature());
  for (const char* text : texts) vector.push_back(Str(text));
  return vector;
}

using FormControllerTest = DomTest;

TEST_F(FormControllerTest, FormKeysCountIdenticalFormsAndNameOnlyTheFirstTwoControls) {
  // The first two actions differ only in blanks and query, neither of which may reach the key.
  TestForm first("  submit?user=1 "), second("submit?user=2"), other("other");
  // Both controls come before "a" in the form, so the signature shows that an empty name and a
  // control with the form attribute are passed over.
  TestControl unnamed(&first, "");
  TestControl outside(&first, "x");
  outside.has_form_attribute = true;
  TestControl a1(&first, "a"), b1(&first, "b"), c1(&first, "c");
  TestControl a2(&second, "a"), b2(&second, "b");
  TestControl a3(&other, "a");
  TestControl no_form(nullptr, "a");

  FormKeyGenerator keys;
  EXPECT_EQ(Utf8(FormSignature(first)), "https://app.test/dir/submit [a b ]");
  // The second identical form is keyed first, so it takes ordinal 0.
  InternedString second_key = keys.FormKey(b2);
  EXPECT_EQ(Utf8(second_key.string()), "https://app.test/dir/submit [a b ]#&0");
  EXPECT_EQ(Utf8(keys.FormKey(c1).string()), "https://app.test/dir/submit [a b ]#&1");
  // The form's key is remembered from b2, so asking through another of its controls uses up no
  // ordinal.
  EXPECT_EQ(keys.FormKey(a2), second_key);
  EXPECT_EQ(Utf8(keys.FormKey(a3).string()), "https://app.test/dir/other [a ]#&0");
  EXPECT_EQ(Utf8(keys.FormKey(no_form).string()), "No owner");
  // This control does have a form, but its form attribute makes it count as having no owner.
  EXPECT_EQ(keys.FormKey(outside), keys.FormKey(no_form));

  // A form dropped from the generator is keyed again with the next ordinal.
  keys.ForgetForm(&second);
  // Ordinals 0 and 1 are already given out. Forgetting the form does not lower the counter, so the
  // new key cannot clash with the one `first` still holds.
  EXPECT_EQ(Utf8(keys.FormKey(a2).string()), "https://app.test/dir/submit [a b ]#&2");
}

TEST_F(FormControllerTest, SavedStatesComeBackToTheirControlsInDocumentOrder) {
  TestForm form("send"), twin("send");
  // These three share form, name and type, so only their order tells them apart. The checkbox
  // below has the same name but another type and must not take one of their states.
  TestControl first(&form, "item"), second(&form, "item"), third(&form, "item");
  TestControl check(&form, "item", "checkbox");
  TestControl empty(&form, "note");
  TestControl unsaved(&form, "secret", "password");
  unsaved.save_and_restore = false;
  TestControl in_twin(&twin, "item");
  TestControl loose(nullptr, "q", "search");
  first.value = "one";
  second.value = "two";
  third.value = "three";
  check.value = "on";
  unsaved.value = "hidden";
  in_twin.value = "twin";
  loose.value = "query";

  FormStateController controller;
  for (TestControl* control :
       {&first, &second, &third, &check, &empty, &unsaved, &in_twin, &loose}) {
    controller.AddControl(control);
  }
  controller.AddControl(&first);  // registering twice keeps one entry
  FormStateVector saved = controller.FormElementsState();
  ASSERT_FALSE(saved.empty());
  EXPECT_EQ(saved[0], FormStateSignature());

  // Wiped so that a value found later can only have come from restoring.
  for (TestControl* control : {&first, &second, &third, &check, &unsaved, &in_twin, &loose}) {
    control->value.clear();
  }
  FormStateController restored;
  restored.SetStateToRestore(saved);
  // One entry each for `form`, `twin` and the controls without an owner. The two forms share an
  // action, but their signatures list "item item" and "item".
  ASSERT_EQ(restored.saved_state().size(), 3u);
  // A control without a form is not reached by RestoreControlStatesIn, so its state is taken
  // directly.
  EXPECT_EQ(Utf8(restored.TakeSavedState(loose).values()[0]), "query");
  restored.RestoreControlStatesIn(form);
  restored.RestoreControlStatesIn(twin);
  EXPECT_EQ(first.value, "one");
  EXPECT_EQ(second.value, "two");
  EXPECT_EQ(third.value, "three");
  EXPECT_EQ(check.value, "on");
  EXPECT_EQ(in_twin.value, "twin");
  // Events fired by restoring are held until the whole form is restored.
  EXPECT_GT(third.restore_event_depth, 0);
  // Back at 0, so the restore closed the scope it had opened and held events are not stuck.
  EXPECT_EQ(DeferredEventQueue::Get()->depth(), 0);
  EXPECT_EQ(unsaved.value, "");
  EXPECT_EQ(unsaved.restores, 0);
  // A control saved with no values is handed a skip state and left alone.
  EXPECT_EQ(empty.restores, 0);
  // An entry goes away once its last state is taken, so an empty map means that nothing saved was
  // left unclaimed.
  EXPECT_TRUE(restored.saved_state().IsEmpty());
  EXPECT_EQ(restored.TakeSavedState(first).type(), SavedControlState::Type::kSkip);
}

// Covers no controls at all as well as a registered control that declines saving. Both must give a
// vector without even a signature, and parsing such a vector must cope with having no first string
// to compare.
TEST_F(FormControllerTest, NothingToSaveGivesAnEmptyVector) {
  TestForm form;
  TestControl unsaved(&form, "a");
  unsaved.save_and_restore = false;
  FormStateController controller;
  EXPECT_TRUE(controller.FormElementsState().empty());
  controller.AddControl(&unsaved);
  EXPECT_TRUE(controller.FormElementsState().empty());

  SavedFormStateMap map;
  FormStateController::ParseStateVector(FormStateVector(), &map);
  EXPECT_TRUE(map.IsEmpty());
}

// In the good entry, "k" is the form key, "1" the control count, "a" and "text" the name and type,
// and "1" the value count for "v". Where there is a second entry, under "j", it carries the
// defect, so the parser has to discard what it has already read.
TEST_F(FormControllerTest, EveryMalformedVectorRestoresNothing) {
  // Each case has a well-formed entry first, so a partly filled map would show.
  struct Case {
    const char* what;
    FormStateVector vector;
  } cases[] = {
      {"wrong signature", Vector({"k", "1", "a", "text", "1", "v"}, false)},
      {"truncated entry", Vector({"k", "1", "a", "text", "1", "v", "j", "2", "a", "text"})},
      {"uppercase type",
       Vector({"k", "1", "a", "text", "1", "v", "j", "1", "a", "Text", "1", "v"})},
      {"digit in type", Vector({"k", "1", "a", "text", "1", "v", "j", "1", "a", "h1", "1", "v"})},
      {"empty type", Vector({"k", "1", "a", "text", "1", "v", "j", "1", "a", "", "1", "v"})},
      {"value count beyond the vector",
       Vector({"k", "1", "a", "text", "1", "v", "j", "1", "a", "text", "3", "v"})},
      // A count near 2^32 must not wrap around the end of the vector.
      {"huge value count",
       Vector({"k", "1", "a", "text", "1", "v", "j", "1", "a", "text", "4294967295", "v"})},
      {"zero control count", Vector({"k", "1", "a", "text", "1", "v", "j", "0"})},
      {"leftover string", Vector({"k", "1", "a", "text", "1", "v", "extra"})},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    SavedFormStateMap map;
    FormStateController::ParseStateVector(test.vector, &map);
    EXPECT_TRUE(map.IsEmpty());
    EXPECT_TRUE(FormStateController::GetReferencedFilePaths(test.vector).empty());
  }

  // The accepted counterpart: a hyphen in the type and a value count of 0 are both well formed, so
  // a stricter parser would fail here.
  SavedFormStateMap map;
  FormStateController::ParseStateVector(
      Vector({"k", "1", "a", "text", "1", "v", "j", "1", "b", "select-one", "0"}), &map);
  EXPECT_EQ(map.size(), 2u);
}

TEST_F(FormControllerTest, HugeValueCountReadsAsFailure) {
  // After the count is read the index is 1, and 1 + 4294967295 wraps to 0 in 32 bits, which would
  // look like an end inside the vector.
  FormStateVector vector = Vector({"4294967295", "v"}, false);
  uint32_t index = 0;
  EXPECT_TRUE(SavedControlState::Deserialize(vector, &index).IsFailure());
  index = 0;
  vector = Vector({"1", "v"}, false);
  SavedControlState state = SavedControlState::Deserialize(vector, &index);
  EXPECT_EQ(state.type(), SavedControlState::Type::kRestore);
  // The index has moved past the count and its one value, to where the next control would begin.
  EXPECT_EQ(index, 2u);
}

// Reads a file-selection state as (path, display name) pairs, as the file control does.
std::vector<RefString> PathsOfPairs(const SavedControlState& state) {
  std::vector<RefString> paths;
  // Testing `i + 1` drops a trailing path that has no display name, and an empty state yields
  // nothing. Four values give the paths at 0 and 2.
  for (size_t i = 0; i + 1 < state.values().size(); i += 2) paths.push_back(state.values()[i]);
  return paths;
}

TEST_F(FormControllerTest, FilePathsComeFromFileSelectionStatesOnly) {
  // Form "k" holds three states: two file states under the same name, with two pairs and one pair,
  // and a text state whose value merely looks like a path.
  FormStateVector vector =
      Vector({"k", "3", "up", "file", "4", "/tmp/a.txt", "a.txt", "/tmp/b.txt", "b.txt", "up",
              "file", "2", "/tmp/c.txt", "c.txt", "name", "text", "1", "/tmp/not-a-file"});
  // Without the file control's reader a state names no files.
  FileSelectionPathReader installed = SetFileSelectionPathReader(nullptr);
  EXPECT_TRUE(FormStateController::GetReferencedFilePaths(vector).empty());
  SetFileSelectionPathReader(&PathsOfPairs);
  std::vector<RefString> paths = FormStateController::GetReferencedFilePaths(vector);
  // The reader is a single global setting, so the earlier one goes back for tests that run later
  // in the process.
  SetFileSelectionPathReader(installed);
  std::vector<std::string> texts;
  for (const RefString& path : paths) texts.push_back(Utf8(path));
  EXPECT_EQ(texts, (std::vector<std::string>{"/tmp/a.txt", "/tmp/b.txt", "/tmp/c.txt"}));
}

TEST_F(FormControllerTest, UnregisteringAnUnknownControlTraps) {
  TestForm form;
  TestControl a(&form, "a"), b(&form, "b");
  FormStateController controller;
  controller.AddControl(&a);
  controller.AddControl(&b);
  controller.RemoveControl(&a);
  EXPECT_FALSE(controller.IsRegistered(&a));
  EXPECT_TRUE(controller.IsRegistered(&b));
  // The death test runs the call in a child process, so the trap does not end this one. The text
  // must appear in the child's error output.
  EXPECT_DEATH(controller.RemoveControl(&a), "not registered");
}

TEST_F(FormControllerTest, EachDocumentKeepsOneController) {
  // Looking a controller up must not create one, so this has to come before the first
  // EnsureFormController call.
  EXPECT_EQ(FormControllerOf(*document()), nullptr);
  FormStateController* controller = EnsureFormController(*document());
  EXPECT_EQ(EnsureFormController(*document()), controller);
  EXPECT_EQ(FormControllerOf(*document()), controller);
}

}  // namespace
}  // namespace engine
