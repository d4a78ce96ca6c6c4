// Document URLs: resolving against the base URL, the parent a blank frame takes its base from,
// the referrer texts, the last-modification text, the first-party URL for cookies and the
// refresh instruction.

#include <stdio.h>
#include <time.h>

#include <string>
#include <string_view>

#include "base/time/time_values.h"
#include "engine/dom/hooks/dom_frame_hooks.h"
#include "engine/dom/hooks/dom_services.h"
#include "engine/dom/nodes/document.h"
#include "engine/heap/ref_string_utf8.h"
#include "runtime_base/loader/cookie_store.h"
#include "runtime_base/loader/set_cookie_reader.h"

namespace engine {

namespace {

constexpr std::string_view kBlankPageUrl = "about:blank";

RefString Utf8ToRefString(const std::string& text) {
  RefString out;
  MakeRefStringFromUtf8(&out, text.data(), text.size());
  return out;
}

bool IsHttpFamily(const runtime_base::ParsedUrl& url) {
  return url.SchemeIs("http") || url.SchemeIs("https");
}

bool IsHtmlSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r'; }
bool IsHeaderSpace(char c) { return c == ' ' || c == '\t'; }

// The refresh instruction "<delay>[.fraction] [;,] [url=]<url>": false when it does not read.
bool ParseRefresh(std::string_view content, bool (*is_space)(char), double* delay,
                  std::string* url) {
  // Traced on "5; URL='a.html'": the digits give 5, the semicolon and the space are skipped,
  // "URL=" is taken off and the quotes are removed, which leaves a.html.
  size_t i = 0;
  while (i < content.size() && is_space(content[i])) ++i;
  size_t digits_start = i;
  while (i < content.size() && content[i] >= '0' && content[i] <= '9') ++i;
  // A delay may start with a dot: ".5" passes and reads as 0, as its fraction is dropped.
  if (i == digits_start && (i >= content.size() || content[i] != '.')) return false;
  // Summed as a double, so a long run of digits grows large instead of overflowing an integer.
  double seconds = 0;
  for (size_t d = digits_start; d < i; ++d) seconds = seconds * 10 + (content[d] - '0');
  // A fraction is read past and dropped.
  while (i < content.size() && ((content[i] >= '0' && content[i] <= '9') || content[i] == '.')) {
    ++i;
  }
  *delay = seconds;
  url->clear();
  // A delay alone is a full instruction; the empty URL tells ProcessRefresh to load the document's
  // own URL again.
  if (i == content.size()) return true;
  // Something must part the delay from the URL: "5x" is refused, while "5 x" reads as 5 and x.
  if (content[i] != ';' && content[i] != ',' && !is_space(content[i])) return false;
  while (i < content.size() && is_space(content[i])) ++i;
  if (i < content.size() && (content[i] == ';' || content[i] == ',')) ++i;
  while (i < content.size() && is_space(content[i])) ++i;
  std::string_view rest = content.substr(i);
  // Setting bit 0x20 turns an ASCII capital into its small letter, so "URL" and "Url" match too.
  if (rest.size() >= 3 && (rest[0] | 0x20) == 'u' && (rest[1] | 0x20) == 'r' &&
      (rest[2] | 0x20) == 'l') {
    size_t j = 3;
    while (j < rest.size() && is_space(rest[j])) ++j;
    // Without the equals sign the three letters belong to the address itself, so "5;urls.html"
    // keeps urls.html whole.
    if (j < rest.size() && rest[j] == '=') {
      ++j;
      while (j < rest.size() && is_space(rest[j])) ++j;
      rest = rest.substr(j);
    }
  }
  if (!rest.empty() && (rest[0] == '\'' || rest[0] == '"')) {
    char quote = rest[0];
    rest = rest.substr(1);
    size_t end = rest.find(quote);
    // Text after the closing quote is dropped; with no closing quote, the rest is kept to its end.
    if (end != std::string_view::npos) rest = rest.substr(0, end);
  }
  while (!rest.empty() && is_space(rest.back())) rest.remove_suffix(1);
  url->assign(rest);
  return true;
}

// The URL text sent as a referrer: without fragment and credentials; empty for a URL that is
// not of the HTTP family.
std::string ReferrerText(const runtime_base::ParsedUrl& url) {
  if (!url.is_valid() || !IsHttpFamily(url)) return std::string();
  // Put together from the parts that may be sent, so a part not named here stays out of the
  // referrer.
  std::string text = url.scheme() + "://" + url.host();
  if (!url.port().empty()) text += ":" + url.port();
  text += url.path();
  if (url.has_query()) text += "?" + url.query();
  return text;
}

}  // namespace

runtime_base::ParsedUrl Document::ResolveUrl(const RefString& text) {
  runtime_base::ParsedUrl result = CompleteUrlWithOverride(text, base_url_);
  if (text.IsNull() || frame_ == nullptr) return result;
  // The parser drops tabs and newlines from URLs; pages that rely on it are counted.
  std::string bytes = RefStringToUtf8(text);
  // The written text is searched, since the resolved URL no longer shows the dropped characters;
  // the result serves only to choose which feature to count.
  if (bytes.find_first_of("\t\n\r") == std::string::npos) return result;
  if (IsHttpFamily(result)) {
    CountFeatureUse(kUrlWithNewlinesFeature);
    if (bytes.find('<') != std::string::npos) CountFeatureUse(kUrlWithNewlinesAndLessThanFeature);
  } else {
    CountFeatureUse(kUrlWithNewlinesNonHttpFeature);
  }
  return result;
}

runtime_base::ParsedUrl Document::CompleteUrlWithOverride(
    const RefString& text, const runtime_base::ParsedUrl& base) const {
  // A null text gives the empty URL, whereas an empty text that is not null is still resolved
  // against the base.
  if (text.IsNull()) return runtime_base::ParsedUrl();
  // Query text is encoded as UTF-8 whatever the document's encoding.
  return BaseUrlForCompletion(base).Resolve(RefStringToUtf8(text));
}

const runtime_base::ParsedUrl& Document::BaseUrlForCompletion(
    const runtime_base::ParsedUrl& base) const {
  // Returns a reference either to the argument or to the parent document's own member, so the
  // caller must use it while both are alive. A blank document without a parent keeps the base it
  // was given.
  if (base.is_empty() || base.text() == kBlankPageUrl) {
    // A document loaded as a blank page takes its parent's base.
    if (Document* parent = ParentDocument()) return parent->base_url_;
  }
  return base;
}

Document* Document::ParentDocument() const {
  if (frame_ == nullptr) return nullptr;
  return DomServices::Current().frame->OwnerDocumentOf(frame_);
}

Document* Document::LocalTopDocument() {
  // Ends at the first document without a parent, which is this one when it has no frame.
  Document* document = this;
  while (Document* parent = document->ParentDocument()) document = parent;
  return document;
}

RefString Document::OutgoingReferrer() const {
  // A unique origin sends no referrer at all: the result is null, before any URL is looked at.
  if (origin().IsUnique()) return RefString();
  const Document* referrer = this;
  if (frame_ != nullptr) {
    // A srcdoc document has no address of its own to send, so the nearest ancestor that is not one
    // stands in; if the parents run out, the last document reached is used.
    while (referrer->is_srcdoc_document_) {
      Document* parent = referrer->ParentDocument();
      if (parent == nullptr) break;
      referrer = parent;
    }
  }
  return Utf8ToRefString(ReferrerText(runtime_base::ParsedUrl(referrer->url_)));
}

RefString Document::Referrer() const {
  std::string value;
  // Reads the header of the request that loaded this document; without a frame or the header the
  // result is null rather than empty.
  if (frame_ == nullptr || !DomServices::Current().frame->LoaderHeaderField(
                               frame_, *this, /*response=*/false, "Referer", &value)) {
    return RefString();
  }
  return Utf8ToRefString(value);
}

RefString Document::LastModified() const {
  int64_t unix_milliseconds = 0;
  bool from_header = false;
  std::string value;
  if (frame_ != nullptr &&
      DomServices::Current().frame->LoaderHeaderField(frame_, *this, /*response=*/true,
                                                      "Last-Modified", &value) &&
      !value.empty()) {
    int64_t microseconds_since_1601 = 0;
    // A date that cannot be read leaves from_header false, so the current time is used just as
    // when the header is absent.
    if (runtime_base::ReadCookieDate(value, &microseconds_since_1601)) {
      // From microseconds since 1601 to milliseconds since 1970.
      unix_milliseconds = (microseconds_since_1601 - base::WallTime::kUnixEpochOffset) / 1000;
      from_header = true;
    }
  }
  if (!from_header) {
    unix_milliseconds =
        (base::WallTime::Now().ToMicrosecondsSince1601() - base::WallTime::kUnixEpochOffset) / 1000;
  }
  time_t seconds = static_cast<time_t>(unix_milliseconds / 1000);
  // Integer division rounds toward zero, so times before 1970 need one second less: -1500 ms
  // divides to -1, but lies in second -2.
  if (unix_milliseconds < 0 && unix_milliseconds % 1000 != 0) --seconds;
  struct tm local = {};
  localtime_r(&seconds, &local);
  char text[96];
  // The tm fields count months from 0 and years from 1900, so 2 January 2020 is written
  // 01/02/2020, in local time.
  snprintf(text, sizeof(text), "%02d/%02d/%04d %02d:%02d:%02d", local.tm_mon + 1, local.tm_mday,
           local.tm_year + 1900, local.tm_hour, local.tm_min, local.tm_sec);
  return Utf8ToRefString(text);
}

runtime_base::ParsedUrl Document::SiteForCookies() const {
  if (imports_master_ != nullptr && imports_master_ != this) {
    // An imported document answers as its master does, whether or not it has a frame of its own.
    return imports_master_->SiteForCookies();
  }
  // The empty URL stands for a unique origin: no site is first party.
  if (frame_ == nullptr) return runtime_base::ParsedUrl();
  const Document* top = this;
  while (Document* parent = top->ParentDocument()) top = parent;
  runtime_base::ParsedUrl top_url(top->url_);
  std::string top_site = runtime_base::SiteOf(top_url);
  // Each document from this one up to and including the top must share the top URL's site; a
  // single differing or empty site makes the result the empty URL.
  for (const Document* document = this; document != nullptr;
       document = document->ParentDocument()) {
    // A srcdoc document is of its parent's site.
    if (document->is_srcdoc_document_) continue;
    // Taken from the origin, not the URL, as the two can differ.
    std::string site = runtime_base::SiteOf(runtime_base::ParsedUrl(document->origin().ToString()));
    if (site.empty() || site != top_site) return runtime_base::ParsedUrl();
  }
  return top_url;
}

void Document::ProcessRefresh(const RefString& content, int32_t kind) {
  if (is_source_viewer_ || frame_ == nullptr) return;
  double delay = 0;
  std::string url_text;
  // The source decides what counts as space: line breaks and form feeds are skipped in a meta
  // element's content but not in a header's.
  if (!ParseRefresh(RefStringToUtf8(content),
                    kind == kRefreshFromMetaElement ? &IsHtmlSpace : &IsHeaderSpace, &delay,
                    &url_text)) {
    return;
  }
  runtime_base::ParsedUrl target =
      url_text.empty() ? runtime_base::ParsedUrl(url_) : ResolveUrl(Utf8ToRefString(url_text));
  ConsoleMessage refusal;
  refusal.source = kConsoleSourceSecurity;
  refusal.level = kConsoleLevelError;
  // Tested after resolving, so it sees the scheme that would really be loaded.
  if (target.SchemeIs("javascript")) {
    refusal.text = "The refresh of " + url_ + " to a javascript: URL was not followed.";
    AddConsoleMessage(std::move(refusal));
    return;
  }
  // A sandbox without automatic features blocks a header's refresh as well as a meta element's:
  // either would navigate the sandboxed frame.
  if (IsSandboxed(kSandboxAutomaticFeatures)) {
    refusal.text = "The refresh to " + target.text() +
                   " was not followed: a sandbox that does not allow scripts blocks automatic "
                   "navigation too.";
    AddConsoleMessage(std::move(refusal));
    return;
  }
  DomServices::Current().frame->ScheduleRedirect(frame_, delay, target.text());
}

}  // namespace engine
