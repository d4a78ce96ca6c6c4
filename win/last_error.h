// The per-thread last error of our Windows layer and the error codes it reports.
//
//   if (!win::CloseHandle(handle)) Log(win::GetLastError());
//
// Calls of this layer that fail store a code here for the calling thread; calls that succeed leave
// it alone unless their contract says otherwise. Independent of errno.

#ifndef WIN_LAST_ERROR_H_
#define WIN_LAST_ERROR_H_

#include <cstdint>

namespace win {

using DWORD = std::uint32_t;
using BOOL = int;

inline constexpr DWORD kErrorSuccess = 0;               // ERROR_SUCCESS
inline constexpr DWORD kErrorFileNotFound = 2;          // ERROR_FILE_NOT_FOUND
inline constexpr DWORD kErrorAccessDenied = 5;          // ERROR_ACCESS_DENIED
inline constexpr DWORD kErrorInvalidHandle = 6;         // ERROR_INVALID_HANDLE
inline constexpr DWORD kErrorNotEnoughMemory = 8;       // ERROR_NOT_ENOUGH_MEMORY
inline constexpr DWORD kErrorInvalidParameter = 87;     // ERROR_INVALID_PARAMETER
inline constexpr DWORD kErrorNotSupported = 50;         // ERROR_NOT_SUPPORTED
inline constexpr DWORD kErrorInsufficientBuffer = 122;  // ERROR_INSUFFICIENT_BUFFER
inline constexpr DWORD kErrorAlreadyExists = 183;       // ERROR_ALREADY_EXISTS
inline constexpr DWORD kErrorMoreData = 234;            // ERROR_MORE_DATA
inline constexpr DWORD kErrorNoMoreItems = 259;         // ERROR_NO_MORE_ITEMS
inline constexpr DWORD kErrorIoPending = 997;           // ERROR_IO_PENDING
inline constexpr DWORD kErrorTimeout = 1460;            // ERROR_TIMEOUT

DWORD GetLastError();
void SetLastError(DWORD error);

// The code for an errno value (EBADF -> invalid handle, ENOMEM/EAGAIN -> not enough memory,
// anything else -> invalid parameter).
DWORD ErrorFromErrno(int error_number);

}  // namespace win

#endif  // WIN_LAST_ERROR_H_
