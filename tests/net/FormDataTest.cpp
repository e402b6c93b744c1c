// The multipart body, URLs and the response parser, without a network.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "net/ByteSource.h"
#include "net/CookieStore.h"
#include "net/FormData.h"
#include "net/HttpResponseReader.h"
#include "support/TempFile.h"
#include "net/Url.h"

namespace tv::net {
namespace {

// Rewinds the form, then reads it in pieces of the given size until Read returns 0 or fails. Small
// pieces make reads cross the boundaries between a part's head, the file bytes and the closing
// line.
std::string ReadAll(FormData& form, std::size_t piece) {
  form.Rewind();
  std::string out;
  std::string buf(piece, '\0');
  for (;;) {
    auto n = form.Read(buf.data(), buf.size());
    EXPECT_TRUE(n.ok());
    if (!n || *n == 0) return out;
    out.append(buf, 0, *n);
  }
}

using test::TempFile;

TEST(FormDataTest, BoundaryIsEightHyphensAndTheCreationTime) {
  // The boundary is eight hyphens followed by the time: month 06, day 19, two-digit year 12, hour
  // 14, minute 03, second 07 and three-digit milliseconds 045. That is 8 + 15 = 23 characters.
  EXPECT_EQ(FormData::MakeBoundary(6, 19, 2012, 14, 3, 7, 45), "--------061912140307045");
  FormData form;
  ASSERT_EQ(form.Boundary().size(), 23u);
  EXPECT_EQ(form.Boundary().substr(0, 8), "--------");
  EXPECT_EQ(form.ContentType(), "multipart/form-data; boundary=" + form.Boundary());
}

TEST(FormDataTest, BodyBytesAndLengthOfTheUploadForm) {
  TempFile file("1234567890.jpg", std::string(100000, 'J'));
  // A fixed boundary makes the body bytes and the length predictable.
  FormData form(std::string("--------061912140307045"));
  form.AddField("path", "19.06.2012");
  ASSERT_TRUE(form.AddFileField("myfile", file.path.string(), "application/octet-stream").ok());
  // The file name as the upload passes it (bare) is 14 characters; here it carries the folder.
  const std::uint64_t folder = file.path.string().size() - 14;
  // For a 14-character file name, the framing comes to 260 bytes on top of the 100000 file bytes:
  // 86 for the path field, 145 around the file, and 29 for the closing line.
  EXPECT_EQ(form.Length() - folder, 100260u);

  const std::string expected =
      "----------061912140307045\r\nContent-Disposition: form-data; name=\"path\"\r\n\r\n19.06.2012\r\n"
      "----------061912140307045\r\nContent-Disposition: form-data; name=\"myfile\"; filename=\"" +
      file.path.string() + "\"\r\nContent-Type: application/octet-stream\r\n\r\n" + std::string(100000, 'J') +
      "\r\n----------061912140307045--\r\n";
  // Every piece size must give the same bytes, and a total equal to Length(), which is known
  // before anything is read.
  for (std::size_t piece : {std::size_t{1}, std::size_t{7}, std::size_t{32768}}) {
    const std::string body = ReadAll(form, piece);
    EXPECT_EQ(body.size(), form.Length());
    EXPECT_TRUE(body == expected) << "piece " << piece;
  }
}

TEST(FormDataTest, NamesAndValuesAreWrittenUnescaped) {
  FormData form(std::string("--------000000000000000"));
  // The quote in the name, the CRLF and the UTF-8 bytes in the value are copied into the body as
  // they are.
  form.AddField("a\"b", "line1\r\nline2 \xD0\x94");
  EXPECT_EQ(ReadAll(form, 64),
            "----------000000000000000\r\nContent-Disposition: form-data; name=\"a\"b\"\r\n\r\nline1\r\nline2 \xD0\x94\r\n"
            "----------000000000000000--\r\n");
}

TEST(FormDataTest, AFileThatCannotBeOpenedFailsTheCallOnly) {
  FormData form;
  auto r = form.AddFileField("myfile", "/nonexistent/x.jpg", "application/octet-stream");
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error(), NetError::FileOpenFailed);
  // The failed call adds no part, so only "--", the 23-character boundary and "--\r\n" remain: 29
  // bytes.
  EXPECT_EQ(form.Length(), 2 + 23 + 4u);  // the closing line only
}

TEST(FormDataTest, AFileThatShrinksWhileHeldFailsTheRead) {
  TempFile file("shrinking.jpg", std::string(1000, 'x'));
  FormData form;
  ASSERT_TRUE(form.AddFileField("myfile", file.path.string(), "application/octet-stream").ok());
  // The file shrinks after it was added, so the read fails with FileReadFailed instead of sending
  // a body shorter than the announced length.
  std::filesystem::resize_file(file.path, 10);
  form.Rewind();
  char buf[4096];
  auto n = form.Read(buf, sizeof buf);
  ASSERT_FALSE(n.ok());
  EXPECT_EQ(n.error(), NetError::FileReadFailed);
}

TEST(UrlTest, TargetAndHostHeader) {
  const struct {
    const char* url;
    const char* host;
    int port;
    const char* target;
    const char* hostHeader;
  } cases[] = {
      {"http://example.com/version/serv.kv", "example.com", 80, "/version/serv.kv", "example.com"},
      {"http://example.com:80/a", "example.com", 80, "/a", "example.com"},
      {"http://localhost:8080/get.php", "localhost", 8080, "/get.php", "localhost:8080"},
      {"http://example.com", "example.com", 80, "/", "example.com"},
      {"http://example.com/index2.html?file=1.jpg&path=12/12/26#frag", "example.com", 80,
       "/index2.html?file=1.jpg&path=12/12/26", "example.com"},
      {"http://example.com\\dir\\a b%20", "example.com", 80, "/dir/a b%20", "example.com"},
      {"HTTP://Example.COM:81", "Example.COM", 81, "/", "Example.COM:81"},
      {"https://example.com/version/serv.kv", "example.com", 443, "/version/serv.kv", "example.com"},
      {"https://example.com:8443", "example.com", 8443, "/", "example.com:8443"},
      {"https://example.com:80/a", "example.com", 80, "/a", "example.com:80"},
  };
  for (const auto& c : cases) {
    auto u = ParseUrl(c.url);
    ASSERT_TRUE(u.ok()) << c.url;
    EXPECT_EQ(u->host, c.host) << c.url;
    EXPECT_EQ(u->port, c.port) << c.url;
    EXPECT_EQ(u->target, c.target) << c.url;
    EXPECT_EQ(u->hostHeader, c.hostHeader) << c.url;
    EXPECT_EQ(u->secure, std::string(c.url).starts_with("https")) << c.url;
  }
  // These are, in order: no scheme, an empty host, a port above 65535, a non-numeric port, an
  // unsupported scheme, and https with no host.
  for (const char* bad : {"example.com/", "http://", "http://host:99999/", "http://host:x/", "ftp://host/", "https://"})
    EXPECT_FALSE(ParseUrl(bad).ok()) << bad;
}

// Chunk sizes are hexadecimal, so 3 and 1A give 3 + 26 bytes. The folded X-Folded header joins its
// two lines with a single space, giving "a b", whatever the piece size.
TEST(ResponseReaderTest, PiecesOfAnySizeGiveTheSameResult) {
  const std::string raw =
      "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nX-Folded: a\r\n\tb\r\n\r\n"
      "3\r\nabc\r\n1A\r\nabcdefghijklmnopqrstuvwxyz\r\n0\r\n\r\n";
  for (std::size_t piece : {std::size_t{1}, std::size_t{2}, std::size_t{5}, std::size_t{32768}}) {
    MemorySource source(raw, piece);
    HttpResponseReader reader(source);
    auto head = reader.ReadHead(-1);
    ASSERT_TRUE(head.ok());
    EXPECT_EQ(head->code, 200);
    EXPECT_EQ(head->Header("x-folded").value_or(""), "a b");
    auto body = reader.ReadBody(*head, -1);
    ASSERT_TRUE(body.ok()) << piece;
    EXPECT_EQ(*body, "abcabcdefghijklmnopqrstuvwxyz");
  }
}

TEST(CookieStoreTest, ExpiryDomainAndPath) {
  CookieStore store;
  const std::int64_t now = 1'000'000'000;
  // Set from the path /x/y with no Path attribute, the cookie is sent for /x/z but not for /. Its
  // Max-Age of 10 is over by now + 11.
  store.Store("a=1; Max-Age=10", "svc.example", "/x/y", now);
  store.Store("b=2; Expires=Sun, 06 Nov 1994 08:49:37 GMT", "svc.example", "/", now);  // already past
  store.Store("c=3; Domain=.example", "svc.example", "/", now);
  store.Store("d=4; Domain=other.org", "svc.example", "/", now);  // not the host's domain: refused
  EXPECT_EQ(store.HeaderFor("svc.example", "/x/z", now), "a=1; c=3");
  EXPECT_EQ(store.HeaderFor("svc.example", "/", now), "c=3");
  EXPECT_EQ(store.HeaderFor("www.example", "/x/", now), "c=3");
  EXPECT_EQ(store.HeaderFor("svc.example", "/x/z", now + 11), "c=3");
  // A lifetime too large to add to the clock (even past what strtoll reads) lasts.
  store.Store("e=5; Max-Age=9223372036854775000", "svc.example", "/", now);
  store.Store("f=6; Max-Age=99999999999999999999999999", "svc.example", "/", now);
  // Lifetimes too large to add to now, including one beyond the 64-bit range, keep the cookie
  // alive instead of wrapping around into the past.
  EXPECT_EQ(store.HeaderFor("svc.example", "/", now + 1'000'000'000), "c=3; e=5; f=6");
  // A Max-Age of zero or below removes the stored cookie of the same name.
  store.Store("e=; Max-Age=0", "svc.example", "/", now);
  store.Store("f=; Max-Age=-99999999999999999999999999", "svc.example", "/", now);
  EXPECT_EQ(store.HeaderFor("svc.example", "/", now), "c=3");
  // Domain=example with no leading dot stands for the same domain as .example, so c=new replaces
  // c=3 instead of being added next to it.
  store.Store("c=new; Domain=example", "svc.example", "/", now);
  EXPECT_EQ(store.HeaderFor("svc.example", "/", now), "c=new");
  // The three common HTTP date formats all give the same count of seconds.
  EXPECT_EQ(ParseHttpDate("Sun, 06 Nov 1994 08:49:37 GMT"), 784111777);
  EXPECT_EQ(ParseHttpDate("Sunday, 06-Nov-94 08:49:37 GMT"), 784111777);
  EXPECT_EQ(ParseHttpDate("Sun Nov  6 08:49:37 1994"), 784111777);
}

}  // namespace
}  // namespace tv::net
