// CodeLocation: the place in the source where a task, a timer or a lock acquisition was created.
//
//   base::CodeLocation here = KILN_FROM_HERE;   // function, file, line and program counter
//   runner->PostTaskAfter(KILN_FROM_HERE, std::move(task), delay);
//
// A location only points at constant data of the program (the texts are never copied), so it is
// a small value passed by copy on any thread. GetCallerAddress gives the program counter of the
// code that calls it.

#ifndef BASE_CALLBACK_CODE_LOCATION_H_
#define BASE_CALLBACK_CODE_LOCATION_H_

#include <stdint.h>

#include <string>

namespace base {

// The address to which this call returns: the program counter of the instruction after the call
// in the calling function. Never inlined, so that the value names the calling site: two call
// sites give two values, one site gives the same value each time.
const void* GetCallerAddress();

class CodeLocation {
 public:
  // The location of code that gave none (a timer that was never started, for example): both
  // names are the same fixed text, the line is -1 and there is no program counter.
  constexpr CodeLocation() = default;

  // `function_name` and `file_name` must point at constant text that lives as long as the
  // program; `line` is -1 when unknown; `program_counter` may be null.
  constexpr CodeLocation(const char* function_name, const char* file_name, int32_t line,
                         const void* program_counter)
      : function_name_(function_name),
        file_name_(file_name),
        line_(line),
        program_counter_(program_counter) {}

  const char* function_name() const { return function_name_; }
  const char* file_name() const { return file_name_; }
  int32_t line() const { return line_; }
  const void* program_counter() const { return program_counter_; }

  // "function@file:line", the form used in logs and trace arguments.
  std::string ToText() const;

  friend bool operator==(const CodeLocation&, const CodeLocation&) = default;

 private:
  static constexpr const char kUnknown[] = "[unknown]";

  const char* function_name_ = kUnknown;
  const char* file_name_ = kUnknown;
  int32_t line_ = -1;
  const void* program_counter_ = nullptr;
};

}  // namespace base

// The location of the code that writes it, with its program counter.
#define KILN_FROM_HERE \
  ::base::CodeLocation(__func__, __FILE__, __LINE__, ::base::GetCallerAddress())

#endif  // BASE_CALLBACK_CODE_LOCATION_H_
