/*
 * Turns a frame element's attributes into a load of its content frame and into the margins and
 * scrolling mode its nested document gets. An attribute change stores the URL text through
 * SetLocation; OpenUrl then checks access and script policy, and LoadOrRedirect picks how the
 * content is made. A load waits until the element is connected and its children are parsed, so the
 * end of parsing and the end of an insertion both lead to SetNameAndOpenUrl. The token code at the
 * end maps sandbox and allow keywords and passes list changes to the owner element.
 */
#include "engine/frame/page/frame_element_base.h"

#include <stdint.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "engine/bindings/core/window_proxy_lookups.h"
#include "engine/dom/nodes/document.h"
#include "engine/frame/cross_origin_access.h"
#include "engine/frame/focus_controller.h"
#include "engine/frame/frame_script_controller.h"
#include "engine/frame/in_process_frame.h"
#include "engine/frame/page.h"
#include "engine/frame/page/engine_page.h"
#include "engine/frame/page/inline_frame_element.h"
#include "engine/heap/ref_string_utf8.h"
#include "engine/html/csp/content_security_policy.h"
#include "engine/html/csp/csp_directive_list.h"
#include "engine/html/window_object.h"
#include "runtime_base/page/engine_view.h"

namespace engine {
namespace {

RefString Name(const char* text) {
  RefString name;
  MakeRefString(&name, text);
  return name;
}

// The null namespace is part of the match: a "src" attribute in another namespace is not the
// frame's src and falls through to the generic handling.
bool IsAttribute(const AttributeChange& change, const char* local_name) {
  return change.name->namespace_uri().string().IsNull() &&
         change.name->local_name().string().EqualsCString(local_name);
}

bool IsAttributeEntry(const AttributeEntry& entry, const char* local_name) {
  return entry.name->namespace_uri().string().IsNull() &&
         entry.name->local_name().string().EqualsCString(local_name);
}

constexpr char kMarkupSpace[] = " \t\n\f\r";

// The result is a view into the caller's text, which must outlive it. Text of only white space
// gives an empty view.
std::string_view TrimSpace(std::string_view text) {
  size_t begin = text.find_first_not_of(kMarkupSpace);
  if (begin == std::string_view::npos) return {};
  return text.substr(begin, text.find_last_not_of(kMarkupSpace) - begin + 1);
}

// `value` without markup white space at either end; null stays null, and a value of only white
// space becomes the empty text.
RefString StripMarkupSpaces(const RefString& value) {
  if (value.IsNull()) return value;
  std::string text = RefStringToUtf8(value);
  std::string_view stripped = TrimSpace(text);
  // Equal sizes mean nothing was trimmed, so the string passed in is returned and no new one is
  // built.
  if (stripped.size() == text.size()) return value;
  return Name(std::string(stripped).c_str());
}

// Only `a` is folded to lower case, so `b` must already be lower case: "AUTO" matches "auto", but
// "auto" would not match "AUTO".
bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i] >= 'A' && a[i] <= 'Z' ? static_cast<char>(a[i] - 'A' + 'a') : a[i];
    if (x != b[i]) return false;
  }
  return true;
}

// The sandbox keywords, as the attribute spells them.
constexpr const char* kSandboxKeywords[] = {
    "allow-forms",
    "allow-modals",
    "allow-pointer-lock",
    "allow-popups",
    "allow-popups-to-escape-sandbox",
    "allow-same-origin",
    "allow-scripts",
    "allow-top-navigation",
};

// The features an allow attribute may name, with their ids.
struct FeatureName {
  const char* name;
  int32_t id;
};
// Ids must stay non-zero, since AllowedFeatureId answers 0 for a name that is not here.
constexpr FeatureName kAllowedFeatures[] = {
    {"fullscreen", 1}, {"payment", 2},  {"geolocation", 3}, {"camera", 4},
    {"microphone", 5}, {"autoplay", 6}, {"midi", 7},        {"encrypted-media", 8},
    {"usb", 9},        {"vibrate", 10}, {"sync-xhr", 11},   {"speaker", 12},
};

}  // namespace

// An element the parser did not make counts as finished from the start; otherwise SetLocation and
// InsertedInto would hold its load back for a FinishParsingChildren call.
FrameElementBase::FrameElementBase(QualifiedName* tag, Document* document, bool made_by_parser)
    : FrameOwnerElement(tag, document), children_parsed_(!made_by_parser) {}

