/*
 * Implements an in-process toast notification runtime: reference-counted XML nodes describe a
 * toast, a factory wraps a document in a toast object, and a notifier shows it by entering it on
 * one process-wide desk. Callers reach the manager and the factory by class name through
 * RoGetActivationFactory. A toast ends through Hide or through the Activate, Dismiss and Fail
 * functions, which meet in PlayEvent: it takes the toast off the desk, copies its handlers and
 * runs them on a separate thread that it waits for. The desk's lock guards records, shown toasts
 * and ids, and is released before any handler runs. Each toast has a second lock for its handler
 * lists.
 */
#include "win/services/toast_runtime.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <map>
#include <mutex>
#include <thread>
#include <utility>

namespace win {

// What an HSTRING points to. The empty string has no record: its handle is null, so code taking an
// HSTRING must accept null.
struct HStringRecord {
  std::u16string text;
};

// The interface identifiers: the platform's where they are public, our own for the rest.
const IID kIidIXmlNode = {
    0x1C741D59, 0x2122, 0x47D5, {0xA8, 0x56, 0x83, 0xF3, 0xD4, 0x21, 0x48, 0x75}};
const IID kIidIXmlElement = {
    0x2DFB8A1F, 0x6B10, 0x4EF8, {0x9F, 0x83, 0xEF, 0xCC, 0xE8, 0xFA, 0xEC, 0x37}};
const IID kIidIXmlText = {
    0xF931A4CB, 0x308D, 0x4760, {0xA1, 0xD5, 0x43, 0xB6, 0x74, 0x50, 0xAC, 0x7E}};
const IID kIidIXmlAttribute = {
    0xAC144AA4, 0xB4F1, 0x4DB6, {0xB2, 0x06, 0x8A, 0x22, 0xC3, 0x08, 0xDB, 0x0A}};
const IID kIidIToastNotificationManagerStatics = {
    0x50AC103F, 0xD235, 0x4598, {0xBB, 0xEF, 0x98, 0xFE, 0x4D, 0x1A, 0x3A, 0xD4}};
const IID kIidIToastNotificationFactory = {
    0x04124B20, 0x82C6, 0x4229, {0xB1, 0x09, 0xFD, 0x9E, 0xD4, 0x66, 0x2B, 0x53}};
const IID kIidIToastActivatedHandler = {
    0xAB54DE2D, 0x97D9, 0x5528, {0xB6, 0xAD, 0x10, 0x5A, 0xFE, 0x15, 0x65, 0x30}};
const IID kIidIToastDismissedHandler = {
    0x61C2402F, 0x0ED0, 0x5A18, {0xAB, 0x69, 0x59, 0xF4, 0xAA, 0x99, 0xA3, 0x68}};
const IID kIidIToastFailedHandler = {
    0x95E3E803, 0xC969, 0x5E3A, {0x97, 0x53, 0xEA, 0x2A, 0xD2, 0x2A, 0x9A, 0x33}};

namespace {

// Copies the text out, so the result does not depend on how long the handle lives; a null handle
// gives the empty string.
std::u16string TextOf(HSTRING string) {
  return string == nullptr ? std::u16string() : string->text;
}

// Converts UTF-16 to well-formed UTF-8. FromUtf8 decodes without validating, so the output has to
// stay well formed.
std::string ToUtf8(const std::u16string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    uint32_t c = text[i];
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] < 0xE000) {
      // Joins a surrogate pair and steps over its second half. D83D DE00 gives 0x10000 + (0x3D <<
      // 10) + 0x200 = 0x1F600, written below as F0 9F 98 80.
      c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
    } else if (c >= 0xD800 && c < 0xE000) {
      // A surrogate without its partner has no UTF-8 form, so the replacement character U+FFFD
      // takes its place.
      c = 0xFFFD;
    }
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (c >> 18));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

// Markup's five special characters become references; control characters other than tab and
// the line breaks, which markup cannot hold, are dropped.
std::string Escape(const std::u16string& text) {
  std::string out;
  // Working byte by byte is enough: each byte of a multi-byte UTF-8 sequence is 0x80 or higher and
  // so never equals one of the characters tested here.
  for (char c : ToUtf8(text)) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&apos;";
        break;
      default:
        // The cast matters where char is signed: bytes from 0x80 up would compare as negative and
        // be dropped with the control characters.
        if (static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\n' && c != '\r') break;
        out += c;
    }
  }
  return out;
}

