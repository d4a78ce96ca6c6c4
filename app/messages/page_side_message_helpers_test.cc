#include "app/messages/page_side_message_helpers.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/values/message_reader.h"

namespace app {
namespace {

class KeepingSender final : public runtime_base::HostMessageSender {
 public:
  bool Send(std::unique_ptr<runtime_base::HostMessage> message) override {
    sent.push_back(std::move(message));
    return true;
  }
  std::vector<std::unique_ptr<runtime_base::HostMessage>> sent;
};

TEST(PageSideMessageHelpersTest, SentMessagesReadBack) {
  KeepingSender sender;
  ASSERT_TRUE(SendPrintFrameRequest(&sender, 4, true, false, u"Office"));
  ASSERT_TRUE(SendPrintingDone(&sender, 4, false));
  ASSERT_TRUE(SendAcceptedSuggestion(&sender, 4, u"apple"));
  ASSERT_EQ(sender.sent.size(), 3u);

  bool silent = false;
  bool view_flag = true;
  std::u16string device;
  ASSERT_TRUE(ReadPrintFrameRequest(*sender.sent[0], &silent, &view_flag, &device));
  EXPECT_TRUE(silent);
  EXPECT_FALSE(view_flag);
  EXPECT_EQ(device, u"Office");
  EXPECT_FALSE(ReadPrintFrameRequest(*sender.sent[1], &silent, &view_flag, &device));

  PrintJobFinishedMessage::Params done;
  ASSERT_TRUE(PrintJobFinishedMessage::Read(*sender.sent[1], &done));
  EXPECT_FALSE(std::get<0>(done));
  AcceptSuggestionMessage::Params accepted;
  ASSERT_TRUE(AcceptSuggestionMessage::Read(*sender.sent[2], &accepted));
  EXPECT_EQ(std::get<0>(accepted), u"apple");

  DocumentFailedMessage::Params failed;
  ASSERT_TRUE(DocumentFailedMessage::Read(*MakeDocumentFailedMessage(4, 7, 9), &failed));
  EXPECT_EQ(failed, std::make_tuple(7, 9));
}

TEST(PageSideMessageHelpersTest, PayloadWritersMatchTheKinds) {
  runtime_base::HostMessage user(3, UserPrintSettingsMessage::kType);
  WriteUserSettingsRequest(&user, 7, 12, true, 2);
  UserPrintSettingsMessage::Params request;
  ASSERT_TRUE(UserPrintSettingsMessage::Read(user, &request));
  EXPECT_EQ(std::get<0>(request), (ViewRequestRecord{7, 12, true, 2}));

  runtime_base::HostMessage ready(3, DocumentReadyMessage::kType);
  PrintedDocumentRecord document;
  document.region = runtime_base::SharedMemoryRegion::Create(64);
  document.data_size = 40;
  document.cookie = 7;
  document.expected_page_count = 2;
  document.modifiable = true;
  document.request_number = 9;
  WriteDocumentReadyParams(&ready, document);
  DocumentReadyMessage::Params read_document;
  ASSERT_TRUE(DocumentReadyMessage::Read(ready, &read_document));
  EXPECT_EQ(std::get<0>(read_document).data_size, 40);
  EXPECT_EQ(std::get<0>(read_document).request_number, 9);
  EXPECT_TRUE(std::get<0>(read_document).region.is_valid());

  runtime_base::HostMessage queued(runtime_base::kControlRoutingId, QueueRequestMessage::kType);
  const RequestRecord record{5, "a", "b", "c", 0.5f, 1, 2};
  WriteRequestRecord(&queued, record);
  QueueRequestMessage::Params read_record;
  ASSERT_TRUE(QueueRequestMessage::Read(queued, &read_record));
  EXPECT_EQ(std::get<0>(read_record), record);

  struct Case {
    const char* name;
    int32_t count;
    bool reads;
  };
  const Case cases[] = {{"empty", 0, true},
                        {"negative", -1, false},
                        {"at the limit", kOptionListCountLimit, false},
                        {"more than fits", 3, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    runtime_base::HostMessage options(runtime_base::kControlRoutingId, OptionListMessage::kType);
    options.WriteInt32(c.count);
    base::MessageReader reader(options);
    std::vector<RequestOption> list;
    EXPECT_EQ(ReadOptionList(&reader, options, &list), c.reads);
  }
  runtime_base::HostMessage two(runtime_base::kControlRoutingId, OptionListMessage::kType);
  WriteOptionList(&two, {{"x", "y", "z", true, false}, {}});
  base::MessageReader reader(two);
  std::vector<RequestOption> list;
  ASSERT_TRUE(ReadOptionList(&reader, two, &list));
  EXPECT_EQ(list.size(), 2u);
  EXPECT_TRUE(list[0].first_flag);
}

}  // namespace
}  // namespace app
