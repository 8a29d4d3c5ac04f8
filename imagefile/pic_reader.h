// Softimage PIC reader: chained channel packets, uncompressed or run-length, 8 bits per channel.
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

#include "bitmaps/pixels/img_buffer.h"
#include "imagefile/img_info.h"
#include "runtime/error_chain.h"

struct PicChannelPacket {
  int bitsPerChannel = 0;
  int encoding = 0;      // 0 uncompressed, 1 pure run-length, 2 mixed run-length
  int channelFlags = 0;  // 0x80 red, 0x40 green, 0x20 blue, 0x10 alpha
};

// Reads and checks the header up to the last channel packet; fills the info's size and channels.
KUtils::ErrorChain readPicHeader(FILE* file, ImgInfo& info, std::vector<PicChannelPacket>& packets);

// Reads one packet's block of one row and ORs its channels into the row values at the given shifts.
// Throws a KUtils::ImgErrorCode when the data end early or a run passes the row's end.
void decodePicPacket(const PicChannelPacket& packet, uint32_t* rowValues, int width, FILE* file,
                     const int* shifts, int channelCount);

// An unsigned big-endian integer of 1 to 4 bytes; throws code 2 at the end of the file.
uint32_t readBigEndian(FILE* file, int byteCount);

KUtils::ErrorChain LoadPicFile(const char* path, ImgBuffer& sink, ImgInfo* info);
KUtils::ErrorChain ReadPicInfo(const char* path, ImgInfo& info);

// LoadPicFile on a stream positioned at the file's first byte; the stream stays open.
KUtils::ErrorChain loadPicStream(FILE* file, ImgBuffer& sink, ImgInfo* info);