// Supplies the counting half of IUnknown for the classes below; QueryInterface is left to each of
// them.
template <typename Interface>
class RefCounted : public Interface {
 public:
  ULONG AddRef() override { return ++count_; }
  ULONG Release() override {
    // The count is kept in a local because the member no longer exists once the object has deleted
    // itself.
    ULONG left = --count_;
    if (left == 0) delete this;
    return left;
  }

 protected:
  // Virtual so that the delete in Release runs the derived destructor, and protected so that
  // outside code has to go through Release.
  virtual ~RefCounted() = default;

 private:
  // An object starts with one reference, which belongs to whoever called new. That reference must
  // be adopted by a Ref, handed to a caller or released.
  std::atomic<ULONG> count_{1};
};

// Owns one reference to a T, or none when null. The constructor from a raw pointer adopts a
// reference the caller already has, while Share adds a new one; mixing them up leaks the object or
// releases it too early.
template <typename T>
class Ref {
 public:
  Ref() = default;
  explicit Ref(T* adopted) : p_(adopted) {}
  Ref(const Ref& other) : p_(other.p_) {
    if (p_ != nullptr) p_->AddRef();
  }
  Ref& operator=(const Ref& other) {
    // The new pointer gets its reference before the old one is released, when the copy goes out of
    // scope, so assigning a Ref to itself does no harm.
    Ref copy(other);
    std::swap(p_, copy.p_);
    return *this;
  }
  ~Ref() {
    if (p_ != nullptr) p_->Release();
  }
  // For borrowed pointers: the caller's own reference stays with the caller. Null is accepted and
  // gives an empty Ref.
  static Ref Share(T* p) {
    if (p != nullptr) p->AddRef();
    return Ref(p);
  }
  T* get() const { return p_; }
  T* operator->() const { return p_; }

 private:
  T* p_ = nullptr;
};

enum class NodeKind { kElement, kText, kAttribute };

class XmlNode;

// A view of an element's attributes that stores none itself. It keeps the element alive, and since
// the element does not keep the map, the two form no reference cycle.
class XmlAttributeMap final : public RefCounted<IXmlNamedNodeMap> {
 public:
  explicit XmlAttributeMap(XmlNode* element);
  HRESULT QueryInterface(const IID& iid, void** object) override;
  HRESULT GetNamedItem(HSTRING name, IXmlNode** node) override;
  HRESULT SetNamedItem(IXmlNode* node, IXmlNode** previous) override;

 private:
  // The map holds its element; the element makes a new map at each request.
  XmlNode* Element() const;
  Ref<IXmlNode> element_;
};

// One class serves elements, texts and attributes, with the kind deciding which operations apply.
// An attribute's value is not a field but the text nodes below it. References run from parent to
// child only, so a node does not know its parent or its document.
class XmlNode final : public RefCounted<IXmlNode> {
 public:
  XmlNode(NodeKind kind, std::u16string name_or_text)
      : kind_(kind),
        name_(kind == NodeKind::kText ? u"" : name_or_text),
        text_(kind == NodeKind::kText ? name_or_text : u"") {}

  // Besides IUnknown and IXmlNode, a node answers only the interface of its own kind, so a query
  // tells a caller which kind it has.
  HRESULT QueryInterface(const IID& iid, void** object) override {
    if (object == nullptr) return kEPointer;
    if (IsEqualGUID(iid, kIidIUnknown) || IsEqualGUID(iid, kIidIXmlNode) ||
        (kind_ == NodeKind::kElement && IsEqualGUID(iid, kIidIXmlElement)) ||
        (kind_ == NodeKind::kText && IsEqualGUID(iid, kIidIXmlText)) ||
        (kind_ == NodeKind::kAttribute && IsEqualGUID(iid, kIidIXmlAttribute))) {
      AddRef();
      *object = static_cast<IXmlNode*>(this);
      return kSOk;
    }
    *object = nullptr;
    return kENoInterface;
  }
  // Adds the child at the end with a reference of the parent's own. The downcast is unchecked, so
  // the child has to be an XmlNode. Attributes are refused as children, because they belong to an
  // element's attribute map.
  HRESULT AppendChild(IXmlNode* child, IXmlNode** appended) override {
    auto* node = static_cast<XmlNode*>(child);
    if (node == nullptr || node == this || node->kind_ == NodeKind::kAttribute) return kEInvalidArg;
    // Attributes hold text only.
    if (kind_ != NodeKind::kElement && node->kind_ != NodeKind::kText) return kEInvalidArg;
    // A text child under a text node passes the test above, so this one is needed to keep text
    // nodes leaves.
    if (kind_ == NodeKind::kText) return kEInvalidArg;
    children_.push_back(Ref<IXmlNode>::Share(child));
    if (appended != nullptr) {
      // The pointer handed back carries a reference of its own, separate from the one the child
      // list took.
      child->AddRef();
      *appended = child;
    }
    return kSOk;
  }
  HRESULT get_Attributes(IXmlNamedNodeMap** attributes) override {
    if (attributes == nullptr) return kEPointer;
    // Texts and attributes have no map. The answer kSFalse is a success code, so a caller has to
    // test the pointer too.
    if (kind_ != NodeKind::kElement) {
      *attributes = nullptr;
      return kSFalse;
    }
    *attributes = new XmlAttributeMap(this);
    return kSOk;
  }
  // A text node has an empty name, which comes out as a null handle.
  HRESULT get_NodeName(HSTRING* name) override {
    return WindowsCreateString(name_.data(), static_cast<UINT32>(name_.size()), name);
  }
  HRESULT get_InnerText(HSTRING* text) override {
    std::u16string value = InnerText();
    return WindowsCreateString(value.data(), static_cast<UINT32>(value.size()), text);
  }

