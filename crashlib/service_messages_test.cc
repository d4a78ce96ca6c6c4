/*
 * Checks that the service messages survive encoding and parsing unchanged and that damaged bytes
 * are refused, by feeding the encoders' own output, whole or altered, to the parsers.
 * Registrations travel as a string whose length depends on the entry count, so they are tested
 * through byte vectors; the fixed-size messages are viewed as bytes in place. The last test covers
 * the entry texts that registrations carry. The tests share no state, but within a test a result
 * object is often reused, so the order of the parses matters there.
 */
#include "crashlib/service_messages.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace crashlib {
namespace {

std::vector<uint8_t> Bytes(const std::string& text) {
  return std::vector<uint8_t>(text.begin(), text.end());
}

TEST(ServiceMessagesTest, RegistrationRoundTrip) {
  const std::vector<CustomInfoEntry> entries = {MakeCustomInfoEntry(u"version", u"1.2"),
                                                MakeCustomInfoEntry(u"channel", u"beta")};
  const std::vector<uint8_t> bytes = Bytes(EncodeRegistration({entries.data(), entries.size()}));
  // The header is followed directly by the entries, with no padding or trailer, which is why a
  // parser can check the count against the size.
  EXPECT_EQ(bytes.size(), sizeof(ServiceMessageHeader) + 2 * sizeof(CustomInfoEntry));
  std::vector<CustomInfoEntry> parsed;
  std::string error;
  ASSERT_TRUE(ParseRegistration(bytes.data(), bytes.size(), &parsed, &error)) << error;
  ASSERT_EQ(parsed.size(), 2u);
  EXPECT_EQ(EntryFieldText(parsed[1].name), u"channel");
  EXPECT_EQ(EntryFieldText(parsed[1].value), u"beta");

  // No entries is a registration too; too many are cut to what one message holds.
  std::vector<uint8_t> empty = Bytes(EncodeRegistration({}));
  ASSERT_TRUE(ParseRegistration(empty.data(), empty.size(), &parsed, &error));
  // `parsed` still held the two entries of the first parse, so this also shows that parsing
  // replaces the vector's content instead of appending to it.
  EXPECT_TRUE(parsed.empty());
  // Ten entries over the limit: the encoder has to lower both the bytes and the header's count, or
  // the parse below would fail on the mismatch.
  std::vector<CustomInfoEntry> many(kMaximumRegisteredEntries + 10);
  std::vector<uint8_t> cut = Bytes(EncodeRegistration({many.data(), many.size()}));
  EXPECT_LE(cut.size(), kMaximumServiceMessageBytes);
  ASSERT_TRUE(ParseRegistration(cut.data(), cut.size(), &parsed, &error));
  EXPECT_EQ(parsed.size(), kMaximumRegisteredEntries);
}

TEST(ServiceMessagesTest, MalformedRegistrationsAreRefused) {
  const std::vector<CustomInfoEntry> entries(3);
  const std::vector<uint8_t> good = Bytes(EncodeRegistration({entries.data(), entries.size()}));
  // Overwrites four bytes of a sound three-entry registration, so that each case has one thing
  // wrong. Offset 0 is the magic and 8 the count. Offset 4 covers two 16-bit fields, the version
  // in the low half and the type in the high half on a little-endian machine: (3 << 16) | 1 is
  // version 1 with type 3, a dump request.
  auto with = [&](size_t offset, uint32_t value) {
    std::vector<uint8_t> bytes = good;
    memcpy(bytes.data() + offset, &value, sizeof(value));
    return bytes;
  };
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"empty", {}},
      {"shorter than a header", std::vector<uint8_t>(good.begin(), good.begin() + 10)},
      {"wrong magic", with(0, 0x12345678)},
      {"wrong version", with(4, (uint32_t{1} << 16) | 2)},
      {"not a registration", with(4, (uint32_t{3} << 16) | kServiceProtocolVersion)},
      {"count beyond the bytes", with(8, 4)},
      {"count below the bytes", with(8, 2)},
      {"count of a huge message", with(8, 0xFFFFFFFF)},
      {"a trailing byte",
       [&] {
         std::vector<uint8_t> bytes = good;
         // The size has to match the count exactly; bytes left over after the last entry are
         // refused just like missing ones.
         bytes.push_back(0);
         return bytes;
       }()},
      {"longer than a message", std::vector<uint8_t>(kMaximumServiceMessageBytes + 1)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<CustomInfoEntry> parsed;
    std::string error;
    EXPECT_FALSE(ParseRegistration(c.bytes.data(), c.bytes.size(), &parsed, &error));
    // A refusal must also say why: `error` is new for each case, so text left by an earlier case
    // cannot satisfy this.
    EXPECT_FALSE(error.empty());
  }
}

