// Process creation of our Windows layer: startup records, attribute lists and CreateProcessW.
//
//   win::STARTUPINFOEXW startup = {};
//   startup.StartupInfo.cb = sizeof(startup);
//   SIZE_T size = 0;
//   win::InitializeProcThreadAttributeList(nullptr, 1, 0, &size);   // asks for the size
//   startup.lpAttributeList = static_cast<win::PROC_THREAD_ATTRIBUTE_LIST*>(malloc(size));
//   win::InitializeProcThreadAttributeList(startup.lpAttributeList, 1, 0, &size);
//   win::HANDLE keep[] = {segment_fd};
//   win::UpdateProcThreadAttribute(startup.lpAttributeList, 0,
//                                  win::kProcThreadAttributeHandleList, keep, sizeof(keep),
//                                  nullptr, nullptr);
//   win::PROCESS_INFORMATION info = {};
//   win::CreateProcessW(nullptr, command_line.data(), nullptr, nullptr, /*inherit_handles=*/1,
//                       win::kExtendedStartupInfoPresent, nullptr, nullptr,
//                       &startup.StartupInfo, &info);
//
// A new process is a fork of the caller that at once executes the program named by the
// application name or, without one, by the first argument of the command line (split by the
// system's rules; a name without '/' is searched in PATH). Which descriptors the new program
// keeps:
//   - with inherit_handles 0: none besides the standard streams 0 to 2;
//   - with inherit_handles 1 and a handle-list attribute (extended startup record): exactly the
//     listed descriptors, under the same numbers, plus 0 to 2;
//   - with inherit_handles 1 and no list: every descriptor that is not close-on-exec.
// Every other descriptor is closed in the child. With kStartfUseStdHandles the three standard
// handles of the record become the child's 0, 1 and 2. The process handle returned is a pidfd
// (close it with CloseHandle); there is no thread handle (0), and the thread id is the process id.
// A program that cannot be executed makes CreateProcessW fail with the child already gone.
//
// With kCreateSuspended the child waits, before it executes its program, until ResumeThread is
// called on the thread handle returned (the write end of a pipe the child reads from); meanwhile
// it can be put into a job (win/kernel/jobs.h). Closing that handle without resuming ends the child
// with status 127. CreateProcessAsUserW starts the program as the token's user
// (win/kernel/user_tokens.h): switching to another user needs the privilege to change ids, without it
// the start fails with kErrorPrivilegeNotHeld. The environment block is always UTF-16, so
// kCreateUnicodeEnvironment changes nothing; kCreateBreakawayFromJob is ignored (a job is only
// joined by assignment) and so are the record's desktop and show mode.
// Attribute lists keep the addresses of their values: a value must stay valid until the list is
// deleted. Any thread may call these.

#ifndef WIN_KERNEL_PROCESSES_H_
#define WIN_KERNEL_PROCESSES_H_

#include <cstddef>
#include <cstdint>

#include "win/kernel/handles.h"

