// PageLoadTimingRecorder: measures how long a page view's loads take, from the start of loading
// to the load's end and to the page's second load milestone, in two timing histograms
// (milliseconds from 1 to one hour, 50 buckets).
//
//   app::PageLoadTimingRecorder::AttachTo(contents);   // once per view; later calls find it
//   ...the contents report DidStartLoading, DidCommitNavigation, DidFinishLoad, DidFailLoad
//
// Timing starts when loading starts and nothing is being timed; the first load that commits and
// finishes without an error page records the time and stops it, so each start records once. A
// failed load records nothing and keeps the start, so the next successful load measures from the
// first start. The second milestone records every time it is reported while timing runs. The
// recorder is one of the contents' attachments, made with nothing timed; it stops observing
// when the contents go and is deleted with them. Main thread only.

#ifndef APP_API_PAGE_PAGE_LOAD_TIMING_RECORDER_H_
#define APP_API_PAGE_PAGE_LOAD_TIMING_RECORDER_H_

#include <stdint.h>

#include "base/time/time_values.h"
#include "runtime_base/page/hosted_page_contents.h"

namespace app {

class PageLoadTimingRecorder final : public runtime_base::PageAttachment,
                                     public runtime_base::PageLoadObserver {
 public:
  static constexpr char kLoadFinishedHistogram[] =
      "PageViews.LoadTiming.NavigationStartToFinishOfTheFirstSuccessfulLoad";
  static constexpr char kSecondMilestoneHistogram[] =
      "PageViews.LoadTiming.NavigationStartToSecondMilestoneOfTheFirstGoodLoad";

  struct Navigation {
    bool committed = false;
    bool is_error_page = false;
  };

  // The recorder of `contents`, made and attached on the first call.
  static PageLoadTimingRecorder* AttachTo(runtime_base::HostedPageContents* contents);

  // The sample for a time taken: whole milliseconds, or -1 when the span saturated.
  static int32_t ElapsedSample(base::WallTime start, base::WallTime now);

  // A recorder observing `contents` until they go; with null contents one that hears only what
  // its owner tells it.
  explicit PageLoadTimingRecorder(runtime_base::HostedPageContents* contents);
  ~PageLoadTimingRecorder() override;

  // A finished navigation: records the load time when timing runs and it committed without an
  // error page, then stops timing.
  void OnNavigationFinished(const Navigation& navigation);
  // A reported navigation: one that committed without an error page clears the pending flag.
  // Answers whether it is an error page.
  bool OnNavigationReported(const Navigation& navigation);
  // The page's second load milestone: records the time so far while timing runs.
  void OnSecondMilestone();

  bool pending() const { return pending_; }
  base::WallTime start_time() const { return start_time_; }
  void set_start_time_for_testing(base::WallTime start) { start_time_ = start; }

  // runtime_base::PageLoadObserver: a start begins timing when none runs; a commit is a reported
  // navigation; a finished load a finished one; a failed load one that did not commit.
  void OnContentsDestroyed() override;
  void DidStartLoading(const runtime_base::ParsedUrl& url) override;
  void DidCommitNavigation(const runtime_base::ParsedUrl& url) override;
  void DidFinishLoad(const runtime_base::ParsedUrl& url) override;
  void DidFailLoad(const runtime_base::ParsedUrl& url, int net_error) override;

 private:
  void Record(const char* histogram);

  runtime_base::HostedPageContents* contents_;
  bool pending_ = false;
  // The null time: nothing is being timed.
  base::WallTime start_time_;
};

}  // namespace app

#endif  // APP_API_PAGE_PAGE_LOAD_TIMING_RECORDER_H_
