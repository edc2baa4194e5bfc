// Text output and measuring through the text engine: the engine lays out
// and rasterises, the context paints its spans in the text colour through
// the clip (the mix does not apply), after the opaque background box.
#include <cstring>

#include "platform/gdi/metafile.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/raster.h"

namespace plat {
using namespace plat::gdi;

namespace {

// A context with no selected font draws with the stock font, which gdi::FontOf realises on first
// use.
const text::Font* FontOf(const Dc* dc) {
  return gdi::FontOf(dc->font ? dc->font : StockFont());
}

// Carries the clipped target and the writer through the engine's void* callback argument.
struct SpanPainter {
  Target target;
  SpanFn fn;
};

// The text engine calls this once per rasterised span, and each span is clipped and filled in the
// text colour.
void PaintSpan(void* ctx, int y, int x0, int x1) {
  const SpanPainter* p = static_cast<const SpanPainter*>(ctx);
  FillSpan(p->target, p->fn, y, x0, x1);
}

// Used for layout-only passes, where only the text box is wanted and nothing is painted.
void IgnoreSpan(void*, int, int, int) {}

}  // namespace

UINT SetTextAlign(HDC hdc, UINT align) {
  Dc* dc = GetDcObject(hdc);
  if (!dc) return GDI_ERROR;
  UINT old = dc->textAlign;
  dc->textAlign = align;
  // A context that records a metafile also records the new alignment.
  if (dc->meta) dc->meta->Value(EMR_SETTEXTALIGN, align);
  return old;
}

UINT GetTextAlign(HDC hdc) {
  Dc* dc = GetDcObject(hdc);
  return dc ? dc->textAlign : GDI_ERROR;
}

namespace {

// Sets one colour of a context (recorded into its metafile); the old one.
COLORREF SetDcColor(HDC hdc, COLORREF Dc::*field, DWORD record, COLORREF color) {
  Dc* dc = GetDcObject(hdc);
  if (!dc) return CLR_INVALID;
  COLORREF old = dc->*field;
  // Only the low 24 bits are stored. The returned old colour is the value as it was stored.
  dc->*field = color & 0xFFFFFF;
  if (dc->meta) dc->meta->Value(record, dc->*field);
  return old;
}

}  // namespace

COLORREF SetTextColor(HDC hdc, COLORREF color) {
  return SetDcColor(hdc, &Dc::textColor, EMR_SETTEXTCOLOR, color);
}

COLORREF SetBkColor(HDC hdc, COLORREF color) { return SetDcColor(hdc, &Dc::bkColor, EMR_SETBKCOLOR, color); }

int SetBkMode(HDC hdc, int mode) {
  Dc* dc = GetDcObject(hdc);
  // Any other mode is rejected with 0 and leaves the current mode unchanged.
  if (!dc || (mode != TRANSPARENT && mode != OPAQUE)) return 0;
  int old = dc->bkMode;
  dc->bkMode = mode;
  if (dc->meta) dc->meta->Value(EMR_SETBKMODE, (DWORD)mode);
  return old;
}

BOOL TextOutA(HDC hdc, int x, int y, const char* s, int length) {
  Dc* dc = GetDcObject(hdc);
  // A null string is accepted only with length 0.
  if (!dc || length < 0 || (!s && length > 0)) return FALSE;
  MC_LOG_CALL(dc, "TextOutA(%d,%d,%d)", x, y, length);
  if (length == 0) return TRUE;
  const text::Font& font = *FontOf(dc);
  // The viewport origin is added in 64 bits so the sum cannot overflow, and it is range-checked
  // before drawing.
  int64_t dx = x + dc->orgX, dy = y + dc->orgY;
  // A metafile context draws nothing. It reduces the box's four corners to bounds, e.g.
  // (10,5),(40,5),(40,20),(10,20) giving {10,5,40,20}, and records the logical x, y.
  if (dc->meta) {
    text::TextBox box;
    text::RenderText(font, (int)dx, (int)dy, dc->textAlign, s, length, IgnoreSpan, nullptr,
                     &box);
    RECT r{box.corner[0].x, box.corner[0].y, box.corner[0].x, box.corner[0].y};
    for (const POINT& c : box.corner) {
      r.left = MinOf(r.left, c.x);
      r.top = MinOf(r.top, c.y);
      r.right = MaxOf(r.right, c.x);
      r.bottom = MaxOf(r.bottom, c.y);
    }
    dc->meta->Text(dc, x, y, s, length, r);
    return TRUE;
  }
  // Without a surface, or with a position beyond int range, nothing is drawn but the call still
  // succeeds.
  if (!dc->surface || dx < INT32_MIN || dx > INT32_MAX || dy < INT32_MIN || dy > INT32_MAX)
    return TRUE;
  SpanPainter painter;
  // The mix is forced to copy, so the context's rop2 never affects text.
  painter.target = MakeTarget(dc, dc->textColor, R2_COPYPEN);
  if (painter.target.Empty()) return TRUE;
  painter.fn = GetSpanFn(dc->surface->bpp, R2_COPYPEN);
  // The background box is filled first so the glyph spans land on top of it. Its corners come from
  // a layout pass that paints nothing.
  if (dc->bkMode == OPAQUE) {
    text::TextBox box;
    text::RenderText(font, (int)dx, (int)dy, dc->textAlign, s, length, IgnoreSpan, nullptr,
                     &box);
    Target bk = MakeTarget(dc, dc->bkColor, R2_COPYPEN);
    FixPoint corners[4];
    for (int i = 0; i < 4; ++i)
      corners[i] = FixPoint{(int64_t)box.corner[i].x * FIX_ONE, (int64_t)box.corner[i].y * FIX_ONE};
    int four = 4;
    FillPolygons(bk, corners, &four, 1, false);
  }
  text::RenderText(font, (int)dx, (int)dy, dc->textAlign, s, length, PaintSpan, &painter,
                   nullptr);
  return TRUE;
}

BOOL GetTextExtentPoint32A(HDC hdc, const char* s, int length, SIZE* size) {
  Dc* dc = GetDcObject(hdc);
  if (!dc || !size || length < 0 || (!s && length > 0)) return FALSE;
  *size = text::TextExtent(*FontOf(dc), s ? s : "", length);
  return TRUE;
}

BOOL GetTextMetricsA(HDC hdc, TEXTMETRICA* metrics) {
  Dc* dc = GetDcObject(hdc);
  if (!dc || !metrics) return FALSE;
  text::GetTextMetrics(*FontOf(dc), metrics);
  return TRUE;
}

BOOL GetCharWidthA(HDC hdc, UINT first, UINT last, INT* widths) {
  Dc* dc = GetDcObject(hdc);
  // Only codes 0..255 are allowed, and widths must have room for last - first + 1 entries.
  if (!dc || !widths || first > last || last > 255) return FALSE;
  const text::Font& font = *FontOf(dc);
  for (UINT c = first; c <= last; ++c) widths[c - first] = text::CharWidth(font, (BYTE)c);
  return TRUE;
}

}  // namespace plat
