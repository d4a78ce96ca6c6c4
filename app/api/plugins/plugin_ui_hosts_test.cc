#include "app/api/plugins/plugin_ui_hosts.h"

#include <deque>
#include <string>
#include <vector>

#include "app/api/plugins/plugin_resource_messages.h"
#include "app/api/plugins/test/plugin_test_peer.h"
#include "base/values/message_reader.h"
#include "gtest/gtest.h"

namespace app {
namespace {

using runtime_base::HostMenuEntry;
using runtime_base::HostMessage;
using runtime_base::kControlRoutingId;

// Builds menu descriptions whose records stay put while the test uses them.
class MenuBuilder {
 public:
  // A level of `count` items of `type` named "item N", ids from `first_id`.
  PluginMenuDescription* Level(uint32_t count, int32_t type = 0, int32_t first_id = 100) {
    std::vector<PluginMenuItem>& items = item_lists_.emplace_back(count);
    for (uint32_t i = 0; i < count; ++i) {
      items[i].type = type;
      items[i].name = names_.emplace_back("item " + std::to_string(i)).c_str();
      items[i].id = first_id + static_cast<int32_t>(i);
    }
    PluginMenuDescription& level = levels_.emplace_back();
    level.count = count;
    level.items = items.data();
    return &level;
  }
  // Makes item `index` of `level` a submenu holding `submenu`.
  static void Nest(PluginMenuDescription* level, uint32_t index, PluginMenuDescription* submenu) {
    auto* item = const_cast<PluginMenuItem*>(&level->items[index]);
    item->type = 3;
    item->submenu = submenu;
  }

