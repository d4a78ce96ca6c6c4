/*
 * Runs real HTTP exchanges between UrlRequest and a loopback server and checks the error, headers,
 * body and redirect chain that come back. The fixture registers its routes before it starts the
 * server; a test then fetches a route and shapes the request through the hooks in FetchOptions.
 * Large bodies wait behind gates that the client's own pending read opens, so the asynchronous
 * read path is certain to run. The coded-body and TLS tests set up servers of their own, while the
 * header and exception-key tests need none.
 */
#include "runtime_base/loader/url_request.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "runtime_base/loader/net_errors.h"
#include "runtime_base/loader/test/loopback_http_server.h"
#include "runtime_base/loader/test/network_test_thread.h"
#include "runtime_base/loader/test/test_compression.h"

namespace runtime_base {
namespace {

// The gates are declared before the server, so they are destroyed after it: its handlers reach
// them through this and may wait on them. The network thread is declared last and goes first.
class UrlRequestTest : public ::testing::Test {
 protected:
  void SetUp() override {
    server_.Route("/hello", [](const TestHttpRequest& r, TestHttpConnection& c) {
      WriteTestAnswer(c, 200, "hello " + r.method, "Content-Type: text/plain; charset=utf-8\r\n");
    });
    server_.Route("/echo", [](const TestHttpRequest& r, TestHttpConnection& c) {
      // Puts method, body and the X-Note header into one string, so a single comparison shows what
      // reached the server. A POST of "data" without the header reads "POST:data:", and a bare GET
      // reads "GET::".
      WriteTestAnswer(c, 200, r.method + ":" + r.body + ":" + r.Header("x-note"));
    });
    server_.Route("/chunked", [this](const TestHttpRequest&, TestHttpConnection& c) {
      std::string body = TestBodyPattern(300000);
      c.Write("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n");
      // The body follows once the client waits for it, so its reads must go pending.
      gate_.Wait();
      // The step of 7777 does not divide the body: 300000 bytes make 38 full pieces and a last one
      // of 4474. Chunk sizes are written in hex, so a full piece starts with "1e61".
      for (size_t at = 0; at < body.size(); at += 7777) {
        std::string piece = body.substr(at, 7777);
        char size[16];
        std::snprintf(size, sizeof(size), "%zx\r\n", piece.size());
        c.Write(size + piece + "\r\n");
      }
      // The zero-length chunk is what ends a chunked body; without it the client could not tell
      // that the body is complete.
      c.Write("0\r\n\r\n");
    });
    server_.Route("/large", [this](const TestHttpRequest&, TestHttpConnection& c) {
      // The headers go out before the gate, so the response starts while none of its 5242880 body
      // bytes is there to read.
      c.Write("HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(5 << 20) + "\r\n\r\n");
      large_gate_.Wait();
      c.Write(TestBodyPattern(5 << 20));
    });
    server_.Route("/redirect", [](const TestHttpRequest& r, TestHttpConnection& c) {
      // Takes the text after the first '=', so "/redirect?code=307" gives 307. The target must
      // carry a number there, because std::stoi throws on anything else.
      std::string code = r.target.substr(r.target.find('=') + 1);
      // The Location is relative, so the client has to resolve it against the address it
      // requested.
      WriteTestAnswer(c, std::stoi(code), "moved", "Location: /echo\r\n");
    });
    server_.Route("/to", [](const TestHttpRequest& r, TestHttpConnection& c) {
      // Copies the rest of the target into Location as it stands, which lets a test choose any
      // redirect address, absolute or relative.
      WriteTestAnswer(c, 302, "moved",
                      "Location: " + r.target.substr(r.target.find('=') + 1) + "\r\n");
    });
    server_.Route("/loop", [](const TestHttpRequest&, TestHttpConnection& c) {
      WriteTestAnswer(c, 302, "", "Location: /loop\r\n");
    });
    server_.Route("/reset", [](const TestHttpRequest&, TestHttpConnection& c) {
      // Promises 100000 bytes but sends 7 before the reset, so the failure falls in the middle of
      // the body, after good headers.
      c.Write("HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\npartial");
      c.Reset();
    });
    server_.Route("/bad-header", [](const TestHttpRequest&, TestHttpConnection& c) {
      c.Write("HTTP/1.1 200 OK\r\nno colon here\r\nContent-Length: 0\r\n\r\n");
      c.Close();
    });
    // Answers in another protocol than HTTP/1.x: a bare body (HTTP/0.9) and a later version.
    server_.Route("/bare", [](const TestHttpRequest&, TestHttpConnection& c) {
      c.Write("just a body, no status line\n");
      c.Close();
    });
    server_.Route("/version-two", [](const TestHttpRequest&, TestHttpConnection& c) {
      c.Write("HTTP/2.0 200 OK\r\nContent-Length: 2\r\n\r\nhi");
      c.Close();
    });
    server_.Route("/version-one-zero", [](const TestHttpRequest&, TestHttpConnection& c) {
      c.Write("HTTP/1.0 200 OK\r\nContent-Length: 2\r\n\r\nhi");
      c.Close();
    });
    server_.Route("/endless", [](const TestHttpRequest&, TestHttpConnection& c) {
      // Announces far more than the 65536 bytes it sends, so the transfer cannot finish by itself
      // and only the client can end it.
      c.Write("HTTP/1.1 200 OK\r\nContent-Length: 100000000\r\n\r\n");
      c.Write(std::string(65536, 'z'));
      // Holds the connection until the client gives up on it.
      c.WaitForPeerClose();
      c.Close();
    });
    // Comes after all the routes, so no request can meet a half-filled table. A failure here is
    // fatal and skips the test body.
    ASSERT_TRUE(server_.Start());
  }

  TestGate gate_;
  TestGate large_gate_;
  LoopbackHttpServer server_;
  NetworkTestThread net_;
};

TEST_F(UrlRequestTest, GetReadsHeadersAndBody) {
  FetchResult result = net_.Fetch(server_.Url("/hello?x=1"));
  EXPECT_EQ(result.error, 0);
  EXPECT_EQ(result.headers.status_code(), 200);
  // The route also sends a charset parameter, which MimeType leaves out.
  EXPECT_EQ(result.headers.MimeType(), "text/plain");
  EXPECT_EQ(result.body, "hello GET");
  // An ASSERT, because the next line indexes the first request.
  ASSERT_EQ(server_.requests().size(), 1u);
  EXPECT_EQ(server_.requests()[0].target, "/hello?x=1");
}

// Checks that upload parts are joined in the order they were appended, with the file part cut to
// its range.
TEST_F(UrlRequestTest, PostSendsBytesAndFileRangeInOrder) {
  char path[] = "/tmp/kiln-upload-XXXXXX";
  // mkstemp writes the final name over the X characters, so path has to be a writable array and
  // not a pointer to a literal.
  int file = mkstemp(path);
  ASSERT_GE(file, 0);
  ASSERT_EQ(write(file, "0123456789", 10), 10);
  close(file);
  FetchOptions options;
  options.setup = [&](UrlRequest* r) {
    // An ASSERT that fails in this lambda returns from the lambda only; the fetch still runs and
    // the checks below then fail.
    ASSERT_TRUE(r->set_method("POST"));
    ASSERT_TRUE(r->SetExtraHeader("X-Note", "n1"));
    auto upload = std::make_shared<UploadData>();
    upload->AppendBytes("head-");
    // Offset 3 and length 4 pick "3456" out of "0123456789".
    upload->AppendFileRange(path, 3, 4);
    upload->AppendBytes("-tail");
    r->set_upload(upload);
  };
  FetchResult result = net_.Fetch(server_.Url("/echo"), options);
  // The upload names the file by path, so the file has to exist until the fetch has returned.
  unlink(path);
  EXPECT_EQ(result.error, 0);
  EXPECT_EQ(result.body, "POST:head-3456-tail:n1");
}

// Reads each body in pieces much smaller than the whole, through a read that had to wait at least
// once.
TEST_F(UrlRequestTest, ChunkedAndLargeBodiesArriveWholeThroughPendingReads) {
  struct Case {
    const char* path;
    std::string expected;
    int read_size;
    TestGate* gate;
  } cases[] = {
      {"/chunked", TestBodyPattern(300000), 1000, &gate_},
      {"/large", TestBodyPattern(5 << 20), 65536, &large_gate_},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    FetchOptions options;
    options.read_size = c.read_size;
    // The handler sends no body until this opens its gate, and the gate opens only when a read has
    // found nothing. Opening it earlier could let the data arrive first and leave the pending path
    // untested.
    options.on_pending_read = [&c] { c.gate->Open(); };
    FetchResult result = net_.Fetch(server_.Url(c.path), options);
    EXPECT_EQ(result.error, 0);
    EXPECT_EQ(result.body.size(), c.expected.size());
    // Compares through EXPECT_TRUE so that a mismatch does not print megabytes; the size check
    // above already tells a short body from a changed one.
    EXPECT_TRUE(result.body == c.expected);
    EXPECT_GT(result.pending_reads, 0);
  }
}

// Covers the method rules: 301 and 302 turn a POST into a GET without a body, 303 does so for a
// PUT, and 307 and 308 keep both. The last row shows that 301 rewrites POST but leaves PUT alone.
TEST_F(UrlRequestTest, RedirectCodesKeepOrDropMethodAndBody) {
  struct Case {
    int code;
    const char* method;
    const char* expected_body;
  } cases[] = {
      {301, "POST", "GET::"},      {302, "POST", "GET::"},    {303, "PUT", "GET::"},
      {307, "POST", "POST:data:"}, {308, "PUT", "PUT:data:"}, {301, "PUT", "PUT:data:"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.code) + " " + c.method);
    FetchOptions options;
    options.setup = [&](UrlRequest* r) {
      r->set_method(c.method);
      auto upload = std::make_shared<UploadData>();
      upload->AppendBytes("data");
      r->set_upload(upload);
    };
    FetchResult result =
        net_.Fetch(server_.Url("/redirect?code=" + std::to_string(c.code)), options);
    EXPECT_EQ(result.error, 0);
    EXPECT_EQ(result.body, c.expected_body);
    // The chain holds the first address and the one redirected to; the size must be right before
    // the second is indexed.
    ASSERT_EQ(result.url_chain.size(), 2u);
    EXPECT_EQ(result.url_chain[1], server_.Url("/echo"));
  }
}

// The refused targets include a data: address, a scheme that loads when asked for directly, as
// DataUrls shows. It is the step from a remote answer to such a scheme that is refused.
TEST_F(UrlRequestTest, ARemoteRedirectToAnotherSchemeIsRefusedUnfollowed) {
  const struct {
    const char* location;
    int error;
  } kCases[] = {
      {"file:///etc/passwd", kNetUnsafeRedirect},
      {"data:text/html,<b>moved</b>", kNetUnsafeRedirect},
      {"app://bundle/index.html", kNetUnsafeRedirect},
      {"kiln-test-scheme:answer", kNetUnsafeRedirect},
      {"about:blank", kNetUnsafeRedirect},
      // Within the web's own schemes the redirect is followed.
      {"/echo", kNetOk},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.location);
    FetchResult result = net_.Fetch(server_.Url(std::string("/to?where=") + c.location));
    EXPECT_EQ(result.error, c.error);
    // A refused target is not added to the chain, so only the first address remains; a followed
    // one makes two.
    EXPECT_EQ(result.url_chain.size(), c.error == kNetOk ? 2u : 1u);
  }
}

TEST_F(UrlRequestTest, RedirectLoopStopsAtTheLimit) {
  FetchResult result = net_.Fetch(server_.Url("/loop"));
  EXPECT_EQ(result.error, kNetTooManyRedirects);
  // The chain counts the first address plus one entry for each redirect followed, hence the limit
  // plus one. The redirect that breaks the limit adds nothing.
  EXPECT_EQ(result.url_chain.size(), static_cast<size_t>(UrlRequest::kMaxRedirects) + 1);
}

// Maps each kind of failure to its own error code. The HTTP/1.0 row is the counterpart that must
// succeed, so the version check cannot simply refuse everything but 1.1.
TEST_F(UrlRequestTest, TransportFailuresReachTheDelegate) {
  struct Case {
    std::string url;
    int error;
  } cases[] = {
      {server_.Url("/reset"), kNetConnectionReset},
      {server_.Url("/bad-header"), kNetInvalidResponse},
      // Only an unknown scheme of the address itself is an unknown scheme: what a server answers
      // is a response, valid or not.
      {server_.Url("/bare"), kNetInvalidResponse},
      {server_.Url("/version-two"), kNetInvalidResponse},
      {server_.Url("/version-one-zero"), kNetOk},
      {"gopher://127.0.0.1/", kNetUnknownUrlScheme},
      {"not a url", kNetInvalidUrl},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    EXPECT_EQ(net_.Fetch(c.url).error, c.error);
  }
}

TEST_F(UrlRequestTest, CancelMidTransferClosesTheConnection) {
  FetchOptions options;
  // Returning true asks for the cancel once the first bytes are in, so the result carries
  // kNetAborted together with the part of the body already read.
  options.cancel_after_first_read = [](UrlRequest*) { return true; };
  FetchResult result = net_.Fetch(server_.Url("/endless"), options);
  EXPECT_EQ(result.error, kNetAborted);
  EXPECT_FALSE(result.body.empty());
  // The server sees the connection end only because the transfer was dropped.
  server_.WaitForClosedConnections(1);
}

// Checks that gzip and deflate bodies come out decoded, that other codings pass through untouched,
// and that broken streams fail instead of ending early as if complete.
TEST_F(UrlRequestTest, CodedBodiesAreReadDecoded) {
  const std::string plain = TestBodyPattern(1 << 20);
  const std::string gzip = CompressForTest(plain, TestCoding::kGzip);
  std::string damaged = gzip;
  // XOR with a nonzero value always changes the byte, so the stream differs from the valid one in
  // exactly one place.
  damaged[damaged.size() / 2] ^= 0x5a;
  LoopbackHttpServer coded;
  // "deflate" is served both with the zlib wrapper and raw, and both must decode. The "/two" body
  // is compressed once though its header lists two codings; the expected result is the gzip bytes
  // as sent, so such a list is not decoded even in part.
  struct Route {
    const char* path;
    const char* coding;
    std::string body;
  } routes[] = {
      {"/gzip", "gzip", gzip},
      {"/upper", "GZIP", gzip},
      {"/zlib", "deflate", CompressForTest(plain, TestCoding::kZlib)},
      {"/raw", "deflate", CompressForTest(plain, TestCoding::kRawDeflate)},
      {"/two", "gzip, gzip", gzip},
      {"/br", "br", "not decoded"},
      {"/damaged", "gzip", damaged},
      {"/cut", "gzip", gzip.substr(0, gzip.size() / 2)},
      {"/empty", "gzip", ""},
  };
  for (const Route& r : routes) {
    // Capturing r by reference binds to the array element, not to the loop's own name for it, so
    // the handler stays valid after the loop for as long as routes lives.
    coded.Route(r.path, [&r](const TestHttpRequest&, TestHttpConnection& c) {
      WriteTestAnswer(c, 200, r.body, std::string("Content-Encoding: ") + r.coding + "\r\n");
    });
  }
  ASSERT_TRUE(coded.Start());
  // "/cut" stops halfway and must fail, while "/empty" has no bytes at all and counts as an empty
  // body. The HEAD row has the coding header but no body, which must not be taken for a truncated
  // stream.
  struct Case {
    const char* path;
    const char* method;
    int error;
    std::string body;
  } cases[] = {
      {"/gzip", "GET", 0, plain},
      {"/upper", "GET", 0, plain},
      {"/zlib", "GET", 0, plain},
      {"/raw", "GET", 0, plain},
      {"/two", "GET", 0, gzip},
      {"/br", "GET", 0, "not decoded"},
      {"/damaged", "GET", kNetContentDecodingFailed, {}},
      {"/cut", "GET", kNetContentDecodingFailed, {}},
      {"/empty", "GET", 0, ""},
      {"/gzip", "HEAD", 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.method) + " " + c.path);
    FetchOptions options;
    // Small reads spread the 1048576 decoded bytes over at least 350 reads, so the decoder has to
    // keep its state between them.
    options.read_size = 3000;
    options.setup = [&c](UrlRequest* r) { r->set_method(c.method); };
    FetchResult result = net_.Fetch(coded.Url(c.path), options);
    EXPECT_EQ(result.error, c.error);
    // A failed body may have given its first part before the fault showed.
    if (c.error != 0) continue;
    EXPECT_EQ(result.body.size(), c.body.size());
    EXPECT_TRUE(result.body == c.body);
  }
  // The header offers just the two codings that get decoded; "br" is not among them, in line with
  // the "/br" body passing through unchanged.
  for (const TestHttpRequest& request : coded.requests()) {
    EXPECT_EQ(request.Header("accept-encoding"), "gzip, deflate");
  }
}

