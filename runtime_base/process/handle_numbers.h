// Handle numbers: process-wide 32-bit numbers that this layer hands out for the registrations its
// callers keep (a registered observer, a reserved slot) and takes back once when they end.
//
//   uint32_t number = runtime_base::RegisterHandleNumber();   // never 0
//   ...
//   runtime_base::ReturnHandleNumber(number);                 // exactly once
//
// 0 is never handed out, so callers use it for "nothing registered". A number is not handed out
// again while it is registered; after it comes back it is reused only once the 32-bit counter has
// wrapped. Returning a number that is not registered (twice, or one never handed out) is a fatal
// trap: it means two owners believe they hold the same registration. Any thread may call these.

#ifndef RUNTIME_BASE_PROCESS_HANDLE_NUMBERS_H_
#define RUNTIME_BASE_PROCESS_HANDLE_NUMBERS_H_

#include <stddef.h>
#include <stdint.h>

namespace runtime_base {

// A new registered number, never 0.
uint32_t RegisterHandleNumber();

// Takes a registered number back. Requires `number` to be registered (a trap otherwise).
void ReturnHandleNumber(uint32_t number);

// True while `number` is registered.
bool IsHandleNumberRegistered(uint32_t number);

// How many numbers are registered now.
size_t RegisteredHandleNumberCount();

}  // namespace runtime_base

#endif  // RUNTIME_BASE_PROCESS_HANDLE_NUMBERS_H_
