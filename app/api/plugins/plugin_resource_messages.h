// The class-0x0e messages between a plugin and the page process's resource hosts, and the
// records some of them carry: a plugin's menu description, its font description, its glyph
// drawing and navigation requests, and the handle of shared memory handed to it.
//
// Wire forms (fields in order, the codecs of runtime_base/ipc/message_codecs.h):
//   menu description   uint32 count; per item: int32 type, bool has-name, [string8 name],
//                      int32 id, int32 enabled, int32 checked, bool has-submenu, [submenu]
//   font description   string8 face, uint32 size, int32 weight, int32 italic
//   glyph drawing      int32 image resource, font description, uint32 colour, int32 x, y,
//                      clip (int32 x, y, width, height), nine floats, int32 allow-subpixel,
//                      vector of uint16 glyph indices (as uint32), vector of advance pairs
//   navigation         string8 url, string8 method, string8 headers, string8 target,
//                      bool from user action
//   shared-memory reply  int32 host handle id, int32 kind, int32 attachment index (-1: none),
//                      int32 process id, int32 owned, uint32 size, then an empty second record
//                      (int32 -1, int32 0, int32 0)
// Readers refuse deep or oversized menus before any host looks at them (depth above 8, more
// than 4096 items in all), so a hostile plugin cannot exhaust the stack or the memory.

#ifndef APP_API_PLUGINS_PLUGIN_RESOURCE_MESSAGES_H_
#define APP_API_PLUGINS_PLUGIN_RESOURCE_MESSAGES_H_

#include <stdint.h>

#include <memory>
#include <string>
#include <vector>

#include "base/values/message_reader.h"
#include "runtime_base/ipc/host_message.h"
#include "runtime_base/ipc/message_codecs.h"
#include "runtime_base/plugins/plugin_page_process_host.h"

namespace app {

// The plugin interface's menu records: what a plugin hands over, pointers and all.
struct PluginMenuItem;
struct PluginMenuDescription {
  uint32_t count = 0;
  const PluginMenuItem* items = nullptr;
};
struct PluginMenuItem {
  int32_t type = 0;  // 0 normal, 1 check box, 2 separator, 3 submenu
  const char* name = nullptr;
  int32_t id = 0;
  int32_t enabled = 1;
  int32_t checked = 0;
  const PluginMenuDescription* submenu = nullptr;
};

// A menu description read from a message, owning what its records point at.
class PluginMenuData {
 public:
  // Null when the menu does not read or goes past the reading limits.
  static std::unique_ptr<PluginMenuData> Read(base::MessageReader* reader);
  const PluginMenuDescription* description() const { return &description_; }

 private:
  static std::unique_ptr<PluginMenuData> ReadLevel(base::MessageReader* reader, int depth,
                                                   int32_t* budget);

