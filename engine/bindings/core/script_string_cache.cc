#include "engine/bindings/core/script_string_cache.h"

#include <stdio.h>

#include <unordered_set>

#include "base/callback/bind.h"
#include "base/callback/code_location.h"
#include "base/check/check.h"
#include "base/tasks/task_runner.h"
#include "base/tasks/task_runner_handle.h"
#include "engine/bindings/core/engine_instance_data.h"
#include "runtime_base/heap/gc_thread_data.h"

namespace engine {
namespace {

// The resources made by this thread, so that an external string can be recognised as ours. (A
// plain thread-local: its table lives in memory the leak checker sees.)
struct OwnResources {
  std::unordered_set<const void*> live;
};
thread_local OwnResources g_own_resources;

void ReleaseRecordOnThisThread(RefStringRecord* record) { RefString::Adopt(record); }

// Gives one reference of `record` back on the thread that made the resource.
void ReleaseRecord(RefStringRecord* record, base::TaskRunner* runner) {
  if (record == nullptr) return;
  if (runner == nullptr || runner->IsCurrentSequence()) {
    ReleaseRecordOnThisThread(record);
    return;
  }
  runner->PostTask(KILN_FROM_HERE, base::BindOnce(&ReleaseRecordOnThisThread, record));
}

int64_t RecordBytes(const RefStringRecord* record) {
  return static_cast<int64_t>(record->length) * (record->Is8Bit() ? 1 : 2);
}

// The base of both resource forms: the record read by the engine, its interned copy (null until
// asked for), and the external memory both are reported as.
class RefStringResourceCore {
 public:
  RefStringResourceCore(v8::Isolate* isolate, RefStringRecord* record, bool interned)
      : isolate_(isolate),
        record_(record),
        runner_(base::HasCurrentTaskRunner() ? base::GetCurrentTaskRunner() : nullptr) {
    ++record_->count;
    if (interned) {
      interned_ = record_;
      ++interned_->count;
    }
    AccountBytes(RecordBytes(record_));
  }

  RefStringRecord* record() const { return record_; }

  // The interned record of the text, made and accounted on first use.
  RefStringRecord* Interned() {
    if (interned_ != nullptr) return interned_;
    interned_ = runtime_base::InternStringRecord(record_);
    if (interned_ != record_) AccountBytes(RecordBytes(interned_));
    return interned_;
  }

 protected:
  // Undoes the accounting and gives both references back.
  void ReleaseAll() {
    int64_t bytes = RecordBytes(record_);
    if (interned_ != nullptr && interned_ != record_) bytes += RecordBytes(interned_);
    // Note: a resource disposed on another thread leaves the amount to the instance's teardown;
    // the engine may only be told on its own thread.
    if (runner_ == nullptr || runner_->IsCurrentSequence()) AccountBytes(-bytes);
    ReleaseRecord(record_, runner_.get());
    ReleaseRecord(interned_, runner_.get());
  }

 private:
  void AccountBytes(int64_t bytes) {
    // The engine itself compares the new amount with its limit and asks for a collection.
    if (bytes != 0 && isolate_ != nullptr) isolate_->AdjustAmountOfExternalAllocatedMemory(bytes);
  }

