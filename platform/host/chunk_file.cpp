// Reading and writing the chunked scene file.
#include "host/chunk_file.h"

#include <cstring>
#include <fstream>
#include <iterator>

namespace {

constexpr char kMagic[8] = {'K', 'E', 'L', 'O', 'S', 'C', 'N', '1'};
// The file header is 12 bytes: the magic, then a 4-byte little-endian count of all bytes after it.
constexpr size_t kFileHeaderBytes = sizeof kMagic + 4;  // magic, length of the chunks after it
// A chunk's length counts its body only: its own data plus any sub-chunks, without these 6 bytes.
constexpr size_t kHeaderBytes = 6;                        // a chunk's id and length

// Writes the low byte first into room the caller has already made, so 0x1234 in 2 bytes becomes
// 0x34, 0x12.
void putLittleEndian(std::vector<std::uint8_t>& out, size_t at, std::uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out[at + static_cast<size_t>(i)] = static_cast<std::uint8_t>(value >> (8 * i));
}

std::uint32_t getLittleEndian(const std::uint8_t* in, int bytes) {
  std::uint32_t value = 0;
  // Builds the value from the last byte back, so bytes 0x34, 0x12 give 0x1234.
  for (int i = bytes - 1; i >= 0; --i) value = (value << 8) | in[i];
  return value;
}

}  // namespace

// The 4 length bytes after the magic stay zero until Bytes fills them in.
ChunkFileWriter::ChunkFileWriter() : bytes(std::begin(kMagic), std::end(kMagic)) { bytes.resize(kFileHeaderBytes); }

void ChunkFileWriter::BeginChunk(USHORT id) {
  // openChunks holds the header offset of each unfinished chunk, innermost last. The header's
  // length stays zero until EndChunk.
  openChunks.push_back(bytes.size());
  bytes.resize(bytes.size() + kHeaderBytes);
  putLittleEndian(bytes, openChunks.back(), id, 2);
}

void ChunkFileWriter::EndChunk() {
  // An unmatched EndChunk is remembered, and Finish then refuses to write.
  if (openChunks.empty()) {
    failed = true;
    return;
  }
  const size_t header = openChunks.back();
  openChunks.pop_back();
  // Counts everything written since the header, nested chunks included. For example, 4 data bytes
  // plus a sub-chunk holding "hello" (6 + 6 bytes) gives 16.
  const std::uint64_t length = bytes.size() - header - kHeaderBytes;
  if (length > 0xffffffffu) failed = true;
  putLittleEndian(bytes, header + 2, length, 4);
}

IOResult ChunkFileWriter::Write(const void* buffer, ULONG count, ULONG* written) {
  if (written) *written = 0;
  // Data may only go inside a chunk.
  if (openChunks.empty() || (count > 0 && buffer == nullptr)) return IO_ERROR;
  const auto* in = static_cast<const std::uint8_t*>(buffer);
  bytes.insert(bytes.end(), in, in + count);
  if (written) *written = count;
  return IO_OK;
}

IOResult ChunkFileWriter::WriteCString(const char* text) {
  const char* s = text ? text : "";
  ULONG written = 0;
  // The terminating NUL is written too, and a null text is written as a lone NUL.
  return Write(s, static_cast<ULONG>(std::strlen(s) + 1), &written);
}

// Works on a copy, so it may be called at any time. With chunks still open the result is
// unbalanced, which Finish refuses.
std::vector<std::uint8_t> ChunkFileWriter::Bytes() const {
  std::vector<std::uint8_t> file = bytes;
  putLittleEndian(file, sizeof kMagic, file.size() - kFileHeaderBytes, 4);
  return file;
}

IOResult ChunkFileWriter::Finish(const std::string& path) {
  if (failed || !openChunks.empty() || bytes.size() - kFileHeaderBytes > 0xffffffffu) return IO_ERROR;
  const std::vector<std::uint8_t> file = Bytes();
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
  out.close();
  // Checks the stream after close, so failures in opening, writing or closing all give IO_ERROR.
  return out ? IO_OK : IO_ERROR;
}

