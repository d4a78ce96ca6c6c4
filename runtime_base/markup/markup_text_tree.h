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
  enum class Kind : uint8_t { kDocument, kFragment, kElement, kText, kComment, kDoctype };
  // An attribute as the tree keeps it: interned names and the value's counted record.
  struct Attribute {
    MarkupName prefix = nullptr;
    MarkupName local_name = nullptr;
    MarkupText value;
  };
  // A node. Names stay interned records and texts sit in the tree's shared stores (read them
  // through NameOf, TextOf and AttributesOf), so that building a node copies and allocates as
  // little as the parse needs; UTF-8 is made only when the tree is dumped.
  struct Node {
    Kind kind = Kind::kDocument;
    MarkupNamespace ns = MarkupNamespace::kNone;
    bool has_public = false;
    bool has_system = false;
    // Text and comment nodes: their characters in the text store.
    uint32_t text_offset = 0;
    uint32_t text_length = 0;
    // Elements: their attributes in the attribute store.
    uint32_t attribute_offset = 0;
    uint32_t attribute_count = 0;
    // Elements and doctypes: the name.
    MarkupName name = nullptr;
    // Doctypes: the identifiers (null when missing).
    MarkupText public_id;
    MarkupText system_id;
    Node* parent = nullptr;
    Node* first_child = nullptr;
    Node* last_child = nullptr;
    Node* previous_sibling = nullptr;
    Node* next_sibling = nullptr;
    Node* contents = nullptr;  // a template's
  };

  explicit MarkupTextTree(bool fragment = false);
  ~MarkupTextTree() override;
  MarkupTextTree(const MarkupTextTree&) = delete;
  MarkupTextTree& operator=(const MarkupTextTree&) = delete;

  std::string Dump() const;
  // Statistics for benchmarks: the number of nodes made.
  size_t node_count() const { return node_count_; }
  // Encodings the tree builder asked to change to, by name.
  const std::vector<std::string>& encoding_changes() const { return encoding_changes_; }
  // The elements the tree builder offered a form element pointer to, with that form, in order.
  struct FormOffer {
    const Node* element;
    const Node* form;
  };
  const std::vector<FormOffer>& form_offers() const { return form_offers_; }

  // A node's name in UTF-8: an element's or doctype's name, "#document" or "#fragment" for a
  // root, "" for text and comments.
  std::string NameOf(const Node* node) const;
  // The characters of a text or comment node.
  std::u16string TextOf(const Node* node) const;
  // An element's attributes in order; valid until the next change to the tree.
  const Attribute* AttributesOf(const Node* node) const {
    return attributes_.data() + node->attribute_offset;
  }
  // The value (UTF-8, escaped as in the dump) of the attribute whose full name ("prefix:local"
  // for prefixed ones) is `name`, or false when the element has none.
  bool FindAttribute(const Node* node, const std::string& name, std::string* value) const;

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
  void InsertText8(MarkupNode parent, MarkupNode reference, const uint8_t* characters,
                   uint32_t length) override;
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
  // Nodes are made in blocks of this many and never move.
  static constexpr size_t kNodesPerBlock = 256;

  Node* NewNode(Kind kind);
  // Puts `characters` at the end of the text store and returns where they start.
  // 8-bit or 16-bit units, stored as 16-bit ones.
  template <typename Unit>
  uint32_t StoreText(const Unit* characters, uint32_t length);
  template <typename Unit>
  void AppendText(Node* node, const Unit* characters, uint32_t length);
  template <typename Unit>
  void InsertTextUnits(MarkupNode parent, MarkupNode reference, const Unit* characters,
                       uint32_t length);
  void Link(Node* parent, Node* child, Node* before);
  std::string AttributeNameOf(const Attribute& attribute) const;
  void DumpLine(const Node* node, size_t depth, std::string* out) const;

  std::vector<std::unique_ptr<Node[]>> blocks_;
  size_t node_count_ = 0;
  std::u16string text_;
  std::vector<Attribute> attributes_;
  Node* root_;
  MarkupName template_name_;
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
