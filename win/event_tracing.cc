/*
 * Connects event providers with an in-process controller and a list of written events.
 * Registrations, sessions and events live in one process-wide state under one mutex. Registering
 * and enabling can happen in either order: whichever comes second finds the other and triggers the
 * enable callback. Callbacks run from copies made under the lock, after it is released, so they
 * may call back into these functions.
 */
#include "win/event_tracing.h"

#include <map>
#include <mutex>
#include <optional>
#include <utility>

namespace win {

namespace {

struct Registration {
  GUID provider;
  PENABLECALLBACK callback;
  void* context;
};

// One provider's enabled state; a provider is enabled exactly while it has an entry in
// Tracing::sessions.
struct Session {
  GUID provider;
  std::uint8_t level;
  std::uint64_t match_any;
  std::uint64_t match_all;
};

struct Tracing {
  std::mutex mutex;
  std::map<REGHANDLE, Registration> registrations;
  std::vector<Session> sessions;
  std::vector<WrittenTraceEvent> written;
  // Counts up and is not reused after EventUnregister, so a stale handle does not reach a newer
  // registration. No registration gets 0.
  REGHANDLE next_handle = 1;
};

Tracing& State() {
  static auto* tracing = new Tracing();  // never destroyed: any thread may use it
  return *tracing;
}

// The pointer leads into the sessions vector, so it is valid only while the caller holds the
// mutex.
const Session* FindSession(const Tracing& tracing, const GUID& provider) {
  for (const Session& session : tracing.sessions) {
    if (IsEqualGUID(session.provider, provider)) return &session;
  }
  return nullptr;
}

// The callbacks of one provider's registrations, to run after the lock is released.
std::vector<Registration> RegistrationsOf(const Tracing& tracing, const GUID& provider) {
  std::vector<Registration> found;
  for (const auto& [handle, registration] : tracing.registrations) {
    if (IsEqualGUID(registration.provider, provider)) found.push_back(registration);
  }
  return found;
}

}  // namespace

DWORD EventRegister(const GUID* provider, PENABLECALLBACK callback, void* context,
                    REGHANDLE* handle) {
  if (provider == nullptr || handle == nullptr) return kErrorInvalidParameter;
  Tracing& tracing = State();
  // A copy, because the session it comes from may be replaced or erased once the lock is gone.
  std::optional<Session> enabled;
  {
    std::lock_guard<std::mutex> hold(tracing.mutex);
    *handle = tracing.next_handle++;
    tracing.registrations[*handle] = {*provider, callback, context};
    // Storing the registration and looking for a session under one lock means a concurrent
    // EnableTraceProvider cannot slip between them and leave the callback without its notice.
    if (const Session* session = FindSession(tracing, *provider)) enabled = *session;
  }
  if (enabled && callback != nullptr) {
    callback(provider, kEventControlCodeEnableProvider, enabled->level, enabled->match_any,
             enabled->match_all, nullptr, context);
  }
  return 0;
}

DWORD EventWrite(REGHANDLE handle, const EVENT_DESCRIPTOR* descriptor, std::uint32_t count,
                 const EVENT_DATA_DESCRIPTOR* data) {
  Tracing& tracing = State();
  std::lock_guard<std::mutex> hold(tracing.mutex);
  auto at = tracing.registrations.find(handle);
  // The handle is checked first, so an unknown handle with a null descriptor gives
  // kErrorInvalidHandle.
  if (at == tracing.registrations.end()) return kErrorInvalidHandle;
  if (descriptor == nullptr || (count > 0 && data == nullptr)) return kErrorInvalidParameter;
  // Only the presence of a session counts. Its level and keywords are passed to callbacks but do
  // not filter events here, so a provider that wants filtering does it before writing.
  if (FindSession(tracing, at->second.provider) == nullptr) return 0;  // nobody listens
  WrittenTraceEvent event = {at->second.provider, *descriptor, {}};
  for (std::uint32_t i = 0; i < count; ++i) {
    const auto* bytes =
        reinterpret_cast<const std::uint8_t*>(static_cast<std::uintptr_t>(data[i].Ptr));
    // Copies the field's bytes, so the caller may reuse its buffers as soon as the call returns.
    event.fields.emplace_back(bytes, bytes + data[i].Size);
  }
  tracing.written.push_back(std::move(event));
  return 0;
}

DWORD EventUnregister(REGHANDLE handle) {
  Tracing& tracing = State();
  std::lock_guard<std::mutex> hold(tracing.mutex);
  return tracing.registrations.erase(handle) == 1 ? 0 : kErrorInvalidHandle;
}

void EnableTraceProvider(const GUID& provider, std::uint8_t level, std::uint64_t match_any,
                         std::uint64_t match_all) {
  Tracing& tracing = State();
  std::vector<Registration> callbacks;
  {
    std::lock_guard<std::mutex> hold(tracing.mutex);
    // Dropping the old entry first keeps at most one session per provider: enabling with level 5
    // and then level 3 leaves only level 3, and the callbacks run both times.
    std::erase_if(tracing.sessions,
                  [&](const Session& session) { return IsEqualGUID(session.provider, provider); });
    tracing.sessions.push_back({provider, level, match_any, match_all});
    callbacks = RegistrationsOf(tracing, provider);
  }
  for (const Registration& registration : callbacks) {
    if (registration.callback == nullptr) continue;
    registration.callback(&provider, kEventControlCodeEnableProvider, level, match_any, match_all,
                          nullptr, registration.context);
  }
}

void DisableTraceProvider(const GUID& provider) {
  Tracing& tracing = State();
  std::vector<Registration> callbacks;
  {
    std::lock_guard<std::mutex> hold(tracing.mutex);
    // Disabling a provider that has no session removes nothing, but its callbacks still get the
    // disable code.
    std::erase_if(tracing.sessions,
                  [&](const Session& session) { return IsEqualGUID(session.provider, provider); });
    callbacks = RegistrationsOf(tracing, provider);
  }
  for (const Registration& registration : callbacks) {
    if (registration.callback == nullptr) continue;
    registration.callback(&provider, kEventControlCodeDisableProvider, 0, 0, 0, nullptr,
                          registration.context);
  }
}

std::vector<WrittenTraceEvent> TakeWrittenTraceEvents() {
  Tracing& tracing = State();
  std::lock_guard<std::mutex> hold(tracing.mutex);
  // Returns the events and empties the list in one step under the lock, so each event is handed
  // out once.
  return std::exchange(tracing.written, {});
}

}  // namespace win
