// The per-type parts of the application main routine (runtime_base/process/application_main.h).

#ifndef RUNTIME_BASE_PROCESS_INTERNAL_PROCESS_RUNNERS_H_
#define RUNTIME_BASE_PROCESS_INTERNAL_PROCESS_RUNNERS_H_

#include <string>

#include "base/text/string_span.h"
#include "runtime_base/process/application_main.h"

namespace runtime_base::internal {

// Notes a hook of the routine in the log: "<what> <name>" with an optional detail.
void NoteHook(const char* what, const char* name, const std::string& detail = std::string());

// The main process: its client, its host and the main loop.
int RunMainProcess(MainDelegateInterface* delegate, const ApplicationMainParams& params);

// A page or auxiliary process: its channel, its client and its loop.
int RunChildProcess(MainDelegateInterface* delegate, const std::string& type);

}  // namespace runtime_base::internal

#endif  // RUNTIME_BASE_PROCESS_INTERNAL_PROCESS_RUNNERS_H_
