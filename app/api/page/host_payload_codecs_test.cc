/*
 * Checks that payloads survive writing and reading, and that damaged ones are refused. RoundTrips
 * supplies pairs of a message maker and a checking reader; one test expects them to succeed on
 * whole messages, and another runs the same pairs on shortened copies and expects failure.
 * ListCases does similar work for list counts, giving readers of different element types one
 * signature. The remaining tests build raw payloads or single records to reach edges that the
 * writers do not produce: short final fields, impossible counts and enum values out of range.
 */
#include "app/api/page/host_payload_codecs.h"

#include <string.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "gtest/gtest.h"

namespace app {
namespace {

// A message of `type` whose payload is exactly `payload`, as a peer may send it (its size need
// not be a multiple of 4).
std::unique_ptr<HostMessage> WithPayload(const std::vector<uint8_t>& payload,
                                         uint32_t type = 0x20011b) {
  std::vector<char> bytes(HostMessage::kHeaderSize + payload.size(), 0);
  // Five 32-bit words make a 20-byte header: payload size, route, type, priority and a zero. The
  // payload is copied in right behind them, so this array must be as long as kHeaderSize.
  const uint32_t header[5] = {static_cast<uint32_t>(payload.size()),
                              static_cast<uint32_t>(runtime_base::kControlRoutingId), type,
                              runtime_base::kHostMessagePriority, 0};
  memcpy(bytes.data(), header, sizeof(header));
  // An empty vector may return a null data pointer, and memcpy must not be given one even for zero
  // bytes.
  if (!payload.empty()) memcpy(bytes.data() + sizeof(header), payload.data(), payload.size());
  return HostMessage::FromBytes(bytes.data(), bytes.size());
}

// The old size is noted first, since it is where the new bytes go once the vector has grown. The
// data must not point into the vector itself, as the resize may move its storage.
void Append(std::vector<uint8_t>* bytes, const void* data, size_t size) {
  const size_t at = bytes->size();
  bytes->resize(at + size);
  if (size > 0) memcpy(bytes->data() + at, data, size);
}

// Stores the value in the machine's own byte order, the same way the header words above are
// copied.
void AppendInt32(std::vector<uint8_t>* bytes, int32_t value) { Append(bytes, &value, 4); }

// The first `size` payload bytes of `whole`, with its descriptors duplicated, so a cut record
// still finds the attachments it names.
std::unique_ptr<HostMessage> CutTo(const HostMessage& whole, uint32_t size) {
  // The size must not exceed the payload of the whole message; the caller's loop stays below it.
  std::vector<uint8_t> payload(whole.payload(), whole.payload() + size);
  std::unique_ptr<HostMessage> cut = WithPayload(payload, whole.type());
  // Each attachment is duplicated so that the cut message has descriptors of its own and the
  // original can be cut again at the next size.
  for (size_t i = 0; i < whole.attachment_count(); ++i)
    cut->AddAttachment(dup(whole.attachment(i)));
  return cut;
}

win::LOGFONTW SampleFont() {
  win::LOGFONTW font;
  // Clears the unused fields and the rest of the face name too. The font test compares the structs
  // with memcmp, which would otherwise see leftover bytes.
  memset(&font, 0, sizeof(font));
  font.lfHeight = -13;
  font.lfWeight = 700;
  font.lfItalic = 1;
  font.lfCharSet = 0xEE;
  const std::u16string face = u"Sample Sans";
  // Copies 11 characters, 22 bytes, without a terminator; the zeros from memset end the name.
  memcpy(font.lfFaceName, face.data(), face.size() * 2);
  return font;
}

// Most fields get a value that a default is unlikely to match, so a field that is skipped or
// swapped shows up in the comparison. The scaling option, for instance, is 1 while the record's
// default is 2.
ViewReplyRecord SampleViewReply() {
  ViewReplyRecord record;
  record.page_size = {850, 1100};
  record.content_size = {800, 1000};
  record.printable_area = {10, 20, 780, 960};
  record.top_margin = 30;
  record.left_margin = 25;
  record.resolution = 300.0;
  record.scale_factor = 1.25;
  record.cookie = 77;
  record.selection_only = true;
  record.first_number = -1;
  record.request_number = 9;
  record.scaling_option = 1;
  record.fourth_flag = true;
  record.first_text = u"Printer";
  record.second_text = u"odd";  // an odd length, so the next field follows padding
  record.view_flag = true;
  return record;
}

// Builds a new list on each call. The tests compare a list that was read with another fresh one,
// so equality here means equal contents and not the same object.
base::ValueList SampleValues() {
  base::ValueList values;
  values.AddLast(base::MakeIntegerValue(7));
  values.AddLast(base::MakeStringValue(base::WideStringSpan(u"seven")));
  return values;
}

// One case per record, list and whole payload: a writer and a reader that checks what it got.
struct RoundTrip {
  const char* name;
  // Makes a new message on each call, so the tests share no message and can run in any order.
  std::function<std::unique_ptr<HostMessage>()> make;
  // Returns false both when a read fails and when a value is wrong. The round trip test needs true
  // from it, and the test with shortened payloads needs false.
  std::function<bool(const HostMessage&)> read_back;
};

std::vector<RoundTrip> RoundTrips() {
  using Record = std::unique_ptr<HostMessage>;
  // The cases capture this helper by value. They are returned from this function, so a reference
  // to the local would dangle by the time a test calls them.
  auto blank = [] { return std::make_unique<HostMessage>(1, 0x20011b); };
  std::vector<RoundTrip> cases;
  cases.push_back({"view reply record",
                   [=] {
                     Record m = blank();
                     WriteViewReplyRecord(m.get(), SampleViewReply());
                     return m;
                   },
                   [](const HostMessage& m) {
                     ViewReplyRecord out;
                     return ReadViewReply(m, &out) && out == SampleViewReply();
                   }});
  cases.push_back({"view request record",
                   [=] {
                     Record m = blank();
                     // The last number, 3, is the largest that the request's range check accepts,
                     // so this also covers the upper edge.
                     WriteViewRequestRecord(m.get(), {5, 12, true, 3});
                     return m;
                   },
                   [](const HostMessage& m) {
                     MessageReadIterator it(m);
                     ViewRequestRecord out;
                     // Nothing remaining shows that the reader took all the bytes the writer
                     // produced. Comparing the fields alone would miss an extra field at the end.
                     return ReadViewRequestRecord(&it, m, &out) &&
                            out == ViewRequestRecord{5, 12, true, 3} && it.remaining() == 0;
                   }});
  cases.push_back({"printed document record",
                   [=] {
                     Record m = blank();
                     PrintedDocumentRecord record;
                     record.region = SharedMemoryRegion::Create(64);
                     record.data_size = 64;
                     record.cookie = 3;
                     record.expected_page_count = 2;
                     record.modifiable = true;
                     record.request_number = 41;
                     WritePrintedDocumentRecord(m.get(), record);
                     return m;
                   },
                   [](const HostMessage& m) {
                     MessageReadIterator it(m);
                     PrintedDocumentRecord out;
                     // Fields are compared one by one, since the region that comes back is a new
                     // object; its validity and size stand for it here.
                     return ReadPrintedDocumentRecord(&it, m, &out) && out.region.is_valid() &&
                            out.region.size() == 64 && out.data_size == 64 && out.cookie == 3 &&
                            out.expected_page_count == 2 && out.modifiable &&
                            out.request_number == 41;
                   }});
  cases.push_back({"printed page record with the document",
                   [=] {
                     Record m = blank();
                     PrintedPageRecord record;
                     record.region = SharedMemoryRegion::Create(32);
                     record.data_size = 32;
                     // A negative cookie shows that the sign survives the trip.
                     record.cookie = -2;
                     record.page_number = 3;
                     record.scale = 1.5;
                     record.page_size = {40, 30};
                     record.content_area = {1, 2, 40, 30};
                     WritePrintedPageRecord(m.get(), record);
                     return m;
                   },
                   [](const HostMessage& m) {
                     MessageReadIterator it(m);
                     PrintedPageRecord out;
                     return ReadPrintedPageRecord(&it, m, &out) && out.region.size() == 32 &&
                            out.data_size == 32 && out.cookie == -2 && out.page_number == 3 &&
                            out.scale == 1.5 && out.page_size == HostSize{40, 30} &&
                            out.content_area == HostRect{1, 2, 40, 30};
                   }});
  cases.push_back({"printed page record of a later page, without the document",
                   [=] {
                     Record m = blank();
                     PrintedPageRecord record;
                     // The region is left unset here, which the writer has to accept and mark in
                     // the payload.
                     record.data_size = 32;
                     record.page_number = 4;
                     WritePrintedPageRecord(m.get(), record);
                     return m;
                   },
                   [](const HostMessage& m) {
                     MessageReadIterator it(m);
                     PrintedPageRecord out;
                     // A missing region is not a read failure: the record reads as a whole and its
                     // region is simply not valid.
                     return ReadPrintedPageRecord(&it, m, &out) && !out.region.is_valid() &&
                            out.data_size == 32 && out.page_number == 4;
                   }});
  cases.push_back({"shared placement message",
                   [] {
                     SharedMemoryRegion section = SharedMemoryRegion::Create(16);
                     // The handle gets a duplicate, so it does not share a descriptor with the
                     // section, which goes away when this function returns.
                     SharedMemoryHandleRecord handle(dup(section.descriptor()));
                     return MakeSharedPlacementMessage(handle, {{0, 0, 50, 60}, 4, 5, 96, true, 3});
                   },
                   [](const HostMessage& m) {
                     if (m.type() != 0x4b0065 || m.routing_id() != runtime_base::kControlRoutingId)
                       return false;
                     MessageReadIterator it(m);
                     SharedMemoryHandleRecord handle;
                     SharedSectionPlacementRecord out;
                     // One iterator reads both records, the handle first. This also shows that the
                     // handle reader stops exactly where the placement starts.
                     return ReadSharedMemoryHandleRecord(&it, m, &handle) && handle.is_valid() &&
                            ReadSharedSectionPlacementRecord(&it, m, &out) &&
                            out == SharedSectionPlacementRecord{{0, 0, 50, 60}, 4, 5, 96, true, 3};
                   }});
  cases.push_back({"text request record",
                   [=] {
                     Record m = blank();
                     // These fractions have exact binary forms, so comparing floats with == is
                     // reliable. The empty third text checks that a text of length zero still
                     // takes its place among the fields.
                     WriteTextRequestRecord(m.get(), {12, "a", "bc", "", 0.5f, 2.0f, -1.0f});
                     return m;
                   },
                   [](const HostMessage& m) {
                     MessageReadIterator it(m);
                     TextRequestRecord out;
                     return ReadTextRequestRecord(&it, m, &out) &&
                            out == TextRequestRecord{12, "a", "bc", "", 0.5f, 2.0f, -1.0f};
                   }});
  cases.push_back(
      {"integer, size, rectangle, text and triple lists with a byte text",
       [=] {
         Record m = blank();
         // The lists follow one another with no separator. If one reader took too few or too many
         // bytes, the next would find a wrong count, so a single case checks where all of them
         // end.
         WriteIntegerList(m.get(), {1, -2, 3});
         WriteSizeList(m.get(), {{1, 2}, {3, 4}});
         WriteFlaggedRectangleList(m.get(), {{true, {1, 2, 3, 4}}, {false, {}}});
         // The empty text in the middle makes sure that a zero length does not shift the entries
         // after it.
         WriteTextList(m.get(), {u"one", u"", u"three"});
         WriteWideValueList(m.get(), {u"w"});
         WriteTextTripleList(m.get(), {{"a", "b", "c", true, false}});
         WriteByteText(m.get(), "bytes");
         return m;
       },
       [](const HostMessage& m) {
         MessageReadIterator it(m);
         std::vector<int32_t> integers;
         std::vector<HostSize> sizes;
         std::vector<FlaggedRectangle> rectangles;
         std::vector<std::u16string> texts, wide;
         std::vector<TextTripleEntry> triples;
         std::string bytes;
         // The reads repeat the order of the writes above, and the chain stops at the first list
         // that fails or differs.
         return ReadIntegerList(&it, m, &integers) && integers == std::vector<int32_t>{1, -2, 3} &&
                ReadSizeList(&it, m, &sizes) && sizes == std::vector<HostSize>{{1, 2}, {3, 4}} &&
                ReadFlaggedRectangleList(&it, m, &rectangles) &&
                rectangles == std::vector<FlaggedRectangle>{{true, {1, 2, 3, 4}}, {false, {}}} &&
                ReadTextList(&it, m, &texts) &&
                texts == std::vector<std::u16string>{u"one", u"", u"three"} &&
                ReadWideValueList(&it, m, &wide) && wide.size() == 1 &&
                ReadTextTripleList(&it, m, &triples) &&
                triples == std::vector<TextTripleEntry>{{"a", "b", "c", true, false}} &&
                it.NextString8(&bytes) && bytes == "bytes" && it.remaining() == 0;
       }});
  cases.push_back({"named value payload",
                   [] { return MakeNamedValueMessage(4, u"channel", SampleValues()); },
                   [](const HostMessage& m) {
                     std::u16string name;
                     base::ValueList values;
                     return m.type() == 0x2b001b && m.routing_id() == 4 &&
                            ReadNamedValuePayload(m, &name, &values) && name == u"channel" &&
                            values == SampleValues();
                   }});
  cases.push_back({"flagged named value payload",
                   [] { return MakeFlaggedNamedValueMessage(4, true, u"ch", SampleValues()); },
                   [](const HostMessage& m) {
                     // Starts as the opposite of the expected value, so a reader that left the
                     // flag alone would fail the check.
                     bool flag = false;
                     std::u16string name;
                     base::ValueList values;
                     return m.type() == 0x2b0025 &&
                            ReadFlaggedNamedValuePayload(m, &flag, &name, &values) && flag &&
                            name == u"ch" && values == SampleValues();
                   }});
  cases.push_back(
      {"two flag text payload", [] { return MakeTwoFlagTextMessage(6, false, true, u"frame"); },
       [](const HostMessage& m) {
         // Both flags start opposite to what was sent, and the two sent values differ. Neither an
         // unread flag nor a swapped pair can pass.
         bool first = true, second = false;
         std::u16string text;
         return m.type() == 0x2000eb && ReadTwoFlagTextPayload(m, &first, &second, &text) &&
                !first && second && text == u"frame";
       }});
  cases.push_back({"two integer payload", [] { return MakeTwoIntegerMessage(6, 77, 9); },
                   [](const HostMessage& m) {
                     // This payload has no named reader, so the message kind's own Read is used.
                     DocumentFailedMessage::Params fields;
                     return m.type() == 0x20013d && DocumentFailedMessage::Read(m, &fields) &&
                            fields == DocumentFailedMessage::Params{77, 9};
                   }});
  cases.push_back({"font preload payload",
                   [] { return MakeFontPreloadMessage(SampleFont(), u"glyphs"); },
                   [](const HostMessage& m) {
                     win::LOGFONTW font;
                     std::u16string text;
                     const win::LOGFONTW expected = SampleFont();
                     // The kind must be synchronous because the sender waits for a reply, and it
                     // must go to the control route, as the maker takes no route from the caller.
                     return m.type() == 0x4b005e && m.is_sync() &&
                            m.routing_id() == runtime_base::kControlRoutingId &&
                            ReadFontPreloadPayload(m, &font, &text) &&
                            memcmp(&font, &expected, sizeof(font)) == 0 && text == u"glyphs";
                   }});
  cases.push_back({"text payload and text reply",
                   [=] {
                     Record m = blank();
                     m->WriteString16(u"device");
                     return m;
                   },
                   [](const HostMessage& m) {
                     std::u16string a, b;
                     // Two reads of one message both succeed because each whole-payload reader
                     // starts again from the first byte.
                     return ReadTextPayload(m, &a) && ReadTextReply(m, &b) && a == u"device" &&
                            b == a;
                   }});
  cases.push_back({"view reply with list and flag",
                   [=] {
                     Record m = blank();
                     WriteViewReplyRecord(m.get(), SampleViewReply());
                     WriteIntegerList(m.get(), {0, 2});
                     // A flag travels as a 32-bit integer, so writing 1 gives what the boolean
                     // reader expects.
                     m->WriteInt32(1);
                     return m;
                   },
                   [](const HostMessage& m) {
                     ViewReplyRecord a, b;
                     std::vector<int32_t> la, lb;
                     bool flag = false;
                     // The first reader ignores the flag at the end, and the second needs it. When
                     // the payload is cut just before the flag, the first still succeeds and the
                     // second makes the case fail, as the shortened payload test requires.
                     return ReadViewReplyWithList(m, &a, &la) &&
                            ReadViewReplyWithListAndFlag(m, &b, &lb, &flag) &&
                            a == SampleViewReply() && b == a && la == lb &&
                            la == std::vector<int32_t>{0, 2} && flag;
                   }});
  cases.push_back({"availability reply",
                   [=] {
                     Record m = blank();
                     m->WriteInt32(1);
                     WriteTextList(m.get(), {u"a"});
                     // The lists differ in length and contents, so a reader that exchanged them
                     // would be noticed.
                     WriteTextList(m.get(), {u"b", u"c"});
                     return m;
                   },
                   [](const HostMessage& m) {
                     bool available = false;
                     std::vector<std::u16string> first, second;
                     return ReadAvailabilityReply(m, &available, &first, &second) && available &&
                            first == std::vector<std::u16string>{u"a"} &&
                            second == std::vector<std::u16string>{u"b", u"c"};
                   }});
  cases.push_back({"double reply",
                   [=] {
                     Record m = blank();
                     // The value -2.5 has an exact binary form, so it must come back equal.
                     runtime_base::WriteDouble(m.get(), -2.5);
                     return m;
                   },
                   [](const HostMessage& m) {
                     double value = 0;
                     return ReadDoubleReply(m, &value) && value == -2.5;
                   }});
  cases.push_back({"shared handle reply",
                   [=] {
                     Record m = blank();
                     // The region is a temporary that is gone after this line, so reading it back
                     // works only if the message holds a descriptor of its own.
                     runtime_base::WriteSharedMemoryRegion(m.get(), SharedMemoryRegion::Create(8));
                     return m;
                   },
                   [](const HostMessage& m) {
                     SharedMemoryRegion region;
                     return ReadSharedHandleReply(m, &region) && region.size() == 8;
                   }});
  return cases;
}

TEST(HostPayloadCodecsTest, EveryRecordListAndPayloadRoundTrips) {
  for (const RoundTrip& c : RoundTrips()) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<HostMessage> message = c.make();
    // Covers the makers and the plain messages alike: all of them must carry the common priority.
    EXPECT_EQ(message->priority(), runtime_base::kHostMessagePriority);
    EXPECT_TRUE(c.read_back(*message));
  }
}

// Runs the round trip readers on all shorter versions of their payloads, starting with an empty
// one. For the payload of two integers, 8 bytes long, the cuts are at 0 and 4.
TEST(HostPayloadCodecsTest, APayloadCutAtAnyFieldFailsToRead) {
  for (const RoundTrip& c : RoundTrips()) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<HostMessage> whole = c.make();
    // Every field starts at a multiple of 4, so these cuts fall on and inside every field.
    for (uint32_t size = 0; size < whole->payload_size(); size += 4) {
      SCOPED_TRACE(size);
      // Dropping 4 bytes matters for payloads that end in a text. Padding is at most 3 bytes, so
      // such a cut takes real characters; a cut that removed padding alone would still read, as
      // the test of missing padding shows.
      EXPECT_FALSE(c.read_back(*CutTo(*whole, size)));
    }
  }
}

