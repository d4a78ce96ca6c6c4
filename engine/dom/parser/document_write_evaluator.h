// DocumentWriteEvaluator: runs an inline script that is likely to call document.write in a
// context of its own, to learn early what it would write (so the resources of that markup can be
// fetched ahead). The context sees none of the page: its global has a `document` whose write and
// writeln only collect text, a `location` with the document's href and hostname, and `window`
// and `self` naming the global. Whatever the script does stays in that context; a script that
// throws writes what it wrote before throwing, and one that runs past the time budget is stopped.
//
//   DocumentWriteEvaluator evaluator(document);
//   if (evaluator.HasCapturedTexts() && DocumentWriteEvaluationEnabled()) {
//     evaluator.EnsureEvaluationContext(isolate);
//     std::u16string written = evaluator.Evaluate(isolate, source);
//   }
//
// Main thread only.

#ifndef ENGINE_DOM_PARSER_DOCUMENT_WRITE_EVALUATOR_H_
#define ENGINE_DOM_PARSER_DOCUMENT_WRITE_EVALUATOR_H_

#include <v8.h>

#include <string>

namespace engine {

class Document;

// The process-wide switch of evaluating scripts ahead; off by default. Returns the previous value.
bool DocumentWriteEvaluationEnabled();
bool SetDocumentWriteEvaluationEnabled(bool enabled);

class DocumentWriteEvaluator {
 public:
  // Captures the document's URL and its host name.
  explicit DocumentWriteEvaluator(const Document& document);
  ~DocumentWriteEvaluator();
  DocumentWriteEvaluator(const DocumentWriteEvaluator&) = delete;
  DocumentWriteEvaluator& operator=(const DocumentWriteEvaluator&) = delete;

  // Both captured texts are needed for an evaluation to mean anything.
  bool HasCapturedTexts() const { return !href_.empty() && !hostname_.empty(); }
  // Makes the evaluation context; true when this call made it.
  bool EnsureEvaluationContext(v8::Isolate* isolate);
  // What `source` writes through document.write and writeln, run in the evaluation context.
  std::u16string Evaluate(v8::Isolate* isolate, const std::u16string& source);

 private:
  static void Append(const v8::FunctionCallbackInfo<v8::Value>& info, bool newline);
  static void Write(const v8::FunctionCallbackInfo<v8::Value>& info);
  static void Writeln(const v8::FunctionCallbackInfo<v8::Value>& info);

  std::string href_;
  std::string hostname_;
  v8::Global<v8::Context> context_;
  // The text of the evaluation that runs now.
  std::u16string written_;
};

}  // namespace engine

#endif  // ENGINE_DOM_PARSER_DOCUMENT_WRITE_EVALUATOR_H_
