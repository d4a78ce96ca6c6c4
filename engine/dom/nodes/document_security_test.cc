/*
 * Checks what a document may do and which URLs it derives, by building documents from varied
 * settings and reading back the results. The fixture makes a frame whose document starts from a
 * DocumentInit that a test's lambda can edit first; construction turns those settings into origin,
 * cookie URL, sandbox flags and policies. Tests then call the document and look at returned
 * values, error states, feature counters, the shared log or the recorded console messages.
 * Settings that a child takes from its parent or owner at construction must therefore be in place
 * before the child's frame is made.
 */
#include <stdlib.h>
#include <time.h>

#include <string>

#include <gtest/gtest.h>

#include "engine/dom/names/dom_names.h"
#include "engine/dom/names/qualified_name.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/test/dom_test_support.h"
#include "engine/heap/gc_collection.h"
#include "engine/heap/ref_string_utf8.h"
#include "engine/heap/test/test_strings.h"
#include "runtime_base/heap/gc_thread_data.h"

namespace engine {
namespace {

// Whether text has the shape of a last-modified date, MM/DD/YYYY hh:mm:ss: a digit wherever the
// shape has a '0', the shape's other characters as they stand.
bool HasDateShape(const std::string& text) {
  // Only the form is checked, not the calendar: 99/99/9999 99:99:99 would pass too.
  const std::string shape = "00/00/0000 00:00:00";
  // Equal lengths are needed before the loop, which indexes text by positions of shape.
  if (text.size() != shape.size()) return false;
  for (size_t i = 0; i < shape.size(); ++i) {
    bool digit = text[i] >= '0' && text[i] <= '9';
    // The condition picks the failing test for this position: at a '0' a non-digit fails,
    // elsewhere a character that differs from the shape's own, such as '-' where '/' stands.
    if (shape[i] == '0' ? !digit : text[i] != shape[i]) return false;
  }
  return true;
}

// Documents shown in recording frames, with a recording HTML layer for console messages.
class DocumentSecurityTest : public testing::Test {
 protected:
  // The comma expression runs SetUpEngineHeap for its effect and leaves 0 in heap_. Members are
  // initialized in declaration order, so the heap is set up before the log, the hooks and the
  // services are constructed.
  DocumentSecurityTest()
      : heap_((runtime_base::SetUpEngineHeap(), 0)),
        frames_(&log_),
        services_({.frame = &frames_, .html = &html_}) {}

  // Frames are cleared before the collection so that it does not find them still holding their
  // documents. Both steps run while services_ and the hooks still exist, since the fixture's
  // members are destroyed only after TearDown returns.
  void TearDown() override {
    frames_.Clear();
    CollectGarbageNow();
  }

  TestFrame* Frame(
      const std::string& name, TestFrame* parent = nullptr,
      std::function<void(DocumentInit*)> configure = [](DocumentInit*) {}) {
    return frames_.NewFrame(name, parent, configure);
  }

