/*
 * Decodes and steps through UTF-8 strings by byte offset. WellFormed checks one character. Decode
 * turns any malformed byte into a one-byte U+FFFD. Next, Prev, Count, Head and DecodeAll all go
 * through Decode, so they agree on where characters start.
 */
#include "framework/Utf8.h"

namespace tv::utf8 {
namespace {

bool IsContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// The length of the well-formed character at pos and its code point; 0 when the byte is malformed.
std::size_t WellFormed(const std::string& s, std::size_t pos, char32_t& cp) {
  const auto lead = static_cast<unsigned char>(s[pos]);
  if (lead < 0x80) {
    cp = lead;
    return 1;
  }
  std::size_t len;
  char32_t min;
  if ((lead & 0xE0) == 0xC0) {
    len = 2;
    min = 0x80;
    cp = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    len = 3;
    min = 0x800;
    cp = lead & 0x0F;
  } else if ((lead & 0xF8) == 0xF0) {
    len = 4;
    min = 0x10000;
    cp = lead & 0x07;
  } else {
    return 0;
  }
  // A sequence cut off by the end of the string is malformed, so only its lead byte is consumed as
  // one replacement character.
  if (pos + len > s.size()) return 0;
  for (std::size_t i = 1; i < len; ++i) {
    const auto c = static_cast<unsigned char>(s[pos + i]);
    if (!IsContinuation(c)) return 0;
    cp = (cp << 6) | (c & 0x3F);
  }
  // Rejects overlong forms by the minimum for each length: C0 80 builds 0, which is below 0x80, so
  // it gives a replacement for C0 alone. Values past U+10FFFF and surrogates are rejected too.
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return len;
}

}  // namespace

char32_t Decode(const std::string& s, std::size_t pos, std::size_t* next) {
  if (pos >= s.size()) {
    if (next) *next = s.size();
    return 0;
  }
  char32_t cp = 0;
  const std::size_t len = WellFormed(s, pos, cp);
  // A malformed byte advances by exactly one, so decoding never stalls, and the following bytes
  // are tried again as starts of characters.
  if (next) *next = pos + (len ? len : 1);
  return len ? cp : kReplacement;
}

std::vector<char32_t> DecodeAll(const std::string& s) {
  std::vector<char32_t> out;
  for (std::size_t i = 0; i < s.size();) out.push_back(Decode(s, i, &i));
  return out;
}

std::size_t Next(const std::string& s, std::size_t pos) {
  if (pos >= s.size()) return s.size();
  std::size_t next = pos;
  Decode(s, pos, &next);
  return next;
}

std::size_t Prev(const std::string& s, std::size_t pos) {
  if (pos == 0) return 0;
  if (pos > s.size()) pos = s.size();
  // Step back to the start of the character that ends at pos.
  std::size_t start = pos - 1;
  // Backs up over at most three continuation bytes, the most that a four-byte character carries.
  for (int i = 0; i < 3 && start > 0 && IsContinuation(static_cast<unsigned char>(s[start])); ++i) --start;
  // The candidate counts only if decoding from it ends exactly at pos. For "a" followed by 0x80,
  // with pos 2, start backs up to 0, but Next(0) is 1, so the stray byte at 1 is returned as its
  // own character.
  if (Next(s, start) == pos) return start;
  return pos - 1;
}

int Count(const std::string& s) {
  int n = 0;
  // Each step uses the same boundaries as Next, so a malformed byte counts as one character.
  for (std::size_t i = 0; i < s.size(); i = Next(s, i)) ++n;
  return n;
}

std::string Head(const std::string& s, int chars) {
  std::size_t i = 0;
  // Stops at the end of the string when `chars` exceeds the count; zero or negative `chars` gives
  // an empty string.
  for (int n = 0; n < chars && i < s.size(); ++n) i = Next(s, i);
  return s.substr(0, i);
}

std::string Encode(char32_t cp) {
  std::string out;
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    if (cp >= 0xD800 && cp <= 0xDFFF) return {};
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp <= 0x10FFFF) {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
  return out;
}

}  // namespace tv::utf8