  // Joins the text of all descendants in order and ignores attributes: an element holding the text
  // "a" and a child element with the text "b" gives "ab". On an attribute it yields the value.
  std::u16string InnerText() const {
    if (kind_ == NodeKind::kText) return text_;
    std::u16string value;
    for (const Ref<IXmlNode>& child : children_) {
      value += static_cast<XmlNode*>(child.get())->InnerText();
    }
    return value;
  }

  // Appends the node and its subtree as UTF-8 markup, with attributes in the order they were first
  // set. An element without children closes itself, as in <image id="1" src=""/>.
  void Serialize(std::string* out) const {
    if (kind_ == NodeKind::kText) {
      *out += Escape(text_);
      return;
    }
    *out += "<" + Escape(name_);
    for (const Ref<IXmlNode>& attribute : attributes_) {
      auto* node = static_cast<XmlNode*>(attribute.get());
      *out += " " + Escape(node->name_) + "=\"" + Escape(node->InnerText()) + "\"";
    }
    if (children_.empty()) {
      *out += "/>";
      return;
    }
    *out += ">";
    for (const Ref<IXmlNode>& child : children_) static_cast<XmlNode*>(child.get())->Serialize(out);
    *out += "</" + Escape(name_) + ">";
  }

  // Appends the matching elements in document order, starting with this node itself, so a search
  // from the root can find the root. Names have to match exactly. Each entry holds its own
  // reference.
  void Collect(const std::u16string& name, std::vector<Ref<IXmlNode>>* found) {
    if (kind_ != NodeKind::kElement) return;
    if (name_ == name) found->push_back(Ref<IXmlNode>::Share(this));
    for (const Ref<IXmlNode>& child : children_)
      static_cast<XmlNode*>(child.get())->Collect(name, found);
  }

  // Test and template helpers.
  XmlNode* AddElement(const std::u16string& name) {
    auto* element = new XmlNode(NodeKind::kElement, name);
    // Adopts the reference from new, so the returned pointer is borrowed: it is valid as long as
    // this node keeps the child.
    children_.push_back(Ref<IXmlNode>(element));
    return element;
  }
  void SetAttribute(const std::u16string& name, const std::u16string& value) {
    auto* attribute = new XmlNode(NodeKind::kAttribute, name);
    // An empty value gets no text node. Such an attribute serialises as name="" and takes its
    // whole value from a text node appended later.
    if (!value.empty())
      attribute->children_.push_back(Ref<IXmlNode>(new XmlNode(NodeKind::kText, value)));
    SetAttributeNode(attribute);
    // SetAttributeNode took its own reference, so the one from new has to be given up here or the
    // attribute would leak.
    attribute->Release();
  }
  // Keeps names unique: an attribute of the same name is replaced in its place, so the order of
  // attributes does not change. Returns the replaced node, or an empty Ref when the name is new.
  Ref<IXmlNode> SetAttributeNode(XmlNode* attribute) {
    for (Ref<IXmlNode>& existing : attributes_) {
      if (static_cast<XmlNode*>(existing.get())->name_ == attribute->name_) {
        // Takes a reference before the slot is overwritten; otherwise the old attribute could be
        // destroyed by the assignment and there would be nothing to return.
        Ref<IXmlNode> previous = existing;
        existing = Ref<IXmlNode>::Share(attribute);
        return previous;
      }
    }
    attributes_.push_back(Ref<IXmlNode>::Share(attribute));
    return Ref<IXmlNode>();
  }
  // Returns a borrowed pointer, or null when there is no such attribute; a caller that passes it
  // on has to add a reference.
  XmlNode* FindAttribute(const std::u16string& name) const {
    for (const Ref<IXmlNode>& attribute : attributes_) {
      auto* node = static_cast<XmlNode*>(attribute.get());
      if (node->name_ == name) return node;
    }
    return nullptr;
  }
  NodeKind kind() const { return kind_; }

