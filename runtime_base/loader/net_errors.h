// Network error codes and their texts: every result of the network stack that is not a count of
// bytes is one of these negative numbers (0 is success).
//
//   int result = request->Read(buffer, size);
//   if (result < 0 && result != runtime_base::kNetIoPending) LOG(...) << NetErrorText(result);
//
// Pure values; any thread.

#ifndef RUNTIME_BASE_LOADER_NET_ERRORS_H_
#define RUNTIME_BASE_LOADER_NET_ERRORS_H_

#include <stdint.h>

#include <string>

namespace runtime_base {

inline constexpr int kNetOk = 0;
// The operation completes later through its completion notification.
inline constexpr int kNetIoPending = -1;
inline constexpr int kNetFailed = -2;
inline constexpr int kNetAborted = -3;
inline constexpr int kNetInvalidArgument = -4;
inline constexpr int kNetFileNotFound = -6;
inline constexpr int kNetTimedOut = -7;
inline constexpr int kNetFileTooBig = -8;
inline constexpr int kNetNotImplemented = -11;
// The application's network delegate refused the request.
inline constexpr int kNetBlockedByClient = -20;
inline constexpr int kNetConnectionClosed = -100;
inline constexpr int kNetConnectionReset = -101;
inline constexpr int kNetConnectionRefused = -102;
inline constexpr int kNetNameNotResolved = -105;
// The network is off: the emulated conditions of the request's session say offline.
inline constexpr int kNetInternetDisconnected = -106;
// No proxy the rules named could be reached (or each refused to forward).
inline constexpr int kNetProxyConnectionFailed = -130;
inline constexpr int kNetSslProtocolError = -107;
// The server asks for a client certificate and none was chosen for it yet.
inline constexpr int kNetClientCertificateNeeded = -110;
// The server refused the client certificate presented (or going on without one).
inline constexpr int kNetClientCertificateRefused = -117;
// The server's certificate does not name the host asked for.
inline constexpr int kNetCertCommonNameInvalid = -200;
// The server's certificate is expired or not valid yet.
inline constexpr int kNetCertDateInvalid = -201;
inline constexpr int kNetCertAuthorityInvalid = -202;
inline constexpr int kNetCertRevoked = -206;
// The server's certificate is unusable for another reason, or was refused by the application.
inline constexpr int kNetCertInvalid = -207;
inline constexpr int kNetInvalidUrl = -300;
inline constexpr int kNetUnknownUrlScheme = -302;
inline constexpr int kNetTooManyRedirects = -310;
// A remote answer redirected the request to a scheme it may not lead to (from http or https to
// anything but http or https).
inline constexpr int kNetUnsafeRedirect = -311;
inline constexpr int kNetEmptyResponse = -324;
inline constexpr int kNetRangeNotSatisfiable = -328;
inline constexpr int kNetContentDecodingFailed = -330;
inline constexpr int kNetInvalidResponse = -320;
inline constexpr int kNetContentLengthMismatch = -354;
inline constexpr int kNetIncompleteChunkedEncoding = -355;
inline constexpr int kNetInvalidHeader = -371;

// "NET_ERROR_<NAME>"-style texts for the codes above ("ok" for 0); unknown codes read
// "unknown network error N".
std::string NetErrorText(int error);

}  // namespace runtime_base

#endif  // RUNTIME_BASE_LOADER_NET_ERRORS_H_
