#include "engine/css/values/style_value_pool.h"

#include <math.h>
#include <string.h>

#include "base/check/check.h"
#include "engine/css/properties/style_tables.h"
#include "engine/heap/gc_root_handle.h"
#include "engine/heap/gc_tracing.h"
#include "engine/heap/per_thread_value.h"
#include "runtime_base/ui/system_settings.h"

namespace engine {

namespace {

struct PoolCell {
  GcRootHandle<StyleValuePool> pool;
};

constinit ThreadSpecificValue<PoolCell> g_pool_cell;

struct NamedColor {
  const char* name;
  uint32_t rgb;
};

// The named colours of CSS Color, sorted by name.
constexpr NamedColor kNamedColors[] = {
    {"aliceblue", 0xf0f8ff},
    {"antiquewhite", 0xfaebd7},
    {"aqua", 0x00ffff},
    {"aquamarine", 0x7fffd4},
    {"azure", 0xf0ffff},
    {"beige", 0xf5f5dc},
    {"bisque", 0xffe4c4},
    {"black", 0x000000},
    {"blanchedalmond", 0xffebcd},
    {"blue", 0x0000ff},
    {"blueviolet", 0x8a2be2},
    {"brown", 0xa52a2a},
    {"burlywood", 0xdeb887},
    {"cadetblue", 0x5f9ea0},
    {"chartreuse", 0x7fff00},
    {"chocolate", 0xd2691e},
    {"coral", 0xff7f50},
    {"cornflowerblue", 0x6495ed},
    {"cornsilk", 0xfff8dc},
    {"crimson", 0xdc143c},
    {"cyan", 0x00ffff},
    {"darkblue", 0x00008b},
    {"darkcyan", 0x008b8b},
    {"darkgoldenrod", 0xb8860b},
    {"darkgray", 0xa9a9a9},
    {"darkgreen", 0x006400},
    {"darkgrey", 0xa9a9a9},
    {"darkkhaki", 0xbdb76b},
    {"darkmagenta", 0x8b008b},
    {"darkolivegreen", 0x556b2f},
    {"darkorange", 0xff8c00},
    {"darkorchid", 0x9932cc},
    {"darkred", 0x8b0000},
    {"darksalmon", 0xe9967a},
    {"darkseagreen", 0x8fbc8f},
    {"darkslateblue", 0x483d8b},
    {"darkslategray", 0x2f4f4f},
    {"darkslategrey", 0x2f4f4f},
    {"darkturquoise", 0x00ced1},
    {"darkviolet", 0x9400d3},
    {"deeppink", 0xff1493},
    {"deepskyblue", 0x00bfff},
    {"dimgray", 0x696969},
    {"dimgrey", 0x696969},
    {"dodgerblue", 0x1e90ff},
    {"firebrick", 0xb22222},
    {"floralwhite", 0xfffaf0},
    {"forestgreen", 0x228b22},
    {"fuchsia", 0xff00ff},
    {"gainsboro", 0xdcdcdc},
    {"ghostwhite", 0xf8f8ff},
    {"gold", 0xffd700},
    {"goldenrod", 0xdaa520},
    {"gray", 0x808080},
    {"green", 0x008000},
    {"greenyellow", 0xadff2f},
    {"grey", 0x808080},
    {"honeydew", 0xf0fff0},
    {"hotpink", 0xff69b4},
    {"indianred", 0xcd5c5c},
    {"indigo", 0x4b0082},
    {"ivory", 0xfffff0},
    {"khaki", 0xf0e68c},
    {"lavender", 0xe6e6fa},
    {"lavenderblush", 0xfff0f5},
    {"lawngreen", 0x7cfc00},
    {"lemonchiffon", 0xfffacd},
    {"lightblue", 0xadd8e6},
    {"lightcoral", 0xf08080},
    {"lightcyan", 0xe0ffff},
    {"lightgoldenrodyellow", 0xfafad2},
    {"lightgray", 0xd3d3d3},
    {"lightgreen", 0x90ee90},
    {"lightgrey", 0xd3d3d3},
    {"lightpink", 0xffb6c1},
    {"lightsalmon", 0xffa07a},
    {"lightseagreen", 0x20b2aa},
    {"lightskyblue", 0x87cefa},
    {"lightslategray", 0x778899},
    {"lightslategrey", 0x778899},
    {"lightsteelblue", 0xb0c4de},
    {"lightyellow", 0xffffe0},
    {"lime", 0x00ff00},
    {"limegreen", 0x32cd32},
    {"linen", 0xfaf0e6},
    {"magenta", 0xff00ff},
    {"maroon", 0x800000},
    {"mediumaquamarine", 0x66cdaa},
    {"mediumblue", 0x0000cd},
    {"mediumorchid", 0xba55d3},
    {"mediumpurple", 0x9370db},
    {"mediumseagreen", 0x3cb371},
    {"mediumslateblue", 0x7b68ee},
    {"mediumspringgreen", 0x00fa9a},
    {"mediumturquoise", 0x48d1cc},
    {"mediumvioletred", 0xc71585},
    {"midnightblue", 0x191970},
    {"mintcream", 0xf5fffa},
    {"mistyrose", 0xffe4e1},
    {"moccasin", 0xffe4b5},
    {"navajowhite", 0xffdead},
    {"navy", 0x000080},
    {"oldlace", 0xfdf5e6},
    {"olive", 0x808000},
    {"olivedrab", 0x6b8e23},
    {"orange", 0xffa500},
    {"orangered", 0xff4500},
    {"orchid", 0xda70d6},
    {"palegoldenrod", 0xeee8aa},
    {"palegreen", 0x98fb98},
    {"paleturquoise", 0xafeeee},
    {"palevioletred", 0xdb7093},
    {"papayawhip", 0xffefd5},
    {"peachpuff", 0xffdab9},
    {"peru", 0xcd853f},
    {"pink", 0xffc0cb},
    {"plum", 0xdda0dd},
    {"powderblue", 0xb0e0e6},
    {"purple", 0x800080},
    {"rebeccapurple", 0x663399},
    {"red", 0xff0000},
    {"rosybrown", 0xbc8f8f},
    {"royalblue", 0x4169e1},
    {"saddlebrown", 0x8b4513},
    {"salmon", 0xfa8072},
    {"sandybrown", 0xf4a460},
    {"seagreen", 0x2e8b57},
    {"seashell", 0xfff5ee},
    {"sienna", 0xa0522d},
    {"silver", 0xc0c0c0},
    {"skyblue", 0x87ceeb},
    {"slateblue", 0x6a5acd},
    {"slategray", 0x708090},
    {"slategrey", 0x708090},
    {"snow", 0xfffafa},
    {"springgreen", 0x00ff7f},
    {"steelblue", 0x4682b4},
    {"tan", 0xd2b48c},
    {"teal", 0x008080},
    {"thistle", 0xd8bfd8},
    {"tomato", 0xff6347},
    {"turquoise", 0x40e0d0},
    {"violet", 0xee82ee},
    {"wheat", 0xf5deb3},
    {"white", 0xffffff},
    {"whitesmoke", 0xf5f5f5},
    {"yellow", 0xffff00},
    {"yellowgreen", 0x9acd32},
};

}  // namespace

StyleValuePool::StyleValuePool()
    : inherit_(MakeStyleValue<CssWideKeywordValue>(StyleValueClass::kInherit)),
      initial_(MakeStyleValue<CssWideKeywordValue>(StyleValueClass::kInitial)),
      unset_(MakeStyleValue<CssWideKeywordValue>(StyleValueClass::kUnset)),
      transparent_(MakeStyleValue<ColorStyleValue>(0u)),
      white_(MakeStyleValue<ColorStyleValue>(0xFFFFFFFFu)),
      black_(MakeStyleValue<ColorStyleValue>(0xFF000000u)) {}

StyleValuePool::~StyleValuePool() = default;

StyleValuePool& StyleValuePool::Instance() {
  PoolCell* cell = g_pool_cell.Get();
  if (cell->pool.Get() == nullptr) cell->pool = MakeGarbageCollected<StyleValuePool>();
  return *cell->pool.Get();
}

const StyleValue* StyleValuePool::CssWideValue(int32_t keyword) const {
  switch (keyword) {
    case kKeywordInherit:
      return inherit_;
    case kKeywordInitial:
      return initial_;
    case kKeywordUnset:
      return unset_;
    default:
      return nullptr;
  }
}

const IdentifierStyleValue* StyleValuePool::GetIdentifierStyleValue(int32_t keyword) {
  KILN_CHECK(static_cast<uint64_t>(static_cast<int64_t>(keyword)) < kIdentifierSlots,
             "keyword id out of range");
  const IdentifierStyleValue*& slot = identifiers_[keyword];
  if (slot == nullptr) slot = MakeStyleValue<IdentifierStyleValue>(keyword);
  return slot;
}

const ColorStyleValue* StyleValuePool::GetColorStyleValue(uint32_t color) {
  if (color == 0) return transparent_;
  if (color == 0xFFFFFFFFu) return white_;
  if (color == 0xFF000000u) return black_;
  // Note: the cache empties itself completely past its bound; values handed out live on.
  if (colors_.size() > kColorCacheLimit) colors_.Clear();
  auto [bucket, is_new] = colors_.Add(static_cast<int32_t>(color), nullptr);
  if (is_new) bucket->value = MakeStyleValue<ColorStyleValue>(color);
  return bucket->value;
}

const NumericStyleValue* StyleValuePool::CreateNumeric(double value, int32_t unit) {
  if (isinf(value)) value = 0;
  if (!(value >= 0 && value <= 255) || value != floor(value)) {
    return MakeStyleValue<NumericStyleValue>(value, unit);
  }
  int32_t index = static_cast<int32_t>(value);
  const NumericStyleValue** cache = nullptr;
  int32_t cached_unit = unit;
  if (unit == kUnitNumber || unit == kUnitInteger) {
    cache = numbers_;
    cached_unit = kUnitInteger;
  } else if (unit == kUnitPercentage) {
    cache = percentages_;
  } else if (unit == kUnitPixels) {
    cache = pixels_;
  } else {
    return MakeStyleValue<NumericStyleValue>(value, unit);
  }
  if (cache[index] == nullptr) cache[index] = MakeStyleValue<NumericStyleValue>(value, cached_unit);
  return cache[index];
}

const FontFamilyValue* StyleValuePool::FontFamilyNameValue(const RefString& name) {
  if (name.IsNull()) return MakeStyleValue<FontFamilyValue>(RefString());
  // Note: bounded so that a script setting random family names cannot grow it without end.
  if (families_.size() >= kFamilyNameCacheLimit) families_.Clear();
  auto [bucket, is_new] = families_.Add(name.record(), nullptr);
  if (is_new) bucket->value = MakeStyleValue<FontFamilyValue>(name);
  return bucket->value;
}

const RefString* StyleValuePool::FindNumericText(const NumericStyleValue* value) const {
  auto* found = numeric_texts_.Find(value);
  return found != nullptr ? &found->value : nullptr;
}

void StyleValuePool::StoreNumericText(const NumericStyleValue* value, RefString text) {
  auto [bucket, is_new] = numeric_texts_.Add(value, text);
  if (!is_new) bucket->value = std::move(text);
}

void StyleValuePool::Trace(GcTracer* tracer) const {
  TraceWeakTable(numeric_texts_, tracer);
  tracer->TraceMember(static_cast<const StyleValue*>(inherit_));
  tracer->TraceMember(static_cast<const StyleValue*>(initial_));
  tracer->TraceMember(static_cast<const StyleValue*>(unset_));
  tracer->TraceMember(static_cast<const StyleValue*>(transparent_));
  tracer->TraceMember(static_cast<const StyleValue*>(white_));
  tracer->TraceMember(static_cast<const StyleValue*>(black_));
  for (const IdentifierStyleValue* value : identifiers_) {
    tracer->TraceMember(static_cast<const StyleValue*>(value));
  }
  for (int i = 0; i < 256; ++i) {
    tracer->TraceMember(static_cast<const StyleValue*>(pixels_[i]));
    tracer->TraceMember(static_cast<const StyleValue*>(percentages_[i]));
    tracer->TraceMember(static_cast<const StyleValue*>(numbers_[i]));
  }
  const_cast<IntHashMap<const ColorStyleValue*>&>(colors_).ForEach(
      [&](auto& bucket) { tracer->TraceMember(static_cast<const StyleValue*>(bucket.value)); });
  const_cast<OpenHashTable<RefStringKeyTraits, const FontFamilyValue*>&>(families_).ForEach(
      [&](auto& bucket) { tracer->TraceMember(static_cast<const StyleValue*>(bucket.value)); });
  for (const RecentTransformList& recent : recent_transforms_) tracer->TraceMember(recent.list);
}

namespace {

// The keywords' texts a thread has asked for, each made once and kept (texts belong to the
// thread that made them).
struct KeywordNameTable {
  RefString names[kKeywordCount + 1];
};

constinit ThreadSpecificValue<KeywordNameTable> g_keyword_names;

}  // namespace

const RefString& KeywordNameString(int32_t keyword) {
  static const RefString kNone;
  if (keyword <= 0 || keyword > kKeywordCount) return kNone;
  RefString& slot = g_keyword_names.Get()->names[keyword];
  if (slot.IsNull()) {
    StyleNameText name = KeywordNameText(keyword);
    if (name.characters == nullptr) return kNone;
    slot = RefString::Adopt(runtime_base::MakeStringRecord8(
        reinterpret_cast<const uint8_t*>(name.characters), name.length));
  }
  return slot;
}

bool ColorForColorKeyword(int32_t keyword, uint32_t* color) {
  StyleNameText name = KeywordNameText(keyword);
  int32_t low = 0;
  int32_t high = static_cast<int32_t>(sizeof(kNamedColors) / sizeof(kNamedColors[0]));
  while (low < high) {
    int32_t middle = (low + high) / 2;
    int compare = strncmp(kNamedColors[middle].name, name.characters, name.length);
    if (compare == 0 && kNamedColors[middle].name[name.length] != '\0') compare = 1;
    if (compare == 0) {
      *color = 0xFF000000u | kNamedColors[middle].rgb;
      return true;
    }
    if (compare < 0) {
      low = middle + 1;
    } else {
      high = middle - 0;
    }
  }
  if (keyword == kKeywordTransparent) {
    *color = 0;
    return true;
  }
  return false;
}

bool SystemColorForKeyword(int32_t keyword, uint32_t* color) {
  // The desktop's colour index of each keyword from activeborder to windowtext, in keyword order.
  static constexpr int8_t kSystemColorIndexes[] = {
      10,  // activeborder
      2,   // activecaption
      12,  // appworkspace
      1,   // background
      15,  // buttonface
      20,  // buttonhighlight
      16,  // buttonshadow
      18,  // buttontext
      9,   // captiontext
      17,  // graytext
      13,  // highlight
      14,  // highlighttext
      11,  // inactiveborder
      3,   // inactivecaption
      19,  // inactivecaptiontext
      24,  // infobackground
      23,  // infotext
      7,   // menutext
      0,   // scrollbar
      21,  // threeddarkshadow
      15,  // threedface
      20,  // threedhighlight
      22,  // threedlightshadow
      16,  // threedshadow
      5,   // window
      6,   // windowframe
      8,   // windowtext
  };
  static_assert(sizeof(kSystemColorIndexes) == kKeywordWindowtext - kKeywordActiveborder + 1,
                "one desktop colour per system colour keyword");
  if (keyword < kKeywordActiveborder || keyword > kKeywordWindowtext) return false;
  *color = runtime_base::GetSystemColorArgb(kSystemColorIndexes[keyword - kKeywordActiveborder]);
  return true;
}

bool StyleColorFromKeyword(int32_t keyword, uint32_t* color) {
  return ColorForColorKeyword(keyword, color) || SystemColorForKeyword(keyword, color);
}

}  // namespace engine