// Reads the leading digits and ignores what follows: " 12px" gives 12. Null, empty, signed or
// other non-digit starts give -1, so "-5" is -1 and not a negative margin.
int32_t FrameElementBase::ParseMargin(const RefString& value) {
  if (value.IsNull()) return -1;
  std::string text = RefStringToUtf8(value);
  std::string_view digits = TrimSpace(text);
  if (digits.empty() || digits[0] < '0' || digits[0] > '9') return -1;
  // Note: the digits are read one by one so that a long run saturates instead of overflowing.
  int64_t number = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') break;
    number = number * 10 + (c - '0');
    // Checked after each digit, so `number` is at most 0x7fffffff before the next multiplication
    // and cannot overflow 64 bits. "2147483648" passes the limit on its last digit and gives
    // 2147483647.
    if (number > 0x7fffffff) return 0x7fffffff;
  }
  return static_cast<int32_t>(number);
}

// Gives 0 for "auto" and "yes", 1 for "no" and -1 for anything else. The value is not trimmed, so
// " no" gives -1 too.
int32_t FrameElementBase::ParseScrollingMode(const RefString& value) {
  if (value.IsNull()) return -1;
  std::string mode = RefStringToUtf8(value);
  if (EqualsIgnoringAsciiCase(mode, "auto") || EqualsIgnoringAsciiCase(mode, "yes")) return 0;
  if (EqualsIgnoringAsciiCase(mode, "no")) return 1;
  return -1;
}

// A null value (no attribute) gives 0 flags without asking the policy parser, while an empty
// attribute reaches it as an empty token list. `unrecognised` is cleared first, so text from an
// earlier call does not linger.
uint32_t FrameElementBase::ParseSandboxFlags(const RefString& value, std::string* unrecognised) {
  unrecognised->clear();
  if (value.IsNull()) return 0;
  const std::string text = RefStringToUtf8(value);
  std::vector<std::string> tokens;
  for (size_t begin = text.find_first_not_of(kMarkupSpace); begin != std::string::npos;) {
    size_t end = text.find_first_of(kMarkupSpace, begin);
    // The last token has no white space after it: `end` is npos, substr takes the rest, and the
    // next line sets `begin` to npos, which ends the loop. " a b" thus gives "a" and then "b".
    tokens.push_back(text.substr(begin, end == std::string::npos ? end : end - begin));
    begin = end == std::string::npos ? end : text.find_first_not_of(kMarkupSpace, end);
  }
  return static_cast<uint32_t>(ParseCspSandboxTokens(tokens, unrecognised));
}

void FrameElementBase::ParseAttributeValue(const AttributeChange& change) {
  if (IsAttribute(change, "srcdoc")) {
    // When srcdoc goes away the frame falls back to src, if there is one; with neither, the stored
    // location stays as it is.
    if (!change.new_value.IsNull()) {
      SetLocation(Name(kSrcdocUrl));
    } else if (HasAttributeByName(Name("src"))) {
      SetLocation(StripMarkupSpaces(GetAttributeByName(Name("src"))));
    }
  } else if (IsAttribute(change, "src")) {
    // While srcdoc is there it decides what loads.
    if (!HasAttributeByName(Name("srcdoc"))) SetLocation(StripMarkupSpaces(change.new_value));
  } else if (IsAttribute(change, "id")) {
    FrameOwnerElement::ParseAttributeValue(change);
    // id and name write the same field, so the later change wins here. SetNameAndOpenUrl reads the
    // name attribute again before the first load, which drops a name taken from id.
    frame_name_ = change.new_value;
  } else if (IsAttribute(change, "name")) {
    frame_name_ = change.new_value;
  } else if (IsAttribute(change, "marginwidth")) {
    SetMarginWidth(ParseMargin(change.new_value));
  } else if (IsAttribute(change, "marginheight")) {
    SetMarginHeight(ParseMargin(change.new_value));
  } else if (IsAttribute(change, "scrolling")) {
    int32_t mode = ParseScrollingMode(change.new_value);
    // -1 marks a value that names no mode; the current mode is then kept.
    if (mode >= 0) SetScrollingMode(mode);
  } else {
    // Note: onbeforeunload and the other handler attributes are the generic handling's.
    FrameOwnerElement::ParseAttributeValue(change);
  }
}

bool FrameElementBase::IsUrlAttribute(const AttributeEntry& entry) const {
  return IsAttributeEntry(entry, "src") || IsAttributeEntry(entry, "longdesc") ||
         FrameOwnerElement::IsUrlAttribute(entry);
}

