/*
 * Turns a dump's saved registers and stack bytes into named frames with libdwfl and prints them as
 * a text report. PrintDumpReport calls SymbolizeDump, which opens a SymbolSession over the dump's
 * module files, attaches the dump to it as if it were a stopped process, and walks one thread at a
 * time. During a walk libdwfl calls back for registers and memory, which are answered from
 * UnwindState, and hands each frame to TakeFrame, which names it through the session. Modules have
 * to be reported before the attach, and the attach has to come before any walk. Problems with
 * files or unwinding become notes, and the report goes on with what is left.
 */
#include "crashlib/stack_printer.h"

#include <cxxabi.h>
#include <elfutils/libdwfl.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <ostream>

namespace crashlib {
namespace {

// The state an unwinding session reads: the dump's threads and their stacks.
struct UnwindState {
  const DumpContents* dump;
  // Pointers into the dump's own thread list, which must stay unchanged while a session uses this
  // state.
  std::vector<const DumpThread*> threads;  // those with registers
  // NextThread's position in `threads`; it only moves forward.
  size_t next = 0;
};

// Finds a thread by id among those with registers; a thread without them gives null, as an unknown
// id does.
const DumpThread* FindThread(const UnwindState& state, pid_t thread_id) {
  for (const DumpThread* thread : state.threads) {
    if (static_cast<pid_t>(thread->thread_id) == thread_id) return thread;
  }
  return nullptr;
}

// Hands libdwfl the threads one per call; a return of 0 ends the list. What is stored in
// `thread_argument` comes back as the argument of SetInitialRegisters.
pid_t NextThread(Dwfl*, void* argument, void** thread_argument) {
  auto* state = static_cast<UnwindState*>(argument);
  if (state->next >= state->threads.size()) return 0;
  const DumpThread* thread = state->threads[state->next++];
  *thread_argument = const_cast<DumpThread*>(thread);
  return static_cast<pid_t>(thread->thread_id);
}

bool GetThread(Dwfl*, pid_t thread_id, void* argument, void** thread_argument) {
  const DumpThread* thread = FindThread(*static_cast<UnwindState*>(argument), thread_id);
  if (thread == nullptr) return false;
  *thread_argument = const_cast<DumpThread*>(thread);
  return true;
}

// Memory the unwinder asks for: only the saved stacks are known.
bool ReadMemory(Dwfl*, Dwarf_Addr address, Dwarf_Word* result, void* argument) {
  const auto* state = static_cast<UnwindState*>(argument);
  for (const DumpThread* thread : state->threads) {
    const uint64_t start = thread->stack_address;
    // The order of the tests keeps the unsigned arithmetic from wrapping: the offset is known to
    // lie within the stack before it is subtracted from the size. With 0x20 bytes saved at 0x1000,
    // address 0x1018 leaves 8 bytes and is read, while 0x1019 leaves 7 and is not.
    if (address >= start && address - start <= thread->stack.size() &&
        thread->stack.size() - (address - start) >= sizeof(Dwarf_Word)) {
      // Copied with memcpy because nothing guarantees that the address is aligned for a word.
      memcpy(result, thread->stack.data() + (address - start), sizeof(Dwarf_Word));
      return true;
    }
  }
  // A failed read, for instance of a global or the heap, is reported to the unwinder as such; no
  // value is made up.
  return false;
}

// Gives the unwinder its starting point, the registers of the thread's innermost frame. The array
// index is the register number, so the order of the values must not follow that of
// ThreadRegisters: rdx and rcx come before rbx.
bool SetInitialRegisters(Dwfl_Thread* thread, void* thread_argument) {
  const ThreadRegisters& r = static_cast<const DumpThread*>(thread_argument)->registers;
  // The call-frame register numbers of x86-64: rax, rdx, rcx, rbx, rsi, rdi, rbp, rsp, r8 to
  // r15, and the return address column (the instruction pointer).
  const Dwarf_Word values[17] = {r.rax, r.rdx, r.rcx, r.rbx, r.rsi, r.rdi, r.rbp, r.rsp, r.r8,
                                 r.r9,  r.r10, r.r11, r.r12, r.r13, r.r14, r.r15, r.rip};
  if (!dwfl_thread_state_registers(thread, 0, 17, values)) return false;
  dwfl_thread_state_register_pc(thread, r.rip);
  return true;
}

// The last two entries are the detach callbacks. They are null since there is nothing to release:
// the state belongs to SymbolizeDump, and ending the session does not go back to it.
const Dwfl_Thread_Callbacks kThreadCallbacks = {
    &NextThread, &GetThread, &ReadMemory, &SetInitialRegisters, nullptr, nullptr,
};

// Turns "_ZN3foo3barEv" into "foo::bar()". A name that does not demangle, such as a plain C
// function's, is returned as it is. The buffer comes from malloc, so it is copied into the string
// before being freed; freeing null does nothing.
std::string Demangle(const char* name) {
  int status = 0;
  char* demangled = abi::__cxa_demangle(name, nullptr, nullptr, &status);
  std::string text = status == 0 && demangled != nullptr ? demangled : name;
  free(demangled);
  return text;
}

std::string BaseName(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string HexText(const std::string& bytes) {
  std::string text;
  char pair[3];
  // The bytes are taken as unsigned: a negative char would be widened with its sign, so 0xab would
  // print as ffffffab and be cut to "ff" by the three-byte buffer.
  for (unsigned char byte : bytes) {
    snprintf(pair, sizeof(pair), "%02x", byte);
    text += pair;
  }
  return text;
}

// One symbol session over the dump's module files.
class SymbolSession {
 public:
  // Reports the dump's modules to a new session, adding a note for a file that cannot be used. If
  // no session can be opened the object is still valid: session() is null and Name fills in only
  // the pc.
  explicit SymbolSession(const DumpContents& dump, std::vector<std::string>* notes) {
    callbacks_.find_elf = dwfl_build_id_find_elf;
    callbacks_.find_debuginfo = dwfl_standard_find_debuginfo;
    callbacks_.section_address = dwfl_offline_section_address;
    session_ = dwfl_begin(&callbacks_);
    if (session_ == nullptr) return;
    dwfl_report_begin(session_);
    for (const DumpModule& module : dump.modules) {
      // Names that are no absolute path, such as "[vdso]", have no file to open and are passed
      // over without a note.
      if (!module.path.starts_with("/")) continue;
      // The path comes from the dump: only a regular file is opened (a pipe or a device named
      // there could block or never end).
      struct stat status;
      if (stat(module.path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) {
        notes->push_back("no symbols for " + module.path + ": not a file on this machine");
        continue;
      }
      // With -1 as the descriptor libdwfl opens the file itself. The module is placed at the
      // dump's load bias, so addresses from the dump can be looked up without conversion.
      Dwfl_Module* reported = dwfl_report_elf(session_, BaseName(module.path).c_str(),
                                              module.path.c_str(), -1, module.load_bias, false);
      if (reported == nullptr) {
        notes->push_back("no symbols for " + module.path + ": " + dwfl_errmsg(-1));
        continue;
      }
      const unsigned char* bits = nullptr;
      GElf_Addr where = 0;
      // The length is 0 when the file has no build id and negative on an error. Both become an
      // empty string below, which matches only a dump module that has no build id either.
      const int length = dwfl_module_build_id(reported, &bits, &where);
      const std::string found =
          length > 0 ? std::string(reinterpret_cast<const char*>(bits), length) : std::string();
      if (found != module.build_id) {
        notes->push_back(module.path + " is not the file of the dump (build id " + HexText(found) +
                         ", the dump's " + HexText(module.build_id) + ")");
        // The module stays in the session, so frames inside it still get the module's name; Name
        // stops there and takes no function or line from the file.
        stale_.push_back(reported);
      }
    }
    // Address lookups and the attach need the finished module list, so this has to come before
    // either.
    dwfl_report_end(session_, nullptr, nullptr);
  }
  ~SymbolSession() {
    if (session_ != nullptr) dwfl_end(session_);
  }

  Dwfl* session() const { return session_; }

  // Fills the frame as far as the information goes, leaving the remaining fields at their
  // defaults. `pc` is what gets printed; `lookup` is the address searched for, equal to pc or one
  // byte before it.
  void Name(uint64_t pc, uint64_t lookup, SymbolizedFrame* frame) const {
    frame->pc = pc;
    if (session_ == nullptr) return;
    Dwfl_Module* module = dwfl_addrmodule(session_, lookup);
    if (module == nullptr) return;
    const char* module_name =
        dwfl_module_info(module, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    frame->module = module_name != nullptr ? module_name : "";
    if (std::find(stale_.begin(), stale_.end(), module) != stale_.end()) return;
    GElf_Off offset = 0;
    GElf_Sym symbol;
    const char* name =
        dwfl_module_addrinfo(module, lookup, &offset, &symbol, nullptr, nullptr, nullptr);
    if (name != nullptr) {
      frame->function = Demangle(name);
      // Adds back the byte that the lookup may have gone back. With a function at 0x1000 and a
      // return address of 0x1010, the lookup at 0x100f gives 0xf, and 0xf + 1 = 0x10 is the offset
      // of the pc itself.
      frame->offset = offset + (pc - lookup);
    }
    // Independent of the symbol: a line may be known without a function name and the other way
    // round. Using `lookup` gives the line of the call, not that of the code after it.
    if (Dwfl_Line* line = dwfl_module_getsrc(module, lookup)) {
      int line_number = 0;
      const char* file = dwfl_lineinfo(line, nullptr, &line_number, nullptr, nullptr, nullptr);
      if (file != nullptr) frame->source = BaseName(file) + ":" + std::to_string(line_number);
    }
  }

 private:
  // A member because the session keeps a pointer to it: it has to live until dwfl_end.
  Dwfl_Callbacks callbacks_ = {};
  Dwfl* session_ = nullptr;
  // Modules whose file does not have the dump's build id. The session owns them.
  std::vector<Dwfl_Module*> stale_;
};

struct FrameWalk {
  const SymbolSession* symbols;
  ThreadStack* stack;
};

// Called by libdwfl once per frame, innermost first. Any result but DWARF_CB_OK ends the walk, and
// the frames already stored are kept.
int TakeFrame(Dwfl_Frame* state, void* argument) {
  auto* walk = static_cast<FrameWalk*>(argument);
  Dwarf_Addr pc = 0;
  bool activation = false;
  // `activation` is true where the pc is the very instruction that was executing, as in the
  // innermost frame, and false where it is a return address. If a call is the last instruction of
  // its function, the return address already belongs to the next function, hence the different
  // lookup.
  if (!dwfl_frame_pc(state, &pc, &activation)) return DWARF_CB_ABORT;
  // A return address points after its call; the call itself is one byte before.
  const uint64_t lookup = activation || pc == 0 ? pc : pc - 1;
  SymbolizedFrame frame;
  walk->symbols->Name(pc, lookup, &frame);
  walk->stack->frames.push_back(std::move(frame));
  // The frame is stored before the count is tested, so the 64th is kept and then ends the walk.
  // The limit also stops a damaged stack whose frames lead back to each other.
  return walk->stack->frames.size() < kMaximumPrintedFrames ? DWARF_CB_OK : DWARF_CB_ABORT;
}

void PrintFrame(std::ostream& out, size_t index, const SymbolizedFrame& frame) {
  char head[64];
  // The index is padded to two places, enough for the largest, 63, so the addresses line up. A
  // full line reads "  #1  0x0000000000001010 foo() + 0x10 in app (a.cc:12)".
  snprintf(head, sizeof(head), "  #%-2zu 0x%016" PRIx64 " ", index, frame.pc);
  out << head;
  if (frame.function.empty()) {
    out << "(no symbol)";
  } else {
    char offset[32];
    snprintf(offset, sizeof(offset), " + 0x%" PRIx64, frame.offset);
    out << frame.function << offset;
  }
  if (!frame.module.empty()) out << " in " << frame.module;
  if (!frame.source.empty()) out << " (" << frame.source << ")";
  out << "\n";
}

}  // namespace

std::string SignalName(int signal_number) {
  switch (signal_number) {
    case SIGSEGV:
      return "SIGSEGV";
    case SIGBUS:
      return "SIGBUS";
    case SIGILL:
      return "SIGILL";
    case SIGFPE:
      return "SIGFPE";
    case SIGABRT:
      return "SIGABRT";
    case SIGTRAP:
      return "SIGTRAP";
    default:
      return "signal " + std::to_string(signal_number);
  }
}

// Gives one stack, with at least one frame, for each thread that has registers. `notes` must not
// be null and is added to, not cleared. The result keeps no pointers into the dump or the session.
std::vector<ThreadStack> SymbolizeDump(const DumpContents& dump, std::vector<std::string>* notes) {
  SymbolSession symbols(dump, notes);
  UnwindState state{&dump, {}, 0};
  for (const DumpThread& thread : dump.threads) {
    if (thread.flags & kThreadRegistersValid) state.threads.push_back(&thread);
  }
  // No ELF file is passed, so libdwfl learns the architecture from the reported modules; if none
  // could be reported the attach fails. The process id does not lead to a live process: registers
  // and memory come from the callbacks.
  const bool attached = symbols.session() != nullptr && !state.threads.empty() &&
                        dwfl_attach_state(symbols.session(), nullptr, dump.crash.process_id,
                                          &kThreadCallbacks, &state);
  if (!attached && !state.threads.empty()) {
    // Takes libdwfl's most recent error, so no other libdwfl call may come between the attach and
    // this line.
    notes->push_back(std::string("stacks are not unwound: ") + dwfl_errmsg(-1));
  }
  std::vector<ThreadStack> stacks;
  for (const DumpThread* thread : state.threads) {
    ThreadStack stack;
    stack.thread_id = thread->thread_id;
    FrameWalk walk{&symbols, &stack};
    if (attached) {
      // The result is not needed: when unwinding breaks off, the frames gathered up to then are
      // still in `stack`, and an empty stack is handled next.
      dwfl_getthread_frames(symbols.session(), static_cast<pid_t>(thread->thread_id), &TakeFrame,
                            &walk);
    }
    if (stack.frames.empty()) {
      // Without unwinding there is still the frame the registers name.
      SymbolizedFrame frame;
      // Here rip is the exact instruction and no return address, so it serves as the lookup
      // address without going back a byte.
      symbols.Name(thread->registers.rip, thread->registers.rip, &frame);
      stack.frames.push_back(std::move(frame));
    }
    stacks.push_back(std::move(stack));
  }
  return stacks;
}

void PrintDumpReport(const DumpContents& dump, std::ostream& out) {
  if (dump.has_crash) {
    char address[32];
    snprintf(address, sizeof(address), "0x%" PRIx64, dump.crash.fault_address);
    out << "Crash dump of process " << dump.crash.process_id;
    // With a zero thread id the heading names only the process, with no signal or address.
    if (dump.crash.crashing_thread_id != 0) {
      out << ": thread " << dump.crash.crashing_thread_id << " got "
          << SignalName(dump.crash.signal_number) << " (code " << dump.crash.signal_code << ") at "
          << address;
    }
    out << "\n";
  }
  if (!dump.annotations.empty()) {
    out << "Annotations:\n";
    for (const auto& [key, value] : dump.annotations) out << "  " << key << ": " << value << "\n";
  }
  std::vector<std::string> notes;
  // Has to run before the notes are printed, since it is what fills them.
  std::vector<ThreadStack> stacks = SymbolizeDump(dump, &notes);
  for (const std::string& note : notes) out << "Note: " << note << "\n";
  // The crashing thread first, then the others in the dump's order.
  std::stable_partition(stacks.begin(), stacks.end(), [&dump](const ThreadStack& stack) {
    // Without a crash record no stack matches, and the dump's order stays as it is.
    return dump.has_crash && stack.thread_id == dump.crash.crashing_thread_id;
  });
  for (const ThreadStack& stack : stacks) {
    // A ThreadStack carries only the id, so the name and flags are looked up again in the dump.
    const DumpThread* thread = nullptr;
    for (const DumpThread& candidate : dump.threads) {
      if (candidate.thread_id == stack.thread_id) thread = &candidate;
    }
    out << "Thread " << stack.thread_id;
    if (thread != nullptr && !thread->name.empty()) out << " \"" << thread->name << "\"";
    // This mark comes from the thread's own flag, whereas the order above comes from the crash
    // record's thread id.
    if (thread != nullptr && (thread->flags & kThreadCrashed)) out << " (crashed)";
    out << "\n";
    for (size_t i = 0; i < stack.frames.size(); ++i) PrintFrame(out, i, stack.frames[i]);
  }
  // The exact complement of the test in SymbolizeDump: a thread is printed either above with its
  // frames or here without any, so none is lost or listed twice.
  for (const DumpThread& thread : dump.threads) {
    if (!(thread.flags & kThreadRegistersValid)) {
      out << "Thread " << thread.thread_id << " \"" << thread.name << "\" (not stopped)\n";
    }
  }
  out << "Modules:\n";
  // Listed straight from the dump, so modules whose files are absent or differ appear too, with
  // the build id needed to find the right file.
  for (const DumpModule& module : dump.modules) {
    char range[64];
    snprintf(range, sizeof(range), "  0x%016" PRIx64 "-0x%016" PRIx64 " ", module.start,
             module.end);
    out << range << module.path;
    if (!module.build_id.empty()) out << " (build id " << HexText(module.build_id) << ")";
    out << "\n";
  }
}

}  // namespace crashlib
