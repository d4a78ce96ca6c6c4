/*
 * Passes trace events on to Windows event tracing. The constructor registers a provider, whose
 * callback stores a session's level and keywords in a shared context; a refresh turns the keywords
 * into one flag per category and has the export flags recomputed. Through the hooks the recorder
 * asks which category groups are wanted and hands over events, which are written as eight texts.
 * Nothing is exported before Start, and the hooks find the tracer through a global word that is
 * empty before creation and after destruction.
 */
#include "base/trace/os_event_tracer.h"

#include <string.h>

#include <string>

#include "base/memory/lazy_instance.h"
#include "base/text/quoted_tokenizer.h"
#include "base/threads/os_thread.h"
#include "base/threads/signal_event.h"
#include "base/trace/trace_category.h"
#include "base/trace/trace_category_filter.h"
#include "base/trace/trace_event.h"
#include "base/trace/trace_recorder.h"
#include "base/trace/trace_service_hooks.h"
#include "win/desktop/modules.h"

namespace base {

namespace {

constexpr char kNullText[] = "NULL";  // 5 bytes with its NUL
constexpr char kRefreshThreadName[] = "KilnTraceRefresh";
constexpr int kRecordTexts = 8;

struct PhaseName {
  char phase;
  const char* text;
};
constexpr PhaseName kPhaseTexts[] = {
    {'B', "Begin"},
    {'C', "Counter"},
    {'D', "Delete object"},
    {'E', "End"},
    {'F', "Async end"},
    {'I', "Instant"},
    {'M', "Metadata"},
    {'N', "New object"},
    {'O', "Object snapshot"},
    {'P', "Sample"},
    {'S', "Async begin"},
    {'T', "Async step into"},
    {'X', "Complete"},
    {'b', "Nested async begin"},
    {'e', "Nested async end"},
    {'f', "Flow end"},
    {'n', "Nested async instant"},
    {'p', "Async step past"},
    {'s', "Flow begin"},
    {'t', "Flow step"},
};

LazySingletonWord g_tracer_word;
// Stays true after the tracer is destroyed, which tells a destroyed tracer from one not made yet.
std::atomic<bool> g_tracer_created{false};

// The recorder reaches the process-wide tracer through these.
bool HookWantsCategoryList(const char* group) {
  // Looks up without creating, so a query after the exit callback does not bring the tracer back.
  const OsEventTracer* tracer = FindOsEventTracer();
  return tracer != nullptr && tracer->WantsCategoryList(group);
}
void HookExportEvent(char phase, const TraceCategory*, const char* name, int32_t arg_count,
                     const char* const* arg_names, const uint8_t* arg_types,
                     const TraceArgumentValue* arg_values) {
  if (OsEventTracer* tracer = FindOsEventTracer()) {
    tracer->ExportEvent(phase, name, arg_count, arg_names, arg_types, arg_values);
  }
}
void HookExportEnd(const char* name) {
  if (OsEventTracer* tracer = FindOsEventTracer()) tracer->ExportEnd(name);
}
constexpr OsTraceExportHooks kExportHooks = {&HookWantsCategoryList, &HookExportEvent,
                                             &HookExportEnd};

}  // namespace

// Re-reads the session's keywords every interval until it is told to stop.
class RefreshThread : public ThreadBody {
 public:
  explicit RefreshThread(OsEventTracer* tracer) : tracer_(tracer) {}
  ~RefreshThread() override {
    // Note: the thread is stopped and joined before the body it runs goes away.
    stop_.Raise();
    if (handle_ != win::kNullHandle) OsThread::Join(handle_);
  }
  bool Start() { return StartOsThread(0, this, &handle_, kThreadPriorityNormal); }
  void Run() override {
    OsThread::SetName(kRefreshThreadName);
    // The wait is also the pause between refreshes, so raising the event ends the thread without
    // sitting out the interval.
    while (!stop_.WaitFor(OsEventTracer::kRefreshInterval)) {
      if (tracer_->started()) tracer_->RefreshWantedCategories();
    }
  }

