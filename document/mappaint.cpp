// TMapPaint: the roads of painting (memory image, device, window picture of
// the device painters, printed bands, one layer, legend samples, callers'
// images and the drawing-callback table).
#include "document/mappaint.h"

#include <algorithm>
#include <cstring>

#include "common/door.h"
#include "common/messages.h"
#include "drawing/dibpainters.h"
#include "document/sitechain.h"
#include "drawing/paintcontext.h"
#include "platform/gdi/hostdc.h"

namespace {

// The second image of a window picture: a 32-bit bottom-up DIB section of
// the memory image's size with its own memory context. Made when first
// needed, freed with the memory image.
struct SECONDIMAGE {
  HDC Dc = nullptr;
  HBITMAP Bitmap = nullptr;
  HGDIOBJ Old = nullptr;
  BYTE* Bits = nullptr;
  LONG Width = 0;
  LONG Height = 0;
};
// One image at file scope, shared by every TMapPaint. Only the destructor frees it, and only while
// PaintContext.UseCount is below 1.
SECONDIMAGE Second;

void FreeSecondImage() {
  if (Second.Dc != nullptr) {
    // The context's first bitmap is selected back before the context is deleted, and only then is
    // the section deleted.
    if (Second.Old != nullptr) plat::SelectObject(Second.Dc, Second.Old);
    plat::DeleteDC(Second.Dc);
  }
  if (Second.Bitmap != nullptr) plat::DeleteObject(Second.Bitmap);
  // Resetting every field to zero makes the next MakeSecondImage build the image anew.
  Second = SECONDIMAGE{};
}

// The second image at the given size: 1, or 0 after reporting.
int MakeSecondImage(LONG width, LONG height) {
  // An image of the same size is reused as it is.
  if (Second.Bits != nullptr && Second.Width == width && Second.Height == height) return 1;
  FreeSecondImage();
  BITMAPINFO info{};
  // A positive height makes the section bottom-up. The image size is width × height × 4 bytes.
  info.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), width, height, 1, 32, BI_RGB,
                                    DWORD(int64_t(width) * height * 4), 0, 0, 0, 0};
  Second.Dc = plat::CreateCompatibleDC(nullptr);
  void* bits = nullptr;
  if (Second.Dc != nullptr)
    Second.Bitmap = plat::CreateDIBSection(Second.Dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  // Null bits covers both a failed context and a failed section.
  if (bits == nullptr) {
    FreeSecondImage();
    ShowErrorMessage(MAPERR_MEMORY, "DIB-SECTION");
    return 0;
  }
  Second.Old = plat::SelectObject(Second.Dc, Second.Bitmap);
  Second.Bits = static_cast<BYTE*>(bits);
  Second.Width = width;
  Second.Height = height;
  return 1;
}

// The second image as the picture the painters see, for as long as it
// lives: its rows are the picture's rows and its context the picture
// context (PaintContext.PictureDc).
class TSecondPicture {
 public:
  // Saves the four PaintContext fields and points them at the second image. Its top row is the
  // last one in memory: at 100 × 50, that is Bits + 49 × 400.
  TSecondPicture()
      : bits_(PaintContext.Bits), top_(PaintContext.PictureTop),
        section_(PaintContext.SectionTop), dc_(PaintContext.PictureDc) {
    PaintContext.Bits = Second.Bits;
    PaintContext.PictureTop = PaintContext.SectionTop =
        Second.Bits + int64_t(Second.Height - 1) * Second.Width * 4;
    PaintContext.PictureDc = Second.Dc;
  }
  // Puts the saved fields back, so the substitution lasts only for the enclosing block.
  ~TSecondPicture() {
    PaintContext.Bits = bits_;
    PaintContext.PictureTop = top_;
    PaintContext.SectionTop = section_;
    PaintContext.PictureDc = dc_;
  }
  TSecondPicture(const TSecondPicture&) = delete;
  TSecondPicture& operator=(const TSecondPicture&) = delete;

 private:
  BYTE* bits_;
  BYTE* top_;
  BYTE* section_;
  HDC dc_;
};

// The memory image's width in pixels.
LONG ImageWidth() {
  // For example, a stride of 4000 at 4 bytes per pixel gives 1000. A zero pixel size gives 0.
  return PaintContext.BytesPerPixel > 0 ? PaintContext.Stride / PaintContext.BytesPerPixel : 0;
}

// The rectangle cut to the memory image (width and height at most the
// image's): false when nothing is left.
bool CutToImage(const RECT& rect, RECT* cut) {
  // The differences are taken in 64 bits. The left and top edges stay, and only the width and
  // height are cut: a rect from 10 to 2000 on a 1000-pixel image ends at 1010.
  const int64_t width = std::min<int64_t>(int64_t(rect.right) - rect.left, ImageWidth());
  const int64_t height =
      std::min<int64_t>(int64_t(rect.bottom) - rect.top, PaintContext.PictureHeight);
  if (width <= 0 || height <= 0) return false;
  *cut = RECT{rect.left, rect.top, LONG(rect.left + width), LONG(rect.top + height)};
  return true;
}

// The top-left width x height pixels of the memory image set to a pixel
// value (0x00RRGGBB).
void FillImage(LONG width, LONG height, DWORD pixel) {
  for (LONG row = 0; row < height; ++row) {
    // The image is bottom-up, so each lower row lies one stride before the previous one. The fill
    // always starts at column 0.
    DWORD* p =
        reinterpret_cast<DWORD*>(PaintContext.PictureTop - int64_t(row) * PaintContext.Stride);
    std::fill(p, p + width, pixel);
  }
}

// The GDI palette selected into dc and realised; the palette it replaced
// (null when nothing was selected).
HPALETTE TakePalette(HDC dc, HPALETTE palette) {
  if (dc == nullptr || palette == nullptr) return nullptr;
  // The palette is selected as a foreground palette. PutPaletteBack later selects the old one back
  // as a background palette.
  HPALETTE old = plat::SelectPalette(dc, palette, FALSE);
  plat::RealizePalette(dc);
  return old;
}

