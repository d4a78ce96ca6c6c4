#include "app/api/page/context_menu_records.h"

#include <utility>

#include <v8-context.h>
#include <v8-function.h>

#include "app/api/binding/one_shot_function.h"
#include "app/api/binding/script_dictionary.h"
#include "app/api/page/page_records.h"
#include "base/callback/bind.h"

namespace app {
namespace {

// Keys of the context record, in the order they are set.
constexpr char kXKey[] = "x";
constexpr char kYKey[] = "y";
constexpr char kLinkUrlKey[] = "linkRef";
constexpr char kLinkTextKey[] = "linkName";
constexpr char kPageUrlKey[] = "pageRef";
constexpr char kFrameUrlKey[] = "frameRef";
constexpr char kSourceUrlKey[] = "source";
constexpr char kKindKey[] = "mediaKind";
constexpr char kMediaFlagsKey[] = "mediaState";
constexpr char kImageContentsKey[] = "imageHasContents";
constexpr char kEditableKey[] = "isWritable";
constexpr char kEditFlagsKey[] = "editState";
constexpr char kSelectionKey[] = "selectedWords";
constexpr char kTitleKey[] = "titleLine";
constexpr char kMisspelledKey[] = "misspelledText";
constexpr char kEncodingKey[] = "textEncoding";
constexpr char kInputFieldKey[] = "inputFieldKind";
constexpr char kMenuOriginKey[] = "menuOriginKind";
constexpr char kMenuKey[] = "menu";

// Keys of a menu item.
constexpr char kCheckedKey[] = "checked";
constexpr char kLabelKey[] = "label";
constexpr char kEnabledKey[] = "enabled";
constexpr char kTypeKey[] = "type";
constexpr char kClickKey[] = "click";

constexpr char kNoCodeText[] = "none";

void SetUrl(ScriptDictionary* out, std::string_view key, const runtime_base::ParsedUrl& url) {
  out->SetString(key, url.text());
}

}  // namespace

std::string_view MenuItemTypeText(int32_t kind) {
  switch (kind) {
    case kMenuItemCheck:
      return "checkbox";
    case kMenuItemRadio:
      return "radio";
    case kMenuItemSeparator:
      return "separator";
    case kMenuItemSubmenu:
      return "submenu";
  }
  return "normal";
}

std::string_view ContextKindText(int32_t kind) { return MediaKindText(kind); }

std::string_view InputFieldKindText(int32_t code) {
  switch (code) {
    case 1:
      return "plainText";
    case 2:
      return "password";
    case 3:
      return "other";
  }
  return kNoCodeText;
}

std::string_view MenuOriginKindText(int32_t code) {
  switch (code) {
    case 1:
      return "mouse";
    case 2:
      return "keyboard";
    case 3:
      return "touch";
    case 4:
      return "touchMenu";
  }
  return kNoCodeText;
}

v8::Local<v8::Object> MediaFlagsToScript(v8::Isolate* isolate, uint32_t flags) {
  return MediaFlagsToScriptObject(isolate, flags);
}

v8::Local<v8::Object> EditFlagsToScript(v8::Isolate* isolate, uint32_t flags) {
  return EditFlagsToScriptObject(isolate, flags);
}

v8::Local<v8::Object> ConvertPageContextRecord(v8::Isolate* isolate,
                                               const PageContextRecord& record,
                                               const MenuCommandRunner& runner) {
  ScriptDictionary out = ScriptDictionary::Create(isolate);
  out.SetInteger(kXKey, record.x);
  out.SetInteger(kYKey, record.y);
  SetUrl(&out, kLinkUrlKey, record.link_url);
  out.SetWideString(kLinkTextKey, record.link_text);
  SetUrl(&out, kPageUrlKey, record.page_url);
  SetUrl(&out, kFrameUrlKey, record.frame_url);
  SetUrl(&out, kSourceUrlKey, record.source_url);
  out.SetString(kKindKey, std::string(ContextKindText(record.kind)));
  out.SetValue(kMediaFlagsKey, MediaFlagsToScript(isolate, record.media_flags));
  out.SetBoolean(kImageContentsKey, record.kind == kContextImage && record.has_image_contents);
  out.SetBoolean(kEditableKey, record.is_editable);
  out.SetValue(kEditFlagsKey, EditFlagsToScript(isolate, record.edit_flags));
  out.SetWideString(kSelectionKey, record.selection_text);
  out.SetWideString(kTitleKey, record.title_text);
  out.SetWideString(kMisspelledKey, record.misspelled_word);
  out.SetString(kEncodingKey, record.frame_encoding);
  out.SetString(kInputFieldKey, std::string(InputFieldKindText(record.input_field_kind)));
  out.SetString(kMenuOriginKey, std::string(MenuOriginKindText(record.source_kind)));
  if (record.custom_context.present) {
    out.SetValue(kMenuKey,
                 ConvertMenuItemList(isolate, runner, record.custom_context, record.custom_items));
  }
  return out.GetHandle();
}

v8::Local<v8::Array> ConvertMenuItemList(v8::Isolate* isolate, const MenuCommandRunner& runner,
                                         const MenuCommandContext& context,
                                         const std::vector<MenuItemRecord>& items) {
  std::vector<v8::Local<v8::Value>> converted;
  converted.reserve(items.size());
  for (const MenuItemRecord& item : items) {
    converted.push_back(ConvertMenuItem(isolate, runner, context, item));
  }
  v8::Local<v8::Context> script_context = isolate->GetCurrentContext();
  v8::Local<v8::Array> array = v8::Array::New(isolate, static_cast<int>(converted.size()));
  for (size_t i = 0; i < converted.size(); ++i) {
    array->Set(script_context, static_cast<uint32_t>(i), converted[i]).Check();
  }
  return array;
}

v8::Local<v8::Object> ConvertMenuItem(v8::Isolate* isolate, const MenuCommandRunner& runner,
                                      const MenuCommandContext& context,
                                      const MenuItemRecord& item) {
  ScriptDictionary out = ScriptDictionary::Create(isolate);
  const bool toggles = item.kind == kMenuItemCheck || item.kind == kMenuItemRadio;
  const bool labelled = toggles || item.kind == kMenuItemPlain || item.kind == kMenuItemSubmenu;
  if (toggles) out.SetBoolean(kCheckedKey, item.checked);
  if (labelled) {
    out.SetWideString(kLabelKey, item.label);
    out.SetBoolean(kEnabledKey, item.enabled);
  }
  const std::string_view type = MenuItemTypeText(item.kind);
  out.SetString(kTypeKey, std::string(type));
  if (item.kind == kMenuItemSubmenu) {
    // The children are under the submenu's own type text.
    out.SetValue(type, ConvertMenuItemList(isolate, runner, context, item.children));
  } else if (item.command_id != 0 && runner) {
    v8::Local<v8::Function> click = WrapCallbackAsScriptFunction(
        isolate->GetCurrentContext(),
        base::BindOnce([](MenuCommandRunner runner, uint32_t id, MenuCommandContext context,
                          ArgumentCursor*) { runner(id, context); },
                       runner, item.command_id, context));
    if (!click.IsEmpty()) out.SetValue(kClickKey, click);
  }
  return out.GetHandle();
}

}  // namespace app