 private:
  OsEventTracer* tracer_;
  SignalEvent stop_{SignalEvent::kManualReset, SignalEvent::kNotSignaled};
  win::HANDLE handle_ = win::kNullHandle;
};

OsEventTracer::OsEventTracer() {
  // Slot i belongs to keyword bit i; the two catch-alls follow at 15 and 16, places that the name
  // check and the refresh rely on.
  for (int i = 0; i < 15; ++i) categories_[i].name = kKeywordCategories[i];
  categories_[15].name = kOtherEventsCategory;
  categories_[16].name = kDisabledOtherEventsCategory;
  if (win::HMODULE library = win::LoadLibraryW(u"advapi32.dll")) {
    register_ = reinterpret_cast<Register>(win::GetProcAddress(library, "EventRegister"));
    write_ = reinterpret_cast<Write>(win::GetProcAddress(library, "EventWrite"));
    unregister_ = reinterpret_cast<Unregister>(win::GetProcAddress(library, "EventUnregister"));
    // EventRegister can call OnEnable before it returns when a session is already listening; the
    // callback needs only the context, which is initialized by then. On failure the handle goes
    // back to 0, which registered() and WriteEvent test.
    if (handle_ == 0 && register_ != nullptr &&
        register_(&kKilnTraceProvider, &OnEnable, &context_, &handle_) != 0) {
      handle_ = 0;
    }
  }
}

OsEventTracer::~OsEventTracer() {
  // Unregistering first ends the session callbacks, and joining the refresh thread before the
  // flags are cleared keeps it from setting them again.
  if (handle_ != 0 && unregister_ != nullptr) unregister_(handle_);
  handle_ = 0;
  refresh_thread_.reset();
  for (CategoryState& category : categories_) category.enabled.store(false);
}

void OsEventTracer::OnEnable(const win::GUID*, uint32_t control_code, uint8_t level,
                             uint64_t match_any, uint64_t match_all,
                             const win::EVENT_FILTER_DESCRIPTOR*, void* context) {
  auto* provider = static_cast<ProviderContext*>(context);
  if (control_code == win::kEventControlCodeEnableProvider) {
    provider->level.store(level);
    provider->match_any_keyword.store(match_any);
    provider->match_all_keyword.store(match_all);
    provider->is_enabled.store(1);
    uint32_t bits = 0;
    for (uint16_t i = 0; i < provider->descriptor_count; ++i) {
      const win::EVENT_DESCRIPTOR& event = provider->descriptors[i];
      // Level 0 from the session means no limit. The one event has level 4 and keyword 0: a
      // session at level 3 leaves bit 0 clear, one at level 5 sets it whatever its keywords.
      const bool level_excludes = level != 0 && level < event.Level;
      const bool keyword_excludes =
          event.Keyword != 0 &&
          ((event.Keyword & match_any) == 0 || (event.Keyword & match_all) != match_all);
      if (!level_excludes && !keyword_excludes) bits |= uint32_t{1} << i;
    }
    provider->enable_bits.store(bits);
  } else if (control_code == win::kEventControlCodeDisableProvider) {
    provider->is_enabled.store(0);
    provider->level.store(0);
    provider->match_any_keyword.store(0);
    provider->match_all_keyword.store(0);
    provider->enable_bits.store(0);
  }
}

void OsEventTracer::Start() {
  if (started()) return;
  // Set before the refresh, which recomputes the export flags: until then WantsCategoryList
  // answers false for every group.
  started_.store(1, std::memory_order_release);
  RefreshWantedCategories();
  if (!refresh_thread_) {
    auto thread = std::make_unique<RefreshThread>(this);
    // A thread that cannot start is dropped; the keywords are then followed only through explicit
    // refreshes.
    if (thread->Start()) refresh_thread_ = std::move(thread);
  }
}

const OsEventTracer::CategoryState* OsEventTracer::FindCategory(StringSpan name) const {
  for (const CategoryState& category : categories_) {
    if (name == StringSpan(category.name)) return &category;
  }
  return nullptr;
}

bool OsEventTracer::IsCategoryNameEnabled(StringSpan name) const {
  // A listed category is decided by its own flag alone; the catch-alls cover only names missing
  // from the table.
  if (const CategoryState* category = FindCategory(name)) return category->enabled.load();
  const StringSpan prefix(kDisabledByDefaultPrefix);
  const bool disabled_by_default =
      name.size() >= prefix.size() && name.Substring(0, prefix.size()) == prefix;
  return categories_[disabled_by_default ? 16 : 15].enabled.load();
}

bool OsEventTracer::WantsCategoryList(const char* group) const {
  if (!started() || group == nullptr) return false;
  QuotedTokenizer<char> pieces(group, group + strlen(group), ",");
  pieces.SetQuoteChars("\"");
  while (pieces.NextToken()) {
    const StringSpan piece(pieces.token_begin(),
                           static_cast<uint64_t>(pieces.token_end() - pieces.token_begin()));
    // One wanted piece is enough: "kiln.net,other" matches with bit 10 for kiln.net or with bit 61
    // for the unlisted name.
    if (IsCategoryNameEnabled(piece)) return true;
  }
  return false;
}

bool OsEventTracer::RefreshWantedCategories() {
  const uint64_t mask = context_.match_any_keyword.load();
  if (mask == keyword_mask_.load()) return false;
  keyword_mask_.store(mask);
  // Mask 0x404 has bits 2 and 10 set, so kiln.tasks and kiln.net are on and the rest off.
  for (int i = 0; i < 15; ++i) categories_[i].enabled.store((mask >> i) & 1);
  categories_[15].enabled.store((mask >> kOtherEventsKeywordBit) & 1);
  categories_[16].enabled.store((mask >> kDisabledOtherEventsKeywordBit) & 1);
  GetTraceRecorder();
  RefreshOsExportFlags();
  return true;
}

const char* OsEventTracer::PhaseText(char phase, char* single) {
  for (const PhaseName& entry : kPhaseTexts) {
    if (entry.phase == phase) return entry.text;
  }
  // For letters without an entry the caller's buffer carries the result, so it needs two bytes and
  // must live as long as the returned text is used.
  single[0] = phase;
  single[1] = '\0';
  return single;
}

uint32_t OsEventTracer::WriteEvent(const char* const* texts) {
  if (write_ == nullptr || handle_ == 0) return 0;
  win::EVENT_DATA_DESCRIPTOR fields[kRecordTexts];
  for (int i = 0; i < kRecordTexts; ++i) {
    const char* text = texts[i] != nullptr ? texts[i] : kNullText;
    // The size counts the closing NUL, so "End" takes 4 bytes. The descriptor holds only an
    // address, so the texts must stay alive until the write returns.
    fields[i] = {reinterpret_cast<uint64_t>(text), static_cast<uint32_t>(strlen(text) + 1), 0};
  }
  return write_(handle_, &kKilnTraceEvent, kRecordTexts, fields);
}

void OsEventTracer::ExportEvent(char phase, const char* name, int32_t arg_count,
                                const char* const* arg_names, const uint8_t* arg_types,
                                const TraceArgumentValue* arg_values) {
  if (!started() || !EventEnabled()) return;
  // Owns the value texts that texts[] points into, so it must outlive the WriteEvent call.
  std::string values[3];
  const char* texts[kRecordTexts] = {name, nullptr, "", "", "", "", "", ""};
  char single[2];
  texts[1] = PhaseText(phase, single);
  for (int32_t i = 0; i < arg_count && i < 3; ++i) {
    if (arg_types[i] != kTraceArgObject) {
      TraceEvent::AppendValueAsJson(arg_types[i], arg_values[i], &values[i]);
    }
    // Argument 0 goes to places 2 and 3, argument 2 to 6 and 7; unused places hold empty texts,
    // since a null would be written as "NULL".
    texts[2 + 2 * i] = arg_names[i];
    texts[3 + 2 * i] = values[i].c_str();
  }
  WriteEvent(texts);
}

void OsEventTracer::ExportEnd(const char* name) {
  if (!started() || !EventEnabled()) return;
  char single[2];
  const char* texts[kRecordTexts] = {name, PhaseText('E', single), "", "", "", "", "", ""};
  WriteEvent(texts);
}

OsEventTracer* GetOsEventTracer() {
  if (void* tracer = g_tracer_word.Get()) return static_cast<OsEventTracer*>(tracer);
  if (!g_tracer_word.Claim()) return static_cast<OsEventTracer*>(g_tracer_word.Get());
  // A second creation is refused, and the claim is given back so that the word does not stay held.
  if (g_tracer_created.exchange(true)) {
    g_tracer_word.Reset();  // destroyed at exit already: never made again
    return nullptr;
  }
  auto* tracer = new OsEventTracer();
  // Published before the hooks are installed, because they find the tracer through this word.
  g_tracer_word.Publish(tracer, nullptr, &DestroyOsEventTracer);
  InstallOsTraceExportHooks(&kExportHooks);
  return tracer;
}

OsEventTracer* FindOsEventTracer() { return static_cast<OsEventTracer*>(g_tracer_word.Get()); }

void DestroyOsEventTracer(void*) {
  auto* tracer = static_cast<OsEventTracer*>(g_tracer_word.Get());
  // Cleared before the delete, so hooks that look it up afterwards find null and return.
  g_tracer_word.Reset();
  delete tracer;
}

}  // namespace base
