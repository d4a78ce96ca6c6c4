/*
 * Builds DOM nodes from XML text in one forward pass, filling either a whole document or a
 * fragment parsed as if it sat inside a context element. A cursor moves through the text; Step
 * picks the routine for the construct found there, which moves the cursor on and attaches its node
 * under the innermost open element. The stack of open elements both matches end tags and resolves
 * namespace prefixes. A routine that fails stores a message and returns false, which stops the
 * build and reports that message with a line number.
 */
#include "engine/dom/documents/xml_document_builder.h"

#include <map>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/dom/custom/script_custom_element_definition.h"
#include "engine/dom/hooks/dom_html_hooks.h"
#include "engine/dom/names/dom_names.h"
#include "engine/dom/nodes/character_data.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/document_fragment.h"
#include "engine/dom/nodes/element.h"
#include "engine/heap/gc_root_handle.h"

namespace engine {
namespace {

constexpr char16_t kXmlNamespace[] = u"http://www.w3.org/XML/1998/namespace";
constexpr char16_t kXmlnsNamespace[] = u"http://www.w3.org/2000/xmlns/";

bool IsSpace(char16_t c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Splits names at delimiters only, so a colon stays in the name ("a:b" is read whole) and PrefixOf
// takes it apart later. Whether the name is acceptable is left to the DOM calls that create the
// node.
bool IsNameChar(char16_t c) {
  return !IsSpace(c) && c != '<' && c != '>' && c != '/' && c != '=' && c != '"' && c != '\'' &&
         c != '&' && c != '?' && c != '!';
}

RefString Make(std::u16string_view text) {
  return MakeRefString16(text.data(), static_cast<uint32_t>(text.size()));
}

// Holds the state of a single parse: the cursor only moves forward and root_ is not reset, so each
// text needs a new builder. Which constructor ran decides the mode, and Build or BuildFragment
// must be called to match it.
class XmlBuilder {
 public:
  XmlBuilder(Document* document, const std::u16string& text) : document_(document), text_(text) {}
  // Fragment mode: the nodes go into `fragment`, with the namespaces in scope at `context`
  // (null: none) as if the text were its children.
  XmlBuilder(DocumentFragment* fragment, Element* context, const std::u16string& text,
             bool scripts_run)
      : document_(fragment->document()),
        text_(text),
        fragment_(fragment),
        context_(context),
        creation_flags_(scripts_run ? kCreatedByScript : kCreatedByParser) {}

  // Empty text succeeds and leaves the fragment empty, and several top-level nodes are allowed. On
  // failure the nodes already appended stay in the fragment, so the caller has to discard it.
  bool BuildFragment(std::string* error) {
    while (at_ < text_.size()) {
      if (!Step()) return Fail(error);
    }
    if (!open_.empty()) {
      message_ = "an element is not closed";
      return Fail(error);
    }
    return true;
  }

  bool Build(std::string* error) {
    // A leading byte order mark is passed over first, because the declaration is recognised only
    // at the cursor.
    if (at_ < text_.size() && text_[at_] == 0xFEFF) ++at_;
    // The whitespace test keeps a target that merely begins with "xml", such as
    // "<?xml-stylesheet", out of this branch; Step then reads it as a processing instruction.
    if (Starts(u"<?xml") && at_ + 5 < text_.size() && IsSpace(text_[at_ + 5])) {
      if (!Declaration()) return Fail(error);
    }
    while (at_ < text_.size()) {
      if (!Step()) return Fail(error);
    }
    if (!open_.empty()) {
      message_ = "an element is not closed";
      return Fail(error);
    }
    // Reached when the text held only comments, instructions, whitespace or a doctype, none of
    // which sets root_.
    if (root_.Get() == nullptr) {
      message_ = "there is no document element";
      return Fail(error);
    }
    return true;
  }

 private:
  struct Open {
    // A raw pointer is enough here: StartTag pushes an element only after it is held by root_ or
    // appended to its parent, so it hangs below a handle the collector knows.
    Element* element;
    // The name as written, prefix included, for comparison with the end tag.
    std::u16string qualified_name;
    // Prefix to namespace URI for the declarations on this element alone, with the default
    // namespace under the empty key. Outer scopes are found by walking open_.
    std::map<std::u16string, std::u16string> namespaces;
  };

  bool Fail(std::string* error) {
    // Line of the failure, for the message.
    uint32_t line = 1;
    for (size_t i = 0; i < at_ && i < text_.size(); ++i) line += text_[i] == '\n' ? 1 : 0;
    *error = message_ + " (line " + std::to_string(line) + ")";
    return false;
  }
  bool Error(const char* message) {
    message_ = message;
    return false;
  }
  bool Starts(std::u16string_view prefix) const {
    return text_.compare(at_, prefix.size(), prefix) == 0;
  }
  void SkipSpace() {
    while (at_ < text_.size() && IsSpace(text_[at_])) ++at_;
  }
  // The text up to `end` (moved past it); false when it never comes.
  bool Until(std::u16string_view end, std::u16string* out) {
    // When the terminator is missing the cursor stays put, so the reported line is the one where
    // the unclosed construct began, not the end of the text.
    size_t found = text_.find(end, at_);
    if (found == std::u16string::npos) return false;
    *out = text_.substr(at_, found - at_);
    at_ = found + end.size();
    return true;
  }
  std::u16string Name() {
    size_t start = at_;
    while (at_ < text_.size() && IsNameChar(text_[at_])) ++at_;
    return text_.substr(start, at_ - start);
  }

  // Appends the character a reference at `at_` ('&') stands for.
  bool Reference(std::u16string* out) {
    size_t semicolon = text_.find(u';', at_);
    // The semicolon may be at most 12 units after the ampersand, which leaves room for the longest
    // useful form, "&#x10FFFF;" (9 units), and refuses a stray ampersand with a semicolon far
    // away.
    if (semicolon == std::u16string::npos || semicolon - at_ > 12) return Error("bad reference");
    std::u16string name = text_.substr(at_ + 1, semicolon - at_ - 1);
    // The cursor passes the whole reference here, so callers must not advance again after a
    // successful return.
    at_ = semicolon + 1;
    static const std::pair<const char16_t*, char16_t> kNamed[] = {
        {u"amp", '&'}, {u"lt", '<'}, {u"gt", '>'}, {u"quot", '"'}, {u"apos", '\''}};
    for (const auto& [known, value] : kNamed) {
      if (name == known) {
        out->push_back(value);
        return true;
      }
    }
    if (name.size() < 2 || name[0] != '#') return Error("an entity that is not defined");
    bool hex = name[1] == 'x';
    uint32_t value = 0;
    size_t first = hex ? 2 : 1;
    if (first >= name.size()) return Error("bad character reference");
    for (size_t i = first; i < name.size(); ++i) {
      char16_t c = name[i];
      int digit = -1;
      if (c >= '0' && c <= '9') digit = c - '0';
      if (hex && c >= 'a' && c <= 'f') digit = c - 'a' + 10;
      if (hex && c >= 'A' && c <= 'F') digit = c - 'A' + 10;
      if (digit < 0) return Error("bad character reference");
      value = value * (hex ? 16 : 10) + static_cast<uint32_t>(digit);
      // Testing after every digit keeps value small enough that the next multiplication by 16
      // cannot overflow 32 bits.
      if (value > 0x10FFFF) return Error("bad character reference");
    }
    // Zero and the surrogate range are not characters, and a lone surrogate would leave the UTF-16
    // text malformed.
    if (value == 0 || (value >= 0xD800 && value <= 0xDFFF)) {
      return Error("bad character reference");
    }
    if (value < 0x10000) {
      out->push_back(static_cast<char16_t>(value));
    } else {
      // Splits the value into a surrogate pair. For "&#x1F600;" the remainder is 0xF600: its upper
      // bits, 0x3D, give 0xD83D and its low ten bits, 0x200, give 0xDE00.
      value -= 0x10000;
      out->push_back(static_cast<char16_t>(0xD800 + (value >> 10)));
      out->push_back(static_cast<char16_t>(0xDC00 + (value & 0x3FF)));
    }
    return true;
  }

  bool Declaration() {
    at_ += 5;
    std::u16string data;
    if (!Until(u"?>", &data)) return Error("the XML declaration is not closed");
    std::vector<std::pair<RefString, RefString>> fields;
    if (!ParsePseudoAttributes(Make(data), &fields)) return Error("bad XML declaration");
    RefString encoding;
    // 0 means the declaration has no standalone field, 1 that it says "yes", 2 that it has some
    // other value.
    int32_t standalone = 0;
    for (const auto& [name, value] : fields) {
      if (name.EqualsCString("encoding")) encoding = value;
      if (name.EqualsCString("standalone")) standalone = value.EqualsCString("yes") ? 1 : 2;
    }
    document_->RecordXmlDeclaration(encoding, standalone);
    return true;
  }

  bool InFragment() const { return fragment_.Get() != nullptr; }
  // With nothing open, a comment or instruction goes straight into the fragment or the document.
  // Such nodes after the root land behind it, because Finish has attached the root by then.
  Node* Parent() {
    if (!open_.empty()) return open_.back().element;
    if (InFragment()) return fragment_.Get();
    return document_;
  }
  bool Append(Node* node) {
    // The DOM's own exception is swallowed and replaced by this builder's message, so callers see
    // one kind of failure.
    NonThrowingErrorState errors;
    Parent()->AppendChild(node, &errors);
    if (errors.HadError()) return Error("a node cannot go there");
    return true;
  }

  // Consumes one construct and must be called with the cursor inside the text. The order of tests
  // matters: the plain "<" test matches the beginning of every other form, so it has to come last.
  bool Step() {
    if (Starts(u"<?")) {
      at_ += 2;
      std::u16string target = Name();
      std::u16string data;
      if (target.empty() || !Until(u"?>", &data)) return Error("bad processing instruction");
      // The declaration belongs at the start of a document, never inside a fragment.
      if (InFragment() && EqualsIgnoringAsciiCase(Make(target), "xml")) {
        return Error("an XML declaration inside a fragment");
      }
      // Drops the whitespace between target and data: "<?go  fast?>" gives target "go" and data
      // "fast".
      size_t start = 0;
      while (start < data.size() && IsSpace(data[start])) ++start;
      NonThrowingErrorState errors;
      ProcessingInstruction* instruction = document_->CreateProcessingInstruction(
          Make(target), Make(std::u16string_view(data).substr(start)), &errors);
      if (instruction == nullptr || errors.HadError()) return Error("bad processing instruction");
      return Append(instruction);
    }
    if (Starts(u"<!--")) {
      at_ += 4;
      std::u16string data;
      if (!Until(u"-->", &data)) return Error("a comment is not closed");
      return Append(document_->CreateComment(Make(data)));
    }
    if (Starts(u"<![CDATA[")) {
      at_ += 9;
      std::u16string data;
      // Character data needs a parent element, or a fragment that stands for one, so a section at
      // document level is refused before its end is even looked for.
      if ((open_.empty() && !InFragment()) || !Until(u"]]>", &data)) {
        return Error("bad CDATA section");
      }
      return Append(CdataSection::Create(document_, Make(data)));
    }
    if (Starts(u"<!DOCTYPE")) return Doctype();
    if (Starts(u"</")) return EndTag();
    if (Starts(u"<")) return StartTag();
    return Text();
  }

  bool Doctype() {
    if (InFragment()) return Error("a doctype inside a fragment");
    at_ += 9;
    SkipSpace();
    std::u16string name = Name();
    // A doctype has to precede the root. root_ stays set after the root is closed, so this also
    // refuses a doctype that follows it.
    if (name.empty() || !open_.empty() || root_.Get() != nullptr) return Error("bad doctype");
    std::u16string public_id;
    std::u16string system_id;
    auto quoted = [&](std::u16string* out) {
      SkipSpace();
      if (at_ >= text_.size() || (text_[at_] != '"' && text_[at_] != '\'')) return false;
      // The second unit is a terminator, so the single quote character can be passed to Until as a
      // string. The value therefore ends at the same kind of quote that opened it.
      char16_t quote[2] = {text_[at_++], 0};
      return Until(quote, out);
    };
    SkipSpace();
    if (Starts(u"PUBLIC")) {
      at_ += 6;
      // A public identifier must be followed by a system identifier, whereas SYSTEM takes just the
      // one.
      if (!quoted(&public_id) || !quoted(&system_id)) return Error("bad doctype");
    } else if (Starts(u"SYSTEM")) {
      at_ += 6;
      if (!quoted(&system_id)) return Error("bad doctype");
    }
    SkipSpace();
    if (at_ < text_.size() && text_[at_] == '[') {
      // The internal subset is skipped whole: its declarations are not read.
      char16_t quote = 0;
      // Quotes are tracked so that a bracket inside a quoted value, as in "a]b", does not end the
      // subset early.
      while (++at_ < text_.size()) {
        char16_t c = text_[at_];
        if (quote != 0) {
          if (c == quote) quote = 0;
        } else if (c == '"' || c == '\'') {
          quote = c;
        } else if (c == ']') {
          break;
        }
      }
      if (at_ >= text_.size()) return Error("the doctype's internal subset is not closed");
      ++at_;
      SkipSpace();
    }
    if (at_ >= text_.size() || text_[at_] != '>') return Error("bad doctype");
    ++at_;
    return Append(document_->CreateDocumentType(Make(name), Make(public_id), Make(system_id)));
  }

  // The namespace `prefix` names in the scope of the open elements (and `local`, the element's
  // own declarations); false when none does.
  bool Resolve(const std::u16string& prefix, const std::map<std::u16string, std::u16string>& local,
               std::u16string* out) const {
    // These two prefixes are fixed and are tested before any declaration, so the text cannot
    // rebind them.
    if (prefix == u"xml") {
      *out = kXmlNamespace;
      return true;
    }
    if (prefix == u"xmlns") {
      *out = kXmlnsNamespace;
      return true;
    }
    auto found = local.find(prefix);
    if (found != local.end()) {
      *out = found->second;
      // The nearest declaration wins even when it is empty. With xmlns="" an unprefixed name
      // resolves to no namespace and the search stops, while a prefix bound to an empty URI counts
      // as undeclared.
      return prefix.empty() || !out->empty();
    }
    // Runs from the innermost element outwards, so an inner declaration hides an outer one of the
    // same prefix.
    for (auto it = open_.rbegin(); it != open_.rend(); ++it) {
      auto in_scope = it->namespaces.find(prefix);
      if (in_scope != it->namespaces.end()) {
        *out = in_scope->second;
        return prefix.empty() || !out->empty();
      }
    }
    out->clear();
    // A fragment sees what is in scope at its context element: its declarations, its own and
    // its ancestors' prefixes, and its default namespace.
    if (context_.Get() != nullptr) {
      RefString found =
          context_.Get()->LookupNamespaceUri(prefix.empty() ? RefString() : Make(prefix));
      for (uint32_t i = 0; i < found.Length(); ++i) out->push_back(found[i]);
    }
    // An unprefixed name always resolves, with an empty result meaning no namespace; a prefix that
    // nothing declared fails.
    return prefix.empty() || !out->empty();
  }

  static std::u16string PrefixOf(const std::u16string& name) {
    size_t colon = name.find(u':');
    return colon == std::u16string::npos ? std::u16string() : name.substr(0, colon);
  }

  // Reads the whole tag before creating anything, because a declaration may follow its first use:
  // in <a:b xmlns:a="urn:x"> the element's own prefix is known only after its attributes are read.
  // The element is then created, given its attributes, attached and, unless it is self-closing,
  // pushed on open_.
  bool StartTag() {
    ++at_;
    std::u16string name = Name();
    if (name.empty()) return Error("bad start tag");
    if (open_.empty() && root_.Get() != nullptr && !InFragment()) {
      return Error("a second document element");
    }
    // Bounds the stack at kMaxXmlDepth open elements, so hostile or broken input cannot nest
    // without limit.
    if (open_.size() >= kMaxXmlDepth) return Error("elements nested too deeply");
    std::vector<std::pair<std::u16string, std::u16string>> attributes;
    std::map<std::u16string, std::u16string> declared;
    bool empty = false;
    while (true) {
      // Noted before the whitespace is skipped, since it is required only in front of an
      // attribute: a="1"/> is accepted, a="1"b="2" is not.
      bool spaced = at_ < text_.size() && IsSpace(text_[at_]);
      SkipSpace();
      if (at_ >= text_.size()) return Error("a start tag is not closed");
      if (Starts(u"/>")) {
        at_ += 2;
        empty = true;
        break;
      }
      if (text_[at_] == '>') {
        ++at_;
        break;
      }
      if (!spaced) return Error("attributes must be separated by whitespace");
      std::u16string attribute = Name();
      SkipSpace();
      if (attribute.empty() || at_ >= text_.size() || text_[at_] != '=') {
        return Error("bad attribute");
      }
      ++at_;
      SkipSpace();
      if (at_ >= text_.size() || (text_[at_] != '"' && text_[at_] != '\'')) {
        return Error("an attribute value is not quoted");
      }
      char16_t quote = text_[at_++];
      std::u16string value;
      while (true) {
        if (at_ >= text_.size()) return Error("an attribute value is not closed");
        char16_t c = text_[at_];
        if (c == quote) break;
        if (c == '<') return Error("'<' in an attribute value");
        if (c == '&') {
          if (!Reference(&value)) return false;
          // Reference has already moved the cursor. What it appended also escapes the whitespace
          // rule below, so "&#10;" stays a newline while a literal newline becomes a space.
          continue;
        }
        // Whitespace in a value reads as a space.
        value.push_back(IsSpace(c) ? u' ' : c);
        ++at_;
      }
      ++at_;
      for (const auto& [known, unused] : attributes) {
        if (known == attribute) return Error("an attribute appears twice");
      }
      // Declarations are recorded for Resolve and also kept as ordinary attributes. The copies
      // must be taken before the move below empties the strings.
      if (attribute == u"xmlns") declared[std::u16string()] = value;
      // Cuts off the six characters of "xmlns:", so "xmlns:a" is recorded under "a".
      if (PrefixOf(attribute) == u"xmlns") declared[attribute.substr(6)] = value;
      attributes.emplace_back(std::move(attribute), std::move(value));
    }
    std::u16string ns;
    if (!Resolve(PrefixOf(name), declared, &ns)) return Error("an undeclared prefix");
    NonThrowingErrorState errors;
    Element* element = InFragment() ? CreateFragmentElement(Make(ns), Make(name))
                                    : document_->CreateElementNS(Make(ns), Make(name), &errors);
    if (element == nullptr || errors.HadError()) return Error("bad element name");
    for (const auto& [attribute, value] : attributes) {
      std::u16string attribute_ns;
      std::u16string prefix = PrefixOf(attribute);
      if (attribute == u"xmlns") {
        attribute_ns = kXmlnsNamespace;
      } else if (!prefix.empty() && !Resolve(prefix, declared, &attribute_ns)) {
        // An unprefixed attribute never gets here: it keeps an empty namespace, because the
        // default namespace applies to elements only.
        return Error("an undeclared prefix");
      }
      element->SetAttributeNS(Make(attribute_ns), Make(attribute), Make(value), &errors);
      if (errors.HadError()) return Error("bad attribute name");
    }
    // The document element is built apart and joins the document at the end.
    if (open_.empty() && !InFragment()) {
      // The handle keeps the detached root alive until Finish attaches it, and from then on marks
      // that the document has had its root.
      root_ = GcRootHandle<Element>(element);
    } else if (!Append(element)) {
      return false;
    }
    if (empty) {
      // A self-closing root is never pushed, so no end tag will come to finish it and it must be
      // attached now.
      if (open_.empty() && !InFragment()) return Finish();
      return true;
    }
    // Pushed only once the element is attached; from here on its declarations are in scope for its
    // descendants.
    open_.push_back({element, std::move(name), std::move(declared)});
    return true;
  }

  bool EndTag() {
    at_ += 2;
    std::u16string name = Name();
    SkipSpace();
    if (at_ >= text_.size() || text_[at_] != '>') return Error("bad end tag");
    ++at_;
    // Compares names as written, so <a:x> cannot be closed by </b:x> even when both prefixes name
    // the same namespace.
    if (open_.empty() || open_.back().qualified_name != name) {
      return Error("an end tag does not match its start tag");
    }
    // Also ends the scope of the namespaces this element declared.
    open_.pop_back();
    if (open_.empty() && !InFragment()) return Finish();
    return true;
  }

  // An element of a fragment, made as the document parser makes its elements: a script in it
  // is the parser's and never runs, and a custom element name waits for its upgrade instead of
  // running a constructor in the middle of the parse.
  Element* CreateFragmentElement(const RefString& ns, const RefString& qualified_name) {
    NonThrowingErrorState errors;
    QualifiedNameRef name = QualifiedNameRef::Adopt(
        Document::ValidateQualifiedNameForNamespace(ns, qualified_name, &errors));
    if (name.get() == nullptr || errors.HadError()) return nullptr;
    if (name->namespace_uri() == GetDomNames().html_namespace &&
        IsCustomElementCreation(name->local_name(), InternedString())) {
      // This path does not receive creation_flags_; they affect only the elements created below.
      return CreateElementForCustomNameAsync(document_, name.get());
    }
    return document_->CreateElementForQualifiedName(name.get(), creation_flags_);
  }

  // Runs as soon as the root closes rather than at the end of the text, so that comments and
  // instructions after the root are appended behind it.
  bool Finish() {
    NonThrowingErrorState errors;
    document_->AppendChild(root_.Get(), &errors);
    if (errors.HadError()) return Error("the document element cannot go there");
    return true;
  }

  // Gathers a run up to the next "<" into one node, references decoded: "a&amp;b" gives a single
  // text node "a&b".
  bool Text() {
    std::u16string data;
    while (at_ < text_.size() && text_[at_] != '<') {
      if (text_[at_] == '&') {
        if (!Reference(&data)) return false;
        continue;
      }
      data.push_back(text_[at_++]);
    }
    if (open_.empty() && !InFragment()) {
      for (char16_t c : data) {
        if (!IsSpace(c)) return Error("text outside the document element");
      }
      // Whitespace around the root is accepted but makes no node.
      return true;
    }
    return Append(document_->CreateTextNode(Make(data)));
  }

  Document* document_;
  // A reference, not a copy: the caller's string must outlive the builder.
  const std::u16string& text_;
  size_t at_ = 0;
  // Innermost element last. Empty means the cursor is at the top level, where the two modes
  // differ.
  std::vector<Open> open_;
  GcRootHandle<Element> root_;
  // Null in document mode; InFragment tests exactly this.
  GcRootHandle<DocumentFragment> fragment_;
  GcRootHandle<Element> context_;
  // Read only by CreateFragmentElement, so it has no effect on whole documents.
  int32_t creation_flags_ = kCreatedByParser;
  std::string message_;
};

}  // namespace

// Writes to error only on failure. A comment, instruction or doctype read before the failure may
// already be in the document, as these are attached while parsing.
bool BuildXmlDocument(Document* document, const std::u16string& text, std::string* error) {
  XmlBuilder builder(document, text);
  return builder.Build(error);
}

// The context may be null, in which case only the prefixes declared in the text itself, plus xml
// and xmlns, resolve. The fragment's own document creates the nodes.
bool BuildXmlFragment(DocumentFragment* fragment, Element* context, const std::u16string& text,
                      std::string* error, bool scripts_run) {
  XmlBuilder builder(fragment, context, text, scripts_run);
  return builder.BuildFragment(error);
}

}  // namespace engine
