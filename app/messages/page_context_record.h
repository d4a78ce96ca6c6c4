// The record of a page's context-menu request (what was under the pointer, with the page's own
// menu items) and its wire form, so the page side and the main side write and read it through one
// codec. The main side reads it from outside input: counts are checked against what is left of the
// message before anything is allocated, and menus nest at most kMaximumMenuDepth deep.
//
//   sender->Send(std::make_unique<app::ContextMenuRequestMessage>(routing_id, record));
//   app::ContextMenuRequestMessage::Params fields;
//   if (app::ContextMenuRequestMessage::Read(message, &fields)) Show(std::get<0>(fields));
//
// Plain records; any thread.

#ifndef APP_MESSAGES_PAGE_CONTEXT_RECORD_H_
#define APP_MESSAGES_PAGE_CONTEXT_RECORD_H_

#include <stdint.h>

#include <string>
#include <vector>

#include "runtime_base/ipc/message_codecs.h"
#include "runtime_base/url/parsed_url.h"

namespace app {

// Submenus deeper than this do not read.
inline constexpr int kMaximumMenuDepth = 16;

enum MenuItemKind : int32_t {
  kMenuItemPlain = 0,
  kMenuItemCheck = 1,
  kMenuItemRadio = 2,
  kMenuItemSeparator = 3,
  kMenuItemSubmenu = 4,
};

// The context the page's own menu was made in, handed back with each of its commands.
struct MenuCommandContext {
  bool present = false;
  int32_t first = 0;
  int32_t second = 0;
  runtime_base::ParsedUrl url;
};

struct MenuItemRecord {
  std::u16string label;
  int32_t kind = kMenuItemPlain;
  // 0: the item runs nothing.
  uint32_t command_id = 0;
  bool enabled = true;
  bool checked = false;
  std::vector<MenuItemRecord> children;
};

// Context kinds (ContextKindText).
enum ContextKind : int32_t {
  kContextNone = 0,
  kContextImage = 1,
  kContextVideo = 2,
  kContextAudio = 3,
  kContextCanvas = 4,
  kContextFile = 5,
  kContextPlugin = 6,
};

struct PageContextRecord {
  int32_t kind = kContextNone;
  int32_t x = 0;
  int32_t y = 0;
  runtime_base::ParsedUrl link_url;
  std::u16string link_text;
  runtime_base::ParsedUrl source_url;
  // Read with the image kind only.
  bool has_image_contents = false;
  runtime_base::ParsedUrl page_url;
  runtime_base::ParsedUrl frame_url;
  uint32_t media_flags = 0;
  std::u16string selection_text;
  std::u16string title_text;
  std::u16string misspelled_word;
  bool is_editable = false;
  uint32_t edit_flags = 0;
  std::string frame_encoding;
  MenuCommandContext custom_context;
  std::vector<MenuItemRecord> custom_items;
  int32_t source_kind = 0;
  int32_t input_field_kind = 0;
};

}  // namespace app

namespace runtime_base {

template <>
struct FieldCodec<app::MenuCommandContext> {
  static constexpr size_t kMinimumWireSize = 16;
  static void Write(HostMessage* m, const app::MenuCommandContext& v);
  static bool Read(base::MessageReader* r, const HostMessage& m, app::MenuCommandContext* out);
};

// The least a record takes: twenty 32-bit words (numbers, flags, and the lengths of the empty
// texts, URLs and item list) and the 16-byte command context.
template <>
struct FieldCodec<app::PageContextRecord> {
  static constexpr size_t kMinimumWireSize = 19 * 4 + 16;
  static void Write(HostMessage* m, const app::PageContextRecord& v);
  static bool Read(base::MessageReader* r, const HostMessage& m, app::PageContextRecord* out);
};

}  // namespace runtime_base

#endif  // APP_MESSAGES_PAGE_CONTEXT_RECORD_H_
