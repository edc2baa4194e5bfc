// Surfaces: allocation, colour values, the nearest colour of an 8-bit table
// and the span and pixel writers for all sixteen mixes.
#include "platform/gdi/surface.h"

#include "platform/gdi/mix.h"

#include <algorithm>
#include <cstring>

#include "platform/memory.h"

namespace plat::gdi {

// Passes the mapped byte count that AllocPicture reported back to FreePicture, so the bits are
// released the same way they were obtained.
void Surface::FreeBits::operator()(BYTE* p) const { FreePicture(p, mapped); }

bool Surface::Allocate(int w, int h, int bitsPerPixel, bool topDownRows) {
  if (w <= 0 || h <= 0 || (bitsPerPixel != 8 && bitsPerPixel != 24 && bitsPerPixel != 32))
    return false;
  // Rows are padded to a multiple of 4 bytes. For example, w=3 at 24 bits gives (72+31)/32*4 = 12
  // bytes, not 9. The size is computed in 64 bits so that it can be checked before anything is
  // narrowed to int.
  int64_t rowBytes = (((int64_t)w * bitsPerPixel + 31) / 32) * 4;
  int64_t total = rowBytes * h;
  // Both the row size and the total must fit. Anything over 2^31 bytes is refused.
  if (rowBytes > INT32_MAX || total > ((int64_t)1 << 31)) return false;
  SIZE_T mapped = 0;
  BYTE* fresh = static_cast<BYTE*>(AllocPicture((SIZE_T)total, &mapped));
  if (fresh == nullptr) return false;
  // Fields change only after a successful allocation, so a failure leaves the old bits and size in
  // place. Replacing storage frees any previous bits.
  storage = std::unique_ptr<BYTE, FreeBits>(fresh, FreeBits{mapped});
  width = w;
  height = h;
  bpp = bitsPerPixel;
  stride = (int)rowBytes;
  topDown = topDownRows;
  bits = storage.get();
  return true;
}

uint32_t Surface::Value(COLORREF color) const {
  color &= 0xFFFFFF;
  if (bpp != 8) return ToRgbValue(color);
  // Keeps the top 10 bits of the 32-bit product, giving a slot in 0..1023 to match the cache
  // arrays. Colours that share a slot overwrite each other.
  uint32_t slot = (color * 2654435761u) >> 22;
  // Keys hold color + 1 so the zero-filled cache reads as empty even for black (color 0).
  if (cacheKey[slot] == color + 1) return cacheIndex[slot];
  int r = GetRValue(color), g = GetGValue(color), b = GetBValue(color);
  int best = 0;
  int64_t bestDist = INT64_MAX;
  // A table whose size was never set is searched over all 256 entries.
  int n = tableSize > 0 ? tableSize : 256;
  for (int i = 0; i < n; ++i) {
    const RGBQUAD& q = table[i];
    int dr = q.rgbRed - r, dg = q.rgbGreen - g, db = q.rgbBlue - b;
    int64_t d = (int64_t)dr * dr + (int64_t)dg * dg + (int64_t)db * db;
    if (d < bestDist) {  // first exact match wins, else lowest nearest
      bestDist = d;
      best = i;
      if (d == 0) break;
    }
  }
  cacheKey[slot] = color + 1;
  cacheIndex[slot] = (uint8_t)best;
  return (uint32_t)best;
}

COLORREF Surface::ColorOfValue(uint32_t value) const {
  // For 24- and 32-bit surfaces the value is 0x00RRGGBB, which is swapped back into COLORREF byte
  // order.
  if (bpp != 8) return FromRgbValue(value & 0xFFFFFF);
  const RGBQUAD& q = table[value & 0xFF];
  return RGB(q.rgbRed, q.rgbGreen, q.rgbBlue);
}

// There is no bounds check, so x must be in [0, width) and y in [0, height).
uint32_t Surface::Get(int x, int y) const {
  const BYTE* p = Row(y) + (ptrdiff_t)x * BytesPerPixel();
  switch (bpp) {
    case 8:
      return p[0];
    case 24:
      return (uint32_t)p[0] | ((uint32_t)p[1] << 8) | ((uint32_t)p[2] << 16);
    default: {
      uint32_t v;
      memcpy(&v, p, 4);
      // The top byte of a 32-bit pixel is ignored, so values compare as 24-bit colours.
      return v & 0xFFFFFF;
    }
  }
}

void Surface::Put(int x, int y, uint32_t value) {
  BYTE* p = Row(y) + (ptrdiff_t)x * BytesPerPixel();
  switch (bpp) {
    case 8:
      p[0] = (BYTE)value;
      break;
    case 24:
      p[0] = (BYTE)value;
      p[1] = (BYTE)(value >> 8);
      p[2] = (BYTE)(value >> 16);
      break;
    default:
      // The top byte is stored as zero, which matches what Get returns.
      value &= 0xFFFFFF;
      memcpy(p, &value, 4);
  }
}

namespace {

template <int R>
void Span8(BYTE* row, int x0, int x1, uint32_t v) {
  // R is a template constant, so this branch is decided at compile time. A copy into 8 bits is a
  // memset of the value's low byte.
  if (R == R2_COPYPEN) {
    memset(row + x0, (int)(v & 0xFF), (size_t)(x1 - x0));
    return;
  }
  for (int x = x0; x < x1; ++x) row[x] = (BYTE)MixOf<R>(v, row[x]);
}

template <int R>
void Span24(BYTE* row, int x0, int x1, uint32_t v) {
  BYTE* p = row + (ptrdiff_t)x0 * 3;
  for (int x = x0; x < x1; ++x, p += 3) {
    uint32_t d = (uint32_t)p[0] | ((uint32_t)p[1] << 8) | ((uint32_t)p[2] << 16);
    uint32_t m = MixOf<R>(v, d);
    p[0] = (BYTE)m;
    p[1] = (BYTE)(m >> 8);
    p[2] = (BYTE)(m >> 16);
  }
}

template <int R>
void Span32(BYTE* row, int x0, int x1, uint32_t v) {
  uint32_t* p = reinterpret_cast<uint32_t*>(row) + x0;
  int n = x1 - x0;
  if (R == R2_COPYPEN) {
    std::fill_n(p, n, v);
    return;
  }
  // The mixed result is masked so the unused top byte stays zero.
  for (int i = 0; i < n; ++i) p[i] = MixOf<R>(v, p[i]) & 0xFFFFFF;
}


// Entry i-1 of each table is the writer for mix code i, covering codes 1..16.
#define MC_SPAN_TABLE(F)                                                          \
  {F<1>, F<2>, F<3>, F<4>, F<5>, F<6>, F<7>, F<8>, F<9>, F<10>, F<11>, F<12>, F<13>, \
   F<14>, F<15>, F<16>}
const SpanFn kSpan8[16] = MC_SPAN_TABLE(Span8);
const SpanFn kSpan24[16] = MC_SPAN_TABLE(Span24);
const SpanFn kSpan32[16] = MC_SPAN_TABLE(Span32);
#undef MC_SPAN_TABLE

}  // namespace

SpanFn GetSpanFn(int bpp, int rop) {
  // Unknown mix codes fall back to a plain copy instead of indexing past the tables.
  if (rop < 1 || rop > 16) rop = R2_COPYPEN;
  switch (bpp) {
    case 8: return kSpan8[rop - 1];
    case 24: return kSpan24[rop - 1];
    // Any depth other than 8 or 24 gets the 32-bit writers.
    default: return kSpan32[rop - 1];
  }
}

// Coordinates arrive in 64 bits so that far-off geometry is clipped before being narrowed. For
// example, y inside the clip with x0=-5, x1=10 and clip x 0..8 fills pixels 0..7.
void FillSpan(const Target& t, SpanFn fn, int64_t y, int64_t x0, int64_t x1) {
  if (y < t.cy0 || y >= t.cy1) return;
  if (x0 < t.cx0) x0 = t.cx0;
  if (x1 > t.cx1) x1 = t.cx1;
  if (x0 >= x1) return;
  fn(t.surface->Row((int)y), (int)x0, (int)x1, t.value);
}

void PutPixel(const Target& t, int64_t x, int64_t y) {
  // The writer is looked up on every call, so this suits single pixels rather than runs.
  if (t.Empty() || x < t.cx0 || x >= t.cx1 || y < t.cy0 || y >= t.cy1) return;
  GetSpanFn(t.surface->bpp, t.rop)(t.surface->Row((int)y), (int)x, (int)x + 1, t.value);
}

}  // namespace plat::gdi
