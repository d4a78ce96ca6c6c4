// The capture-source module: the screens and windows that could be captured, each with its name,
// an id text and a preview image. Loaded by name, `process._linkedBinding('capture_sources')`:
//
//   const { captureSources } = process._linkedBinding('capture_sources');
//   captureSources._emitNativeEvent = function (name, event, sources) { ... };
//   captureSources.listSources(/*windows=*/true, /*screens=*/true, {width: 150, height: 150});
//   // one 'sourceslisted' event: [{name, id, preview}, ...] in the list's order
//
// Each listSources call replaces the listing before it (one still running is dropped without an
// event) and ends after its first pass. The booleans must be booleans and the size an object with
// numeric width and height (a negative one counts as 0), else an argument error is thrown and
// the current listing is left alone. On the headless desktop the sources are its monitors and
// its visible titled windows. Script thread only; the listing captures on a pool sequence.

#ifndef APP_API_MODULES_CAPTURE_SOURCE_LISTER_OBJECT_H_
#define APP_API_MODULES_CAPTURE_SOURCE_LISTER_OBJECT_H_

#include <memory>

#include <v8-context.h>
#include <v8-local-handle.h>
#include <v8-object.h>
#include <v8-value.h>

#include "app/api/binding/script_exposed_object.h"
#include "app/api/modules/capture_source_list.h"
#include "base/tasks/task_runner.h"

namespace app {

class ArgumentCursor;

inline constexpr char kCaptureSourceModuleName[] = "capture_sources";

class CaptureSourceListerObject final : public ScriptExposedObject,
                                        public CaptureSourceListObserver {
 public:
  static const ScriptClassTag kScriptClass;

  CaptureSourceListerObject();
  ~CaptureSourceListerObject() override;

  void ListSources(bool windows, bool screens, ArgumentCursor* cursor);

  // Where listings capture; by default a sequence of the process's pool. Tests give their own
  // (null goes back to the default).
  static void SetCaptureRunnerForTesting(base::RefPtr<base::TaskRunner> runner);

  void SourceAdded(int32_t) override {}
  void SourceRemoved(int32_t) override {}
  void SourceMoved(int32_t, int32_t) override {}
  void SourceRenamed(int32_t) override {}
  void ThumbnailChanged(int32_t) override {}
  bool RefreshDone() override;

 private:
  std::unique_ptr<CaptureSourceList> list_;
};

void RegisterCaptureSourceModule();
void InstallCaptureSourceModule(v8::Local<v8::Object> exports, v8::Local<v8::Value> module,
                                v8::Local<v8::Context> context);

}  // namespace app

#endif  // APP_API_MODULES_CAPTURE_SOURCE_LISTER_OBJECT_H_
