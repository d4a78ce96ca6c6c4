// The script engine's process-wide support: the engine platform (its worker threads and the
// per-instance task queues that run on each instance's runtime loop), the shared array-buffer
// allocator and the one-time engine initialisation.
//
//   runtime_base::StartEnginePlatform();          // start-up routine 1
//   runtime_base::InstallEngineEntropySource();   // start-up routine 2
//   runtime_base::InitializeEngineSupport(runtime_base::ScriptMode::kSloppy,
//                                         runtime_base::GcExposure::kHidden,
//                                         runtime_base::GetSharedArrayBufferAllocator());
//
// Everything here runs on the main thread before the first engine instance exists. The engine is
// initialised once per process; its teardown is registered on the current ExitCallbackStack when
// one exists (and runs when the program entry leaves its start mode), else it is left to the
// operating system at process exit. The platform and the allocator are owned by this layer and
// live until that teardown.

#ifndef RUNTIME_BASE_PROCESS_SCRIPT_ENGINE_SUPPORT_H_
#define RUNTIME_BASE_PROCESS_SCRIPT_ENGINE_SUPPORT_H_

namespace node {
class ArrayBufferAllocator;
class MultiIsolatePlatform;
}  // namespace node

namespace v8 {
class Isolate;
}  // namespace v8

namespace runtime_base {

// Whether every script runs as strict-mode code (value 1) or as the language's default (0).
enum class ScriptMode : int { kSloppy = 0, kStrict = 1 };

// Whether scripts see the engine's collector entry point (value 1) or not (0).
enum class GcExposure : int { kHidden = 0, kExposed = 1 };

// Start-up routine 1 of the script-runtime mode: creates the engine platform with its worker
// threads and makes it the engine's platform. Calling it again does nothing.
void StartEnginePlatform();

// Start-up routine 2 of the script-runtime mode: gives the engine the operating system's random
// bytes as its entropy source, so that its seeds never come from a weaker source. Must run before
// InitializeEngineSupport; calling it again does nothing.
void InstallEngineEntropySource();

// Records that the script engine has been initialised in this process; every path that
// initialises it (InitializeEngineSupport, the embedded runtime's start) calls it right after.
void NoteScriptEngineInitialized();

// Any thread: the calling thread's current engine instance, or null. Null as well before the
// engine was initialised: the engine's own lookup reads a thread slot that only its
// initialisation creates, so asked earlier it reads another library's slot.
v8::Isolate* CurrentScriptIsolateIfAny();

// Initialises the engine once per process with the two modes and the allocator that every engine
// instance of the process shares. Requires StartEnginePlatform. Engine flags set before this call
// (the engine-flags switch) are in force for the whole process. A second call does nothing.
void InitializeEngineSupport(ScriptMode script_mode, GcExposure gc_exposure,
                             node::ArrayBufferAllocator* allocator);

// For processes that host the document engine: exposes the engine's collector entry point to
// scripts under `name` alone (a name no application script uses, so the runtime's own `gc`, when
// exposed, is renamed too) and keeps the tracing of wrappers out of incremental marking. Must run
// before InitializeEngineSupport: afterwards it changes nothing and answers false (and false for
// a second, different name); true once the name is in force.
bool ExposeEngineCollectorPrivately(const char* name);

// The name ExposeEngineCollectorPrivately put in force, or null.
const char* PrivateEngineCollectorName();

// True once InitializeEngineSupport ran (and until the engine's teardown).
bool IsEngineSupportInitialized();

// The process-wide allocator of array-buffer memory, created on first use; never null.
node::ArrayBufferAllocator* GetSharedArrayBufferAllocator();

// The engine platform; null before StartEnginePlatform and after the teardown.
node::MultiIsolatePlatform* GetEnginePlatform();

}  // namespace runtime_base

#endif  // RUNTIME_BASE_PROCESS_SCRIPT_ENGINE_SUPPORT_H_