void PutPaletteBack(HDC dc, HPALETTE old) {
  if (dc != nullptr && old != nullptr) plat::SelectPalette(dc, old, TRUE);
}

int DeviceKind(HDC dc) { return dc != nullptr ? plat::GetDeviceCaps(dc, TECHNOLOGY) : 0; }

// A band of a printed picture: a 24-bit bottom-up DIB section in a memory
// context.
struct BAND {
  HDC Dc = nullptr;
  HBITMAP Bitmap = nullptr;
  HGDIOBJ Old = nullptr;
  BYTE* Bits = nullptr;

  // After a failure, whatever handles were made stay in the members for the destructor to free.
  bool Make(HDC compatible, const BITMAPINFO* info) {
    Dc = plat::CreateCompatibleDC(compatible);
    void* bits = nullptr;
    if (Dc != nullptr)
      Bitmap = plat::CreateDIBSection(Dc, info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (bits == nullptr) return false;
    Old = plat::SelectObject(Dc, Bitmap);
    Bits = static_cast<BYTE*>(bits);
    return true;
  }
  ~BAND() {
    if (Dc != nullptr) {
      if (Old != nullptr) plat::SelectObject(Dc, Old);
      plat::DeleteDC(Dc);
    }
    if (Bitmap != nullptr) plat::DeleteObject(Bitmap);
  }
};

// Device pixels per metre for painting on a device: the screen's on
// screens and metafiles, the device's own scale on the others.
void SetDevicePixel(TMapPaint* paint) {
  // Zero densities stand for the screen's own.
  if (paint->Technology == DT_RASDISPLAY || paint->Technology == DT_METAFILE)
    paint->SetPixel(0.0, 0.0);
  else
    paint->SetPixel(paint->GetDeviceScaleX(), paint->GetDeviceScaleY());
}

// The length of a rectangle's side from `from` to `to`, kept in 0 ... INT32_MAX.
LONG SideLength(LONG from, LONG to) { return LONG(std::clamp<int64_t>(int64_t(to) - from, 0, INT32_MAX)); }

// A clip of width x height pixels at dc's viewport origin, selected into
// dc: the region, null when none was made.
HRGN ClipAtOrigin(HDC dc, LONG width, LONG height) {
  POINT origin{0, 0};
  // If the viewport origin cannot be read, (0, 0) is used.
  if (!plat::GetViewportOrgEx(dc, &origin)) origin = POINT{0, 0};
  HRGN clip = plat::CreateRectRgn(origin.x, origin.y,
                                  LONG(std::min<int64_t>(int64_t(origin.x) + width, INT32_MAX)),
                                  LONG(std::min<int64_t>(int64_t(origin.y) + height, INT32_MAX)));
  if (clip != nullptr) plat::SelectClipRgn(dc, clip);
  // The caller must give the region to ReleaseClip, which deselects it before deleting it.
  return clip;
}

void ReleaseClip(HDC dc, HRGN clip) {
  if (clip == nullptr) return;
  plat::SelectClipRgn(dc, nullptr);
  plat::DeleteObject(clip);
}

}  // namespace

TMapPaint::TDevicePlace::TDevicePlace(TMapPaint* doc, HDC dc, const RECT& rect)
    : Doc(doc), Dc(dc), Clip(nullptr) {
  // Pixel densities are saved after the device is set and before SetDevicePixel changes them. The
  // destructor puts these saved values back.
  doc->SetPaintDevice(dc, -1.0, -1.0);
  PixelsH = doc->PixelsPerMeterH;
  PixelsV = doc->PixelsPerMeterV;
  SetDevicePixel(doc);
  Place = *doc->SetDrawPlace(rect);
  const LONG width = SideLength(rect.left, rect.right);
  const LONG height = SideLength(rect.top, rect.bottom);
  doc->SetPaintSize(width, height, &Size);
  if (doc->Technology == DT_RASDISPLAY || doc->Technology == DT_RASPRINTER)
    Clip = ClipAtOrigin(dc, width, height);
}

TMapPaint::TDevicePlace::~TDevicePlace() {
  // The destructor undoes the constructor: clip, device, pixel densities, draw place, then paint
  // size.
  ReleaseClip(Dc, Clip);
  Doc->RestorePaintDevice();
  Doc->SetPixel(PixelsH, PixelsV);
  Doc->RestoreDrawPlace(&Place);
  Doc->SetPaintSize(Size.cx, Size.cy);
}

bool TMapPaint::HasPoints(const POLYDATA* data) {
  if (data == nullptr || data->Points == nullptr || data->PolyCounts == nullptr) return false;
  // One polygon with a positive point count is enough. A Count of zero or less gives false.
  for (LONG i = 0; i < data->Count; ++i)
    if (data->PolyCounts[i] > 0) return true;
  return false;
}

TMapPaint::TMapPaint() {
  SetVisualType(1);
  OpenPaintDib();
  SetScreenSizeValue(0);
  SetPixel(0.0, 0.0);
}

TMapPaint::~TMapPaint() {
  ClosePaintDib();
  // The shared second image is kept while any other painter still uses the paint context.
  if (PaintContext.UseCount < 1) FreeSecondImage();
  if (Palette != nullptr) plat::DeleteObject(Palette);
  Palette = nullptr;
}

int TMapPaint::SetPaintStep(int on) { return SetPaintStepValue(on); }

char* TMapPaint::GetDibBits() const { return reinterpret_cast<char*>(PaintContext.Bits); }

const BITMAPINFOHEADER* TMapPaint::GetDibInfo() const {
  return PaintContext.Info != nullptr ? &PaintContext.Info->bmiHeader : nullptr;
}

// ---------------------------------------------------------------------------
// Roads

