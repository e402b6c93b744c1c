/*
 * Builds P-256 keys and X.509 certificates at run time: self-signed authorities, and server
 * certificates signed by one of them. It also runs a single-thread TLS server on a loopback port.
 * The constructor loads the certificate and key into an SSL_CTX, opens the listener and starts the
 * loop. The destructor sets stop_, joins the thread and frees everything. Connections are served
 * one at a time: handshake, read one request, record it under mutex_, send the fixed reply, then
 * close.
 */
#pragma once
// Test certificates made at run time and a TLS server on loopback (OpenSSL) that answers each
// request with a fixed reply and records what it received.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "net/LoopbackListener.h"

namespace tv::test {

// A key and a certificate; a CA signs others.
class TestCert {
 public:
  // A self-signed authority.
  static TestCert Authority(const std::string& name) { return TestCert(name, "", nullptr); }
  // A server certificate for `altNames` ("DNS:localhost,IP:127.0.0.1"), signed by `ca`.
  static TestCert Server(const std::string& name, const std::string& altNames, const TestCert& ca, long validDays = 1) {
    // validDays of zero or less produces a certificate that has already expired.
    return TestCert(name, altNames, &ca, validDays);
  }

  X509* cert() const { return cert_.get(); }
  EVP_PKEY* key() const { return key_.get(); }

  // Writes the certificate as PEM, for a trust file.
  void WritePem(const std::string& path) const {
    FILE* f = std::fopen(path.c_str(), "w");
    if (!f) throw std::runtime_error("cannot write " + path);
    PEM_write_X509(f, cert_.get());
    std::fclose(f);
  }

 private:
  struct X509Free {
    void operator()(X509* x) const { X509_free(x); }
  };
  struct KeyFree {
    void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
  };

  TestCert(const std::string& name, const std::string& altNames, const TestCert* ca, long validDays = 1) {
    // The counter is shared by all certificates in the process, so each one gets a distinct serial
    // number.
    static std::atomic<long> serial{1};
    key_.reset(EVP_EC_gen("P-256"));
    cert_.reset(X509_new());
    X509* x = cert_.get();
    // Version value 2 means X.509 v3, which the extensions below require.
    X509_set_version(x, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(x), serial++);
    // For validDays 1 the window runs from an hour ago to one day ahead. For -1 it runs from three
    // days ago to one day ago, so the certificate is expired.
    X509_gmtime_adj(X509_getm_notBefore(x), validDays > 0 ? -3600 : -3 * 86400);
    X509_gmtime_adj(X509_getm_notAfter(x), validDays > 0 ? validDays * 86400 : -86400);
    X509_set_pubkey(x, key_.get());
    X509_NAME_add_entry_by_txt(X509_get_subject_name(x), "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>(name.c_str()), -1, -1, 0);
    X509_set_issuer_name(x, ca ? X509_get_subject_name(ca->cert()) : X509_get_subject_name(x));
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    // The issuer is the signing authority, or the certificate itself when self-signed.
    X509V3_set_ctx(&ctx, ca ? ca->cert() : x, x, nullptr, nullptr, 0);
    auto add = [&](int nid, const std::string& value) {
      X509_EXTENSION* e = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value.c_str());
      X509_add_ext(x, e, -1);
      X509_EXTENSION_free(e);
    };
    // Server certificates are marked non-CA and for serverAuth, and get alternative names only
    // when given. Authorities may sign certificates and CRLs.
    if (ca) {
      add(NID_basic_constraints, "critical,CA:FALSE");
      add(NID_ext_key_usage, "serverAuth");
      if (!altNames.empty()) add(NID_subject_alt_name, altNames);
    } else {
      add(NID_basic_constraints, "critical,CA:TRUE");
      add(NID_key_usage, "critical,keyCertSign,cRLSign");
    }
    X509_sign(x, ca ? ca->key() : key_.get(), EVP_sha256());
  }

  std::unique_ptr<X509, X509Free> cert_;
  std::unique_ptr<EVP_PKEY, KeyFree> key_;
};

class TlsTestServer {
 public:
  // Serves with `cert` (whose issuer, if any, goes along in the chain).
  TlsTestServer(const TestCert& cert, std::string reply) : reply_(std::move(reply)) {
    ctx_ = SSL_CTX_new(TLS_server_method());
    SSL_CTX_use_certificate(ctx_, cert.cert());
    SSL_CTX_use_PrivateKey(ctx_, cert.key());
    const LoopbackListener l = ListenOnLoopback(8);
    fd_ = l.fd;
    port_ = l.port;
    // The thread starts last, because Loop reads fd_ and ctx_.
    thread_ = std::thread([this] { Loop(); });
  }
  ~TlsTestServer() {
    stop_ = true;
    // Joining can wait up to the 20 ms poll interval. It can wait longer while a connection is
    // being served.
    thread_.join();
    ::close(fd_);
    SSL_CTX_free(ctx_);
  }

  std::uint16_t port() const { return port_; }
  // Requests that arrived over a completed handshake, head and body as received.
  std::vector<std::string> Requests() {
    std::lock_guard lock(mutex_);
    return requests_;
  }
  int Handshakes() const { return handshakes_; }

 private:
  void Loop() {
    while (!stop_) {
      pollfd p{fd_, POLLIN, 0};
      if (::poll(&p, 1, 20) <= 0) continue;
      const int c = ::accept(fd_, nullptr, nullptr);
      if (c < 0) continue;
      // The 2 s receive timeout bounds each read, so a stalled client cannot hold the single
      // thread indefinitely.
      timeval tv{2, 0};
      ::setsockopt(c, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
      SSL* ssl = SSL_new(ctx_);
      SSL_set_fd(ssl, c);
      // A failed handshake records nothing and does not count in handshakes_.
      if (SSL_accept(ssl) == 1) {
        ++handshakes_;
        std::string got;
        char buf[16384];
        std::size_t want = std::string::npos;
        // want stays unbounded until the head is complete. Then it becomes the head length plus
        // Content-Length; for example, a head ending at index 100 with length 6 gives 110. The
        // check cl < end ignores any "Content-Length" text inside the body.
        while (got.size() < want) {
          const int n = SSL_read(ssl, buf, sizeof buf);
          // A close, an error or the timeout ends reading, and the request is recorded with
          // whatever arrived.
          if (n <= 0) break;
          got.append(buf, static_cast<std::size_t>(n));
          const auto end = got.find("\r\n\r\n");
          if (end != std::string::npos && want == std::string::npos) {
            std::size_t length = 0;
            if (auto cl = got.find("Content-Length: "); cl != std::string::npos && cl < end)
              length = std::stoull(got.substr(cl + 16));
            want = end + 4 + length;
          }
        }
        {
          std::lock_guard lock(mutex_);
          requests_.push_back(got);
        }
        // Only one reply is sent per connection, followed by a TLS shutdown.
        SSL_write(ssl, reply_.data(), static_cast<int>(reply_.size()));
        SSL_shutdown(ssl);
      }
      // Clearing the thread's OpenSSL error queue keeps a failed handshake's errors from carrying
      // into the next connection.
      ERR_clear_error();
      SSL_free(ssl);
      ::close(c);
    }
  }

  std::string reply_;
  SSL_CTX* ctx_ = nullptr;
  int fd_ = -1;
  std::uint16_t port_ = 0;
  std::atomic<bool> stop_{false};
  std::atomic<int> handshakes_{0};
  std::thread thread_;
  std::mutex mutex_;
  std::vector<std::string> requests_;
};

}  // namespace tv::test
