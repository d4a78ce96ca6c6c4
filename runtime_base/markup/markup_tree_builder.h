// MarkupTreeBuilder: the HTML Standard's tree construction stage. It takes TreeBuilderTokens one
// at a time and builds the tree through a MarkupTreeSink: every insertion mode, the stack of open
// elements and the list of active formatting elements with the adoption agency algorithm, foster
// parenting, templates, foreign (SVG and MathML) content, the doctype's compatibility modes and
// the fragment case.
//
//   runtime_base::MarkupTreeBuilder builder(&sink, options, &errors);
//   builder.set_tokenizer(&tokenizer);           // it switches the tokenizer's states
//   builder.ConstructTree(&token);               // for each token, the end-of-file one last
//   if (builder.HasPendingScript()) { MarkupNode script = builder.TakePendingScript(); ... }
//
// A script end tag leaves the script element in the pending-script slot, for the parser to hand
// to its script runner before the next token. Markup is never refused: errors are recorded and
// the standard's recovery applies. Nothing recurses with the depth of the markup: the stack of
// open elements and the formatting list are vectors. The builder holds sink nodes (VisitHeldNodes
// names them for the sink's collector). One parser's, on its thread.

#ifndef RUNTIME_BASE_MARKUP_MARKUP_TREE_BUILDER_H_
#define RUNTIME_BASE_MARKUP_MARKUP_TREE_BUILDER_H_

#include <stdint.h>

#include <array>
#include <string>
#include <vector>

#include "runtime_base/markup/markup_parse_errors.h"
#include "runtime_base/markup/markup_token.h"
#include "runtime_base/markup/markup_tokenizer.h"
#include "runtime_base/markup/markup_tree_sink.h"

namespace runtime_base {

enum class InsertionMode : uint8_t {
  kInitial,
  kBeforeHtml,
  kBeforeHead,
  kInHead,
  kInHeadNoscript,
  kAfterHead,
  kInBody,
  kText,
  kInTable,
  kInTableText,
  kInCaption,
  kInColumnGroup,
  kInTableBody,
  kInRow,
  kInCell,
  kInSelect,
  kInSelectInTable,
  kInTemplate,
  kAfterBody,
  kInFrameset,
  kAfterFrameset,
  kAfterAfterBody,
  kAfterAfterFrameset,
};

class MarkupTreeBuilder {
 public:
  MarkupTreeBuilder(MarkupTreeSink* sink, MarkupParserOptions options, MarkupParseErrors* errors);
  ~MarkupTreeBuilder();
  MarkupTreeBuilder(const MarkupTreeBuilder&) = delete;
  MarkupTreeBuilder& operator=(const MarkupTreeBuilder&) = delete;

  // The fragment case: `context_name` in `context_ns` is the context element (`context_node`,
  // may be null); the tree is built under a root html element whose children move to the sink's
  // root at Finish. `form_ancestor` is the context's nearest form element, or null.
  // `context_encoding_is_html`: the context's encoding attribute names text/html or
  // application/xhtml+xml, which makes a MathML annotation-xml context read its markup as HTML.
  void InitializeForFragment(MarkupNamespace context_ns, MarkupName context_name,
                             MarkupNode context_node, MarkupNode form_ancestor,
                             bool context_encoding_is_html = false);
  void set_tokenizer(MarkupTokenizer* tokenizer) { tokenizer_ = tokenizer; }
  // Where the token being processed began (for the pending script's position).
  void set_position(uint32_t line, uint32_t column) {
    line_ = line;
    column_ = column;
  }
  uint32_t line() const { return line_; }
  uint32_t column() const { return column_; }

  void ConstructTree(TreeBuilderToken* token);
  // After the end-of-file token: the fragment case moves the built children to the root.
  void Finish();

  bool IsFragment() const { return fragment_; }
  bool HasPendingScript() const { return pending_script_ != nullptr; }
  // The script element waiting to be run and where its start tag was; the slot becomes empty.
  MarkupNode TakePendingScript(uint32_t* line, uint32_t* column);
  InsertionMode insertion_mode() const { return mode_; }
  // Text is inserted at once, and nothing is queued: both are always false.
  bool HasPendingText() const { return false; }
  bool HasQueuedTasks() const { return false; }

