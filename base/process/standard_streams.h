// The standard streams at start-up: descriptors 0 to 2 name them from the program's first line.
//
//   int main(int argc, char** argv) {
//     base::OpenMissingStandardStreams();
//     ...
//   }
//
// A process started without them (the relaunch agent's target, a child of a daemon, a child of a
// process that marked its streams close-on-exec) would otherwise get its first own descriptors
// there, where handle 0 means "none" and the streams would be written into them. Call it first
// in main, before any other thread exists.

#ifndef BASE_PROCESS_STANDARD_STREAMS_H_
#define BASE_PROCESS_STANDARD_STREAMS_H_

namespace base {

// Opens /dev/null on each of descriptors 0 to 2 that is not open; the open ones are left as they
// are.
void OpenMissingStandardStreams();

}  // namespace base

#endif  // BASE_PROCESS_STANDARD_STREAMS_H_
