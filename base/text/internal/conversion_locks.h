// The two locks of the double conversion: 0 guards the big-integer free lists and pool, 1 the
// growth of the powers-of-five cache. Lock 1 is taken before lock 0, never the reverse.

#ifndef BASE_TEXT_INTERNAL_CONVERSION_LOCKS_H_
#define BASE_TEXT_INTERNAL_CONVERSION_LOCKS_H_

namespace base::internal {

void AcquireConversionLockWord(int number);
void ReleaseConversionLockWord(int number);

}  // namespace base::internal

#endif  // BASE_TEXT_INTERNAL_CONVERSION_LOCKS_H_
