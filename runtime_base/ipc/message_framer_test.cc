#include "runtime_base/ipc/message_framer.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <string.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

namespace runtime_base {
namespace {

// The bytes of a message as a sender writes them.
std::string Bytes(const HostMessage& message) {
  return std::string(message.header(), message.total_size());
}

std::string MessageBytes(uint32_t type, int32_t value, uint32_t attachments = 0) {
  HostMessage message(kControlRoutingId, type);
  message.WriteInt32(value);
  std::string bytes = Bytes(message);
  memcpy(&bytes[16], &attachments, 4);
  return bytes;
}

// A header with hand-made fields and no payload behind it.
std::string RawHeader(uint32_t size, uint32_t attachments) {
  uint32_t fields[5] = {size, 7, MakeMessageType(1, 2), 2, attachments};
  return std::string(reinterpret_cast<char*>(fields), sizeof(fields));
}

std::vector<int> Descriptors(int count) {
  std::vector<int> out;
  for (int i = 0; i < count; ++i) {
    int pair[2];
    EXPECT_EQ(pipe2(pair, O_CLOEXEC), 0);
    close(pair[1]);
    out.push_back(pair[0]);
  }
  return out;
}

bool IsOpen(int descriptor) { return fcntl(descriptor, F_GETFD) != -1; }

TEST(MessageFramerTest, CutsTheStreamIntoMessagesAtAnyReadBoundary) {
  HostMessage first(12, MakeMessageType(0x3a, 0x23));
  first.WriteInt32(-5);
  first.WriteString8("hello");
  const std::string stream = Bytes(first) + MessageBytes(MakeMessageType(0x7ff0, 1), 99);
  MessageFramer framer;
  std::vector<std::unique_ptr<HostMessage>> got;
  // One byte per read: every boundary in the middle of a header or a payload.
  for (char c : stream) {
    framer.Append(&c, 1, {});
    std::unique_ptr<HostMessage> message;
    while (framer.Next(&message) == MessageFramer::kMessage) got.push_back(std::move(message));
    ASSERT_FALSE(framer.broken());
  }
  EXPECT_TRUE(framer.Finish());
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0]->routing_id(), 12);
  EXPECT_EQ(got[0]->message_class(), 0x3a);
  EXPECT_EQ(got[0]->number(), 0x23);
  EXPECT_EQ(got[0]->priority(), kHostMessagePriority);
  EXPECT_EQ(Bytes(*got[0]), Bytes(first));
  EXPECT_EQ(got[1]->type(), MakeMessageType(0x7ff0, 1));
}

// Reads of every size through ReadSpace: a payload larger than the allocation bound arrives in
// several stretches straight into its message, and the messages around it are untouched.
TEST(MessageFramerTest, ReadsIntoTheArrivingMessageAtAnyReadSize) {
  HostMessage large(4, MakeMessageType(0x20, 0x139));
  std::string bulk(MessageFramer::kAllocationAhead * 2 + 1000, '\0');
  for (size_t i = 0; i < bulk.size(); ++i) bulk[i] = static_cast<char>(i * 7 + i / 251);
  ASSERT_TRUE(large.WriteString8(bulk));
  const std::string expected[] = {MessageBytes(1, 11), Bytes(large), MessageBytes(2, 22)};
  const std::string stream = expected[0] + expected[1] + expected[2];
  for (size_t read_size : {size_t{1}, size_t{3}, size_t{4096}, size_t{65536 + 7}, stream.size()}) {
    SCOPED_TRACE(read_size);
    MessageFramer framer;
    std::vector<std::string> got;
    size_t offset = 0;
    while (offset < stream.size()) {
      size_t room;
      char* space = framer.ReadSpace(read_size, &room);
      ASSERT_GE(room, 1u);
      const size_t count = std::min({room, read_size, stream.size() - offset});
      memcpy(space, stream.data() + offset, count);
      framer.CommitRead(count, {});
      offset += count;
      std::unique_ptr<HostMessage> message;
      while (framer.Next(&message) == MessageFramer::kMessage) got.push_back(Bytes(*message));
      ASSERT_FALSE(framer.broken()) << framer.error();
    }
    EXPECT_TRUE(framer.Finish());
    ASSERT_EQ(got.size(), 3u);
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(got[i] == expected[i]) << "message " << i;
  }
}

