// LivePageViewSet: the process-wide set of page-view objects that are alive, so that code holding
// only a pointer can ask whether the view still exists before it touches it.
//
//   app::LivePageViewSet::Get().Insert(view);        // when the view is made
//   if (app::LivePageViewSet::Get().Contains(view)) ...
//   app::DestroyLivePageView(view);                  // leaves the set, then is deleted
//
// The set holds the views' ScriptExposedObject parts and owns none of them. It is made on first
// use and destroyed at exit. Main thread only: page views live and die there.

#ifndef APP_API_BINDING_LIVE_PAGE_VIEWS_H_
#define APP_API_BINDING_LIVE_PAGE_VIEWS_H_

#include <stddef.h>

#include <unordered_set>

#include "app/api/binding/script_exposed_object.h"

namespace app {

class LivePageViewSet {
 public:
  static LivePageViewSet& Get();

  LivePageViewSet(const LivePageViewSet&) = delete;
  LivePageViewSet& operator=(const LivePageViewSet&) = delete;

  // Adds `view`; a view already in the set stays once.
  void Insert(ScriptExposedObject* view) { views_.insert(view); }
  // Removes `view`, answering how many were removed: 1, or 0 when it was not in the set.
  size_t Erase(ScriptExposedObject* view) { return views_.erase(view); }
  bool Contains(ScriptExposedObject* view) const { return views_.count(view) != 0; }
  size_t size() const { return views_.size(); }
  const std::unordered_set<ScriptExposedObject*>& views() const { return views_; }

 private:
  LivePageViewSet() = default;

  std::unordered_set<ScriptExposedObject*> views_;
};

// Erases `view` from the set, then deletes it. Null does nothing.
void DestroyLivePageView(ScriptExposedObject* view);

}  // namespace app

#endif  // APP_API_BINDING_LIVE_PAGE_VIEWS_H_