int TMapPaint::Paint(HDC dc, int erase, const RECT& rect) MC_DOOR {
  // A low visual type on a non-display device, such as a printer or metafile, is painted through
  // the device road at visual type 6, and the type is restored afterwards. A null dc with a low
  // type takes the memory-image road.
  if (VisualType < 3 && dc != nullptr && DeviceKind(dc) != DT_RASDISPLAY) {
    const int type = SetVisualType(6);
    const int result = PaintDevice(dc, erase, rect, nullptr, 0, nullptr);
    SetVisualType(type);
    return result;
  }
  if (VisualType < 3) return PaintDib(dc, erase, rect);
  return PaintDevice(dc, erase, rect, nullptr, 0, nullptr);
} MC_DOOR_FAILS(0)

int TMapPaint::PaintDib(HDC dc, int erase, const RECT& rect, TObjectInfo* object) {
  // This road needs a 32-bit memory image.
  if (GetPaintDc() == nullptr || PaintContext.PictureTop == nullptr ||
      PaintContext.BytesPerPixel != 4)
    return 0;
  RECT place;
  if (!CutToImage(rect, &place)) return 0;
  const LONG width = place.right - place.left, height = place.bottom - place.top;

  // The pixel densities, draw place, device and paint size are saved here and restored at the end,
  // after painting.
  const double ppmH = PixelsPerMeterH, ppmV = PixelsPerMeterV;
  SetPixel(0.0, 0.0);
  const FRAME savedPlace = *SetDrawPlace(place);
  SetPaintDevice(PaintContext.MemoryDc, -1.0, -1.0);
  SIZE savedSize;
  SetPaintSize(width, height, &savedSize);

  // White above visual type 2. Otherwise palette entry 0 is used in image byte order. Only the cut
  // area is filled.
  FillImage(width, height, VisualType > 2 ? 0xFFFFFF : SwapRedBlue(MapPalette.Colors[0]));
  MapPalette.SetPaletteDib();
  // The picture goes to dc at (0, 0): what is there is painted over.
  if (dc != nullptr && (erase == -2 || (erase == 0 && object != nullptr)))
    CopyDcToPaintDib(dc, 0, 0);
  const HPALETTE oldPalette = TakePalette(dc, Palette);
  // The before-paint callback runs only for a whole picture. The memory context's origin is moved
  // down by the top margin while the callback draws.
  if (object == nullptr && BeforePaintCall != nullptr) {
    POINT old;
    plat::SetViewportOrgEx(PaintContext.MemoryDc, 0, PaintContext.TopMargin, &old);
    RECT r = place;
    BeforePaintCall(BeforePaintParameter, PaintContext.MemoryDc, &r);
    plat::SetViewportOrgEx(PaintContext.MemoryDc, old.x, old.y, nullptr);
  }

  // The steps copy the image so far to a window, which shows a long
  // painting as it grows; a memory or bitmap context is seen only after
  // the call, so it gets the one copy at the end, while the break callback
  // is still asked at every step.
  const HDC savedWindow = PaintContext.WindowDc;
  const LONG savedCounter = PaintStepCounter;
  const LONG savedStep = PaintContext.PaintStep;
  // Steps are copied only to a dc that is on screen.
  PaintContext.WindowDc = plat::IsOnScreen(dc) ? dc : nullptr;
  PaintStepCounter = 0;
  // With no dc there is nothing to show steps on, so steps are turned off.
  if (dc == nullptr) PaintContext.PaintStep = PAINT_STEP_OFF;
  if (object != nullptr)
    PaintOneObject(object);
  else
    ShowData();
  // The single final copy, made after the steps are done.
  if (dc != nullptr) CopyPaintDibToDc(dc, 0, 0);
  PaintContext.WindowDc = savedWindow;
  PaintStepCounter = savedCounter;
  PaintContext.PaintStep = savedStep;
  PutPaletteBack(dc, oldPalette);

  SetPixel(ppmH, ppmV);
  RestoreDrawPlace(&savedPlace);
  RestorePaintDevice();
  SetPaintSize(savedSize.cx, savedSize.cy);
  return 1;
}

int TMapPaint::PaintDevice(HDC dc, int erase, const RECT& rect, TObjectInfo* object,
                           int keepPalette, const PRINTPARM* print) {
  // A null dc paints into the memory image only.
  if (dc == nullptr) return PaintDib(nullptr, erase, rect, object);
  // An empty or reversed rectangle paints nothing, as on the memory-image
  // road (a device without a clip would otherwise take the whole picture).
  if (rect.right <= rect.left || rect.bottom <= rect.top) return 0;
  const LONG width = SideLength(rect.left, rect.right);
  const LONG height = SideLength(rect.top, rect.bottom);

  // A print record supplies the device resolution. Otherwise -1, -1 is passed.
  if (print != nullptr)
    SetPaintDevice(dc, print->ResolutionX, print->ResolutionY);
  else
    SetPaintDevice(dc, -1.0, -1.0);
  const double ppmH = PixelsPerMeterH, ppmV = PixelsPerMeterV;
  SetDevicePixel(this);
  const FRAME savedPlace = *SetDrawPlace(rect);
  SIZE savedSize;
  SetPaintSize(width, height, &savedSize);
  // keepPalette also skips the clip and the text alignment below.
  const HPALETTE oldPalette = keepPalette ? nullptr : TakePalette(dc, Palette);

  HRGN clip = nullptr;
  if (Technology == DT_RASDISPLAY || Technology == DT_RASPRINTER) {
    // The area is erased only below visual type 6 or for a single object.
    if (erase && (VisualType < 6 || object != nullptr)) {
      const RECT area{0, 0, width, height};
      FillDeviceRect(dc, &area, 0xFFFFFFFF);
    }
    if (!keepPalette) clip = ClipAtOrigin(dc, width, height);
  }
  // The node-image flag is off for the whole device painting and then restored.
  const LONG nodes = NodeImageFlag;
  NodeImageFlag = 0;
  const UINT align = keepPalette ? 0 : plat::SetTextAlign(dc, TA_BASELINE);

  int result = 1;
  // One object comes first. Then come a high visual type on a display, which goes through the
  // second image; printers, which are printed in bands; and any other device, which takes the
  // before-paint callback and direct drawing.
  if (object != nullptr) {
    PaintOneObject(object);
  } else if (VisualType >= 6 && Technology == DT_RASDISPLAY) {
    result = ShowDataDibToWindow(dc, rect);
  } else if (Technology == DT_RASPRINTER) {
    result = ShowDataDibToDevice(dc, rect, print != nullptr ? print->Mirror : 0);
  } else {
    if (BeforePaintCall != nullptr) {
      RECT r = rect;
      BeforePaintCall(BeforePaintParameter, dc, &r);
    }
    ShowData();
  }

  // The restore is done in reverse order of the setup.
  if (!keepPalette) plat::SetTextAlign(dc, align);
  NodeImageFlag = nodes;
  ReleaseClip(dc, clip);
  PutPaletteBack(dc, oldPalette);
  RestorePaintDevice();
  SetPixel(ppmH, ppmV);
  RestoreDrawPlace(&savedPlace);
  SetPaintSize(savedSize.cx, savedSize.cy);
  return result;
}