  PluginMenuDescription description_;
  std::vector<PluginMenuItem> items_;
  std::vector<std::unique_ptr<std::string>> names_;
  std::vector<std::unique_ptr<PluginMenuData>> submenus_;
};

void WritePluginMenu(runtime_base::HostMessage* message, const PluginMenuDescription& menu);

struct PluginFontDescription {
  std::string face;
  uint32_t size = 0;
  int32_t weight = 0;
  int32_t italic = 0;
};
void WritePluginFont(runtime_base::HostMessage* message, const PluginFontDescription& font);
bool ReadPluginFont(base::MessageReader* reader, PluginFontDescription* font);

struct GlyphDrawingParams {
  int32_t image_data = 0;
  PluginFontDescription font;  // weight: a step number, 6 and above bold
  uint32_t color = 0;
  runtime_base::PluginPoint position;
  runtime_base::PluginRect clip;
  float transformation[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  int32_t allow_subpixel = 0;
  std::vector<uint16_t> glyph_indices;
  std::vector<runtime_base::PluginPoint> glyph_advances;
};

struct PluginNavigationMessageRecord {
  runtime_base::PluginNavigationRequest request;
  std::string target;
  bool from_user_action = false;
};

struct SerializedPluginHandle {
  int32_t kind = 1;  // shared memory
  runtime_base::SharedMemoryHandleRecord handle;
  uint32_t size = 0;
  runtime_base::SharedMemoryHandleRecord second;
};

}  // namespace app

namespace runtime_base {

template <>
struct FieldCodec<app::GlyphDrawingParams> {
  static void Write(HostMessage* m, const app::GlyphDrawingParams& v);
  static bool Read(base::MessageReader* r, const HostMessage& m, app::GlyphDrawingParams* out);
};

template <>
struct FieldCodec<app::PluginNavigationMessageRecord> {
  static void Write(HostMessage* m, const app::PluginNavigationMessageRecord& v);
  static bool Read(base::MessageReader* r, const HostMessage& m,
                   app::PluginNavigationMessageRecord* out);
};

}  // namespace runtime_base

namespace app {

// Fullscreen, context menu and font file.
KILN_HOST_MESSAGE(PluginCreateFontFileMessage, 0xe097a);  // font description, uint32 charset
KILN_HOST_MESSAGE(PluginGetFontTableMessage, 0xe097c, uint32_t);
KILN_HOST_MESSAGE(PluginFontTableReplyMessage, 0xe097d, std::string);
KILN_HOST_MESSAGE(PluginCreateFullscreenMessage, 0xe0981);
KILN_HOST_MESSAGE(PluginSetFullscreenMessage, 0xe0983, bool);
KILN_HOST_MESSAGE(PluginCreateMenuMessage, 0xe0989);  // menu description
KILN_HOST_MESSAGE(PluginShowMenuMessage, 0xe098d, int32_t, int32_t);
KILN_HOST_MESSAGE(PluginMenuShowReplyMessage, 0xe098e, int32_t);

// Document viewer.
KILN_HOST_MESSAGE(PluginCreateDocumentViewerMessage, 0xe09a1);
KILN_HOST_MESSAGE(DocumentViewerStartLoadingMessage, 0xe09a4);
KILN_HOST_MESSAGE(DocumentViewerStopLoadingMessage, 0xe09a7);
KILN_HOST_MESSAGE(DocumentViewerSaveAsMessage, 0xe09b8);
KILN_HOST_MESSAGE(DocumentViewerSelectedTextMessage, 0xe09bc, std::u16string);
KILN_HOST_MESSAGE(DocumentViewerLinkUnderPointerMessage, 0xe09c0, std::string);
// To the application side: save the document at the URL (url, referrer url, referrer policy).
KILN_HOST_MESSAGE(DocumentViewerSaveUrlMessage, 0x500013, std::string, std::string, int32_t);

// Page integration.
KILN_HOST_MESSAGE(PluginCreatePageMessage, 0xe08e5);
KILN_HOST_MESSAGE(PluginGetProxyForUrlMessage, 0xe08eb, std::string);
KILN_HOST_MESSAGE(PluginProxyReplyMessage, 0xe08ec, std::string);
KILN_HOST_MESSAGE(PluginSetAlwaysOnTopMessage, 0xe0901, bool);
KILN_HOST_MESSAGE(PluginDrawGlyphsMessage, 0xe0908, GlyphDrawingParams);
KILN_HOST_MESSAGE(PluginNavigateMessage, 0xe0910, PluginNavigationMessageRecord);
KILN_HOST_MESSAGE(PluginNavigateReplyMessage, 0xe0911);
KILN_HOST_MESSAGE(PluginIsRectTopmostMessage, 0xe0917, int32_t, int32_t, int32_t, int32_t);

// Shared memory: request (instance id, size), answered with the reply form above.
inline constexpr uint32_t kPluginCreateSharedMemoryType = 0xe07d7;

}  // namespace app

#endif  // APP_API_PLUGINS_PLUGIN_RESOURCE_MESSAGES_H_
