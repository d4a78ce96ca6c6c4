/*
 * Exercises URL objects and their search parameters by changing one side and reading the other
 * back as UTF-8 text. A change to the URL's search or href is parsed again into the parameters
 * object once one has been asked for, and a change to the pairs is written back into the URL's
 * query. The tests therefore depend on the order of their calls, above all on when SearchParams()
 * is first called. The rest covers query parsing, copying, iteration and the minting of blob URLs.
 */
#include "engine/dom/script_interfaces/url_object.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/dom/nodes/test/dom_test_support.h"
#include "engine/heap/gc_root_handle.h"
#include "engine/heap/ref_string_utf8.h"

namespace engine {
namespace {

using runtime_base::ParsedUrl;
class UrlObjectTest : public DomTest {
 protected:
  // Resolves against about:blank, so text has to be an absolute URL. A failure is recorded with
  // the text but does not stop the test, and the object is still returned.
  static UrlObject* MakeUrl(const char* text) {
    UrlObject* url = UrlObject::Create();
    NonThrowingErrorState errors;
    url->Construct(Str(text), ParsedUrl("about:blank"), &errors);
    EXPECT_FALSE(errors.HadError()) << text;
    return url;
  }
};

// An unusable base is refused and leaves the URL empty. about:blank does parse, yet its opaque
// path gives "a/b" nothing to resolve against. With base path /a/b/, ".." steps up to /a/, so
// "../c" becomes /a/c.
TEST_F(UrlObjectTest, ConstructionRefusesAnInvalidBaseOrResult) {
  UrlObject* url = UrlObject::Create();
  NonThrowingErrorState bad_base;
  url->Construct(Str("a/b"), ParsedUrl("no base"), &bad_base);
  EXPECT_TRUE(bad_base.HadError());
  EXPECT_TRUE(url->Url().is_empty());
  NonThrowingErrorState relative;
  url->Construct(Str("a/b"), ParsedUrl("about:blank"), &relative);
  EXPECT_TRUE(relative.HadError());
  NonThrowingErrorState resolved;
  url->Construct(Str("../c?x#y"), ParsedUrl("https://h.test/a/b/"), &resolved);
  EXPECT_FALSE(resolved.HadError());
  EXPECT_EQ(Utf8(url->Href()), "https://h.test/a/c?x#y");
}

TEST_F(UrlObjectTest, ComponentGettersAndSetters) {
  // A port equal to the scheme's default is left out of the host.
  EXPECT_EQ(Utf8(UrlComponents::Host(ParsedUrl("https://h.test:443/"))), "h.test");
  EXPECT_EQ(Utf8(UrlComponents::Host(ParsedUrl("https://h.test:8443/"))), "h.test:8443");
  // A bare '?' or '#' reads back as empty text, not as the lone delimiter.
  EXPECT_EQ(Utf8(UrlComponents::Search(ParsedUrl("https://h.test/?"))), "");
  EXPECT_EQ(Utf8(UrlComponents::Hash(ParsedUrl("https://h.test/#"))), "");

  // Leading slashes of a hostname are skipped and what follows the host is dropped, so
  // "//other.test:99/x" sets only other.test, without port 99. In a search value '#' is escaped to
  // %23; left raw it would begin a fragment.
  const struct {
    int part;  // 0 hostname, 1 search, 2 hash
    const char* value;
    // The whole href is compared, so a setter that disturbs another component fails too.
    const char* href;
  } cases[] = {
      {0, "///", "https://h.test/p?q#f"},          // only slashes: unchanged
      {0, "", "https://h.test/p?q#f"},
      {0, "//other.test:99/x", "https://other.test/p?q#f"},
      {1, "?", "https://h.test/p#f"},              // the lone '?' removes the query
      {1, "", "https://h.test/p#f"},
      {1, "?a=1#b", "https://h.test/p?a=1%23b#f"},
      {2, "#", "https://h.test/p?q"},              // the lone '#' removes the fragment
      {2, "#top", "https://h.test/p?q#top"},
      {2, "top", "https://h.test/p?q#top"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    // A new URL for each row keeps one row's change out of the next.
    UrlObject* url = MakeUrl("https://h.test/p?q#f");
    if (c.part == 0) UrlComponents::SetHostname(url, Str(c.value));
    if (c.part == 1) url->SetSearch(Str(c.value));
    if (c.part == 2) UrlComponents::SetHash(url, Str(c.value), url->Url());
    EXPECT_EQ(Utf8(url->Href()), c.href);
  }
  // A URL with an opaque path takes no host.
  UrlObject* mail = MakeUrl("mailto:a@b.test");
  UrlComponents::SetHostname(mail, Str("c.test"));
  EXPECT_EQ(Utf8(mail->Href()), "mailto:a@b.test");
}

TEST_F(UrlObjectTest, HrefKeepsUnparsableTextAndSearchParamsFollowTheQuery) {
  GcRootHandle<UrlObject> url(MakeUrl("https://h.test/?a=1&b=x+y"));
  // Neither href nor search changes make search parameters that were never asked for.
  url->SetSearch(Str("c=3"));
  url->SetHref(Str("https://h.test/?d=4"));
  // This has to come before the first SearchParams() call below, which makes the object.
  EXPECT_EQ(url->search_params_if_made(), nullptr);

  // Text that does not parse is kept for Href() while Url() becomes empty, so an empty Url() does
  // not mean an empty href. A later valid href recovers the object.
  url->SetHref(Str("not a url"));
  EXPECT_EQ(Utf8(url->Href()), "not a url");
  EXPECT_TRUE(url->Url().is_empty());

  url->SetHref(Str("https://h.test/?a=1&b=x+y"));
  UrlSearchParams* params = url->SearchParams();
  EXPECT_EQ(url->SearchParams(), params);
  EXPECT_EQ(Utf8(params->Get(Str("b"))), "x y");
  // The write-back serialises all pairs again, not just the new one: the space in "x y" goes out
  // as '+', and "&=?" is escaped so that it cannot split the query.
  params->Append(Str("c"), Str("&=?"));
  EXPECT_EQ(Utf8(url->Href()), "https://h.test/?a=1&b=x+y&c=%26%3D%3F");
  params->Set(Str("a"), Str("2"));
  params->Delete(Str("b"));
  EXPECT_EQ(Utf8(url->Href()), "https://h.test/?a=2&c=%26%3D%3F");
  // The URL's own changes reach the parameters, without writing back into the URL.
  url->SetSearch(Str("?z=9"));
  EXPECT_EQ(params->ToString(), "z=9");
  url->SetHref(Str("https://h.test/?y=8#f"));
  EXPECT_EQ(params->ToString(), "y=8");
  EXPECT_EQ(Utf8(url->Href()), "https://h.test/?y=8#f");
  // Deleting the last pair leaves no query behind.
  params->Delete(Str("y"));
  EXPECT_EQ(Utf8(url->Href()), "https://h.test/#f");
}

// Writes the pairs in order as (name,value), so that empty names and values stay visible: "=x"
// shows as (,x).
std::string Pairs(const UrlSearchParams& params) {
  std::string out;
  for (const auto& [name, value] : params.pairs()) out += "(" + Utf8(name) + "," + Utf8(value) + ")";
  return out;
}

TEST_F(UrlObjectTest, SearchParamsParseQueriesAndInitialisers) {
  // Empty pieces between '&' are skipped, the first '=' splits name from value, and a piece
  // without '=' gets an empty value. '+' and %20 both decode to a space, while %zz is not valid
  // hex and stays as written.
  const struct {
    const char* query;
    const char* pairs;
  } cases[] = {
      {"?", ""},
      {"", ""},
      {"a=1&&b", "(a,1)(b,)"},
      {"&&&", ""},
      {"a=b=c", "(a,b=c)"},
      {"=x&y=", "(,x)(y,)"},
      {"a+b=c+d%20e%zz", "(a b,c d e%zz)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.query);
    SearchParamsInit init;
    init.kind = 2;
    init.text = Str(c.query);
    NonThrowingErrorState errors;
    UrlSearchParams* params = UrlSearchParams::Create(init, &errors);
    // Stops the test here, because the next line dereferences the pointer.
    ASSERT_NE(params, nullptr);
    EXPECT_EQ(Pairs(*params), c.pairs);
  }

  // Sequences must be pairs; one that is not leaves no object.
  SearchParamsInit sequences;
  sequences.kind = 3;
  sequences.sequences = {{Str("a"), Str("1")}, {Str("b"), Str("2")}};
  NonThrowingErrorState errors;
  GcRootHandle<UrlSearchParams> made(UrlSearchParams::Create(sequences, &errors));
  ASSERT_NE(made.Get(), nullptr);
  EXPECT_EQ(Pairs(*made), "(a,1)(b,2)");
  sequences.sequences.push_back({Str("c")});
  // A separate state keeps this expected failure out of errors, which later creations reuse.
  NonThrowingErrorState short_pair;
  EXPECT_EQ(UrlSearchParams::Create(sequences, &short_pair), nullptr);
  EXPECT_TRUE(short_pair.HadError());
  // Another object's pairs are copied, not shared.
  SearchParamsInit copy;
  copy.kind = 1;
  copy.params = made.Get();
  UrlSearchParams* copied = UrlSearchParams::Create(copy, &errors);
  made->Append(Str("x"), Str("y"));
  EXPECT_EQ(Pairs(*copied), "(a,1)(b,2)");
  SearchParamsInit unknown;
  // A kind that matches no initialiser gives an empty object rather than null.
  unknown.kind = 7;
  EXPECT_EQ(Pairs(*UrlSearchParams::Create(unknown, &errors)), "");

  // Set keeps one pair, where the first of the name stood.
  made->ParseQuery("k=1&m=2&k=3&k=4");
  // From k=1, m=2, k=3, k=4 the first k takes the value 9 and the two later ones go.
  made->Set(Str("k"), Str("9"));
  EXPECT_EQ(Pairs(*made), "(k,9)(m,2)");
  // An iterator made before a change still gives the pairs of its time.
  GcRootHandle<SearchParamsIterator> iterator(made->CreateIterator());
  made->Delete(Str("k"));
  RefString name;
  RefString value;
  std::string seen;
  while (iterator->Next(&name, &value)) seen += Utf8(name) + "=" + Utf8(value) + ";";
  EXPECT_EQ(seen, "k=9;m=2;");
}

// ParseQuery on parameters that belong to a URL replaces the pairs and writes them back in
// serialised form, so "y" comes out as "y=". An empty query removes the '?' as well.
TEST_F(UrlObjectTest, ParsingAQueryWritesItIntoTheOwningUrl) {
  GcRootHandle<UrlObject> url(MakeUrl("https://a.example/?a=1&&b"));
  UrlSearchParams* params = url->SearchParams();
  EXPECT_EQ(Pairs(*params), "(a,1)(b,)");
  params->ParseQuery("x=1&y");
  EXPECT_EQ(Utf8(url->Href()), "https://a.example/?x=1&y=");
  params->ParseQuery("");
  EXPECT_EQ(Utf8(url->Href()), "https://a.example/");
  EXPECT_EQ(Utf8(UrlComponents::Search(url->Url())), "");
}

TEST_F(UrlObjectTest, PublicUrlsAreNewBlobUrlsOfTheContextsOrigin) {
  RefString first = MintPublicUrl(document());
  RefString second = MintPublicUrl(document());
  std::string text = Utf8(first);
  // rfind with position 0 can match only at the start, so a result of 0 means the text has this
  // prefix.
  EXPECT_EQ(text.rfind("blob:" + document()->origin().ToString() + "/", 0), 0u) << text;
  EXPECT_NE(text, Utf8(second));
  // Without a context the origin part is written as "null".
  EXPECT_EQ(Utf8(MintPublicUrl(nullptr)).rfind("blob:null/", 0), 0u);
}

}  // namespace
}  // namespace engine