namespace win {

using SIZE_T = std::size_t;
using WORD = std::uint16_t;
using DWORD_PTR = std::uintptr_t;

inline constexpr DWORD kExtendedStartupInfoPresent = 0x00080000;  // EXTENDED_STARTUPINFO_PRESENT
inline constexpr DWORD kStartfUseStdHandles = 0x00000100;         // STARTF_USESTDHANDLES
inline constexpr DWORD_PTR kProcThreadAttributeHandleList = 0x00020002;
inline constexpr DWORD kStillActive = 259;                      // STILL_ACTIVE
inline constexpr DWORD kCreateSuspended = 0x00000004;           // CREATE_SUSPENDED
inline constexpr DWORD kCreateUnicodeEnvironment = 0x00000400;  // CREATE_UNICODE_ENVIRONMENT
inline constexpr DWORD kCreateBreakawayFromJob = 0x01000000;    // CREATE_BREAKAWAY_FROM_JOB
inline constexpr DWORD kStartfUseShowWindow = 0x00000001;       // STARTF_USESHOWWINDOW
inline constexpr WORD kShowHidden = 0;                          // SW_HIDE
inline constexpr WORD kShowNormal = 5;                          // SW_SHOW

// The last error of a start that needs a privilege we lack (besides those of win/last_error.h).
inline constexpr DWORD kErrorPrivilegeNotHeld = 1314;  // ERROR_PRIVILEGE_NOT_HELD

// The opaque attribute list; its size comes from InitializeProcThreadAttributeList.
struct PROC_THREAD_ATTRIBUTE_LIST;

// The startup record, laid out as the system's: handle slots are pointer-sized.
struct STARTUPINFOW {
  DWORD cb;
  char16_t* lpReserved;
  char16_t* lpDesktop;
  char16_t* lpTitle;
  DWORD dwX;
  DWORD dwY;
  DWORD dwXSize;
  DWORD dwYSize;
  DWORD dwXCountChars;
  DWORD dwYCountChars;
  DWORD dwFillAttribute;
  DWORD dwFlags;
  WORD wShowWindow;
  WORD cbReserved2;
  unsigned char* lpReserved2;
  std::intptr_t hStdInput;
  std::intptr_t hStdOutput;
  std::intptr_t hStdError;
};

struct STARTUPINFOEXW {
  STARTUPINFOW StartupInfo;
  PROC_THREAD_ATTRIBUTE_LIST* lpAttributeList;
};

static_assert(sizeof(STARTUPINFOW) == 104 && sizeof(STARTUPINFOEXW) == 112);

struct PROCESS_INFORMATION {
  HANDLE hProcess;
  HANDLE hThread;
  DWORD dwProcessId;
  DWORD dwThreadId;
};

// With a null list: stores the size a list of `attribute_count` attributes needs and fails with
// kErrorInsufficientBuffer. Otherwise initialises the list in the caller's memory (`*size` bytes,
// at least that size; else kErrorInsufficientBuffer). `flags` must be 0.
BOOL InitializeProcThreadAttributeList(PROC_THREAD_ATTRIBUTE_LIST* list, DWORD attribute_count,
                                       DWORD flags, SIZE_T* size);
// Adds one attribute. Only the handle list is known (else kErrorNotSupported); its value is an
// array of HANDLEs, `size` a non-zero multiple of sizeof(HANDLE). Fails with
// kErrorInvalidParameter for flags, a previous-value or return-size pointer, a second value of
// the same attribute, or a full list.
BOOL UpdateProcThreadAttribute(PROC_THREAD_ATTRIBUTE_LIST* list, DWORD flags, DWORD_PTR attribute,
                               void* value, SIZE_T size, void* previous_value, SIZE_T* return_size);
// Forgets the list's contents; the caller frees its memory.
void DeleteProcThreadAttributeList(PROC_THREAD_ATTRIBUTE_LIST* list);

// Starts a process (see the file comment). `environment` is null (the caller's environment) or a
// block of UTF-16 "name=value" texts each ending in a zero unit, with a second zero at the end.
// Process and thread attributes are ignored. False with the last error set when the arguments
// are wrong, a listed handle is not open, or the program cannot be executed.
BOOL CreateProcessW(const char16_t* application_name, char16_t* command_line,
                    const void* process_attributes, const void* thread_attributes,
                    BOOL inherit_handles, DWORD creation_flags, void* environment,
                    const char16_t* current_directory, STARTUPINFOW* startup_info,
                    PROCESS_INFORMATION* process_information);

// CreateProcessW as the user of `token` (a handle of win/kernel/user_tokens.h; anything else fails with
// kErrorInvalidHandle). Ids are switched in the child before its program runs.
BOOL CreateProcessAsUserW(HANDLE token, const char16_t* application_name, char16_t* command_line,
                          const void* process_attributes, const void* thread_attributes,
                          BOOL inherit_handles, DWORD creation_flags, void* environment,
                          const char16_t* current_directory, STARTUPINFOW* startup_info,
                          PROCESS_INFORMATION* process_information);

// Lets a child started with kCreateSuspended execute its program and waits until it did. Answers
// the previous suspend count (1); 0xFFFFFFFF when `thread` is no suspended thread (last error
// kErrorInvalidHandle), was resumed already, or the program could not be executed (the child has
// ended then; its process handle tells).
DWORD ResumeThread(HANDLE thread);

}  // namespace win

#endif  // WIN_KERNEL_PROCESSES_H_