// Covers payloads of 9, 10 and 11 bytes, where the last boolean has fewer than the 4 bytes it
// normally fills.
TEST(HostPayloadCodecsTest, ABooleanInTheLastOneToThreeBytesIsReadAndEndsThePayload) {
  for (size_t tail = 1; tail <= 3; ++tail) {
    SCOPED_TRACE(tail);
    std::vector<uint8_t> payload;
    AppendInt32(&payload, 0);
    AppendInt32(&payload, 1);
    payload.push_back(1);
    // Adds the rest of the tail as zeros. For a tail of 3 the final bytes are 1, 0, 0, which still
    // reads as true.
    payload.resize(payload.size() + tail - 1, 0);
    std::unique_ptr<HostMessage> message = WithPayload(payload);
    // Both start opposite to the values in the payload, so the final check proves they were read.
    bool first = true, second = false;
    std::u16string text;
    MessageReadIterator it(*message);
    ASSERT_TRUE(it.NextBool(&first));
    ASSERT_TRUE(it.NextBool(&second));
    bool last = false;
    EXPECT_TRUE(it.NextBool(&last));
    EXPECT_TRUE(!first && second && last);
    // A full step of 4 from byte 8 would land at 12, beyond all three payloads. The iterator has
    // to stop at the end instead.
    EXPECT_EQ(it.read_offset(), it.end_offset());
  }
}

