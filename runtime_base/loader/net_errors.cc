/*
 * Turns a network result code into a short readable text through a single switch, with a numeric
 * fallback for values that have no case. It keeps no state, and each call returns a new string.
 */
#include "runtime_base/loader/net_errors.h"

namespace runtime_base {

// The switch is over a plain int, so the compiler does not report a constant that lacks a case: a
// code added to the header also needs a line here, or it gets the fallback text. Two constants
// given the same number would fail to compile as duplicate labels.
std::string NetErrorText(int error) {
  switch (error) {
    case kNetOk:
      return "ok";
    // Negative like the failures, although the operation is still under way, so a caller testing
    // only for a result below zero would log this text for a normal wait.
    case kNetIoPending:
      return "io pending";
    case kNetFailed:
      return "failed";
    case kNetAborted:
      return "aborted";
    case kNetInvalidArgument:
      return "invalid argument";
    case kNetFileNotFound:
      return "file not found";
    case kNetTimedOut:
      return "timed out";
    case kNetFileTooBig:
      return "too big";
    case kNetNotImplemented:
      return "not implemented";
    case kNetBlockedByClient:
      return "blocked by client";
    case kNetInternetDisconnected:
      return "internet disconnected";
    case kNetConnectionClosed:
      return "connection closed";
    case kNetConnectionReset:
      return "connection reset";
    case kNetConnectionRefused:
      return "connection refused";
    case kNetNameNotResolved:
      return "name not resolved";
    case kNetProxyConnectionFailed:
      return "proxy connection failed";
    case kNetSslProtocolError:
      return "TLS protocol error";
    case kNetClientCertificateNeeded:
      return "client certificate needed";
    case kNetClientCertificateRefused:
      return "client certificate refused";
    case kNetCertCommonNameInvalid:
      return "certificate name invalid";
    case kNetCertDateInvalid:
      return "certificate date invalid";
    case kNetCertAuthorityInvalid:
      return "certificate authority invalid";
    case kNetCertRevoked:
      return "certificate revoked";
    case kNetCertInvalid:
      return "certificate invalid";
    case kNetInvalidUrl:
      return "invalid URL";
    case kNetUnknownUrlScheme:
      return "unknown URL scheme";
    case kNetTooManyRedirects:
      return "too many redirects";
    case kNetUnsafeRedirect:
      return "unsafe redirect";
    case kNetEmptyResponse:
      return "empty response";
    case kNetRangeNotSatisfiable:
      return "requested range not satisfiable";
    case kNetContentDecodingFailed:
      return "content decoding failed";
    case kNetInvalidResponse:
      return "invalid response";
    case kNetContentLengthMismatch:
      return "content length mismatch";
    case kNetIncompleteChunkedEncoding:
      return "incomplete chunked encoding";
    case kNetInvalidHeader:
      return "invalid header";
  }
  // Reached by any value without a case, positive ones included: -5 gives "unknown network error
  // -5", and a byte count of 512 passed by mistake gives "unknown network error 512".
  return "unknown network error " + std::to_string(error);
}

}  // namespace runtime_base