// Reads through ReadSpaces: the read that ends a large message goes on into the framer's buffer
// with what follows, at every read size, also when what follows brought descriptors with it (they
// came with that read, the one that brought the next message's first byte).
TEST(MessageFramerTest, TheReadThatEndsAMessageTakesWhatFollowsIt) {
  HostMessage large(4, MakeMessageType(0x20, 0x139));
  std::string bulk(MessageFramer::kAllocationAhead + 5000, '\0');
  for (size_t i = 0; i < bulk.size(); ++i) bulk[i] = static_cast<char>(i * 13 + i / 509);
  ASSERT_TRUE(large.WriteString8(bulk));
  HostMessage medium(5, MakeMessageType(0x20, 0x13d));
  ASSERT_TRUE(medium.WriteString8(std::string(70000, 'm')));
  const std::string expected[] = {Bytes(large), MessageBytes(1, 11, 2), Bytes(medium),
                                  MessageBytes(2, 22)};
  const std::string stream = expected[0] + expected[1] + expected[2] + expected[3];
  const size_t descriptors_at = expected[0].size();
  for (size_t read_size : {size_t{1}, size_t{4096}, size_t{4096 + 24}, size_t{65536 + 7},
                           size_t{300000}, stream.size()}) {
    SCOPED_TRACE(read_size);
    MessageFramer framer;
    std::vector<std::unique_ptr<HostMessage>> got;
    std::vector<int> sent = Descriptors(2);
    bool two_spaces_seen = false;
    size_t offset = 0;
    while (offset < stream.size()) {
      MessageFramer::Space spaces[2];
      const int count = framer.ReadSpaces(4096, spaces);
      ASSERT_TRUE(count == 1 || count == 2);
      two_spaces_seen |= count == 2;
      size_t read = 0;
      for (int i = 0; i < count; ++i) {
        ASSERT_GE(spaces[i].size, 1u);
        const size_t part =
            std::min({spaces[i].size, read_size - read, stream.size() - offset - read});
        memcpy(spaces[i].data, stream.data() + offset + read, part);
        read += part;
        if (read == read_size || offset + read == stream.size()) break;
      }
      // The descriptors come with the read that brings the second message's first byte.
      std::vector<int> with;
      if (offset <= descriptors_at && descriptors_at < offset + read) with = sent;
      framer.CommitRead(read, with);
      offset += read;
      std::unique_ptr<HostMessage> message;
      while (framer.Next(&message) == MessageFramer::kMessage) got.push_back(std::move(message));
      ASSERT_FALSE(framer.broken()) << framer.error();
    }
    EXPECT_TRUE(framer.Finish());
    EXPECT_TRUE(two_spaces_seen);
    ASSERT_EQ(got.size(), 4u);
    for (int i = 0; i < 4; ++i) {
      EXPECT_TRUE(Bytes(*got[i]) == expected[i]) << "message " << i;
      EXPECT_EQ(got[i]->attachment_count(), i == 1 ? 2u : 0u) << "message " << i;
    }
  }
}

// A header that announces the largest payload gets room for a bounded stretch, not for the size
// it claims; the stream then ends inside that message.
TEST(MessageFramerTest, AnnouncedSizesAreNotAllocatedAhead) {
  MessageFramer framer;
  const std::string header = RawHeader(MessageFramer::kMaximumPayloadSize, 0) + "abcd";
  framer.Append(header.data(), header.size(), {});
  std::unique_ptr<HostMessage> message;
  EXPECT_EQ(framer.Next(&message), MessageFramer::kNeedMore);
  size_t room;
  framer.ReadSpace(MessageFramer::kMaximumPayloadSize, &room);
  EXPECT_LE(room, MessageFramer::kAllocationAhead);
  EXPECT_FALSE(framer.Finish());
  EXPECT_NE(framer.error().find("the stream ends inside a message"), std::string::npos);
}