TEST(HostPayloadCodecsTest, ATextWithoutItsFinalPaddingIsRead) {
  std::vector<uint8_t> payload;
  AppendInt32(&payload, 3);
  Append(&payload, u"abc", 6);  // 10 bytes: the two padding bytes are missing
  std::unique_ptr<HostMessage> message = WithPayload(payload);
  std::u16string text;
  EXPECT_TRUE(ReadTextPayload(*message, &text));
  EXPECT_EQ(text, u"abc");
  // Repeats the read with a visible iterator, since ReadTextPayload hides its own. The position
  // must stop at the 10 bytes present and not at 12, where the padding would have ended.
  MessageReadIterator it(*message);
  ASSERT_TRUE(it.NextString16(&text));
  EXPECT_EQ(it.read_offset(), it.end_offset());
}

TEST(HostPayloadCodecsTest, TextCountsOfTwoToTheThirtiethAndMinusOneFail) {
  // At two bytes per character, a count of 1 << 30 needs 2^31 bytes, one more than a signed 32-bit
  // size can hold. Without a check before the multiplication, the size could wrap round and look
  // acceptable.
  for (int32_t count : {1 << 30, 0x7FFFFFFF, -1, INT32_MIN}) {
    SCOPED_TRACE(count);
    std::vector<uint8_t> payload;
    AppendInt32(&payload, count);
    // The 64 bytes of filler make sure that the count itself is refused, and not merely an empty
    // payload.
    payload.resize(payload.size() + 64, 'x');
    std::unique_ptr<HostMessage> message = WithPayload(payload);
    // A known text in the destination shows that a refused count leaves it unchanged.
    std::u16string text = u"kept";
    EXPECT_FALSE(ReadTextPayload(*message, &text));
    EXPECT_EQ(text, u"kept");
  }
}

