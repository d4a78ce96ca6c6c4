#include "base/process/call_stack_capture.h"

#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <iostream>
#include <string>

#include "base/memory/lazy_instance.h"
#include "base/path/file_path.h"
#include "base/process/internal/call_stack_symbols.h"
#include "base/process/internal/signal_safe_symbolizer.h"
#include "base/sync/held_lock.h"
#include "base/text/utf_conversion.h"
#include "win/diagnostics/stack_walk.h"
#include "win/diagnostics/symbol_services.h"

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
// The symbol options: deferred module loads, undecorated (demangled) names, line information.
constexpr win::DWORD kSymbolOptions =
    win::kSymoptDeferredLoads | win::kSymoptUndname | win::kSymoptLoadLines;
// Units of the search path read back before the executable's folder is added.
constexpr win::DWORD kSearchPathUnits = 1024;

// Frames are return addresses (but for the innermost frame of a context walk, which is the
// faulting instruction itself); the call that a return address follows ends one byte earlier,
// and that byte is what belongs to the calling function and line.
uint64_t LookupAddress(uint64_t frame) { return frame == 0 ? 0 : frame - 1; }

std::string ReadExecutablePath() {
  char buffer[4096];
  ssize_t length = readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
  if (length <= 0) return std::string();
  return std::string(buffer, static_cast<size_t>(length));
}

// Records the failed step's error and answers false.
bool SetupFailed() {
  const win::DWORD error = win::GetLastError();
  internal::g_symbol_setup_error = error != 0 ? error : win::kErrorInvalidParameter;
  return false;
}

// The process-wide resolver: the symbol services, used under its lock. Making it prepares them.
class SymbolResolver {
 public:
  SymbolResolver() { PrepareSymbolEngine(); }

  LockWord* lock() { return &lock_; }

  // Looks one frame up and writes its line. Called with the lock held.
  void WriteFrame(std::ostream& stream, uint64_t frame) {
    const win::HANDLE process = win::GetCurrentProcess();
    const uint64_t address = LookupAddress(frame);
    win::SymbolInfo symbol;
    symbol.MaxNameLen = win::kMaxSymbolNameLength;
    uint64_t displacement = 0;
    const bool named = win::SymFromAddr(process, address, &displacement, &symbol) != 0;
    win::ImagehlpLine64 line;
    win::DWORD line_displacement = 0;
    const bool has_line =
        win::SymGetLineFromAddr64(process, address, &line_displacement, &line) != 0;
    stream << kFrameLeadText;
    if (named) {
      stream << symbol.Name << kBeforeAddressText << "0x" << std::hex << frame << std::dec
             << kDisplacementText << (frame - address + displacement);
    } else {
      stream << kNoSymbolText << "0x" << std::hex << frame << std::dec;
    }
    stream << kAfterAddressText;
    if (has_line) {
      stream << kBeforeFileText << line.FileName << kBeforeLineText << line.LineNumber
             << kAfterLineText;
    }
    stream << kLineEndText;
  }

 private:
  // Serialises the symbol services, which are not thread-safe.
  LockWord lock_;
};

// Made by the first writer and kept for the rest of the process.
constinit LazyInstance<SymbolResolver> g_symbol_resolver;

SymbolResolver& GetSymbolResolver() { return *g_symbol_resolver.Get(); }

}  // namespace

namespace internal {
bool g_symbol_engine_ready = false;
uint32_t g_symbol_setup_error = 0;
}  // namespace internal

bool SymbolEngineReady() { return internal::g_symbol_engine_ready; }

uint32_t SymbolSetupError() { return internal::g_symbol_setup_error; }

__attribute__((noinline)) CallStackCapture CallStackCapture::StackTrace() {
  return StackTrace(kMaxFrames);
}

__attribute__((noinline)) CallStackCapture CallStackCapture::StackTrace(size_t maximum_count) {
  CallStackCapture capture;
  void* frames[kMaxFrames];
  const win::DWORD wanted =
      static_cast<win::DWORD>(maximum_count < kMaxFrames ? maximum_count : kMaxFrames);
  const uint16_t count = win::RtlCaptureStackBackTrace(0, wanted, frames, nullptr);
  for (uint16_t i = 0; i < count; ++i) capture.frames_[i] = reinterpret_cast<uintptr_t>(frames[i]);
  capture.count_ = count;
  return capture;
}

CallStackCapture CallStackCapture::StackTrace(const ucontext_t& context) {
  CallStackCapture capture;
  // The walk reads and moves a copy of the registers; the caller's context stays as it was.
  win::ContextRecord copy;
  copy.ContextFlags = win::kContextAmd64Full;
  copy.registers = context;
  win::StackFrame64 frame;
  const greg_t* registers = context.uc_mcontext.gregs;
  frame.AddrPC = {static_cast<uint64_t>(registers[REG_RIP]), 0, win::kAddrModeFlat};
  frame.AddrFrame = {static_cast<uint64_t>(registers[REG_RBP]), 0, win::kAddrModeFlat};
  frame.AddrStack = {static_cast<uint64_t>(registers[REG_RSP]), 0, win::kAddrModeFlat};
  while (capture.count_ < kMaxFrames &&
         win::StackWalk64(win::kImageFileMachineAmd64, win::GetCurrentProcess(),
                          win::GetCurrentThread(), &frame, &copy, nullptr,
                          &win::SymFunctionTableAccess64, &win::SymGetModuleBase64, nullptr)) {
    capture.frames_[capture.count_++] = frame.AddrPC.Offset;
  }
  // Entries past the count are zero already: the capture started empty.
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
  if (internal::g_symbol_engine_ready) return internal::g_symbol_setup_error == 0;
  internal::g_symbol_engine_ready = true;
  const win::HANDLE process = win::GetCurrentProcess();
  win::SymSetOptions(kSymbolOptions);
  if (!win::SymInitialize(process, nullptr, /*invade_process=*/1)) return SetupFailed();
  char16_t old_path[kSearchPathUnits];
  if (!win::SymGetSearchPathW(process, old_path, kSearchPathUnits)) return SetupFailed();
  // Separate debug information may also lie beside the executable.
  std::u16string path = old_path;
  path += static_cast<char16_t>(kSearchPathSeparator);
  path += FilePath::FromUtf16(GetModuleFilePath()).Parent().Text();
  if (!win::SymSetSearchPathW(process, path.c_str())) return SetupFailed();
  internal::g_symbol_setup_error = 0;
  return true;
}

}  // namespace base
