// A page's context-menu request as scripts see it: the record of what was under the pointer (the
// link, the media, the selection, the editable field, the frame) with the page's own menu items,
// whose entries run the page's command when a script calls them; and the fixed texts of the
// record's codes.
//
//   app::PageContextRecord record = ...;      // read from the page's request
//   v8::Local<v8::Object> params = app::ConvertPageContextRecord(isolate, record, runner);
//   // {x, y, linkRef, linkName, pageRef, frameRef, source, mediaKind, mediaState,
//   //  imageHasContents, isWritable, editState, selectedWords, titleLine, misspelledText,
//   //  textEncoding, inputFieldKind, menuOriginKind, menu?: [{label, enabled, type, click}, ...]}
//
// The `menu` list is there only when the page gave a menu of its own (the context's present flag).
// An item's `click` (only for an item with a command id, never for a submenu) runs the runner
// once with the item's command id and the record's menu context. Engine thread only, inside a
// handle scope with a current context.

#ifndef APP_API_PAGE_CONTEXT_MENU_RECORDS_H_
#define APP_API_PAGE_CONTEXT_MENU_RECORDS_H_

#include <stdint.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <v8-container.h>
#include <v8-isolate.h>
#include <v8-local-handle.h>
#include <v8-object.h>

#include "app/messages/page_context_record.h"

namespace app {

// Runs a custom command of the page; the owner binds it to the page (and drops the call once the
// page is gone).
using MenuCommandRunner = std::function<void(uint32_t command_id, const MenuCommandContext&)>;

// Bits of the media and edit flag words, in the order their booleans are set.
inline constexpr uint32_t kMediaInError = 0x1;
inline constexpr uint32_t kMediaPaused = 0x2;
inline constexpr uint32_t kMediaMuted = 0x4;
inline constexpr uint32_t kMediaLoop = 0x8;
inline constexpr uint32_t kMediaCanSave = 0x10;
inline constexpr uint32_t kMediaHasAudio = 0x20;
inline constexpr uint32_t kMediaCanToggleControls = 0x40;
inline constexpr uint32_t kMediaControls = 0x80;
inline constexpr uint32_t kMediaCanRotate = 0x200;
inline constexpr uint32_t kEditCanUndo = 0x1;
inline constexpr uint32_t kEditCanRedo = 0x2;
inline constexpr uint32_t kEditCanCut = 0x4;
inline constexpr uint32_t kEditCanCopy = 0x8;
inline constexpr uint32_t kEditCanPaste = 0x10;
inline constexpr uint32_t kEditCanDelete = 0x20;
inline constexpr uint32_t kEditCanSelectAll = 0x40;

// The fixed texts.
std::string_view MenuItemTypeText(int32_t kind);
std::string_view ContextKindText(int32_t kind);
std::string_view InputFieldKindText(int32_t code);
std::string_view MenuOriginKindText(int32_t code);

v8::Local<v8::Object> MediaFlagsToScript(v8::Isolate* isolate, uint32_t flags);
v8::Local<v8::Object> EditFlagsToScript(v8::Isolate* isolate, uint32_t flags);

v8::Local<v8::Object> ConvertPageContextRecord(v8::Isolate* isolate,
                                               const PageContextRecord& record,
                                               const MenuCommandRunner& runner);
v8::Local<v8::Array> ConvertMenuItemList(v8::Isolate* isolate, const MenuCommandRunner& runner,
                                         const MenuCommandContext& context,
                                         const std::vector<MenuItemRecord>& items);
v8::Local<v8::Object> ConvertMenuItem(v8::Isolate* isolate, const MenuCommandRunner& runner,
                                      const MenuCommandContext& context,
                                      const MenuItemRecord& item);

}  // namespace app

#endif  // APP_API_PAGE_CONTEXT_MENU_RECORDS_H_
