/*
 * Brings the script engine up once per process and takes it down again, with flags in one shared
 * state object making repeated calls return early. The platform must be started before
 * initialisation, and the entropy source and private collector name must also be set before it to
 * take effect. Initialisation then registers the teardown, which disposes the engine first and its
 * platform second. The state object has no lock; a separate atomic flag lets any thread ask for
 * its current isolate.
 */
#include "runtime_base/process/script_engine_support.h"

#include <errno.h>
#include <sys/random.h>

#include <node.h>
#include <v8.h>

#include <atomic>
#include <cstddef>
#include <memory>
#include <string>

#include "base/check/check.h"
#include "base/memory/exit_callback_stack.h"
#include "runtime_base/heap/process_memory_bound.h"
#include "runtime_base/process/bounded_array_buffer_allocator.h"

namespace runtime_base {

namespace {

// Worker threads of the engine platform: background compilation, the collector's parallel
// marking and the runtime's own thread-pool work submitted through the platform.
constexpr int kEngineWorkerThreads = 4;

struct EngineSupportState {
  std::unique_ptr<node::MultiIsolatePlatform> platform;
  std::unique_ptr<node::ArrayBufferAllocator> allocator;
  bool platform_started = false;
  bool entropy_installed = false;
  bool initialized = false;
  std::string private_collector_name;
};

// The state is never deleted, so an exit callback can still read it however late it runs.
EngineSupportState& State() {
  static EngineSupportState* state = new EngineSupportState;
  return *state;
}

// getrandom may deliver fewer bytes than asked, so the loop advances by what arrived: if 40 of 64
// come, the next call asks for 24 at buffer + 40. An interrupted call is retried; another error
// returns false with the buffer possibly part filled.
bool FillFromSystem(unsigned char* buffer, size_t length) {
  while (length > 0) {
    ssize_t got = getrandom(buffer, length, 0);
    if (got < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    buffer += got;
    length -= static_cast<size_t>(got);
  }
  return true;
}

// Disposes the engine and its platform; registered as an exit callback by the initialisation.
void TearDownEngineSupport(void*) {
  EngineSupportState& state = State();
  if (state.initialized) {
    v8::V8::Dispose();
    state.initialized = false;
  }
  if (state.platform_started) {
    v8::V8::DisposePlatform();
    // The platform object is freed only after DisposePlatform, when the engine no longer refers to
    // it.
    state.platform.reset();
    state.platform_started = false;
  }
}

}  // namespace

namespace {
std::atomic<bool> g_engine_initialized{false};
}  // namespace

void NoteScriptEngineInitialized() { g_engine_initialized.store(true, std::memory_order_release); }

v8::Isolate* CurrentScriptIsolateIfAny() {
  // Pairs with the release store in NoteScriptEngineInitialized: a thread that reads true also
  // sees what the initialising thread wrote before it.
  if (!g_engine_initialized.load(std::memory_order_acquire)) return nullptr;
  return v8::Isolate::TryGetCurrent();
}

void StartEnginePlatform() {
  EngineSupportState& state = State();
  if (state.platform_started) return;
  state.platform = node::MultiIsolatePlatform::Create(kEngineWorkerThreads);
  v8::V8::InitializePlatform(state.platform.get());
  state.platform_started = true;
}

void InstallEngineEntropySource() {
  EngineSupportState& state = State();
  if (state.entropy_installed) return;
  v8::V8::SetEntropySource(&FillFromSystem);
  state.entropy_installed = true;
}

void InitializeEngineSupport(ScriptMode script_mode, GcExposure gc_exposure,
                             node::ArrayBufferAllocator* allocator) {
  EngineSupportState& state = State();
  // A repeated call returns before its arguments are looked at, so different modes have no effect.
  // On the first call the allocator is only checked for null, neither stored nor passed on.
  if (state.initialized) return;
  KILN_CHECK(state.platform_started, "the engine platform must be started first");
  KILN_CHECK(allocator != nullptr, "engine support needs an array-buffer allocator");
  switch (script_mode) {
    case ScriptMode::kSloppy:
      break;
    case ScriptMode::kStrict:
      // Flags must be set before V8::Initialize below to hold for the whole process.
      v8::V8::SetFlagsFromString("--use-strict");
      break;
  }
  switch (gc_exposure) {
    case GcExposure::kHidden:
      break;
    case GcExposure::kExposed:
      v8::V8::SetFlagsFromString("--expose-gc");
      break;
  }
  KILN_CHECK(v8::V8::Initialize(), "the script engine failed to initialise");
  NoteScriptEngineInitialized();
  state.initialized = true;
  base::RegisterExitCallback(&TearDownEngineSupport, nullptr);
}

bool ExposeEngineCollectorPrivately(const char* name) {
  EngineSupportState& state = State();
  KILN_CHECK(name != nullptr && name[0] != '\0', "the collector entry point needs a name");
  // The first name wins: after "a", asking for "a" again answers true, even once the engine is
  // initialised, while "b" answers false.
  if (!state.private_collector_name.empty()) return state.private_collector_name == name;
  if (state.initialized) return false;
  std::string flags = std::string("--expose-gc-as=") + name;
  v8::V8::SetFlagsFromString(flags.c_str(), flags.size());
  v8::V8::SetFlagsFromString("--no-incremental-marking-wrappers");
  state.private_collector_name = name;
  return true;
}

const char* PrivateEngineCollectorName() {
  // The pointer stays valid because the name is set at most once, in a state object that is never
  // freed.
  const std::string& name = State().private_collector_name;
  return name.empty() ? nullptr : name.c_str();
}

bool IsEngineSupportInitialized() { return State().initialized; }

node::ArrayBufferAllocator* GetSharedArrayBufferAllocator() {
  EngineSupportState& state = State();
  // Only a process with a memory bound (a page process, child_process_runner.cc) counts its
  // buffers: the counting allocator hides the runtime's own, whose byte count
  // process.memoryUsage() reports and whose zero-fill switch spares buffers a write.
  if (!state.allocator) {
    // The first call settles the choice for good, so a memory bound must be in force before it to
    // get the counting allocator.
    state.allocator = ProcessMemoryBound() != 0 ? CreateBoundedArrayBufferAllocator()
                                                : node::ArrayBufferAllocator::Create();
  }
  return state.allocator.get();
}

node::MultiIsolatePlatform* GetEnginePlatform() { return State().platform.get(); }

}  // namespace runtime_base
