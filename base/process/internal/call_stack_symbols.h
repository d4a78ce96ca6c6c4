// State of the process-wide symbol resolver shared between its writer and its tests.

#ifndef BASE_PROCESS_INTERNAL_CALL_STACK_SYMBOLS_H_
#define BASE_PROCESS_INTERNAL_CALL_STACK_SYMBOLS_H_

#include <stdint.h>

namespace base::internal {

// The error code of the resolver's failed preparation, 0 after success. Written once, when the
// resolver is made; tests set it to see the unresolved form of a trace and put 0 back.
extern uint32_t g_symbol_setup_error;
// Set by the first PrepareSymbolEngine.
extern bool g_symbol_engine_ready;

}  // namespace base::internal

#endif  // BASE_PROCESS_INTERNAL_CALL_STACK_SYMBOLS_H_
