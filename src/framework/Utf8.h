#pragma once
// UTF-8 text as the framework handles it. One rule for malformed input everywhere: a byte that does
// not begin a well-formed character (a stray continuation byte, a truncated or overlong sequence, a
// surrogate, a value past U+10FFFF) is one character of its own and decodes to U+FFFD. Stepping
// never splits a well-formed character.
#include <cstddef>
#include <string>
#include <vector>

namespace tv::utf8 {

constexpr char32_t kReplacement = 0xFFFD;

// The code point at byte `pos` (kReplacement for a malformed byte); `next` receives the byte after it.
char32_t Decode(const std::string& s, std::size_t pos, std::size_t* next = nullptr);
// Every code point of s.
std::vector<char32_t> DecodeAll(const std::string& s);
// The start of the character after / before the one at `pos`.
std::size_t Next(const std::string& s, std::size_t pos);
std::size_t Prev(const std::string& s, std::size_t pos);
// Characters in s.
int Count(const std::string& s);
// The first `chars` characters of s.
std::string Head(const std::string& s, int chars);
// The bytes of a code point; empty for a surrogate or a value past U+10FFFF.
std::string Encode(char32_t cp);

}  // namespace tv::utf8