ChunkFileReader::ChunkFileReader(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // A file that can't be opened or read leaves the reader closed, and every call then answers
  // IO_ERROR.
  if (!in) return;
  data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  if (in.bad()) return;
  Start();
}

ChunkFileReader::ChunkFileReader(std::vector<std::uint8_t> bytes) : data(std::move(bytes)) { Start(); }

// The recorded length tells a file cut at a chunk boundary from a whole one.
void ChunkFileReader::Start() {
  if (data.size() < kFileHeaderBytes || std::memcmp(data.data(), kMagic, sizeof kMagic) != 0) return;
  if (getLittleEndian(data.data() + sizeof kMagic, 4) != data.size() - kFileHeaderBytes) return;
  // The root frame, id 0, spans every byte after the file header. Its fields are id, start, end
  // and cursor.
  frames.push_back({0, kFileHeaderBytes, data.size(), kFileHeaderBytes});
  open = true;
}

IOResult ChunkFileReader::OpenChunk() {
  if (!open) return IO_ERROR;
  Frame& level = frames.back();
  // IO_END means this level's cursor has reached its end, so there are no more chunks here.
  if (level.cursor == level.end) return IO_END;
  // Fewer than 6 bytes left is a cut header. frames includes the root, so at most kMaxDepth chunks
  // are open at once.
  if (level.end - level.cursor < kHeaderBytes || frames.size() > static_cast<size_t>(kMaxDepth)) return IO_ERROR;
  const std::uint8_t* header = data.data() + level.cursor;
  const USHORT id = static_cast<USHORT>(getLittleEndian(header, 2));
  const size_t length = getLittleEndian(header + 2, 4);
  const size_t start = level.cursor + kHeaderBytes;
  // The chunk must fit inside its parent. The test subtracts rather than adding start + length, so
  // it cannot overflow.
  if (length > level.end - start) return IO_ERROR;
  frames.push_back({id, start, start + length, start});
  return IO_OK;
}

// Answers 0 while no chunk is open.
USHORT ChunkFileReader::CurChunkID() { return frames.size() > 1 ? frames.back().id : 0; }

ULONG ChunkFileReader::CurChunkLength() {
  return frames.size() > 1 ? static_cast<ULONG>(frames.back().end - frames.back().start) : 0;
}

IOResult ChunkFileReader::CloseChunk() {
  if (!open || frames.size() < 2) return IO_ERROR;
  const size_t end = frames.back().end;
  frames.pop_back();
  // The parent's cursor jumps past the whole chunk, skipping any unread data and sub-chunks.
  frames.back().cursor = end;
  return IO_OK;
}

IOResult ChunkFileReader::Read(void* buffer, ULONG count, ULONG* read) {
  if (read) *read = 0;
  if (!open || frames.size() < 2 || (count > 0 && buffer == nullptr)) return IO_ERROR;
  Frame& chunk = frames.back();
  // A read past the chunk's end fails and copies nothing.
  if (count > chunk.end - chunk.cursor) return IO_ERROR;
  std::memcpy(buffer, data.data() + chunk.cursor, count);
  chunk.cursor += count;
  if (read) *read = count;
  return IO_OK;
}

IOResult ChunkFileReader::ReadCStringChunk(char** text) {
  if (!open || frames.size() < 2 || text == nullptr) return IO_ERROR;
  Frame& chunk = frames.back();
  const char* begin = reinterpret_cast<const char*>(data.data() + chunk.cursor);
  const size_t available = chunk.end - chunk.cursor;
  // strnlen stops at the chunk's end if no NUL comes first. The rest of the chunk is then
  // consumed, and *text points into lastString until the next call.
  lastString.assign(begin, strnlen(begin, available));
  chunk.cursor = chunk.end;
  *text = &lastString[0];
  return IO_OK;
}

void ILoad::RunPostLoadCallbacks() {
  std::vector<PostLoadCallback*> callbacks;
  // The member list is emptied before the callbacks run, so callbacks registered while they run
  // wait for the next call.
  callbacks.swap(postLoadCallbacks_);
  for (PostLoadCallback* callback : callbacks)
    callback->proc(this);
}