 private:
  NodeKind kind_;
  std::u16string name_;
  std::u16string text_;
  std::vector<Ref<IXmlNode>> children_;
  std::vector<Ref<IXmlNode>> attributes_;
};

HRESULT XmlAttributeMap::QueryInterface(const IID& iid, void** object) {
  if (object == nullptr) return kEPointer;
  if (IsEqualGUID(iid, kIidIUnknown)) {
    AddRef();
    *object = static_cast<IUnknown*>(this);
    return kSOk;
  }
  *object = nullptr;
  return kENoInterface;
}

// Defined after XmlNode because the downcast needs the complete class.
XmlNode* XmlAttributeMap::Element() const { return static_cast<XmlNode*>(element_.get()); }

XmlAttributeMap::XmlAttributeMap(XmlNode* element)
    : element_(Ref<IXmlNode>::Share(static_cast<IXmlNode*>(element))) {}

// A missing name sets the result to null and answers kSFalse, which counts as success, so the
// pointer has to be checked.
HRESULT XmlAttributeMap::GetNamedItem(HSTRING name, IXmlNode** node) {
  if (node == nullptr) return kEPointer;
  XmlNode* found = Element()->FindAttribute(TextOf(name));
  *node = found;
  if (found == nullptr) return kSFalse;
  found->AddRef();
  return kSOk;
}

// Accepts attribute nodes only. The replaced attribute, if any, goes to the caller with its own
// reference; without a place to store it, it is released when this returns.
HRESULT XmlAttributeMap::SetNamedItem(IXmlNode* node, IXmlNode** previous) {
  auto* attribute = static_cast<XmlNode*>(node);
  if (attribute == nullptr || attribute->kind() != NodeKind::kAttribute) return kEInvalidArg;
  Ref<IXmlNode> replaced = Element()->SetAttributeNode(attribute);
  if (previous != nullptr) {
    *previous = replaced.get();
    if (*previous != nullptr) (*previous)->AddRef();
  }
  return kSOk;
}

// A snapshot of search results: nodes added to the document later do not appear, and those in it
// stay alive with the list.
class XmlNodeList final : public RefCounted<IXmlNodeList> {
 public:
  explicit XmlNodeList(std::vector<Ref<IXmlNode>> nodes) : nodes_(std::move(nodes)) {}
  HRESULT QueryInterface(const IID&, void** object) override {
    if (object != nullptr) *object = nullptr;
    return kENoInterface;
  }
  HRESULT get_Length(UINT32* length) override {
    if (length == nullptr) return kEPointer;
    *length = static_cast<UINT32>(nodes_.size());
    return kSOk;
  }
  HRESULT Item(UINT32 index, IXmlNode** node) override {
    if (node == nullptr) return kEPointer;
    // The valid range is 0 to length - 1, so an empty list refuses every index.
    if (index >= nodes_.size()) {
      *node = nullptr;
      return kEInvalidArg;
    }
    *node = nodes_[index].get();
    (*node)->AddRef();
    return kSOk;
  }

 private:
  std::vector<Ref<IXmlNode>> nodes_;
};

// Owns a tree whose root is an element named "toast" from the start. Nodes it creates are not
// attached to anything until they are appended, and they can outlive the document.
class XmlDocument final : public RefCounted<IXmlDocument> {
 public:
  XmlDocument() : root_(new XmlNode(NodeKind::kElement, u"toast")) {}
  HRESULT QueryInterface(const IID& iid, void** object) override {
    if (object == nullptr) return kEPointer;
    if (IsEqualGUID(iid, kIidIUnknown)) {
      AddRef();
      *object = static_cast<IUnknown*>(this);
      return kSOk;
    }
    *object = nullptr;
    return kENoInterface;
  }
  HRESULT CreateElement(HSTRING name, IXmlElement** element) override {
    return Make(NodeKind::kElement, TextOf(name), element);
  }
  HRESULT CreateTextNode(HSTRING text, IXmlText** node) override {
    return Make(NodeKind::kText, TextOf(text), node);
  }
  HRESULT CreateAttribute(HSTRING name, IXmlAttribute** attribute) override {
    return Make(NodeKind::kAttribute, TextOf(name), attribute);
  }
  // Finding nothing is no error: the caller gets a list of length 0.
  HRESULT GetElementsByTagName(HSTRING name, IXmlNodeList** elements) override {
    if (elements == nullptr) return kEPointer;
    std::vector<Ref<IXmlNode>> found;
    root()->Collect(TextOf(name), &found);
    *elements = new XmlNodeList(std::move(found));
    return kSOk;
  }
  // The markup is built in UTF-8 and converted here, so it equals what Show records for a toast
  // with this content at that moment.
  HRESULT GetXml(HSTRING* xml) override {
    std::string text = Serialize();
    std::u16string wide = FromUtf8(text);
    return WindowsCreateString(wide.data(), static_cast<UINT32>(wide.size()), xml);
  }

