/*
 * Joins the V8 inspector to the rest of the engine in both directions. V8 puts its questions to a
 * client object, which forwards them to the host; the host in turn reports async tasks, idle
 * periods and promise rejections to the inspector. Repeating timers run as delayed tasks that
 * refer weakly to shared timer state, and console timings become trace events. Sessions made by
 * Connect get a plain pointer to the inspector the host owns, so they must not be used after the
 * host is gone.
 */
#include "engine/inspector/script_debugger_host.h"

#include <v8-inspector.h>

#include <string.h>

#include <string>
#include <utility>

#include "base/callback/bind.h"
#include "base/callback/code_location.h"
#include "base/tasks/task_runner.h"
#include "base/tasks/task_runner_handle.h"
#include "base/time/time_values.h"
#include "base/trace/trace_argument.h"
#include "base/trace/trace_category.h"
#include "base/trace/trace_event.h"
#include "base/trace/trace_recorder.h"
#include "engine/bindings/contexts/script_context_owner.h"
#include "engine/bindings/conversions/dom_exception.h"
#include "engine/bindings/core/engine_instance_data.h"
#include "engine/bindings/core/wrappable_object.h"
#include "engine/bindings/support/wrapper_type_record.h"
#include "engine/dom/events/user_gesture_token.h"
#include "engine/dom/nodes/node.h"
#include "engine/heap/ref_string_utf8.h"
#include "engine/inspector/engine_script_session.h"
#include "engine/inspector/protocol_value.h"
#include "runtime_base/strings/string_storage.h"

namespace engine {
namespace {

constexpr char kConsoleTimeCategory[] = "kiln.console";
constexpr char kTimelineCategory[] = "kiln.timeline";
constexpr char kTimeStampEventName[] = "TimeStamp";
constexpr char kTimeStampArgumentName[] = "data";
// The posting place the debugger's timers name.
constexpr int32_t kTimerPostLine = 456;
// The flag bits of the console category that start a timing event.
constexpr uint8_t kConsoleTimingFlags = 0x19;

// Records one event with an id: the name is copied, the id is the given address.
void AddTraceEventWithId(char phase, const base::TraceCategory* category, const char* name,
                         const void* id, uint32_t flags) {
  (void)base::GetTraceRecorder()->AddTraceEventNow(phase, category, name, nullptr,
                                                   reinterpret_cast<uintptr_t>(id), 0, nullptr,
                                                   nullptr, nullptr, nullptr, flags);
}

// Records an instant time-stamp event whose one argument is the label text.
void EmitTimeStampEvent(const base::TraceCategory* category, const std::string& label) {
  // The label's characters belong to a temporary string of the caller, hence the copied-string
  // type: the recorder must not keep the pointer past this call.
  const char* names[] = {kTimeStampArgumentName};
  const uint8_t types[] = {base::kTraceArgCopiedString};
  const base::TraceArgumentValue values[] = {base::TraceArgumentValue::FromString(label.c_str())};
  (void)base::GetTraceRecorder()->AddTraceEventNow('I', category, kTimeStampEventName, nullptr, 0,
                                                   1, names, types, values, nullptr,
                                                   base::kTraceFlagScopeThread);
}

// Compares the exact interface name in the wrapper record, so a derived interface has to be listed
// itself. The field count is checked before field 0 is read. The cast holds only for the engine's
// own wrappers, so callers test IsWrapperObject first.
bool IsInterfaceNamed(v8::Local<v8::Object> object, const char* const* names, size_t count) {
  if (object->InternalFieldCount() < 2) return false;
  const auto* record =
      static_cast<const WrapperTypeRecord*>(object->GetAlignedPointerFromInternalField(0));
  if (record == nullptr || record->interface_name == nullptr) return false;
  for (size_t i = 0; i < count; ++i) {
    if (strcmp(record->interface_name, names[i]) == 0) return true;
  }
  return false;
}

}  // namespace

// The engine debugger's client: each of its questions goes to the host.
class EngineDebuggerClient final : public v8_inspector::V8InspectorClient {
 public:
  explicit EngineDebuggerClient(ScriptDebuggerHost* host) : host_(host) {}

