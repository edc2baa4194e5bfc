// Painting a map document and its view, for a host.
#include "api/view_api.h"

#include "common/door.h"
#include "document/viewentries.h"
#include "platform/gdi/hostdc.h"
#include "search/docseek.h"

MAPAPI LONG WINAPI mapPaintMapObject95(HMAP hMap, HDC hdc, RECT* rect, HOBJ info,
                                       PAINTPARM* parm) MC_DOOR {
  // A handle that plat::IsDeviceContext rejects ends the call with 0 before the document is asked
  // to paint; each entry here that takes an HDC makes this same test first, while the HWND-based
  // mapView entries and the entries that paint into caller memory forward without it.
  if (!plat::IsDeviceContext(hdc)) return 0;
  return docPaintMapObject95(hMap, hdc, rect, info, parm);
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapPaintOffsetMapObject95(HMAP hMap, HDC hdc, RECT* rect, HOBJ info,
                                             PAINTPARM* parm, DOUBLEPOINT* offset,
                                             LONG kind) MC_DOOR {
  // offset and kind reach docPaintOffsetMapObject95 as given; only the device context is tested
  // here, so rect, info and parm are left for the document to judge.
  if (!plat::IsDeviceContext(hdc)) return 0;
  return docPaintOffsetMapObject95(hMap, hdc, rect, info, parm, offset, kind);
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapPaintUserObject(HMAP hMap, HDC hdc, RECT* rect, PAINTPARM* parm,
                                      PLACEDATA* data, LONG kind) MC_DOOR {
  // The object to draw comes from the caller's PLACEDATA rather than from an HOBJ of the map, but
  // the device-context test is the same.
  if (!plat::IsDeviceContext(hdc)) return 0;
  return docPaintUserObject(hMap, hdc, rect, parm, data, kind);
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapPaintUserObject95(HMAP hMap, HDC hdc, RECT* rect, PAINTPARM* parm,
                                        PLACEDATA* data, LONG kind) MC_DOOR {
  // The test and arguments match mapPaintUserObject; only the document call differs, the 95 form.
  if (!plat::IsDeviceContext(hdc)) return 0;
  return docPaintUserObject95(hMap, hdc, rect, parm, data, kind);
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapPaintOffsetUserObject95(HMAP hMap, HDC hdc, RECT* rect, PAINTPARM* parm,
                                              PLACEDATA* data, DOUBLEPOINT* offset,
                                              LONG kind) MC_DOOR {
  if (!plat::IsDeviceContext(hdc)) return 0;
  return docPaintOffsetUserObject95(hMap, hdc, rect, parm, data, offset, kind);
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapView(HMAP hMap, HWND hwnd, LONG erase, DOUBLEPOINT* point,
                           LONG kind) MC_DOOR {
  // A window handle, not a device context, is taken here, so nothing is tested before docView;
  // erase, point and kind pass straight through.
  return docView(hMap, hwnd, erase, point, kind);
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapViewSelect(HMAP hMap, HWND hwnd, DOUBLEPOINT* point, HSELECT select,
                                 COLORREF color, LONG kind) MC_DOOR {
  // Like mapView, no test runs on hwnd; the selection handle and the colour are forwarded with it.
  return docViewSelect(hMap, hwnd, point, select, color, kind);
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapViewObject(HMAP hMap, HWND hwnd, DOUBLEPOINT* point, HOBJ info,
                                 LONG kind) MC_DOOR {
  return docViewObject(hMap, hwnd, point, info, kind);
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapViewMapObject(HMAP hMap, HWND hwnd, DOUBLEPOINT* point, HOBJ info,
                                    PAINTPARM* parm, LONG kind) MC_DOOR {
  return docViewMapObject(hMap, hwnd, point, info, parm, kind);
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapViewOffsetMapObject(HMAP hMap, HWND hwnd, DOUBLEPOINT* point, HOBJ info,
                                          PAINTPARM* parm, DOUBLEPOINT* offset, LONG kind) MC_DOOR {
  return docViewOffsetMapObject(hMap, hwnd, point, info, parm, offset, kind);
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapViewUserObject(HMAP hMap, HWND hwnd, DOUBLEPOINT* point, PAINTPARM* parm,
                                     PLACEDATA* data, LONG kind) MC_DOOR {
  return docViewUserObject(hMap, hwnd, point, parm, data, kind);
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapViewOffsetUserObject(HMAP hMap, HWND hwnd, DOUBLEPOINT* point,
                                           PAINTPARM* parm, PLACEDATA* data, DOUBLEPOINT* offset,
                                           LONG kind) MC_DOOR {
  return docViewOffsetUserObject(hMap, hwnd, point, parm, data, offset, kind);
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapPaint(HMAP hMap, HDC hdc, LONG erase, RECT* rect) MC_DOOR {
  if (!plat::IsDeviceContext(hdc)) return 0;
  // erase and rect reach docPaint only after the device-context test; with a rejected hdc the host
  // gets 0 and the document is not touched.
  return docPaint(hMap, hdc, erase, rect);
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapPaint95(HMAP hMap, HDC hdc, LONG erase, RECT* rect) MC_DOOR {
  if (!plat::IsDeviceContext(hdc)) return 0;
  return docPaint95(hMap, hdc, erase, rect);
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapPaintObject(HMAP hMap, HDC hdc, RECT* rect, HOBJ info) MC_DOOR {
  if (!plat::IsDeviceContext(hdc)) return 0;
  return docPaintObject(hMap, hdc, rect, info);
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapPaintObjectEx(HMAP hMap, HDC hdc, RECT* rect, HOBJ info, LONG erase,
                                    LONG keep) MC_DOOR {
  if (!plat::IsDeviceContext(hdc)) return 0;
  // Beyond what mapPaintObject takes, this adds erase and keep, which go on to docPaintObjectEx as
  // given.
  return docPaintObjectEx(hMap, hdc, rect, info, erase, keep);
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapPaintObject95(HMAP hMap, HDC hdc, RECT* rect, HOBJ info) MC_DOOR {
  if (!plat::IsDeviceContext(hdc)) return 0;
  return docPaintObject95(hMap, hdc, rect, info);
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapPaintObjectToImage(HMAP hMap, char* bits, LONG width, LONG height,
                                         LONG rows, RECT* rect, HOBJ info) MC_DOOR {
  // The picture goes into the caller's bits, which width, height and rows describe, so there is no
  // device context to test; the caller must keep the buffer in step with these numbers.
  return docPaintObjectToImage(hMap, bits, width, height, rows, rect, info);
} MC_DOOR_FAILS(0)

MAPAPI double WINAPI mapGetViewScale(HMAP hMap) MC_DOOR {
  return docGetViewScale(hMap);
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapGetShowScale(HMAP hMap) MC_DOOR {
  return docGetShowScale(hMap);
} MC_DOOR_FAILS(0)

MAPAPI double WINAPI mapGetRealShowScale(HMAP hMap) MC_DOOR {
  return docGetRealShowScale(hMap);
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapScaleToRoundScale(double scale) MC_DOOR {
  return docScaleToRoundScale(scale);
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapSetViewScale(HMAP hMap, LONG* x, LONG* y, float scale) MC_DOOR {
  // x and y go to docSetViewScale as the host's own pointers, not as copies of their values, and
  // the scale stays a float on the way.
  return docSetViewScale(hMap, x, y, scale);
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapChangeViewScale(HMAP hMap, LONG* x, LONG* y, float factor) MC_DOOR {
  // The pointers are passed on as in mapSetViewScale, with a factor in place of a scale.
  return docChangeViewScale(hMap, x, y, factor);
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapSetViewSelect(HMAP hMap, HSELECT select) MC_DOOR {
  return docSetViewSelect(hMap, select);
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapGetViewSelect(HMAP hMap, HSELECT select) MC_DOOR {
  return docGetViewSelect(hMap, select);
} MC_DOOR_FAILS(0)

MAPAPI double WINAPI mapSetupTurn(HMAP hMap, double angle, double least) MC_DOOR {
  // angle and least pass on, and docSetupTurn's double comes back; mapTurnIsActive and
  // mapGetTurnAngle below read the turn.
  return docSetupTurn(hMap, angle, least);
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapTurnIsActive(HMAP hMap) MC_DOOR {
  return docTurnIsActive(hMap);
} MC_DOOR_FAILS(0)

MAPAPI double WINAPI mapGetTurnAngle(HMAP hMap) MC_DOOR {
  return docGetTurnAngle(hMap);
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapGetPictureWidth(HMAP hMap) MC_DOOR {
  return docGetPictureWidth(hMap);
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapGetPictureHeight(HMAP hMap) MC_DOOR {
  return docGetPictureHeight(hMap);
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapGetPictureSize(HMAP hMap, LONG* width, LONG* height) MC_DOOR {
  // width and height are the host's out-pointers for docGetPictureSize; mapGetPictureWidth and
  // mapGetPictureHeight above ask for each side by its own call.
  return docGetPictureSize(hMap, width, height);
} MC_DOOR_FAILS(0)

MAPAPI COLORREF WINAPI mapGetBackColor(HMAP hMap) MC_DOOR {
  return docGetBackColor(hMap);
} MC_DOOR_FAILS(0)

MAPAPI COLORREF WINAPI mapSetBackColor(HMAP hMap, COLORREF colour) MC_DOOR {
  return docSetBackColor(hMap, colour);
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapGetBright(HMAP hMap) MC_DOOR {
  // The map-wide brightness is the site brightness with site 0, so mapGetBright(h) and
  // mapGetSiteBright(h, 0) reach the same call; the next three entries keep this pairing for
  // setting brightness and for contrast.
  return docGetSiteBright(hMap, 0);
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapSetBright(HMAP hMap, LONG bright) MC_DOOR {
  return docSetSiteBright(hMap, 0, bright);
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapGetContrast(HMAP hMap) MC_DOOR {
  return docGetSiteContrast(hMap, 0);
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapSetContrast(HMAP hMap, LONG contrast) MC_DOOR {
  return docSetSiteContrast(hMap, 0, contrast);
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapGetSiteBright(HMAP hMap, HSITE site) MC_DOOR {
  return docGetSiteBright(hMap, site);
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapSetSiteBright(HMAP hMap, HSITE site, LONG bright) MC_DOOR {
  return docSetSiteBright(hMap, site, bright);
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapGetSiteContrast(HMAP hMap, HSITE site) MC_DOOR {
  return docGetSiteContrast(hMap, site);
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapSetSiteContrast(HMAP hMap, HSITE site, LONG contrast) MC_DOOR {
  return docSetSiteContrast(hMap, site, contrast);
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapGetSiteColorsCount(HMAP hMap, HSITE site) MC_DOOR {
  return docGetSiteColorsCount(hMap, site);
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapGetSitePalette(HMAP hMap, HSITE site, COLORREF* colours, LONG count) MC_DOOR {
  // colours and count go to the document as a pair; mapGetSiteColors and mapSetSiteColors below
  // take the same pair with a site.
  return docGetSitePalette(hMap, site, colours, count);
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapGetSiteColors(HMAP hMap, HSITE site, COLORREF* colours, LONG count) MC_DOOR {
  return docGetSiteColors(hMap, site, colours, count);
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapSetSiteColors(HMAP hMap, HSITE site, COLORREF* colours, LONG count) MC_DOOR {
  return docSetSiteColors(hMap, site, colours, count);
} MC_DOOR_FAILS(0)

MAPAPI HPALETTE WINAPI mapGetMapPalette(HMAP hMap) MC_DOOR {
  // The palette handle comes from docGetMapPalette; nothing in this entry creates or frees it.
  return docGetMapPalette(hMap);
} MC_DOOR_FAILS(0)

MAPAPI COLORREF WINAPI mapGetMapColor(HMAP hMap, LONG index) MC_DOOR {
  // index goes to docGetMapColor unchecked; mapGetColorCount below gives the count the document
  // reports.
  return docGetMapColor(hMap, index);
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapGetColorCount(HMAP hMap) MC_DOOR {
  return docGetColorCount(hMap);
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapPaintToEmf(HMAP hMap, const char* name, METAFILEBUILDPARM* parm) MC_DOOR {
  // mapPaintToEmf and mapPaintToEmfEx differ here only in the parameter block, METAFILEBUILDPARM
  // against METAFILEBUILDPARMEX, and in the document call each one picks.
  return docPaintToEmf(hMap, name, parm);
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapPaintToEmfEx(HMAP hMap, const char* name, METAFILEBUILDPARMEX* parm) MC_DOOR {
  return docPaintToEmfEx(hMap, name, parm);
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapPaintToDib(HMAP hMap, BITMAPINFOHEADER* info, char* bits,
                                 RECT* rect) MC_DOOR {
  // Like mapPaintObjectToImage, this paints into caller memory that the BITMAPINFOHEADER
  // describes, so no device-context test comes before it.
  return docPaintToDib(hMap, info, bits, rect);
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapPaintToImage(HMAP hMap, RGBQUAD* palette, char* bits, LONG width,
                                   LONG height, RECT* rect) MC_DOOR {
  // palette and bits both belong to the caller; width, height and rect go with them to
  // docPaintToImage.
  return docPaintToImage(hMap, palette, bits, width, height, rect);
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapSetNodeView(HMAP hMap, LONG view) MC_DOOR {
  return docSetNodeView(hMap, view);
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapGetNodeView(HMAP hMap) MC_DOOR {
  return docGetNodeView(hMap);
} MC_DOOR_FAILS(0)

MAPAPI COLORREF WINAPI mapSetNodeCenterColor(HMAP hMap, COLORREF colour) MC_DOOR {
  // The six node colour entries share docSetNodeColor and docGetNodeColor and choose the part by
  // NODE_CENTER, NODE_FIRST or NODE_BORDER; the setter's COLORREF result comes straight from
  // docSetNodeColor.
  return docSetNodeColor(hMap, NODE_CENTER, colour);
} MC_DOOR_FAILS(0)

MAPAPI COLORREF WINAPI mapGetNodeCenterColor(HMAP hMap) MC_DOOR {
  return docGetNodeColor(hMap, NODE_CENTER);
} MC_DOOR_FAILS(0)

MAPAPI COLORREF WINAPI mapSetNodeFirstColor(HMAP hMap, COLORREF colour) MC_DOOR {
  return docSetNodeColor(hMap, NODE_FIRST, colour);
} MC_DOOR_FAILS(0)

MAPAPI COLORREF WINAPI mapGetNodeFirstColor(HMAP hMap) MC_DOOR {
  return docGetNodeColor(hMap, NODE_FIRST);
} MC_DOOR_FAILS(0)

MAPAPI COLORREF WINAPI mapSetNodeBorderColor(HMAP hMap, COLORREF colour) MC_DOOR {
  return docSetNodeColor(hMap, NODE_BORDER, colour);
} MC_DOOR_FAILS(0)

MAPAPI COLORREF WINAPI mapGetNodeBorderColor(HMAP hMap) MC_DOOR {
  return docGetNodeColor(hMap, NODE_BORDER);
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapSetNodeType(HMAP hMap, LONG type) MC_DOOR {
  // The type is a separate setting from the node view: it goes to docSetNodeType, while
  // mapSetNodeView above uses docSetNodeView.
  return docSetNodeType(hMap, type);
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapGetNodeType(HMAP hMap) MC_DOOR {
  return docGetNodeType(hMap);
} MC_DOOR_FAILS(0)
