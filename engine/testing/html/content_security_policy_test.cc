// The content security policy object of a document in a frame: the policies its response sent and
// its meta elements gave, the checks of inline content and requests, and what a refusal leaves:
// console messages, violation records, reports to the report endpoints and violation events.

#include "engine/html/csp/content_security_policy.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/callback/bind.h"
#include "base/tasks/task_runner_handle.h"
#include "base/tasks/test/manual_clock_task_runner.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/parser/byte_stream_text_decoder.h"
#include "engine/frame/page/frame_html_hooks.h"
#include "engine/frame/test/frame_test_fixture.h"
#include "engine/heap/ref_string_utf8.h"
#include "engine/heap/test/test_strings.h"
#include "engine/heap/text_hash.h"
#include "engine/html/console/console_message_client.h"
#include "engine/html/csp/csp_directive.h"
#include "engine/html/csp/csp_directive_type.h"
#include "engine/html/elements/meta_element.h"
#include "runtime_base/text/text_encoding.h"

namespace engine {
namespace {

// The tests drive a policy object against in-process frames and compare its verdicts with the
// messages, records, reports and events it leaves. Queued work, such as script fetch answers and
// violation events, sits in a manual-clock task runner until a test drains it. Load serves a page
// with chosen response headers, WithPolicy adds a header to a page that came without any, and
// several tests bind a freshly created policy to a loaded document instead. Console messages reach
// the running fixture through this pointer, which SetUp sets and TearDown clears.
std::vector<ConsoleMessage>* g_console = nullptr;

// The console client is a plain function pointer and carries no state, so it finds the fixture's
// vector through the global. The null check drops messages that arrive when no fixture is active.
void RecordConsole(const ConsoleMessage& message) {
  if (g_console != nullptr) g_console->push_back(message);
}

class ContentSecurityPolicyTest : public FrameTest {
 protected:
  // The base fixture comes up first. The runner is installed before a test can load a frame,
  // because Load posts its fetch answers to it.
  void SetUp() override {
    FrameTest::SetUp();
    InstallFrameHtmlHooks();
    handle_.Install(runner_);
    // The pointer is set before the client is registered, so the first message already has
    // somewhere to go.
    g_console = &console_;
    SetConsoleMessageClient(&RecordConsole);
    // Load puts a script element for this URL at the start of each page, so page scripts can push
    // to `log` and Log can read it.
    scripts_["https://a.example/log.js"] = "var log = [];";
  }
  void TearDown() override {
    // Violation events still queued are delivered before the frames go.
    runner_->RunUntilIdle();
    // The client goes before the pointer it writes through, the reverse of SetUp.
    SetConsoleMessageClient(nullptr);
    g_console = nullptr;
    // Exempt schemes are registered through free functions, not on a policy object, so they are
    // cleared here to keep one test's schemes out of the next.
    ClearSchemesExemptFromPolicy();
    FrameTest::TearDown();
    UninstallFrameHtmlHooks();
    // The runner stays installed until the frames and the hooks are gone.
    handle_.Remove();
  }

  // A frame of https://a.example/ whose response carried `fields`, showing `markup` once its tasks
  // ran; scripts fetch from `scripts_`.
  InProcessFrame* Load(const std::string& markup,
                       std::vector<std::pair<std::string, std::string>> fields = {}) {
    InProcessFrame* frame = NewFrame("https", "a.example");
    // The lambda holds the fixture's `this`, so the frame may fetch only while the fixture lives.
    // A URL that is not in `scripts_` answers with ok = false and empty text, which lets a test
    // model a failed fetch by leaving the entry out.
    frame->set_script_fetcher([this](const std::string& url, ScriptFetchCallback done) {
      auto found = scripts_.find(url);
      bool ok = found != scripts_.end();
      std::string text = ok ? found->second : std::string();
      (void)runner_->PostTask(KILN_FROM_HERE,
                              base::BindOnce([](ScriptFetchCallback done, bool ok,
                                                std::string text) { done(ok, text); },
                                             std::move(done), ok, std::move(text)));
    });
    auto decoder = std::make_unique<ByteStreamTextDecoder>(
        "text/html", runtime_base::Utf8Encoding(), kDetectNoContentDetection, "https://a.example/");
    decoder->SetEncoding(runtime_base::Utf8Encoding(), kEncodingFromCaller);
    // The leading script has a relative src, which resolves to the log.js entry, and the nonce n.
    // It therefore passes both a 'self' policy and a 'nonce-n' policy. An enforced policy passed
    // in `fields` that allows neither would leave `log` undefined. The last lambda takes `fields`
    // by reference, so it must run before Load returns; it hands the headers to the document
    // before the page's scripts are checked against them.
    frame->LoadHtmlBytes(
        "https://a.example/", runtime_base::SecurityOrigin::Create("https", "a.example", 0),
        std::move(decoder), "<!doctype html><script src=log.js nonce=n></script>" + markup, nullptr,
        [&fields](Document* document) { DeliverResponseSecurityPolicies(*document, fields); });
    // The fetches answer and the parser finishes (no script is left waiting when the test ends).
    runner_->RunUntilIdle();
    return frame;
  }

