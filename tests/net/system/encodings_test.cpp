/*
 * Checks the text encodings in both directions, along with their size estimates, preambles, range
 * checks and error messages. Most tests fetch an encoding with EncodingOfKind, which hands out one
 * shared instance per kind, so comparing pointers is enough to tell which encoding was chosen.
 * Other code pages are built directly as TNetMBCSEncoding objects. Unconvertible data is replaced
 * and does not raise an error, while bad indexes, counts and code pages throw; MessageOf turns
 * such an exception into a string that tables can compare.
 */
#include "net/system/encodings.h"
#include "net/system/exceptions.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

// Takes ints so that hex values and character literals can be mixed in one list; each is cut to a
// byte.
TNetBytes B(std::initializer_list<int> v) {
  TNetBytes out;
  for (int x : v) out.push_back(static_cast<std::uint8_t>(x));
  return out;
}

std::string MessageOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const ENetException& e) {
    return "ENet:" + e.Message();
  } catch (const Exception& e) {
    return e.Message();
  }
  return "<none>";
}

}  // namespace

// Each encoding: a text, the bytes it encodes to, and the text the bytes decode back to.
TEST(Encodings, TextsAndBytesPerEncoding) {
  struct Case {
    const char* name;
    std::uint8_t kind;
    std::u16string text;
    TNetBytes bytes;
    // Kept apart from text because a replaced character does not come back: the euro sign in ASCII
    // is encoded as 63 and decodes to "?".
    std::u16string decoded;
  };
  const Case cases[] = {
      {"ascii", EncodingASCII, u"Ab1", B({0x41, 0x62, 0x31}), u"Ab1"},
      {"ascii replaces", EncodingASCII, u"\u00E4\u20AC", B({63, 63}), u"??"},
      {"8bit", Encoding8Bit, u"\u00E4\u00FF", B({0xE4, 0xFF}), u"\u00E4\u00FF"},
      {"8bit replaces", Encoding8Bit, u"\u20AC", B({63}), u"?"},
      {"utf8", EncodingUTF8, u"a\u00E4\u20AC\U0001F600", B({0x61, 0xC3, 0xA4, 0xE2, 0x82, 0xAC, 0xF0, 0x9F, 0x98, 0x80}),
       u"a\u00E4\u20AC\U0001F600"},
      {"utf8 lone surrogate", EncodingUTF8, u"\xD800x", B({0xEF, 0xBF, 0xBD, 0x78}), u"\uFFFDx"},
      {"utf16le", EncodingUTF16LE, u"A\u20AC", B({0x41, 0x00, 0xAC, 0x20}), u"A\u20AC"},
      {"utf16be", EncodingUTF16BE, u"A\u20AC", B({0x00, 0x41, 0x20, 0xAC}), u"A\u20AC"},
      {"utf7", EncodingUTF7, u"A\u00E4", B({'A', '+', 'A', 'O', 'Q', '-'}), u"A\u00E4"},
      {"ansi 1252", EncodingOSDefault, u"\u00E4\u20AC\u0081", B({0xE4, 0x80, 0x81}), u"\u00E4\u20AC\u0081"},
      {"ansi replaces", EncodingOSDefault, u"\u4E2D", B({63}), u"?"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    INetTextEncoding enc = EncodingOfKind(c.kind);
    EXPECT_EQ(enc->EncodeChars(c.text), c.bytes);
    // The count must match what EncodeChars produces, or a buffer sized by it would not fit.
    EXPECT_EQ(enc->ByteCountOf(c.text), static_cast<int>(c.bytes.size()));
    EXPECT_EQ(enc->DecodeToText(c.bytes), c.decoded);
  }
}

TEST(Encodings, InvalidInputIsReplacedNeverFails) {
  struct Case {
    const char* name;
    std::uint8_t kind;
    TNetBytes bytes;
    std::u16string text;
  };
  // The number of replacements depends on how far a sequence was valid. E2 82 is a proper
  // beginning, so the cut-off sequence gives one U+FFFD. C0 can never start a sequence and A0 may
  // not follow ED, so in those rows each byte is replaced separately. A single byte left over in
  // UTF-16 disappears without a replacement.
  const Case cases[] = {
      {"ascii high byte", EncodingASCII, B({0x41, 0xE4}), u"A\uFFFD"},
      {"utf8 stray continuation", EncodingUTF8, B({0x80, 0x41}), u"\uFFFDA"},
      {"utf8 truncated sequence", EncodingUTF8, B({0xE2, 0x82, 0x41}), u"\uFFFDA"},
      {"utf8 truncated at end", EncodingUTF8, B({0x41, 0xE2, 0x82}), u"A\uFFFD"},
      {"utf8 overlong", EncodingUTF8, B({0xC0, 0xAF}), u"\uFFFD\uFFFD"},
      {"utf8 encoded surrogate", EncodingUTF8, B({0xED, 0xA0, 0x80}), u"\uFFFD\uFFFD\uFFFD"},
      {"utf16 odd byte dropped", EncodingUTF16LE, B({0x41, 0x00, 0x42}), u"A"},
      {"utf16be odd byte dropped", EncodingUTF16BE, B({0x00, 0x41, 0x00}), u"A"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(EncodingOfKind(c.kind)->DecodeToText(c.bytes), c.text);
  }
}

TEST(Encodings, SharedInstancesPerKind) {
  EXPECT_EQ(EncodingOfKind(EncodingDefault), EncodingOfKind(EncodingASCII));
  // A kind that is not known, such as 99, falls back to the system default encoding.
  EXPECT_EQ(EncodingOfKind(EncodingOSDefault), EncodingOfKind(99));
  // The bit 0x80 has no influence on which encoding is chosen.
  EXPECT_EQ(EncodingOfKind(EncodingUTF8), EncodingOfKind(EncodingUTF8 | 0x80));
  EXPECT_NE(EncodingOfKind(EncodingUTF8), EncodingOfKind(EncodingUTF7));

  // The shared instances are handed out as const, so the cast has to keep the const.
  auto ansi = std::dynamic_pointer_cast<const TNetMBCSEncoding>(EncodingOfKind(EncodingOSDefault));
  ASSERT_TRUE(ansi);
  EXPECT_EQ(ansi->CodePageNumber(), 1252);
  EXPECT_TRUE(ansi->IsSingleByteEncoding());

  INetTextEncoding e;
  DefaultEncodingIfNil(e, EncodingUTF8);
  EXPECT_EQ(e, EncodingOfKind(EncodingUTF8));
  // The variable is already set, so this second call must leave UTF-8 in place.
  DefaultEncodingIfNil(e, EncodingASCII);
  EXPECT_EQ(e, EncodingOfKind(EncodingUTF8));
  // With both candidates null the kind decides; in the next line the second candidate is used
  // because the first is null.
  EXPECT_EQ(ChooseEncoding(nullptr, nullptr, Encoding8Bit), EncodingOfKind(Encoding8Bit));
  EXPECT_EQ(ChooseEncoding(nullptr, e), e);
}

TEST(Encodings, RacingFirstUseGivesOneInstance) {
  // ctest runs every test in a process of its own, so this is the kind's first use there.
  std::vector<INetTextEncoding> seen(8);
  std::vector<std::thread> threads;
  // i is captured by value, so each thread writes only its own element. The vector already has its
  // final size, so no lock is needed.
  for (int i = 0; i < 8; ++i) threads.emplace_back([&seen, i] { seen[i] = EncodingOfKind(EncodingUTF16LE); });
  // The results may only be read once the writing threads have finished.
  for (auto& t : threads) t.join();
  for (const auto& s : seen) EXPECT_EQ(s, seen[0]);
}

TEST(Encodings, PreamblesAndSizes) {
  EXPECT_EQ(EncodingOfKind(EncodingUTF8)->PreambleBytes(), B({0xEF, 0xBB, 0xBF}));
  EXPECT_TRUE(EncodingOfKind(EncodingUTF7)->PreambleBytes().empty());
  EXPECT_TRUE(EncodingOfKind(EncodingASCII)->PreambleBytes().empty());
  EXPECT_TRUE(EncodingOfKind(Encoding8Bit)->PreambleBytes().empty());
  EXPECT_EQ(EncodingOfKind(EncodingUTF16LE)->PreambleBytes(), B({0xFF, 0xFE}));
  EXPECT_EQ(EncodingOfKind(EncodingUTF16BE)->PreambleBytes(), B({0xFE, 0xFF}));
  // 1201 is the code page of big-endian UTF-16 and 12000 that of little-endian UTF-32, whose
  // preamble has four bytes.
  EXPECT_EQ(TNetMBCSEncoding(1201).PreambleBytes(), B({0xFE, 0xFF}));
  EXPECT_EQ(TNetMBCSEncoding(12000).PreambleBytes(), B({0xFF, 0xFE, 0x00, 0x00}));

  // These are upper bounds for sizing buffers, not exact sizes. For UTF-8, 33 equals (10 + 1) * 3,
  // leaving room for one character more than given; for UTF-7, 32 equals 10 * 3 + 2. Five UTF-16
  // bytes give 4: two pairs, the odd byte, and one extra.
  EXPECT_EQ(EncodingOfKind(EncodingUTF8)->MaxByteCountOf(10), 33);
  EXPECT_EQ(EncodingOfKind(EncodingUTF8)->MaxCharCountOf(10), 11);
  EXPECT_EQ(EncodingOfKind(EncodingUTF7)->MaxByteCountOf(10), 32);
  EXPECT_EQ(EncodingOfKind(EncodingUTF16LE)->MaxCharCountOf(5), 4);
  // The exact count, in contrast, ignores the odd third byte.
  EXPECT_EQ(EncodingOfKind(EncodingUTF16LE)->CharCountOf(B({1, 2, 3})), 1);
  EXPECT_EQ(EncodingOfKind(EncodingOSDefault)->MaxByteCountOf(4), 5);
  EXPECT_FALSE(EncodingOfKind(EncodingUTF8)->IsSingleByteEncoding());
}

TEST(Encodings, CodePagesThroughTheSystemConverters) {
  TNetMBCSEncoding oem(850);
  EXPECT_EQ(oem.CodePageNumber(), 850);
  // The same letter is E4 in code page 1252, so 84 shows that the requested page is in use.
  EXPECT_EQ(oem.EncodeChars(u"\u00E4"), B({0x84}));
  EXPECT_EQ(oem.DecodeToText(B({0x84})), u"\u00E4");

  TNetMBCSEncoding sjis(932);
  EXPECT_FALSE(sjis.IsSingleByteEncoding());
  EXPECT_EQ(sjis.LargestCharSize(), 2);
  EXPECT_EQ(sjis.EncodeChars(u"\u3042"), B({0x82, 0xA0}));
  // 82 A0 is consumed as a pair, while the following 41 stands alone, so three bytes become two
  // characters.
  EXPECT_EQ(sjis.DecodeToText(B({0x82, 0xA0, 0x41})), u"\u3042A");

  // The constructor itself rejects the number, so no object with an unusable code page comes into
  // being.
  EXPECT_EQ(MessageOf([] { TNetMBCSEncoding bad(4711); }), "ENet:Invalid codepage (4711)");
}

TEST(Encodings, ConvertByteEncoding) {
  TNetBytes bytes = B({0xC3, 0xA4});
  // The array is converted in place by way of the text: C3 A4 decodes to U+00E4, which code page
  // 1252 stores as E4.
  ConvertByteEncoding(bytes, EncodingOfKind(EncodingUTF8), EncodingOfKind(EncodingOSDefault));
  EXPECT_EQ(bytes, B({0xE4}));

  // The same instance twice leaves even bytes the encoding cannot represent untouched.
  TNetBytes raw = B({0xE4, 0xFF});
  // A real round trip through ASCII would lose both bytes, since neither E4 nor FF is an ASCII
  // code.
  ConvertByteEncoding(raw, EncodingOfKind(EncodingASCII), EncodingOfKind(EncodingASCII));
  EXPECT_EQ(raw, B({0xE4, 0xFF}));
}

TEST(Encodings, RangeChecksOfTheInterface) {
  INetTextEncoding a = EncodingOfKind(EncodingASCII);
  const TNetWideChars empty;
  const TNetWideChars abc{u'a', u'b', u'c'};
  const TNetBytes bytes = B({'x', 'y', 'z'});
  struct Case {
    const char* name;
    std::function<void()> call;
    std::string message;
  };
  // Character and byte arrays are indexed from 0, texts from 1. So index 0 is an error for the
  // text "ab", and count 2 from index 2 is too much because only one character remains. A start
  // index must lie inside the array even if nothing is to be read, as with byte index 3 in three
  // bytes. On the output side the converted length has to fit behind the index: three characters
  // written from index 1 would need four elements.
  const Case cases[] = {
      {"chars index inside even for count 0", [&] { a->ByteCountOf(empty, 0, 0); }, "Character index out of bounds (0)"},
      {"chars negative index", [&] { a->EncodeChars(abc, -1, 1); }, "Character index out of bounds (-1)"},
      {"chars count too big", [&] { a->ByteCountOf(abc, 1, 3); }, "Invalid count (3)"},
      {"text index from 1", [&] { a->EncodeChars(std::u16string(u"ab"), 0, 1); }, "Character index out of bounds (0)"},
      {"text count too big", [&] { a->ByteCountOf(std::u16string(u"ab"), 2, 2); }, "Invalid count (2)"},
      {"bytes index", [&] { a->CharCountOf(bytes, 3, 0); }, "Invalid destination index (3)"},
      {"bytes count", [&] { a->DecodeToText(bytes, 1, 3); }, "Invalid destination array"},
      {"encode into no array", [&] {
         TNetBytes none;
         a->EncodeChars(u"ab", 2, none, 0);
       }, "Invalid destination array"},
      {"encode past the end", [&] {
         TNetBytes two(2);
         a->EncodeChars(u"abc", 3, two, 0);
       }, "Invalid destination array"},
      {"encode negative count", [&] {
         TNetBytes two(2);
         a->EncodeChars(u"abc", -1, two, 0);
       }, "Invalid count (-1)"},
      {"decode nil source", [&] {
         TNetWideChars out(3);
         a->DecodeBytes(static_cast<const std::uint8_t*>(nullptr), 2, out, 0);
       }, "Invalid source array"},
      {"decode index beyond", [&] {
         TNetWideChars out(3);
         a->DecodeBytes(bytes.data(), 3, out, 4);
       }, "Invalid destination index (4)"},
      {"decode no room", [&] {
         TNetWideChars out(3);
         a->DecodeBytes(bytes.data(), 3, out, 1);
       }, "Invalid destination array"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(MessageOf(c.call), c.message);  // the general class, not ENetException
  }
  // An empty text accepts its start index 1 with count 0, whereas index 0 with count 0 on an empty
  // array is refused above.
  EXPECT_EQ(a->ByteCountOf(std::u16string(), 1, 0), 0);
  EXPECT_EQ(a->ByteCountOf(TNetWideChars()), 0);
  EXPECT_TRUE(a->DecodeBytes(TNetBytes()).empty());
}

TEST(Encodings, RangedFormsWriteInPlace) {
  INetTextEncoding u8 = EncodingOfKind(EncodingUTF8);
  TNetBytes out(6, 0);
  // Starts at the second character and takes two, which encode to the three bytes C3 A4 79. They
  // land at index 1, and the bytes around them stay 0.
  EXPECT_EQ(u8->EncodeChars(std::u16string(u"x\u00E4y"), 2, 2, out, 1), 3);
  EXPECT_EQ(out, B({0, 0xC3, 0xA4, 'y', 0, 0}));

  TNetWideChars chars(4, u'-');
  // The two source bytes from index 1 form one character, stored at index 2; the result is the
  // number of characters, not of bytes.
  EXPECT_EQ(u8->DecodeBytes(B({'a', 0xC3, 0xA4}), 1, 2, chars, 2), 1);
  EXPECT_EQ(chars, (TNetWideChars{u'-', u'-', u'\u00E4', u'-'}));

  EXPECT_EQ(u8->DecodeToText(B({'a', 'b', 'c'}), 1, 2), u"bc");
  EXPECT_EQ(u8->EncodeChars(TNetWideChars{u'a', u'b', u'c'}, 1, 1), B({'b'}));
}
