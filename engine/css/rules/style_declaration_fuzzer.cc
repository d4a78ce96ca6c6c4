// Feeds arbitrary text to the declaration-list parser in the standard and quirks modes, builds the
// property set, and writes every value and the whole set (shorthands folded) back as text.
// Nothing may crash, trap or read outside the input, at any depth of nesting; the set must hold
// only ids the style tables know.

#include <stddef.h>
#include <stdint.h>

#include "base/check/check.h"
#include "engine/css/parser/style_parser_context.h"
#include "engine/css/properties/style_tables.h"
#include "engine/css/rules/style_sheet_parser.h"
#include "engine/css/values/property_set.h"
#include "engine/heap/gc_collection.h"
#include "runtime_base/heap/gc_thread_data.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool set_up = [] {
    runtime_base::SetUpEngineHeap();
    return true;
  }();
  (void)set_up;
  if (size > (1u << 18)) return 0;
  engine::RefString text =
      engine::RefString::Adopt(runtime_base::MakeStringRecord8(data, static_cast<uint32_t>(size)));
  for (int32_t mode : {engine::kStandardParserMode, engine::kQuirksParserMode}) {
    engine::MutablePropertySet* set = engine::MutablePropertySet::Create(mode);
    (void)set->ParseDeclarationList(text, nullptr);
    for (uint32_t i = 0; i < set->count(); ++i) {
      const engine::PropertySetEntry& entry = set->entry(i);
      KILN_CHECK(
          entry.id() == engine::kPropertyVariable ||
              (entry.id() >= engine::kFirstPropertyId && entry.id() <= engine::kLastPropertyId),
          "only known ids are stored");
      if (entry.value != nullptr) (void)entry.value->ToText();
    }
    (void)set->AsText();
  }
  (void)engine::CollectGarbageNow();
  return 0;
}