int TMapPaint::PaintObject(HDC dc, int erase, const RECT& rect, TObjectInfo* object, int keep) {
  if (object == nullptr) return 0;
  // keep is passed through as keepPalette.
  if (VisualType > 2) return PaintDevice(dc, erase, rect, object, keep, nullptr);
  return PaintDib(dc, erase, rect, object);
}

// ---------------------------------------------------------------------------
// The parts of a device picture

int TMapPaint::ShowLayersOf(int over) {
  // A break, meaning GoOn is false, gives -1. A kind without a Show painter counts as painted.
  auto show = [&](int kind) {
    if (!GoOn()) return -1;
    const DOCUMENTKIND& slot = DocumentKinds[kind];
    return slot.Show != nullptr && slot.Show(this, over) < 0 ? -1 : 1;
  };
  // A colour style of -1 skips both MTR and MTL. Otherwise they are shown with MtrShadow at 0, and
  // it is restored even after a stop.
  if (MtrPalette.GetColorStyle() != -1) {
    const LONG shadow = MtrShadow;
    MtrShadow = 0;
    const int result = show(DOCKIND_MTR) < 0 || show(DOCKIND_MTL) < 0 ? -1 : 1;
    MtrShadow = shadow;
    if (result < 0) return -1;
  }
  if (show(DOCKIND_RST) < 0 || show(DOCKIND_MTQ) < 0) return -1;
  return 1;
}

void TMapPaint::ShowShadowPass() {
  // The shadow pass draws MTR and MTL again at style -1. It stops at the first negative result and
  // restores the style afterwards.
  if (!MtrShadow) return;
  const int style = MtrPalette.GetColorStyle();
  MtrPalette.SetColorStyle(-1);
  for (int kind : {DOCKIND_MTR, DOCKIND_MTL}) {
    const DOCUMENTKIND& slot = DocumentKinds[kind];
    if (slot.Show != nullptr && slot.Show(this, 0) < 0) break;
  }
  MtrPalette.SetColorStyle(style);
}

int TMapPaint::ShowSites(int over) {
  if (!GoOn()) return -1;
  const DOCUMENTKIND& sites = DocumentKinds[DOCKIND_SITE];
  return sites.Show != nullptr && sites.Show(this, over) < 0 ? -1 : 1;
}

int TMapPaint::MainMapShown() const {
  // The main map shows only if it is active, its view flag is set, and ShowScale lies within
  // VisibleBottom to VisibleTop inclusive.
  return TMap::IsActive() && ViewFlag && VisibleBottom <= ShowScale && ShowScale <= VisibleTop;
}

int TMapPaint::ShowVisibleMap() {
  // Returns 0 when nothing is to be shown, -1 on a break, and 1 otherwise.
  if (!MainMapShown() || Count() < 1) return 0;
  if (!GoOn()) return -1;
  return ShowMap() == -1 ? -1 : 1;
}

int TMapPaint::ShowDataDibToWindow(HDC dc, const RECT& rect) {
  const int64_t width = int64_t(rect.right) - rect.left;
  const int64_t height = int64_t(rect.bottom) - rect.top;
  if (width <= 0 || height <= 0) return 1;
  // A picture larger than the memory image, or having no paint dc, falls back to the band road.
  if (GetPaintDc() == nullptr || width > ImageWidth() || height > PaintContext.PictureHeight)
    return ShowDataDibToDevice(dc, rect, 0);
  if (!MakeSecondImage(ImageWidth(), PaintContext.PictureHeight)) return 0;
  // Drawing callbacks are turned off, and the scale method is taken from its value. Neither is
  // restored at the end.
  SetDrawingCallbacks(nullptr);
  ScaleMethod = ScaleMethodValue;

  const LONG margin = PaintContext.TopMargin;
  const HDC paintDc = PaintDc;
  const double ppmH = PixelsPerMeterH, ppmV = PixelsPerMeterV;
  PaintContext.TopMargin = 0;
  PaintDc = Second.Dc;
  const FRAME savedPlace = *SetDrawPlace(rect);
  SIZE savedSize;
  SetPaintSize(LONG(width), LONG(height), &savedSize);
  const int64_t stride = int64_t(Second.Width) * 4;
  // The section is bottom-up, so picture rows 0 to height-1 are the last height rows in memory.
  // With Height 600 and height 400, memory rows 200 to 599 are whitened.
  std::memset(Second.Bits + (Second.Height - height) * stride, 0xFF, size_t(height * stride));

  // Layers under the map come first. Then sites, the main map and sites above it are drawn inside
  // TSecondPicture, and finally layers above and the shadow pass. A break stops the remaining
  // steps.
  if (ShowLayersOf(0) >= 0) {
    bool stopped;
    {
      const TSecondPicture picture;
      stopped = ShowSites(0) < 0 || ShowVisibleMap() < 0 || ShowSites(1) < 0;
    }
    if (!stopped && ShowLayersOf(1) >= 0) ShowShadowPass();
  }
  // The image is copied even after a break, so a stopped painting shows what was drawn.
  plat::BitBlt(dc, 0, 0, LONG(width), LONG(height), Second.Dc, 0, 0, SRCCOPY);

  PaintContext.TopMargin = margin;
  SetPixel(ppmH, ppmV);
  RestoreDrawPlace(&savedPlace);
  SetPaintSize(savedSize.cx, savedSize.cy);
  PaintDc = paintDc;
  return 1;
}

