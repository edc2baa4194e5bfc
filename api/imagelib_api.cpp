// The host functions of the image plug-in libraries.
#include "api/imagelib_api.h"

#include "common/door.h"
#include "drawing/imagelibrary.h"
#include "drawing/linesigns.h"
#include "drawing/paintcontext.h"
#include "drawing/visibility.h"

namespace {

// Accepts codes 128 through 255 inclusive. Each function below uses the code directly as an index
// into a painter, visibility or border table, so any other code makes the call return 0 before a
// table is touched.
bool BuiltIn(LONG code) { return code >= 128 && code <= 255; }

}  // namespace

MAPAPI LONG WINAPI imgGetDibDescribe(DIBDESCRIBE* describe) MC_DOOR {
  if (describe == nullptr || PaintContext.PictureTop == nullptr) return 0;
  describe->Top = PaintContext.PictureTop;
  // The width comes from the row length in bytes at 4 bytes a pixel: a stride of 4000 gives 1000
  // pixels.
  describe->Width = PaintContext.Stride / 4;
  describe->Height = PaintContext.PictureHeight;
  describe->BitsPerPixel = 32;
  describe->BytesPerPixel = 4;
  describe->RowBytes = PaintContext.Stride;
  return 1;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI imgPaintImage(POLYDATA* data, LONG code, const char* parm,
                                 const IMGCONTEXT* context) MC_DOOR {
  if (data == nullptr || parm == nullptr || context == nullptr || !BuiltIn(code)) return 0;
  auto* painter = static_cast<TPaintMetric*>(context->Painter);
  // The device painters are used only when the context kind is at least IMGCONTEXT_DEVICE and a DC
  // is present. Otherwise the full-colour DIB painters draw into the picture.
  const bool device = context->Kind >= IMGCONTEXT_DEVICE && context->Dc != nullptr;
  const IMGPAINTER* block =
      device ? DevicePainterTable[0].data() : DibPainterTable[DIB_FULLCOLOUR].data();
  block[code](painter, data, parm, context->Scale);
  return 1;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI imgTestVisible(POLYDATA* data, LONG code, const char* parm,
                                  const IMGCONTEXT* context) MC_DOOR {
  if (data == nullptr || parm == nullptr || context == nullptr || !BuiltIn(code)) return 0;
  return VisibilityTestTable[code](nullptr, data, parm, context->Scale);
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI imgPrepareBorder(POLYDATA* data, LONG code, const char* parm,
                                    const IMGCONTEXT* context, FRAME* frame) MC_DOOR {
  if (data == nullptr || parm == nullptr || context == nullptr || !BuiltIn(code)) return 0;
  return BorderPrimitiveTable[code](data, parm, context, frame);
} MC_DOOR_FAILS(0)

MAPAPI COLORREF WINAPI imgGetTrueColorByColor(LONG, COLORREF color) MC_DOOR {
  // A colour whose top byte is 0xF0 uses its low byte as an index into PaintContext.ColorsB, so
  // 0xF0000005 gives ColorsB[5]. Every other colour comes back unchanged, and the first argument
  // is ignored.
  return color >> 24 == 0xF0 ? PaintContext.ColorsB[color & 0xFF] : color;
} MC_DOOR_FAILS(0)

MAPAPI POINT* WINAPI imgFindPointOnLine(POINT* point, const IMGSEGMENT* segment,
                                        LONG count) MC_DOOR {
  // A null point or segment leaves nothing written, and the point pointer is returned either way.
  if (point != nullptr && segment != nullptr)
    *point = WalkLinePoints(POINT{segment->X1, segment->Y1}, POINT{segment->X2, segment->Y2}, count);
  return point;
} MC_DOOR_FAILS(0)

LONG llGetImageBorder(int n, LONG image, POLYDATA* data, IMGDRAW* parm, IMGCONTEXT* context,
                      FRAME* frame) {
  // Passes the drawing parameters as raw bytes to the overload that takes them as a character
  // pointer.
  return llGetImageBorder(n, image, data, reinterpret_cast<const char*>(parm), context, frame);
}
