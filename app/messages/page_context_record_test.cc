#include "app/messages/page_context_record.h"

#include <string.h>

#include <memory>
#include <vector>

#include "app/messages/host_message_kinds.h"
#include "gtest/gtest.h"

namespace app {
namespace {

using runtime_base::HostMessage;

MenuItemRecord Item(const char16_t* label, int32_t kind, uint32_t command) {
  MenuItemRecord item;
  item.label = label;
  item.kind = kind;
  item.command_id = command;
  return item;
}

PageContextRecord Sample() {
  PageContextRecord record;
  record.kind = 1;
  record.x = -4;
  record.y = 300;
  record.link_url = runtime_base::ParsedUrl("http://a.test/link");
  record.link_text = u"l\u00efnk";
  record.source_url = runtime_base::ParsedUrl("http://a.test/i.png");
  record.has_image_contents = true;
  record.page_url = runtime_base::ParsedUrl("http://a.test/");
  record.frame_url = runtime_base::ParsedUrl("http://a.test/f");
  record.media_flags = 0x202;
  record.selection_text = u"sel";
  record.title_text = u"tip";
  record.misspelled_word = u"wrod";
  record.is_editable = true;
  record.edit_flags = 0x48;
  record.frame_encoding = "UTF-8";
  record.custom_context = {true, 3, 5, runtime_base::ParsedUrl("http://a.test/menu")};
  MenuItemRecord more = Item(u"More", 4, 0);
  more.children = {Item(u"Deep", 1, 8)};
  more.children[0].checked = true;
  record.custom_items = {Item(u"Run", 0, 7), more};
  record.source_kind = 2;
  record.input_field_kind = 3;
  return record;
}

std::unique_ptr<HostMessage> Received(const HostMessage& sent) {
  return HostMessage::FromBytes(sent.header(), sent.total_size());
}

// The same message cut to `payload` bytes.
std::unique_ptr<HostMessage> Cut(const HostMessage& sent, size_t payload) {
  std::vector<char> bytes(sent.header(), sent.header() + HostMessage::kHeaderSize + payload);
  const uint32_t size = static_cast<uint32_t>(payload);
  memcpy(bytes.data(), &size, sizeof(size));
  return HostMessage::FromBytes(bytes.data(), bytes.size());
}

TEST(PageContextRecordTest, TheRecordAndTheCommandRoundTrip) {
  ContextMenuRequestMessage sent(9, Sample());
  ContextMenuRequestMessage::Params fields;
  ASSERT_TRUE(ContextMenuRequestMessage::Read(*Received(sent), &fields));
  const PageContextRecord& read = std::get<0>(fields);
  EXPECT_EQ(read.x, -4);
  EXPECT_EQ(read.link_url.text(), "http://a.test/link");
  EXPECT_EQ(read.link_text, u"l\u00efnk");
  EXPECT_EQ(read.frame_url.text(), "http://a.test/f");
  EXPECT_EQ(read.edit_flags, 0x48u);
  EXPECT_EQ(read.frame_encoding, "UTF-8");
  EXPECT_TRUE(read.custom_context.present);
  EXPECT_EQ(read.custom_context.url.text(), "http://a.test/menu");
  ASSERT_EQ(read.custom_items.size(), 2u);
  EXPECT_EQ(read.custom_items[0].command_id, 7u);
  ASSERT_EQ(read.custom_items[1].children.size(), 1u);
  EXPECT_EQ(read.custom_items[1].children[0].label, u"Deep");
  EXPECT_TRUE(read.custom_items[1].children[0].checked);
  EXPECT_EQ(read.source_kind, 2);
  EXPECT_EQ(read.input_field_kind, 3);

  ContextMenuCommandMessage command(9, 7u, Sample().custom_context);
  ContextMenuCommandMessage::Params answer;
  ASSERT_TRUE(ContextMenuCommandMessage::Read(*Received(command), &answer));
  EXPECT_EQ(std::get<0>(answer), 7u);
  EXPECT_EQ(std::get<1>(answer).second, 5);
}

// Outside input: every cut of the payload fails to read (nothing past its end is touched), and so
// do an item count the payload cannot hold and menus nested deeper than the limit, which reads
// at the limit itself.
TEST(PageContextRecordTest, AnEmptyRecordTakesExactlyTheLeastWireSize) {
  ContextMenuRequestMessage sent(9, PageContextRecord());
  EXPECT_EQ(sent.total_size() - HostMessage::kHeaderSize,
            runtime_base::FieldCodec<PageContextRecord>::kMinimumWireSize);
}

TEST(PageContextRecordTest, CutPayloadsHugeCountsAndDeepMenusDoNotRead) {
  ContextMenuRequestMessage sent(9, Sample());
  const size_t payload = sent.total_size() - HostMessage::kHeaderSize;
  for (size_t size = 0; size < payload; ++size) {
    SCOPED_TRACE(size);
    ContextMenuRequestMessage::Params fields;
    EXPECT_FALSE(ContextMenuRequestMessage::Read(*Cut(sent, size), &fields));
  }

  PageContextRecord lying = Sample();
  lying.custom_items.clear();
  ContextMenuRequestMessage empty_menu(9, lying);
  // The items' count sits just before the last two fields (4 bytes each).
  const size_t empty_payload = empty_menu.total_size() - HostMessage::kHeaderSize;
  std::vector<char> bytes(empty_menu.header(), empty_menu.header() + empty_menu.total_size());
  const int32_t big = 0x7fffffff;
  memcpy(bytes.data() + HostMessage::kHeaderSize + empty_payload - 12, &big, sizeof(big));
  ContextMenuRequestMessage::Params fields;
  EXPECT_FALSE(ContextMenuRequestMessage::Read(*HostMessage::FromBytes(bytes.data(), bytes.size()),
                                               &fields));

  for (int depth : {kMaximumMenuDepth, kMaximumMenuDepth + 1}) {
    SCOPED_TRACE(depth);
    PageContextRecord nested = Sample();
    MenuItemRecord item = Item(u"leaf", 0, 1);
    for (int i = 1; i < depth; ++i) {
      MenuItemRecord parent = Item(u"sub", 4, 0);
      parent.children = {item};
      item = parent;
    }
    nested.custom_items = {item};
    ContextMenuRequestMessage deep(9, nested);
    EXPECT_EQ(ContextMenuRequestMessage::Read(*Received(deep), &fields),
              depth <= kMaximumMenuDepth);
  }
}

}  // namespace
}  // namespace app