TEST(ServiceMessagesTest, FixedMessages) {
  ThreadRegisters context = {};
  context.rip = 0x1234;
  const DumpRequestMessage request = MakeDumpRequestMessage(77, 11, 1, 0x10, &context);
  DumpRequestMessage parsed;
  const auto* bytes = reinterpret_cast<const uint8_t*>(&request);
  ASSERT_TRUE(ParseDumpRequestMessage(bytes, sizeof(request), &parsed));
  EXPECT_EQ(parsed.thread_id, 77u);
  EXPECT_EQ(parsed.signal_number, 11);
  EXPECT_EQ(parsed.has_context, 1u);
  EXPECT_EQ(parsed.context.rip, 0x1234u);
  // One byte short is enough for a refusal, since a fixed message has exactly one valid size.
  EXPECT_FALSE(ParseDumpRequestMessage(bytes, sizeof(request) - 1, &parsed));
  // The same bytes are no other message.
  DumpDoneMessage done;
  EXPECT_FALSE(ParseDumpDoneMessage(bytes, sizeof(request), &done));

  // The id is exactly kDumpIdLength (36) characters, 16 + 16 + 4. The message stores it without a
  // terminator, so it is read back below with an explicit length.
  const DumpDoneMessage answer = MakeDumpDoneMessage(true, "0123456789abcdef0123456789abcdef0123");
  ASSERT_TRUE(
      ParseDumpDoneMessage(reinterpret_cast<const uint8_t*>(&answer), sizeof(answer), &done));
  EXPECT_EQ(std::string(done.dump_id, kDumpIdLength), "0123456789abcdef0123456789abcdef0123");
  // Size and header stay sound here, so only the flag's value can cause the refusal: 7 is neither
  // of the two values a bool gives.
  DumpDoneMessage odd = answer;
  odd.succeeded = 7;
  EXPECT_FALSE(ParseDumpDoneMessage(reinterpret_cast<const uint8_t*>(&odd), sizeof(odd), &done));

  const RegisteredMessage registered = MakeRegisteredMessage(42);
  RegisteredMessage read_back;
  ASSERT_TRUE(ParseRegisteredMessage(reinterpret_cast<const uint8_t*>(&registered),
                                     sizeof(registered), &read_back));
  EXPECT_EQ(read_back.service_process_id, 42u);
}

TEST(CustomInfoEntryTest, TextsAreCutTo63Units) {
  // 70 units are cut to 63, which leaves the last of the field's 64 units for the terminating
  // zero; the 63-unit value beside it fits exactly and must lose nothing.
  const std::u16string long_text(70, u'x');
  const CustomInfoEntry entry = MakeCustomInfoEntry(long_text, std::u16string(63, u'y'));
  EXPECT_EQ(EntryFieldText(entry.name), std::u16string(63, u'x'));
  EXPECT_EQ(EntryFieldText(entry.value), std::u16string(63, u'y'));
  // A field without a zero unit holds 64 units.
  CustomInfoEntry full;
  // Fills the terminator's place too, as bytes from outside might. Reading has to stop at the end
  // of the array instead of searching on for a zero.
  std::fill(std::begin(full.name), std::end(full.name), u'z');
  EXPECT_EQ(EntryFieldText(full.name), std::u16string(64, u'z'));
}

}  // namespace
}  // namespace crashlib