// With no media type the result is text/plain, and percent escapes are decoded. Characters outside
// the Base64 alphabet or a missing comma make the address invalid.
TEST_F(UrlRequestTest, DataUrls) {
  struct Case {
    const char* url;
    int error;
    const char* mime;
    const char* body;
  } cases[] = {
      {"data:,a%20b", 0, "text/plain", "a b"},
      {"data:text/html;base64,PGI+aGk8L2I+", 0, "text/html", "<b>hi</b>"},
      {"data:image/png;base64,@@", kNetInvalidUrl, "", ""},
      {"data:no-comma", kNetInvalidUrl, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    FetchResult result = net_.Fetch(c.url);
    EXPECT_EQ(result.error, c.error);
    if (c.error != 0) continue;
    EXPECT_EQ(result.headers.MimeType(), c.mime);
    EXPECT_EQ(result.body, c.body);
  }
}

TEST(UrlRequestHeaderTest, RefusesLineBreaksInMethodsAndHeaders) {
  // Built with null pointers and never started, since only the setters are under test.
  UrlRequest request(nullptr, ParsedUrl("http://127.0.0.1/"), nullptr);
  // A line break in the method would end the request line and let the remaining text become a
  // header of its own; header values are refused for the same reason.
  EXPECT_FALSE(request.set_method("GET\r\nX: y"));
  EXPECT_FALSE(request.SetExtraHeader("X-A", "v\r\nInjected: 1"));
  // The explicit length keeps the NUL inside the value; built from the literal alone, the string
  // would stop at "v" and be valid.
  EXPECT_FALSE(request.SetExtraHeader("X-A", std::string("v\0w", 3)));
  EXPECT_FALSE(request.SetExtraHeader("Bad Name", "v"));
  EXPECT_TRUE(request.SetExtraHeader("X-A", "1"));
  // Header names match without regard to case, so this replaces the value of "X-A" instead of
  // adding a second header.
  EXPECT_TRUE(request.SetExtraHeader("x-a", "2"));
  ASSERT_EQ(request.extra_headers().size(), 1u);
  EXPECT_EQ(request.extra_headers()[0].second, "2");
  // The refused set_method left the default method in place.
  EXPECT_EQ(request.method(), "GET");
}

}  // namespace
}  // namespace runtime_base

