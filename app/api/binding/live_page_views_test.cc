/*
 * Drives the process-wide set with views that count their own destructor runs, so that leaving the
 * set and being deleted can be checked apart.
 */
#include "app/api/binding/live_page_views.h"

#include <gtest/gtest.h>

namespace app {
namespace {

class CountedView : public ScriptExposedObject {
 public:
  static const ScriptClassTag kScriptClass;
  explicit CountedView(int* deletions)
      : ScriptExposedObject(&kScriptClass), deletions_(deletions) {}
  ~CountedView() override { ++*deletions_; }

 private:
  int* deletions_;
};
const ScriptClassTag CountedView::kScriptClass = {"CountedView", nullptr};

TEST(LivePageViewSetTest, ViewsLeaveTheSetBeforeTheyAreDeleted) {
  LivePageViewSet& views = LivePageViewSet::Get();
  // The set is shared by the whole process, so sizes are compared with this starting count, not
  // with zero.
  const size_t before = views.size();
  int deletions = 0;
  auto* first = new CountedView(&deletions);
  auto* second = new CountedView(&deletions);
  views.Insert(first);
  views.Insert(first);
  views.Insert(second);
  // Three inserts of two pointers add two entries.
  EXPECT_EQ(views.size(), before + 2);
  EXPECT_TRUE(views.Contains(first));

  DestroyLivePageView(first);
  EXPECT_EQ(deletions, 1);
  EXPECT_FALSE(views.Contains(first));
  // Erase drops the pointer but leaves `second` alive, which the delete below relies on.
  EXPECT_EQ(views.Erase(second), 1u);
  EXPECT_EQ(views.Erase(second), 0u);
  // A view that was never in the set is still deleted.
  DestroyLivePageView(second);
  DestroyLivePageView(nullptr);
  EXPECT_EQ(deletions, 2);
  EXPECT_EQ(views.size(), before);
}

}  // namespace
}  // namespace app
