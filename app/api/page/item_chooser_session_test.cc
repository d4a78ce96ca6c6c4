#include "app/api/page/item_chooser_session.h"

#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "app/api/binding/collection_for_testing.h"
#include "app/api/page/test/emitting_view_fixture.h"
#include "base/callback/bind.h"

namespace app {
namespace {

using runtime_base::kChooserItemChosen;
using runtime_base::kChooserLookAgain;
using runtime_base::kChooserNothingChosen;

class ItemChooserSessionTest : public EmittingViewTest {
 protected:
  std::unique_ptr<ItemChooserSession> NewSession() {
    return std::make_unique<ItemChooserSession>(
        view(), base::BindRepeating(
                    [](std::vector<std::string>* replies, int32_t code, std::string id) {
                      replies->push_back(std::to_string(code) + ":" + id);
                    },
                    &replies_));
  }
  std::vector<std::string> TakeReplies() { return std::exchange(replies_, {}); }

  std::vector<std::string> replies_;
};

TEST_F(ItemChooserSessionTest, DiscoveriesWithoutItemsLookAgainFiveTimesThenGiveUp) {
  auto session = NewSession();
  for (int i = 0; i < 7; ++i) session->OnDiscoveryEvent(runtime_base::kChooserDiscoveryFound);
  EXPECT_EQ(TakeReplies(), (std::vector<std::string>{"3:", "3:", "3:", "3:", "3:", "1:", "1:"}));
  EXPECT_EQ(Emitted(), "");
}

TEST_F(ItemChooserSessionTest, StatesAndEventsAnswerAsTheirTableSays) {
  struct Case {
    bool is_state;
    int32_t value;
    std::vector<std::string> replies;
  };
  const Case kCases[] = {
      {true, runtime_base::kChooserStateIdle, {"1:"}},
      {true, runtime_base::kChooserStateFailed, {"1:"}},
      {true, runtime_base::kChooserStateScanning, {}},
      {false, runtime_base::kChooserDiscoveryCancelled, {"1:"}},
      {false, runtime_base::kChooserDiscoveryStarted, {}},
      {false, 9, {}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.is_state ? "state " : "event ") + std::to_string(c.value));
    auto session = NewSession();
    session->AddItem("a", u"A");
    if (c.is_state) {
      session->OnDiscoveryState(c.value);
    } else {
      session->OnDiscoveryEvent(c.value);
    }
    EXPECT_EQ(TakeReplies(), c.replies);
  }
}

TEST_F(ItemChooserSessionTest, WithoutAListenerTheFirstItemIsChosen) {
  ASSERT_FALSE(Run("var seen = ''; on('item-chooser-discovered', (event, items, choose) => {"
                   "  seen = JSON.stringify(items) + ' ' + typeof choose; })")
                   .IsEmpty());
  auto session = NewSession();
  session->AddItem("lamp-1", u"Desk lamp \u00e9");
  session->AddItem("lamp-2", u"Floor lamp");
  session->OnDiscoveryEvent(runtime_base::kChooserDiscoveryFound);
  EXPECT_EQ(TakeReplies(), std::vector<std::string>{"2:lamp-1"});
  EXPECT_EQ(Emitted(), "item-chooser-discovered");
  EXPECT_EQ(RunToText("seen"),
            "[{\"entryTitle\":\"Desk lamp \u00e9\",\"entryKey\":\"lamp-1\"},"
            "{\"entryTitle\":\"Floor lamp\",\"entryKey\":\"lamp-2\"}] function");
}

TEST_F(ItemChooserSessionTest, APreventedRequestIsAnsweredByTheReplyFunctionOnce) {
  ASSERT_FALSE(Run("var choose = null; on('item-chooser-discovered', (event, items, reply) => {"
                   "  event.preventDefault(); choose = reply; })")
                   .IsEmpty());
  struct Case {
    const char* call;
    std::string reply;
  };
  const Case kCases[] = {
      {"choose('lamp-2')", "2:lamp-2"},
      {"choose('')", "1:"},
      {"choose()", "1:"},
      {"choose(7)", "1:"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.call);
    auto session = NewSession();
    session->AddItem("lamp-1", u"Desk lamp");
    session->OnDiscoveryEvent(runtime_base::kChooserDiscoveryFound);
    EXPECT_TRUE(TakeReplies().empty());
    ASSERT_FALSE(Run(c.call).IsEmpty()) << LastErrorMessage();
    EXPECT_EQ(TakeReplies(), std::vector<std::string>{c.reply});
    // A second call throws and answers nothing; nor does the session's end.
    EXPECT_TRUE(Run("choose('lamp-1')").IsEmpty());
    session.reset();
    EXPECT_TRUE(TakeReplies().empty());
  }
}

TEST_F(ItemChooserSessionTest, AnUnansweredPreventedRequestAnswersNothingChosenWhenItsEndComes) {
  // The function is dropped uncalled and collected.
  ASSERT_FALSE(Run("on('item-chooser-discovered', (event) => event.preventDefault())").IsEmpty());
  auto session = NewSession();
  session->AddItem("lamp-1", u"Desk lamp");
  session->OnDiscoveryEvent(runtime_base::kChooserDiscoveryFound);
  EXPECT_TRUE(TakeReplies().empty());
  CollectAllGarbageForTesting(isolate());
  EXPECT_EQ(TakeReplies(), std::vector<std::string>{"1:"});
  session.reset();
  EXPECT_TRUE(TakeReplies().empty());

  // The page goes while the script still holds the function: the session's end answers, and a
  // later call changes nothing.
  ASSERT_FALSE(Run("var kept = null; on('item-chooser-discovered', (event, items, reply) => {"
                   "  event.preventDefault(); kept = reply; })")
                   .IsEmpty());
  session = NewSession();
  session->AddItem("lamp-1", u"Desk lamp");
  session->OnDiscoveryEvent(runtime_base::kChooserDiscoveryFound);
  EXPECT_TRUE(TakeReplies().empty());
  session.reset();
  EXPECT_EQ(TakeReplies(), std::vector<std::string>{"1:"});
  ASSERT_FALSE(Run("kept('lamp-1')").IsEmpty());
  EXPECT_TRUE(TakeReplies().empty());
}

class Unwrapped final : public ScriptExposedObject {
 public:
  static const ScriptClassTag kScriptClass;
  Unwrapped() : ScriptExposedObject(&kScriptClass) {}
};
const ScriptClassTag Unwrapped::kScriptClass = {"Unwrapped", nullptr};

TEST_F(ItemChooserSessionTest, AViewWithoutAWrapperChoosesTheFirstItem) {
  Unwrapped owner;
  ItemChooserSession session(
      &owner, base::BindRepeating(
                  [](std::vector<std::string>* replies, int32_t code, std::string id) {
                    replies->push_back(std::to_string(code) + ":" + id);
                  },
                  &replies_));
  session.AddItem("only", u"Only one");
  session.OnDiscoveryEvent(runtime_base::kChooserDiscoveryFound);
  EXPECT_EQ(TakeReplies(), std::vector<std::string>{"2:only"});
}

}  // namespace
}  // namespace app
