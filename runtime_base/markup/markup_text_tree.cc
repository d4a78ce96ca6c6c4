#include "runtime_base/markup/markup_text_tree.h"

#include <algorithm>
#include <string>
#include <utility>

#include "base/check/check.h"
#include "base/text/utf_conversion.h"
#include "runtime_base/markup/markup_input_string.h"
#include "runtime_base/markup/markup_token.h"
#include "runtime_base/markup/markup_tree_builder.h"
#include "runtime_base/text/text_codec.h"

namespace runtime_base {
namespace {

// UTF-16 as UTF-8 (unpaired surrogates become U+FFFD), escaped when asked.
std::string Utf8Of(const char16_t* text, size_t length, bool escape) {
  std::string utf8;
  (void)base::ConvertWideToUtf8Into(text, length, &utf8);
  if (!escape) return utf8;
  std::string out;
  for (char c : utf8) {
    const char* escaped = c == '\\'   ? "\\\\"
                          : c == '"'  ? "\\\""
                          : c == '\n' ? "\\n"
                          : c == '\r' ? "\\r"
                          : c == '\t' ? "\\t"
                                      : nullptr;
    if (escaped != nullptr) {
      out += escaped;
    } else {
      out.push_back(c);
    }
  }
  return out;
}

std::u16string UnitsOf(const RefStringRecord* record) {
  std::u16string units;
  if (record == nullptr) return units;
  for (uint32_t i = 0; i < record->length; ++i) {
    units.push_back(record->Is8Bit() ? record->Characters8()[i] : record->Characters16()[i]);
  }
  return units;
}

std::string Utf8OfRecord(const RefStringRecord* record, bool escape) {
  std::u16string units = UnitsOf(record);
  return Utf8Of(units.data(), units.size(), escape);
}

using Node = MarkupTextTree::Node;

std::string AttributeName(const MarkupAttribute& attribute) {
  std::string name;
  if (attribute.prefix != nullptr) name = Utf8OfRecord(attribute.prefix, false) + ":";
  return name + Utf8OfRecord(attribute.local_name, false);
}

void DumpNode(const Node& node, size_t depth, std::string* out);

void DumpLine(const Node& node, size_t depth, std::string* out) {
  out->append(depth * 2, ' ');
  switch (node.kind) {
    case MarkupTextTree::Kind::kDocument:
    case MarkupTextTree::Kind::kFragment:
      *out += node.name;
      break;
    case MarkupTextTree::Kind::kElement: {
      *out += "<";
      if (node.ns == MarkupNamespace::kSvg) *out += "svg ";
      if (node.ns == MarkupNamespace::kMathMl) *out += "math ";
      *out += node.name;
      auto attributes = node.attributes;
      std::sort(attributes.begin(), attributes.end());
      for (const auto& [name, value] : attributes) *out += " " + name + "=\"" + value + "\"";
      *out += ">";
      break;
    }
    case MarkupTextTree::Kind::kText:
      *out += "\"" + Utf8Of(node.text.data(), node.text.size(), true) + "\"";
      break;
    case MarkupTextTree::Kind::kComment:
      *out += "<!-- " + Utf8Of(node.text.data(), node.text.size(), true) + " -->";
      break;
    case MarkupTextTree::Kind::kDoctype:
      *out += "<!DOCTYPE " + node.name;
      if (node.has_public || node.has_system) {
        *out += " \"" + node.public_id + "\" \"" + node.system_id + "\"";
      }
      *out += ">";
      break;
  }
  out->push_back('\n');
}

void DumpNode(const Node& root, size_t depth, std::string* out) {
  // Pre-order without recursion, so that deep trees dump too; template contents are visited as
  // the first "child" of their element.
  struct Frame {
    const Node* node;
    size_t depth;
  };
  std::vector<Frame> pending{{&root, depth}};
  while (!pending.empty()) {
    Frame frame = pending.back();
    pending.pop_back();
    if (frame.node == nullptr) continue;
    if (frame.node->kind == MarkupTextTree::Kind::kFragment && frame.node->parent == nullptr &&
        frame.node != &root) {
      // A template's contents.
      out->append(frame.depth * 2, ' ');
      *out += "content\n";
    } else {
      DumpLine(*frame.node, frame.depth, out);
    }
    for (size_t i = frame.node->children.size(); i-- > 0;) {
      pending.push_back({frame.node->children[i], frame.depth + 1});
    }
    if (frame.node->contents != nullptr) pending.push_back({frame.node->contents, frame.depth + 1});
  }
}

}  // namespace

MarkupTextTree::MarkupTextTree(bool fragment) {
  root_ = NewNode(fragment ? Kind::kFragment : Kind::kDocument);
  root_->name = fragment ? "#fragment" : "#document";
}

MarkupTextTree::~MarkupTextTree() = default;

Node* MarkupTextTree::NewNode(Kind kind) {
  nodes_.push_back(std::make_unique<Node>());
  nodes_.back()->kind = kind;
  return nodes_.back().get();
}

std::string MarkupTextTree::Dump() const {
  std::string out;
  if (root_->kind == Kind::kDocument) {
    root_->name = quirks_mode_ == MarkupQuirksMode::kQuirks          ? "#document (quirks)"
                  : quirks_mode_ == MarkupQuirksMode::kLimitedQuirks ? "#document (limited-quirks)"
                                                                     : "#document";
  }
  DumpNode(*root_, 0, &out);
  return out;
}

MarkupNode MarkupTextTree::CreateElement(MarkupNamespace ns, MarkupName local_name,
                                         const MarkupAttribute* attributes, size_t count,
                                         MarkupNode) {
  Node* node = NewNode(Kind::kElement);
  node->ns = ns;
  node->name = Utf8OfRecord(local_name, false);
  for (size_t i = 0; i < count; ++i) {
    node->attributes.emplace_back(AttributeName(attributes[i]),
                                  Utf8OfRecord(attributes[i].value.record(), true));
  }
  if (ns == MarkupNamespace::kHtml && node->name == "template") {
    node->contents = NewNode(Kind::kFragment);
  }
  return node;
}

MarkupNode MarkupTextTree::CreateComment(const MarkupText& data) {
  Node* node = NewNode(Kind::kComment);
  node->text = UnitsOf(data.record());
  return node;
}

void MarkupTextTree::AppendChild(MarkupNode parent, MarkupNode child) {
  InsertBefore(parent, child, nullptr);
}

void MarkupTextTree::InsertBefore(MarkupNode parent_handle, MarkupNode child_handle,
                                  MarkupNode reference) {
  auto* parent = static_cast<Node*>(parent_handle);
  auto* child = static_cast<Node*>(child_handle);
  KILN_CHECK(child->parent == nullptr, "inserting a node that has a parent");
  auto at = reference == nullptr
                ? parent->children.end()
                : std::find(parent->children.begin(), parent->children.end(), reference);
  parent->children.insert(at, child);
  child->parent = parent;
}

void MarkupTextTree::InsertText(MarkupNode parent_handle, MarkupNode reference,
                                const char16_t* characters, uint32_t length, bool) {
  auto* parent = static_cast<Node*>(parent_handle);
  auto at = reference == nullptr
                ? parent->children.end()
                : std::find(parent->children.begin(), parent->children.end(), reference);
  if (at != parent->children.begin() && (*(at - 1))->kind == Kind::kText) {
    (*(at - 1))->text.append(characters, length);
    return;
  }
  Node* text = NewNode(Kind::kText);
  text->text.assign(characters, length);
  text->parent = parent;
  parent->children.insert(at, text);
}

void MarkupTextTree::Detach(MarkupNode handle) {
  auto* node = static_cast<Node*>(handle);
  if (node->parent == nullptr) return;
  auto& siblings = node->parent->children;
  siblings.erase(std::find(siblings.begin(), siblings.end(), node));
  node->parent = nullptr;
}

void MarkupTextTree::MoveChildren(MarkupNode from_handle, MarkupNode to_handle) {
  auto* from = static_cast<Node*>(from_handle);
  auto* to = static_cast<Node*>(to_handle);
  for (Node* child : from->children) {
    child->parent = to;
    to->children.push_back(child);
  }
  from->children.clear();
}

MarkupNode MarkupTextTree::ParentOf(MarkupNode node) { return static_cast<Node*>(node)->parent; }

MarkupNode MarkupTextTree::TemplateContents(MarkupNode template_element) {
  auto* node = static_cast<Node*>(template_element);
  if (node->contents == nullptr) node->contents = NewNode(Kind::kFragment);
  return node->contents;
}

void MarkupTextTree::AddMissingAttributes(MarkupNode element, const MarkupAttribute* attributes,
                                          size_t count) {
  auto* node = static_cast<Node*>(element);
  for (size_t i = 0; i < count; ++i) {
    std::string name = AttributeName(attributes[i]);
    bool present = std::any_of(node->attributes.begin(), node->attributes.end(),
                               [&](const auto& entry) { return entry.first == name; });
    if (!present) {
      node->attributes.emplace_back(name, Utf8OfRecord(attributes[i].value.record(), true));
    }
  }
}

void MarkupTextTree::AppendDoctype(MarkupName name, const MarkupText& public_id,
                                   const MarkupText& system_id) {
  Node* node = NewNode(Kind::kDoctype);
  node->name = Utf8OfRecord(name, false);
  node->has_public = !public_id.IsNull();
  node->has_system = !system_id.IsNull();
  node->public_id = Utf8OfRecord(public_id.record(), true);
  node->system_id = Utf8OfRecord(system_id.record(), true);
  AppendChild(root_, node);
}

void ParseMarkup(const MarkupParseRequest& request, MarkupTextTree* tree,
                 MarkupParseErrors* errors) {
  MarkupTokenizer tokenizer(request.options, errors);
  MarkupTreeBuilder builder(tree, request.options, errors);
  builder.set_tokenizer(&tokenizer);
  if (!request.fragment_context.empty()) {
    MarkupNamespace context_ns = MarkupNamespace::kHtml;
    std::string name = request.fragment_context;
    for (const auto& [prefix, ns] : {std::pair{"svg ", MarkupNamespace::kSvg},
                                     std::pair{"math ", MarkupNamespace::kMathMl}}) {
      const size_t length = std::char_traits<char>::length(prefix);
      if (name.size() > length && name.compare(0, length, prefix) == 0) {
        context_ns = ns;
        name.erase(0, length);
      }
    }
    MarkupName context = InternMarkupName(name.c_str());
    builder.InitializeForFragment(context_ns, context, nullptr, nullptr);
    // Only an HTML context element changes the state the tokenizer starts in.
    if (context_ns == MarkupNamespace::kHtml) {
      tokenizer.set_state(
          TokenizerStateForContextElement(LookUpHtmlTag(context), request.options));
    }
  }
  MarkupInputString input;
  MarkupToken token;
  size_t chunk = request.chunk_size == 0 ? request.text.size() : request.chunk_size;
  size_t offset = 0;
  bool done = false;
  while (!done) {
    // Give the next chunk (or close the input), then take every complete token.
    if (offset < request.text.size()) {
      size_t n = std::min(chunk, request.text.size() - offset);
      MarkupInputString piece;
      RefStringRecord* record = MakeStringRecordFromUtf16(request.text.data() + offset, n);
      piece.Init(record);
      if (record->count-- == 1) FreeStringRecord(record);
      input.Append(piece);
      offset += n;
    } else {
      input.Close();
    }
    while (tokenizer.NextToken(&input, &token)) {
      builder.set_position(input.CurrentLine(), input.CurrentColumn());
      bool end = token.type() == kEndOfFileToken;
      TreeBuilderToken built(&token);
      if (token.type() != kCharacterToken) token.Clear();
      builder.ConstructTree(&built);
      token.Clear();
      if (builder.HasPendingScript()) {
        // Nothing runs scripts here: the parser goes on at once.
        uint32_t line = 0;
        uint32_t column = 0;
        (void)builder.TakePendingScript(&line, &column);
      }
      if (end) {
        done = true;
        break;
      }
    }
    if (input.IsClosed()) done = true;
  }
  builder.Finish();
}

}  // namespace runtime_base