// Each list reader with a count written at its head and `filler` bytes after it.
struct ListCase {
  const char* name;
  // Exclusive: a count equal to it is already refused.
  int32_t limit;
  // Hides the element type, so one loop can run all the list readers. The size reported is that of
  // the destination after the read, also when the read fails.
  std::function<bool(MessageReadIterator*, const HostMessage&, size_t* size)> read;
};

std::vector<ListCase> ListCases() {
  // The destination starts with one element, so an untouched one shows.
  return {
      {"integers", kIntegerListLimit,
       [](MessageReadIterator* it, const HostMessage& m, size_t* size) {
         std::vector<int32_t> list(1);
         // The result is kept while the list's size is noted, because the list itself is gone once
         // this function returns.
         const bool ok = ReadIntegerList(it, m, &list);
         *size = list.size();
         return ok;
       }},
      {"sizes", kSizeListLimit,
       [](MessageReadIterator* it, const HostMessage& m, size_t* size) {
         std::vector<HostSize> list(1);
         const bool ok = ReadSizeList(it, m, &list);
         *size = list.size();
         return ok;
       }},
      {"flagged rectangles", kFlaggedRectangleListLimit,
       [](MessageReadIterator* it, const HostMessage& m, size_t* size) {
         std::vector<FlaggedRectangle> list(1);
         const bool ok = ReadFlaggedRectangleList(it, m, &list);
         *size = list.size();
         return ok;
       }},
      {"texts", kTextListLimit,
       [](MessageReadIterator* it, const HostMessage& m, size_t* size) {
         std::vector<std::u16string> list(1);
         const bool ok = ReadTextList(it, m, &list);
         *size = list.size();
         return ok;
       }},
      {"wide values", kTextListLimit,
       [](MessageReadIterator* it, const HostMessage& m, size_t* size) {
         std::vector<std::u16string> list(1);
         // Uses the same limit as the texts, since both names lead to the same reader.
         const bool ok = ReadWideValueList(it, m, &list);
         *size = list.size();
         return ok;
       }},
      {"text triples", kTextTripleListLimit,
       [](MessageReadIterator* it, const HostMessage& m, size_t* size) {
         std::vector<TextTripleEntry> list(1);
         const bool ok = ReadTextTripleList(it, m, &list);
         *size = list.size();
         return ok;
       }},
  };
}