  std::string Serialize() const {
    std::string out;
    root()->Serialize(&out);
    return out;
  }
  XmlNode* root() const { return static_cast<XmlNode*>(root_.get()); }

 private:
  // The caller receives the new node's only reference. Elements and attributes need a name, while
  // a text node may be empty.
  static HRESULT Make(NodeKind kind, const std::u16string& text, IXmlNode** node) {
    if (node == nullptr) return kEPointer;
    if (kind != NodeKind::kText && text.empty()) {
      *node = nullptr;
      return kEInvalidArg;
    }
    *node = new XmlNode(kind, text);
    return kSOk;
  }
  // Decodes the output of Serialize. It relies on that text being well formed and checks only that
  // it does not read past the end.
  static std::u16string FromUtf8(const std::string& text) {
    std::u16string out;
    for (size_t i = 0; i < text.size();) {
      unsigned char c = static_cast<unsigned char>(text[i]);
      uint32_t code = c;
      // The lead byte tells how many continuation bytes follow, and the mask keeps its payload
      // bits. For E2 82 AC, extra is 2 and the mask 0x0F, so code runs 0x2, 0x82, 0x20AC.
      size_t extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
      if (extra > 0) code = c & (0x3F >> extra);
      for (size_t k = 1; k <= extra && i + k < text.size(); ++k) {
        code = (code << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
      }
      i += extra + 1;
      // Values beyond 16 bits become a surrogate pair: 0x1F600 leaves 0xF600, which splits into
      // D83D and DE00.
      if (code >= 0x10000) {
        code -= 0x10000;
        out += static_cast<char16_t>(0xD800 + (code >> 10));
        out += static_cast<char16_t>(0xDC00 + (code & 0x3FF));
      } else {
        out += static_cast<char16_t>(code);
      }
    }
    return out;
  }
  Ref<IXmlNode> root_;
};

// The documented shapes of the four templates.
XmlDocument* MakeTemplate(ToastTemplateType type) {
  bool image = false;
  int texts = 0;
  // Doubles as the sign that the type is known: a value outside the four cases leaves it null, and
  // GetTemplateContent turns the null result into kEInvalidArg.
  const char16_t* name = nullptr;
  switch (type) {
    case kToastImageAndText01:
      image = true, texts = 1, name = u"ToastImageAndText01";
      break;
    case kToastImageAndText02:
      image = true, texts = 2, name = u"ToastImageAndText02";
      break;
    case kToastText01:
      texts = 1, name = u"ToastText01";
      break;
    case kToastText02:
      texts = 2, name = u"ToastText02";
      break;
  }
  if (name == nullptr) return nullptr;
  auto* document = new XmlDocument;
  // Builds toast > visual > binding. The pointers are borrowed and stay valid because each parent
  // keeps its child.
  XmlNode* binding = document->root()->AddElement(u"visual")->AddElement(u"binding");
  binding->SetAttribute(u"template", name);
  if (image) {
    XmlNode* element = binding->AddElement(u"image");
    element->SetAttribute(u"id", u"1");
    // Left without a text node, so text that a caller appends to this attribute becomes its entire
    // value.
    element->SetAttribute(u"src", u"");
  }
  for (int i = 1; i <= texts; ++i) {
    // Gives the ids "1" and "2". The single-character arithmetic holds for up to nine texts.
    binding->AddElement(u"text")->SetAttribute(u"id", std::u16string(1, u'0' + i));
  }
  return document;
}

class ToastObject;

// The state shared by all notifiers and by the free functions at the end. Every access to its
// fields goes through the lock.
struct ToastDesk {
  std::mutex lock;
  std::vector<ToastRecord> records;
  // The shown toasts by id, each holding a reference.
  std::map<int, ToastObject*> shown;
  // Ids start at 1 because 0 marks a toast that has never been shown.
  int next_id = 1;
  bool fail_next_notifier = false;
};

// The desk is created at first use and never deleted, so it remains usable while other static
// objects are destroyed at exit.
ToastDesk& Desk() {
  static ToastDesk* desk = new ToastDesk;
  return *desk;
}

// The values index ToastObject's handlers_ array, so they must run from 0 without gaps and match
// its size.
enum EventKind { kActivated = 0, kDismissed = 1, kFailed = 2 };

// A toast's content and its handlers. The content is shared with the caller rather than copied, so
// edits made before Show appear in the record, while later ones do not.
class ToastObject final : public RefCounted<IToastNotification> {
 public:
  explicit ToastObject(IXmlDocument* content) : content_(Ref<IXmlDocument>::Share(content)) {}
  HRESULT QueryInterface(const IID& iid, void** object) override {
    if (object == nullptr) return kEPointer;
    if (IsEqualGUID(iid, kIidIUnknown)) {
      AddRef();
      *object = static_cast<IUnknown*>(this);
      return kSOk;
    }
    *object = nullptr;
    return kENoInterface;
  }
  HRESULT get_Content(IXmlDocument** content) override {
    if (content == nullptr) return kEPointer;
    *content = content_.get();
    content_->AddRef();
    return kSOk;
  }
  HRESULT add_Activated(IToastEventHandler* h, std::int64_t* t) override {
    return Add(kActivated, h, t);
  }
  HRESULT remove_Activated(std::int64_t t) override { return Remove(kActivated, t); }
  HRESULT add_Dismissed(IToastEventHandler* h, std::int64_t* t) override {
    return Add(kDismissed, h, t);
  }
  HRESULT remove_Dismissed(std::int64_t t) override { return Remove(kDismissed, t); }
  HRESULT add_Failed(IToastEventHandler* h, std::int64_t* t) override { return Add(kFailed, h, t); }
  HRESULT remove_Failed(std::int64_t t) override { return Remove(kFailed, t); }

