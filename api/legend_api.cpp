// Legend samples for a host: each checks the document and the rectangle
// and forwards to the document's sample painters.
#include "api/legend_api.h"

#include "common/door.h"
#include "document/mapaccess.h"
#include "platform/gdi/hostdc.h"

// Works the same as the extended call with view type 0.
MAPAPI LONG WINAPI mapPaintExampleObject(HMAP hMap, HDC hdc, RECT* rect, LONG incode) MC_DOOR {
  return mapPaintExampleObjectEx(hMap, hdc, rect, incode, 0);
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapPaintExampleObjectEx(HMAP hMap, HDC hdc, RECT* rect, LONG incode,
                                           LONG viewType) MC_DOOR {
  TMapAccess* doc = DocumentOf(hMap);
  // A dead document, a null rectangle or a handle that is not a device context returns 0 before
  // any painting.
  if (doc == nullptr || rect == nullptr || !plat::IsDeviceContext(hdc)) return 0;
  // Paints with the document's own Rsc and passes no text.
  return doc->PaintExampleObject(hdc, *rect, incode, &doc->Rsc, viewType, nullptr);
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapPaintExampleObjectFunc(HMAP hMap, HDC hdc, LONG left, LONG top,
                                             LONG right, LONG bottom, LONG code,
                                             const char* parm, LONG count,
                                             const COLORREF* palette, LONG viewType,
                                             const char* text) MC_DOOR {
  TMapAccess* doc = DocumentOf(hMap);
  if (doc == nullptr || !plat::IsDeviceContext(hdc)) return 0;
  // The four edges are gathered into a RECT in the order left, top, right, bottom, as given and
  // not reordered.
  const RECT rect{left, top, right, bottom};
  // LOCAL_LINE is passed as the last argument whatever code the caller gives.
  return doc->PaintExampleObject(hdc, rect, code, parm, count, palette, viewType, text,
                                 LOCAL_LINE);
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapPaintExampleObjectRealByFuncData(HMAP hMap, HDC hdc, RECT* rect, LONG code,
                                                       const char* parm, POLYDATA* data,
                                                       LONG count, const COLORREF* palette,
                                                       LONG viewType, const char* text) MC_DOOR {
  TMapAccess* doc = DocumentOf(hMap);
  if (doc == nullptr || rect == nullptr || !plat::IsDeviceContext(hdc)) return 0;
  // Unlike the calls above, this passes the caller's own metric data and palette to the
  // real-sample painter.
  return doc->PaintExampleObjectReal(hdc, *rect, code, parm, data, count, palette, viewType,
                                     text);
} MC_DOOR_FAILS(0)