// Each limit is 2147483647 divided by the element's size in memory, rounded down: by 4 for
// integers, 8 for sizes and 20 for flagged rectangles, which gives 107374182. The text and triple
// limits match sizes of 32 and 104 bytes, so they depend on the library's string size and would
// change with it.
TEST(HostPayloadCodecsTest, ListLimitsAreTheLargestCountsOfTheirElementRecords) {
  EXPECT_EQ(kIntegerListLimit, 536870911);
  EXPECT_EQ(kSizeListLimit, 268435455);
  EXPECT_EQ(kFlaggedRectangleListLimit, 107374182);
  EXPECT_EQ(kTextListLimit, 67108863);
  EXPECT_EQ(kTextTripleListLimit, 20648881);
}

TEST(HostPayloadCodecsTest, ListCountsAreCheckedBeforeTheDestinationIsTouched) {
  for (const ListCase& c : ListCases()) {
    SCOPED_TRACE(c.name);
    // The limit itself, one below it (a text list of 67,108,862 entries in 16 bytes), -1, and a
    // count that would fit only at a smaller element size.
    for (int32_t count : {c.limit, c.limit - 1, -1, 4}) {
      SCOPED_TRACE(count);
      std::vector<uint8_t> payload;
      AppendInt32(&payload, count);
      // Leaves 12 bytes behind the count. Four integers would need 16, so even the small count of
      // 4 must be refused for the smallest element type.
      payload.resize(16, 0);
      std::unique_ptr<HostMessage> message = WithPayload(payload);
      MessageReadIterator it(*message);
      // Starts at 0, so the 1 expected below must come from the untouched destination.
      size_t size = 0;
      EXPECT_FALSE(c.read(&it, *message, &size));
      EXPECT_EQ(size, 1u);
      // A failed list leaves the iterator at the end, so a caller that reads on without checking
      // gets failures and not bytes from the middle of the list.
      EXPECT_EQ(it.read_offset(), it.end_offset());
    }
    // A count of zero is valid and differs from a refusal: the read succeeds and the element
    // already in the destination is removed.
    std::unique_ptr<HostMessage> empty = WithPayload({0, 0, 0, 0});
    MessageReadIterator it(*empty);
    size_t size = 1;
    EXPECT_TRUE(c.read(&it, *empty, &size));
    EXPECT_EQ(size, 0u);
  }
}