 private:
  std::deque<std::vector<PluginMenuItem>> item_lists_;
  std::deque<std::string> names_;
  std::deque<PluginMenuDescription> levels_;
};

TEST(PluginMenuConversionTest, LimitsOfSizeDepthAndType) {
  struct Case {
    const char* name;
    std::function<PluginMenuDescription*(MenuBuilder*)> make;
    bool converts;
  };
  const Case cases[] = {
      {"50 items", [](MenuBuilder* b) { return b->Level(50); }, true},
      {"51 items", [](MenuBuilder* b) { return b->Level(51); }, false},
      {"an empty menu", [](MenuBuilder* b) { return b->Level(0); }, true},
      {"depth 2 converts",
       [](MenuBuilder* b) {
         PluginMenuDescription* top = b->Level(1);
         PluginMenuDescription* one = b->Level(1);
         MenuBuilder::Nest(top, 0, one);
         MenuBuilder::Nest(one, 0, b->Level(2));
         return top;
       },
       true},
      {"depth 3 fails the whole menu",
       [](MenuBuilder* b) {
         PluginMenuDescription* top = b->Level(2);
         PluginMenuDescription* one = b->Level(1);
         PluginMenuDescription* two = b->Level(1);
         MenuBuilder::Nest(top, 1, one);
         MenuBuilder::Nest(one, 0, two);
         MenuBuilder::Nest(two, 0, b->Level(1));
         return top;
       },
       false},
      // 10 top items, each a submenu of 49: 10 + 490 = 500.
      {"500 in all",
       [](MenuBuilder* b) {
         PluginMenuDescription* top = b->Level(10);
         for (uint32_t i = 0; i < 10; ++i) MenuBuilder::Nest(top, i, b->Level(49, 2));
         return top;
       },
       true},
      {"501 in all",
       [](MenuBuilder* b) {
         PluginMenuDescription* top = b->Level(11);
         for (uint32_t i = 0; i < 10; ++i) MenuBuilder::Nest(top, i, b->Level(49));
         return top;
       },
       false},
      {"type 4", [](MenuBuilder* b) { return b->Level(3, 4); }, false},
      {"type -1", [](MenuBuilder* b) { return b->Level(1, -1); }, false},
      {"a submenu item without its submenu", [](MenuBuilder* b) { return b->Level(1, 3); }, false},
      {"items missing",
       [](MenuBuilder* b) {
         PluginMenuDescription* level = b->Level(2);
         level->items = nullptr;
         return level;
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PluginTestPage page;
    MenuBuilder builder;
    PluginMenuHost host(&page.host, kTestInstance, kTestResource, c.make(&builder));
    EXPECT_EQ(!host.id_map().empty(), c.converts);
    if (!c.converts) {
      EXPECT_TRUE(host.menu_entries().empty());
    }
  }
  EXPECT_FALSE(ConvertPluginMenu(nullptr, 0, nullptr, nullptr));
}

TEST(PluginMenuConversionTest, EntriesGetTypesLabelsAndActionsInOrder) {
  const PluginMenuDescription sub{1, new PluginMenuItem{1, "inner", 9, 1, 1, nullptr}};
  const PluginMenuItem items[] = {
      {0, "Copy", 31, 1, 0, nullptr},
      {2, nullptr, 32, 0, 0, nullptr},
      {3,
       "Gr\xC3\xBC\xC3\x9F"
       "e",
       33, 1, 0, &sub},
      {1, nullptr, 34, 0, 7, nullptr},
  };
  const PluginMenuDescription menu{4, items};
  PluginTestPage page;
  PluginMenuHost host(&page.host, kTestInstance, kTestResource, &menu);
  delete sub.items;
  const std::vector<HostMenuEntry>& entries = host.menu_entries();
  ASSERT_EQ(entries.size(), 4u);
  EXPECT_EQ(entries[0].label, u"Copy");
  EXPECT_EQ(entries[1].type, HostMenuEntry::kSeparator);
  EXPECT_EQ(entries[1].label, u"") << "no name: an empty label";
  EXPECT_FALSE(entries[1].enabled);
  EXPECT_EQ(entries[2].type, HostMenuEntry::kSubmenu);
  EXPECT_EQ(entries[2].label, u"Grüße");
  ASSERT_EQ(entries[2].submenu.size(), 1u);
  EXPECT_EQ(entries[2].submenu[0].type, HostMenuEntry::kCheckableOption);
  EXPECT_TRUE(entries[2].submenu[0].checked);
  EXPECT_EQ(entries[2].submenu[0].action, 4u) << "the submenu is numbered before the next item";
  EXPECT_EQ(entries[3].action, 5u);
  EXPECT_TRUE(entries[3].checked);
  EXPECT_EQ(host.id_map(), (std::vector<int32_t>{0, 31, 32, 33, 9, 34}));
}

class PluginMenuHostTest : public ::testing::Test {
 protected:
  int32_t Show(PluginMenuHost* host, int32_t x, int32_t y) {
    runtime_base::PluginResourceContext context(kTestResource);
    return host->OnResourceMessageReceived(PluginShowMenuMessage(kControlRoutingId, x, y),
                                           &context);
  }
  // (result, item id) of each menu reply sent.
  std::vector<std::pair<int32_t, int32_t>> MenuReplies() {
    std::vector<std::pair<int32_t, int32_t>> out;
    for (LaterReply& reply : TakeLaterReplies(&page_.plugin_channel)) {
      EXPECT_EQ(reply.params.resource_id, kTestResource);
      EXPECT_EQ(reply.reply->type(), PluginMenuShowReplyMessage::kType);
      base::MessageReader reader(*reply.reply);
      int32_t id = 0;
      EXPECT_TRUE(reader.NextInt32(&id));
      out.emplace_back(reply.params.result, id);
    }
    return out;
  }

  PluginTestPage page_;
  MenuBuilder builder_;
};

TEST_F(PluginMenuHostTest, ShowChooseAndCloseAnswerThePlugin) {
  PluginMenuHost host(&page_.host, kTestInstance, kTestResource, builder_.Level(3));
  EXPECT_EQ(Show(&host, 5, 6), 0);
  const runtime_base::ContextMenuRequest* shown = page_.frame.shown_menu();
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->position, (runtime_base::PluginPoint{105, 56})) << "frame coordinates";
  EXPECT_TRUE(shown->custom_plugin_menu);
  EXPECT_EQ(shown->widget_routing_id, kTestWidgetRouting);
  EXPECT_EQ(shown->custom_entries.size(), 3u);
  EXPECT_TRUE(MenuReplies().empty()) << "the choice comes later";

  EXPECT_EQ(Show(&host, 5, 6), runtime_base::kPluginResultInProgress);
  EXPECT_EQ(MenuReplies(), (std::vector<std::pair<int32_t, int32_t>>{{-11, -1}}));

  ASSERT_TRUE(page_.frame.ChooseMenuAction(2));
  EXPECT_EQ(MenuReplies(), (std::vector<std::pair<int32_t, int32_t>>{{0, 101}}));
  EXPECT_FALSE(host.showing());

  EXPECT_EQ(Show(&host, 0, 0), 0);
  ASSERT_TRUE(page_.frame.CloseMenu());
  EXPECT_EQ(MenuReplies(), (std::vector<std::pair<int32_t, int32_t>>{{-40, -1}}));

  // An action past the map (the frame cannot have offered it) is no choice.
  EXPECT_EQ(Show(&host, 0, 0), 0);
  ASSERT_TRUE(page_.frame.ChooseMenuAction(99));
  EXPECT_EQ(MenuReplies(), (std::vector<std::pair<int32_t, int32_t>>{{-40, -1}}));
}

TEST_F(PluginMenuHostTest, ARejectedMenuAnswersEveryShowWithFailure) {
  PluginMenuHost host(&page_.host, kTestInstance, kTestResource, builder_.Level(51));
  EXPECT_EQ(Show(&host, 1, 1), -2);
  EXPECT_EQ(Show(&host, 1, 1), -2);
  EXPECT_EQ(MenuReplies(), (std::vector<std::pair<int32_t, int32_t>>{{-2, -1}, {-2, -1}}));
  EXPECT_EQ(page_.frame.shown_menu(), nullptr);
}

TEST_F(PluginMenuHostTest, DestroyingTheHostWhileShowingCancelsTheMenu) {
  {
    PluginMenuHost host(&page_.host, kTestInstance, kTestResource, builder_.Level(2));
    EXPECT_EQ(Show(&host, 1, 1), 0);
  }
  EXPECT_EQ(page_.frame.shown_menu(), nullptr);
  EXPECT_EQ(page_.frame.cancelled_menus(), 1);
  EXPECT_TRUE(MenuReplies().empty());
}

TEST_F(PluginMenuHostTest, UnknownTypesAndUnreadablePayloadsFail) {
  PluginMenuHost host(&page_.host, kTestInstance, kTestResource, builder_.Level(2));
  runtime_base::PluginResourceContext context(kTestResource);
  EXPECT_EQ(
      host.OnResourceMessageReceived(PluginSetFullscreenMessage(kControlRoutingId, true), &context),
      -2);
  HostMessage short_show(kControlRoutingId, PluginShowMenuMessage::kType);
  short_show.WriteInt32(3);
  EXPECT_EQ(host.OnResourceMessageReceived(short_show, &context), -2);
  EXPECT_FALSE(host.showing());
}

TEST(PluginFullscreenHostTest, SwitchesUntilTheInstanceIsGone) {
  PluginTestPage page;
  PluginFullscreenHost host(&page.host, kTestInstance, kTestResource);
  auto set = [&](bool on) {
    runtime_base::PluginResourceContext context(kTestResource);
    return host.OnResourceMessageReceived(PluginSetFullscreenMessage(kControlRoutingId, on),
                                          &context);
  };
  EXPECT_EQ(set(true), 0);
  EXPECT_TRUE(page.instance->fullscreen());
  EXPECT_EQ(set(true), -2) << "nothing to change";
  EXPECT_EQ(set(false), 0);
  page.RemoveInstance();
  EXPECT_EQ(set(true), -2);
}

uint32_t PluginTag(const char name[5]) {
  // The plugin sends the tag's first character in the low byte.
  return uint32_t(uint8_t(name[0])) | uint32_t(uint8_t(name[1])) << 8 |
         uint32_t(uint8_t(name[2])) << 16 | uint32_t(uint8_t(name[3])) << 24;
}

TEST(PluginFontFileHostTest, WeightsAreDefaultedAndClamped) {
  PluginTestPage page;
  const std::string family = gfx2d::Typeface::MakeDefault()->family_name();
  struct Case {
    int32_t weight;
    int32_t asked;
  };
  for (const Case& c : {Case{0, 400}, Case{1200, 1000}, Case{700, 700}, Case{-5, 0}}) {
    SCOPED_TRACE(c.weight);
    PluginFontFileHost host(&page.host, kTestInstance, kTestResource,
                            PluginFontDescription{family, 12, c.weight, 1}, 0);
    EXPECT_EQ(host.requested_style().weight, c.asked);
    EXPECT_TRUE(host.requested_style().italic);
  }
}

TEST(PluginFontFileHostTest, ServesTablesAndAnswersMissingOnesEmpty) {
  PluginTestPage page;
  const std::string family = gfx2d::Typeface::MakeDefault()->family_name();
  PluginFontFileHost host(&page.host, kTestInstance, kTestResource,
                          PluginFontDescription{family, 12, 400, 0}, 0);
  ASSERT_NE(host.typeface(), nullptr);
  auto table = [&](uint32_t tag, std::string* contents) {
    runtime_base::PluginResourceContext context(kTestResource);
    const int32_t result =
        host.OnResourceMessageReceived(PluginGetFontTableMessage(kControlRoutingId, tag), &context);
    EXPECT_NE(context.reply, nullptr) << "the contents go back, empty or not";
    if (context.reply != nullptr) {
      EXPECT_EQ(context.reply->type(), PluginFontTableReplyMessage::kType);
      base::MessageReader reader(*context.reply);
      EXPECT_TRUE(reader.NextString8(contents));
    }
    return result;
  };
  std::string head;
  EXPECT_EQ(table(PluginTag("head"), &head), 0);
  ASSERT_EQ(head.size(), 54u);
  EXPECT_EQ(head.substr(12, 4), "\x5F\x0F\x3C\xF5") << "the table's magic number";
  std::string missing = "x";
  EXPECT_EQ(table(PluginTag("zzzz"), &missing), -2);
  EXPECT_EQ(missing, "");

  PluginFontFileHost none(&page.host, kTestInstance, kTestResource,
                          PluginFontDescription{"No Such Family Here", 12, 400, 0}, 0);
  EXPECT_EQ(none.typeface(), nullptr);
  runtime_base::PluginResourceContext context(kTestResource);
  EXPECT_EQ(none.OnResourceMessageReceived(
                PluginGetFontTableMessage(kControlRoutingId, PluginTag("head")), &context),
            -2);
}

}  // namespace
}  // namespace app