  void runMessageLoopOnPause(int group) override { host_->RunPauseLoop(group); }
  void quitMessageLoopOnPause() override { host_->QuitPauseLoop(); }
  void runIfWaitingForDebugger(int group) override { host_->ResumeStartupWait(group); }
  void muteMetrics(int group) override { host_->SuppressFeatureCounting(group); }
  void unmuteMetrics(int group) override { host_->ResumeFeatureCounting(group); }
  void beginUserGesture() override { host_->OpenGestureScope(); }
  void endUserGesture() override { host_->CloseGestureScope(); }
  std::unique_ptr<v8_inspector::StringBuffer> valueSubtype(v8::Local<v8::Value> value) override {
    // A null text means the value has no special subtype, which V8 expects as a null buffer.
    // Otherwise the buffer takes a copy, so the local text may go when this returns.
    RefString text = host_->ValueSubtypeText(value);
    if (text.IsNull()) return nullptr;
    return v8_inspector::StringBuffer::create(ToEngineStringView(text));
  }
  bool isInspectableHeapObject(v8::Local<v8::Object> object) override {
    return host_->IsObjectInspectable(object);
  }
  v8::Local<v8::Context> ensureDefaultContextInGroup(int group) override {
    return host_->GroupDefaultContext(group);
  }
  void beginEnsureAllContextsInGroup(int group) override { host_->BeginEnsureAllContexts(group); }
  void endEnsureAllContextsInGroup(int group) override { host_->EndEnsureAllContexts(group); }
  void installAdditionalCommandLineAPI(v8::Local<v8::Context> context,
                                       v8::Local<v8::Object> command_line) override {
    host_->InstallCommandLineFunctions(context, command_line);
  }
  void consoleAPIMessage(int group, v8::Isolate::MessageErrorLevel level,
                         const v8_inspector::StringView& message,
                         const v8_inspector::StringView& url, unsigned line, unsigned column,
                         v8_inspector::V8StackTrace*) override {
    // The stack trace V8 offers is not passed on; the host gets the level, the text, the address
    // and the position.
    host_->ForwardConsoleCall(group, static_cast<int32_t>(level), FromEngineStringView(message),
                              FromEngineStringView(url), line, column);
  }
  v8::MaybeLocal<v8::Value> memoryInfo(v8::Isolate* isolate,
                                       v8::Local<v8::Context> context) override {
    v8::Local<v8::Value> value = host_->HeapUsageValue(isolate, context);
    if (value.IsEmpty()) return v8::MaybeLocal<v8::Value>();
    return value;
  }
  void consoleTime(const v8_inspector::StringView& label) override {
    host_->ConsoleTimerStarted(FromEngineStringView(label));
  }
  void consoleTimeEnd(const v8_inspector::StringView& label) override {
    host_->ConsoleTimerEnded(FromEngineStringView(label));
  }
  void consoleTimeStamp(const v8_inspector::StringView& label) override {
    host_->EmitConsoleStamp(FromEngineStringView(label));
  }
  void consoleClear(int group) override { host_->ClearConsoleMessages(group); }
  double currentTimeMS() override { return host_->CurrentTimeMilliseconds(); }
  void startRepeatingTimer(double interval, TimerCallback callback, void* data) override {
    host_->AddRepeatingTimer(interval, callback, data);
  }
  void cancelTimer(void* data) override { host_->StopRepeatingTimer(data); }
  bool canExecuteScripts(int group) override { return host_->ScriptsMayRun(group); }

