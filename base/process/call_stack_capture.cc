#include "base/process/call_stack_capture.h"

#include <cxxabi.h>
#include <elfutils/libdwfl.h>
#include <execinfo.h>
#include <stdlib.h>
#include <string.h>
#include <sys/uio.h>
#include <unistd.h>

#include <iostream>
#include <string>

#include "base/sync/held_lock.h"

#include "base/memory/lazy_singleton_word.h"
#include "base/process/internal/call_stack_symbols.h"
#include "base/process/internal/signal_safe_symbolizer.h"
#include "base/text/utf_conversion.h"

namespace base {

namespace {

// Fixed texts of the written trace.
constexpr char kHeaderText[] = "Stack trace:\n";
constexpr char kSetupFailedText[] = "Symbols could not be prepared (error ";
constexpr char kSetupFailedEndText[] = "); addresses only:\n";
constexpr char kFrameLeadText[] = "    ";
constexpr char kBeforeAddressText[] = " [";
constexpr char kDisplacementText[] = "+";
constexpr char kNoSymbolText[] = "(no symbol) [";
constexpr char kAfterAddressText[] = "]";
constexpr char kBeforeFileText[] = " (";
constexpr char kBeforeLineText[] = ":";
constexpr char kAfterLineText[] = ")";
constexpr char kLineEndText[] = "\n";
constexpr char kSearchPathSeparator = ':';
// The resolver's own search path for separate debug information when none is given.
constexpr char kDefaultDebugSearchPath[] = ":.debug:/usr/lib/debug";

// Frames are return addresses (but for the innermost frame of a context walk, which is the
// faulting instruction itself); the call that a return address follows ends one byte earlier,
// and that byte is what belongs to the calling function and line.
uint64_t LookupAddress(uint64_t frame) { return frame == 0 ? 0 : frame - 1; }

// Reads 8 bytes of this process's memory without faulting on a bad address.
bool ReadWordSafely(uint64_t address, uint64_t* value) {
  struct iovec local = {value, sizeof(*value)};
  struct iovec remote = {reinterpret_cast<void*>(address), sizeof(*value)};
  return process_vm_readv(getpid(), &local, 1, &remote, 1, 0) ==
         static_cast<ssize_t>(sizeof(*value));
}

std::string ReadExecutablePath() {
  char buffer[4096];
  ssize_t length = readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
  if (length <= 0) return std::string();
  return std::string(buffer, static_cast<size_t>(length));
}

std::string Demangle(const char* name) {
  int status = 0;
  char* demangled = abi::__cxa_demangle(name, nullptr, nullptr, &status);
  if (status != 0 || demangled == nullptr) return name;
  std::string result(demangled);
  free(demangled);
  return result;
}

// The process-wide resolver: one session over the process's modules, used under its lock.
class SymbolResolver {
 public:
  SymbolResolver() { internal::g_symbol_setup_error = Prepare(); }

  LockWord* lock() { return &lock_; }

  // Looks one frame up and writes its line. Called with the lock held.
  void WriteFrame(std::ostream& stream, uint64_t frame) {
    Dwarf_Addr address = LookupAddress(frame);
    Dwfl_Module* module = dwfl_addrmodule(session_, address);
    if (module == nullptr) {
      // A library loaded after the last report: report the modules again and retry once.
      dwfl_report_begin_add(session_);
      dwfl_linux_proc_report(session_, getpid());
      dwfl_report_end(session_, nullptr, nullptr);
      module = dwfl_addrmodule(session_, address);
    }
    const char* name = nullptr;
    GElf_Off offset = 0;
    GElf_Sym symbol;
    if (module != nullptr) {
      name = dwfl_module_addrinfo(module, address, &offset, &symbol, nullptr, nullptr, nullptr);
    }
    stream << kFrameLeadText;
    if (name != nullptr) {
      stream << Demangle(name) << kBeforeAddressText << "0x" << std::hex << frame << std::dec
             << kDisplacementText << (frame - address + offset);
    } else {
      stream << kNoSymbolText << "0x" << std::hex << frame << std::dec;
    }
    stream << kAfterAddressText;
    Dwfl_Line* line = module != nullptr ? dwfl_module_getsrc(module, address) : nullptr;
    int line_number = 0;
    const char* file = line != nullptr
                           ? dwfl_lineinfo(line, nullptr, &line_number, nullptr, nullptr, nullptr)
                           : nullptr;
    if (file != nullptr) {
      stream << kBeforeFileText << file << kBeforeLineText << line_number << kAfterLineText;
    }
    stream << kLineEndText;
  }

 private:
  // Gives 0 on success, else the error code of the failed step.
  uint32_t Prepare() {
    std::string executable = ReadExecutablePath();
    std::string::size_type slash = executable.rfind('/');
    search_path_ = kDefaultDebugSearchPath;
    if (slash != std::string::npos) {
      search_path_ += kSearchPathSeparator;
      search_path_ += executable.substr(0, slash == 0 ? 1 : slash);
    }
    search_path_pointer_ = search_path_.data();
    callbacks_.find_elf = dwfl_linux_proc_find_elf;
    callbacks_.find_debuginfo = dwfl_standard_find_debuginfo;
    callbacks_.section_address = nullptr;
    callbacks_.debuginfo_path = &search_path_pointer_;
    session_ = dwfl_begin(&callbacks_);
    if (session_ == nullptr) return ErrorCode();
    dwfl_report_begin(session_);
    int reported = dwfl_linux_proc_report(session_, getpid());
    if (dwfl_report_end(session_, nullptr, nullptr) != 0 || reported != 0) return ErrorCode();
    return 0;
  }

