#include "app/api/page/page_records.h"

#include <v8-context.h>
#include <v8-primitive.h>

#include <string>

#include "app/api/binding/script_dictionary.h"
#include "base/text/ascii_case.h"
#include "runtime_base/ui/clipboard.h"

namespace app {

namespace {

struct FlagName {
  uint32_t bit;
  const char* name;
};

constexpr uint32_t kPasteableBit = 0x10;

constexpr FlagName kEditFlagNames[] = {
    {0x1, "undoable"},
    {0x2, "redoable"},
    {0x4, "cuttable"},
    {0x8, "copyable"},
    {kPasteableBit, "pasteable"},
    {0x20, "deletable"},
    {0x40, "selectable"},
};

constexpr FlagName kMediaFlagNames[] = {
    {0x1, "failed"},
    {0x2, "paused"},
    {0x4, "muted"},
    {0x20, "audible"},
    {0x8, "looping"},
    {0x80, "controlsShown"},
    {0x40, "controlsToggleable"},
    {0x200, "rotatable"},
};

constexpr const char* kMediaKindTexts[] = {
    "none", "picture", "movie", "sound", "drawingSurface", "fileInput", "embeddedObject",
};

constexpr const char* kCursorNames[kLastCursorKind + 1] = {
    "default",       "crosshair",  "pointer",      "text",       "wait",        "help",
    "e-resize",      "n-resize",   "ne-resize",    "nw-resize",  "s-resize",    "se-resize",
    "sw-resize",     "w-resize",   "ns-resize",    "ew-resize",  "nesw-resize", "nwse-resize",
    "col-resize",    "row-resize", "all-scroll",   "e-panning",  "n-panning",   "ne-panning",
    "nw-panning",    "s-panning",  "se-panning",   "sw-panning", "w-panning",   "move",
    "vertical-text", "cell",       "context-menu", "alias",      "progress",    "no-drop",
    "copy",          "none",       "not-allowed",  "zoom-in",    "zoom-out",    "grab",
    "grabbing",      "custom",
};

bool IsPlainObject(v8::Local<v8::Value> value) {
  return !value.IsEmpty() && value->IsObject() && !value->IsFunction();
}

}  // namespace

bool ScriptObjectToEmulationParams(v8::Isolate* isolate, v8::Local<v8::Value> value,
                                   EmulationParams* record) {
  if (!IsPlainObject(value)) return false;
  ScriptDictionary in(isolate, value.As<v8::Object>());
  std::string kind;
  if (in.GetString("screenKind", &kind)) {
    kind = base::LowerAsciiLetters(kind);
    if (kind == "handheld") {
      record->screen_kind = kScreenKindHandheld;
    } else if (kind == "desktop") {
      record->screen_kind = kScreenKindDesktop;
    } else {
      return false;
    }
  }
  v8::Local<v8::Value> member;
  if (in.GetValue("screenDimensions", &member)) {
    ScriptDictionaryToSize(isolate, member, &record->screen_size);
  }
  if (in.GetValue("viewOrigin", &member)) {
    ScriptDictionaryToPoint(isolate, member, &record->view_position);
  }
  in.GetFloat("pixelRatio", &record->device_scale_factor);
  if (in.GetValue("viewDimensions", &member)) {
    ScriptDictionaryToSize(isolate, member, &record->view_size);
  }
  in.GetBoolean("fitView", &record->fit_to_view);
  if (in.GetValue("viewOffset", &member)) {
    ScriptObjectToFloatPoint(isolate, member, &record->offset);
  }
  in.GetFloat("viewScale", &record->scale);
  return true;
}

bool ScriptObjectToFindOptions(v8::Isolate* isolate, v8::Local<v8::Value> value,
                               FindOptions* record) {
  if (!IsPlainObject(value)) return false;
  ScriptDictionary in(isolate, value.As<v8::Object>());
  in.GetBoolean("searchForward", &record->forward);
  in.GetBoolean("caseSensitive", &record->match_case);
  in.GetBoolean("continueSearch", &record->find_next);
  in.GetBoolean("wordStartOnly", &record->word_start);
  in.GetBoolean("innerCapitalStartsWord", &record->medial_capital_as_word_start);
  return true;
}

std::string_view MediaKindText(int32_t kind) {
  if (kind < 0 || kind >= static_cast<int32_t>(std::size(kMediaKindTexts))) {
    return kMediaKindTexts[0];
  }
  return kMediaKindTexts[kind];
}

v8::Local<v8::Value> MediaKindToScriptValue(v8::Isolate* isolate, int32_t kind) {
  return MakeScriptString(isolate, MediaKindText(kind));
}

v8::Local<v8::Object> EditFlagsToScriptObject(v8::Isolate* isolate, uint32_t flags) {
  ScriptDictionary out = ScriptDictionary::Create(isolate);
  for (const FlagName& name : kEditFlagNames) {
    bool set = (flags & name.bit) != 0;
    if (name.bit == kPasteableBit && set) {
      std::vector<std::u16string> formats;
      runtime_base::Clipboard::ReadAvailableFormats(runtime_base::kClipboardBufferStandard,
                                                    &formats);
      set = !formats.empty();
    }
    out.SetBoolean(name.name, set);
  }
  return out.GetHandle();
}

v8::Local<v8::Object> MediaFlagsToScriptObject(v8::Isolate* isolate, uint32_t flags) {
  ScriptDictionary out = ScriptDictionary::Create(isolate);
  for (const FlagName& name : kMediaFlagNames) out.SetBoolean(name.name, (flags & name.bit) != 0);
  return out.GetHandle();
}

v8::Local<v8::Object> CacheStatisticsToScriptObject(v8::Isolate* isolate,
                                                    const CacheStatistics& statistics) {
  ScriptDictionary out = ScriptDictionary::Create(isolate);
  out.SetUnsignedNumber("count", statistics.count);
  out.SetUnsignedNumber("bytes", statistics.size);
  out.SetUnsignedNumber("liveBytes", statistics.live_size);
  return out.GetHandle();
}

v8::Local<v8::Object> CacheUsageToScriptObject(v8::Isolate* isolate, const CacheUsage& usage) {
  ScriptDictionary out = ScriptDictionary::Create(isolate);
  out.SetValue("images", CacheStatisticsToScriptObject(isolate, usage.images));
  out.SetValue("scripts", CacheStatisticsToScriptObject(isolate, usage.scripts));
  out.SetValue("styleSheets", CacheStatisticsToScriptObject(isolate, usage.style_sheets));
  out.SetValue("transformSheets",
               CacheStatisticsToScriptObject(isolate, usage.transformation_sheets));
  out.SetValue("fonts", CacheStatisticsToScriptObject(isolate, usage.fonts));
  out.SetValue("other", CacheStatisticsToScriptObject(isolate, usage.other));
  return out.GetHandle();
}

std::string_view CursorKindName(int32_t code) {
  if (code < 1 || code > kLastCursorKind) return kCursorNames[0];
  return kCursorNames[code];
}

}  // namespace app