  static ContentSecurityPolicy* PolicyOf(InProcessFrame* frame) {
    return ContentSecurityPolicy::For(*frame->document());
  }

  // A frame without policies, then `text` added as one enforced header.
  ContentSecurityPolicy* WithPolicy(const std::string& text) {
    // The page is loaded without headers and the policy is added afterwards, so log.js is never
    // subject to `text`. Each call makes a new frame, so a test can hold several independent
    // policies at once. A comma in `text` still yields more than one list.
    InProcessFrame* frame = Load("");
    ContentSecurityPolicy* policy = PolicyOf(frame);
    policy->AddPoliciesFromHeaderValue(FromUtf8(text), kCspEnforce, kCspResponseHeader);
    return policy;
  }

  // Entries are joined by a space, so an entry that contains one, such as "queued 0", reads like
  // two in the result.
  std::string Log(InProcessFrame* frame) { return RunInFrame(frame, "log.join(' ')"); }

  // Messages from other sources are left out, so unrelated console output cannot upset the counts
  // and order the tests compare.
  std::vector<std::string> SecurityMessages() const {
    std::vector<std::string> out;
    for (const ConsoleMessage& message : console_) {
      if (message.source == kConsoleSourceSecurity) out.push_back(message.text);
    }
    return out;
  }

