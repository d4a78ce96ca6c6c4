// The small document-engine records that page scripts exchange: device-emulation parameters and
// find options read from script objects; the context menu's media kind, edit flags and media
// flags, and the memory cache's statistics, made into script values; and the name of a cursor
// kind.
//
//   app::EmulationParams params;
//   if (!app::ScriptObjectToEmulationParams(isolate, value, &params)) throw ...;
//   v8::Local<v8::Object> flags = app::EditFlagsToScriptObject(isolate, 0x1F);
//   // {undoable, redoable, cuttable, copyable, pasteable, deletable, selectable}
//
// A reader leaves every field whose property is absent as it was; it fails for a value that is
// not a plain object (a function is not) and for a bad `screenKind`. Engine thread only, inside
// a handle scope with a current context.

#ifndef APP_API_PAGE_PAGE_RECORDS_H_
#define APP_API_PAGE_PAGE_RECORDS_H_

#include <stdint.h>

#include <string_view>

#include <v8-isolate.h>
#include <v8-local-handle.h>
#include <v8-object.h>
#include <v8-value.h>

#include "app/api/binding/geometry_conversion.h"

namespace app {

inline constexpr int32_t kScreenKindDesktop = 0;
inline constexpr int32_t kScreenKindHandheld = 1;

struct EmulationParams {
  int32_t screen_kind = kScreenKindDesktop;
  GeometrySize screen_size;
  GeometryPoint view_position;
  float device_scale_factor = 0;
  GeometrySize view_size;
  bool fit_to_view = false;
  GeometryFloatPoint offset;
  float scale = 1;
};

struct FindOptions {
  bool forward = true;
  bool match_case = false;
  bool find_next = false;
  bool word_start = false;
  bool medial_capital_as_word_start = false;
};

struct CacheStatistics {
  uint32_t count = 0;
  uint64_t size = 0;
  uint64_t live_size = 0;
};

struct CacheUsage {
  CacheStatistics images;
  CacheStatistics style_sheets;
  CacheStatistics scripts;
  CacheStatistics transformation_sheets;
  CacheStatistics fonts;
  CacheStatistics other;
};

// The highest cursor code with a name of its own; every other code names "default".
inline constexpr int32_t kLastCursorKind = 43;

[[nodiscard]] bool ScriptObjectToEmulationParams(v8::Isolate* isolate, v8::Local<v8::Value> value,
                                                 EmulationParams* record);
[[nodiscard]] bool ScriptObjectToFindOptions(v8::Isolate* isolate, v8::Local<v8::Value> value,
                                             FindOptions* record);

// none, picture, movie, sound, drawingSurface, fileInput, embeddedObject; "none" for any other.
std::string_view MediaKindText(int32_t kind);
v8::Local<v8::Value> MediaKindToScriptValue(v8::Isolate* isolate, int32_t kind);
// `pasteable` is true only with its bit and a standard clipboard that holds some data.
v8::Local<v8::Object> EditFlagsToScriptObject(v8::Isolate* isolate, uint32_t flags);
v8::Local<v8::Object> MediaFlagsToScriptObject(v8::Isolate* isolate, uint32_t flags);
v8::Local<v8::Object> CacheStatisticsToScriptObject(v8::Isolate* isolate,
                                                    const CacheStatistics& statistics);
v8::Local<v8::Object> CacheUsageToScriptObject(v8::Isolate* isolate, const CacheUsage& usage);

// The cursor's keyword for codes 1 to 43; "default" for 0 and every code outside.
std::string_view CursorKindName(int32_t code);

}  // namespace app

#endif  // APP_API_PAGE_PAGE_RECORDS_H_
