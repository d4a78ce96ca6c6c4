// The main side's relay of inspection sessions over real page views: a page speaks for its own
// sessions only, and a command its page cannot take is answered here.

#include "app/services/inspection/page_inspection_relay.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/api/page/page_view_object.h"
#include "app/api/page/test/page_process_script_fixture.h"
#include "app/messages/host_message_kinds.h"
#include "runtime_base/page/debug_agents.h"

namespace app {
namespace {

class PageInspectionRelayTest : public PageProcessScriptTest {
 protected:
  PageInspectionRelayTest() : PageProcessScriptTest("relay-test") {}

  // Opens `session` on `entry`'s target; what the relay sends for it lands in `heard`.
  void Open(uint64_t session, base::RefPtr<runtime_base::InspectableAgentEntry> entry) {
    relay_.OpenSession(session, base::MakeRefCounted<runtime_base::InspectionAgentHost>(entry),
                       [this](std::string text) { heard_.push_back(std::move(text)); });
  }
  bool Reply(runtime_base::HostedPageContents* from, uint64_t session, const std::string& text) {
    InspectionReplyMessage message(from->routing_id(), session, text);
    return relay_.OnPageMessage(from, message);
  }

  PageInspectionRelay relay_;
  std::vector<std::string> heard_;
};

TEST_F(PageInspectionRelayTest, APageSpeaksForItsOwnSessionsOnly) {
  PageViewObject* first = MakeView("first");
  PageViewObject* second = MakeView("second");
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  Open(7, first->contents()->agent_entry());

  EXPECT_TRUE(Reply(second->contents(), 7, "forged")) << "taken, and dropped";
  EXPECT_TRUE(Reply(first->contents(), 8, "no such session"));
  EXPECT_TRUE(Reply(first->contents(), 7, "real"));
  EXPECT_EQ(heard_, std::vector<std::string>{"real"});
  // Other messages are not the relay's.
  ChannelDeliverMessage other(first->contents()->routing_id(), false, u"x", base::ValueList());
  EXPECT_FALSE(relay_.OnPageMessage(first->contents(), other));

  relay_.CloseSession(7);
  EXPECT_TRUE(Reply(first->contents(), 7, "after the close"));
  EXPECT_EQ(heard_, std::vector<std::string>{"real"});
  EXPECT_EQ(relay_.session_count(), 0u);
}

TEST_F(PageInspectionRelayTest, CommandsThePageCannotTakeAreAnsweredHere) {
  // A target whose page is gone (no contents holds the entry).
  Open(3, base::MakeRefCounted<runtime_base::InspectableAgentEntry>(runtime_base::kPageAgentKind));
  relay_.HandleSessionMessage(3, R"({"id":4,"method":"NodeTree.getRootNode"})");
  relay_.HandleSessionMessage(3, R"({"id":5,"method":"Network.canEmulateNetworkConditions"})");
  EXPECT_EQ(heard_,
            (std::vector<std::string>{
                R"({"error":{"code":-32000,"message":"the inspected page is not running"},"id":4})",
                R"({"id":5,"result":{"result":true}})"}));
}

}  // namespace
}  // namespace app