  std::string Xml() const { return static_cast<XmlDocument*>(content_.get())->Serialize(); }
  // Set by Show and kept after the toast has ended, so an ended toast cannot be shown again.
  int id = 0;

  // The handlers of `kind`, each with a reference, taken under the lock.
  std::vector<Ref<IToastEventHandler>> Handlers(EventKind kind) {
    std::lock_guard<std::mutex> hold(handlers_lock_);
    std::vector<Ref<IToastEventHandler>> list;
    // Copying lets the handlers run without the lock, so they may add or remove handlers
    // themselves. One removed after the copy is still called in that round.
    for (auto& [token, handler] : handlers_[kind]) list.push_back(handler);
    return list;
  }

 private:
  // Registers a handler with a reference of its own. All three kinds draw tokens from one counter,
  // and the map sorts by token, so handlers run in the order they were added.
  HRESULT Add(EventKind kind, IToastEventHandler* handler, std::int64_t* token) {
    if (handler == nullptr || token == nullptr) return kEPointer;
    std::lock_guard<std::mutex> hold(handlers_lock_);
    *token = next_token_++;
    handlers_[kind][*token] = Ref<IToastEventHandler>::Share(handler);
    return kSOk;
  }
  HRESULT Remove(EventKind kind, std::int64_t token) {
    std::lock_guard<std::mutex> hold(handlers_lock_);
    // A token works only for the kind it was given for; an unknown or already removed one answers
    // kEInvalidArg.
    return handlers_[kind].erase(token) == 1 ? kSOk : kEInvalidArg;
  }

