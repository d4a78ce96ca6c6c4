#include "app/api/page/capability_entries.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/api/process/utility_message_handlers.h"

namespace app {
namespace {

// The main side over a direct channel: the name lookup handler answers from the registry. With
// `fail`, the send fails as a closed channel's does and nothing is answered.
class AnsweringChannel final : public runtime_base::HostMessageSender {
 public:
  bool Send(std::unique_ptr<runtime_base::HostMessage> message) override {
    ++sent;
    if (fail) return false;
    Replier replier;
    if (!handler_.OnMessageReceived(*message, &replier) || replier.reply == nullptr) return false;
    auto* sync = static_cast<runtime_base::SyncHostMessage*>(message.get());
    return sync->reply_reader()->ReadReply(*replier.reply);
  }
  bool fail = false;
  int sent = 0;

 private:
  struct Replier final : runtime_base::HostMessageSender {
    bool Send(std::unique_ptr<runtime_base::HostMessage> message) override {
      reply = std::move(message);
      return true;
    }
    std::unique_ptr<runtime_base::HostMessage> reply;
  };
  NameLookupHandler handler_;
};

class CapabilityEntriesTest : public testing::Test {
 protected:
  void SetUp() override { ClearNameRegistryForTesting(); }
  void TearDown() override { ClearNameRegistryForTesting(); }
  void Register(const std::string& identifier, std::vector<std::u16string> names,
                std::vector<std::u16string> values) {
    AddNameRegistryEntry({{{identifier, std::move(names), std::move(values)}}});
  }
  AnsweringChannel channel_;
};

TEST_F(CapabilityEntriesTest, AvailableComponentsAddTheirEntries) {
  Register(kFixedCapabilityIdentifier, {}, {});
  Register(kReportedCapabilityIdentifier, {}, {});
  CapabilityEntryList list;
  AddFixedCapabilityEntries(&list, &channel_);
  AddReportedCapabilityEntry(&list, &channel_);
  ASSERT_EQ(list.size(), 6u);
  auto* first = dynamic_cast<FixedCapabilityEntry*>(list[0].get());
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->name(), kFixedCapabilityNames[0]);
  EXPECT_EQ(first->CapabilityMask(), 127u);
  EXPECT_TRUE(first->SupportsKind(3));
  EXPECT_FALSE(first->SupportsKind(4));
  EXPECT_EQ(first->RuleFor(""), 9);
  EXPECT_EQ(first->RuleFor("x"), 0);
  auto* reported = dynamic_cast<ReportedCapabilityEntry*>(list[5].get());
  ASSERT_NE(reported, nullptr);
  EXPECT_EQ(reported->mask(), 0x13u);
  EXPECT_EQ(reported->parameters(), (std::vector<int32_t>{2, 3, 1, 1, 2, 1}));
}

TEST_F(CapabilityEntriesTest, TheCodecListSetsTheReportedMask) {
  struct Case {
    const char* name;
    std::vector<std::u16string> names;
    std::vector<std::u16string> values;
    uint32_t mask;
  };
  const std::vector<Case> kCases = {
      {"short, a space, middle", {u"other", u"codecs"}, {u"h.264", u"vp8, opus"}, 0x37},
      {"long", {u"codecs"}, {u"h.264"}, 0x5B},
      {"texts that only begin like a codec", {u"codecs"}, {u"vp80,opus1,h.2645"}, 0x13},
      {"no codec name", {u"Codecs"}, {u"vp8"}, 0x13},
      {"a name without a value", {u"codecs"}, {}, 0x13},
  };
  for (const Case& test : kCases) {
    SCOPED_TRACE(test.name);
    ClearNameRegistryForTesting();
    Register(kReportedCapabilityIdentifier, test.names, test.values);
    CapabilityEntryList list;
    AddReportedCapabilityEntry(&list, &channel_);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(static_cast<ReportedCapabilityEntry*>(list[0].get())->mask(), test.mask);
  }
}

TEST_F(CapabilityEntriesTest, UnavailableOrFailedQueriesAddNothing) {
  CapabilityEntryList list;
  AddFixedCapabilityEntries(&list, &channel_);  // nothing registered: not available
  AddReportedCapabilityEntry(&list, &channel_);
  EXPECT_TRUE(list.empty());
  Register(kFixedCapabilityIdentifier, {}, {});
  channel_.fail = true;
  AddFixedCapabilityEntries(&list, &channel_);
  EXPECT_TRUE(list.empty());
  EXPECT_EQ(channel_.sent, 3);
}

}  // namespace
}  // namespace app
