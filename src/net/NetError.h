#pragma once
// The one error kind of the HTTP exchange.
#include <cstdint>

namespace tv::net {

enum class NetError : std::uint8_t {
  BadUrl,            // neither an http:// nor an https:// address, or no host
  TlsFailed,         // https: the handshake failed, or the certificate or host name did not verify
  LookupFailed,      // the host name could not be resolved
  ConnectFailed,     // refused, unreachable, or the system gave up
  SendFailed,        // the connection broke while sending
  ReceiveFailed,     // the connection broke while receiving
  TimedOut,          // nothing arrived (or no connection came) within the time limit
  HeadCutOff,        // the service closed the connection inside a status line or header block
  LineTooLong,       // a head line longer than the line limit
  BadChunk,          // malformed or cut-off chunked body
  AnswerTooLarge,    // an answer's head or body larger than its limit
  Redirect,          // a 3xx answer or one that carries Location
  HttpStatus,        // any other answer outside 2xx (401 and 407 included)
  FileOpenFailed,    // a form's file cannot be opened
  FileReadFailed,    // a form's file shrank or could not be read while sending
  FileWriteFailed,   // a file to be sent could not be written
};

const char* NetErrorText(NetError error);

}  // namespace tv::net
