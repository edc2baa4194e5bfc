// LZW compression of memory blocks.
#include "api/codec_api.h"

#include "codec/compress.h"
#include "common/door.h"

// A local TCompress is made for each call, so nothing of this object outlives the call. The result
// is whatever Compress answers for the given sizes.
MAPAPI int WINAPI mapCompressLZW(const char* source, int length, char* dest, int destSize) MC_DOOR {
  TCompress compress;
  return compress.Compress(source, length, dest, destSize);
} MC_DOOR_FAILS(0)

MAPAPI int WINAPI mapDecompressLZW(const char* source, int length, char* dest,
                                   int destSize) MC_DOOR {
  // A fresh TCompress is used here too, so decompression needs no earlier call to mapCompressLZW
  // in the same process.
  TCompress compress;
  return compress.Decompress(source, length, dest, destSize);
} MC_DOOR_FAILS(0)
