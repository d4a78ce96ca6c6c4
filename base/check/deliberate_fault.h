// KILN_FAULTS_ON_PURPOSE: marks a function that ends the process with an access violation on
// purpose, by a store to address 0.
//
//   KILN_FAULTS_ON_PURPOSE void CrashHere() {
//     volatile int* volatile address = nullptr;
//     *address = 0;
//   }
//
// Such a store is exactly what the undefined-behaviour checker of sanitizer builds reports as a
// null store; it would then end the process with its own report and exit status instead of the
// fault that crash handling and tests expect. The checker of null pointers is kept off these few
// functions only (the attribute changes nothing in other builds). Usable on any function, any
// thread.

#ifndef BASE_CHECK_DELIBERATE_FAULT_H_
#define BASE_CHECK_DELIBERATE_FAULT_H_

#define KILN_FAULTS_ON_PURPOSE __attribute__((no_sanitize("null")))

#endif  // BASE_CHECK_DELIBERATE_FAULT_H_