bool FrameElementBase::IsHtmlContentAttribute(const AttributeEntry& entry) const {
  return IsAttributeEntry(entry, "srcdoc") || FrameOwnerElement::IsHtmlContentAttribute(entry);
}

// The text is stored even when nothing loads now, because the OpenUrl call made after parsing or
// insertion reads it from url_text_.
void FrameElementBase::SetLocation(const RefString& url) {
  url_text_ = url;
  // Note: an element the parser is still building loads once it is finished.
  if (IsConnected() && children_parsed_) OpenUrl(false);
}

// Holds back a script URL aimed at an existing content frame unless the calling script may reach
// that frame. Other URLs pass, as does a script URL while there is no content frame, since no
// document is there to be reached yet.
bool FrameElementBase::IsUrlAllowed() const {
  if (url_text_.IsNull() || url_text_.IsEmpty()) return true;
  Document* owner = document();
  if (owner == nullptr) return true;
  runtime_base::ParsedUrl url = owner->ResolveUrl(url_text_);
  InProcessFrame* content = InProcessFrame::InProcessOrNull(ContentFrame());
  if (ContentFrame() == nullptr || !url.SchemeIs("javascript")) return true;
  // A script URL runs in the content frame's document: only a script that may reach it may.
  WrappableObject* current =
      owner->frame() != nullptr ? CurrentWindowObject(owner->frame()->isolate()) : nullptr;
  // With no window's script running, the owner document's own window stands for the caller.
  WindowObject* accessing = IsWindowObject(current)     ? static_cast<WindowObject*>(current)
                            : owner->frame() != nullptr ? owner->frame()->window()
                                                        : nullptr;
  // A content frame that is not in this process, or no window to judge by, counts as a refusal.
  if (content == nullptr || accessing == nullptr) return false;
  return AllowAccessToFrame(accessing, content, kReportSecurityError);
}

// Runs the access check, then the script policy, then the load, then the script. For a
// "javascript:" URL on a new frame, the blank page loads first and the script runs in it; on an
// existing frame nothing loads and the script runs in the document already there.
void FrameElementBase::OpenUrl(bool replace_current_item) {
  if (!IsUrlAllowed()) return;
  RefString text = url_text_.IsNull() || url_text_.IsEmpty() ? Name(kBlankPageUrl) : url_text_;
  Document* owner = document();
  if (owner == nullptr || owner->frame() == nullptr) return;
  runtime_base::ParsedUrl url = owner->ResolveUrl(text);
  // Stays empty for ordinary URLs and for refused script URLs; the steps below use that to tell
  // whether there is a script to run.
  std::string script_url;
  if (url.SchemeIs("javascript")) {
    // A script of an isolated world with its own policy is not held to the page's.
    bool allowed = ContentSecurityPolicy::IsBypassedForCurrentWorld(owner->frame()->isolate()) ||
                   owner->policy().AllowsJavaScriptUrl(owner->url(), -1, this, text);
    if (allowed) {
      script_url = url.text();
    } else if (ContentFrame() != nullptr) {
      // A refused script URL leaves an existing frame untouched. Without a frame the code goes on,
      // and the element still gets one showing the blank page.
      return;
    }
    url = runtime_base::ParsedUrl(kBlankPageUrl);
  }
  // Note: a frame there is keeps its document for the script URL to run in (the script's
  // result may replace it); only a new frame starts with the blank page.
  if ((script_url.empty() || ContentFrame() == nullptr) &&
      !LoadOrRedirect(url, replace_current_item)) {
    return;
  }
  // Looked up only now because the load above may just have made the frame.
  InProcessFrame* content = InProcessFrame::InProcessOrNull(ContentFrame());
  // A frame sandboxed away from its origin does not run the owner's script URL.
  if (!script_url.empty() && content != nullptr && (SandboxFlags() & kSandboxOrigin) == 0) {
    (void)content->script().ExecuteScriptIfJavaScriptUrl(script_url, this);
  }
}

