// Output targets: what a page can be sent to, which here are the printers of the headless
// desktop (win/services/printers.h).
//
//   for (const app::OutputTarget& target : app::ListOutputTargets()) ...;   // the primary first
//   std::u16string printer;
//   if (!app::ResolveOutputTarget(u"", &printer)) ...no printer at all
//
// A target is listed under the printer's name; the desktop's default printer is the primary
// target. Its details give the printer's dots per inch, paper size in points ("595x842") and
// whether it prints in colour ("true" / "false"). Any thread; no state of its own.

#ifndef APP_API_PRINTING_OUTPUT_TARGETS_H_
#define APP_API_PRINTING_OUTPUT_TARGETS_H_

#include <stdint.h>

#include <map>
#include <string>
#include <vector>

namespace app {

struct OutputTarget {
  std::string name;
  std::string display_text;
  // 0: ready.
  uint32_t status = 0;
  bool is_primary = false;
  // Further facts about the target, as texts.
  std::map<std::string, std::string> details;
};

// The keys of an OutputTarget's details.
inline constexpr char kOutputDpiDetail[] = "dpi";
inline constexpr char kOutputPaperDetail[] = "paper";
inline constexpr char kOutputColorDetail[] = "color";

// The targets, the primary one first.
std::vector<OutputTarget> ListOutputTargets();

// The printer an output named `target` goes to: the primary target's for an empty name, else the
// target of that name (compared exactly). False when there is no such target.
bool ResolveOutputTarget(const std::u16string& target, std::u16string* printer);

}  // namespace app

#endif  // APP_API_PRINTING_OUTPUT_TARGETS_H_
