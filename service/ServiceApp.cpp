/*
 * Registers the service's HTTP routes on a cpp-httplib server: a plain version line, an HTML home
 * page, a multipart upload that hands a JPEG to the store, a viewer page that links to a stored
 * picture, and the picture bytes themselves. Each handler checks the name and the label with
 * ValidFileName and ValidPathLabel before it touches the store. A refusal is a status code with a
 * short plain-text body. A request log and an error handler are installed with the routes.
 */
#include "ServiceApp.h"

#include <cstdio>
#include <ctime>
#include <mutex>

namespace tv::service {
namespace {

// Replaces the five characters that are special in HTML with entities, so request text can sit in
// element text or in a quoted attribute; a"b becomes a&quot;b.
std::string HtmlEscape(const std::string& s) {
  std::string out;
  for (char c : s) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += c;
    }
  }
  return out;
}

// Keeps letters, digits and -_.~ as they are and writes every other byte as % plus the hex digits
// of its high and low nibble; a space (0x20) becomes %20.
std::string UrlEncode(const std::string& s) {
  static const char* kDigits = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : s) {
    if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kDigits[c >> 4];
      out += kDigits[c & 15];
    }
  }
  return out;
}

void Refuse(httplib::Response& res, int status, const std::string& reason) {
  res.status = status;
  res.set_content(reason + "\n", "text/plain; charset=utf-8");
}

// Only the title is escaped here; the caller must escape any request text in the body.
std::string Page(const std::string& title, const std::string& body) {
  return "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>" + HtmlEscape(title) +
         "</title></head>\n<body>\n" + body + "</body></html>\n";
}

}  // namespace

void InstallRoutes(httplib::Server& server, const ServiceOptions& options, const ServiceStore& store) {
  server.set_payload_max_length(kMaxBodyBytes);

  // The timestamp is formatted before the mutex is taken; the mutex keeps lines from connections
  // running at the same time from interleaving. A request with no Content-Length is logged with
  // "-".
  server.set_logger([](const httplib::Request& req, const httplib::Response& res) {
    static std::mutex mutex;
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&now, &tm);
    char when[32];
    std::strftime(when, sizeof when, "%Y-%m-%dT%H:%M:%SZ", &tm);
    std::lock_guard lock(mutex);
    const std::string length = req.get_header_value("Content-Length");
    std::fprintf(stderr, "%s %s %s %s %d %s\n", when, req.remote_addr.c_str(), req.method.c_str(),
                 req.path.c_str(), res.status, length.empty() ? "-" : length.c_str());
    std::fflush(stderr);
  });

  // The version is copied and captured by value, while store is captured by reference, so the
  // store must outlive the server's use of these routes.
  const std::string version = options.version;
  server.Get("/version/serv.kv", [version](const httplib::Request&, httplib::Response& res) {
    res.set_content(version + "\r\n", "text/plain");
  });

  server.Get("/", [version](const httplib::Request&, httplib::Response& res) {
    res.set_content(Page("Tovalin",
                         "<h1>Tovalin</h1>\n<p>A small screenshot tool for Linux desktops.</p>\n"
                         "<section id=\"update\">\n<h2>Update</h2>\n<p>The newest version is " +
                             HtmlEscape(version) +
                             ". Build it from the sources of the Tovalin project.</p>\n</section>\n"),
                    "text/html; charset=utf-8");
  });

  // Checks run in this order: form shape, field presence, label, name, JPEG content, then Save;
  // the first one that fails decides the answer (400, then 415 for content, then 500 with the
  // store's message).
  server.Post("/get.php", [&store](const httplib::Request& req, httplib::Response& res) {
    if (!req.is_multipart_form_data()) return Refuse(res, 400, "expected multipart/form-data");
    if (!req.has_file("path")) return Refuse(res, 400, "missing field \"path\"");
    if (!req.has_file("myfile")) return Refuse(res, 400, "missing file \"myfile\"");
    const auto path = req.get_file_value("path").content;
    const auto file = req.get_file_value("myfile");
    if (!ValidPathLabel(path)) return Refuse(res, 400, "bad \"path\"");
    if (!ValidFileName(file.filename)) return Refuse(res, 400, "bad file name");
    if (!LooksLikeJpeg(file.content)) return Refuse(res, 415, "the file is not a JPEG");
    if (auto error = store.Save(path, file.filename, file.content)) return Refuse(res, 500, *error);
    res.set_content("stored " + file.filename + "\n", "text/plain");
  });

  server.Get("/index2.html", [&store](const httplib::Request& req, httplib::Response& res) {
    const std::string file = req.get_param_value("file");
    const std::string path = req.get_param_value("path");
    if (!ValidFileName(file)) return Refuse(res, 400, "bad file name");
    if (!ValidPathLabel(path)) return Refuse(res, 400, "bad \"path\"");
    if (!std::filesystem::exists(store.PictureFile(path, file))) return Refuse(res, 404, "no such picture");
    // The query is URL-encoded first and then HTML-escaped, because it is placed inside a quoted
    // src attribute.
    const std::string src = "/picture?file=" + UrlEncode(file) + "&path=" + UrlEncode(path);
    res.set_content(Page("Tovalin: " + file, "<h1>" + HtmlEscape(file) + "</h1>\n<p>" + HtmlEscape(path) +
                                                 "</p>\n<img src=\"" + HtmlEscape(src) + "\" alt=\"" +
                                                 HtmlEscape(file) + "\">\n"),
                    "text/html; charset=utf-8");
  });

  server.Get("/picture", [&store](const httplib::Request& req, httplib::Response& res) {
    const std::string file = req.get_param_value("file");
    const std::string path = req.get_param_value("path");
    if (!ValidFileName(file)) return Refuse(res, 400, "bad file name");
    if (!ValidPathLabel(path)) return Refuse(res, 400, "bad \"path\"");
    auto bytes = store.Load(path, file);
    if (!bytes) return Refuse(res, 404, "no such picture");
    res.set_content(std::move(*bytes), "image/jpeg");
  });

  // The body is filled in only when a handler left it empty, so the texts set by Refuse pass
  // through unchanged; every status other than 404 and 413 reads "bad request".
  server.set_error_handler([](const httplib::Request&, httplib::Response& res) {
    if (res.body.empty()) {
      const char* reason = res.status == 404 ? "not found" : res.status == 413 ? "request too large" : "bad request";
      res.set_content(std::string(reason) + "\n", "text/plain");
    }
  });
}

}  // namespace tv::service
