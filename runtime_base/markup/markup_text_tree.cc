#include "runtime_base/markup/markup_text_tree.h"

#include <algorithm>
#include <string>
#include <type_traits>
#include <utility>

#include "base/check/check.h"
#include "base/text/utf_conversion.h"
#include "runtime_base/markup/markup_input_string.h"
#include "runtime_base/markup/markup_token.h"
#include "runtime_base/markup/markup_tree_builder.h"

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

}  // namespace

MarkupTextTree::MarkupTextTree(bool fragment) {
  root_ = NewNode(fragment ? Kind::kFragment : Kind::kDocument);
  template_name_ = HtmlTagName(HtmlTag::kTemplate);
}

MarkupTextTree::~MarkupTextTree() = default;

Node* MarkupTextTree::NewNode(Kind kind) {
  size_t index = node_count_ % kNodesPerBlock;
  if (index == 0) blocks_.push_back(std::make_unique<Node[]>(kNodesPerBlock));
  ++node_count_;
  Node* node = &blocks_.back()[index];
  node->kind = kind;
  return node;
}

template <typename Unit>
uint32_t MarkupTextTree::StoreText(const Unit* characters, uint32_t length) {
  KILN_CHECK(text_.size() + length < UINT32_MAX, "text store full");
  uint32_t offset = static_cast<uint32_t>(text_.size());
  if constexpr (std::is_same_v<Unit, uint8_t>) {
    AppendMarkupUnits(&text_, characters, length, false);
  } else {
    text_.append(characters, length);
  }
  return offset;
}

template <typename Unit>
void MarkupTextTree::AppendText(Node* node, const Unit* characters, uint32_t length) {
  // A node whose characters end the store grows in place; any other moves to the end first (the
  // old copy is left unused).
  if (node->text_offset + node->text_length != text_.size()) {
    KILN_CHECK(text_.size() + node->text_length < UINT32_MAX, "text store full");
    uint32_t offset = static_cast<uint32_t>(text_.size());
    text_.resize(text_.size() + node->text_length);
    std::char_traits<char16_t>::copy(&text_[offset], &text_[node->text_offset], node->text_length);
    node->text_offset = offset;
  }
  StoreText(characters, length);
  node->text_length += length;
}

std::string MarkupTextTree::NameOf(const Node* node) const {
  switch (node->kind) {
    case Kind::kDocument:
      return "#document";
    case Kind::kFragment:
      return "#fragment";
    case Kind::kElement:
    case Kind::kDoctype:
      return Utf8OfRecord(node->name, false);
    case Kind::kText:
    case Kind::kComment:
      return "";
  }
  return "";
}

std::u16string MarkupTextTree::TextOf(const Node* node) const {
  return text_.substr(node->text_offset, node->text_length);
}

std::string MarkupTextTree::AttributeNameOf(const Attribute& attribute) const {
  std::string name;
  if (attribute.prefix != nullptr) name = Utf8OfRecord(attribute.prefix, false) + ":";
  return name + Utf8OfRecord(attribute.local_name, false);
}

bool MarkupTextTree::FindAttribute(const Node* node, const std::string& name,
                                   std::string* value) const {
  const Attribute* attributes = AttributesOf(node);
  for (uint32_t i = 0; i < node->attribute_count; ++i) {
    if (AttributeNameOf(attributes[i]) != name) continue;
    *value = Utf8OfRecord(attributes[i].value.record(), true);
    return true;
  }
  return false;
}

