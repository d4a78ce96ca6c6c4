/*
 * Checks the host message kinds from both ends: a message is built, its bytes are framed again as
 * a receiver would get them, and the kind's reader decodes the copy. Well-formed messages go
 * through one round-trip helper that compares the fields read with the values written. Malformed
 * ones are built byte by byte or field by field, since the typed constructors give no way to make
 * sizes and contents disagree. For requests that wait, the tests write a reply by hand and pass it
 * to the request's reply reader, which fills the caller's out-parameters. Descriptors are not part
 * of the copied bytes, so the shared memory test attaches them again itself.
 */
#include "app/messages/host_message_kinds.h"

#include <string.h>
#include <unistd.h>

#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "gtest/gtest.h"

namespace app {
namespace {

using runtime_base::HostMessage;

// A message as the receiving end gets it: the bytes a peer sent, framed again (the descriptors
// travel apart).
std::unique_ptr<HostMessage> AsReceived(const HostMessage& sent) {
  // The header and payload lie in one block that starts at header(), so total_size() bytes from
  // there are the whole message. A message with a region reads only after its descriptor has been
  // added to the copy.
  return HostMessage::FromBytes(sent.header(), sent.total_size());
}

// A message of `type` whose payload is exactly `payload` (its size need not be a multiple of 4,
// as a peer may send).
std::unique_ptr<HostMessage> WithPayload(uint32_t type, const std::vector<uint8_t>& payload) {
  // The payload is copied in at sizeof(header), 20 bytes, while the buffer is sized with
  // kHeaderSize, so the two have to agree for the payload to fit exactly.
  std::vector<char> bytes(HostMessage::kHeaderSize + payload.size(), 0);
  // The first word is the payload's size without the header and without rounding: a 3-byte payload
  // says 3. The words follow in the order payload size, routing id, type, priority.
  const uint32_t header[5] = {static_cast<uint32_t>(payload.size()),
                              static_cast<uint32_t>(runtime_base::kControlRoutingId), type,
                              runtime_base::kHostMessagePriority, 0};
  memcpy(bytes.data(), header, sizeof(header));
  // An empty vector may return a null data(), which memcpy must not be given even for a length of
  // 0.
  if (!payload.empty()) memcpy(bytes.data() + sizeof(header), payload.data(), payload.size());
  return HostMessage::FromBytes(bytes.data(), bytes.size());
}

// Copies the value in the machine's own byte order, as the header words are. On a little-endian
// machine 9 becomes 9, 0, 0, 0.
std::vector<uint8_t> Int32Bytes(int32_t value) {
  std::vector<uint8_t> bytes(4);
  memcpy(bytes.data(), &value, 4);
  return bytes;
}

// Joins the parts with no padding between or after them, so a payload can end in the middle of a
// word: two numbers and three letters give 4 + 4 + 3 = 11 bytes.
std::vector<uint8_t> Concat(std::initializer_list<std::vector<uint8_t>> parts) {
  std::vector<uint8_t> all;
  for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

// Reports only whether the payload is accepted and drops the fields. Each instance has the same
// signature whatever the kind, which lets the table below hold readers of different kinds as plain
// function pointers.
template <typename Kind>
bool Reads(const HostMessage& message) {
  typename Kind::Params fields;
  return Kind::Read(message, &fields);
}

// The reader's rules, each over a payload a peer could send.
TEST(HostMessageKindsTest, MalformedAndEdgePayloads) {
  struct Case {
    const char* name;
    std::unique_ptr<HostMessage> message;
    bool (*read)(const HostMessage&);
    bool reads;
  };
  // Counts and lengths come from the peer, so a reader must check them against the bytes left
  // before it relies on them. A count of 1000 followed by no bytes is refused, while a count of 0
  // is a valid empty list. A string of length 3 in an 11-byte payload reads although its padding
  // byte is absent; length 4 over the same three bytes does not.
  Case cases[] = {
      {"request id of 3 bytes", WithPayload(0x3a002f, {1, 0, 0}), &Reads<RequestStartedMessage>,
       false},
      {"request id of 4 bytes", WithPayload(0x3a002f, {1, 0, 0, 0}), &Reads<RequestStartedMessage>,
       true},
      {"option count at the record limit", WithPayload(0x3a002d, Int32Bytes(20648881)),
       &Reads<OptionListMessage>, false},
      {"option count negative", WithPayload(0x3a002d, Int32Bytes(-1)), &Reads<OptionListMessage>,
       false},
      {"option count larger than the bytes left", WithPayload(0x3a002d, Int32Bytes(1000)),
       &Reads<OptionListMessage>, false},
      {"option count 0", WithPayload(0x3a002d, Int32Bytes(0)), &Reads<OptionListMessage>, true},
      {"string padding cut at the end",
       WithPayload(0x3a0045, Concat({Int32Bytes(9), Int32Bytes(3), {'a', 'b', 'c'}})),
       &Reads<RequestFailedMessage>, true},
      {"string longer than the payload",
       WithPayload(0x3a0045, Concat({Int32Bytes(9), Int32Bytes(4), {'a', 'b', 'c'}})),
       &Reads<RequestFailedMessage>, false},
      {"string length negative", WithPayload(0x3a0045, Concat({Int32Bytes(9), Int32Bytes(-4)})),
       &Reads<RequestFailedMessage>, false},
      {"UTF-16 count 2^30", WithPayload(0x2b0031, Int32Bytes(1 << 30)),
       &Reads<AcceptSuggestionMessage>, false},
      {"UTF-16 count negative", WithPayload(0x2b0031, Int32Bytes(-1)),
       &Reads<AcceptSuggestionMessage>, false},
      {"region count at its limit", WithPayload(0x2b0035, Int32Bytes(107374182)),
       &Reads<DraggableRegionsMessage>, false},
      {"value list count beyond the bytes left", WithPayload(0x2b0038, Int32Bytes(0x7fffffff)),
       &Reads<PreferenceListMessage>, false},
      {"value of an unknown type", WithPayload(0x2b0038, Concat({Int32Bytes(1), Int32Bytes(42)})),
       &Reads<PreferenceListMessage>, false},
      {"region without its attachment",
       WithPayload(0x200139, Concat({Int32Bytes(0), Int32Bytes(16), Int32Bytes(0)})),
       &Reads<DocumentReadyMessage>, false},
  };
  for (Case& c : cases) {
    EXPECT_EQ(c.read(*c.message), c.reads) << c.name;
  }

  // The table shows only that reading succeeded, so two of its accepted payloads are read again
  // here to check the values they give.
  OptionListMessage::Params options;
  ASSERT_TRUE(OptionListMessage::Read(*WithPayload(0x3a002d, Int32Bytes(0)), &options));
  EXPECT_TRUE(std::get<0>(options).empty());

  RequestFailedMessage::Params failed;
  ASSERT_TRUE(RequestFailedMessage::Read(
      *WithPayload(0x3a0045, Concat({Int32Bytes(9), Int32Bytes(3), {'a', 'b', 'c'}})), &failed));
  EXPECT_EQ(std::get<1>(failed), "abc");

  // A bool is its first byte.
  PrintJobFinishedMessage::Params finished;
  ASSERT_TRUE(PrintJobFinishedMessage::Read(*WithPayload(0x2000ef, {1, 0, 0, 0}), &finished));
  EXPECT_TRUE(std::get<0>(finished));
  // As a little-endian number these four bytes are 256, which is not zero, yet the field reads as
  // false because only the first byte counts.
  ASSERT_TRUE(PrintJobFinishedMessage::Read(*WithPayload(0x2000ef, {0, 1, 0, 0}), &finished));
  EXPECT_FALSE(std::get<0>(finished));
}

// Writes the kind with `values`, reads it back as received and compares.
template <typename Kind, typename... Values>
void ExpectRoundTrip(const Values&... values) {
  // The kind is named by the caller and the value types are deduced. 17 is an arbitrary routing id
  // that has to come back unchanged from the received header.
  Kind sent(17, values...);
  EXPECT_EQ(sent.type(), Kind::kType);
  EXPECT_EQ(sent.priority(), 2);
  std::unique_ptr<HostMessage> received = AsReceived(sent);
  EXPECT_EQ(received->routing_id(), 17);
  typename Kind::Params fields;
  // A failed assertion leaves only this helper, so the calling test goes on with the next kind.
  // The kind's name in the output tells which call failed.
  ASSERT_TRUE(Kind::Read(*received, &fields)) << Kind::kName;
  // std::tie builds a tuple of references, so the values are compared in field order without being
  // copied.
  EXPECT_TRUE(fields == std::tie(values...)) << Kind::kName;
}

// Gives each field a value other than its default, so a field the codec skipped would show as a
// difference. For instance scaling_option is 1 where the default is 2, and first_number is 3 where
// it is -1. Repeated calls return equal records, so callers compare against a fresh one.
PrintSettings SampleSettings() {
  PrintSettings settings;
  settings.page_size = {5100, 6600};
  settings.content_size = {4800, 6300};
  settings.printable_area = {10, 20, 5000, 6500};
  settings.top_margin = 150;
  settings.left_margin = 140;
  settings.resolution = 600.5;
  settings.scale_factor = 1.25;
  settings.cookie = 77;
  settings.selection_only = true;
  settings.second_flag = true;
  settings.first_number = 3;
  settings.request_number = 12;
  settings.third_flag = true;
  settings.scaling_option = 1;
  settings.document_flag = true;
  settings.fourth_flag = true;
  settings.first_text = u"Drucker";
  // Three UTF-16 units take 6 bytes, which is not a multiple of 4, so the fields after this text
  // are found only if writer and reader agree on the padding.
  settings.second_text = u"\u00e9t\u00e9";
  settings.view_flag = true;
  return settings;
}

TEST(HostMessageKindsTest, EveryKindRoundTrips) {
  const int32_t id = 41;
  ExpectRoundTrip<RequestOptionListMessage>();
  // Texts of 1, 2 and 0 bytes precede the numbers, so a mistake in skipping string padding would
  // shift the three floats.
  ExpectRoundTrip<QueueRequestMessage>(RequestRecord{id, "a", "bc", "", 0.5f, -2.0f, 1e9f});
  ExpectRoundTrip<FirstControlRequestMessage>();
  ExpectRoundTrip<SecondControlRequestMessage>();
  ExpectRoundTrip<ThirdControlRequestMessage>();
  // The two flags are set in opposite ways in the two entries, so exchanging them on either side
  // would be noticed.
  ExpectRoundTrip<OptionListMessage>(std::vector<RequestOption>{{"one", "one", "uno", false, true},
                                                                {"two", "two", "", true, false}});
  ExpectRoundTrip<RequestStartedMessage>(id);
  ExpectRoundTrip<RequestEndedMessage>(id);
  ExpectRoundTrip<RequestPausedMessage>(id);
  ExpectRoundTrip<RequestResumedMessage>(id);
  ExpectRoundTrip<RequestFirstIndexMessage>(id, 2);
  ExpectRoundTrip<RequestSecondIndexMessage>(id, 3);
  ExpectRoundTrip<RequestIgnoredIndexMessage>(id, 4);
  ExpectRoundTrip<RequestCancelledMessage>(id);
  ExpectRoundTrip<RequestInterruptedMessage>(id);
  // The text has 23 bytes, one short of a multiple of 4, so the writer's padding is exercised at
  // the end of the payload.
  ExpectRoundTrip<RequestFailedMessage>(id, std::string("text with an odd length"));

  base::ValueList preferences;
  preferences.AddString("en-GB");
  preferences.AddInteger(-3);
  preferences.AddDouble(2.5);
  preferences.AddBoolean(true);
  // The list takes ownership of the dictionary when it is moved in, so it is filled first and not
  // touched afterwards. Nesting it makes the value codec recurse, here with a byte block and a
  // default-made value inside.
  auto nested = std::make_unique<base::ValueDictionary>();
  nested->StoreStringAtPath("a.b", "deep");
  nested->StoreForKey("blob", std::make_unique<base::Value>(std::vector<uint8_t>{1, 2, 3}));
  nested->StoreForKey("none", std::make_unique<base::Value>());
  preferences.AddLast(std::move(nested));
  ExpectRoundTrip<PreferenceListMessage>(preferences);
  ExpectRoundTrip<FrameTextListsMessage>(HostRect{1, -2, 300, 40},
                                         std::vector<std::u16string>{u"alpha", u""},
                                         std::vector<std::u16string>{u"Alpha", u"Empty"});
  ExpectRoundTrip<FrameSignalMessage>();
  // Only the kind is set. A kind without an image is complete with its kind alone on the wire, so
  // the other fields must still hold their defaults after reading for the records to compare
  // equal.
  PageIndicatorRecord text_indicator;
  text_indicator.kind = kIndicatorText;
  ExpectRoundTrip<PageIndicatorMessage>(text_indicator);
  ExpectRoundTrip<PageIndicatorMessage>(
      PageIndicatorRecord{kIndicatorOwnImage, 2, 1, {0xFF102030u, 0x80000000u}, 1, -3, 2.0f});
  ExpectRoundTrip<AcceptSuggestionMessage>(std::u16string(u"chosen"));
  ExpectRoundTrip<DraggableRegionsMessage>(
      std::vector<DraggableRegion>{{true, {0, 0, 100, 20}}, {false, {80, 0, 20, 20}}});
  ExpectRoundTrip<PreferenceTextMessage>(std::string("fonts=serif"));
  ExpectRoundTrip<InspectorInputMessage>(7, 0xB, 1.5e9, 10.0f, -1.0f, 13);
  ExpectRoundTrip<InspectorStopMessage>();

  ExpectRoundTrip<PrintFrameMessage>(true, false, std::u16string(u"device"));
  ExpectRoundTrip<PrintJobFinishedMessage>(true);
  base::ValueDictionary job;
  job.StoreIntegerForKey("requestNumber", 12);
  job.StoreDoubleForKey("scale", 0.75);
  ExpectRoundTrip<RenderDocumentMessage>(job);
  ExpectRoundTrip<PageCountMessage>(77, 9);
  ExpectRoundTrip<SettingsInForceMessage>(77);
  ExpectRoundTrip<InvalidSettingsMessage>();
  ExpectRoundTrip<PrintingFailedMessage>(77);
  ExpectRoundTrip<PrintCancelledMessage>(77);
  ExpectRoundTrip<DocumentFailedMessage>(77, 12);

  // Requests that wait, and their replies.
  PrintSettings settings;
  // The request keeps the address of settings and the reply reader writes through it, so the
  // record has to outlive the request.
  DefaultPrintSettingsMessage default_request(17, &settings);
  EXPECT_TRUE(default_request.is_sync());
  EXPECT_TRUE(Reads<DefaultPrintSettingsMessage>(*AsReceived(default_request)));
  // The reply is built as the answering side would build it: a bare message of the request's type,
  // to which WriteReply adds the reply fields.
  HostMessage reply(17, DefaultPrintSettingsMessage::kType);
  DefaultPrintSettingsMessage::WriteReply(&reply, SampleSettings());
  ASSERT_TRUE(default_request.reply_reader()->ReadReply(*AsReceived(reply)));
  EXPECT_EQ(settings, SampleSettings());

  PrintSettingsWithPages with_pages;
  // Starts as true so that the false in the reply shows the out-parameter was really written.
  bool cancelled = true;
  DocumentPrintSettingsMessage document_request(17, 77, job, &with_pages, &cancelled);
  DocumentPrintSettingsMessage::Params document_fields;
  ASSERT_TRUE(DocumentPrintSettingsMessage::Read(*AsReceived(document_request), &document_fields));
  EXPECT_EQ(std::get<0>(document_fields), 77);
  EXPECT_TRUE(std::get<1>(document_fields) == job);
  HostMessage document_reply(17, DocumentPrintSettingsMessage::kType);
  DocumentPrintSettingsMessage::WriteReply(
      &document_reply, PrintSettingsWithPages{SampleSettings(), {0, 2, 5}}, false);
  ASSERT_TRUE(document_request.reply_reader()->ReadReply(*AsReceived(document_reply)));
  EXPECT_EQ(with_pages.pages, (std::vector<int32_t>{0, 2, 5}));
  EXPECT_FALSE(cancelled);

  // The helper takes loose numbers and packs them into the single record the message carries: 77,
  // 9, true and 2 must come back as cookie, expected page count, selection and margin kind. No
  // reply is read here, so with_pages keeps what the previous request left in it.
  std::unique_ptr<UserPrintSettingsMessage> user_request =
      MakeUserPrintSettingsMessage(17, 77, 9, true, 2, &with_pages);
  EXPECT_TRUE(user_request->flags() & runtime_base::kPumpWhileWaitingFlag);
  UserPrintSettingsMessage::Params user_fields;
  ASSERT_TRUE(UserPrintSettingsMessage::Read(*AsReceived(*user_request), &user_fields));
  EXPECT_EQ(std::get<0>(user_fields), (ViewRequestRecord{77, 9, true, 2}));

  PrintSettings device_settings;
  DevicePrintSettingsMessage device_request(17, u"device", &device_settings);
  DevicePrintSettingsMessage::Params device_fields;
  ASSERT_TRUE(DevicePrintSettingsMessage::Read(*AsReceived(device_request), &device_fields));
  EXPECT_EQ(std::get<0>(device_fields), u"device");
}

// A reply that does not read leaves every out-parameter as the caller prepared it, and so does
// a settings record whose scaling option is out of range.
// A page's indicator reads only as one of the kinds, with an image of the size it claims within
// the limit and a finite positive scale.
TEST(HostMessageKindsTest, PageIndicatorsReadOnlyWhenWhole) {
  struct Case {
    const char* name;
    int32_t kind;
    int32_t width;
    int32_t height;
    int32_t pixel_bytes;
    float scale;
    bool reads;
  };
  // A NaN compares false with everything, so a reader that only refused scales of 0 or less would
  // let it pass.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // An image needs width * height * 4 bytes: 3 by 2 takes 24, so 20 is too few, and 1 by 1 takes
  // 4, so 8 is too many. For -1 by -4 the product is a matching 16, so the sides themselves have
  // to be checked for sign. The image past the side limit has the right byte count, so only the
  // limit can refuse it.
  const Case kCases[] = {
      {"a plain kind", kIndicatorPointer, 0, 0, 0, 1, true},
      {"an unknown kind", kIndicatorKindCount, 0, 0, 0, 1, false},
      {"a negative kind", -1, 0, 0, 0, 1, false},
      {"an image", kIndicatorOwnImage, 3, 2, 24, 1.5f, true},
      {"an empty image", kIndicatorOwnImage, 0, 0, 0, 1, true},
      {"fewer pixels than claimed", kIndicatorOwnImage, 3, 2, 20, 1, false},
      {"more pixels than claimed", kIndicatorOwnImage, 1, 1, 8, 1, false},
      {"a negative width", kIndicatorOwnImage, -1, -4, 16, 1, false},
      {"past the side limit", kIndicatorOwnImage, kMaximumIndicatorSide + 1, 1,
       (kMaximumIndicatorSide + 1) * 4, 1, false},
      {"a scale of 0", kIndicatorOwnImage, 1, 1, 4, 0, false},
      {"a scale that is no number", kIndicatorOwnImage, 1, 1, 4, nan, false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // Written field by field instead of from a record, so the claimed size and the pixel block can
    // disagree. The order has to follow the record's wire order.
    HostMessage message(17, PageIndicatorMessage::kType);
    message.WriteInt32(c.kind);
    // Other kinds end after the kind, so their payload is 4 bytes long.
    if (c.kind == kIndicatorOwnImage) {
      message.WriteInt32(c.width);
      message.WriteInt32(c.height);
      const std::string pixels(static_cast<size_t>(c.pixel_bytes), '\x7f');
      message.WriteBlock(pixels.data(), c.pixel_bytes);
      message.WriteInt32(4);
      message.WriteInt32(5);
      runtime_base::FieldCodec<float>::Write(&message, c.scale);
    }
    PageIndicatorMessage::Params fields;
    EXPECT_EQ(PageIndicatorMessage::Read(*AsReceived(message), &fields), c.reads);
  }
  EXPECT_EQ(IndicatorKindToText(kIndicatorOwnImage), "own-image");
  // The count is one past the last kind and names none, so its text is empty.
  EXPECT_EQ(IndicatorKindToText(kIndicatorKindCount), "");
}

TEST(HostMessageKindsTest, RepliesThatDoNotReadChangeNothing) {
  PrintSettingsWithPages with_pages;
  // The sample reply carries cookie 77 and true for the flag, so 5 and false still standing
  // afterwards show that nothing was copied.
  with_pages.settings.cookie = 5;
  bool cancelled = false;
  base::ValueDictionary job;
  DocumentPrintSettingsMessage request(17, 77, job, &with_pages, &cancelled);

  HostMessage cut(17, DocumentPrintSettingsMessage::kType);
  DocumentPrintSettingsMessage::WriteReply(&cut, PrintSettingsWithPages{SampleSettings(), {1}},
                                           true);
  // Drops the last 4 bytes, which hold the reply's closing bool. The settings and pages before it
  // are whole and would read, so this shows that the first out-parameter is not filled before the
  // last field has been read.
  std::vector<char> bytes(cut.header(), cut.header() + cut.total_size() - 4);
  // The header's first word is lowered by the same 4 bytes, so the message is framed consistently
  // and the refusal comes from reading the fields, not from a size mismatch.
  const uint32_t shorter = cut.payload_size() - 4;
  memcpy(bytes.data(), &shorter, 4);
  EXPECT_FALSE(
      request.reply_reader()->ReadReply(*HostMessage::FromBytes(bytes.data(), bytes.size())));
  EXPECT_EQ(with_pages.settings.cookie, 5);
  EXPECT_FALSE(cancelled);

  PrintSettings bad_scaling = SampleSettings();
  // One above the highest accepted value, 2. The rest of the reply is whole, so this field alone
  // makes the read fail.
  bad_scaling.scaling_option = 3;
  HostMessage bad(17, DocumentPrintSettingsMessage::kType);
  DocumentPrintSettingsMessage::WriteReply(&bad, PrintSettingsWithPages{bad_scaling, {}}, true);
  EXPECT_FALSE(request.reply_reader()->ReadReply(*AsReceived(bad)));
  EXPECT_EQ(with_pages.settings.cookie, 5);
}

// The document travels as a memory file: the reader's region maps the writer's bytes.
TEST(HostMessageKindsTest, DocumentRegionTravelsAsAttachment) {
  SharedMemoryRegion region = SharedMemoryRegion::Create(4096);
  ASSERT_TRUE(region.is_valid());
  void* bytes = region.Map(/*writable=*/true);
  ASSERT_NE(bytes, nullptr);
  memcpy(bytes, "%document", 9);
  // Unmapping ends only this view of the memory. The region still holds the file and its contents,
  // which are sent below.
  SharedMemoryRegion::Unmap(bytes, region.size());

  PrintedDocumentRecord record;
  // The region is moved into the record, so the local variable is not used from here on.
  record.region = std::move(region);
  record.data_size = 9;
  record.cookie = 77;
  record.expected_page_count = 2;
  record.modifiable = true;
  record.request_number = 12;
  DocumentReadyMessage sent(17, record);
  // The memory itself stays out of the payload; the message carries one descriptor for it.
  ASSERT_EQ(sent.attachment_count(), 1u);

  std::unique_ptr<HostMessage> received = AsReceived(sent);
  // Adds a duplicate, so sent keeps its own descriptor, which is needed once more for the
  // oversized message below.
  received->AddAttachment(dup(sent.attachment(0)));
  DocumentReadyMessage::Params fields;
  ASSERT_TRUE(DocumentReadyMessage::Read(*received, &fields));
  const PrintedDocumentRecord& got = std::get<0>(fields);
  EXPECT_EQ(got.data_size, 9);
  EXPECT_EQ(got.cookie, 77);
  EXPECT_EQ(got.expected_page_count, 2);
  EXPECT_TRUE(got.modifiable);
  EXPECT_EQ(got.request_number, 12);
  // The size is that of the whole region, not the 9 bytes of data_size, which says how much of it
  // is the document.
  ASSERT_EQ(got.region.size(), 4096u);
  void* mapped = got.region.Map(/*writable=*/false);
  ASSERT_NE(mapped, nullptr);
  EXPECT_EQ(memcmp(mapped, "%document", 9), 0);
  SharedMemoryRegion::Unmap(mapped, got.region.size());

  // A region that claims more bytes than its memory file has is refused.
  HostMessage oversized(17, DocumentReadyMessage::kType);
  oversized.AddAttachment(dup(sent.attachment(0)));
  oversized.WriteInt32(0);
  // Claims 1,048,576 bytes for a memory file of 4096. Accepting the claim would let a later
  // mapping reach past the end of the file, where access faults.
  oversized.WriteInt64(1 << 20);
  // Stands for the five fields after the region. With them the payload has 4 + 8 + 20 = 32 bytes,
  // the record's minimum size, so it is not refused for being short.
  for (int i = 0; i < 5; ++i) oversized.WriteInt32(0);
  EXPECT_FALSE(Reads<DocumentReadyMessage>(oversized));
}

}  // namespace
}  // namespace app