TEST(MessageFramerTest, HandsEachMessageTheDescriptorsItAnnounced) {
  MessageFramer framer;
  std::vector<int> sent = Descriptors(2);
  // One read: the tail of nothing, a plain message, then the message the descriptors came with.
  framer.Append((MessageBytes(1, 1) + MessageBytes(2, 2, 2)).data(), 2 * 24, sent);
  std::unique_ptr<HostMessage> plain;
  std::unique_ptr<HostMessage> with;
  ASSERT_EQ(framer.Next(&plain), MessageFramer::kMessage);
  EXPECT_EQ(plain->attachment_count(), 0u);
  ASSERT_EQ(framer.Next(&with), MessageFramer::kMessage);
  ASSERT_EQ(with->attachment_count(), 2u);
  EXPECT_EQ(with->attachment(0), sent[0]);
  EXPECT_EQ(with->attachment(1), sent[1]);
  EXPECT_TRUE(framer.Finish());
  with.reset();
  EXPECT_FALSE(IsOpen(sent[0]));  // the message closed what it still owned
}

// Everything a peer may send wrong breaks the stream with a reason; held descriptors are closed
// and no size is trusted before its bytes are there.
TEST(MessageFramerTest, RefusesWhatTheFramingDoesNotAllow) {
  const struct {
    const char* name;
    std::string first_read;
    int descriptors;
    std::string second_read;
    const char* error;
  } kCases[] = {
      {"oversized size", RawHeader(0xFFFFFFF0, 0), 0, "", "more than a message may have"},
      {"just above the limit", RawHeader(MessageFramer::kMaximumPayloadSize + 4, 0), 0, "",
       "more than a message may have"},
      {"unaligned size", RawHeader(6, 0), 0, "", "not a multiple of 4"},
      {"too many attachments", RawHeader(0, 9), 9, "", "attachments, more than"},
      {"short header at the end", RawHeader(4, 0).substr(0, 11), 0, "", "inside a message header"},
      {"cut payload at the end", RawHeader(8, 0) + "abcd", 0, "", "inside a message"},
      {"unannounced descriptor", MessageBytes(1, 1), 1, MessageBytes(2, 2), "no message announced"},
      {"unannounced at the end", MessageBytes(1, 1), 1, "", "no message announced"},
      {"more descriptors than announced", MessageBytes(1, 1, 1), 2, "", "no message announced"},
      {"announced but missing", MessageBytes(1, 1, 2), 0, "", "did not arrive"},
      {"fewer than announced", MessageBytes(1, 1, 3), 2, "", "did not arrive"},
  };
  for (const auto& test : kCases) {
    SCOPED_TRACE(test.name);
    MessageFramer framer;
    std::vector<int> descriptors = Descriptors(test.descriptors);
    framer.Append(test.first_read.data(), test.first_read.size(), descriptors);
    std::unique_ptr<HostMessage> message;
    MessageFramer::Status status;
    while ((status = framer.Next(&message)) == MessageFramer::kMessage) {
    }
    if (status != MessageFramer::kBroken && !test.second_read.empty()) {
      framer.Append(test.second_read.data(), test.second_read.size(), {});
      while ((status = framer.Next(&message)) == MessageFramer::kMessage) {
      }
    }
    if (status != MessageFramer::kBroken) {
      EXPECT_FALSE(framer.Finish());
    }
    EXPECT_TRUE(framer.broken());
    EXPECT_NE(framer.error().find(test.error), std::string::npos) << framer.error();
    // Broken for good: good bytes afterwards bring nothing.
    const std::string good = MessageBytes(3, 3);
    framer.Append(good.data(), good.size(), {});
    EXPECT_EQ(framer.Next(&message), MessageFramer::kBroken);
    for (int descriptor : descriptors) EXPECT_FALSE(IsOpen(descriptor));
  }
}

}  // namespace
}  // namespace runtime_base
