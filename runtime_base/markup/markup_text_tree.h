// MarkupTextTree: a plain tree of markup nodes built through the MarkupTreeSink interface, with
// a text dump; and ParseMarkup, which runs the tokenizer and the tree builder over a text into
// such a tree. Tree-construction tests, the fuzz target and the benchmarks use it, so that they
// run without the document engine.
//
//   runtime_base::MarkupParseErrors errors;
//   runtime_base::MarkupTextTree tree;
//   runtime_base::ParseMarkup(u"<p>a<b>c", &tree, &errors);
//   tree.Dump();
//   // #document
//   //   <html>
//   //     <head>
//   //     <body>
//   //       <p>
//   //         "a"
//   //         <b>
//   //           "c"
//
// Dump lines: elements as <name attr="value"> with attributes sorted (foreign elements carry
// "svg " or "math " before the name, namespaced attributes their prefix), text in double quotes,
// comments as <!-- text -->, a doctype as <!DOCTYPE name "public" "system">, template contents
// as a "content" line above the contents. The document line names its mode: "#document",
// "#document (quirks)" or "#document (limited-quirks)"; a fragment's is "#fragment". Backslash,
// quotes, line feed, carriage return and tab are escaped; everything else is UTF-8. The tree owns
// its nodes; one thread's.

#ifndef RUNTIME_BASE_MARKUP_MARKUP_TEXT_TREE_H_
#define RUNTIME_BASE_MARKUP_MARKUP_TEXT_TREE_H_

#include <stddef.h>
#include <stdint.h>

#include <memory>
#include <string>
#include <vector>

#include "runtime_base/markup/markup_parse_errors.h"
#include "runtime_base/markup/markup_tokenizer.h"
#include "runtime_base/markup/markup_tree_sink.h"

namespace runtime_base {

class MarkupTextTree final : public MarkupTreeSink {
 public:
  enum class Kind { kDocument, kFragment, kElement, kText, kComment, kDoctype };
  struct Node {
    Kind kind;
    MarkupNamespace ns = MarkupNamespace::kNone;
    std::string name;  // UTF-8
    std::vector<std::pair<std::string, std::string>> attributes;
    std::u16string text;
    std::string public_id;
    std::string system_id;
    bool has_public = false;
    bool has_system = false;
    Node* parent = nullptr;
    std::vector<Node*> children;
    Node* contents = nullptr;  // a template's
  };

  explicit MarkupTextTree(bool fragment = false);
  ~MarkupTextTree() override;

  std::string Dump() const;
  // Statistics for benchmarks: the number of nodes made.
  size_t node_count() const { return nodes_.size(); }
  // Encodings the tree builder asked to change to, by name.
  const std::vector<std::string>& encoding_changes() const { return encoding_changes_; }
  // The elements the tree builder offered a form element pointer to, with that form, in order.
  struct FormOffer {
    const Node* element;
    const Node* form;
  };
  const std::vector<FormOffer>& form_offers() const { return form_offers_; }

  // MarkupTreeSink.
  MarkupNode Root() override { return root_; }
  MarkupNode CreateElement(MarkupNamespace ns, MarkupName local_name,
                           const MarkupAttribute* attributes, size_t count,
                           MarkupNode intended_parent) override;
  MarkupNode CreateComment(const MarkupText& data) override;
  void AppendChild(MarkupNode parent, MarkupNode child) override;
  void InsertBefore(MarkupNode parent, MarkupNode child, MarkupNode reference) override;
  void InsertText(MarkupNode parent, MarkupNode reference, const char16_t* characters,
                  uint32_t length, bool fits_8bit) override;
  void Detach(MarkupNode node) override;
  void MoveChildren(MarkupNode from, MarkupNode to) override;
  MarkupNode ParentOf(MarkupNode node) override;
  MarkupNode TemplateContents(MarkupNode template_element) override;
  void AddMissingAttributes(MarkupNode element, const MarkupAttribute* attributes,
                            size_t count) override;
  void AppendDoctype(MarkupName name, const MarkupText& public_id,
                     const MarkupText& system_id) override;
  void SetQuirksMode(MarkupQuirksMode mode) override { quirks_mode_ = mode; }
  void AssociateWithFormWhileParsing(MarkupNode element, MarkupNode form, MarkupNode) override {
    form_offers_.push_back({static_cast<Node*>(element), static_cast<Node*>(form)});
  }
  void ChangeEncoding(TextEncoding encoding) override {
    encoding_changes_.push_back(encoding.name());
  }

 private:
  Node* NewNode(Kind kind);

  std::vector<std::unique_ptr<Node>> nodes_;
  Node* root_;
  MarkupQuirksMode quirks_mode_ = MarkupQuirksMode::kNoQuirks;
  std::vector<std::string> encoding_changes_;
  std::vector<FormOffer> form_offers_;
};

// What ParseMarkup parses: the whole text, or the text cut into chunks of `chunk_size`
// characters given one after another (0: at once); a fragment under `fragment_context` when it is
// not empty: an HTML tag name, or "svg NAME" or "math NAME" for an element of those namespaces.
struct MarkupParseRequest {
  std::u16string text;
  size_t chunk_size = 0;
  std::string fragment_context;
  MarkupParserOptions options;
};

// Parses into `tree` (which must have been made for a fragment when the request is one).
void ParseMarkup(const MarkupParseRequest& request, MarkupTextTree* tree,
                 MarkupParseErrors* errors);

}  // namespace runtime_base

#endif  // RUNTIME_BASE_MARKUP_MARKUP_TEXT_TREE_H_