  Ref<IXmlDocument> content_;
  std::mutex handlers_lock_;
  std::map<std::int64_t, Ref<IToastEventHandler>> handlers_[3];
  std::int64_t next_token_ = 1;
};

// Ends a shown toast with `state`; gives the toast's reference (null when it was not shown).
Ref<IToastNotification> EndToast(int id, ToastState state) {
  ToastDesk& desk = Desk();
  std::lock_guard<std::mutex> hold(desk.lock);
  auto it = desk.shown.find(id);
  // Whoever ends the toast first removes it from the map, so later or competing attempts stop here
  // and its handlers are played at most once.
  if (it == desk.shown.end()) return Ref<IToastNotification>();
  // Adopts the reference that Show took for the map. Erasing the raw pointer releases nothing, so
  // the reference passes to the caller.
  Ref<IToastNotification> toast(it->second);
  desk.shown.erase(it);
  for (ToastRecord& record : desk.records) {
    if (record.id == id) record.state = state;
  }
  return toast;
}

// Declared ahead because Hide needs it, while its definition needs the classes in between.
bool PlayEvent(int id, EventKind kind, ToastState state);

class Notifier final : public RefCounted<IToastNotifier> {
 public:
  explicit Notifier(std::u16string id) : id_(std::move(id)) {}
  HRESULT QueryInterface(const IID& iid, void** object) override {
    if (object == nullptr) return kEPointer;
    if (IsEqualGUID(iid, kIidIUnknown)) {
      AddRef();
      *object = static_cast<IUnknown*>(this);
      return kSOk;
    }
    *object = nullptr;
    return kENoInterface;
  }
  // Gives the toast its id, puts it on the desk and records its markup as it is now, all under one
  // lock, so no other thread sees a shown toast without its record.
  HRESULT Show(IToastNotification* toast) override {
    auto* object = static_cast<ToastObject*>(toast);
    if (object == nullptr) return kEPointer;
    ToastDesk& desk = Desk();
    std::lock_guard<std::mutex> hold(desk.lock);
    if (object->id != 0) return kEInvalidArg;  // a toast is shown once
    object->id = desk.next_id++;
    // The map's own reference, so the toast stays alive while shown even if the application
    // releases it. EndToast or ResetToastsForTesting takes it back.
    object->AddRef();
    desk.shown[object->id] = object;
    desk.records.push_back({object->id, id_, object->Xml(), ToastState::kShown});
    return kSOk;
  }
  // Runs the same handlers as DismissToast but records kHidden, which keeps the two cases apart.
  // It returns after the handlers have finished. A toast never shown has id 0, which is not in the
  // map.
  HRESULT Hide(IToastNotification* toast) override {
    auto* object = static_cast<ToastObject*>(toast);
    if (object == nullptr) return kEPointer;
    // Hiding a toast that is not on screen is no error. A shown one is dismissed by its
    // application: its Dismissed handlers run, as for a user's dismissal.
    (void)PlayEvent(object->id, kDismissed, ToastState::kHidden);
    return kSOk;
  }

 private:
  std::u16string id_;
};

// The entry object for applications: it makes notifiers and template documents and has no state of
// its own.
class ToastManager final : public RefCounted<IToastNotificationManagerStatics> {
 public:
  HRESULT QueryInterface(const IID& iid, void** object) override {
    if (object == nullptr) return kEPointer;
    if (IsEqualGUID(iid, kIidIUnknown) || IsEqualGUID(iid, kIidIToastNotificationManagerStatics)) {
      AddRef();
      *object = static_cast<IToastNotificationManagerStatics*>(this);
      return kSOk;
    }
    *object = nullptr;
    return kENoInterface;
  }
  HRESULT CreateToastNotifierWithId(HSTRING application_id, IToastNotifier** notifier) override {
    if (notifier == nullptr) return kEPointer;
    *notifier = nullptr;
    {
      ToastDesk& desk = Desk();
      std::lock_guard<std::mutex> hold(desk.lock);
      // Reads and clears the flag in one step, so just one call fails. It comes before the id
      // check, so a call with an empty id uses up the failure as well.
      if (std::exchange(desk.fail_next_notifier, false)) return kEFail;
    }
    if (TextOf(application_id).empty()) return kEInvalidArg;
    *notifier = new Notifier(TextOf(application_id));
    return kSOk;
  }
  HRESULT GetTemplateContent(ToastTemplateType type, IXmlDocument** content) override {
    if (content == nullptr) return kEPointer;
    *content = MakeTemplate(type);
    return *content == nullptr ? kEInvalidArg : kSOk;
  }
};

class ToastFactory final : public RefCounted<IToastNotificationFactory> {
 public:
  HRESULT QueryInterface(const IID& iid, void** object) override {
    if (object == nullptr) return kEPointer;
    if (IsEqualGUID(iid, kIidIUnknown) || IsEqualGUID(iid, kIidIToastNotificationFactory)) {
      AddRef();
      *object = static_cast<IToastNotificationFactory*>(this);
      return kSOk;
    }
    *object = nullptr;
    return kENoInterface;
  }
  // The new toast is not on the desk yet; it has no id or record until a notifier shows it.
  HRESULT CreateToastNotification(IXmlDocument* content, IToastNotification** toast) override {
    if (toast == nullptr) return kEPointer;
    *toast = nullptr;
    if (content == nullptr) return kEInvalidArg;
    *toast = new ToastObject(content);
    return kSOk;
  }
};

// Ends the toast, then plays its handlers of the given kind; false means it was not on screen. The
// state is recorded first, so a handler that reads the records already sees the new one.
bool PlayEvent(int id, EventKind kind, ToastState state) {
  Ref<IToastNotification> toast = EndToast(id, state);
  if (toast.get() == nullptr) return false;
  std::vector<Ref<IToastEventHandler>> handlers =
      static_cast<ToastObject*>(toast.get())->Handlers(kind);
  // The platform calls handlers on threads of its own.
  std::thread player([&] {
    // Handlers get the toast and a null second argument. Neither lock is held here, so they may
    // call back into this runtime.
    for (const Ref<IToastEventHandler>& handler : handlers) handler->Invoke(toast.get(), nullptr);
  });
  // The thread uses this function's locals by reference, so they must not go away before it ends.
  // A handler must therefore not wait for the thread that triggered the event, which is blocked
  // here.
  player.join();
  return true;
}

}  // namespace