int TMapPaint::PaintThroughPicture(HDC dc, const RECT& rect,
                                   const std::function<int(HDC)>& paint) {
  const int64_t width = int64_t(rect.right) - rect.left;
  const int64_t height = int64_t(rect.bottom) - rect.top;
  // Any condition that is not met, or a second image that cannot be made, returns
  // PICTURE_ROAD_CLOSED without drawing, so the caller must paint some other way.
  if (GetDrawingCallbacks() != nullptr || DeviceKind(dc) != DT_RASDISPLAY ||
      (plat::GetDeviceCaps(dc, RASTERCAPS) & RC_BITBLT) == 0 ||
      plat::GetDeviceCaps(dc, BITSPIXEL) < 24 || width <= 0 || height <= 0 ||
      GetPaintDc() == nullptr || width > ImageWidth() || height > PaintContext.PictureHeight ||
      !MakeSecondImage(ImageWidth(), PaintContext.PictureHeight))
    return PICTURE_ROAD_CLOSED;
  const LONG w = LONG(width), h = LONG(height);
  // The window's current pixels are the background that paint draws over.
  plat::BitBlt(Second.Dc, 0, 0, w, h, dc, 0, 0, SRCCOPY);
  int result;
  {
    const TSecondPicture picture;
    result = paint(Second.Dc);
  }
  // The copy back is clipped to the rect's size at the dc's origin.
  HRGN clip = ClipAtOrigin(dc, w, h);
  plat::BitBlt(dc, 0, 0, w, h, Second.Dc, 0, 0, SRCCOPY);
  ReleaseClip(dc, clip);
  return result;
}

int TMapPaint::ShowDataDibToDevice(HDC dc, const RECT& rect, int mirror) {
  const int64_t width = int64_t(rect.right) - rect.left;
  const int64_t height = int64_t(rect.bottom) - rect.top;
  if (width <= 0 || height <= 0) return 1;
  // The width is padded to 4 pixels at 3 bytes each. Width 1001 gives padded 1004 and rowLength
  // 3012.
  const int64_t padded = (width + 3) & ~int64_t(3);
  const int64_t rowLength = padded * 3;
  const int64_t limit = PRINT_BAND_BYTES / rowLength;
  // Rows per band are bounded by PRINT_BAND_BYTES / rowLength, with at least 1. The bitmap height
  // is rounded up to 32: a band of 250 rows gets 256.
  const int64_t band = std::max<int64_t>(height >= limit ? limit : height, 1);
  const int64_t rows = (band + 31) & ~int64_t(31);  // of each band bitmap

  BITMAPINFO info{};
  BAND first, second;
  // Every size passed on must fit LONG and DWORD.
  const bool fits = padded <= INT32_MAX && rowLength * rows <= INT32_MAX;
  if (fits)
    info.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), LONG(padded), LONG(rows), 1, 24,
                                      BI_RGB, DWORD(rows * rowLength), 0, 0, 0, 0};
  // The first band is compatible with the device. The text band is compatible with the screen.
  if (!fits || !first.Make(dc, &info)) {
    ShowErrorMessage(MAPERR_MEMORY, "MapPrint Step1");
    return 0;
  }
  if (!second.Make(nullptr, &info)) {
    ShowErrorMessage(MAPERR_MEMORY, "MapPrint Step2");
    return 0;
  }
  SetDrawingCallbacks(nullptr);
  ScaleMethod = ScaleMethodValue;

  POINT origin{0, 0};
  plat::GetViewportOrgEx(dc, &origin);
  // The origin is set to 0 while printing, so the bands are placed explicitly at origin.x and
  // origin.y + printed, and it is restored after the loop.
  plat::SetViewportOrgEx(dc, 0, 0, nullptr);
  const HDC paintDc = PaintDc, textDc = TextDc;
  bool stopped = false;
  for (int64_t printed = 0; printed < height && !stopped; printed += band) {
    const LONG n = LONG(std::min(band, height - printed));
    const double ppmH = PixelsPerMeterH, ppmV = PixelsPerMeterV;
    PaintDc = first.Dc;
    TextDc = second.Dc;
    // Each band paints the rect's rows from printed to printed + n.
    const RECT place{rect.left, LONG(rect.top + printed), rect.right, LONG(rect.top + printed + n)};
    const FRAME savedPlace = *SetDrawPlace(place);
    SIZE savedSize;
    SetPaintSize(LONG(width), n, &savedSize);
    std::memset(first.Bits, 0xFF, size_t(rows * rowLength));

    stopped = ShowLayersOf(0) < 0 || ShowSites(0) < 0;
    if (!stopped && MainMapShown()) {
      // Texts go to the second band, over the key colour (blue 1).
      for (int64_t i = 0; i < rows * padded; ++i) {
        second.Bits[3 * i] = 1;
        second.Bits[3 * i + 1] = second.Bits[3 * i + 2] = 0;
      }
      stopped = ShowVisibleMap() < 0;
      // Row r of the band lies at memory row rows-1-r. Each text pixel that differs from the key
      // colour replaces the map pixel.
      for (LONG r = 0; r < n; ++r) {
        const int64_t offset = (rows - 1 - r) * rowLength;
        const BYTE* t = second.Bits + offset;
        BYTE* p = first.Bits + offset;
        for (int64_t x = 0; x < width; ++x, t += 3, p += 3)
          if (t[0] != 1 || t[1] != 0 || t[2] != 0) p[0] = t[0], p[1] = t[1], p[2] = t[2];
      }
    }
    if (!stopped) stopped = ShowSites(1) < 0 || ShowLayersOf(1) < 0;
    if (!stopped) ShowShadowPass();
    // Mirroring swaps pixel triples from both ends of each band row.
    if (mirror) {
      for (LONG r = 0; r < n; ++r) {
        BYTE* row = first.Bits + (rows - 1 - r) * rowLength;
        for (int64_t a = 0, b = width - 1; a < b; ++a, --b)
          std::swap_ranges(row + 3 * a, row + 3 * a + 3, row + 3 * b);
      }
    }
    // The source starts at scan rows-n of the bottom-up bitmap, which is its top n rows, where the
    // band was drawn.
    plat::SetDIBitsToDevice(dc, origin.x, LONG(origin.y + printed), DWORD(width), DWORD(n), 0,
                            LONG(rows - n), 0, UINT(rows), first.Bits, &info, DIB_RGB_COLORS);
    // The state is restored after every band, not once at the end.
    SetPixel(ppmH, ppmV);
    RestoreDrawPlace(&savedPlace);
    SetPaintSize(savedSize.cx, savedSize.cy);
    PaintDc = paintDc;
    TextDc = textDc;
  }
  plat::SetViewportOrgEx(dc, origin.x, origin.y, nullptr);
  return 1;
}