 private:
  // Not owned. The host owns this client and destroys it last in its destructor, so the pointer
  // holds for the client's whole life.
  ScriptDebuggerHost* host_;
};

// Returns a view into the characters of the given text without copying, so the text must outlive
// the view. Callers keep it in a named local or parameter during the V8 call. Null and empty texts
// give the same empty view, and the 8-bit or 16-bit form is kept.
v8_inspector::StringView ToEngineStringView(const RefString& text) {
  if (text.IsNull() || text.Length() == 0) return v8_inspector::StringView();
  if (text.Is8Bit()) {
    return v8_inspector::StringView(reinterpret_cast<const uint8_t*>(text.record()->Characters8()),
                                    text.Length());
  }
  return v8_inspector::StringView(reinterpret_cast<const uint16_t*>(text.record()->Characters16()),
                                  text.Length());
}

RefString FromEngineStringView(const v8_inspector::StringView& view) {
  if (view.length() == 0) return MakeProtocolText("");
  // V8 counts in size_t and the engine's strings in 32 bits, so a longer view is cut at UINT32_MAX
  // units instead of having its length wrap.
  const uint32_t length =
      view.length() > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(view.length());
  if (view.is8Bit()) {
    return RefString::Adopt(runtime_base::MakeStringRecord8(view.characters8(), length));
  }
  return MakeRefString16(reinterpret_cast<const char16_t*>(view.characters16()), length);
}

// DebuggerTimer --------------------------------------------------------------------------------

struct DebuggerTimer::State {
  // The timer shares this record with its posted tasks, which hold it weakly. A task that comes
  // due after the timer is destroyed finds no record and does nothing.
  DebuggerTimer* timer = nullptr;
  ScriptDebuggerHost* owner = nullptr;
  void (ScriptDebuggerHost::*fired)(DebuggerTimer*) = nullptr;
  // The runner current where the timer was constructed, or null if there was none, in which case
  // Post does nothing.
  base::RefPtr<base::TaskRunner> runner;
  // Raised by each Stop. A posted task carries the value from its posting and runs only while the
  // two are equal. Example: the first start posts with 1, a restart raises it to 2, and the old
  // task sees 1 against 2 and returns.
  uint64_t generation = 0;
  bool active = false;
  base::Duration interval;
  base::CodeLocation location;
};

DebuggerTimer::DebuggerTimer(ScriptDebuggerHost* owner,
                             void (ScriptDebuggerHost::*fired)(DebuggerTimer*))
    : state_(std::make_shared<State>()) {
  state_->timer = this;
  state_->owner = owner;
  state_->fired = fired;
  if (base::HasCurrentTaskRunner()) state_->runner = base::GetCurrentTaskRunner();
}

DebuggerTimer::~DebuggerTimer() { Stop(); }

void DebuggerTimer::StartRepeating(base::Duration first_delay, base::Duration interval,
                                   const base::CodeLocation& location) {
  // Must come before Post, so that the task of an earlier start is outdated and the new one
  // carries the raised generation.
  Stop();
  state_->active = true;
  state_->interval = interval;
  state_->location = location;
  Post(state_, first_delay);
}

void DebuggerTimer::Stop() {
  // Posted tasks cannot be withdrawn from the runner, so they are made stale instead and drop out
  // in Run.
  ++state_->generation;
  state_->active = false;
}

bool DebuggerTimer::IsActive() const { return state_->active; }

// Works on the shared record and not on the timer, because Run calls it without knowing the timer
// itself. The task binds a weak reference; a strong one would keep the record alive past its
// timer.
void DebuggerTimer::Post(const std::shared_ptr<State>& state, base::Duration delay) {
  if (state->runner == nullptr) return;
  std::weak_ptr<State> weak = state;
  (void)state->runner->PostTaskAfter(
      state->location, base::BindOnce(&DebuggerTimer::Run, std::move(weak), state->generation),
      delay);
}

void DebuggerTimer::Run(const std::weak_ptr<State>& weak, uint64_t generation) {
  // The strong reference lasts until Run returns, so the record stays valid even if the callback
  // destroys the timer.
  std::shared_ptr<State> state = weak.lock();
  if (state == nullptr || !state->active || state->generation != generation) return;
  // The next round is posted before the callback, which may stop or destroy the timer. A Stop in
  // the callback raises the generation and so outdates this task too; posting afterwards would
  // have to check for that again. The interval therefore counts from before the callback, not from
  // its end.
  Post(state, state->interval);
  (state->owner->*state->fired)(state->timer);
}

// ScriptDebuggerHost ---------------------------------------------------------------------------

ScriptDebuggerHost::ScriptDebuggerHost(v8::Isolate* isolate)
    : EngineDebuggerLink(isolate),
      client_(std::make_unique<EngineDebuggerClient>(this)),
      debugger_(v8_inspector::V8Inspector::create(isolate, client_.get())) {}

// The order matters. Timers go before the inspector, so none can fire into it once it is gone, and
// the inspector goes before the client, whose plain pointer it was created with. Should the
// inspector cancel a timer while it is torn down, StopRepeatingTimer finds empty lists and
// returns.
ScriptDebuggerHost::~ScriptDebuggerHost() {
  user_gesture_.reset();
  timer_data_.clear();
  timer_callbacks_.clear();
  timers_.clear();
  stopped_while_firing_.reset();
  debugger_.reset();
  client_.reset();
}

// Gives null for a null isolate, for one without engine instance data, and for one whose debugger
// link is of another kind, which the dynamic_cast detects. Callers have to test the result.
ScriptDebuggerHost* ScriptDebuggerHost::FromEngineInstance(v8::Isolate* isolate) {
  if (isolate == nullptr || EngineInstanceData::FromIfAny(isolate) == nullptr) return nullptr;
  return dynamic_cast<ScriptDebuggerHost*>(EngineDebuggerLink::From(isolate));
}

void ScriptDebuggerHost::NotifyIdleStarted(v8::Isolate* isolate) {
  if (ScriptDebuggerHost* host = FromEngineInstance(isolate)) host->debugger_->idleStarted();
}

void ScriptDebuggerHost::NotifyIdleFinished(v8::Isolate* isolate) {
  if (ScriptDebuggerHost* host = FromEngineInstance(isolate)) host->debugger_->idleFinished();
}

void ScriptDebuggerHost::NotifyAsyncTaskScheduled(const RefString& name, void* task) {
  // A null name becomes a zero-length view with a valid pointer.
  v8_inspector::StringView view =
      name.IsNull() ? v8_inspector::StringView(reinterpret_cast<const uint8_t*>(""), 0)
                    : ToEngineStringView(name);
  // Recurring means the inspector still knows the task after AsyncTaskFinished, so that it can
  // start again. It has to be dropped through AsyncTaskCanceled.
  debugger_->asyncTaskScheduled(view, task, /*recurring=*/true);
}

void ScriptDebuggerHost::AsyncTaskScheduled(const char* name, const void* task) {
  const char* text = name != nullptr ? name : "";
  // The task address serves as an identity key, which is why const can be cast away. Scheduling,
  // starting, finishing and canceling must all pass the same address.
  debugger_->asyncTaskScheduled(
      v8_inspector::StringView(reinterpret_cast<const uint8_t*>(text), strlen(text)),
      const_cast<void*>(task), /*recurring=*/true);
}

void ScriptDebuggerHost::AsyncTaskStarted(const void* task) {
  debugger_->asyncTaskStarted(const_cast<void*>(task));
}

void ScriptDebuggerHost::AsyncTaskFinished(const void* task) {
  debugger_->asyncTaskFinished(const_cast<void*>(task));
}

void ScriptDebuggerHost::AsyncTaskCanceled(const void* task) {
  debugger_->asyncTaskCanceled(const_cast<void*>(task));
}

void ScriptDebuggerHost::ResetContextGroup(uint64_t group_id) {
  // V8 group ids are 32-bit. Without this test a larger id would be narrowed and could reset a
  // different group: 4294967297 would become 1.
  if (group_id > INT32_MAX) return;
  debugger_->resetContextGroup(static_cast<int32_t>(group_id));
}

std::unique_ptr<ScriptStackTrace> ScriptDebuggerHost::CaptureStackTrace(bool full) {
  return EngineDebuggerLink::CaptureStackTrace(full);
}

// Chooses the text shown for a rejection: the default for a null or empty message, the message
// with an insert if it starts with the known prefix, and otherwise the message unchanged.
RefString ScriptDebuggerHost::RejectionMessageText(const RefString& message) {
  if (message.IsNull() || message.Length() == 0) {
    return MakeProtocolText(kDefaultRejectionMessage);
  }
  constexpr uint32_t kPrefixLength = sizeof(kRejectionPrefix) - 1;  // 9
  // Ties the literal 8 used below to the prefix: if its length changes, the build stops here and
  // the split point has to be looked at again.
  static_assert(kPrefixLength == 9);
  if (message.Length() >= kPrefixLength) {
    bool starts = true;
    for (uint32_t i = 0; i < kPrefixLength && starts; ++i) {
      starts = message[i] == static_cast<char16_t>(kRejectionPrefix[i]);
    }
    if (starts) {
      std::u16string built;
      // The insert goes before the last unit of the prefix: units 0 to 7 come first, then the
      // insert, then everything from unit 8 on. A message of 20 units thus grows by just the
      // length of the insert.
      for (uint32_t i = 0; i < 8; ++i) built.push_back(message[i]);
      for (const char* c = kRejectionInsert; *c != '\0'; ++c) built.push_back(*c);
      for (uint32_t i = 8; i < message.Length(); ++i) built.push_back(message[i]);
      return MakeRefString16(built.data(), static_cast<uint32_t>(built.size()));
    }
  }
  return message;
}

// Returns the inspector's id for the exception, which the caller needs for RevokePromiseRejection
// if the promise is handled later.
uint32_t ScriptDebuggerHost::ReportPromiseRejection(
    v8::Local<v8::Context> context, const RefString& message, v8::Local<v8::Value> exception,
    std::unique_ptr<ScriptSourceLocation> location) {
  // This local and the url below own the characters that the views passed to exceptionThrown point
  // into, so both must live until that call returns.
  const RefString built = RejectionMessageText(message);
  // Note: the page's script error hooks report every unhandled rejection to the frame console
  // already (with the same prefix); telling the console here too would show each one twice, so
  // the report goes to the debugger alone.
  const RefString url = location != nullptr ? location->url() : RefString();
  // Without a location the report still goes out, with a null address and zero for line, column
  // and script id.
  const int32_t line = location != nullptr ? location->line_number() : 0;
  const int32_t column = location != nullptr ? location->column_number() : 0;
  const int32_t script_id = location != nullptr ? location->script_id() : 0;
  // The location's trace is kept as texts, which the engine debugger cannot take back; it takes
  // the current stack instead (none outside script).
  std::unique_ptr<v8_inspector::V8StackTrace> stack = debugger_->captureStackTrace(true);
  const v8_inspector::StringView default_message(
      reinterpret_cast<const uint8_t*>(kDefaultRejectionMessage),
      sizeof(kDefaultRejectionMessage) - 1);
  // Negative positions are raised to 0 before the cast, since -1 as unsigned would read as
  // 4294967295.
  const uint32_t id = debugger_->exceptionThrown(
      context, default_message, exception, ToEngineStringView(built), ToEngineStringView(url),
      static_cast<unsigned>(line < 0 ? 0 : line), static_cast<unsigned>(column < 0 ? 0 : column),
      std::move(stack), script_id);
  location.reset();
  return id;
}

void ScriptDebuggerHost::RevokePromiseRejection(v8::Local<v8::Context> context,
                                                uint32_t exception_id) {
  // The id must come from an earlier ReportPromiseRejection, as it is how the inspector finds the
  // report to withdraw.
  debugger_->exceptionRevoked(
      context, exception_id,
      v8_inspector::StringView(reinterpret_cast<const uint8_t*>(kRevokedRejectionMessage),
                               sizeof(kRevokedRejectionMessage) - 1));
}

void ScriptDebuggerHost::OpenGestureScope() {
  // Ends an open scope first. The assignment alone would construct the new scope before destroying
  // the old one, so the two would overlap.
  user_gesture_.reset();
  user_gesture_ = std::make_unique<GestureTokenScope>(UserGestureToken::Create());
}

// Does nothing if no scope is open, so an unpaired call has no effect.
void ScriptDebuggerHost::CloseGestureScope() { user_gesture_.reset(); }

// Maps engine objects to the subtype names the debugger displays: nodes to "node", the listed
// collections to "array", DOM exceptions to "error". For other values, an empty handle or an
// isolate without instance data the result is null, which the client passes on as no subtype.
RefString ScriptDebuggerHost::ValueSubtypeText(v8::Local<v8::Value> value) {
  EngineInstanceData* data = EngineInstanceData::FromIfAny(isolate());
  if (data == nullptr || value.IsEmpty()) return RefString();
  if (data->HasInstance(&Node::kWrapperTypeRecord, value)) return MakeProtocolText("node");
  static constexpr const char* kListInterfaces[] = {"NodeList", "HTMLCollection",
                                                    "HTMLAllCollection", "RadioNodeList"};
  // The tests run from left to right: IsInterfaceNamed reads a record out of field 0, which is
  // meaningful only once the value is known to be a wrapper.
  if (value->IsObject() && IsWrapperObject(isolate(), value) &&
      IsInterfaceNamed(value.As<v8::Object>(), kListInterfaces, 4)) {
    return MakeProtocolText("array");
  }
  if (data->HasInstance(&DomException::kWrapperTypeRecord, value)) {
    return MakeProtocolText("error");
  }
  return RefString();
}

bool ScriptDebuggerHost::ShowsAccessorsAsProperties(v8::Local<v8::Value> value) {
  if (value.IsEmpty() || !value->IsObject()) return false;
  v8::Local<v8::Object> object = value.As<v8::Object>();
  if (object->InternalFieldCount() < 2) return false;
  EngineInstanceData* data = EngineInstanceData::FromIfAny(isolate());
  if (data == nullptr) return false;
  const auto* record =
      static_cast<const WrapperTypeRecord*>(object->GetAlignedPointerFromInternalField(0));
  // The pointer from field 0 is not dereferenced here but looked up among the registered records,
  // so this needs no wrapper test beforehand, unlike IsInterfaceNamed.
  return record != nullptr && data->IsRegisteredRecord(record);
}

bool ScriptDebuggerHost::IsObjectInspectable(v8::Local<v8::Object> object) {
  // Objects without the two wrapper fields, such as plain script objects, count as inspectable.
  // One that has them is refused while field 1 is undefined.
  if (object.IsEmpty() || object->InternalFieldCount() < 2) return true;
  v8::Local<v8::Value> native = object->GetInternalField(1);
  return !native->IsUndefined();
}

double ScriptDebuggerHost::CurrentTimeMilliseconds() {
  // Wall-clock milliseconds since the Unix epoch, so 1.5 seconds after it reads 1500. The value
  // can jump when the system clock is set.
  return base::WallTime::Now().ToUnixSecondsDouble() * 1000.0;
}

void ScriptDebuggerHost::AddRepeatingTimer(double interval, TimerCallback callback, void* data) {
  // The three lists run in parallel: index i in each belongs to the same timer. Additions and
  // removals must touch all three together.
  timer_data_.push_back(data);
  timer_callbacks_.push_back(callback);
  auto timer = std::make_unique<DebuggerTimer>(this, &ScriptDebuggerHost::OnTimerFired);
  DebuggerTimer* started = timer.get();
  timers_.push_back(std::move(timer));
  const base::Duration every =
      base::Duration::FromSecondsDouble(interval > 0 && interval < 1e9 ? interval : 0);
  started->StartRepeating(every, every,
                          base::CodeLocation(__func__, __FILE__, kTimerPostLine, nullptr));
}

void ScriptDebuggerHost::StopRepeatingTimer(void* data) {
  for (size_t i = 0; i < timer_data_.size(); ++i) {
    // The data pointer is the timer's key. The first entry that holds it is stopped and the search
    // ends; an unknown pointer changes nothing.
    if (timer_data_[i] != data) continue;
    timers_[i]->Stop();
    timer_callbacks_.erase(timer_callbacks_.begin() + i);
    // A timer stopped from its own callback goes once the callback has returned.
    if (timers_[i].get() == firing_timer_) {
      // Moving the timer out leaves a null entry for the erase below. Otherwise the erase would
      // destroy the timer while its callback is still on the stack.
      stopped_while_firing_ = std::move(timers_[i]);
    }
    timers_.erase(timers_.begin() + i);
    timer_data_.erase(timer_data_.begin() + i);
    return;
  }
}

void ScriptDebuggerHost::OnTimerFired(DebuggerTimer* timer) {
  for (size_t i = 0; i < timers_.size(); ++i) {
    if (timers_[i].get() != timer) continue;
    // Callback and data are copied out before the call, because the callback may add or stop
    // timers and so shift or reallocate the lists. The index is not used again afterwards.
    TimerCallback callback = timer_callbacks_[i];
    void* data = timer_data_[i];
    // Kept and put back so that a timer firing inside another's callback, as in a nested message
    // loop, leaves the outer one marked as firing.
    DebuggerTimer* outer = firing_timer_;
    firing_timer_ = timer;
    callback(data);
    firing_timer_ = outer;
    // Compares addresses without touching the timer, which may already be gone. The slot is
    // emptied only if it holds this very timer.
    if (stopped_while_firing_.get() == timer) stopped_while_firing_.reset();
    return;
  }
}

void ScriptDebuggerHost::ConsoleTimerStarted(const RefString& label) {
  const base::TraceCategory* category = base::GetCategoryEnabled(kConsoleTimeCategory);
  // Tested before the label is converted, so a console timer costs little while nobody records.
  if ((category->flags() & kConsoleTimingFlags) == 0) return;
  const std::string name = RefStringToUtf8(label);
  // Start and end events both use the host's address as id and the label as name, so that a trace
  // reader can match them. The copy flag is needed because the name is a local string that dies on
  // return.
  AddTraceEventWithId(
      'S', category, name.c_str(), this,
      base::kTraceFlagCopy | base::kTraceFlagHasId | base::kTraceFlagProcessScopedId);
}

void ScriptDebuggerHost::ConsoleTimerEnded(const RefString& label) {
  const base::TraceCategory* category = base::GetCategoryEnabled(kConsoleTimeCategory);
  if ((category->flags() & kConsoleTimingFlags) == 0) return;
  const std::string name = RefStringToUtf8(label);
  AddTraceEventWithId(
      'F', category, name.c_str(), this,
      base::kTraceFlagCopy | base::kTraceFlagHasId | base::kTraceFlagProcessScopedId);
}

void ScriptDebuggerHost::EmitConsoleStamp(const RefString& label) {
  const base::TraceCategory* category = base::GetCategoryEnabled(kTimelineCategory);
  // Time stamps go to the timeline category, not the console one, so either can be recorded
  // without the other.
  if (!category->IsEnabled()) return;
  EmitTimeStampEvent(category, RefStringToUtf8(label));
}

std::unique_ptr<ScriptDebugger> ScriptDebuggerHost::Connect(int32_t context_group_id,
                                                            ScriptDebuggerChannel* channel,
                                                            const RefString& state) {
  // The session gets the inspector and the channel as plain pointers, so both must stay alive as
  // long as the caller keeps the session.
  return std::make_unique<EngineScriptSession>(debugger_.get(), context_group_id, channel, state);
}

}  // namespace engine
