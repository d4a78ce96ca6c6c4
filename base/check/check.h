// Assertions in two tiers.
//
//   KILN_CHECK(index < size, "index out of range");   // always on: a fatal trap when false
//   KILN_DCHECK(IsSorted(list), "list must be sorted"); // debug builds only
//   KILN_NOTREACHED("unknown state");                  // always a fatal trap
//
// A failed check is a broken invariant whose continuation would corrupt memory or data: the
// process stops at once through CheckFailed, which reports the condition, the message and the
// place, and then traps. It is never an error return and never to be used for validating input
// from outside the process. Any thread may check.

#ifndef BASE_CHECK_CHECK_H_
#define BASE_CHECK_CHECK_H_

namespace base {

// Reports "file:line: Check failed: condition. message" and ends the process with a trap.
// Never returns.
[[noreturn]] void CheckFailed(const char* file, int line, const char* condition,
                              const char* message);

}  // namespace base

#define KILN_CHECK(condition, message)                                \
  do {                                                                \
    if (__builtin_expect(!(condition), 0)) [[unlikely]]               \
      ::base::CheckFailed(__FILE__, __LINE__, #condition, (message)); \
  } while (0)

#define KILN_NOTREACHED(message) ::base::CheckFailed(__FILE__, __LINE__, "unreachable", (message))

#ifdef NDEBUG
// The condition is still compiled (so it cannot rot) but never evaluated.
#define KILN_DCHECK(condition, message) \
  do {                                  \
    if (false && (condition)) {         \
    }                                   \
    (void)sizeof(message);              \
  } while (0)
#define KILN_DCHECK_IS_ON 0
#else
#define KILN_DCHECK(condition, message) KILN_CHECK(condition, message)
#define KILN_DCHECK_IS_ON 1
#endif

#endif  // BASE_CHECK_CHECK_H_