// ---------------------------------------------------------------------------
// One layer alone

int TMapPaint::PaintLayer(HDC dc, const RECT& rect, int kind, int n) {
  if (dc == nullptr || GetPaintDc() == nullptr || PaintContext.PictureTop == nullptr ||
      PaintContext.BytesPerPixel != 4)
    return 0;
  RECT place;
  if (!CutToImage(rect, &place)) return 0;
  const LONG width = place.right - place.left, height = place.bottom - place.top;
  // A single layer always paints at visual type 1, and the old type is restored at the end.
  const int type = SetVisualType(1);
  const double ppmH = PixelsPerMeterH, ppmV = PixelsPerMeterV;
  SetPixel(0.0, 0.0);
  const FRAME savedPlace = *SetDrawPlace(place);
  SetPaintDevice(PaintContext.MemoryDc, -1.0, -1.0);
  SIZE savedSize;
  SetPaintSize(width, height, &savedSize);
  FillImage(width, height, SwapRedBlue(MapPalette.Colors[0]));
  MapPalette.SetPaletteDib();
  const HPALETTE oldPalette = TakePalette(dc, Palette);
  const HDC savedWindow = PaintContext.WindowDc;
  const LONG savedCounter = PaintStepCounter;
  const LONG savedStep = PaintContext.PaintStep;
  PaintContext.WindowDc = plat::IsOnScreen(dc) ? dc : nullptr;  // as in PaintDib
  PaintStepCounter = 0;
  // Steps are off for any dc that is not a display.
  if (DeviceKind(dc) != DT_RASDISPLAY) PaintContext.PaintStep = PAINT_STEP_OFF;
  SetDrawingCallbacks(nullptr);
  ScaleMethod = ScaleMethodValue;

  // Site 0 stands for the main map. Any other site or kind goes to the kind's ShowUnit. A kind
  // without one paints only the background, and 1 is still returned.
  if (kind == DOCKIND_SITE && n == 0) {
    ShowMap();
  } else if (DocumentKinds[kind].ShowUnit != nullptr) {
    DocumentKinds[kind].ShowUnit(this, n);
  }
  // GDI drawing into the memory context is flushed before the image is copied out.
  plat::GdiFlush();
  CopyPaintDibToDc(dc, 0, 0);

  PaintContext.WindowDc = savedWindow;
  PaintStepCounter = savedCounter;
  PaintContext.PaintStep = savedStep;
  PutPaletteBack(dc, oldPalette);
  SetPixel(ppmH, ppmV);
  RestoreDrawPlace(&savedPlace);
  RestorePaintDevice();
  SetPaintSize(savedSize.cx, savedSize.cy);
  SetVisualType(type);
  return 1;
}

int TMapPaint::PaintSite(HDC dc, int, const RECT& rect, int n) {
  // The erase argument is ignored. The layer wrappers below do the same and also ignore their last
  // argument.
  return PaintLayer(dc, rect, DOCKIND_SITE, n);
}

int TMapPaint::PaintRst(HDC dc, int, const RECT& rect, int n, int) {
  return PaintLayer(dc, rect, DOCKIND_RST, n);
}

int TMapPaint::PaintMtr(HDC dc, int, const RECT& rect, int n, int) {
  return PaintLayer(dc, rect, DOCKIND_MTR, n);
}

int TMapPaint::PaintMtl(HDC dc, int, const RECT& rect, int n, int) {
  return PaintLayer(dc, rect, DOCKIND_MTL, n);
}

int TMapPaint::PaintMtq(HDC dc, int, const RECT& rect, int n, int) {
  return PaintLayer(dc, rect, DOCKIND_MTQ, n);
}

// ---------------------------------------------------------------------------
// Legend samples

float TMapPaint::ExampleZoom(int width, int height, int code, const char* parm) {
  // Both sides above 48 pixels give 1. For code 149, a LONG read at offset 48 of parm that is
  // below 2000 gives 1. For example, 32 × 32 with 1500 gives 1.0, and with 3000 gives 0.5.
  if (width > 48 && height > 48) return 1.0f;
  if (code == 149 && parm != nullptr) {
    LONG size;
    std::memcpy(&size, parm + 48, sizeof size);
    if (size < 2000) return 1.0f;
  }
  return 0.5f;
}

int TMapPaint::PaintExampleObject(HDC dc, const RECT& rect, int code, const char* parm,
                                  POLYDATA* data, int erase) {
  // The switch is set only while a sample is painted.
  PaintExampleSwitch = 1;
  int result;
  if (VisualType <= 2) {
    result = PaintExampleObjectDib(dc, rect, code, parm, data, erase);
  } else {
    const LONG nodes = NodeImageFlag;
    NodeImageFlag = 0;
    result = PaintExampleObjectDevice(dc, rect, code, parm, data);
    NodeImageFlag = nodes;
  }
  PaintExampleSwitch = 0;
  return result;
}

