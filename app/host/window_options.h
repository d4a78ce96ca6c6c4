// Top-level window creation options: the option names a script's options object uses, and
// ApplyWindowOptions, which applies the options that are not creation flags to a new window.
//
//   app::ScriptDictionary options(isolate, object);   // {x: 10, y: 20, title: "Notes", ...}
//   auto window = std::make_unique<PlatformWindow>(page_host, options, parent);  // reads the flags
//   app::ApplyWindowOptions(window.get(), options);   // position, limits, flags, colour, title
//
// An option counts only when the object has it and its value is of the option's kind (integer,
// boolean, number, string); anything else is the same as an absent option, and nothing is
// reported. ApplyWindowOptions runs once, right after the window is built, on the main thread,
// inside the options object's context.

#ifndef APP_HOST_WINDOW_OPTIONS_H_
#define APP_HOST_WINDOW_OPTIONS_H_

#include "app/api/binding/script_dictionary.h"

namespace app {

class WindowBase;

namespace window_options {

// Creation flags, read by the window's constructor.
inline constexpr char kFrame[] = "decor";                           // boolean, true: system frame
inline constexpr char kTranslucent[] = "translucent";               // boolean, false
inline constexpr char kAllowOversize[] = "allowSizeBeyondScreens";  // boolean, false
inline constexpr char kBlocksParent[] = "block";  // boolean, false; with a parent only

// Options applied by ApplyWindowOptions, in the order it applies them.
inline constexpr char kX[] = "x";                                  // integer
inline constexpr char kY[] = "y";                                  // integer
inline constexpr char kCentre[] = "centre";                        // boolean, false
inline constexpr char kMinimumWidth[] = "minWidth";                // integer, 0
inline constexpr char kMinimumHeight[] = "minHeight";              // integer, 0
inline constexpr char kMaximumWidth[] = "maxWidth";                // integer, unbounded
inline constexpr char kMaximumHeight[] = "maxHeight";              // integer, unbounded
inline constexpr char kLimitsAreContentSize[] = "sizeOfContents";  // boolean, false
inline constexpr char kClosable[] = "canClose";                    // boolean
inline constexpr char kMovable[] = "canMove";                      // boolean
inline constexpr char kShadow[] = "useShadow";                     // boolean
inline constexpr char kOpacity[] = "opacity";                      // number
inline constexpr char kKeepInFront[] = "keepInFront";              // boolean, false
inline constexpr char kFillScreen[] = "fillScreen";                // boolean, false
inline constexpr char kCanFillDisplay[] = "canFillDisplay";        // boolean, true
inline constexpr char kTaskbarless[] = "taskbarless";              // boolean
inline constexpr char kLockedFullScreen[] = "booth";               // boolean, false
inline constexpr char kBackgroundShade[] = "backgroundShade";      // string (a colour text)
inline constexpr char kTitle[] = "title";                          // string, the application's name
inline constexpr char kShow[] = "show";                            // boolean, true

// Options the window's constructor reads that ApplyWindowOptions also honours when its own key of
// the same meaning is absent (kTitle, kLimitsAreContentSize) or false (kFillScreen).
inline constexpr char kCaption[] = "caption";                      // string: the title
inline constexpr char kStartFullScreen[] = "startFullScreen";      // boolean: enter full screen
inline constexpr char kSizeIsContentSize[] = "sizeIsContentSize";  // boolean: content limits

// The level a window kept in front is raised to, and the background of an opaque window that
// names no colour.
inline constexpr char kKeepInFrontLevel[] = "overlaid";
inline constexpr char kDefaultBackground[] = "#FFFF";

}  // namespace window_options

// Reads the options above, from kX to kShow, and applies each through the window's interface.
// When no size limit is given, the window's content limits are handed back to it unchanged.
void ApplyWindowOptions(WindowBase* window, const ScriptDictionary& options);

}  // namespace app

#endif  // APP_HOST_WINDOW_OPTIONS_H_