// Returns whether the load went ahead; OpenUrl stops on false. Three ways are tried in order: a
// new frame made by the page frame, markup put straight into an existing frame, and the general
// subframe load. The frame name and `replace_current_item` matter only to the last.
bool FrameElementBase::LoadOrRedirect(const runtime_base::ParsedUrl& url,
                                      bool replace_current_item) {
  const bool srcdoc = url.text() == kSrcdocUrl;
  Document* owner = document();
  EnginePageFrame* page_frame =
      owner != nullptr ? EnginePageFrame::FromInProcessFrame(owner->frame()) : nullptr;
  // A running page's frames come from its page frame, which makes and loads them.
  if (ContentFrame() == nullptr && page_frame != nullptr) {
    if (!srcdoc && !MayShowInNewFrame(url.text())) return false;
    // For the blank page neither has_src nor has_srcdoc is set here, so the element is handed over
    // with no source.
    runtime_base::EngineFrameElement element;
    if (srcdoc) {
      element.has_srcdoc = true;
      element.srcdoc = RefStringToUtf8(GetAttributeByName(Name("srcdoc")));
    } else if (url.text() != kBlankPageUrl) {
      element.has_src = true;
      element.src = url.text();
      element.referrer = ReferrerForLoad(url);
    }
    page_frame->FrameElementReached(element, this);
    // FrameElementReached's outcome is read from whether this element now has a content frame.
    return ContentFrame() != nullptr;
  }
  // A running page's content frame has nothing to fetch for its srcdoc document: the attribute
  // is its markup.
  EnginePageFrame* content =
      EnginePageFrame::FromInProcessFrame(InProcessFrame::InProcessOrNull(ContentFrame()));
  if (srcdoc && content != nullptr) {
    content->NavigateToMarkup(kSrcdocUrl, RefStringToUtf8(GetAttributeByName(Name("srcdoc"))));
    return true;
  }
  return LoadOrRedirectSubframe(url.text(), frame_name_, replace_current_item);
}

// Starts the first load, for both parsed and inserted elements. It passes true for
// `replace_current_item`, whereas a later attribute change in SetLocation passes false.
void FrameElementBase::SetNameAndOpenUrl() {
  Document* owner = document();
  if (owner == nullptr || owner->frame() == nullptr || !SubframeLoadAllowed()) return;
  // Note: a moved element let its frame go when it left its document; one that still has a
  // frame was asked for it already.
  if (ContentFrame() != nullptr) return;
  RefString name = GetAttributeByName(Name("name"));
  frame_name_ = name;
  OpenUrl(true);
}

void FrameElementBase::FinishParsingChildren() {
  FrameOwnerElement::FinishParsingChildren();
  // Must be set before the load below: until then SetLocation only stores the URL, so attributes
  // set during parsing do not each start a load.
  children_parsed_ = true;
  if (IsConnected()) SetNameAndOpenUrl();
}

// Answers 1 for a finished, connected element without a frame. No load starts here; that happens
// in DidNotifySubtreeInsertions.
int32_t FrameElementBase::InsertedInto(ParentNode* insertion_point) {
  int32_t answer = FrameOwnerElement::InsertedInto(insertion_point);
  if (children_parsed_ && insertion_point->IsConnected() && ContentFrame() == nullptr) return 1;
  return answer;
}

void FrameElementBase::DidNotifySubtreeInsertions() {
  FrameOwnerElement::DidNotifySubtreeInsertions();
  // Checked again, as the element may no longer be connected by the time this is called.
  if (IsConnected()) SetNameAndOpenUrl();
}

void FrameElementBase::SetFocusedState(bool received, int32_t focus_type) {
  FrameOwnerElement::SetFocusedState(received, focus_type);
  Document* owner = document();
  InProcessFrame* frame = owner != nullptr ? owner->frame() : nullptr;
  Page* page = frame != nullptr ? frame->page() : nullptr;
  if (page == nullptr) return;
  InProcessFrame* content = InProcessFrame::InProcessOrNull(ContentFrame());
  FocusController& focus = page->focus_controller();
  if (received) {
    // Focus on the element moves the page's focused frame to its content.
    if (content != nullptr) focus.SetFocusedFrame(content);
  } else if (content != nullptr && focus.focused_frame() == content) {
    // Cleared only while the content frame still holds the focus, so that losing focus late does
    // not undo a move to another frame.
    focus.SetFocusedFrame(nullptr);
  }
}

void FrameElementBase::SetScrollingMode(int32_t mode) {
  ChangeOwnerProperties(margin_width_, margin_height_, mode);
}

void FrameElementBase::SetMarginWidth(int32_t width) {
  ChangeOwnerProperties(width, margin_height_, scrolling_mode_);
}

