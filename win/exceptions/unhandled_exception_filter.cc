#include "win/exceptions/unhandled_exception_filter.h"

#include <errno.h>
#include <string.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <mutex>

namespace win {

namespace {

constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT, SIGTRAP};

// Room for the filter's own stack use (the crash-time symboliser keeps its buffers there) on the
// alternate stack of the installing thread.
constexpr size_t kAlternateStackSize = 256 * 1024;

std::atomic<TopLevelExceptionFilter> g_filter{nullptr};
struct sigaction g_previous_actions[NSIG];
std::once_flag g_install_once;

uint32_t ExceptionCodeForSignal(int signal_number) {
  switch (signal_number) {
    case SIGSEGV:
    case SIGBUS:
      return kExceptionAccessViolation;
    case SIGILL:
      return kExceptionIllegalInstruction;
    case SIGFPE:
      return kExceptionIntDivideByZero;
    case SIGTRAP:
      return kExceptionBreakpoint;
    default:
      return kExceptionFatalAppExit;
  }
}

int RunFilter(ExceptionPointers* pointers) {
  TopLevelExceptionFilter filter = g_filter.load(std::memory_order_acquire);
  return filter != nullptr ? filter(pointers) : kExceptionContinueSearch;
}

void OnFatalSignal(int signal_number, siginfo_t* info, void* raw_context) {
  int saved_errno = errno;
  ExceptionRecord record;
  record.code = ExceptionCodeForSignal(signal_number);
  record.address = info != nullptr ? info->si_addr : nullptr;
  record.argument_count = 2;
  record.arguments[0] = info != nullptr ? static_cast<uint64_t>(info->si_code) : 0;
  record.arguments[1] = reinterpret_cast<uintptr_t>(record.address);
  record.signal_number = signal_number;
  ExceptionPointers pointers{&record, static_cast<const ucontext_t*>(raw_context)};

  int result = RunFilter(&pointers);
  if (result == kExceptionContinueExecution) {
    errno = saved_errno;
    return;
  }
  if (result == kExceptionExecuteHandler) _exit(static_cast<int>(record.code & 0xFF));

  // Continue the search with whatever was installed before us.
  const struct sigaction& previous = g_previous_actions[signal_number];
  if ((previous.sa_flags & SA_SIGINFO) != 0 && previous.sa_sigaction != nullptr) {
    previous.sa_sigaction(signal_number, info, raw_context);
    return;
  }
  if ((previous.sa_flags & SA_SIGINFO) == 0 && previous.sa_handler != SIG_DFL &&
      previous.sa_handler != SIG_IGN) {
    previous.sa_handler(signal_number);
    return;
  }
  // The default action: put it back and send the signal again. It stays pending while this
  // handler runs and is delivered when the handler returns, also for faults whose instruction
  // would not fault a second time (a breakpoint) and for signals sent by abort() or kill().
  sigaction(signal_number, &previous, nullptr);
  raise(signal_number);
}

void InstallSignalHandlers() {
  void* stack = mmap(nullptr, kAlternateStackSize, PROT_READ | PROT_WRITE,
                     MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
  if (stack != MAP_FAILED) {
    stack_t alternate = {};
    alternate.ss_sp = stack;
    alternate.ss_size = kAlternateStackSize;
    sigaltstack(&alternate, nullptr);
  }
  struct sigaction action = {};
  action.sa_sigaction = &OnFatalSignal;
  action.sa_flags = SA_SIGINFO | SA_ONSTACK;
  sigemptyset(&action.sa_mask);
  for (int signal_number : kFatalSignals) {
    sigaction(signal_number, &action, &g_previous_actions[signal_number]);
  }
}

}  // namespace

TopLevelExceptionFilter SetUnhandledExceptionFilter(TopLevelExceptionFilter filter) {
  std::call_once(g_install_once, &InstallSignalHandlers);
  return g_filter.exchange(filter, std::memory_order_acq_rel);
}

void RaiseException(uint32_t code, uint32_t flags, uint32_t argument_count,
                    const uint64_t* arguments) {
  ExceptionRecord record;
  record.code = code;
  record.flags = flags;
  record.address = __builtin_return_address(0);
  record.argument_count =
      argument_count < kExceptionMaximumParameters ? argument_count : kExceptionMaximumParameters;
  if (arguments != nullptr) {
    memcpy(record.arguments, arguments, record.argument_count * sizeof(uint64_t));
  } else {
    record.argument_count = 0;
  }
  ucontext_t context;
  getcontext(&context);
  ExceptionPointers pointers{&record, &context};
  int result = RunFilter(&pointers);
  if (result == kExceptionContinueExecution && (flags & kExceptionNoncontinuable) == 0) return;
  _exit(static_cast<int>(code & 0xFF));
}

}  // namespace win
