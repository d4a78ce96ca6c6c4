#include "engine/inspector/edit_history.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/heap/gc_allocation.h"
#include "engine/heap/gc_root_handle.h"
#include "engine/heap/ref_string_utf8.h"
#include "runtime_base/heap/gc_thread_data.h"

namespace engine {
namespace {

// An edit that logs "+name", "-name" and ">name" for perform, undo and redo. With a merge key, a
// later edit's amount adds to this one's; an amount of 0 is a no-op.
class LoggedEdit final : public ProtocolEdit {
 public:
  LoggedEdit(std::vector<std::string>* log, std::string label, const char* key = nullptr,
             int amount = 1)
      : ProtocolEdit("logged"), log_(log), label_(std::move(label)), amount_(amount) {
    if (key != nullptr) MakeRefString(&key_, key);
  }
  RefString MergeKey() const override { return key_; }
  void Merge(ProtocolEdit* later) override {
    amount_ += static_cast<LoggedEdit*>(later)->amount_;
    label_ += "+" + static_cast<LoggedEdit*>(later)->label_;
  }
  bool IsNoOp() const override { return amount_ == 0; }
  bool Perform(BindingErrorState*) override { return Log("+"); }
  bool Undo(BindingErrorState*) override { return fail_undo ? false : Log("-"); }
  bool Redo(BindingErrorState*) override { return Log(">"); }
  bool fail_undo = false;

 private:
  bool Log(const char* what) {
    log_->push_back(what + label_);
    return true;
  }
  std::vector<std::string>* log_;
  std::string label_;
  RefString key_;
  int amount_;
};

class EditHistoryTest : public testing::Test {
 protected:
  void SetUp() override {
    runtime_base::SetUpEngineHeap();
    history_ = MakeGarbageCollected<EditHistory>();
  }
  LoggedEdit* Add(const std::string& label, const char* key = nullptr, int amount = 1) {
    auto* edit = MakeGarbageCollected<LoggedEdit>(&log_, label, key, amount);
    NonThrowingErrorState errors;
    edit->Perform(&errors);
    history_->Append(edit);
    return edit;
  }
  std::vector<std::string> TakeLog() { return std::move(log_); }
  bool Undo() {
    NonThrowingErrorState errors;
    return history_->Undo(&errors);
  }
  bool Redo() {
    NonThrowingErrorState errors;
    return history_->Redo(&errors);
  }

  std::vector<std::string> log_;
  GcRootHandle<EditHistory> history_;
};

// Three edits, a mark, two edits: undo takes back the last group with its mark, the next undo
// the first group; redo replays the first group and its mark; a trailing mark makes no empty group.
TEST_F(EditHistoryTest, UndoAndRedoWorkInGroupsBetweenMarks) {
  Add("a");
  Add("b");
  Add("c");
  history_->InsertUndoMark();
  Add("d");
  Add("e");
  history_->InsertUndoMark();
  history_->InsertUndoMark();
  TakeLog();
  EXPECT_TRUE(Undo());
  EXPECT_EQ(TakeLog(), (std::vector<std::string>{"-e", "-d"}));
  EXPECT_EQ(history_->position(), 3u);
  EXPECT_TRUE(Undo());
  EXPECT_EQ(TakeLog(), (std::vector<std::string>{"-c", "-b", "-a"}));
  EXPECT_EQ(history_->position(), 0u);
  EXPECT_TRUE(Undo());  // nothing left: still true
  EXPECT_TRUE(TakeLog().empty());
  EXPECT_TRUE(Redo());
  EXPECT_EQ(TakeLog(), (std::vector<std::string>{">a", ">b", ">c"}));
  EXPECT_EQ(history_->position(), 4u);  // the mark is redone with its group
  EXPECT_TRUE(Redo());
  EXPECT_EQ(TakeLog(), (std::vector<std::string>{">d", ">e"}));
}

TEST_F(EditHistoryTest, AnEmptyHistoryUndoesAndRedoesNothing) {
  EXPECT_TRUE(Undo());
  EXPECT_TRUE(Redo());
  history_->InsertUndoMark();
  EXPECT_TRUE(Undo());
  EXPECT_EQ(history_->position(), 0u);
}

TEST_F(EditHistoryTest, AnEditAfterAnUndoDropsTheRedoTail) {
  Add("a");
  history_->InsertUndoMark();
  Add("b");
  Add("c");
  ASSERT_TRUE(Undo());  // c, b and the mark before them
  EXPECT_EQ(history_->size(), 4u);
  EXPECT_EQ(history_->position(), 1u);
  Add("d");
  EXPECT_EQ(history_->size(), 2u);  // a, d
  TakeLog();
  EXPECT_TRUE(Redo());
  EXPECT_TRUE(TakeLog().empty());
  EXPECT_TRUE(Undo());
  EXPECT_EQ(TakeLog(), (std::vector<std::string>{"-d", "-a"}));
}

// Consecutive edits with one key leave one entry; once the merged entry changes nothing, it goes
// (and the redo tail with it). Different or empty keys never merge.
TEST_F(EditHistoryTest, EqualMergeKeysMergeAndANoOpVanishes) {
  struct Case {
    const char* what;
    std::vector<std::pair<const char*, int>> edits;  // key, amount
    uint32_t size;
  } cases[] = {
      {"same key", {{"k", 1}, {"k", 2}}, 1},
      {"same key, back to nothing", {{"k", 1}, {"k", -1}}, 0},
      {"other keys", {{"k", 1}, {"j", 1}}, 2},
      {"no key", {{nullptr, 1}, {nullptr, 1}}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    history_->Reset();
    int n = 0;
    for (auto [key, amount] : c.edits) Add("e" + std::to_string(n++), key, amount);
    EXPECT_EQ(history_->size(), c.size);
    EXPECT_EQ(history_->position(), c.size);
  }
  // A merge after an undo merges into the done edit below the position, cutting the tail.
  history_->Reset();
  Add("x", "k");
  history_->InsertUndoMark();
  Add("y", "m");
  ASSERT_TRUE(Undo());  // y and the mark
  Add("z", "k");
  EXPECT_EQ(history_->size(), 1u);  // x, merged with z
  TakeLog();
  EXPECT_TRUE(Undo());
  EXPECT_EQ(TakeLog(), (std::vector<std::string>{"-x+z"}));
}

TEST_F(EditHistoryTest, AFailingUndoResetsAndAnswersFalse) {
  Add("a");
  LoggedEdit* b = Add("b");
  Add("c");
  b->fail_undo = true;
  EXPECT_FALSE(Undo());
  EXPECT_EQ(history_->size(), 0u);
  EXPECT_EQ(history_->position(), 0u);
  TakeLog();
  EXPECT_TRUE(Undo());
  EXPECT_TRUE(TakeLog().empty());
}

}  // namespace
}  // namespace engine
