// The page-value set module: sets of dictionaries that every new page process of a window or
// subview page receives when it starts. Loaded by name:
//
//   const { createPageValueSet } = process._linkedBinding('page_value_set');
//   const values = createPageValueSet();
//   const id = values.add({ theme: 'dark' });     // 1, then 2, ...; never reused
//   values.remove(id);
//
// Each set keeps its dictionaries under ids of its own; when the main process starts a page
// process whose page's view is a window (mode 1) or a subview (mode 4), every live set sends it
// its whole list as one PreferenceListMessage (0x2b0038, control route), which the page side
// keeps (PreferenceListReceiver). A process that started before an entry was added does not get
// it later; removing never sends. A value that is no dictionary, or an id that is no integer,
// throws the argument error and changes nothing. Main thread only; a set lives while its wrapper
// does and stops listening when it goes.

#ifndef APP_API_MODULES_PAGE_VALUE_SET_OBJECT_H_
#define APP_API_MODULES_PAGE_VALUE_SET_OBJECT_H_

#include <stdint.h>

#include <map>
#include <memory>
#include <set>

#include <v8-context.h>
#include <v8-local-handle.h>
#include <v8-object.h>
#include <v8-value.h>

#include "app/api/binding/script_exposed_object.h"
#include "app/host/page_process_notices.h"
#include "base/callback/callback.h"
#include "base/values/value.h"
#include "base/values/value_dictionary.h"
#include "base/values/value_list.h"

namespace app {

inline constexpr char kPageValueSetModuleName[] = "page_value_set";

// Watches page-process creation and sends its list to each process the predicate accepts.
class PageValueBroadcaster final : public PageProcessCreatedObserver {
 public:
  // Answers whether the page process with this child id, started for this page (null when none
  // is known), is to get the list.
  using TargetPredicate = base::Callback<bool(int32_t, runtime_base::HostedPage*)>;

  explicit PageValueBroadcaster(TargetPredicate is_target);
  PageValueBroadcaster(const PageValueBroadcaster&) = delete;
  PageValueBroadcaster& operator=(const PageValueBroadcaster&) = delete;
  ~PageValueBroadcaster() override;

  // A copy of `value` under the next id, which it returns.
  int32_t AddEntry(const base::Value& value);
  // Drops the entry with `id` when there is one.
  void RemoveEntry(int32_t id);

  void OnPageProcessCreated(int32_t child_id, runtime_base::HostedPage* page,
                            runtime_base::HostMessageSender* process) override;

  size_t entry_count() const { return entries_.size(); }

 private:
  TargetPredicate is_target_;
  int32_t last_id_ = 0;
  std::map<int32_t, std::unique_ptr<base::Value>> entries_;
  bool dirty_ = true;
  base::ValueList cached_list_;
  // The page processes (child ids) sent the list already.
  std::set<int32_t> served_;
};

class PageValueSetObject final : public ScriptExposedObject {
 public:
  static const ScriptClassTag kScriptClass;

  explicit PageValueSetObject(PageValueBroadcaster::TargetPredicate is_target);

  int32_t Add(v8::Isolate* isolate, const base::ValueDictionary& value);
  void Remove(v8::Isolate* isolate, int32_t id);

  PageValueBroadcaster* broadcaster() { return &broadcaster_; }

 private:
  PageValueBroadcaster broadcaster_;
};

// True when the view made for `page` (PageViewObject::RecordedViewMode), or else the live page
// view of the page process `child_id`, is a window or subview view (IsPageValueTargetMode); false
// when neither is known.
bool IsPageValueTarget(v8::Isolate* isolate, int32_t child_id, runtime_base::HostedPage* page);
bool IsPageValueTargetMode(int32_t mode);

void RegisterPageValueSetModule();
void InstallPageValueSetModule(v8::Local<v8::Object> exports, v8::Local<v8::Value> module,
                               v8::Local<v8::Context> context);

}  // namespace app

#endif  // APP_API_MODULES_PAGE_VALUE_SET_OBJECT_H_
