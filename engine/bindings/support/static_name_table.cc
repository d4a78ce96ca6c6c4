/*
 * Turns constant name rows into arrays of interned strings that live as long as the process.
 * Start-up initialisation makes the event names and the math set, while the lazy event names are
 * made by the first call that asks for them. Every string goes through one helper that settles
 * which record stands for a text. The accessors of the start-up sets trap if initialisation has
 * not run.
 */
#include "engine/bindings/support/static_name_table.h"

#include <string.h>

#include "base/check/check.h"

namespace engine {

namespace {

// The tag and attribute arrays are packed: each has its own count, and a position in one is not
// the row number in the entries.
struct MathNameSet {
  RefString namespace_name;
  RefString* local_names = nullptr;
  StaticQualifiedName* tags = nullptr;
  size_t tag_count = 0;
  StaticQualifiedName* attributes = nullptr;
  size_t attribute_count = 0;
};

// Never freed: names of these sets may be used until the process ends.
RefString* g_event_names = nullptr;
MathNameSet* g_math_names = nullptr;

RefString MakeStaticName(const uint8_t* text, uint32_t length, uint32_t hash) {
  RefStringRecord* record = runtime_base::MakeStaticStringRecord(text, length, hash);
  if (record->IsInterned()) return RefString(record);
  // Interning may return another record, the one already held for this text, so the name must hold
  // the result and not `record`.
  return RefString::Adopt(runtime_base::InternStringRecord(record));
}

// The flag is chosen by member pointer, so one loop sizes both arrays. A row with both flags set
// counts once in each total.
size_t CountFlagged(const StaticNameEntry* entries, size_t count, uint8_t StaticNameEntry::*flag) {
  size_t flagged = 0;
  for (size_t i = 0; i < count; ++i) flagged += entries[i].*flag != 0 ? 1 : 0;
  return flagged;
}

}  // namespace

RefString MakeStaticName(const StaticNameEntry& entry) {
  return MakeStaticName(reinterpret_cast<const uint8_t*>(entry.text), entry.length, entry.hash);
}

void InitializeStaticNameSet(const StaticNameEntry* entries, size_t count, RefString* out) {
  for (size_t i = 0; i < count; ++i) out[i] = MakeStaticName(entries[i]);
}

void InitializeQualifiedNameSet(const StaticNameEntry* entries, size_t count,
                                const char* namespace_uri, RefString* namespace_name,
                                RefString* local_names, StaticQualifiedName* tags,
                                StaticQualifiedName* attributes) {
  *namespace_name = MakeStaticName(reinterpret_cast<const uint8_t*>(namespace_uri),
                                   static_cast<uint32_t>(strlen(namespace_uri)), 0);
  // Each array has its own cursor. With rows tag, attribute, tag, the tags fill slots 0 and 1 and
  // the attribute fills slot 0.
  size_t next_tag = 0;
  size_t next_attribute = 0;
  for (size_t i = 0; i < count; ++i) {
    local_names[i] = MakeStaticName(entries[i]);
    if (entries[i].is_tag_name != 0) {
      tags[next_tag++] = StaticQualifiedName{RefString(), local_names[i], *namespace_name};
    }
    if (entries[i].is_attribute_name != 0) {
      // The null namespace is deliberate here: attribute names stay outside the namespace that the
      // tags get.
      attributes[next_attribute++] = StaticQualifiedName{RefString(), local_names[i], RefString()};
    }
  }
}

void InitializeStaticNameTables() {
  // The event array doubles as the "already done" mark, so a repeated call neither allocates again
  // nor replaces arrays in use.
  if (g_event_names != nullptr) return;
  g_event_names = new RefString[kEventNameCount];
  InitializeStaticNameSet(kEventNameEntries, kEventNameCount, g_event_names);

  auto* math = new MathNameSet;
  math->local_names = new RefString[kMathNameCount];
  // The counts must come from the same rows and flags as the fill below, which writes without
  // checking bounds.
  math->tag_count = CountFlagged(kMathNameEntries, kMathNameCount, &StaticNameEntry::is_tag_name);
  math->attribute_count =
      CountFlagged(kMathNameEntries, kMathNameCount, &StaticNameEntry::is_attribute_name);
  math->tags = new StaticQualifiedName[math->tag_count];
  math->attributes = new StaticQualifiedName[math->attribute_count];
  InitializeQualifiedNameSet(kMathNameEntries, kMathNameCount, kMathNamespaceUri,
                             &math->namespace_name, math->local_names, math->tags,
                             math->attributes);
  g_math_names = math;
}

const RefString* EventNames() {
  KILN_CHECK(g_event_names != nullptr, "the static name tables are not initialised");
  return g_event_names;
}

const RefString* LazyEventNames() {
  // The static local makes the set once, so every call returns the same array, without needing
  // InitializeStaticNameTables.
  static RefString* const names = [] {
    auto* made = new RefString[kLazyEventNameCount];
    InitializeStaticNameSet(kLazyEventNameEntries, kLazyEventNameCount, made);
    return made;
  }();
  return names;
}

static const MathNameSet& MathNames() {
  KILN_CHECK(g_math_names != nullptr, "the static name tables are not initialised");
  return *g_math_names;
}

const RefString& MathNamespaceName() { return MathNames().namespace_name; }
const RefString* MathLocalNames() { return MathNames().local_names; }
const StaticQualifiedName* MathTagNames() { return MathNames().tags; }
size_t MathTagNameCount() { return MathNames().tag_count; }
const StaticQualifiedName* MathAttributeNames() { return MathNames().attributes; }
size_t MathAttributeNameCount() { return MathNames().attribute_count; }

}  // namespace engine
