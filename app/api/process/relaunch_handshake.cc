/*
 * Carries out the relaunch agent's steps: find the parent, announce readiness, wait for the
 * parent's end, start the target. OpenParentProcess must come before the wait, since the process
 * it returns is what WaitForRelaunchParent waits on.
 */
#include "app/api/process/relaunch_handshake.h"

#include <unistd.h>

#include "base/os/owned_os_handle.h"
#include "base/process/child_process_start.h"
#include "base/process/command_line.h"
#include "base/process/logging.h"
#include "base/text/format_string.h"
#include "win/kernel/handles.h"
#include "win/kernel/synch.h"

namespace app {

namespace {

// The characters that make the splitter cut an argument apart or change it.
constexpr char16_t kQuotableCharacters[] = u" \t\"";
// Space, tab and double quote make 3; the subtracted unit is the literal's terminator.
static_assert(sizeof(kQuotableCharacters) / sizeof(char16_t) - 1 == 3);

constexpr char16_t kRelaunchEventFormat[] = u"Local\\%ls-%d";
constexpr char16_t kRelaunchEventText[] = u"kiln-relaunch-ready";

}  // namespace

base::Process OpenParentProcess(int32_t expected_id) {
  const int32_t parent_id = static_cast<int32_t>(getppid());
  if (expected_id != 0 && parent_id != expected_id) {
    KILN_LOG(base::kLogError) << "the relaunch requester " << expected_id << " has already ended";
    return base::Process();
  }
  base::Process parent = base::Process::Open(parent_id);
  // Note: the descriptor names the parent only when the parent is still ours after it was taken;
  // an ended parent hands its children to another process, whose id getppid gives from then on.
  if (!parent.IsValid() || static_cast<int32_t>(getppid()) != parent_id) {
    KILN_LOG(base::kLogError) << "the parent process " << parent_id << " has already ended";
    return base::Process();
  }
  return parent;
}

// Both sides must build the same text; id 42 gives "Local\kiln-relaunch-ready-42".
std::u16string MakeRelaunchEventName(int32_t process_id) {
  return base::FormatWideString(kRelaunchEventFormat, kRelaunchEventText, process_id);
}

void WaitForRelaunchParent(base::Process* parent) {
  const std::u16string name = MakeRelaunchEventName(static_cast<int32_t>(getpid()));
  base::OwnedOsHandle ready;
  ready.Set(win::CreateEventW(nullptr, /*manual_reset=*/1, /*initial_state=*/0, name.c_str()));
  // Signalled before the wait, since a requester that waits for readiness before ending would
  // otherwise block both sides. If the event could not be made, the wait still takes place.
  if (ready.IsValid()) win::SetEvent(ready.Get());
  if (parent->IsValid()) {
    win::WaitForSingleObject(static_cast<win::HANDLE>(parent->SystemHandle()), win::kInfinite);
  }
  ready.Close();
  parent->Close();
}

std::u16string QuoteCommandLineArgument(base::WideStringSpan argument) {
  // An empty argument would otherwise leave only blanks in the line and be lost when it is split.
  bool quotable = argument.empty();
  for (const char16_t unit : argument) {
    if (base::WideStringSpan(kQuotableCharacters).Find(unit) != base::WideStringSpan::kNone) {
      quotable = true;
      break;
    }
  }
  return quotable ? base::QuoteForCommandLineSplitter(argument) : argument.ToString();
}

std::u16string JoinCommandLineArguments(const std::vector<std::u16string>& arguments) {
  std::u16string line;
  for (size_t i = 0; i < arguments.size(); ++i) {
    // Separators go between arguments only, so an empty list gives an empty line.
    if (i > 0) line.push_back(u' ');
    line += QuoteCommandLineArgument(arguments[i]);
  }
  return line;
}

int StartRelaunchTarget(const std::vector<std::u16string>& arguments) {
  const std::u16string line = JoinCommandLineArguments(arguments);
  base::LaunchedProcess target = base::StartChildProcess(line, base::ProcessStartOptions());
  // Reports only the start: a target that starts and then fails still gives 0.
  return target.IsValid() ? 0 : 1;
}

}  // namespace app
