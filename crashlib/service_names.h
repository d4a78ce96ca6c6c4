// The names by which the processes of an application find their crash-report service: the
// pipe the service listens on and the event it sets once it is ready, both made from a template
// with the application's name in place of "$1".
//
//   std::u16string pipe = base::ReplacePlaceholder(crashlib::kCrashServicePipeTemplate,
//                                                  application_name, nullptr);
//   std::u16string ready = base::ReplacePlaceholder(crashlib::kCrashServiceReadyEventTemplate,
//                                                   application_name, nullptr);
//
// The service builds both names, and every client builds the same ones from the same
// application name. On Linux the pipe is a Unix socket in the user's runtime directory
// (win/kernel/named_pipe_path.h) and the event a named event of win/kernel/synch.h.

#ifndef CRASHLIB_SERVICE_NAMES_H_
#define CRASHLIB_SERVICE_NAMES_H_

#include <string_view>

namespace crashlib {

inline constexpr std::u16string_view kCrashServicePipeTemplate = u"\\\\.\\pipe\\$1-crash-service";
inline constexpr std::u16string_view kCrashServiceReadyEventTemplate = u"Local\\$1-crashsvc-ready";

// The pipe a service listens on when it is given no name.
inline constexpr std::u16string_view kDefaultCrashServicePipe = u"\\\\.\\pipe\\kiln-crash-reporter";

static_assert(kCrashServicePipeTemplate.size() == 25);
static_assert(kCrashServiceReadyEventTemplate.size() == 23);
static_assert(kDefaultCrashServicePipe.size() == 28);

}  // namespace crashlib

#endif  // CRASHLIB_SERVICE_NAMES_H_