void MarkupTextTree::DumpLine(const Node* node, size_t depth, std::string* out) const {
  out->append(depth * 2, ' ');
  switch (node->kind) {
    case Kind::kDocument:
      *out += quirks_mode_ == MarkupQuirksMode::kQuirks          ? "#document (quirks)"
              : quirks_mode_ == MarkupQuirksMode::kLimitedQuirks ? "#document (limited-quirks)"
                                                                 : "#document";
      break;
    case Kind::kFragment:
      *out += "#fragment";
      break;
    case Kind::kElement: {
      *out += "<";
      if (node->ns == MarkupNamespace::kSvg) *out += "svg ";
      if (node->ns == MarkupNamespace::kMathMl) *out += "math ";
      *out += NameOf(node);
      std::vector<std::pair<std::string, std::string>> attributes;
      const Attribute* stored = AttributesOf(node);
      for (uint32_t i = 0; i < node->attribute_count; ++i) {
        attributes.emplace_back(AttributeNameOf(stored[i]),
                                Utf8OfRecord(stored[i].value.record(), true));
      }
      std::sort(attributes.begin(), attributes.end());
      for (const auto& [name, value] : attributes) *out += " " + name + "=\"" + value + "\"";
      *out += ">";
      break;
    }
    case Kind::kText:
      *out += "\"" + Utf8Of(text_.data() + node->text_offset, node->text_length, true) + "\"";
      break;
    case Kind::kComment:
      *out += "<!-- " + Utf8Of(text_.data() + node->text_offset, node->text_length, true) + " -->";
      break;
    case Kind::kDoctype:
      *out += "<!DOCTYPE " + NameOf(node);
      if (node->has_public || node->has_system) {
        *out += " \"" + Utf8OfRecord(node->public_id.record(), true) + "\" \"" +
                Utf8OfRecord(node->system_id.record(), true) + "\"";
      }
      *out += ">";
      break;
  }
  out->push_back('\n');
}

std::string MarkupTextTree::Dump() const {
  // Pre-order without recursion, so that deep trees dump too; template contents are visited as
  // the first "child" of their element.
  std::string out;
  struct Frame {
    const Node* node;
    size_t depth;
  };
  std::vector<Frame> pending{{root_, 0}};
  while (!pending.empty()) {
    Frame frame = pending.back();
    pending.pop_back();
    if (frame.node->kind == Kind::kFragment && frame.node->parent == nullptr &&
        frame.node != root_) {
      // A template's contents.
      out.append(frame.depth * 2, ' ');
      out += "content\n";
    } else {
      DumpLine(frame.node, frame.depth, &out);
    }
    for (const Node* child = frame.node->last_child; child != nullptr;
         child = child->previous_sibling) {
      pending.push_back({child, frame.depth + 1});
    }
    if (frame.node->contents != nullptr) pending.push_back({frame.node->contents, frame.depth + 1});
  }
  return out;
}

MarkupNode MarkupTextTree::CreateElement(MarkupNamespace ns, MarkupName local_name,
                                         const MarkupAttribute* attributes, size_t count,
                                         MarkupNode) {
  Node* node = NewNode(Kind::kElement);
  node->ns = ns;
  node->name = local_name;
  node->attribute_offset = static_cast<uint32_t>(attributes_.size());
  node->attribute_count = static_cast<uint32_t>(count);
  for (size_t i = 0; i < count; ++i) {
    attributes_.push_back(
        Attribute{attributes[i].prefix, attributes[i].local_name, attributes[i].value});
  }
  // Names are interned, so the template element is known by its name's record.
  if (ns == MarkupNamespace::kHtml && local_name == template_name_) {
    node->contents = NewNode(Kind::kFragment);
  }
  return node;
}

MarkupNode MarkupTextTree::CreateComment(const MarkupText& data) {
  Node* node = NewNode(Kind::kComment);
  std::u16string units = UnitsOf(data.record());
  node->text_offset = StoreText(units.data(), static_cast<uint32_t>(units.size()));
  node->text_length = static_cast<uint32_t>(units.size());
  return node;
}

void MarkupTextTree::Link(Node* parent, Node* child, Node* before) {
  // A reference that is not the parent's child counts as none: the child goes last.
  if (before != nullptr && before->parent != parent) before = nullptr;
  Node* previous = before == nullptr ? parent->last_child : before->previous_sibling;
  child->parent = parent;
  child->previous_sibling = previous;
  child->next_sibling = before;
  if (previous != nullptr) {
    previous->next_sibling = child;
  } else {
    parent->first_child = child;
  }
  if (before != nullptr) {
    before->previous_sibling = child;
  } else {
    parent->last_child = child;
  }
}

void MarkupTextTree::AppendChild(MarkupNode parent, MarkupNode child) {
  InsertBefore(parent, child, nullptr);
}