  base::RefPtr<base::ManualClockTaskRunner> runner_ =
      base::MakeRefCounted<base::ManualClockTaskRunner>();
  base::TaskRunnerHandle handle_;
  // Maps an absolute URL to script text. Entries must be in place before Load, which runs the
  // fetches to their end before it returns.
  std::map<std::string, std::string> scripts_;
  // Grows over the whole test, page loads included. Tests that count messages clear it just before
  // the step they measure.
  std::vector<ConsoleMessage> console_;
};

// An empty chunk before a comma still makes a list, but nothing after the last comma makes none:
// "a,,b" gives three lists with an empty middle one, while a trailing comma adds nothing and an
// empty value gives no list at all.
TEST_F(ContentSecurityPolicyTest, APolicyValueSplitsIntoOneListPerCommaSeparatedChunk) {
  struct Case {
    const char* text;
    std::vector<std::string> headers;
  } cases[] = {
      // (Each list keeps its text without the white space around it.)
      {"script-src 'self', img-src 'none'", {"script-src 'self'", "img-src 'none'"}},
      {",script-src 'none'", {"", "script-src 'none'"}},
      {"script-src 'none',", {"script-src 'none'"}},
      {"a,,b", {"a", "", "b"}},
      {"", {}},
  };
  for (const Case& c : cases) {
    // Parsing needs no document, so this policy is never bound. A new one for each case keeps
    // lists from piling up.
    ContentSecurityPolicy* policy = ContentSecurityPolicy::Create();
    policy->ParseHeaderValue(FromUtf8(c.text), kCspEnforce, kCspResponseHeader);
    std::vector<std::string> headers;
    for (const auto& [header, disposition] : policy->HeaderList()) {
      headers.push_back(RefStringToUtf8(header));
      EXPECT_EQ(disposition, kCspEnforce);
    }
    EXPECT_EQ(headers, c.headers) << c.text;
  }
}

// A report-only policy from a meta element is dropped whole; it is not turned into an enforced
// one.
TEST_F(ContentSecurityPolicyTest, AReportOnlyMetaPolicyAddsNothingAndLogsOneError) {
  InProcessFrame* frame = Load("");
  ContentSecurityPolicy* policy = PolicyOf(frame);
  // Drops what the page load logged, so that index 0 below is the message of this call.
  console_.clear();
  policy->AddPoliciesFromHeaderValue(FromUtf8("script-src 'none'"), kCspReportOnly,
                                     kCspMetaElement);
  EXPECT_EQ(policy->lists().size(), 0u);
  ASSERT_EQ(SecurityMessages().size(), 1u);
  // The message quotes the policy text in single quotes. The text ends in a quote of its own,
  // hence the doubled one at the end.
  EXPECT_NE(SecurityMessages()[0].find("'script-src 'none''"), std::string::npos);
  EXPECT_EQ(console_.back().level, kConsoleLevelError);
}

// The first list allows eval. The second has only default-src, which stands in for the absent
// script-src and so forbids eval. The third forbids it too, but comes later, so the message has to
// be that of the list at index 1.
TEST_F(ContentSecurityPolicyTest, TheFirstListThatForbidsEvalGivesTheEvalMessage) {
  ContentSecurityPolicy* policy = WithPolicy("script-src 'unsafe-eval', default-src 'none'");
  policy->AddPoliciesFromHeaderValue(FromUtf8("script-src 'self'"), kCspEnforce,
                                     kCspResponseHeader);
  // The comma in the first value makes two lists and the second call appends a third; the index
  // used below depends on this order.
  ASSERT_EQ(policy->lists().size(), 3u);
  EXPECT_EQ(policy->eval_disabled_message(),
            (*(policy->lists().begin() + 1))->eval_disabled_message());
  EXPECT_FALSE(policy->eval_disabled_message().IsNull());
}

// Messages logged before the policy has a document reach the document's console, in order, once
// it is bound.
TEST_F(ContentSecurityPolicyTest, MessagesLoggedBeforeBindingAreDeliveredInOrder) {
  InProcessFrame* frame = Load("");
  ContentSecurityPolicy* policy = ContentSecurityPolicy::Create();
  // The value holds three separate mistakes: an unknown directive name, 'none' next to another
  // source, and a second script-src. Each should log at least one message, so the count below is a
  // lower bound.
  policy->ParseHeaderValue(FromUtf8("no-such-directive; script-src 'self' 'none'; script-src *"),
                           kCspEnforce, kCspResponseHeader);
  // This is a copy, because binding empties the policy's own queue and the texts are compared
  // afterwards.
  const std::vector<ConsoleMessage> pending = policy->pending_console_messages();
  ASSERT_GE(pending.size(), 3u);
  console_.clear();
  policy->BindToDocument(frame->document());
  EXPECT_TRUE(policy->pending_console_messages().empty());
  std::vector<std::string> delivered = SecurityMessages();
  ASSERT_EQ(delivered.size(), pending.size());
  for (size_t i = 0; i < pending.size(); ++i) EXPECT_EQ(delivered[i], pending[i].text) << i;
  // Later messages go straight to the console.
  policy->LogMessage("later", kConsoleLevelInfo);
  EXPECT_EQ(SecurityMessages().back(), "later");
}

// A script runs only if each list accepts it, so a nonce that satisfies one list does not help
// against another. The nonce is trimmed before it is compared: " abc " matches 'nonce-abc', while
// one of only spaces counts as no nonce. A policy without a directive for scripts does not
// restrict them.
TEST_F(ContentSecurityPolicyTest, InlineScriptsMustPassEveryList) {
  struct Case {
    const char* policy;
    const char* nonce;
    ParserInsertion insertion;
    bool allowed;
  } cases[] = {
      // The nonce matches the first list; the second allows nothing inline.
      {"script-src 'nonce-abc', script-src 'self'", "abc", kParserInserted, false},
      {"script-src 'nonce-abc', script-src 'unsafe-inline'", "abc", kParserInserted, true},
      {"script-src 'nonce-abc'", " abc ", kParserInserted, true},
      {"script-src 'nonce-abc'", "   ", kParserInserted, false},
      {"script-src 'self'", "", kParserInserted, false},
      // 'strict-dynamic' trusts only what a script inserted.
      {"script-src 'nonce-abc' 'strict-dynamic'", "", kNotParserInserted, true},
      {"script-src 'nonce-abc' 'strict-dynamic'", "", kParserInserted, false},
      {"img-src 'none'", "", kParserInserted, true},
  };
  InProcessFrame* frame = Load("<body><p></p>");
  // The check needs an element to act for; the body serves, since the nonce and the content are
  // passed as arguments and not read from it.
  Element* element = frame->document()->Body();
  ASSERT_NE(element, nullptr);
  for (const Case& c : cases) {
    // Lists only add up and each must agree, so a policy reused between cases would carry earlier
    // refusals into later ones.
    ContentSecurityPolicy* policy = ContentSecurityPolicy::Create();
    policy->BindToDocument(frame->document());
    policy->AddPoliciesFromHeaderValue(FromUtf8(c.policy), kCspEnforce, kCspResponseHeader);
    EXPECT_EQ(policy->CheckInlineScript(element, "https://a.example/", c.nonce, 1, FromUtf8("x()"),
                                        kCheckSilently, c.insertion),
              c.allowed)
        << c.policy << " / '" << c.nonce << "' / " << c.insertion;
  }
}

// The second argument tells a script element's text (0) from an attribute's handler (1). The third
// is the mask of hash algorithms to try.
TEST_F(ContentSecurityPolicyTest, HashChecksNeedAMaskAndForAttributesTheHashedAttributesKeyword) {
  // The digest text has the form of a source expression without its quotes, so it can be put
  // straight between quotes in a policy.
  const std::string hash = RefStringToUtf8(InlineContentDigestText(FromUtf8("go()")));
  ContentSecurityPolicy* plain = WithPolicy("script-src '" + hash + "'");
  ContentSecurityPolicy* hashed =
      WithPolicy("script-src '" + hash + "' 'unsafe-hashed-attributes'");
  // The mask is collected while the policy is parsed and names the algorithms its hash sources
  // use. The same mask serves the other policies here, because `hashed` contains the same digest.
  const uint8_t mask = plain->effects().script_hash_algorithms_used;
  ASSERT_NE(mask, 0);
  // With an empty mask no digest is computed, so even matching content is refused.
  EXPECT_FALSE(plain->CheckInlineScriptHash(FromUtf8("go()"), 0, 0));
  EXPECT_TRUE(plain->CheckInlineScriptHash(FromUtf8("go()"), 0, mask));
  EXPECT_FALSE(plain->CheckInlineScriptHash(FromUtf8("other()"), 0, mask));
  // The digest matches, but this policy lacks 'unsafe-hashed-attributes', so an attribute may not
  // use it.
  EXPECT_FALSE(plain->CheckInlineScriptHash(FromUtf8("go()"), 1, mask));
  EXPECT_TRUE(hashed->CheckInlineScriptHash(FromUtf8("go()"), 1, mask));
  // The switch is shared by all policies and read at check time: the already parsed policy loses
  // the keyword's effect at once. It is set back below so that later checks and tests see it on.
  CspRuntimeSwitches().nonce_hiding_and_hashed_attributes = false;
  EXPECT_FALSE(hashed->CheckInlineScriptHash(FromUtf8("go()"), 1, mask));
  CspRuntimeSwitches().nonce_hiding_and_hashed_attributes = true;
  // A list without any script directive accepts every digest.
  ContentSecurityPolicy* images = WithPolicy("img-src 'none'");
  EXPECT_TRUE(images->CheckInlineScriptHash(FromUtf8("go()"), 1, mask));
}

// A plug-in document in a child frame needs its parent's leave for the plug-in type too.
TEST_F(ContentSecurityPolicyTest, PluginDocumentsAlsoAskTheirParentsPolicy) {
  InProcessFrame* parent = NewFrame("https", "a.example");
  InProcessFrame* child = NewFrame("https", "a.example", parent);
  // The result depends on this link, since the parent's policy is found through the child
  // document.
  ASSERT_EQ(child->document()->ParentDocument(), parent->document());
  ContentSecurityPolicy::For(*parent->document())
      ->AddPoliciesFromHeaderValue(FromUtf8("plugin-types application/x-a"), kCspEnforce,
                                   kCspResponseHeader);
  ContentSecurityPolicy::For(*child->document())
      ->AddPoliciesFromHeaderValue(FromUtf8("plugin-types application/x-a application/x-b"),
                                   kCspEnforce, kCspResponseHeader);
  // The child allows x-a and x-b, the parent only x-a. For x-b the child agrees both times, so the
  // answer turns on the flag: false leaves the parent unasked and allows it, true asks the parent
  // and refuses it. x-c fails on the child's own policy.
  struct Case {
    const char* type;
    bool plugin_document;
    bool allowed;
  } cases[] = {
      {"application/x-a", false, true},  {"application/x-a", true, true},
      {"application/x-b", false, true},  {"application/x-b", true, false},
      {"application/x-c", false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ContentSecurityPolicy::CheckPluginTypeForDocument(
                  *child->document(), FromUtf8(c.type), FromUtf8(c.type),
                  runtime_base::ParsedUrl("https://a.example/p"), c.plugin_document),
              c.allowed)
        << c.type << " / " << c.plugin_document;
  }
}

// Several kinds share a directive: a favicon falls under img-src, a track under media-src and an
// embed under object-src. Scheme exemptions are per area: an image exemption lets an image through
// but not a style sheet, while the everywhere exemption also covers fonts.
TEST_F(ContentSecurityPolicyTest, RequestKindsMapToTheirDirectives) {
  struct Case {
    const char* policy;
    FetchRequestContext kind;
    const char* url;
    bool allowed;
  } cases[] = {
      // Form targets have no fallback to default-src; fonts do.
      {"default-src 'none'", kFetchForm, "https://b.example/f", true},
      {"default-src 'none'", kFetchFont, "https://b.example/f.woff", false},
      {"form-action 'none'", kFetchForm, "https://b.example/f", false},
      {"default-src 'none'; font-src https://b.example", kFetchFont, "https://b.example/f", true},
      {"default-src 'none'", kFetchImage, "https://b.example/i.png", false},
      {"img-src 'self'", kFetchFavicon, "https://a.example/i.png", true},
      {"media-src 'none'", kFetchTrack, "https://a.example/t.vtt", false},
      {"connect-src 'none'", kFetchXmlHttpRequest, "https://a.example/x", false},
      {"manifest-src 'none'", kFetchManifest, "https://a.example/m", false},
      {"style-src 'none'", kFetchStyle, "https://a.example/s.css", false},
      {"object-src 'none'", kFetchEmbed, "https://a.example/o", false},
      {"frame-src 'none'", kFetchIframe, "https://a.example/f", false},
      {"script-src 'none'", kFetchScript, "https://a.example/s.js", false},
      {"worker-src 'none'", kFetchWorker, "https://a.example/w.js", false},
      // Kinds no directive governs.
      {"default-src 'none'", kFetchUnspecified, "https://b.example/", true},
      {"default-src 'none'", kFetchCspReport, "https://b.example/", true},
      {"default-src 'none'", kFetchDownload, "https://b.example/", true},
      {"default-src 'none'", kFetchHyperlink, "https://b.example/", true},
      {"default-src 'none'", kFetchPing, "https://b.example/", true},
      {"default-src 'none'", kFetchPrefetch, "https://b.example/", true},
      // Exempt schemes.
      {"default-src 'none'", kFetchImage, "exempt-images:x", true},
      {"default-src 'none'", kFetchStyle, "exempt-images:x", false},
      {"default-src 'none'", kFetchStyle, "exempt-styles:x", true},
      {"default-src 'none'", kFetchFont, "exempt-all:x", true},
  };
  // These registrations last until TearDown clears them.
  RegisterSchemeExemptFromPolicy("exempt-images", kCspExemptImages);
  RegisterSchemeExemptFromPolicy("exempt-styles", kCspExemptStyleSheets);
  RegisterSchemeExemptFromPolicy("exempt-all", kCspExemptEverywhere);
  for (const Case& c : cases) {
    ContentSecurityPolicy* policy = WithPolicy(c.policy);
    // The nonce and the integrity set are empty, so only the URL and the directive decide. In the
    // script case nothing but the source list could let the request pass.
    EXPECT_EQ(
        policy->CheckRequest(c.kind, runtime_base::ParsedUrl(c.url), "", IntegrityMetadataSet(),
                             kParserInserted, kNotRedirected, kCheckSilently),
        c.allowed)
        << c.policy << " / " << c.kind << " / " << c.url;
  }
}

// Shared workers count as scripts for require-sri-for, and images fall under neither of its words.
// A report-only list never blocks, and in a silent check it has nothing else to do, so it allows.
TEST_F(ContentSecurityPolicyTest, OnlyEnforcedListsRequireIntegrityWhenCheckedSilently) {
  struct Case {
    CspDisposition disposition;
    FetchRequestContext kind;
    bool allowed;
  } cases[] = {
      {kCspEnforce, kFetchScript, false},   {kCspEnforce, kFetchSharedWorker, false},
      {kCspEnforce, kFetchStyle, false},    {kCspEnforce, kFetchImage, true},
      {kCspReportOnly, kFetchScript, true}, {kCspReportOnly, kFetchStyle, true},
  };
  InProcessFrame* frame = Load("");
  for (const Case& c : cases) {
    ContentSecurityPolicy* policy = ContentSecurityPolicy::Create();
    policy->BindToDocument(frame->document());
    // A report-uri is included because a report-only list without one logs a warning.
    policy->AddPoliciesFromHeaderValue(FromUtf8("require-sri-for script style; report-uri /r"),
                                       c.disposition, kCspResponseHeader);
    EXPECT_EQ(
        policy->CheckRequestWithoutIntegrity(c.kind, runtime_base::ParsedUrl("https://a.example/x"),
                                             kNotRedirected, kCheckSilently),
        c.allowed)
        << c.disposition << " / " << c.kind;
  }
}

// The comma splits the value into two lists with their own endpoints. The first allows the image
// and stays quiet; the second refuses it, so the only report goes to /b, resolved against the
// document's URL.
TEST_F(ContentSecurityPolicyTest, TwoListsOneRefusingReportOnceAndRefuse) {
  InProcessFrame* frame = Load("");
  ContentSecurityPolicy* policy = PolicyOf(frame);
  policy->AddPoliciesFromHeaderValue(
      FromUtf8("img-src *; report-uri /a, img-src 'none'; report-uri /b"), kCspEnforce,
      kCspResponseHeader);
  EXPECT_FALSE(policy->CheckImageFromSource(runtime_base::ParsedUrl("https://b.example/i.png"),
                                            kNotRedirected, kReportViolations));
  // The report is expected without draining the runner: reports go to the client during the check,
  // while violation events wait for a task.
  ASSERT_EQ(frame->client().policy_reports.size(), 1u);
  EXPECT_EQ(frame->client().policy_reports[0].first, "https://a.example/b");
}

// Credentials and the fragment are always cut, the query stays. A URL of another origin shrinks to
// its origin after a redirect, and for frames and plug-in objects even without one, because its
// path could tell the page something it cannot read itself. A same-origin URL keeps its path after
// a redirect. A data URL is reported by its scheme alone, and an invalid URL gives a null string.
TEST_F(ContentSecurityPolicyTest, ReportableUrlsHideWhatTheDocumentMayNotSee) {
  InProcessFrame* frame = Load("");
  Document* document = frame->document();
  struct Case {
    const char* url;
    RedirectState redirect;
    CspDirectiveKind kind;
    const char* reported;
  } cases[] = {
      {"https://u:p@b.example/i.png?q#f", kNotRedirected, kCspImgSrc, "https://b.example/i.png?q"},
      {"https://b.example/i.png", kFollowedRedirect, kCspImgSrc, "https://b.example"},
      {"https://a.example/i.png#f", kFollowedRedirect, kCspImgSrc, "https://a.example/i.png"},
      {"https://b.example/f.html", kNotRedirected, kCspFrameSrc, "https://b.example"},
      {"https://b.example/o.swf", kNotRedirected, kCspObjectSrc, "https://b.example"},
      {"data:text/plain,x", kNotRedirected, kCspImgSrc, "data"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RefStringToUtf8(
                  ReportableUrl(document, runtime_base::ParsedUrl(c.url), c.redirect, c.kind)),
              c.reported)
        << c.url;
  }
  EXPECT_TRUE(
      ReportableUrl(document, runtime_base::ParsedUrl("not a url"), kNotRedirected, kCspImgSrc)
          .IsNull());
}

TEST_F(ContentSecurityPolicyTest, ViolationRecordsAndTheirReportBodies) {
  InProcessFrame* frame = Load("");
  Document* document = frame->document();
  CspViolationRecord inline_record;
  // There is no URL to name for inline code, so the kind of violation supplies the blocked-uri
  // value "inline".
  BuildViolationRecord(&inline_record, document, kCspScriptSrc, runtime_base::ParsedUrl(),
                       FromUtf8("script-src 'self'"), kNotRedirected, kCspEnforce, kInlineViolation,
                       "https://a.example/page.js", 3, 7,
                       "   0123456789012345678901234567890123456789abc   ");
  // The sample is trimmed first and then cut to 40 characters: 43 remain after trimming, and "abc"
  // falls off. Cutting first would have spent part of the limit on spaces.
  EXPECT_EQ(RefStringToUtf8(inline_record.sample), "0123456789012345678901234567890123456789");
  EXPECT_EQ(RefStringToUtf8(inline_record.source_file), "https://a.example/page.js");
  EXPECT_EQ(inline_record.line_number, 3);
  // The body is compared as a whole string, so the order of the keys is fixed by this test as
  // well. The duplicate check on reports also works on the body text.
  EXPECT_EQ(ViolationReportBody(inline_record),
            "{\"csp-report\":{\"document-uri\":\"https://a.example/\",\"referrer\":\"\","
            "\"violated-directive\":\"script-src\",\"effective-directive\":\"script-src\","
            "\"original-policy\":\"script-src 'self'\",\"disposition\":\"enforce\","
            "\"blocked-uri\":\"inline\",\"line-number\":3,\"column-number\":7,"
            "\"source-file\":\"https://a.example/page.js\",\"status-code\":0,"
            "\"script-sample\":\"0123456789012345678901234567890123456789\"}}");

  // Line 0: no source file, and no numbers in the report.
  CspViolationRecord eval_record;
  BuildViolationRecord(&eval_record, document, kCspScriptSrc, runtime_base::ParsedUrl(),
                       FromUtf8("script-src 'self'"), kNotRedirected, kCspReportOnly,
                       kEvalViolation, "https://a.example/", 0, 0, "");
  EXPECT_TRUE(eval_record.source_file.IsNull());
  // The record does have a line number, and it is 0. The report leaves out the line, the column
  // and the source file because of that value, not because the field is unset.
  EXPECT_TRUE(eval_record.has_line_number);
  EXPECT_EQ(eval_record.line_number, 0);
  EXPECT_EQ(ViolationReportBody(eval_record),
            "{\"csp-report\":{\"document-uri\":\"https://a.example/\",\"referrer\":\"\","
            "\"violated-directive\":\"script-src\",\"effective-directive\":\"script-src\","
            "\"original-policy\":\"script-src 'self'\",\"disposition\":\"report\","
            "\"blocked-uri\":\"eval\",\"status-code\":0,\"script-sample\":\"\"}}");

  // A refusal of framing names the framed document both ways.
  CspViolationRecord framing;
  // The document here is at a.example, yet both addresses must be the framed URL without its
  // fragment. The path survives although the origin differs and a redirect was followed, so the
  // usual shortening does not apply to frame-ancestors.
  BuildViolationRecord(&framing, document, kCspFrameAncestors,
                       runtime_base::ParsedUrl("https://c.example/framed#x"),
                       FromUtf8("frame-ancestors 'none'"), kFollowedRedirect, kCspEnforce,
                       kUrlViolation, "", 0, 0, "");
  EXPECT_EQ(RefStringToUtf8(framing.document_uri), "https://c.example/framed");
  EXPECT_EQ(RefStringToUtf8(framing.blocked_uri), "https://c.example/framed");
}

// Two different reports whose bodies share the engine's 24-bit text hash both go out; the same
// body goes out once.
TEST_F(ContentSecurityPolicyTest, DifferentReportsAreSentEvenWhenTheirHashesCollide) {
  InProcessFrame* frame = Load("");
  Document* document = frame->document();
  // Builds the same record for the same n each time; bodies for different n differ only in the
  // number at the end of the blocked URL.
  auto record_for = [&](int n) {
    CspViolationRecord record;
    BuildViolationRecord(&record, document, kCspImgSrc,
                         runtime_base::ParsedUrl("https://a.example/" + std::to_string(n)),
                         FromUtf8("img-src 'none'"), kNotRedirected, kCspEnforce, kUrlViolation, "",
                         0, 0, "");
    return record;
  };
  std::map<uint32_t, int> seen;
  int first = -1;
  int second = -1;
  // A 24-bit hash has about 16.8 million values, so by the birthday bound two bodies are likely to
  // share one after roughly 5000 tries. The limit of 200000 leaves ample room, and the loop stops
  // at the first pair.
  for (int n = 0; n < 200000 && first < 0; ++n) {
    // The hash takes UTF-16 units, so the body is widened before it is hashed.
    std::u16string units = CspWidenText(FromUtf8(ViolationReportBody(record_for(n))));
    uint32_t hash = HashUtf16Text(units.data(), static_cast<uint32_t>(units.size()));
    auto [found, inserted] = seen.emplace(hash, n);
    // The map keeps the first n for each hash; a failed insert means that an earlier body already
    // has this one, and the two numbers form the pair.
    if (!inserted) first = found->second, second = n;
  }
  ASSERT_GE(first, 0) << "no two bodies share a hash";
  ContentSecurityPolicy* policy = PolicyOf(frame);
  policy->SendViolationReport(record_for(first), document, {"/r"}, runtime_base::ParsedUrl());
  policy->SendViolationReport(record_for(second), document, {"/r"}, runtime_base::ParsedUrl());
  // Repeats the first body after the colliding one, so that remembering only the latest report
  // would not be enough to stop it.
  policy->SendViolationReport(record_for(first), document, {"/r"}, runtime_base::ParsedUrl());
  ASSERT_EQ(frame->client().policy_reports.size(), 2u);
  EXPECT_NE(frame->client().policy_reports[0].second, frame->client().policy_reports[1].second);
}

// A page served with a script policy: its inline script does not run, the refusal is in the
// console, and each refusal fires one event from a task while equal reports go out once.
TEST_F(ContentSecurityPolicyTest, AResponsePolicyRefusesInlineScriptsAndReportsThem) {
  // The script comes from the page's own origin, so 'self' lets it run. A string passed to
  // setTimeout counts as eval and is refused. The last line records the log's length right after
  // the two calls: "queued 0" proves that no event was delivered synchronously, and a timer text
  // that ran would have added a 1.
  scripts_["https://a.example/listen.js"] =
      "document.addEventListener('securitypolicyviolation', function (e) {"
      "  log.push(e.target.nodeName + ':' + e.violatedDirective + ':' + e.blockedURI + ':' +"
      "           e.disposition);"
      "});"
      "setTimeout('log.push(1)', 0); setTimeout('log.push(1)', 0);"
      "log.push('queued ' + log.length);";
  // The page has no images, so the report-only policy is never violated and nothing may go to
  // /images.
  InProcessFrame* frame =
      Load("<script src=listen.js></script></head><body><script>log.push('inline')</script>",
           {{"Content-Security-Policy", "script-src 'self'; report-uri /report"},
            {"Content-Security-Policy-Report-Only", "img-src 'none'; report-uri /images"}});
  runner_->RunUntilIdle();
  // Two refused timer texts and the inline script: three events, none before its task.
  EXPECT_EQ(Log(frame),
            "queued 0 #document:script-src:eval:enforce #document:script-src:eval:enforce "
            "SCRIPT:script-src:inline:enforce");
  bool refusal_logged = false;
  for (const std::string& text : SecurityMessages()) {
    // A find from position 0 with rfind is a prefix test.
    if (text.rfind("The inline script was not run", 0) == 0) refusal_logged = true;
  }
  EXPECT_TRUE(refusal_logged);
  // The two timer refusals make one body.
  std::vector<std::string> bodies;
  for (const auto& [url, body] : frame->client().policy_reports) {
    EXPECT_EQ(url, "https://a.example/report");
    bodies.push_back(body);
  }
  // Three events but two reports: events fire for each refusal, while equal bodies are sent once
  // per document.
  ASSERT_EQ(bodies.size(), 2u);
  EXPECT_NE(bodies[0].find("\"blocked-uri\":\"eval\""), std::string::npos) << bodies[0];
  EXPECT_NE(bodies[1].find("\"blocked-uri\":\"inline\""), std::string::npos) << bodies[1];
  // The report-only header is the document's too.
  EXPECT_EQ(PolicyOf(frame)->lists().size(), 2u);
}

// A report-only policy that forbids eval lets the string run and reports it: the event says
// "report", the report goes out and the console has it; an enforced one still refuses it.
TEST_F(ContentSecurityPolicyTest, AReportOnlyEvalRefusalRunsTheStringAndReportsIt) {
  scripts_["https://a.example/listen.js"] =
      "document.addEventListener('securitypolicyviolation', function (e) {"
      "  log.push(e.blockedURI + ':' + e.disposition);"
      "});";
  // The policy permits inline scripts but not eval. The same text is sent under both headers, so
  // the disposition alone accounts for the different results.
  struct Case {
    const char* header;
    const char* result;
    const char* event;
  } cases[] = {
      {"Content-Security-Policy-Report-Only", "2", "eval:report"},
      {"Content-Security-Policy", "EvalError", "eval:enforce"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.header);
    InProcessFrame* frame =
        Load("<script src=listen.js></script>",
             {{c.header, "script-src 'self' 'unsafe-inline'; report-uri /report"}});
    // Drops anything the page load reported, so the single report counted below is that of the
    // eval call.
    frame->client().policy_reports.clear();
    console_.clear();
    // The wrapper turns both outcomes into a string: "2" when the code ran, or the name of the
    // error when it was refused.
    EXPECT_EQ(RunInFrame(frame,
                         "(function () { try { return String(eval('1 + 1')); }"
                         " catch (e) { return e.name; } })()"),
              c.result);
    // The event waits in a task, so the runner must be drained before the log is read; the report
    // does not need this.
    runner_->RunUntilIdle();
    EXPECT_EQ(Log(frame), c.event);
    ASSERT_EQ(frame->client().policy_reports.size(), 1u);
    EXPECT_NE(frame->client().policy_reports[0].second.find("\"blocked-uri\":\"eval\""),
              std::string::npos);
  }
}

// fetch asks the connect-src directive (a refusal reports), and nothing else does.
TEST_F(ContentSecurityPolicyTest, ScriptRequestsAskTheConnectDirective) {
  InProcessFrame* frame = Load("");
  ContentSecurityPolicy* policy = PolicyOf(frame);
  policy->AddPoliciesFromHeaderValue(FromUtf8("connect-src 'self'; img-src 'none'"), kCspEnforce,
                                     kCspResponseHeader);
  // The document's policy interface is what callers outside this module use; it must reach the
  // same lists that were added through the policy object above.
  DocumentPolicies& policies = frame->document()->policy();
  EXPECT_TRUE(policies.CheckConnectToSource("https://a.example/data"));
  EXPECT_TRUE(frame->client().policy_reports.empty());
  EXPECT_FALSE(policies.CheckConnectToSource("https://b.example/data"));
  // Neither directive governs scripts, so there is no eval refusal to report.
  EXPECT_FALSE(policies.ReportsEval());
}

// Under 'strict-dynamic' the inline check sees whether the parser inserted the script: the
// parser's own inline script is refused, one a trusted script inserted runs.
TEST_F(ContentSecurityPolicyTest, StrictDynamicTrustsOnlyScriptsThatScriptsInserted) {
  // The first inline script has no nonce and came from the parser, so it is refused. The second
  // has the nonce, runs, and appends a script without one; that one is accepted because a script
  // inserted it. Had the first run too, the log would read "parser inserted".
  InProcessFrame* frame = Load(
      "</head><body><script>log.push('parser')</script>"
      "<script nonce=n>var s = document.createElement('script');"
      "s.textContent = \"log.push('inserted')\"; document.body.appendChild(s);</script>",
      {{"Content-Security-Policy", "script-src 'nonce-n' 'strict-dynamic'"}});
  runner_->RunUntilIdle();
  EXPECT_EQ(Log(frame), "inserted");
}

TEST_F(ContentSecurityPolicyTest, ABaseElementsUrlMustPassBaseUri) {
  struct Case {
    const char* policy;
    const char* href;
    const char* link;
  } cases[] = {
      {"base-uri 'self'", "https://b.example/x/", "https://a.example/p"},
      {"base-uri 'self'", "/x/", "https://a.example/x/p"},
      {"base-uri https://b.example", "https://b.example/x/", "https://b.example/x/p"},
      // Report-only lists report and allow.
      {"", "https://b.example/x/", "https://b.example/x/p"},
  };
  for (const Case& c : cases) {
    std::vector<std::pair<std::string, std::string>> fields = {
        {"Content-Security-Policy", c.policy}};
    // An empty policy marks the report-only case: the enforced header is replaced, not joined, by
    // one that would refuse each base URL if it were enforced.
    if (c.policy[0] == 0) fields = {{"Content-Security-Policy-Report-Only", "base-uri 'none'"}};
    InProcessFrame* frame =
        Load(std::string("<base href='") + c.href + "'></head><body><a id=l href=p></a>", fields);
    EXPECT_EQ(RunInFrame(frame, "document.getElementById('l').href"), c.link)
        << c.policy << " / " << c.href;
  }
}

// Without an endpoint such a list neither blocks nor sends a report, so the console is told. The
// text is searched for in all security messages, since its position among them is not fixed.
TEST_F(ContentSecurityPolicyTest, AReportOnlyHeaderWithoutReportUriWarns) {
  Load("", {{"Content-Security-Policy-Report-Only", "script-src 'none'"}});
  bool warned = false;
  for (const std::string& text : SecurityMessages()) {
    if (text.find("is report-only but names no 'report-uri'") != std::string::npos) warned = true;
  }
  EXPECT_TRUE(warned);
}

}  // namespace
}  // namespace engine
