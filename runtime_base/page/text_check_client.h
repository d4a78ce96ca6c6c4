// TextCheckClient and ViewSpellCheckClient: the spell checker an embedder installed, as a frame
// records it (FrameCallRecorder): a frame holds one text-check client and a view one spell-check
// client. The document engine asks the checker through its own interfaces
// (engine/editing/spellcheck/spelling_clients.h), which the embedder's checker implements and
// installs on the engine's frames and pages; these records only say which checker a frame has.
// Neither holder owns it, so whoever installs a client takes it off every holder before deleting
// it.
//
//   class Checker : public runtime_base::TextCheckClient, public engine::TextChecker { ... };
//   frame->calls()->SetTextCheckClient(&checker);
//
// The engine thread (the thread that runs the page's scripts) only.

#ifndef RUNTIME_BASE_PAGE_TEXT_CHECK_CLIENT_H_
#define RUNTIME_BASE_PAGE_TEXT_CHECK_CLIENT_H_

namespace runtime_base {

class TextCheckClient {
 public:
  virtual ~TextCheckClient() = default;
};

class ViewSpellCheckClient {
 public:
  virtual ~ViewSpellCheckClient() = default;
};

}  // namespace runtime_base

#endif  // RUNTIME_BASE_PAGE_TEXT_CHECK_CLIENT_H_