int TMapPaint::PaintExampleObjectDib(HDC dc, const RECT& rect, int code, const char* parm,
                                     POLYDATA* data, int erase) {
  // The code must lie within 0 to PRIM_COUNT-1, because it indexes the painter tables.
  if (parm == nullptr || !HasPoints(data) || code < 0 || code >= PRIM_COUNT) return 0;
  if (GetPaintDc() == nullptr || PaintContext.PictureTop == nullptr ||
      PaintContext.BytesPerPixel != 4)
    return 0;
  // Only the size is cut. The sample is drawn at the image's top-left corner and copied to the dc
  // at the rect's corner.
  const LONG width = LONG(std::min<int64_t>(int64_t(rect.right) - rect.left, ImageWidth()));
  const LONG height =
      LONG(std::min<int64_t>(int64_t(rect.bottom) - rect.top, PaintContext.PictureHeight));
  if (width <= 0 || height <= 0) return 0;
  SetPaintDevice(PaintContext.MemoryDc, -1.0, -1.0);
  // The image width and height are temporarily set to the sample's size and put back at the end.
  const LONG savedWidth = PaintContext.ImageWidth, savedHeight = PaintContext.ImageHeight;
  PaintContext.ImageWidth = width;
  PaintContext.ImageHeight = height;
  if (erase) FillImage(width, height, SwapRedBlue(MapPalette.Colors[0]));
  MapPalette.SetPaletteDib();
  // Code 250 (a plug-in library's sample) takes the table's painter of
  // library images until the plug-in libraries paint samples of their own.
  const IMGPAINTER painter = DibBlock[code];
  // A null painter draws nothing, but 1 is still returned.
  if (painter != nullptr) painter(this, data, parm, ExampleZoom(width, height, code, parm));
  plat::GdiFlush();
  if (dc != nullptr) {
    const HPALETTE oldPalette = TakePalette(dc, Palette);
    CopyPaintDibToDc(dc, rect.left, rect.top);
    PutPaletteBack(dc, oldPalette);
  }
  PaintContext.ImageWidth = savedWidth;
  PaintContext.ImageHeight = savedHeight;
  RestorePaintDevice();
  return 1;
}

int TMapPaint::PaintExampleObjectDevice(HDC dc, const RECT& rect, int code, const char* parm,
                                        POLYDATA* data) {
  if (dc == nullptr || parm == nullptr || !HasPoints(data) || code < 0 || code >= PRIM_COUNT)
    return 0;
  // An empty or reversed rectangle holds no sample, as on the memory-image
  // road.
  const LONG width = SideLength(rect.left, rect.right);
  const LONG height = SideLength(rect.top, rect.bottom);
  if (width == 0 || height == 0) return 0;
  SetPaintDevice(dc, -1.0, -1.0);
  const double ppmH = PixelsPerMeterH, ppmV = PixelsPerMeterV;
  SetDevicePixel(this);
  const LONG savedWidth = PaintContext.ImageWidth, savedHeight = PaintContext.ImageHeight;
  PaintContext.ImageWidth = width;
  PaintContext.ImageHeight = height;
  POINT oldOrigin{0, 0};
  // The origin is moved to the rect's corner, so the painter draws at (0, 0) and the clip sits
  // there.
  plat::OffsetViewportOrgEx(dc, rect.left, rect.top, &oldOrigin);
  HRGN clip = nullptr;
  if (Technology == DT_RASDISPLAY || Technology == DT_RASPRINTER)
    clip = ClipAtOrigin(dc, width, height);
  SetPaintSize(width, height);
  const HPALETTE oldPalette = TakePalette(dc, Palette);
  const LONG nodes = NodeImageFlag;
  NodeImageFlag = 0;

  const IMGPAINTER painter = DeviceBlock[code];
  if (painter != nullptr) painter(this, data, parm, ExampleZoom(width, height, code, parm));

  NodeImageFlag = nodes;
  ReleaseClip(dc, clip);
  plat::SetViewportOrgEx(dc, oldOrigin.x, oldOrigin.y, nullptr);
  PutPaletteBack(dc, oldPalette);
  RestorePaintDevice();
  SetPixel(ppmH, ppmV);
  PaintContext.ImageWidth = savedWidth;
  PaintContext.ImageHeight = savedHeight;
  // The paint size is set back from the saved image width and height.
  SetPaintSize(savedWidth, savedHeight);
  return 1;
}

// ---------------------------------------------------------------------------
// Callers' images

int TMapPaint::PaintDibToDib32(char* bits, int rowLength, int rows, const RECT& rect) {
  if (bits == nullptr || rowLength <= 0 || rows <= 0) return 0;
  // Paint with a null dc always ends on the memory-image road, whatever the visual type.
  if (!Paint(nullptr, 1, rect)) return 0;
  const int64_t height =
      std::min<int64_t>({int64_t(rect.bottom) - rect.top, rows, PaintContext.PictureHeight});
  const int64_t bytes = std::min<int64_t>(
      {(int64_t(rect.right) - rect.left) * 4, rowLength, int64_t(PaintContext.Stride)});
  // The caller's buffer is bottom-up, so the picture's top row goes to its last row. Each row
  // copies the smallest of the rect width × 4, rowLength and stride: a 300-pixel rect copies 1200
  // bytes.
  char* top = bits + int64_t(rows - 1) * rowLength;
  for (int64_t row = 0; row < height && bytes > 0; ++row)
    std::memcpy(top - row * rowLength, PaintContext.PictureTop - row * PaintContext.Stride,
                size_t(bytes));
  return 1;
}

