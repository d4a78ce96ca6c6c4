#include "engine/bindings/script_string_cache.h"

#include <stdio.h>

#include <unordered_set>

#include "base/callback/bind.h"
#include "base/callback/code_location.h"
#include "base/check/check.h"
#include "base/tasks/task_runner.h"
#include "base/tasks/task_runner_handle.h"
#include "engine/bindings/engine_instance_data.h"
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
  if (runner == nullptr || runner->IsCurrentSequence()) {
    ReleaseRecordOnThisThread(record);
    return;
  }
  runner->PostTask(KILN_FROM_HERE, base::BindOnce(&ReleaseRecordOnThisThread, record));
}

template <typename Base, typename Character>
class RecordResource final : public Base {
 public:
  explicit RecordResource(RefStringRecord* record)
      : record_(record),
        runner_(base::HasCurrentTaskRunner() ? base::GetCurrentTaskRunner() : nullptr) {
    ++record_->count;
    g_own_resources.live.insert(static_cast<const v8::String::ExternalStringResourceBase*>(this));
  }
  const Character* data() const override {
    return reinterpret_cast<const Character*>(record_->Characters());
  }
  size_t length() const override { return record_->length; }
  void Dispose() override {
    if (runner_ == nullptr || runner_->IsCurrentSequence()) {
      g_own_resources.live.erase(static_cast<const v8::String::ExternalStringResourceBase*>(this));
    }
    ReleaseRecord(record_, runner_.get());
    delete this;
  }
  RefStringRecord* record() const { return record_; }

 private:
  RefStringRecord* record_;
  base::RefPtr<base::TaskRunner> runner_;
};

using Resource8 = RecordResource<v8::String::ExternalOneByteStringResource, char>;
using Resource16 = RecordResource<v8::String::ExternalStringResource, uint16_t>;

// The record behind an external string made here, or null.
RefStringRecord* OwnRecordOf(v8::Local<v8::String> string) {
  v8::String::Encoding encoding;
  v8::String::ExternalStringResourceBase* base = string->GetExternalStringResourceBase(&encoding);
  if (base == nullptr || g_own_resources.live.count(base) == 0) return nullptr;
  if (encoding == v8::String::ONE_BYTE_ENCODING) return static_cast<Resource8*>(base)->record();
  return static_cast<Resource16*>(base)->record();
}

v8::Local<v8::String> NewExternalString(v8::Isolate* isolate, RefStringRecord* record) {
  v8::MaybeLocal<v8::String> made =
      record->Is8Bit() ? v8::String::NewExternalOneByte(isolate, new Resource8(record))
                       : v8::String::NewExternalTwoByte(isolate, new Resource16(record));
  // The engine disposes the resource itself when it refuses it.
  return made.ToLocalChecked();
}

}  // namespace

struct ScriptStringCache::Entry {
  ScriptStringCache* cache;
  const RefStringRecord* record;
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

v8::Local<v8::String> ScriptStringCache::Get(v8::Isolate* isolate, const RefStringSpan& span) {
  KILN_DCHECK(span.CoversWholeRecord(), "the cache holds whole records only");
  if (span.record == last_record_ && last_entry_ != nullptr) {
    v8::Local<v8::String> cached = last_entry_->handle.Get(isolate);
    if (OwnRecordOf(cached) == span.record) return cached;
  }
  auto found = entries_.find(span.record);
  if (found != entries_.end()) {
    // Note: the engine lets go of a string's resource when it internalizes the string into an
    // existing one, so the entry may no longer stand for this record (which may even be a new
    // record at a dead one's address): such an entry is replaced.
    v8::Local<v8::String> cached = found->second->handle.Get(isolate);
    if (OwnRecordOf(cached) == span.record) {
      last_record_ = span.record;
      last_entry_ = found->second.get();
      return cached;
    }
    if (last_entry_ == found->second.get()) {
      last_entry_ = nullptr;
      last_record_ = nullptr;
    }
    entries_.erase(found);
  }
  auto* record = const_cast<RefStringRecord*>(span.record);
  v8::Local<v8::String> string = NewExternalString(isolate, record);
  // Note: the engine may answer with a string of its own (one character, say) and dispose the
  // resource, letting go of the record; such a string is not cached, or the entry would outlive
  // its record and answer for the next record made at the same address.
  if (OwnRecordOf(string) != record) return string;
  auto entry = std::make_unique<Entry>();
  entry->cache = this;
  entry->record = record;
  entry->handle.Reset(isolate, string);
  entry->handle.SetWeak(entry.get(), &OnEntryCollected, v8::WeakCallbackType::kParameter);
  last_record_ = record;
  last_entry_ = entry.get();
  entries_.emplace(record, std::move(entry));
  return string;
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
  if (mode == kExternalizeString && string->CanMakeExternal()) {
    // The script string now reads the new record's characters: both sides share them.
    if (record->Is8Bit()) {
      auto* resource = new Resource8(record);
      if (!string->MakeExternal(resource)) resource->Dispose();
    } else {
      auto* resource = new Resource16(record);
      if (!string->MakeExternal(resource)) resource->Dispose();
    }
  }
  return result;
}

v8::Local<v8::String> EngineStringFromText(v8::Isolate* isolate, const char* text) {
  if (text == nullptr || text[0] == '\0') return v8::String::Empty(isolate);
  return v8::String::NewFromOneByte(isolate, reinterpret_cast<const uint8_t*>(text),
                                    v8::NewStringType::kInternalized)
      .ToLocalChecked();
}

RefString IntegerToRefString(uint32_t value) {
  if (value <= 100 && runtime_base::IsMainThread()) {
    // Built once; used on the engine's main thread only (the counts are plain).
    static RefStringRecord** cache = [] {
      auto** records = new RefStringRecord*[101];
      for (uint32_t i = 0; i <= 100; ++i) {
        char text[4];
        int n = snprintf(text, sizeof text, "%u", i);
        records[i] = runtime_base::MakeStringRecord8(reinterpret_cast<const uint8_t*>(text),
                                                     static_cast<uint32_t>(n));
      }
      return records;
    }();
    return RefString(cache[value]);
  }
  char text[16];
  int n = snprintf(text, sizeof text, "%u", value);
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

}  // namespace engine
