// What the document viewer tests use as the page that shows the viewer: it keeps the script
// calls, reloads and save requests it gets and has a real zoom controller. Calls into the page's
// script are kept as (function, arguments) and may wake a waiting test.

#ifndef APP_API_PLUGINS_TEST_RECORDING_PAGE_CONTENTS_H_
#define APP_API_PLUGINS_TEST_RECORDING_PAGE_CONTENTS_H_

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/values/value_list.h"
#include "runtime_base/page/internal_page_contents.h"
#include "runtime_base/page/page_zoom_controller.h"

namespace app {

class RecordingPageContents final : public runtime_base::InternalPageContents {
 public:
  struct ScriptCall {
    std::string function;
    std::unique_ptr<base::ValueList> arguments;
  };
  struct SaveRequest {
    std::string url;
    runtime_base::PageReferrer referrer;
  };

  RecordingPageContents() : zoom(this) {}
  ~RecordingPageContents() override {
    for (auto* observer : observers) observer->OnContentsDestroyed();
  }

  void AddObserver(runtime_base::InternalPageContentsObserver* observer) override {
    observers.push_back(observer);
  }
  void RemoveObserver(runtime_base::InternalPageContentsObserver* observer) override {
    std::erase(observers, observer);
  }
  runtime_base::PageZoomController* GetZoomController() override { return &zoom; }
  void ReloadFocusedFrame(bool bypass_cache) override { reloads.push_back(bypass_cache); }
  void SaveFrameContent(const runtime_base::ParsedUrl& url,
                        const runtime_base::PageReferrer& referrer) override {
    saves.push_back({url.text(), referrer});
  }
  void CallScriptFunction(const std::string& name, const base::ValueList& arguments) override {
    calls.push_back({name, arguments.Clone()});
    if (on_call) on_call();
  }

  void CreateFrame(const runtime_base::InternalPageFrame& frame) {
    // A copy: an observer may leave during the notice.
    std::vector<runtime_base::InternalPageContentsObserver*> current = observers;
    for (auto* observer : current) observer->OnFrameCreated(frame);
  }

  runtime_base::PageZoomController zoom;
  std::vector<runtime_base::InternalPageContentsObserver*> observers;
  std::vector<bool> reloads;
  std::vector<SaveRequest> saves;
  std::vector<ScriptCall> calls;
  std::function<void()> on_call;
};

}  // namespace app

#endif  // APP_API_PLUGINS_TEST_RECORDING_PAGE_CONTENTS_H_