int TMapPaint::PaintDibToImage(char* bits, int width, int height, int rows, const RECT& rect,
                               TObjectInfo* object) {
  if (bits == nullptr || width <= 0 || height <= 0 || rows <= 0) return 0;
  // Painting at visual type 1 uses the map palette, and the type is restored at once.
  const int type = SetVisualType(1);
  const int painted = PaintDib(nullptr, 1, rect, object);
  SetVisualType(type);
  RECT place;
  if (!painted || !CutToImage(rect, &place)) return 0;
  // rows and height each bound the row count. Target rows are width bytes long, top-down, with row
  // 0 being the picture's top.
  const int64_t n = std::min<int64_t>({rows, height, int64_t(place.bottom) - place.top});
  const int64_t columns = std::min<int64_t>(width, int64_t(place.right) - place.left);

  // The palette in image pixel order, and the entries found for the last
  // colours seen.
  const int count = std::clamp<int>(MapPalette.Count, 1, MAP_PALETTE_SIZE);
  DWORD entries[MAP_PALETTE_SIZE];
  for (int i = 0; i < count; ++i) entries[i] = SwapRedBlue(MapPalette.Colors[i]) & 0xFFFFFF;
  constexpr int kCache = 1024;
  DWORD cachedColour[kCache];
  BYTE cachedIndex[kCache];
  // No colour masked to 24 bits equals 0xFFFFFFFF, so every slot starts empty.
  std::fill(cachedColour, cachedColour + kCache, 0xFFFFFFFFu);
  for (int64_t row = 0; row < n; ++row) {
    const DWORD* source =
        reinterpret_cast<const DWORD*>(PaintContext.PictureTop - row * PaintContext.Stride);
    BYTE* target = reinterpret_cast<BYTE*>(bits) + row * width;
    for (int64_t x = 0; x < columns; ++x) {
      const DWORD c = source[x] & 0xFFFFFF;
      // The 32-bit product wraps, and its top 10 bits give a slot from 0 to 1023, matching kCache.
      // Two colours sharing a slot replace each other's entry.
      const int slot = int((c * 2654435761u) >> 22);
      if (cachedColour[slot] != c) {
        // The equal entry, else the nearest (the first of equal distances;
        // none nearer than 0xFFFFFF leaves 0).
        int best = 0;
        LONG distance = 0xFFFFFF;
        for (int i = 0; i < count; ++i) {
          const LONG d = ColorDistance(entries[i], c);
          if (d < distance) {
            distance = d;
            best = i;
            // An exact match ends the search at once.
            if (d == 0) break;
          }
        }
        cachedColour[slot] = c;
        cachedIndex[slot] = BYTE(best);
      }
      target[x] = cachedIndex[slot];
    }
  }
  return 1;
}

int TMapPaint::PaintObjectToImage(char* bits, int width, int height, int rows, const RECT& rect,
                                  TObjectInfo* object) {
  if (object == nullptr) return 0;
  return PaintDibToImage(bits, width, height, rows, rect, object);
}

// ---------------------------------------------------------------------------
// Drawing callbacks

int TMapPaint::PaintToScript(int resolutionX, int resolutionY, DrawingCallbackTable* table) {
  if (table == nullptr) return 0;
  const double zoom = DrawScale;
  // The view scale is set to 1 and the visual type to 3 for the pass. Both are restored at the
  // end.
  SetViewScale(1.0);
  const int type = SetVisualType(3);
  // The given resolutions are multiplied by 0.0254: 300 gives 7.62.
  SetPaintDevice(PaintDc, resolutionX * 2.54 * 0.01, resolutionY * 2.54 * 0.01);
  // The frame's Y extent gives the width and its X extent the height. With X from 0 to 999 and Y
  // from 0 to 1999, the rect is 2000 × 1000.
  const RECT whole{0, 0, PictureFrame.Y2 - PictureFrame.Y1 + 1,
                   PictureFrame.X2 - PictureFrame.X1 + 1};
  const FRAME savedPlace = *SetDrawPlace(whole);
  SIZE savedSize;
  SetPaintSize(whole.right, whole.bottom, &savedSize);
  const LONG nodes = NodeImageFlag;
  NodeImageFlag = 0;
  const LONG step = PaintContext.PaintStep, counter = PaintStepCounter;
  // A step of 32 is used while the table draws.
  PaintContext.PaintStep = 32;
  PaintStepCounter = 0;
  ScaleMethod = ScaleMethodValue;
  SetDrawingCallbacks(table);

  if (table->ProgressCall != nullptr) table->ProgressCall(0);
  // The main map sheet by sheet (a map kept in plane metres as a whole),
  // then the visible user maps; the progress counts both.
  const bool map = TMap::IsActive() && ViewFlag && Count() > 0;
  // A map in plane metres is painted in one pass. Otherwise each sheet is painted in its own pass.
  const int parts = (map ? (IsRealPlace() ? 1 : Count()) : 0);
  const int total = parts + GetSiteCount();
  int done = 0, shown = 0;
  // Each finished part raises the percentage. A report is sent only when the percentage rises and
  // stays below 100, and 100 is sent once at the end. The lambda runs only when a loop does, so
  // total is never 0 there. A result of -1 stops everything.
  auto painted = [&](int result) {
    const int percent = ++done * 100 / total;
    if (percent > shown && percent < 100 && table->ProgressCall != nullptr)
      table->ProgressCall(percent);
    shown = percent;
    return result != -1;
  };
  bool going = true;
  // The map's colours are taken before its sheets are painted.
  if (map) TakeMapColors(this);
  for (int n = 1; n <= parts && going; ++n)
    going = painted(IsRealPlace() ? ShowMapBySelect(this, &MainViewSelect) : ShowList(n));
  for (int n = 1; n <= GetSiteCount() && going; ++n) {
    SITENODE* node = GetSiteChain(n);
    // A missing node ends the site loop.
    if (node == nullptr) break;
    const bool shows = node->Map.ViewFlag && node->ViewSelect.CheckList(1);
    // A hidden site still counts as done toward progress.
    going = painted(shows ? ShowMapBySelect(&node->Map, &node->ViewSelect) : 1);
  }
  if (table->ProgressCall != nullptr) table->ProgressCall(100);

  // The callbacks are turned off before the saved state is put back.
  SetDrawingCallbacks(nullptr);
  PaintContext.PaintStep = step;
  PaintStepCounter = counter;
  NodeImageFlag = nodes;
  RestoreDrawPlace(&savedPlace);
  SetPaintSize(savedSize.cx, savedSize.cy);
  RestorePaintDevice();
  SetVisualType(type);
  SetViewScale(zoom);
  return 1;
}