// Copies length units, so the text needs no terminator and may contain zeros. Length 0 gives a
// null handle, and null text is accepted only with that length.
HRESULT WindowsCreateString(const char16_t* text, UINT32 length, HSTRING* string) {
  if (string == nullptr || (text == nullptr && length != 0)) return kEInvalidArg;
  *string = length == 0 ? nullptr : new HStringRecord{std::u16string(text, length)};
  return kSOk;
}

// Accepts the null handle of the empty string, since deleting null does nothing.
HRESULT WindowsDeleteString(HSTRING string) {
  delete string;
  return kSOk;
}

// The buffer belongs to the string and is valid until it is deleted. A null handle reads as an
// empty, terminated text of length 0.
const char16_t* WindowsGetStringRawBuffer(HSTRING string, UINT32* length) {
  if (length != nullptr) *length = string == nullptr ? 0 : static_cast<UINT32>(string->text.size());
  return string == nullptr ? u"" : string->text.c_str();
}

// Always succeeds, since nothing here needs setting up per thread.
HRESULT RoInitialize(int) { return kSOk; }

// Makes a new factory object at every call; a class name other than the two known ones answers
// kRegdbEClassNotReg.
HRESULT RoGetActivationFactory(HSTRING class_id, const IID& iid, void** factory) {
  if (factory == nullptr) return kEPointer;
  *factory = nullptr;
  std::u16string name = TextOf(class_id);
  IUnknown* object = nullptr;
  if (name == kToastManagerClassName) {
    object = static_cast<IToastNotificationManagerStatics*>(new ToastManager);
  } else if (name == kToastNotificationClassName) {
    object = static_cast<IToastNotificationFactory*>(new ToastFactory);
  } else {
    return kRegdbEClassNotReg;
  }
  HRESULT result = object->QueryInterface(iid, factory);
  // Drops the reference from new. If the query succeeded, the caller's reference keeps the object
  // alive; if it was refused, this destroys it and *factory stays null.
  object->Release();
  return result;
}

// Returns a copy taken under the lock, so later events do not change it; ended toasts stay in it
// with their final state.
std::vector<ToastRecord> GetToastRecords() {
  ToastDesk& desk = Desk();
  std::lock_guard<std::mutex> hold(desk.lock);
  return desk.records;
}

const char* ToastStateName(ToastState state) {
  switch (state) {
    case ToastState::kShown:
      return "shown";
    case ToastState::kHidden:
      return "hidden";
    case ToastState::kActivated:
      return "activated";
    case ToastState::kDismissed:
      return "dismissed";
    case ToastState::kFailed:
      return "failed";
  }
  // Reached only by a value outside the enumeration.
  return "shown";
}

// These three stand in for the user or the system. Each returns after the handlers have run, and
// gives false for an id that is unknown or has already ended.
bool ActivateToast(int id) { return PlayEvent(id, kActivated, ToastState::kActivated); }
bool DismissToast(int id) { return PlayEvent(id, kDismissed, ToastState::kDismissed); }
bool FailToast(int id) { return PlayEvent(id, kFailed, ToastState::kFailed); }

// Arms a single failure: setting it twice before the next notifier is created still fails only
// one.
void FailNextToastNotifier() {
  ToastDesk& desk = Desk();
  std::lock_guard<std::mutex> hold(desk.lock);
  desk.fail_next_notifier = true;
}

// Empties the desk without playing any handlers. The id counter goes on, so a toast kept from
// before cannot share an id with a new one.
void ResetToastsForTesting() {
  std::map<int, ToastObject*> shown;
  {
    ToastDesk& desk = Desk();
    std::lock_guard<std::mutex> hold(desk.lock);
    desk.records.clear();
    shown = std::move(desk.shown);
    // A moved-from map is valid but its content is unspecified, so it is emptied explicitly.
    desk.shown.clear();
    desk.fail_next_notifier = false;
  }
  // Released after the lock is dropped: a last release destroys the toast and lets go of its
  // handlers, whose own code could call back into the desk and block on the lock.
  for (auto& [id, toast] : shown) toast->Release();
}

}  // namespace win
