// How much stack a new thread reserves (see win::CreateThread).

#ifndef WIN_KERNEL_INTERNAL_STACK_RESERVATION_H_
#define WIN_KERNEL_INTERNAL_STACK_RESERVATION_H_

#include <cstddef>

#include "win/last_error.h"

namespace win::internal {

std::size_t StackReservationFor(std::size_t stack_size, DWORD flags);

}  // namespace win::internal

#endif  // WIN_KERNEL_INTERNAL_STACK_RESERVATION_H_
