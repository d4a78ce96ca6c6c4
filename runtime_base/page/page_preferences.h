// PagePreferences: the record a page is rendered with, and the process-wide display parameters
// that every window copies into the record of the page it shows.
//
//   runtime_base::ApplyDisplayParameters(contents->GetPreferences());
//   contents->GetPreferences()->transparent_background = translucent;
//
// The display parameters are worked out once per process, on first use, from the desktop's
// defaults; any thread may read them. A record belongs to its page contents and is touched on
// the main thread.

#ifndef RUNTIME_BASE_PAGE_PAGE_PREFERENCES_H_
#define RUNTIME_BASE_PAGE_PAGE_PREFERENCES_H_

#include <stdint.h>

#include <string>

namespace runtime_base {

// The desktop's look that pages follow. Colours are ARGB.
struct DisplayParameters {
  int32_t caret_blink_interval_ms = 0;
  uint32_t focus_ring_color = 0;
  uint32_t active_selection_background = 0;
  uint32_t active_selection_foreground = 0;
  uint32_t inactive_selection_background = 0;
  uint32_t inactive_selection_foreground = 0;
  friend bool operator==(const DisplayParameters&, const DisplayParameters&) = default;
};

struct PagePreferences {
  DisplayParameters display;
  // The page is composed over what lies behind its window instead of an opaque background.
  bool transparent_background = false;
  // The application's own text for the page (UTF-8), pushed to the page when it changes.
  std::string text;
};

// The process's display parameters, computed on the first call.
const DisplayParameters& GetDisplayParameters();

// Copies the process's display parameters into `preferences`.
void ApplyDisplayParameters(PagePreferences* preferences);

}  // namespace runtime_base

#endif  // RUNTIME_BASE_PAGE_PAGE_PREFERENCES_H_
