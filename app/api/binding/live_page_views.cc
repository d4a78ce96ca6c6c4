/*
 * Keeps one function-local set for the process and takes a view out before deleting it.
 */
#include "app/api/binding/live_page_views.h"

namespace app {

LivePageViewSet& LivePageViewSet::Get() {
  static LivePageViewSet set;
  return set;
}

void DestroyLivePageView(ScriptExposedObject* view) {
  if (view == nullptr) return;
  // Erased first, so code run by the view's destructor already finds it absent.
  LivePageViewSet::Get().Erase(view);
  delete view;
}

}  // namespace app
