// BlockerRequestSet: the script object through which an application keeps the system from
// sleeping. Each request names a kind and gets an id; while any request is held the set holds
// exactly one runtime_base::Blocker, of the strongest kind asked for (keeping the screen on beats
// keeping the system awake), and when the last request stops the blocker goes.
//
//   app::BlockerRequestSet::RegisterModule();            // at start-up
//   // in script:
//   const { sleepBlockerList: blockers } = process._linkedBinding('sleep_blockers');
//   const id = blockers.start('keep-screen-turned-on');   // 0 for the first request of the process
//   blockers.isRunning(id);                               // true
//   blockers.stop(id);                                    // true once, then false
//
// Kind names are compared exactly (case and length): kSystemKindName is kind 0, kScreenKindName
// kind 1; any other value, or none, throws the argument error and makes no request. Ids come from
// one counter of the process shared by every set, so they are not repeated. When the kind changes
// the new blocker is made before the old one goes, so the system is never left unblocked between
// them. Every installation of the module makes a new set (the runtime installs it once per script
// environment and answers the same exports afterwards); a set is deleted (with its blocker) when
// its script object is collected or when the application host deletes its objects at shutdown. Main
// thread only.

#ifndef APP_API_MODULES_BLOCKER_REQUEST_SET_H_
#define APP_API_MODULES_BLOCKER_REQUEST_SET_H_

#include <stdint.h>

#include <map>
#include <memory>
#include <utility>

#include <v8-context.h>
#include <v8-isolate.h>
#include <v8-local-handle.h>
#include <v8-object.h>
#include <v8-template.h>

#include "app/api/binding/argument_cursor.h"
#include "app/api/binding/registered_script_object.h"
#include "runtime_base/ui/sleep_blocker.h"

namespace app {

class BlockerRequestSet final : public RegisteredScriptObject<BlockerRequestSet> {
 public:
  static const ScriptClassTag kScriptClass;
  static constexpr char kModuleName[] = "sleep_blockers";
  static constexpr char kClassName[] = "SleepBlockerList";
  static constexpr char kExportName[] = "sleepBlockerList";
  static constexpr char kStartName[] = "start";
  static constexpr char kStopName[] = "stop";
  static constexpr char kIsActiveName[] = "isRunning";
  static constexpr char kSystemKindName[] = "keep-system-awake-only";
  static constexpr char kScreenKindName[] = "keep-screen-turned-on";
  static constexpr char kDescription[] = "Kiln app";

  // The kind a script value names; false for anything but one of the two names.
  static bool ParseBlockerKind(v8::Local<v8::Value> value, int32_t* kind);

  // A new set and its wrapper; {} when the engine could not make the wrapper.
  static std::pair<v8::Local<v8::Object>, BlockerRequestSet*> Create(v8::Isolate* isolate);
  static v8::Local<v8::FunctionTemplate> GetTemplate(v8::Isolate* isolate);

  static void RegisterModule();
  // The module's initializer: a new set under kExportName.
  static void InstallModule(v8::Local<v8::Object> exports, v8::Local<v8::Value> module,
                            v8::Local<v8::Context> context);

  ~BlockerRequestSet() override;

  // A new request of `kind`: its id.
  int32_t Start(int32_t kind);
  // Whether a request was removed.
  bool Stop(int32_t id);
  bool IsActive(int32_t id) const;

  // The held blocker, or null when no request is held.
  const runtime_base::Blocker* blocker() const { return blocker_.get(); }
  int32_t blocker_kind() const { return blocker_kind_; }

  // The members as scripts call them.
  int32_t StartFromScript(ArgumentCursor* cursor);

 private:
  BlockerRequestSet();

  void UpdateBlocker();

  std::unique_ptr<runtime_base::Blocker> blocker_;
  int32_t blocker_kind_ = 0;
  std::map<int32_t, int32_t> requests_;
};

}  // namespace app

#endif  // APP_API_MODULES_BLOCKER_REQUEST_SET_H_
