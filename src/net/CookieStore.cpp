/*
 * Keeps cookies taken from Set-Cookie header values and builds the Cookie header for a request.
 * Store parses one value, settles its domain, path and expiry against the request host, target and
 * time, and replaces any cookie with the same name, domain and path. HeaderFor purges expired
 * cookies and joins the ones that match. Times are seconds since 1970; Now reads them from the
 * system clock and ParseHttpDate makes them from Expires dates.
 */
#include "net/CookieStore.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "net/HttpResponseReader.h"

namespace tv::net {
namespace {

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

std::string PathOf(const std::string& target) {
  std::string path = target.substr(0, target.find('?'));
  if (path.empty() || path[0] != '/') return "/";
  return path;
}

// The folder of the request path, the default path of a cookie.
std::string DefaultPath(const std::string& target) {
  const std::string path = PathOf(target);
  const auto slash = path.rfind('/');
  return slash == 0 ? "/" : path.substr(0, slash);
}

bool DomainMatches(const Cookie& c, const std::string& host) {
  const std::string h = Lower(host);
  if (h == c.domain) return true;
  if (c.hostOnly) return false;
  return h.size() > c.domain.size() && h.compare(h.size() - c.domain.size(), c.domain.size(), c.domain) == 0 &&
         h[h.size() - c.domain.size() - 1] == '.';
}

bool PathMatches(const Cookie& c, const std::string& target) {
  const std::string path = PathOf(target);
  if (path.compare(0, c.path.size(), c.path) != 0) return false;
  // Path "/docs" matches "/docs" and "/docs/a" but not "/docsx"; a cookie path ending in "/"
  // matches everything below it.
  return path.size() == c.path.size() || c.path.back() == '/' || path[c.path.size()] == '/';
}

// Days from 1970-01-01 to the given civil date.
std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) {
  // Counts in 400-year eras whose years start on 1 March, so the leap day falls at the end of a
  // year. For 1970-01-01 this gives era 4, year of era 369, day of year 306 and a result of 0.
  y -= m <= 2;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

}  // namespace

std::optional<std::int64_t> ParseHttpDate(const std::string& text) {
  static const char* kMonths[] = {"jan", "feb", "mar", "apr", "may", "jun", "jul", "aug", "sep", "oct", "nov", "dec"};
  int day = -1, month = -1, year = -1, hh = -1, mm = -1, ss = -1;
  std::string token;
  // Sorts each token by its shape. A token with ':' is the time. A leading digit makes the first
  // number of up to two digits the day and any later number the year. Any other token is matched
  // by its first three letters against the month names.
  auto flush = [&] {
    if (token.empty()) return;
    if (token.find(':') != std::string::npos) {
      if (std::sscanf(token.c_str(), "%d:%d:%d", &hh, &mm, &ss) != 3) hh = -1;
    } else if (std::isdigit(static_cast<unsigned char>(token[0]))) {
      // A two-digit year below 70 falls in 2000..2069 and the others in 1970..1999, so "06-Nov-94"
      // gives day 6 and year 1994.
      const int v = std::atoi(token.c_str());
      if (day < 0 && token.size() <= 2) day = v;
      else year = token.size() <= 2 ? (v < 70 ? 2000 + v : 1900 + v) : v;
    } else {
      const std::string t = Lower(token.substr(0, 3));
      for (int i = 0; i < 12; ++i)
        if (t == kMonths[i]) month = i + 1;
    }
    token.clear();
  };
  for (char c : text) {
    if (c == ' ' || c == ',' || c == '-' || c == '\t') flush();
    else token += c;
  }
  flush();
  // The day is only checked against 1..31. A year before 1601, or a missing or malformed time,
  // rejects the date.
  if (day < 1 || day > 31 || month < 1 || year < 1601 || hh < 0 || hh > 23 || mm < 0 || mm > 59 || ss < 0 || ss > 60)
    return std::nullopt;
  return DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) * 86400 + hh * 3600 + mm * 60 + ss;
}

std::int64_t CookieStore::Now() {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

void CookieStore::Store(const std::string& headerValue, const std::string& host, const std::string& target,
                        std::int64_t now) {
  Cookie c;
  std::optional<std::int64_t> maxAge;
  bool first = true;
  std::size_t start = 0;
  // The <= lets the part after the last ';' be read. An empty header gives one empty part with no
  // '=', so nothing is stored.
  while (start <= headerValue.size()) {
    std::size_t end = headerValue.find(';', start);
    if (end == std::string::npos) end = headerValue.size();
    const std::string part = headerValue.substr(start, end - start);
    start = end + 1;
    const auto eq = part.find('=');
    const std::string key = Trim(part.substr(0, eq));
    const std::string value = eq == std::string::npos ? std::string() : Trim(part.substr(eq + 1));
    if (first) {
      if (eq == std::string::npos || key.empty()) return;
      c.name = key;
      c.value = value;
      first = false;
      continue;
    }
    const std::string k = Lower(key);
    if (k == "domain" && !value.empty()) {
      std::string d = Lower(value);
      if (d[0] == '.') d.erase(0, 1);
      c.domain = d;
      c.hostOnly = false;
    } else if (k == "path" && !value.empty() && value[0] == '/') {
      c.path = value;
    } else if (k == "expires") {
      if (auto t = ParseHttpDate(value)) c.expires = t;
    } else if (k == "max-age") {
      char* stop = nullptr;
      const long long v = std::strtoll(value.c_str(), &stop, 10);
      // Max-Age counts only when the whole value is an integer: "3600" counts, "3600s" does not.
      if (!value.empty() && stop && *stop == '\0') maxAge = v;
    } else if (k == "secure") {
      c.secure = true;
    }
  }
  // This is applied after all the attributes, so Max-Age wins over Expires whatever their order. A
  // value of 0 or less sets an expiry in the past.
  if (maxAge) {
    // A lifetime beyond what the clock can count never ends.
    constexpr std::int64_t kLast = std::numeric_limits<std::int64_t>::max();
    c.expires = *maxAge <= 0 ? now - 1 : (*maxAge > kLast - now ? kLast : now + *maxAge);
  }
  const std::string h = Lower(host);
  if (c.hostOnly) {
    c.domain = h;
  } else if (!(h == c.domain || (h.size() > c.domain.size() &&
                                  h.compare(h.size() - c.domain.size(), c.domain.size(), c.domain) == 0 &&
                                  h[h.size() - c.domain.size() - 1] == '.'))) {
    return;  // a domain the host does not belong to
  }
  if (c.path.empty()) c.path = DefaultPath(target);

  // Removing the same name, domain and path first lets a new cookie replace the old one, and lets
  // an already expired one act only as a deletion.
  std::erase_if(cookies_, [&](const Cookie& o) { return o.name == c.name && o.domain == c.domain && o.path == c.path; });
  if (!c.expires || *c.expires > now) cookies_.push_back(std::move(c));
}

std::string CookieStore::HeaderFor(const std::string& host, const std::string& target, std::int64_t now,
                                   bool secureExchange) {
  std::erase_if(cookies_, [&](const Cookie& c) { return c.expires && *c.expires <= now; });
  std::string out;
  for (const Cookie& c : cookies_) {
    // Secure cookies go only over a secure exchange. The pairs are joined with "; " in stored
    // order, and the result is empty when none match.
    if ((c.secure && !secureExchange) || !DomainMatches(c, host) || !PathMatches(c, target)) continue;
    if (!out.empty()) out += "; ";
    out += c.name + "=" + c.value;
  }
  return out;
}

}  // namespace tv::net
