// One rule for malformed UTF-8 wherever text is decoded: each malformed byte is one character and
// decodes to U+FFFD; stepping and counting agree with decoding.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/AppFixture.h"
#include "framework/Form.h"
#include "framework/Utf8.h"

using namespace tv;

TEST(Utf8, MalformedBytesAreOneReplacementCharacterEach) {
  constexpr char32_t R = utf8::kReplacement;
  // Each case gives its bytes and the characters decoding must produce. The tests on count and on
  // stepping back both use the size of that list.
  struct Case {
    const char* what;
    std::string bytes;
    std::vector<char32_t> decoded;
  };
  const std::vector<Case> cases = {
      {"well-formed", "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", {U'a', 0xE9, 0x20AC, 0x1F600}},
      {"stray continuation", "a\x80z", {U'a', R, U'z'}},
      {"truncated at the end", "a\xE2\x82", {U'a', R, R}},
      {"lead without continuation", "\xC3z", {R, U'z'}},
      {"overlong slash", "\xC0\xAF", {R, R}},
      {"overlong three-byte", "\xE0\x80\xAF", {R, R, R}},
      {"surrogate", "\xED\xA0\x80", {R, R, R}},
      {"past U+10FFFF", "\xF4\x90\x80\x80", {R, R, R, R}},
      {"invalid lead", "\xFF\xFE", {R, R}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(utf8::DecodeAll(c.bytes), c.decoded);
    EXPECT_EQ(utf8::Count(c.bytes), static_cast<int>(c.decoded.size()));
    // Stepping back from the end meets as many characters as decoding does.
    int back = 0;
    // The loop steps back from the end one character at a time. For "a\x80z" it starts at 3 and
    // goes to 2, 1 and then 0, counting 3, which matches the three decoded characters.
    for (std::size_t i = c.bytes.size(); i > 0; i = utf8::Prev(c.bytes, i)) ++back;
    EXPECT_EQ(back, static_cast<int>(c.decoded.size()));
  }
  // Encoding a surrogate or a value above U+10FFFF gives an empty string, not a replacement
  // character.
  EXPECT_EQ(utf8::Encode(0xD800), "");
  EXPECT_EQ(utf8::Encode(0x110000), "");
}

class Utf8InputTest : public tv::testing::AppFixture {};

TEST_F(Utf8InputTest, TypedTextReachesTheFormAsTheDecoderReadsIt) {
  auto* form = app->CreateForm<TForm>();
  form->Show();
  std::vector<char32_t> typed;
  // KeyPreview lets the form's own OnKeyPress see the characters, with no focused child in
  // between.
  form->SetKeyPreview(true);
  form->OnKeyPress = [&](TObject*, char32_t& key) { typed.push_back(key); };
  // The text mixes a multi-byte character, a stray byte and an ASCII letter, so the input path
  // meets the same malformed case that DecodeAll handles.
  const std::string text = "\xD0\xAF\x80z";
  fake->Char(form->Handle(), text);
  app->ProcessMessages();
  // The input path must agree with DecodeAll and also with the literal expected list, so a shared
  // change in both cannot pass unnoticed.
  EXPECT_EQ(typed, utf8::DecodeAll(text));
  EXPECT_EQ(typed, (std::vector<char32_t>{0x42F, utf8::kReplacement, U'z'}));
}
