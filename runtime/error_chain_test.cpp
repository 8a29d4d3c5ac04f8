/*
 * Checks the code table, how chains are built, formatted and cut to buffers, and that shared
 * records outlive the chains released around them. textOf reads toText's output only up to the
 * terminator it writes.
 */
#include "runtime/error_chain.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace KUtils {
namespace {

std::string textOf(const ErrorChain& chain, std::size_t size = 4096) {
  // Pre-filled with x so that a missing terminator would show in the result.
  std::string buffer(size, 'x');
  chain.toText(buffer.data(), size);
  return buffer.c_str();
}

TEST(ErrorChain, CodeTextsFollowTheTable) {
  const char* const expected[] = {"no error",       "cannot open file",       "error reading file",
                                  "error in file format", "cannot allocate memory", "format is not supported",
                                  "internal error", "error writing file"};
  for (int code = 0; code < 8; ++code)
    EXPECT_STREQ(imgErrorText(code), expected[code]) << code;
  EXPECT_STREQ(imgErrorText(9), "unknown error");
  EXPECT_STREQ(imgErrorText(-1), "unknown error");
}

TEST(ErrorChain, EmptyChainReadsNoError) {
  ErrorChain chain = ErrorChain::make(0);
  EXPECT_FALSE(chain.isError());
  EXPECT_EQ(chain.code(), 0);
  EXPECT_STREQ(chain.codeText(), "no error");
  EXPECT_EQ(textOf(chain), "No error");
}

TEST(ErrorChain, MakeUsesTheCodeText) {
  EXPECT_EQ(textOf(ErrorChain::make(9)), "unknown error");
  ErrorChain chain = ErrorChain::make(3);
  EXPECT_TRUE(chain.isError());
  EXPECT_EQ(chain.code(), 3);
  EXPECT_EQ(textOf(chain), "error in file format");
}

TEST(ErrorChain, ChainReadsFromNewestToOldest) {
  ErrorChain chain = ErrorChain::make(1);
  chain.push("LoadImageFile", 1, "Failed to open file: %s", "no such file");
  EXPECT_EQ(textOf(chain), "[LoadImageFile] Failed to open file: no such file\ncannot open file");
  EXPECT_EQ(chain.codeAt(0), 1);
  EXPECT_EQ(chain.codeAt(1), 1);
  // Index 2 is past the oldest record and -1 is negative: both read as no error.
  EXPECT_EQ(chain.codeAt(2), 0);
  EXPECT_EQ(chain.codeAt(-1), 0);
}

TEST(ErrorChain, MessageIsCutAt511Characters) {
  const std::string longText(600, 'a');
  ErrorChain chain = ErrorChain::makef(nullptr, 2, "%s", longText.c_str());
  // The record's 512-byte text keeps 511 characters plus its terminator.
  EXPECT_EQ(textOf(chain), std::string(511, 'a'));
  EXPECT_EQ(textOf(ErrorChain::create("here", 2, nullptr)), "[here] ");
}

TEST(ErrorChain, PercentInAnArgumentStaysUnchanged) {
  // The argument is copied as text, never reread as a format, so its percent signs survive.
  ErrorChain chain = ErrorChain::makef("f", 3, "%s", "100%s %d %n");
  chain.push("g", 3, "outer");
  EXPECT_EQ(textOf(chain), "[g] outer\n[f] 100%s %d %n");
}

TEST(ErrorChain, TextIsCutToTheBuffer) {
  ErrorChain chain = ErrorChain::makef("LoadImageFile", 3, "a long message");
  EXPECT_EQ(textOf(chain, 1), "");
  // "[" plus the first eight letters of the where fill nine bytes; the tenth holds the terminator.
  EXPECT_EQ(textOf(chain, 10), "[LoadImag");
}

TEST(ErrorChain, CopySurvivesTheOriginal) {
  ErrorChain copy;
  {
    ErrorChain original = ErrorChain::make(2);
    original.push("outer", 5, "wrapped");
    copy = original;
    // Release only drops the original's reference; the copy still holds both records.
    original.release();
    EXPECT_FALSE(original.isError());
  }
  EXPECT_EQ(copy.codeAt(0), 5);
  EXPECT_EQ(copy.codeAt(1), 2);
  EXPECT_EQ(textOf(copy), "[outer] wrapped\nerror reading file");
}

TEST(ErrorChain, CopiesThatGrowApartKeepTheirSharedTail) {
  ErrorChain base = ErrorChain::make(2);
  ErrorChain first = base;
  ErrorChain second(base);
  first.push("a", 3, "first");
  second.push("b", 4, "second");
  // The base record is shared by both grown chains, so releasing base leaves it alive as their
  // common tail.
  base.release();
  EXPECT_EQ(textOf(first), "[a] first\nerror reading file");
  EXPECT_EQ(textOf(second), "[b] second\nerror reading file");
}

TEST(ErrorChain, SelfAssignmentAndMoveKeepOneReference) {
  ErrorChain chain = ErrorChain::make(4);
  ErrorChain& alias = chain;
  // Copy assignment counts the new reference before releasing the old, and move assignment checks
  // for self, so the record keeps one reference.
  chain = alias;
  chain = std::move(alias);
  EXPECT_EQ(chain.code(), 4);
  ErrorChain moved(std::move(chain));
  EXPECT_FALSE(chain.isError());
  EXPECT_EQ(moved.code(), 4);
  ErrorChain target = ErrorChain::make(1);
  target = std::move(moved);
  EXPECT_EQ(target.code(), 4);
}

TEST(ErrorChain, WrapMovesTheSource) {
  ErrorChain source = ErrorChain::make(2);
  ErrorChain result;
  result.wrap(source, "outer", 3, "while reading %s", "x.png");
  EXPECT_FALSE(source.isError());
  EXPECT_EQ(result.codeAt(0), 3);
  EXPECT_EQ(result.codeAt(1), 2);
  EXPECT_EQ(textOf(result), "[outer] while reading x.png\nerror reading file");
}

TEST(ErrorChain, WrapReplacesAChainTheResultHeld) {
  ErrorChain source = ErrorChain::make(2);
  ErrorChain result = ErrorChain::make(7);
  result.wrap(source, nullptr, 3, "outer");
  EXPECT_EQ(result.codeAt(1), 2);
  // Index 2 is empty: the record with code 7 was released when source moved in.
  EXPECT_EQ(result.codeAt(2), 0);
}

TEST(ErrorChain, WrapOntoItselfGrowsTheChain) {
  ErrorChain chain = ErrorChain::make(2);
  chain.wrap(chain, nullptr, 3, "outer");
  EXPECT_EQ(chain.codeAt(0), 3);
  EXPECT_EQ(chain.codeAt(1), 2);
}

TEST(ErrorChain, FromCodeAddsAnEmptyMessage) {
  ErrorChain chain;
  chain.fromCode(6);
  EXPECT_EQ(chain.code(), 6);
  // A record with no where and no message formats to nothing.
  EXPECT_EQ(textOf(chain), "");
}

TEST(ErrorChain, LongChainReleasesWithoutRecursion) {
  ErrorChain chain;
  // 200000 records would go deep in a recursive release; the loop in release walks them instead.
  for (int i = 0; i < 200000; ++i)
    chain.fromCode(2);
  EXPECT_EQ(chain.codeAt(199999), 2);
  chain.release();
  EXPECT_FALSE(chain.isError());
}

}  // namespace
}  // namespace KUtils
