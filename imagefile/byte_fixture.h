// Test files built byte by byte: integers of either byte order appended to a buffer, written to
// the tests' temporary folder.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "imagefile/test_fixtures.h"

class ByteFixture {
 public:
  ByteFixture& u8(unsigned v) { bytes_.push_back(uint8_t(v)); return *this; }
  ByteFixture& bytes(std::initializer_list<unsigned> values) {
    for (unsigned v : values) u8(v);
    return *this;
  }
  ByteFixture& fill(size_t count, unsigned v) {
    bytes_.insert(bytes_.end(), count, uint8_t(v));
    return *this;
  }
  ByteFixture& append(const std::vector<uint8_t>& more) {
    bytes_.insert(bytes_.end(), more.begin(), more.end());
    return *this;
  }
  // Bytes written as pairs of hexadecimal digits, as a fuzzer's crash report gives them.
  ByteFixture& hex(const std::string& digits) {
    for (size_t i = 0; i + 1 < digits.size(); i += 2)
      u8(unsigned(std::stoul(digits.substr(i, 2), nullptr, 16)));
    return *this;
  }
  ByteFixture& text(const std::string& s) {
    for (char c : s)
      u8(static_cast<unsigned char>(c));
    return *this;
  }
  ByteFixture& le16(unsigned v) { return u8(v).u8(v >> 8); }
  ByteFixture& le32(uint32_t v) { return le16(v & 0xFFFF).le16(v >> 16); }
  ByteFixture& be16(unsigned v) { return u8(v >> 8).u8(v); }
  ByteFixture& be32(uint32_t v) { return be16(v >> 16).be16(v & 0xFFFF); }

  size_t size() const { return bytes_.size(); }
  const std::vector<uint8_t>& data() const { return bytes_; }
  std::vector<uint8_t>& data() { return bytes_; }

  // Writes the bytes to a file of the given name in the tests' temporary folder; returns its path.
  std::string write(const std::string& name) const {
    const std::string path = fixtures::tempPath(name);
    fixtures::writeBytes(path, bytes_);
    return path;
  }

 private:
  std::vector<uint8_t> bytes_;
};
