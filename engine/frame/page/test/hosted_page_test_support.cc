/*
 * Holds the out-of-line constructors and destructors of the hosted-page test helpers, and
 * registers fixed HTTP answers on a loopback server.
 */
#include "engine/frame/page/test/hosted_page_test_support.h"

namespace runtime_base {

HostedPageRequestGetter::HostedPageRequestGetter() = default;

HostedPageRequestGetter::~HostedPageRequestGetter() = default;

HostedPageRecorder::HostedPageRecorder(HostedPageContents* contents) : contents_(contents) {}

HostedPageRecorder::~HostedPageRecorder() = default;

void ServeHostedPageAnswer(LoopbackHttpServer* server, const std::string& path,
                           const std::string& type, const std::string& body, int status) {
  // Captures by copy, because the handler can run after the caller's strings are gone.
  // Content-Length counts the body's bytes.
  server->Route(path, [=](const TestHttpRequest&, TestHttpConnection& c) {
    c.Write("HTTP/1.1 " + std::to_string(status) + " X\r\nContent-Type: " + type +
            "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body);
  });
}

}  // namespace runtime_base
