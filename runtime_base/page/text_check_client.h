// TextCheckClient and ViewSpellCheckClient: what the document engine asks of a spell checker, and
// TextCheckCompletion, how an asynchronous check answers. A frame holds one text-check client and
// a view one spell-check client (FrameCallRecorder); neither owns it, so whoever installs a
// client takes it off every holder before deleting it.
//
//   class Checker : public runtime_base::TextCheckClient { ... };
//   frame->calls()->SetTextCheckClient(&checker);
//   checker.RequestTextCheck(text, std::move(completion));   // answers the completion once
//
// A stand-in for the document engine's spell-check interfaces, which replace it. The engine
// thread (the thread that runs the page's scripts) only.

#ifndef RUNTIME_BASE_PAGE_TEXT_CHECK_CLIENT_H_
#define RUNTIME_BASE_PAGE_TEXT_CHECK_CLIENT_H_

#include <stdint.h>

#include <memory>
#include <string>
#include <vector>

#include "runtime_base/strings/ref_string_record.h"

namespace runtime_base {

inline constexpr int32_t kTextCheckMisspelling = 2;

// One finding: its kind, where it starts and how long it is (UTF-16 units of the checked text),
// and a suggested replacement (null for none).
struct TextCheckResult {
  int32_t kind = kTextCheckMisspelling;
  int32_t location = 0;
  int32_t length = 0;
  const RefStringRecord* replacement = nullptr;
};

class TextCheckCompletion {
 public:
  virtual ~TextCheckCompletion() = default;
  virtual void DidFinishCheckingText(const std::vector<TextCheckResult>& results) = 0;
  virtual void DidCancelCheckingText() = 0;
};

class TextCheckClient {
 public:
  virtual ~TextCheckClient() = default;
  // Checks `text` up to its first misspelling and writes where it lies; leaves both outputs alone
  // when there is none.
  virtual void FindFirstMisspelling(const RefStringRecord* text, int32_t* location,
                                    int32_t* length) = 0;
  // Checks `text` and answers `completion` once, finished or cancelled.
  virtual void RequestTextCheck(const RefStringRecord* text,
                                std::unique_ptr<TextCheckCompletion> completion) = 0;
};

// The view's side of spell checking; the engine asks it nothing the stand-in needs yet.
class ViewSpellCheckClient {
 public:
  virtual ~ViewSpellCheckClient() = default;
};

// The record's text as UTF-16 (8-bit records widened); empty for null.
std::u16string RefStringRecordToUtf16(const RefStringRecord* text);

}  // namespace runtime_base

#endif  // RUNTIME_BASE_PAGE_TEXT_CHECK_CLIENT_H_