void MarkupTextTree::InsertBefore(MarkupNode parent_handle, MarkupNode child_handle,
                                  MarkupNode reference) {
  auto* child = static_cast<Node*>(child_handle);
  KILN_CHECK(child->parent == nullptr, "inserting a node that has a parent");
  Link(static_cast<Node*>(parent_handle), child, static_cast<Node*>(reference));
}

void MarkupTextTree::InsertText(MarkupNode parent_handle, MarkupNode reference_handle,
                                const char16_t* characters, uint32_t length, bool) {
  InsertTextUnits(parent_handle, reference_handle, characters, length);
}

void MarkupTextTree::InsertText8(MarkupNode parent_handle, MarkupNode reference_handle,
                                 const uint8_t* characters, uint32_t length) {
  InsertTextUnits(parent_handle, reference_handle, characters, length);
}

template <typename Unit>
void MarkupTextTree::InsertTextUnits(MarkupNode parent_handle, MarkupNode reference_handle,
                                     const Unit* characters, uint32_t length) {
  auto* parent = static_cast<Node*>(parent_handle);
  auto* reference = static_cast<Node*>(reference_handle);
  if (reference != nullptr && reference->parent != parent) reference = nullptr;
  Node* previous = reference == nullptr ? parent->last_child : reference->previous_sibling;
  if (previous != nullptr && previous->kind == Kind::kText) {
    AppendText(previous, characters, length);
    return;
  }
  Node* text = NewNode(Kind::kText);
  text->text_offset = StoreText(characters, length);
  text->text_length = length;
  Link(parent, text, reference);
}

void MarkupTextTree::Detach(MarkupNode handle) {
  auto* node = static_cast<Node*>(handle);
  Node* parent = node->parent;
  if (parent == nullptr) return;
  if (node->previous_sibling != nullptr) {
    node->previous_sibling->next_sibling = node->next_sibling;
  } else {
    parent->first_child = node->next_sibling;
  }
  if (node->next_sibling != nullptr) {
    node->next_sibling->previous_sibling = node->previous_sibling;
  } else {
    parent->last_child = node->previous_sibling;
  }
  node->parent = node->previous_sibling = node->next_sibling = nullptr;
}

void MarkupTextTree::MoveChildren(MarkupNode from_handle, MarkupNode to_handle) {
  auto* from = static_cast<Node*>(from_handle);
  auto* to = static_cast<Node*>(to_handle);
  while (Node* child = from->first_child) {
    Detach(child);
    Link(to, child, nullptr);
  }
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
    Attribute added{attributes[i].prefix, attributes[i].local_name, attributes[i].value};
    std::string name = AttributeNameOf(added);
    std::string unused;
    if (FindAttribute(node, name, &unused)) continue;
    // The element's attributes move to the end of the store (unless they end it already), so
    // that they stay one run with the new one.
    if (node->attribute_offset + node->attribute_count != attributes_.size()) {
      uint32_t offset = static_cast<uint32_t>(attributes_.size());
      for (uint32_t j = 0; j < node->attribute_count; ++j) {
        Attribute copy = attributes_[node->attribute_offset + j];
        attributes_.push_back(std::move(copy));
      }
      node->attribute_offset = offset;
    }
    attributes_.push_back(std::move(added));
    ++node->attribute_count;
  }
}

void MarkupTextTree::AppendDoctype(MarkupName name, const MarkupText& public_id,
                                   const MarkupText& system_id) {
  Node* node = NewNode(Kind::kDoctype);
  node->name = name;
  node->has_public = !public_id.IsNull();
  node->has_system = !system_id.IsNull();
  node->public_id = public_id;
  node->system_id = system_id;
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
    for (const auto& [prefix, ns] :
         {std::pair{"svg ", MarkupNamespace::kSvg}, std::pair{"math ", MarkupNamespace::kMathMl}}) {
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
      tokenizer.set_state(TokenizerStateForContextElement(LookUpHtmlTag(context), request.options));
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
      KILN_CHECK(n < UINT32_MAX, "markup longer than 2^32 - 1 units");
      RefStringRecord* record =
          MakeMarkupRecordFromUtf16(request.text.data() + offset, static_cast<uint32_t>(n));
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
