#include "app/api/process/process_functions.h"

#include <iostream>

#include "base/check/deliberate_fault.h"
#include "base/text/utf_conversion.h"

namespace app {

KILN_FAULTS_ON_PURPOSE void CrashProcessDeliberately() {
  // A volatile null pointer, so that the compiler keeps the write and the fault happens here.
  volatile int* volatile address = nullptr;
  *address = 0;
  __builtin_trap();
}

void WriteToStandardStream(const std::u16string& text) {
  std::cout << base::ConvertWideToUtf8(text);
  std::cout.flush();
}

}  // namespace app