  // Calls `visit(context, node)` for every node the builder holds.
  void VisitHeldNodes(void (*visit)(void* context, MarkupNode node), void* context) const;

 private:
  struct OpenElement {
    MarkupNode node = nullptr;
    MarkupName name = nullptr;
    HtmlTag tag = HtmlTag::kUnknownTag;
    MarkupNamespace ns = MarkupNamespace::kHtml;
    bool html_integration_point = false;
  };
  // The stack of open elements, counting the HTML elements of each tag it holds, so that a search
  // for a tag that is not open costs nothing however deep the stack is (every nested block asks
  // whether a p element is open). Entries change only through these members.
  class OpenElementStack {
   public:
    using const_iterator = std::vector<OpenElement>::const_iterator;
    size_t size() const { return elements_.size(); }
    bool empty() const { return elements_.empty(); }
    const OpenElement& back() const { return elements_.back(); }
    const OpenElement& operator[](size_t i) const { return elements_[i]; }
    const_iterator begin() const { return elements_.begin(); }
    const_iterator end() const { return elements_.end(); }
    void push_back(const OpenElement& element) { Insert(elements_.size(), element); }
    void pop_back() { Erase(elements_.size() - 1); }
    void Insert(size_t index, const OpenElement& element);
    void Erase(size_t index);
    void Replace(size_t index, const OpenElement& element);
    // How many HTML elements of `tag` the stack holds.
    uint32_t HtmlCount(HtmlTag tag) const { return html_counts_[static_cast<size_t>(tag)]; }

   private:
    void Count(const OpenElement& element, int32_t delta);
    std::vector<OpenElement> elements_;
    std::array<uint32_t, static_cast<size_t>(HtmlTag::kTagCount)> html_counts_{};
  };
  struct FormattingEntry {
    bool marker = false;
    OpenElement element;
    std::vector<MarkupAttribute> attributes;
  };
  struct InsertionPlace {
    MarkupNode parent;
    MarkupNode before;  // null: at the end
  };
  using Token = TreeBuilderToken;

  // The dispatcher and the modes.
  void ProcessToken(Token& token);
  void ProcessCharacters(Token& token);
  void ProcessCharacters8(const uint8_t* characters, uint32_t length);
  // Whether a character run goes in whole (in body or text, under an HTML element).
  bool InsertsRunsWhole() const;
  void ProcessInMode(InsertionMode mode, Token& token);
  bool UseForeignContentRules(const Token& token) const;
  void ProcessForeignContent(Token& token);
  bool HandleSpaceCommentDoctypeOrHtml(Token& token);
  void Initial(Token& token);
  void BeforeHtml(Token& token);
  void BeforeHead(Token& token);
  void InHead(Token& token);
  void InHeadNoscript(Token& token);
  void AfterHead(Token& token);
  void InBody(Token& token);
  void InBodyStartTag(Token& token);
  void InBodyEndTag(Token& token);
  void InBodyAnyOtherEndTag(Token& token);
  void Text(Token& token);
  void InTable(Token& token);
  void InTableText(Token& token);
  void InCaption(Token& token);
  void InColumnGroup(Token& token);
  void InTableBody(Token& token);
  void InRow(Token& token);
  void InCell(Token& token);
  void InSelect(Token& token);
  void InSelectInTable(Token& token);
  void InTemplate(Token& token);
  void AfterBody(Token& token);
  void InFrameset(Token& token);
  void AfterFrameset(Token& token);
  void AfterAfterBody(Token& token);
  void AfterAfterFrameset(Token& token);

