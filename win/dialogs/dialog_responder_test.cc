#include "win/dialogs/dialog_responder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace win {
namespace {

std::vector<std::string>* logged = nullptr;
void Record(const std::string& line) { logged->push_back(line); }

TEST(DialogResponderTest, AnswersMatchByKindTitleAndTextAndAreUsedOnce) {
  DialogResponder responder;
  DialogAnswer save;
  save.kind = DialogKind::kSaveFile;
  save.paths = {u"/tmp/out.txt"};
  DialogAnswer delete_box;
  delete_box.kind = DialogKind::kMessageBox;
  delete_box.text_contains = u"delete";
  delete_box.button = 6;
  DialogAnswer any_box;
  any_box.kind = DialogKind::kMessageBox;
  any_box.title_contains = u"Quit";
  any_box.cancelled = true;
  responder.AddAnswer(save);
  responder.AddAnswer(delete_box);
  responder.AddAnswer(any_box);

  std::vector<std::string> lines;
  logged = &lines;
  DialogResponder::SetLogHook(&Record);

  struct Case {
    DialogQuestion question;
    bool answered;
    int button;
  };
  const Case cases[] = {
      {{DialogKind::kMessageBox, u"Quit now?", u"Unsaved work"}, true, 0},  // the title pattern
      {{DialogKind::kMessageBox, u"Files", u"Really delete 3 files?"}, true, 6},
      {{DialogKind::kMessageBox, u"Files", u"Really delete 3 files?"}, false, 0},  // used up
      {{DialogKind::kOpenFile, u"Open", u""}, false, 0},  // kinds do not mix
      {{DialogKind::kSaveFile, u"Save as", u""}, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(DialogKindName(c.question.kind));
    const std::optional<DialogAnswer> answer = responder.Ask(c.question);
    ASSERT_EQ(answer.has_value(), c.answered);
    if (answer) {
      EXPECT_EQ(answer->button, c.button);
    }
  }
  DialogResponder::SetLogHook(nullptr);

  const std::vector<DialogRecord> asked = responder.Asked();
  ASSERT_EQ(asked.size(), 5u);
  EXPECT_TRUE(asked[0].answer->cancelled);
  EXPECT_EQ(asked[4].answer->paths, std::vector<std::u16string>{u"/tmp/out.txt"});
  EXPECT_FALSE(asked[3].answer.has_value());
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[1],
            "headless desktop: no answer for the open-file dialog \"Open\"; it counts as "
            "cancelled");
  EXPECT_TRUE(responder.Unused().empty());
  responder.Reset();
  EXPECT_TRUE(responder.Asked().empty());
}

}  // namespace
}  // namespace win
