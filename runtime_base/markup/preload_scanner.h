// PreloadScanner and ScriptInjectionFilter: the markup parser's look-ahead for resources while it
// waits for scripts, and its filter of script-like content in the input.
//
//   runtime_base::PreloadScanner scanner(runtime_base::PreloadScanner::kMainDocument);
//   scanner.AppendToInput(input);
//   std::vector<runtime_base::PreloadRequest> requests = scanner.Scan(base_url);
//
// The scanner keeps the text it is given and finds nothing yet: resource preloading comes with
// the loader's fetching, and the parser works the same with or without it. The filter lets every
// token through (enabled() is false, so the parser does not even track token sources). Each is
// one parser's, on its thread.

#ifndef RUNTIME_BASE_MARKUP_PRELOAD_SCANNER_H_
#define RUNTIME_BASE_MARKUP_PRELOAD_SCANNER_H_

#include <stdint.h>

#include <string>
#include <vector>

#include "runtime_base/markup/markup_input_string.h"

namespace runtime_base {

// One resource a scanner found: its URL and kind.
struct PreloadRequest {
  std::string url;
  int32_t kind = 0;
};

class PreloadScanner {
 public:
  enum Kind : int32_t { kMainDocument = 0, kInsertion = 1 };

  explicit PreloadScanner(Kind kind) : kind_(kind) {}
  Kind kind() const { return kind_; }
  void AppendToInput(const MarkupInputString& text) { input_.Append(text); }
  uint64_t pending_length() const { return input_.Length(); }
  // FIXME: finds the resources of the scanned text once the loader can fetch them ahead.
  std::vector<PreloadRequest> Scan(const std::string& base_url) { return {}; }

 private:
  Kind kind_;
  MarkupInputString input_;
};

class ScriptInjectionFilter {
 public:
  // The state word: 0 never initialised, 1 initialised for fragment parsing, 2 for a document.
  int32_t state() const { return state_; }
  void set_state(int32_t state) { state_ = state; }
  bool enabled() const { return false; }

 private:
  int32_t state_ = 0;
};

}  // namespace runtime_base

#endif  // RUNTIME_BASE_MARKUP_PRELOAD_SCANNER_H_