  static uint32_t ErrorCode() {
    int error = dwfl_errno();
    return error != 0 ? static_cast<uint32_t>(error) : 1u;
  }

  // Serialises the resolver's lookups: the symbol session is not thread-safe.
  LockWord lock_;
  std::string search_path_;
  char* search_path_pointer_ = nullptr;
  Dwfl_Callbacks callbacks_ = {};
  Dwfl* session_ = nullptr;
};

// Made by the first writer (or PrepareSymbolEngine) and kept for the rest of the process.
constinit LazyInstance<SymbolResolver> g_symbol_resolver;

SymbolResolver& GetSymbolResolver() { return *g_symbol_resolver.Get(); }

}  // namespace

namespace internal {
uint32_t g_symbol_setup_error = 0;
}  // namespace internal

__attribute__((noinline)) CallStackCapture CallStackCapture::StackTrace() {
  return StackTrace(kMaxFrames);
}

__attribute__((noinline)) CallStackCapture CallStackCapture::StackTrace(size_t maximum_count) {
  CallStackCapture capture;
  void* frames[kMaxFrames];
  int wanted = static_cast<int>(maximum_count < kMaxFrames ? maximum_count : kMaxFrames);
  int count = wanted > 0 ? backtrace(frames, wanted) : 0;
  for (int i = 0; i < count; ++i) capture.frames_[i] = reinterpret_cast<uintptr_t>(frames[i]);
  capture.count_ = static_cast<uint64_t>(count > 0 ? count : 0);
  return capture;
}

CallStackCapture CallStackCapture::StackTrace(const ucontext_t& context) {
  CallStackCapture capture;
  const uint64_t pc = static_cast<uint64_t>(context.uc_mcontext.gregs[REG_RIP]);
  const uint64_t frame_pointer = static_cast<uint64_t>(context.uc_mcontext.gregs[REG_RBP]);

  // The unwinder follows signal frames and code without frame pointers: when its walk from here
  // passes the context's program counter, the frames from there on are the context's stack.
  constexpr int kExtraFrames = 32;
  void* unwound[kMaxFrames + kExtraFrames];
  int count = backtrace(unwound, kMaxFrames + kExtraFrames);
  for (int i = 0; i < count; ++i) {
    if (reinterpret_cast<uintptr_t>(unwound[i]) != pc) continue;
    for (int j = i; j < count && capture.count_ < kMaxFrames; ++j) {
      capture.frames_[capture.count_++] = reinterpret_cast<uintptr_t>(unwound[j]);
    }
    return capture;
  }

  // Otherwise (a context from getcontext, or an unwinder that stopped early) follow the frame
  // pointer chain, reading each link through a call that fails instead of faulting.
  capture.frames_[capture.count_++] = pc;
  uint64_t link = frame_pointer;
  while (capture.count_ < kMaxFrames && link != 0 && link % 8 == 0) {
    uint64_t next = 0;
    uint64_t return_address = 0;
    if (!ReadWordSafely(link, &next) || !ReadWordSafely(link + 8, &return_address)) break;
    if (return_address == 0) break;
    capture.frames_[capture.count_++] = return_address;
    if (next <= link) break;  // the chain must move up the stack
    link = next;
  }
  return capture;
}

const uint64_t* CallStackCapture::Addresses(size_t* count) const {
  *count = static_cast<size_t>(count_);
  return count_ == 0 ? nullptr : frames_;
}

void CallStackCapture::WriteToStream(std::ostream& stream) const {
  SymbolResolver& resolver = GetSymbolResolver();
  const uint32_t setup_error = internal::g_symbol_setup_error;
  if (setup_error != 0) {
    stream << kSetupFailedText << setup_error << kSetupFailedEndText;
    for (uint64_t i = 0; i < count_ && stream.good(); ++i) {
      stream << kFrameLeadText << "0x" << std::hex << frames_[i] << std::dec << kLineEndText;
    }
    return;
  }
  stream << kHeaderText;
  HeldLock hold(resolver.lock());
  for (uint64_t i = 0; i < count_ && stream.good(); ++i) resolver.WriteFrame(stream, frames_[i]);
}

void CallStackCapture::Print() const { WriteToStream(std::cerr); }

void CallStackCapture::WriteToDescriptorSignalSafe(int descriptor) const {
  internal::SignalSafeWriter out(descriptor);
  out.Text(kHeaderText);
  for (uint64_t i = 0; i < count_; ++i) {
    char name[256];
    uint64_t displacement = 0;
    const uint64_t address = LookupAddress(frames_[i]);
    out.Text(kFrameLeadText);
    if (internal::FindSymbolSignalSafe(address, name, sizeof(name), &displacement)) {
      out.Text(name);
      out.Text(kBeforeAddressText);
      out.Hex(frames_[i]);
      out.Text(kDisplacementText);
      out.Decimal(displacement + (frames_[i] - address));
    } else {
      out.Text(kNoSymbolText);
      out.Hex(frames_[i]);
    }
    out.Text(kAfterAddressText);
    out.Text(kLineEndText);
  }
}

std::u16string GetModuleFilePath() {
  // The system's classic path buffer holds 260 units, the last of them the terminating NUL.
  constexpr size_t kPathBufferUnits = 260;
  std::u16string path = ConvertUtf8ToWide(ReadExecutablePath());
  if (path.size() > kPathBufferUnits - 1) path.resize(kPathBufferUnits - 1);
  std::u16string::size_type nul = path.find(u'\0');
  if (nul != std::u16string::npos) path.resize(nul);
  return path;
}

bool PrepareSymbolEngine() {
  GetSymbolResolver();
  return internal::g_symbol_setup_error == 0;
}

}  // namespace base