TEST(HostPayloadCodecsTest, EnumFieldsOutOfRangeFailTheirRecord) {
  struct Case {
    const char* name;
    std::function<void(HostMessage*)> write;
    std::function<bool(const HostMessage&)> read;
    bool reads;
  };
  // The mode is captured by value because the returned writer runs after this call has ended. All
  // other fields are valid, so the mode alone decides the outcome.
  auto reply_of_mode = [](int32_t mode) {
    return [mode](HostMessage* m) {
      ViewReplyRecord record = SampleViewReply();
      record.scaling_option = mode;
      WriteViewReplyRecord(m, record);
    };
  };
  auto read_reply = [](const HostMessage& m) {
    ViewReplyRecord out;
    const bool ok = ReadViewReply(m, &out);
    // A mode out of range is not stored: the record keeps its default.
    EXPECT_TRUE(ok || out.scaling_option == 2);
    return ok;
  };
  auto request_ending_in = [](int32_t kind) {
    return [kind](HostMessage* m) { WriteViewRequestRecord(m, {1, 2, false, kind}); };
  };
  auto read_request = [](const HostMessage& m) {
    MessageReadIterator it(m);
    ViewRequestRecord out;
    // Set to a valid value beforehand, so a refusal has to come from the number in the message.
    out.margin_kind = 0;
    return ReadViewRequestRecord(&it, m, &out);
  };
  auto placement_of_mode = [](int32_t mode) {
    return [mode](HostMessage* m) {
      // Calls the codec directly, because the named writer puts a handle in front of the placement
      // and this test wants the record alone.
      runtime_base::FieldCodec<SharedSectionPlacementRecord>::Write(
          m, {{0, 0, 1, 1}, 0, 0, 72, false, mode});
    };
  };
  auto read_placement = [](const HostMessage& m) {
    MessageReadIterator it(m);
    SharedSectionPlacementRecord out;
    return ReadSharedSectionPlacementRecord(&it, m, &out);
  };
  // The values sit on both sides of the limits. The number 3 is refused as a reply mode but
  // accepted as a placement mode and as the end of a request, so each record needs its own range
  // and they must not be merged into one check.
  const Case cases[] = {
      {"reply mode 0", reply_of_mode(0), read_reply, true},
      {"reply mode 3", reply_of_mode(3), read_reply, false},
      {"reply mode -1", reply_of_mode(-1), read_reply, false},
      {"request ending in 3", request_ending_in(3), read_request, true},
      {"request ending in 4", request_ending_in(4), read_request, false},
      {"request ending in -1", request_ending_in(-1), read_request, false},
      {"placement mode 3", placement_of_mode(3), read_placement, true},
      {"placement mode 4", placement_of_mode(4), read_placement, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new message for each case, since the writers append: a record left from the previous case
    // would be read in place of the new one.
    HostMessage message(1, 0x20012c);
    c.write(&message);
    EXPECT_EQ(c.read(message), c.reads);
  }
}

}  // namespace
}  // namespace app