void FrameElementBase::SetMarginHeight(int32_t height) {
  ChangeOwnerProperties(margin_width_, height, scrolling_mode_);
}

// The one place where the three values change; each setter passes the other two as they stand. The
// order matters: the nested document is told first, then the fields change, then
// DidChangeOwnerProperties runs and finds the new values. Unchanged values return early and notify
// nobody.
void FrameElementBase::ChangeOwnerProperties(int32_t margin_width, int32_t margin_height,
                                             int32_t scrolling_mode) {
  if (margin_width == margin_width_ && margin_height == margin_height_ &&
      scrolling_mode == scrolling_mode_) {
    return;
  }
  // Note: the nested document compares what it is given with what the frame layer answers for
  // this owner, which is still the old values here.
  if (Document* nested = ContentDocument()) {
    nested->WillChangeFrameOwnerProperties(margin_width, margin_height, scrolling_mode,
                                           IsDisplayNone());
  }
  margin_width_ = margin_width;
  margin_height_ = margin_height;
  scrolling_mode_ = scrolling_mode;
  if (ContentFrame() != nullptr) DidChangeOwnerProperties();
}

// The token lists. --------------------------------------------------------------------------------

bool IsFrameSandboxKeyword(const RefString& token) {
  if (token.IsNull()) return false;
  for (const char* keyword : kSandboxKeywords) {
    if (token.EqualsCString(keyword)) return true;
  }
  return false;
}

int32_t AllowedFeatureId(const RefString& name) {
  if (name.IsNull()) return 0;
  for (const FeatureName& feature : kAllowedFeatures) {
    if (name.EqualsCString(feature.name)) return feature.id;
  }
  return 0;
}

// Returns the known ids sorted and without duplicates: "usb", "camera" and "foo" give {4, 9} and
// an error naming 'foo'. `error` is written only when a name is unknown, so the caller must clear
// it beforehand. Unknown names do not stop the known ones from counting.
std::vector<int32_t> ParseAllowedFeatureNames(const DomTokenList& list, std::string* error) {
  std::vector<int32_t> ids;
  std::string unknown;
  int32_t unknown_count = 0;
  for (uint32_t index = 0; index < list.Length(); ++index) {
    RefString token = list.Item(index);
    if (int32_t id = AllowedFeatureId(token)) {
      ids.push_back(id);
      continue;
    }
    // Builds a quoted list: one unknown name gives 'a', two give 'a', 'b', and the count then
    // picks the singular or plural ending.
    unknown += unknown_count == 0 ? "'" : ", '";
    unknown += RefStringToUtf8(token) + "'";
    ++unknown_count;
  }
  if (unknown_count > 0) {
    *error = unknown + (unknown_count == 1 ? " is not a feature name the allow attribute knows."
                                           : " are not feature names the allow attribute knows.");
  }
  std::sort(ids.begin(), ids.end());
  ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
  return ids;
}

// The list observes itself, so its own OnValueChanged can hand a change on to the owner element.
FrameSandboxTokenList::FrameSandboxTokenList(InlineFrameElement* owner) : owner_(owner) {
  set_observer(this);
}

// Reports the owner to the garbage collector, so that a script holding just the list keeps the
// element alive.
void FrameSandboxTokenList::Trace(GcTracer* tracer) const { tracer->TraceMember(owner_); }

bool FrameSandboxTokenList::ValidateTokenValue(const RefString& token, BindingErrorState*) {
  return IsSupportedToken(token);
}

// Writes through to the attribute, which keeps the markup and the list in step.
void FrameSandboxTokenList::SetValue(const RefString& value) {
  owner_->SetAttributeByName(Name("sandbox"), value, nullptr);
}

void FrameSandboxTokenList::OnValueChanged() { owner_->OnSandboxChanged(); }

FrameAllowTokenList::FrameAllowTokenList(InlineFrameElement* owner) : owner_(owner) {
  set_observer(this);
}

void FrameAllowTokenList::Trace(GcTracer* tracer) const { tracer->TraceMember(owner_); }

bool FrameAllowTokenList::ValidateTokenValue(const RefString& token, BindingErrorState*) {
  return IsSupportedToken(token);
}

// As for sandbox, the new text goes to the owner's attribute and is not stored here.
void FrameAllowTokenList::SetValue(const RefString& value) {
  owner_->SetAttributeByName(Name("allow"), value, nullptr);
}

void FrameAllowTokenList::OnValueChanged() { owner_->OnAllowChanged(); }

}  // namespace engine
