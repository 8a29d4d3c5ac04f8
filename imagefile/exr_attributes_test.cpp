/*
 * Tests WriteEXRExtraAttributes by parsing each text into a fresh Imf::Header. It checks the
 * OpenEXR type chosen for a value, the values stored, the error code and message with its byte
 * position, that attributes before an error are kept, and that numbers read the same under a
 * comma-decimal locale. chainText and typeOf turn results into strings so that failures print
 * readably.
 */
#include "imagefile/exr_attributes.h"

#include <ImfBoxAttribute.h>
#include <ImfFloatAttribute.h>
#include <ImfIntAttribute.h>
#include <ImfMatrixAttribute.h>
#include <ImfStringAttribute.h>
#include <ImfVecAttribute.h>
#include <gtest/gtest.h>

#include <clocale>
#include <string>

namespace {

// The expected messages below fit well within the 512-byte buffer.
std::string chainText(const KUtils::ErrorChain& chain) {
  char text[512];
  chain.toText(text, sizeof text);
  return text;
}

// The type name OpenEXR gives the attribute, or "" when the header has none of that name.
std::string typeOf(const Imf::Header& header, const char* name) {
  // The name is looked up with find first, so operator[] is only used on a name the header has.
  const Imf::Attribute* attribute = header.find(name) == header.end() ? nullptr : &header[name];
  return attribute ? attribute->typeName() : "";
}

// Every case gets its own header, so a name reused with another type cannot collide. A one-number
// tuple "(4)" gives an int, four numbers give a box rather than a vector, and trailing spaces
// after ")" keep a tuple while trailing text makes a string.
TEST(ExrAttributes, ValueKinds) {
  struct Case {
    const char* text;
    const char* name;
    const char* type;
  };
  const Case cases[] = {
      {"gain=2", "gain", "int"},
      {"gain=-17", "gain", "int"},
      {"gain=+4", "gain", "int"},
      {"gain=2.5", "gain", "float"},
      {"gain=1e3", "gain", "float"},
      {"gain=.5", "gain", "string"},
      {"gain=12345678901", "gain", "float"},  // too large for an int, still a number
      {"date=2024-01-05", "date", "float"},   // atof reads 2024
      {"sign=+-", "sign", "float"},
      {"sign=-", "sign", "int"},
      {"sign=+", "sign", "int"},
      {"big=1e999", "big", "float"},
      {"pos=(1, 2, 3)", "pos", "v3i"},
      {"pos=(1, 2.5, 3)", "pos", "v3f"},
      {"one=(4)", "one", "int"},
      {"pair=(1,2)", "pair", "v2i"},
      {"pair=(1,2.0)", "pair", "v2f"},
      {"box=(0, 0, 10, 20)", "box", "box2i"},
      {"box=(0, 0, 10, 20.5)", "box", "box2f"},
      {"m=(1,0,0,0,1,0,0,0,1)", "m", "m33f"},
      {"m=(1,0,0,0,0,1,0,0,0,0,1,0,0,0,0,1)", "m", "m44f"},
      {"p=(1,2,3,4,5)", "p", "string"},
      {"p=(1,x)", "p", "string"},
      {"p=(1,2)  ", "p", "v2i"},
      {"p=(1,2) z", "p", "string"},
      {"note='quoted'", "note", "string"},
      {"name=beauty", "name", "string"},
      {"displayWindow=(0, 0, 5, 5)", "displayWindow", "box2i"},
  };
  for (const Case& c : cases) {
    Imf::Header header;
    const KUtils::ErrorChain result = WriteEXRExtraAttributes(header, c.text);
    // On failure this prints the input text and the chain's message.
    EXPECT_FALSE(result.isError()) << c.text << ": " << chainText(result);
    EXPECT_EQ(typeOf(header, c.name), c.type) << c.text;
  }
}

// Spaces around names and values are dropped, an empty item between ";;" is skipped, and single or
// double quotes are stripped.
TEST(ExrAttributes, ValuesAreStoredExactly) {
  Imf::Header header;
  const std::string text = " a = 1 ; ; b = x;c='q';d=\"r\";e=(1, 2, 3, 4);f=2.5;g=(1,2,3,4,5,6,7,8,9)";
  ASSERT_FALSE(WriteEXRExtraAttributes(header, text.c_str()).isError());
  EXPECT_EQ(header.typedAttribute<Imf::IntAttribute>("a").value(), 1);
  EXPECT_EQ(header.typedAttribute<Imf::StringAttribute>("b").value(), "x");
  EXPECT_EQ(header.typedAttribute<Imf::StringAttribute>("c").value(), "q");
  EXPECT_EQ(header.typedAttribute<Imf::StringAttribute>("d").value(), "r");
  // Of the four numbers, the first pair is the box's min corner and the second pair its max
  // corner.
  EXPECT_EQ(header.typedAttribute<Imf::Box2iAttribute>("e").value(), Imath::Box2i(Imath::V2i(1, 2), Imath::V2i(3, 4)));
  EXPECT_EQ(header.typedAttribute<Imf::FloatAttribute>("f").value(), 2.5f);
  EXPECT_EQ(header.typedAttribute<Imf::M33fAttribute>("g").value(), Imath::M33f(1, 2, 3, 4, 5, 6, 7, 8, 9));
  // The text is only read: a second parse of the same text adds the same attributes.
  Imf::Header again;
  ASSERT_FALSE(WriteEXRExtraAttributes(again, text.c_str()).isError());
  EXPECT_EQ(again.typedAttribute<Imf::IntAttribute>("a").value(), 1);
}

// A position is the byte offset where the fault is found. For "a=  ;b=1" that is the ';' at 4. For
// a reserved name it is the name's first byte: 4 in "x=1;dataWindow", 1 in " tiles". name=7 (an
// int), type=(1, 2) and chunkCount=2.5 are refused only because of their types.
TEST(ExrAttributes, ErrorsGiveTheirCodeTextAndPosition) {
  struct Case {
    const char* text;
    int code;
    const char* message;
  };
  const Case cases[] = {
      {"=5", -1, "attribute name expected at position 0"},
      {"a=1; =5", -1, "attribute name expected at position 5"},
      {"a=", -2, "attribute value expected at position 2"},
      {"a=  ;b=1", -2, "attribute value expected at position 4"},
      {"a", -3, "Unexpected end of stream at position 1"},
      {"note='a;b'", -3, "Unexpected end of stream at position 10"},
      {"a;b=1", -4, "Unexpected token ';' at position 1"},
      {"a=b=c", -4, "Unexpected token '=' at position 3"},
      {"x=1;dataWindow=(0,0,5,5)", -5, "attribute name 'dataWindow' is reserved at position 4"},
      {" tiles = 1", -5, "attribute name 'tiles' is reserved at position 1"},
      {"a=1; name=7", -5, "attribute name 'name' is reserved at position 5"},
      {"type=(1, 2)", -5, "attribute name 'type' is reserved at position 0"},
      {"chunkCount=2.5", -5, "attribute name 'chunkCount' is reserved at position 0"},
  };
  for (const Case& c : cases) {
    Imf::Header header;
    const KUtils::ErrorChain result = WriteEXRExtraAttributes(header, c.text);
    EXPECT_EQ(result.code(), c.code) << c.text;
    EXPECT_EQ(chainText(result), std::string("[<unnamed>::WriteEXRExtraAttributes] ") + c.message) << c.text;
  }
}

// A ';' inside quotes still ends an item, so note gets "'a" with its unmatched quote kept. Then
// "b'" runs to the end of the text, giving code -3.
TEST(ExrAttributes, AttributesBeforeAnErrorStay) {
  Imf::Header header;
  EXPECT_EQ(WriteEXRExtraAttributes(header, "note='a;b'").code(), -3);
  EXPECT_EQ(header.typedAttribute<Imf::StringAttribute>("note").value(), "'a");
}

// Numbers read the same under a locale whose decimal mark is a comma.
TEST(ExrAttributes, NumbersIgnoreTheProcessLocale) {
  // The first of these names that setlocale accepts switches LC_NUMERIC to a comma decimal mark.
  const char* locales[] = {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8"};
  const char* chosen = nullptr;
  for (const char* name : locales)
    if (std::setlocale(LC_NUMERIC, name)) {
      chosen = name;
      break;
    }
  if (!chosen)
    GTEST_SKIP() << "no locale with a decimal comma is installed";
  Imf::Header header;
  // "1.2.3" stops at the second point and gives 1.2. The "1e" in the tuple, an exponent with no
  // digits, gives 1.0.
  const bool failed = WriteEXRExtraAttributes(header, "f=2.5; g=1.2.3; t=(0.5, 1e)").isError();
  // Restored before the ASSERT, because a failing assertion returns from the test and would leave
  // the comma locale for later tests.
  std::setlocale(LC_NUMERIC, "C");
  ASSERT_FALSE(failed);
  EXPECT_EQ(header.typedAttribute<Imf::FloatAttribute>("f").value(), 2.5f);
  EXPECT_EQ(header.typedAttribute<Imf::FloatAttribute>("g").value(), 1.2f);
  EXPECT_EQ(header.typedAttribute<Imf::V2fAttribute>("t").value(), Imath::V2f(0.5f, 1.0f));
}

}  // namespace
