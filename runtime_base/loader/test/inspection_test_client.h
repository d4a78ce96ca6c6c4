// InspectionTestClient: a blocking loopback client of the inspection server for tests. It sends
// raw HTTP, upgrades to a WebSocket, sends masked frames and reads the server's frames back.
//
//   InspectionTestClient client;
//   ASSERT_TRUE(client.Connect(port));
//   std::string answer = client.Get("/" + token + "/targets");   // the whole answer, head and body
//   ASSERT_TRUE(client.Upgrade("/" + token + "/page/7"));
//   client.SendText("{\"id\":1,\"method\":\"A.b\"}");
//   WebSocketFrame reply;
//   ASSERT_TRUE(client.ReadFrame(&reply));
//
// Reads give up after a receive timeout of some seconds, so that a server that never answers fails
// the test instead of hanging it. One thread.

#ifndef RUNTIME_BASE_LOADER_TEST_INSPECTION_TEST_CLIENT_H_
#define RUNTIME_BASE_LOADER_TEST_INSPECTION_TEST_CLIENT_H_

#include <stdint.h>

#include <string>

#include "runtime_base/loader/inspection_wire.h"

namespace runtime_base {

class InspectionTestClient {
 public:
  InspectionTestClient() = default;
  InspectionTestClient(const InspectionTestClient&) = delete;
  InspectionTestClient& operator=(const InspectionTestClient&) = delete;
  ~InspectionTestClient();

  bool Connect(int32_t port);
  bool SendRaw(const std::string& bytes);
  // Reads until the server closes its side; everything it sent.
  std::string ReadToEnd();
  // GET `target` with a loopback Host header (and `extra` header lines), read to the end.
  std::string Get(const std::string& target, const std::string& extra = "");
  // The upgrade request; true when the server answered 101.
  bool Upgrade(const std::string& target, const std::string& extra = "");
  bool SendText(const std::string& text);
  // Reads one server frame; false at the end or on a timeout.
  bool ReadFrame(WebSocketFrame* frame);

  int32_t port() const { return port_; }

 private:
  bool Fill();

  int socket_ = -1;
  int32_t port_ = 0;
  std::string input_;
};

}  // namespace runtime_base

#endif  // RUNTIME_BASE_LOADER_TEST_INSPECTION_TEST_CLIENT_H_
