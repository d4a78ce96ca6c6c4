// The `network` module: its exports hold `network`, a NetworkNamespace object whose read-only
// `requestClass` is the NetworkRequest class (script_network_request.h), and the NetworkNamespace
// class itself.
//
//   app::NetworkModule::Register();                        // at start-up
//   // script:
//   const { network } = process._linkedBinding('network');
//   const request = new network.requestClass({ targetUrl: 'http://127.0.0.1:8080/' });
//
// `requestClass` answers the same function every time in one engine instance. NetworkNamespace
// has no native constructor: an instance a script makes from it holds no native object, and
// reading `requestClass` on it throws the receiver error. Main thread only.

#ifndef APP_API_NETWORK_NETWORK_MODULE_H_
#define APP_API_NETWORK_NETWORK_MODULE_H_

#include <v8-context.h>
#include <v8-local-handle.h>
#include <v8-object.h>
#include <v8-value.h>

namespace app {

class NetworkModule {
 public:
  static constexpr char kModuleName[] = "network";
  static constexpr char kNamespaceExport[] = "network";
  static constexpr char kNamespaceClassName[] = "NetworkNamespace";
  static constexpr char kRequestClassProperty[] = "requestClass";

  static void Register();
  static void Install(v8::Local<v8::Object> exports, v8::Local<v8::Value> module,
                      v8::Local<v8::Context> context);
};

}  // namespace app

#endif  // APP_API_NETWORK_NETWORK_MODULE_H_