  // Must stay the first member: its initializer is what sets up the heap ahead of the others. The
  // value itself is not used.
  int heap_;
  DomLog log_;
  TestFrameHooks frames_;
  RecordingHtmlHooks html_;
  // Declared after frames_ and html_, whose addresses it is given, so it is destroyed before them.
  ScopedDomServices services_;
  // One state serves all calls of a test, so HadError has to be checked before a call that is
  // expected to fail. Tests that judge several failures apart use local states.
  BindingErrorState errors_;
};

TEST_F(DocumentSecurityTest, RelativeUrlsResolveAgainstTheBaseOrABlankFramesParentBase) {
  Document* top = Frame("top")->document;
  TestFrame* parent = Frame("parent");
  Document* blank_child =
      Frame("child", parent, [](DocumentInit* init) { init->url = ""; })->document;
  Document* about_child =
      Frame("about", parent, [](DocumentInit* init) { init->url = "about:blank"; })->document;
  Document* empty_top =
      Frame("empty", nullptr, [](DocumentInit* init) { init->url = ""; })->document;
  struct Case {
    Document* document;
    const char* text;
    bool null_text;
    std::string expected;
  } cases[] = {
      {top, "a/b?c", false, "https://top.test/a/b?c"},
      {top, "", false, "https://top.test/"},
      {top, "", true, ""},
      {blank_child, "x.png", false, "https://parent.test/x.png"},
      {about_child, "x.png", false, "https://parent.test/x.png"},
      // A top-level document with an empty base has nothing to resolve against.
      {empty_top, "x.png", false, "x.png"},
  };
  for (const Case& c : cases) {
    runtime_base::ParsedUrl url =
        c.document->ResolveUrl(c.null_text ? RefString() : FromUtf8(c.text));
    EXPECT_EQ(url.text(), c.expected) << c.document->url() << " + " << c.text;
  }
  // The table showed the text "x.png" coming back unchanged, which alone does not tell a failed
  // resolution from a good one; validity does.
  EXPECT_FALSE(empty_top->ResolveUrl(FromUtf8("x.png")).is_valid());
  EXPECT_TRUE(top->ResolveUrl(RefString()).is_empty());
}

// Counters belong to the document that resolves the URL, so the http and the app document are
// checked independently.
TEST_F(DocumentSecurityTest, UrlsWithRemovedNewlinesAreCountedByTheDocumentsScheme) {
  Document* http = Frame("web")->document;
  Document* other =
      Frame("app", nullptr, [](DocumentInit* init) { init->url = "kiln-app://main/"; })->document;
  http->ResolveUrl(FromUtf8("/a\n<b"));
  EXPECT_EQ(http->FeatureUseCount(kUrlWithNewlinesFeature), 1);
  EXPECT_EQ(http->FeatureUseCount(kUrlWithNewlinesAndLessThanFeature), 1);
  // A removed tab counts like a newline. With no '<' in this URL, only the general counter moves,
  // from 1 to 2.
  http->ResolveUrl(FromUtf8("/a\tb"));
  EXPECT_EQ(http->FeatureUseCount(kUrlWithNewlinesFeature), 2);
  EXPECT_EQ(http->FeatureUseCount(kUrlWithNewlinesAndLessThanFeature), 1);
  other->ResolveUrl(FromUtf8("page\n"));
  EXPECT_EQ(other->FeatureUseCount(kUrlWithNewlinesNonHttpFeature), 1);
  EXPECT_EQ(other->FeatureUseCount(kUrlWithNewlinesFeature), 0);
}

// The result is in local time, so the zone is pinned to UTC for the expected clock time to equal
// the header's GMT time. The checks use EXPECT, not ASSERT, so that a failure still reaches the
// code that restores the zone.
TEST_F(DocumentSecurityTest, LastModifiedIsTheResponseDateOrNowInLocalTime) {
  const char* saved = getenv("TZ");
  // Copied because the pointer from getenv may no longer hold the old value once setenv has
  // changed the variable.
  std::string saved_tz = saved != nullptr ? saved : "";
  setenv("TZ", "UTC", 1);
  tzset();
  TestFrame* frame = Frame("a");
  // No loader: now.
  std::string now = RefStringToUtf8(frame->document->LastModified());
  EXPECT_TRUE(HasDateShape(now)) << now;
  frame->has_loader = true;
  frame->response_headers["Last-Modified"] = "Sun, 06 Nov 1994 08:49:37 GMT";
  EXPECT_EQ(RefStringToUtf8(frame->document->LastModified()), "11/06/1994 08:49:37");
  // A field that is no date: now again.
  frame->response_headers["Last-Modified"] = "yesterday";
  std::string fallback = RefStringToUtf8(frame->document->LastModified());
  EXPECT_TRUE(HasDateShape(fallback)) << fallback;
  // Characters 6 to 9 are the year, after "MM/DD/". A year other than 1994 shows that the earlier
  // header's date was not kept.
  EXPECT_NE(fallback.substr(6, 4), "1994");
  // An unset TZ is put back by removing it, because an empty TZ does not mean the same as none.
  // The tzset that follows makes the C library take up the restored value.
  if (saved != nullptr) {
    setenv("TZ", saved_tz.c_str(), 1);
  } else {
    unsetenv("TZ");
  }
  tzset();
}

// InitSecurityContext returns early without a frame, and with no origin given it makes a unique
// one, even though the URL is a plain https one.
TEST_F(DocumentSecurityTest, AFramelessDocumentHasAUniqueOriginAndNoCookies) {
  GcRootHandle<Document> document(
      HtmlDocument::Create(DocumentInit::Create("https://a.test/", nullptr)));
  EXPECT_TRUE(document->origin().IsUnique());
  EXPECT_TRUE(document->cookie_url().is_empty());
  // MayUseCookies tests for a unique origin before it looks at the empty cookie URL, so the read
  // raises an error instead of quietly returning null.
  EXPECT_TRUE(document->Cookie(&errors_).IsNull());
  EXPECT_EQ(errors_.code(), kSecurityErrorCode);
}

// Both documents have unique origins, one through the sandbox flag and one through its data: URL.
// MayUseCookies picks the message by cause, asking about the sandbox first.
TEST_F(DocumentSecurityTest, CookiesOfASandboxedOrDataDocumentRaiseSecurityErrors) {
  struct Case {
    const char* url;
    uint32_t sandbox;
    const char* message;
  } cases[] = {
      {"https://s.test/", kSandboxOrigin,
       "A sandboxed document has no cookies unless its sandbox allows the same origin."},
      {"data:text/html,x", 0, "A document from a data: URL has no cookies."},
  };
  for (const Case& c : cases) {
    Document* document = Frame(c.url, nullptr, [&](DocumentInit* init) {
                           init->url = c.url;
                           init->sandbox_flags = c.sandbox;
                         })->document;
    // Reading and writing get separate error states, so an error left by the read cannot pass for
    // one raised by the write.
    BindingErrorState read_errors;
    EXPECT_TRUE(document->Cookie(&read_errors).IsNull());
    EXPECT_EQ(read_errors.code(), kSecurityErrorCode) << c.url;
    EXPECT_EQ(RefStringToUtf8(read_errors.message()), c.message);
    BindingErrorState write_errors;
    document->SetCookie(FromUtf8("a=1"), &write_errors);
    EXPECT_EQ(write_errors.code(), kSecurityErrorCode);
  }
  // Neither write reached the frame's store.
  Document* plain =
      Frame("plain", nullptr, [](DocumentInit* init) { init->url = "https://s.test/"; })->document;
  // This document has the same URL as the sandboxed one but no flag, so a stored "a=1" from that
  // refused write would show up here.
  EXPECT_EQ(RefStringToUtf8(plain->Cookie(&errors_)), "");
}

TEST_F(DocumentSecurityTest, ScriptCookiesAreSharedBySameSiteDocumentsAndSkipHttpOnly) {
  Document* first = Frame("a")->document;
  Document* second =
      Frame("b", nullptr, [](DocumentInit* init) { init->url = "https://a.test/other"; })->document;
  // Path=/ makes the cookie visible to the second document at /other. The HttpOnly write after it
  // is dropped without raising an error.
  first->SetCookie(FromUtf8("id=42; Path=/"), &errors_);
  first->SetCookie(FromUtf8("secret=1; HttpOnly"), &errors_);
  EXPECT_FALSE(errors_.HadError());
  EXPECT_EQ(RefStringToUtf8(second->Cookie(&errors_)), "id=42");
  EXPECT_EQ(RefStringToUtf8(Frame("c")->document->Cookie(&errors_)), "");
}

// With an owner and no origin sandboxing, InitSecurityContext takes over the owner's origin record
// and cookie URL instead of deriving them from about:blank.
TEST_F(DocumentSecurityTest, AnInheritingFrameSharesItsOwnersOriginRecord) {
  TestFrame* owner = Frame("owner");
  owner->document->set_cookie_url(runtime_base::ParsedUrl("https://owner.test/jar"));
  Document* child = Frame("child", owner, [&](DocumentInit* init) {
                      init->url = "about:blank";
                      init->owner_document = owner->document;
                    })->document;
  // Addresses are compared, not values: an equal but separate origin would miss later domain
  // changes.
  EXPECT_EQ(&child->origin(), &owner->document->origin());
  EXPECT_EQ(child->cookie_url().text(), "https://owner.test/jar");
  // Relaxing the domain through one is seen by the other.
  Document* sub =
      Frame("sub", nullptr, [](DocumentInit* init) { init->url = "https://a.b.test/"; })->document;
  // Has no parent frame, so the sharing can come only from owner_document and not from the frame
  // tree.
  Document* sub_child = Frame("sub-child", nullptr, [&](DocumentInit* init) {
                          init->url = "about:blank";
                          init->owner_document = sub;
                        })->document;
  sub->SetDomain("b.test", &errors_);
  EXPECT_FALSE(errors_.HadError());
  EXPECT_EQ(sub_child->domain(), "b.test");
}

// Covers both ways to an opaque origin: at construction trust comes from the owner, and on later
// enforcement it comes from the tuple origin being replaced.
TEST_F(DocumentSecurityTest, ASandboxedFrameGetsAUniqueOriginThatKeepsItsOwnersTrust) {
  TestFrame* secure = Frame("secure");
  Document* http = Frame("plain", nullptr, [](DocumentInit* init) {
                     init->url = "http://plain.test/";
                   })->document;
  for (Document* owner : {secure->document, http}) {
    // The URL is about:blank so that it adds no trust of its own. With an https URL, the last step
    // of InitSecurityContext would mark the unique origin trustworthy whatever the owner was.
    Document* child = Frame("child", nullptr, [&](DocumentInit* init) {
                        init->url = "about:blank";
                        init->owner_document = owner;
                        init->sandbox_flags = kSandboxOrigin;
                      })->document;
    EXPECT_TRUE(child->origin().IsUnique());
    EXPECT_EQ(child->origin().IsPotentiallyTrustworthy(), owner == secure->document);
  }
  // Enforcing the flag later replaces a tuple origin the same way, once: the origin observer
  // hears of it once.
  static int announced;
  // A static keeps its value if the test is repeated in one process, so it is reset here. The
  // lambda has no captures and can still reach it because it is static.
  announced = 0;
  SetDocumentOriginObserver([](Document*) { ++announced; });
  Document* later = Frame("later")->document;
  later->EnforceSandboxFlags(kSandboxScripts);
  EXPECT_FALSE(later->origin().IsUnique());
  later->EnforceSandboxFlags(kSandboxOrigin);
  // Kept to show that enforcing the same flag again, now with modals, leaves this very origin
  // object in place.
  const runtime_base::SecurityOrigin* opaque = &later->origin();
  later->EnforceSandboxFlags(kSandboxOrigin | kSandboxModals);
  // Removed before SetSecurityOrigin below, which also announces an origin change, and so that
  // later tests do not call this lambda.
  SetDocumentOriginObserver(nullptr);
  EXPECT_EQ(announced, 1);
  EXPECT_EQ(&later->origin(), opaque);
  EXPECT_TRUE(later->origin().IsUnique());
  EXPECT_TRUE(later->security_state().origin()->opaque());
  EXPECT_TRUE(later->origin().IsPotentiallyTrustworthy());
  // Flags add up over the three calls; a later mask does not clear earlier ones.
  EXPECT_EQ(later->sandbox_flags(), kSandboxScripts | kSandboxOrigin | kSandboxModals);
  // A new origin given later becomes the policies' 'self'.
  later->SetSecurityOrigin(runtime_base::SecurityOrigin::Create("https", "b.test", 8443));
  EXPECT_EQ(later->policy().self_host(), "b.test");
  EXPECT_EQ(later->policy().self_port(), 8443);
}

// The child is https under an http top document. Kind 0 walks up the parents and fails at the top;
// any other kind looks only at the document's own origin.
TEST_F(DocumentSecurityTest, ASecureContextNeedsTrustworthyAncestors) {
  TestFrame* insecure =
      Frame("top", nullptr, [](DocumentInit* init) { init->url = "http://top.test/"; });
  Document* child = Frame("child", insecure)->document;
  EXPECT_FALSE(child->IsSecureContext(0));
  EXPECT_TRUE(child->IsSecureContext(1));
  // Each call counts one feature on the document asked: the kind 0 call as insecure, the kind 1
  // call as secure.
  EXPECT_EQ(child->FeatureUseCount(kInsecureContextFeature), 1);
  EXPECT_EQ(child->FeatureUseCount(kSecureContextFeature), 1);
  std::string message;
  EXPECT_FALSE(insecure->document->IsSecureContextWithMessage(&message, 0));
  EXPECT_FALSE(message.empty());
  Document* local = Frame("local", nullptr, [](DocumentInit* init) {
                      init->url = "http://localhost:8080/";
                    })->document;
  // Plain http is enough here, because localhost counts as potentially trustworthy.
  EXPECT_TRUE(local->IsSecureContext(0));
}

TEST_F(DocumentSecurityTest, ReferrersDropFragmentsAndCredentialsAndSrcdocUsesItsParent) {
  TestFrame* parent = Frame("parent", nullptr, [](DocumentInit* init) {
    init->url = "https://user:pw@parent.test/p?q=1#frag";
  });
  Document* srcdoc = Frame("srcdoc", parent, [&](DocumentInit* init) {
                       init->url = "about:srcdoc";
                       // No owner is set, so without this origin one would be derived from
                       // about:srcdoc. Giving the parent's keeps the document from being opaque,
                       // which would leave it with no referrer, as the sandboxed case below shows.
                       init->origin =
                           runtime_base::SecurityOrigin::Create("https", "parent.test", 0);
                       init->parent_document = parent->document;
                       init->treat_as_srcdoc = true;
                     })->document;
  EXPECT_EQ(RefStringToUtf8(parent->document->OutgoingReferrer()), "https://parent.test/p?q=1");
  EXPECT_TRUE(srcdoc->is_srcdoc_document());
  EXPECT_EQ(RefStringToUtf8(srcdoc->OutgoingReferrer()), "https://parent.test/p?q=1");
  // The srcdoc document takes its parent's base.
  EXPECT_EQ(srcdoc->ResolveUrl(FromUtf8("x")).text(), "https://user:pw@parent.test/x");
  Document* sandboxed = Frame("sandboxed", nullptr, [](DocumentInit* init) {
                          init->sandbox_flags = kSandboxOrigin;
                        })->document;
  EXPECT_TRUE(sandboxed->OutgoingReferrer().IsNull());

  // The referrer is the loader's request field, null without a loader.
  EXPECT_TRUE(parent->document->Referrer().IsNull());
  // The header is read through the loader, so both the loader and the field must be set. "Referer"
  // is the HTTP spelling of the field.
  parent->has_loader = true;
  parent->request_headers["Referer"] = "https://from.test/";
  EXPECT_EQ(RefStringToUtf8(parent->document->Referrer()), "https://from.test/");
}

TEST_F(DocumentSecurityTest, CookiesAreFirstPartyOnlyWhenEveryFrameUpIsOfTheTopsSite) {
  TestFrame* top =
      Frame("top", nullptr, [](DocumentInit* init) { init->url = "https://www.site.test/"; });
  TestFrame* same =
      Frame("same", top, [](DocumentInit* init) { init->url = "https://cdn.site.test/"; });
  TestFrame* other =
      Frame("other", top, [](DocumentInit* init) { init->url = "https://other.test/"; });
  // Same host as the top document, yet the other.test frame between them is enough to make its
  // cookies third-party.
  Document* below_other = Frame("below", other, [](DocumentInit* init) {
                            init->url = "https://www.site.test/inner";
                          })->document;
  EXPECT_EQ(same->document->SiteForCookies().text(), "https://www.site.test/");
  EXPECT_TRUE(other->document->SiteForCookies().is_empty());
  EXPECT_TRUE(below_other->SiteForCookies().is_empty());
  GcRootHandle<Document> frameless(
      HtmlDocument::Create(DocumentInit::Create("https://www.site.test/", nullptr)));
  EXPECT_TRUE(frameless->SiteForCookies().is_empty());
}

// The table covers the syntax as well as the refusals: ',' or ';' before the URL, "URL" in
// capitals, quotes taken off, a fraction cut so that 1.5 waits 1 s, and a bare "3" reloading the
// document's own address.
TEST_F(DocumentSecurityTest, RefreshesNavigateUnlessScriptOrSandboxed) {
  struct Case {
    const char* content;
    int32_t kind;
    uint32_t sandbox;
    const char* logged;  // null: nothing scheduled
    bool console;
  } cases[] = {
      {"5; url=next.html", kRefreshFromMetaElement, 0,
       "redirect to https://a.test/next.html after 5 s", false},
      {"0,URL='q.html'", kRefreshFromHeader, 0, "redirect to https://a.test/q.html after 0 s",
       false},
      {"3", kRefreshFromMetaElement, 0, "redirect to https://a.test/ after 3 s", false},
      {"1.5; url=x", kRefreshFromMetaElement, 0, "redirect to https://a.test/x after 1 s", false},
      {"soon", kRefreshFromMetaElement, 0, nullptr, false},
      {"0; url=javascript:alert(1)", kRefreshFromHeader, 0, nullptr, true},
      {"0; url=next.html", kRefreshFromMetaElement, kSandboxAutomaticFeatures, nullptr, true},
      // A header refresh is no way out of the sandbox either.
      {"0; url=next.html", kRefreshFromHeader, kSandboxAutomaticFeatures, nullptr, true},
  };
  for (const Case& c : cases) {
    // Log and messages are shared by the whole test, so both are emptied to compare each case by
    // itself.
    log_.clear();
    html_.messages.clear();
    Document* document =
        Frame("a", nullptr, [&](DocumentInit* init) { init->sandbox_flags = c.sandbox; })->document;
    document->ProcessRefresh(FromUtf8(c.content), c.kind);
    // The null check comes before the string is built, since adding a null char pointer to a
    // std::string is undefined. A null entry expects an empty log.
    EXPECT_EQ(log_, c.logged ? DomLog{std::string("a: ") + c.logged} : DomLog{}) << c.content;
    // Refused refreshes, to a javascript: URL or under the sandbox flag, leave one console
    // message; content that does not parse, like "soon", is ignored silently.
    EXPECT_EQ(html_.messages.size(), c.console ? 1u : 0u) << c.content;
  }
  // A frameless document and a source viewer never refresh.
  GcRootHandle<Document> frameless(
      HtmlDocument::Create(DocumentInit::Create("https://a.test/", nullptr)));
  log_.clear();
  frameless->ProcessRefresh(FromUtf8("0"), kRefreshFromHeader);
  Document* viewer = Frame("viewer")->document;
  viewer->set_is_source_viewer(true);
  viewer->ProcessRefresh(FromUtf8("0"), kRefreshFromHeader);
  EXPECT_TRUE(log_.empty());
}

TEST_F(DocumentSecurityTest, SandboxFlagsBlockScriptsAndDomainChanges) {
  Document* document = Frame("a", nullptr, [](DocumentInit* init) {
                         init->url = "https://www.a.test/";
                         init->sandbox_flags = kSandboxScripts | kSandboxDocumentDomain;
                       })->document;
  // Only the reason kAboutToExecuteScript writes to the console, so this query must be refused
  // without a message before the next one is refused with one.
  EXPECT_FALSE(document->CanExecuteScripts(1));
  EXPECT_TRUE(html_.messages.empty());
  EXPECT_FALSE(document->CanExecuteScripts(kAboutToExecuteScript));
  ASSERT_EQ(html_.messages.size(), 1u);
  EXPECT_EQ(html_.messages[0].source, kConsoleSourceSecurity);
  document->SetDomain("a.test", &errors_);
  EXPECT_EQ(errors_.code(), kSecurityErrorCode);
  // kSandboxOrigin is not set, so the document keeps its tuple origin and still has a host to
  // report, unchanged by the refused call.
  EXPECT_EQ(document->domain(), "www.a.test");
}

TEST_F(DocumentSecurityTest, PrefetchControlOffStaysOff) {
  Document* http =
      Frame("a", nullptr, [](DocumentInit* init) { init->url = "http://a.test/"; })->document;
  EXPECT_TRUE(http->dns_prefetch_enabled());
  // InitDnsPrefetch starts with prefetching on only for the http scheme, and this document is
  // https.
  EXPECT_FALSE(Frame("b")->document->dns_prefetch_enabled());
  // Setting bit 0x20 folds the letters to lower case, so "ON" is read as on. Any value not read as
  // on would switch prefetching off for good.
  http->ParseDnsPrefetchControl(FromUtf8("ON"));
  EXPECT_TRUE(http->dns_prefetch_enabled());
  http->ParseDnsPrefetchControl(FromUtf8("off"));
  // The "off" before it set the explicit flag, so this "on" falls through to the disabling lines.
  http->ParseDnsPrefetchControl(FromUtf8("on"));
  EXPECT_FALSE(http->dns_prefetch_enabled());
}

TEST_F(DocumentSecurityTest, UpgradeHostsAreKeptOnceAndTheTableKeysNever) {
  Document* document = Frame("a", nullptr, [](DocumentInit* init) {
                         // Of these, 7 and 9 are stored: AddInsecureNavigationToUpgrade drops 0
                         // and 0xFFFFFFFF as table keys and skips the second 7 because the lookup
                         // already finds it.
                         init->insecure_navigations_to_upgrade = {7, 0, 0xFFFFFFFFu, 7, 9};
                         init->insecure_request_policy = 1;
                       })->document;
  EXPECT_TRUE(document->ShouldUpgradeInsecureNavigationTo(7));
  EXPECT_TRUE(document->ShouldUpgradeInsecureNavigationTo(9));
  EXPECT_FALSE(document->ShouldUpgradeInsecureNavigationTo(0));
  EXPECT_FALSE(document->ShouldUpgradeInsecureNavigationTo(0xFFFFFFFFu));
  EXPECT_EQ(document->insecure_request_policy(), 1);
}

TEST_F(DocumentSecurityTest, LocalSchemeFramesEnforceTheirParentsPolicies) {
  TestFrame* parent = Frame("parent");
  SecurityPolicy no_eval;
  no_eval.script_directive = ScriptDirective{.allows_eval = false};
  // Added before any child exists, because InitContentSecurityPolicy copies the parent's list
  // while the child is constructed; a policy added later would not reach it.
  parent->document->policy().policies().push_back(no_eval);
  struct Case {
    const char* url;
    bool inherits;
  } cases[] = {{"about:blank", true},
               {"", true},
               {"data:text/html,x", true},
               {"https://child.test/", false}};
  for (const Case& c : cases) {
    Document* child =
        Frame("child", parent, [&](DocumentInit* init) { init->url = c.url; })->document;
    // The children set no policy of their own, so a refused eval can come only from the parent's
    // copied one. The https child starts with a fresh policy and allows it.
    EXPECT_EQ(child->policy().AllowsEval(), !c.inherits) << c.url;
  }
  // Without a frame there is nothing to inherit.
  GcRootHandle<Document> frameless(
      HtmlDocument::Create(DocumentInit::Create("about:blank", nullptr)));
  EXPECT_TRUE(frameless->policy().policies().empty());
}

// Each document but the first lacks one condition: strict the policy, sandboxed runnable script,
// frameless a frame.
TEST_F(DocumentSecurityTest, InlineHandlersNeedThePolicyAFrameAndRunnableScript) {
  Document* open = Frame("open")->document;
  Document* strict = Frame("strict")->document;
  SecurityPolicy no_inline;
  no_inline.script_directive = ScriptDirective{.allows_inline = false};
  strict->policy().policies().push_back(no_inline);
  Document* sandboxed = Frame("sandboxed", nullptr, [](DocumentInit* init) {
                          init->sandbox_flags = kSandboxScripts;
                        })->document;
  GcRootHandle<Document> frameless(
      HtmlDocument::Create(DocumentInit::Create("https://b.test/", nullptr)));
  // A null node has no document of its own, so only this document's conditions are tested.
  EXPECT_TRUE(open->AllowInlineEventHandler(nullptr, open->url(), 3));
  EXPECT_FALSE(strict->AllowInlineEventHandler(nullptr, strict->url(), 3));
  // Read before the last check of this test, which asks the same policy again through the node.
  EXPECT_EQ(strict->policy().violations().size(), 1u);
  EXPECT_FALSE(sandboxed->AllowInlineEventHandler(nullptr, sandboxed->url(), 3));
  // Neither a frame nor an import master is there to run the handler, so the answer is no even
  // though the policy does not forbid it.
  EXPECT_FALSE(frameless->AllowInlineEventHandler(nullptr, frameless->url(), 3));
  // A node of another document needs its own document's leave as well.
  Element* strict_node = strict->CreateElement(QualifiedNameRef::Adopt(HtmlTagName("div")).get());
  // The open document passes its own checks, then AllowInlineEventHandler calls itself on the
  // node's document, where strict's policy refuses. The recursion ends there, since the node's
  // owner is then the document being asked.
  EXPECT_FALSE(open->AllowInlineEventHandler(strict_node, open->url(), 3));
}

}  // namespace
}  // namespace engine