namespace runtime_base {
namespace {

// The same server is refused by a context without its root and accepted by one that was given it,
// so the root file alone makes the difference.
TEST(UrlRequestTlsTest, HttpsIsTrustedThroughTheGivenRootOnly) {
  char folder[] = "/tmp/kiln-tls-XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  std::string root = std::string(folder) + "/root.pem";
  LoopbackHttpServer server;
  server.Route("/secret", [](const TestHttpRequest&, TestHttpConnection& c) {
    c.Write("HTTP/1.1 200 OK\r\nContent-Length: 6\r\n\r\nsecret");
  });
  ASSERT_TRUE(server.EnableTls(root));
  ASSERT_TRUE(server.Start());
  // rfind with position 0 can match only at the start, which makes this a prefix test.
  ASSERT_EQ(server.Url("/secret").rfind("https://", 0), 0u);
  {
    NetworkTestThread untrusting;
    EXPECT_EQ(untrusting.Fetch(server.Url("/secret")).error, kNetCertAuthorityInvalid);
  }
  NetworkTestThread net;
  // The context is changed on the network thread, through RunOn, and before the fetch that depends
  // on it.
  net.RunOn([&] { net.context()->set_trusted_roots_file(root); });
  FetchResult result = net.Fetch(server.Url("/secret"));
  EXPECT_EQ(result.error, 0);
  EXPECT_EQ(result.body, "secret");
  // rmdir removes only an empty folder, so the root file has to go first.
  unlink(root.c_str());
  rmdir(folder);
}

// A certificate error reports the certificate the server showed, read by a handshake that sends
// the server nothing; once the host is an exception of the context its certificates go unchecked
// there, and only there.
TEST(UrlRequestTlsTest, ACertificateErrorCarriesTheCertificateAndAnExceptionTrustsTheHost) {
  char folder[] = "/tmp/kiln-tls-XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  std::string root = std::string(folder) + "/root.pem";
  LoopbackHttpServer server;
  server.Route("/secret", [](const TestHttpRequest&, TestHttpConnection& c) {
    c.Write("HTTP/1.1 200 OK\r\nContent-Length: 6\r\n\r\nsecret");
  });
  ASSERT_TRUE(server.EnableTls(root));
  ASSERT_TRUE(server.Start());
  const ParsedUrl url(server.Url("/secret"));
  NetworkTestThread net;
  FetchResult refused = net.Fetch(url.text());
  EXPECT_EQ(refused.error, kNetCertAuthorityInvalid);
  // Has to hold before the next line dereferences the certificate.
  ASSERT_TRUE(refused.peer_certificate);
  EXPECT_FALSE(refused.peer_certificate->FingerprintText().empty());
  // Although the certificate was read, no request reached the handler side: the refusal comes
  // before any HTTP is sent.
  EXPECT_TRUE(server.requests().empty());

  net.RunOn([&] { net.context()->AllowCertificateErrors(CertificateExceptionKey(url)); });
  FetchResult allowed = net.Fetch(url.text());
  EXPECT_EQ(allowed.error, 0);
  EXPECT_EQ(allowed.body, "secret");
  // The certificate accompanies an error only; a fetch let through by the exception carries none.
  EXPECT_FALSE(allowed.peer_certificate);
  EXPECT_EQ(server.requests().size(), 1u);

  // A second network thread has a context of its own, so the exception made above does not reach
  // it.
  NetworkTestThread other;
  EXPECT_EQ(other.Fetch(url.text()).error, kNetCertAuthorityInvalid);
  unlink(root.c_str());
  rmdir(folder);
}

TEST(CertificateExceptionKeyTest, HostAndEffectivePort) {
  const struct {
    const char* url;
    const char* key;
  } kCases[] = {
      {"https://127.0.0.1:8443/a", "127.0.0.1:8443"},
      {"https://example.test/", "example.test:443"},
      {"https://example.test:443/b?c", "example.test:443"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.url);
    EXPECT_EQ(CertificateExceptionKey(ParsedUrl(c.url)), c.key);
  }
}

}  // namespace
}  // namespace runtime_base
