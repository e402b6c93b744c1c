// The HTTP client against the real tovalin-service on loopback.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "ServiceStore.h"
#include "net/HttpClient.h"
#include "support/TempFile.h"
#include "service/ServiceProcess.h"

namespace tv {
namespace {

using net::FormData;
using net::HttpClient;
using net::NetError;
using test::ServiceProcess;

// Every byte is `fill` except the three-byte JPEG start, so the uploads in one test can be told
// apart by their fill byte.
std::string FakeJpeg(std::size_t size, char fill) {
  std::string bytes(size, fill);
  bytes[0] = '\xFF';
  bytes[1] = '\xD8';
  bytes[2] = '\xFF';
  return bytes;
}

using WorkFile = test::TempFile;

// Posts the file under its bare name from its own folder, as the program does.
Result<std::string, NetError> Upload(HttpClient& client, const std::string& base, const std::string& pathLabel,
                                     const WorkFile& file, const std::string& nameOnWire = "") {
  // The working folder changes only around AddFileField and is restored before sending. A failed
  // AddFileField returns its error without any request. A non-empty nameOnWire replaces the bare
  // file name, e.g. a full path.
  FormData form;
  form.AddField("path", pathLabel);
  const auto old = std::filesystem::current_path();
  std::filesystem::current_path(file.path.parent_path());
  auto added = form.AddFileField("myfile", nameOnWire.empty() ? file.path.filename().string() : nameOnWire,
                                 "application/octet-stream");
  std::filesystem::current_path(old);
  if (!added) return Err{added.error()};
  return client.HttpPostForm(base + "/get.php", form);
}

TEST(ServiceTest, AnUploadIsStoredAndShownByItsPage) {
  ServiceProcess service;
  ASSERT_TRUE(service.ok());
  HttpClient client;
  const std::string bytes = FakeJpeg(200000, 'q');
  WorkFile file("4000000001.jpg", bytes);
  // The same file is uploaded under a dotted label and a slashed one; the slashed label goes into
  // the page query unencoded.
  for (const std::string label : {"19.06.2012", "12/12/26"}) {
    ASSERT_TRUE(Upload(client, service.base, label, file).ok()) << label;
    auto page = client.HttpGet(service.base + "/index2.html?file=4000000001.jpg&path=" + label);
    ASSERT_TRUE(page.ok()) << label;
    const auto src = page->find("<img src=\"");
    ASSERT_NE(src, std::string::npos);
    // Takes the src value: the text after the 10 characters of `<img src="` up to the next quote.
    // E.g. `/picture?file=a.jpg&amp;path=x` becomes `/picture?file=a.jpg&path=x` once &amp; is
    // turned back into &.
    std::string img = page->substr(src + 10, page->find('"', src + 10) - src - 10);
    for (auto at = img.find("&amp;"); at != std::string::npos; at = img.find("&amp;")) img.replace(at, 5, "&");
    auto picture = client.HttpGet(service.base + img);
    ASSERT_TRUE(picture.ok()) << img;
    EXPECT_TRUE(*picture == bytes) << label;
  }
}

TEST(ServiceTest, TheVersionFileIsOneLine) {
  ServiceProcess service("0.1.13");
  ASSERT_TRUE(service.ok());
  HttpClient client;
  auto v = client.HttpGet(service.base + "/version/serv.kv");
  ASSERT_TRUE(v.ok());
  // Exactly the published version followed by CRLF.
  EXPECT_EQ(*v, "0.1.13\r\n");
  auto home = client.HttpGet(service.base + "/");
  ASSERT_TRUE(home.ok());
  // The home page carries the element with id "update" that the update address "/#update" points
  // to.
  EXPECT_NE(home->find("id=\"update\""), std::string::npos);
}

TEST(ServiceTest, BadRequestsGetA4xxWithAReason) {
  ServiceProcess service;
  ASSERT_TRUE(service.ok());
  WorkFile jpeg("777.jpg", FakeJpeg(100, 'a'));
  WorkFile text("778.jpg", "not a picture at all");
  // The first case sends the file's full path as its name, so the name holds separators; the label
  // case uses 65 characters.
  const struct {
    const char* what;
    std::string label;
    const WorkFile* file;
    std::string nameOnWire;
    int code;
  } cases[] = {
      {"a separator in the file name", "19.06.2012", &jpeg, jpeg.path.string(), 400},
      {"a path label with ..", "../..", &jpeg, "", 400},
      {"an over-long path label", std::string(65, '1'), &jpeg, "", 400},
      {"a file that is no JPEG", "19.06.2012", &text, "", 415},
  };
  for (const auto& c : cases) {
    HttpClient client;
    auto result = Upload(client, service.base, c.label, *c.file, c.nameOnWire);
    ASSERT_FALSE(result.ok()) << c.what;
    // Each refusal must carry the expected code and a non-empty body that gives the reason.
    EXPECT_EQ(client.LastFailure().code, c.code) << c.what;
    EXPECT_FALSE(client.LastFailure().body.empty()) << c.what;
  }
  {
    // A body over the service's limit is refused before it is stored.
    WorkFile huge("779.jpg", FakeJpeg(16, 'h'));
    // Grows the file to 40 MiB (40u << 20 = 41943040 bytes) after the JPEG start was written; the
    // added bytes are zeros.
    std::filesystem::resize_file(huge.path, 40u << 20);
    HttpClient client;
    EXPECT_FALSE(Upload(client, service.base, "19.06.2012", huge).ok());
  }
  HttpClient client;
  for (const char* query : {"/index2.html?file=../x.jpg&path=1", "/index2.html?file=1.png&path=1",
                            "/picture?file=1.jpg&path=", "/index2.html?file=1.jpg&path=1"}) {
    // The last query is well formed but names a picture that was never stored, and it too must get
    // a 4xx.
    ASSERT_FALSE(client.HttpGet(service.base + query).ok()) << query;
    EXPECT_GE(client.LastFailure().code, 400) << query;
    EXPECT_LT(client.LastFailure().code, 500) << query;
  }
  // Nothing was stored outside the pictures folder.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(service.data))
    if (entry.is_regular_file()) ADD_FAILURE() << entry.path();
}

TEST(ServiceTest, ConcurrentUploadsOfOneNameAllSucceedAndLeaveOneWholePicture) {
  ServiceProcess service;
  ASSERT_TRUE(service.ok());
  constexpr int kUploads = 6;
  std::vector<std::unique_ptr<WorkFile>> files;
  for (int i = 0; i < kUploads; ++i) {
    // Six files named 55.jpg in separate folders, filled with 'a' to 'f', so the stored result can
    // be matched to exactly one sender.
    files.push_back(std::make_unique<WorkFile>("tovalin-concurrent-" + std::to_string(i) + "/55.jpg",
                                               FakeJpeg(300000, static_cast<char>('a' + i))));
  }
  // A vector of int rather than vector<bool>, so each thread writes a separate element.
  std::vector<int> ok(kUploads, 0);
  std::vector<std::thread> threads;
  // Bare names are resolved in the working folder, which is process-wide: open every form
  // first, then send them all at once.
  std::vector<std::unique_ptr<FormData>> forms;
  const auto old = std::filesystem::current_path();
  for (int i = 0; i < kUploads; ++i) {
    std::filesystem::current_path(files[i]->path.parent_path());
    forms.push_back(std::make_unique<FormData>());
    forms.back()->AddField("path", "19.06.2012");
    ASSERT_TRUE(forms.back()->AddFileField("myfile", "55.jpg", "application/octet-stream").ok());
  }
  std::filesystem::current_path(old);
  for (int i = 0; i < kUploads; ++i)
    threads.emplace_back([&, i] {
      HttpClient client;
      ok[i] = client.HttpPostForm(service.base + "/get.php", *forms[i]).ok() ? 1 : 0;
    });
  for (auto& t : threads) t.join();
  for (int i = 0; i < kUploads; ++i) EXPECT_EQ(ok[i], 1) << i;

  service::ServiceStore store(service.data);
  auto stored = store.Load("19.06.2012", "55.jpg");
  ASSERT_TRUE(stored.has_value());
  bool matchesOne = false;
  // The stored picture must equal one of the six uploads whole, not a mix of them.
  for (int i = 0; i < kUploads; ++i) matchesOne = matchesOne || *stored == FakeJpeg(300000, static_cast<char>('a' + i));
  EXPECT_TRUE(matchesOne);
  // No temporary files are left behind.
  int files_in_folder = 0;
  // The picture's folder must hold only the picture itself; any temporary file beside it would
  // raise the count above 1.
  for (const auto& e : std::filesystem::directory_iterator(store.PictureFile("19.06.2012", "55.jpg").parent_path())) {
    (void)e;
    ++files_in_folder;
  }
  EXPECT_EQ(files_in_folder, 1);
  for (int i = 0; i < kUploads; ++i) std::filesystem::remove_all(files[i]->path.parent_path());
}

TEST(ServiceNames, WhatTheServiceAccepts) {
  using service::ValidFileName;
  using service::ValidPathLabel;
  for (const char* good : {"4294967295.jpg", "0.jpg", "a_b-c.JPG"}) EXPECT_TRUE(ValidFileName(good)) << good;
  for (const char* bad : {"", ".jpg", "..jpg", "a/b.jpg", "a\\b.jpg", "a..b.jpg", "x.png", ".hidden.jpg", "a b.jpg"})
    EXPECT_FALSE(ValidFileName(bad)) << bad;
  // 61 digits plus ".jpg" makes 65 characters, which is refused.
  EXPECT_FALSE(ValidFileName(std::string(61, '1') + ".jpg"));
  // Labels may hold dots, slashes, hyphens, spaces and non-ASCII letters, but not "..", a parent
  // step or a tab.
  for (const char* good : {"19.06.2012", "12/12/26", "2026-12-12", "12.12.2026 г."}) EXPECT_TRUE(ValidPathLabel(good)) << good;
  for (const char* bad : {"", "..", "a/../b", "tab\there"}) EXPECT_FALSE(ValidPathLabel(bad)) << bad;
}

}  // namespace
}  // namespace tv
