// InstructionStyleSheet: the fetched CSS sheet of a style-sheet processing instruction. It fetches
// through the document's style-sheet fetcher, makes the sheet object the instruction owns once
// the response is complete, parses the text into it, and answers the style engine's queries for
// the instruction's sheet (an alternate one takes no part in style).
//
// Made by the instruction through the hooks InstallInstructionStyleSheets installs; collected,
// held by its instruction. Main thread only.

#ifndef ENGINE_HTML_ELEMENTS_INSTRUCTION_STYLE_SHEET_H_
#define ENGINE_HTML_ELEMENTS_INSTRUCTION_STYLE_SHEET_H_

#include "engine/css/rules/style_sheet_resource.h"
#include "engine/dom/hooks/instruction_sheet_hooks.h"

namespace engine {

class Node;
class ParsedMediaQueryList;
class ParsedStyleSheet;
class ProcessingInstruction;
class StyleSheet;

class InstructionStyleSheet final : public InstructionSheetLoad, public StyleSheetResourceClient {
 public:
  explicit InstructionStyleSheet(ProcessingInstruction* owner) : owner_(owner) {}
  ~InstructionStyleSheet() override;

  // Starts the fetch of `url` for `owner`; null when the document has no loader or the fetch is
  // refused at once.
  static InstructionStyleSheet* Start(ProcessingInstruction* owner,
                                      const runtime_base::ParsedUrl& url,
                                      const RefString& charset);

  // InstructionSheetLoad.
  void Trace(runtime_base::GcTracer* tracer) const override;
  void CreateSheet(const runtime_base::ParsedUrl& base_url, const RefString& charset,
                   const RefString& title, const RefString& media, bool alternate) override;
  void ParseFetchedText() override;
  bool SheetIsLoading() const override;
  bool HasSheet() const override { return sheet_ != nullptr; }
  void ReleaseFetch() override;
  void DetachSheet() override;

  // StyleSheetResourceClient.
  void OnSheetFinished(const RefString& url, const runtime_base::ParsedUrl& base_url,
                       int32_t referrer_policy, const RefString& charset,
                       StyleSheetResource* resource) override;
  const char* DebugName() const override { return "InstructionStyleSheet"; }

  StyleSheet* sheet() const { return sheet_; }
  // Run by the collector when the load dies: a fetch under way stops telling it.
  void PreFinalize() { ReleaseFetch(); }

  // The style engine's queries over instructions: the sheet's rules (null while there is none or
  // it is an alternate one) with its media list, and the sheet object scripts see.
  static ParsedStyleSheet* SheetOfOwner(Node* node, const ParsedMediaQueryList** media);
  static StyleSheet* SheetObjectOfOwner(Node* node);

 private:
  ProcessingInstruction* owner_;
  StyleSheetResource* resource_ = nullptr;
  // The response being taken in, between OnSheetFinished and ParseFetchedText.
  StyleSheetResource* fetched_ = nullptr;
  StyleSheet* sheet_ = nullptr;
  bool alternate_ = false;
};

// Installs the instruction sheet hooks (engine/dom/hooks/instruction_sheet_hooks.h).
void InstallInstructionStyleSheets();

}  // namespace engine

#endif  // ENGINE_HTML_ELEMENTS_INSTRUCTION_STYLE_SHEET_H_