  // The stack of open elements.
  const OpenElement& CurrentNode() const { return stack_.back(); }
  // Optimization: inline, as every token asks (for the tokenizer's CDATA rule and the choice of
  // foreign content rules).
  const OpenElement& AdjustedCurrentNode() const {
    if (fragment_ && stack_.size() == 1) return context_;
    return stack_.back();
  }
  bool CurrentIs(HtmlTag tag) const;
  bool IsHtml(const OpenElement& element, HtmlTag tag) const {
    return element.tag == tag && element.ns == MarkupNamespace::kHtml;
  }
  void Pop();
  void PopUntilTagPopped(HtmlTag tag);
  void PopUntilOneOfPopped(std::initializer_list<HtmlTag> tags);
  void RemoveFromStack(MarkupNode node);
  int32_t StackIndexOf(MarkupNode node) const;
  bool InStack(HtmlTag tag) const;
  enum class Scope { kDefault, kListItem, kButton, kTable, kSelect };
  bool HasInScope(HtmlTag tag, Scope scope) const;
  bool HasNodeInScope(MarkupNode node) const;
  bool HasHeadingInScope() const;
  static bool IsForeignScopeElement(const OpenElement& element);
  static bool IsScopeBoundary(const OpenElement& element, Scope scope);
  static bool IsSpecial(const OpenElement& element);
  void GenerateImpliedEndTags(HtmlTag except = HtmlTag::kUnknownTag);
  void GenerateAllImpliedEndTagsThoroughly();
  void ClearStackBackTo(std::initializer_list<HtmlTag> tags);
  void ResetInsertionMode();
  void ClosePElement();
  void CloseCell();

  // Insertion.
  InsertionPlace AppropriatePlace(MarkupNode override_target = nullptr);
  InsertionPlace AppropriatePlaceIn(const OpenElement& target);
  OpenElement CreateElement(const Token& token, MarkupNamespace ns, MarkupNode intended_parent);
  OpenElement CreateElementFrom(MarkupName name, HtmlTag tag, MarkupNamespace ns,
                                const std::vector<MarkupAttribute>& attributes,
                                MarkupNode intended_parent);
  void InsertAt(const InsertionPlace& place, MarkupNode node);
  const OpenElement& InsertHtmlElement(const Token& token);
  const OpenElement& InsertForeignElement(const Token& token, MarkupNamespace ns);
  void InsertCharacters(const char16_t* characters, uint32_t length, bool fits_8bit);
  void InsertCharacters8(const uint8_t* characters, uint32_t length);
  void InsertComment(const Token& token, MarkupNode parent = nullptr);
  void InsertSelfClosingHtmlElement(Token& token);
  void ParseRawText(Token& token, MarkupTokenizerState state);

  // The list of active formatting elements.
  void PushFormatting(const OpenElement& element, const Token& token);
  void PushMarker();
  void ClearFormattingToLastMarker();
  int32_t FormattingIndexOf(MarkupNode node) const;
  int32_t LastFormattingWithTag(HtmlTag tag) const;
  void ReconstructFormatting();
  // True when the end tag was handled; false: act as any other end tag.
  bool RunAdoptionAgency(Token& token);

  // Foreign content.
  static void AdjustSvgAttributes(Token& token);
  static void AdjustMathMlAttributes(Token& token);
  static void AdjustForeignAttributes(Token& token);
  static MarkupName AdjustSvgTagName(MarkupName name);

  void Error(const char* name) { errors_->Record(name, line_, column_); }
  void StopParsing();
  void FlushPendingTableText();
  void SetTokenizerCdata();
  void Acknowledge(Token& token) { token.self_closing = false; }

  MarkupTreeSink* sink_;
  MarkupParserOptions options_;
  MarkupParseErrors* errors_;
  MarkupTokenizer* tokenizer_ = nullptr;
  InsertionMode mode_ = InsertionMode::kInitial;
  InsertionMode original_mode_ = InsertionMode::kInitial;
  std::vector<InsertionMode> template_modes_;
  OpenElementStack stack_;
  std::vector<FormattingEntry> formatting_;
  MarkupNode head_ = nullptr;
  MarkupNode form_ = nullptr;
  bool frameset_ok_ = true;
  bool foster_parenting_ = false;
  bool skip_next_newline_ = false;
  bool stopped_ = false;
  bool fragment_ = false;
  OpenElement context_;
  MarkupNode fragment_html_ = nullptr;
  MarkupQuirksMode quirks_mode_ = MarkupQuirksMode::kNoQuirks;
  // 8-bit characters widened for the steps that take 16-bit ones.
  std::u16string widened_characters_;
  std::u16string pending_table_text_;
  bool pending_table_text_fits_8bit_ = true;
  bool pending_table_text_has_non_space_ = false;
  MarkupNode pending_script_ = nullptr;
  uint32_t script_line_ = 0;
  uint32_t script_column_ = 0;
  uint32_t line_ = 0;
  uint32_t column_ = 0;
};

}  // namespace runtime_base

#endif  // RUNTIME_BASE_MARKUP_MARKUP_TREE_BUILDER_H_