  v8::Isolate* isolate_;
  RefStringRecord* record_;
  RefStringRecord* interned_ = nullptr;
  base::RefPtr<base::TaskRunner> runner_;
};

template <typename Base, typename Character>
class RecordResource final : public Base, public RefStringResourceCore {
 public:
  RecordResource(v8::Isolate* isolate, RefStringRecord* record, bool interned)
      : RefStringResourceCore(isolate, record, interned) {
    g_own_resources.live.insert(static_cast<const v8::String::ExternalStringResourceBase*>(this));
  }
  const Character* data() const override {
    return reinterpret_cast<const Character*>(record()->Characters());
  }
  size_t length() const override { return record()->length; }
  void Dispose() override {
    g_own_resources.live.erase(static_cast<const v8::String::ExternalStringResourceBase*>(this));
    ReleaseAll();
    delete this;
  }
};

using Resource8 = RecordResource<v8::String::ExternalOneByteStringResource, char>;
using Resource16 = RecordResource<v8::String::ExternalStringResource, uint16_t>;

// The resource of an external string made here, or null.
RefStringResourceCore* OwnResourceOf(v8::Local<v8::String> string) {
  v8::String::Encoding encoding;
  v8::String::ExternalStringResourceBase* base = string->GetExternalStringResourceBase(&encoding);
  if (base == nullptr || g_own_resources.live.count(base) == 0) return nullptr;
  if (encoding == v8::String::ONE_BYTE_ENCODING) return static_cast<Resource8*>(base);
  return static_cast<Resource16*>(base);
}

// The record behind an external string made here, or null.
RefStringRecord* OwnRecordOf(v8::Local<v8::String> string) {
  RefStringResourceCore* resource = OwnResourceOf(string);
  return resource == nullptr ? nullptr : resource->record();
}

// The external string over `record`. Note: the engine disposes a resource it does not use (an
// empty text), but one it refuses (a text longer than its longest string) stays ours: it is
// disposed here, giving its reference back, and the empty string stands in.
v8::Local<v8::String> NewExternalString(v8::Isolate* isolate, RefStringRecord* record) {
  v8::Local<v8::String> string;
  if (record->Is8Bit()) {
    auto* resource = new Resource8(isolate, record, false);
    if (v8::String::NewExternalOneByte(isolate, resource).ToLocal(&string)) return string;
    resource->Dispose();
  } else {
    auto* resource = new Resource16(isolate, record, false);
    if (v8::String::NewExternalTwoByte(isolate, resource).ToLocal(&string)) return string;
    resource->Dispose();
  }
  return v8::String::Empty(isolate);
}

// Makes `string` external over `record` when the engine allows it (interned: the record is its
// text's interned one).
void Externalize(v8::Isolate* isolate, v8::Local<v8::String> string, RefStringRecord* record,
                 bool interned) {
  if (!string->CanMakeExternal()) return;
  if (record->Is8Bit()) {
    auto* resource = new Resource8(isolate, record, interned);
    if (!string->MakeExternal(resource)) resource->Dispose();
  } else {
    auto* resource = new Resource16(isolate, record, interned);
    if (!string->MakeExternal(resource)) resource->Dispose();
  }
}

thread_local uint64_t g_heap_records_for_interning = 0;

}  // namespace

struct ScriptStringCache::Entry {
  ScriptStringCache* cache;
  const RefStringRecord* record;
  // The map hashes and compares its keys' text, so the entry keeps its record alive even after
  // the engine let go of the string's resource.
  RefString kept;
  v8::Global<v8::String> handle;
};

ScriptStringCache::ScriptStringCache() = default;
ScriptStringCache::~ScriptStringCache() { Dispose(); }

void ScriptStringCache::Dispose() {
  entries_.clear();
  last_record_ = nullptr;
  last_entry_ = nullptr;
}

void ScriptStringCache::OnEntryCollected(const v8::WeakCallbackInfo<Entry>& info) {
  Entry* entry = info.GetParameter();
  ScriptStringCache* cache = entry->cache;
  if (cache->last_entry_ == entry) {
    cache->last_entry_ = nullptr;
    cache->last_record_ = nullptr;
  }
  entry->handle.Reset();
  cache->entries_.erase(entry->record);  // destroys `entry`
}

size_t ScriptStringCache::TextHash::operator()(const RefStringRecord* record) const {
  return runtime_base::RecordHash(const_cast<RefStringRecord*>(record));
}

bool ScriptStringCache::TextEqual::operator()(const RefStringRecord* a,
                                              const RefStringRecord* b) const {
  return a == b || runtime_base::StringSpansEqual(RefStringSpan{a, a->Characters(), a->length},
                                                  RefStringSpan{b, b->Characters(), b->length});
}

v8::Local<v8::String> ScriptStringCache::Lookup(v8::Isolate* isolate,
                                                const RefStringRecord* record) {
  auto found = entries_.find(record);
  if (found == entries_.end()) return {};
  // Note: the engine lets go of a string's resource when it internalizes the string into an
  // existing one, so the entry may no longer stand for its record: such an entry is dropped.
  Entry* entry = found->second.get();
  v8::Local<v8::String> cached = entry->handle.Get(isolate);
  if (OwnRecordOf(cached) == entry->record) {
    // The last-used record is the entry's own (alive while the entry is), never the asker's.
    last_record_ = entry->record;
    last_entry_ = entry;
    return cached;
  }
  if (last_entry_ == entry) {
    last_entry_ = nullptr;
    last_record_ = nullptr;
  }
  entries_.erase(found);
  return {};
}

v8::Local<v8::String> ScriptStringCache::Get(v8::Isolate* isolate, const RefStringSpan& span) {
  KILN_DCHECK(span.CoversWholeRecord(), "the cache holds whole records only");
  if (span.length == 0) return v8::String::Empty(isolate);
  if (span.record == last_record_ && last_entry_ != nullptr) {
    v8::Local<v8::String> cached = last_entry_->handle.Get(isolate);
    if (OwnRecordOf(cached) == last_entry_->record) return cached;
  }
  v8::Local<v8::String> cached = Lookup(isolate, span.record);
  if (!cached.IsEmpty()) return cached;

  return CreateAndCache(isolate, const_cast<RefStringRecord*>(span.record));
}

v8::Local<v8::String> ScriptStringCache::CreateAndCache(v8::Isolate* isolate,
                                                        RefStringRecord* record) {
  v8::Local<v8::String> string = NewExternalString(isolate, record);
  // Note: the engine may answer with a string of its own (one character, say) and dispose the
  // resource, letting go of the record; such a string is not cached, or the entry would outlive
  // its record and answer for the next record made at the same address.
  if (OwnRecordOf(string) != record) return string;
  auto entry = std::make_unique<Entry>();
  entry->cache = this;
  entry->record = record;
  entry->kept = RefString(record);
  entry->handle.Reset(isolate, string);
  entry->handle.SetWeak(entry.get(), &OnEntryCollected, v8::WeakCallbackType::kParameter);
  // An entry of an equal text goes first, handle, reference and key together: keeping its key
  // while freeing the new entry would leave the last-used entry pointing at freed memory, and a
  // key whose reference was dropped would name a record nobody owns.
  if (auto found = entries_.find(record); found != entries_.end()) {
    if (last_entry_ == found->second.get()) {
      last_entry_ = nullptr;
      last_record_ = nullptr;
    }
    found->second->handle.Reset();
    entries_.erase(found);
  }
  last_record_ = record;
  last_entry_ = entry.get();
  entries_.emplace(record, std::move(entry));
  return string;
}

void ScriptStringCache::SetReturnValue(const v8::ReturnValue<v8::Value>& slot,
                                       const RefString& string) {
  v8::ReturnValue<v8::Value> out = slot;
  v8::Isolate* isolate = out.GetIsolate();
  if (string.IsEmpty()) {
    out.SetEmptyString();
    return;
  }
  out.Set(Get(isolate, RefStringSpan::FromRefString(string)));
}

RefString ScriptStringToNativeString(v8::Isolate* isolate, v8::Local<v8::String> string,
                                     ScriptStringMode mode) {
  int length = string->Length();
  if (length == 0) {
    RefString empty;
    MakeRefString(&empty, "");
    return empty;
  }
  if (RefStringRecord* own = OwnRecordOf(string)) return RefString(own);

  RefStringRecord* record;
  if (string->IsOneByte()) {
    uint8_t* characters;
    record =
        runtime_base::MakeUninitializedStringRecord8(static_cast<uint32_t>(length), &characters);
    string->WriteOneByte(isolate, characters, 0, length, v8::String::NO_NULL_TERMINATION);
  } else {
    char16_t* units;
    record = runtime_base::MakeUninitializedStringRecord16(static_cast<uint32_t>(length), &units);
    string->Write(isolate, reinterpret_cast<uint16_t*>(units), 0, length,
                  v8::String::NO_NULL_TERMINATION);
  }
  RefString result = RefString::Adopt(record);
  // The script string then reads the new record's characters: both sides share them.
  if (mode == kExternalizeString) Externalize(isolate, string, record, false);
  return result;
}

InternedString ScriptStringToInternedString(v8::Isolate* isolate, v8::Local<v8::String> string,
                                            ScriptStringMode mode) {
  if (RefStringResourceCore* own = OwnResourceOf(string)) {
    return InternedString(RefString(own->Interned()));
  }
  int length = string->Length();
  if (length == 0)
    return InternedString(RefString(runtime_base::InternStringCharacters8(nullptr, 0)));

  RefStringRecord* interned;
  if (string->IsOneByte() && length <= kStackInternLimit8) {
    uint8_t buffer[kStackInternLimit8];
    string->WriteOneByte(isolate, buffer, 0, length, v8::String::NO_NULL_TERMINATION);
    interned = runtime_base::InternStringCharacters8(buffer, static_cast<uint32_t>(length));
  } else if (!string->IsOneByte() && length <= kStackInternLimit16) {
    uint16_t buffer[kStackInternLimit16];
    string->Write(isolate, buffer, 0, length, v8::String::NO_NULL_TERMINATION);
    interned = runtime_base::InternStringCharacters16(reinterpret_cast<char16_t*>(buffer),
                                                      static_cast<uint32_t>(length));
  } else {
    ++g_heap_records_for_interning;
    RefString made = ScriptStringToNativeString(isolate, string, kCopyString);
    interned = runtime_base::InternStringRecord(made.record());
  }
  InternedString result(RefString::Adopt(interned));
  if (mode == kExternalizeString) Externalize(isolate, string, interned, true);
  return result;
}

namespace internal {
uint64_t HeapRecordsMadeForInterning() { return g_heap_records_for_interning; }
}  // namespace internal

v8::Local<v8::String> EngineStringFromText(v8::Isolate* isolate, const char* text) {
  if (text == nullptr || text[0] == '\0') return v8::String::Empty(isolate);
  return v8::String::NewFromOneByte(isolate, reinterpret_cast<const uint8_t*>(text),
                                    v8::NewStringType::kInternalized)
      .ToLocalChecked();
}

RefString IntegerToRefString(int32_t value) {
  if (value >= 0 && value <= 100 && runtime_base::IsMainThread()) {
    // 101 slots, each filled at its value's first use and kept for the process; used on the
    // engine's main thread only (the counts are plain).
    static RefStringRecord** cache = new RefStringRecord*[101]();
    KILN_CHECK(value < 101, "an integer text outside the cache");
    RefStringRecord*& slot = cache[value];
    if (slot == nullptr) {
      char text[4];
      int n = snprintf(text, sizeof text, "%d", value);
      slot = runtime_base::MakeStringRecord8(reinterpret_cast<const uint8_t*>(text),
                                             static_cast<uint32_t>(n));
    }
    return RefString(slot);
  }
  char text[16];
  int n = snprintf(text, sizeof text, "%d", value);
  return RefString::Adopt(runtime_base::MakeStringRecord8(reinterpret_cast<const uint8_t*>(text),
                                                          static_cast<uint32_t>(n)));
}

v8::Local<v8::String> RefStringToEngineString(v8::Isolate* isolate, const RefStringSpan& span) {
  if (span.length == 0) return v8::String::Empty(isolate);
  if (span.CoversWholeRecord())
    return EngineInstanceData::From(isolate)->string_cache()->Get(isolate, span);
  // Part of a record: copied.
  v8::MaybeLocal<v8::String> made =
      span.Is8Bit()
          ? v8::String::NewFromOneByte(isolate, span.Characters8(), v8::NewStringType::kNormal,
                                       static_cast<int>(span.length))
          : v8::String::NewFromTwoByte(isolate,
                                       reinterpret_cast<const uint16_t*>(span.Characters16()),
                                       v8::NewStringType::kNormal, static_cast<int>(span.length));
  return made.ToLocalChecked();
}

v8::MaybeLocal<v8::Array> RefStringsToEngineArray(v8::Isolate* isolate,
                                                  const std::vector<RefString>& texts) {
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  v8::Local<v8::Array> array = v8::Array::New(isolate, static_cast<int>(texts.size()));
  for (uint32_t i = 0; i < texts.size(); ++i) {
    v8::Local<v8::String> item =
        RefStringToEngineString(isolate, RefStringSpan::FromRefString(texts[i]));
    if (!array->Set(context, i, item).FromMaybe(false)) return {};
  }
  return array;
}

}  // namespace engine
