// Services a host installs or sets.
#include "api/host_api.h"

#include "common/door.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/hostdc.h"
#include "platform/library.h"
#include "platform/profile.h"
#include "platform/ui.h"

MAPAPI PLATMESSAGEBOX WINAPI platSetMessageBoxHook(PLATMESSAGEBOX hook, void* context) MC_DOOR {
  // The answer is the PLATMESSAGEBOX that plat::SetMessageBoxHook gives back, and context is
  // handed over together with the new hook.
  return plat::SetMessageBoxHook(hook, context);
} MC_DOOR_FAILS(0)

MAPAPI HWND WINAPI platCreateWindow(PLATWNDPROC proc, void* context, int width,
                                    int height) MC_DOOR {
  // The host's window procedure and context go to the platform layer together with the size.
  return plat::CreateHostWindow(proc, context, width, height);
} MC_DOOR_FAILS(0)

MAPAPI int WINAPI platDestroyWindow(HWND window) MC_DOOR {
  return plat::DestroyHostWindow(window);
} MC_DOOR_FAILS(0)

MAPAPI void WINAPI platAddLibraryFolder(const char* folder) MC_DOOR {
  plat::AddLibraryFolder(folder);
} MC_DOOR_FAILS()

MAPAPI void WINAPI platSetSystemProfile(const char* fileName) MC_DOOR {
  plat::SetSystemProfile(fileName);
} MC_DOOR_FAILS()

static_assert(PLATBITMAP_MAXSIDE == plat::kHostBitmapMaxSide);
// These checks stop the build if the public constants differ from the platform's. The bitmap side
// limit and the three device kinds must equal their internal values because platSetDeviceKind
// passes kind through unchanged.
static_assert(PLATDEVICE_PLOTTER == DT_PLOTTER && PLATDEVICE_DISPLAY == DT_RASDISPLAY &&
              PLATDEVICE_PRINTER == DT_RASPRINTER);

MAPAPI HDC WINAPI platCreateBitmapDC(LONG width, LONG height, LONG topDown) MC_DOOR {
  // Any nonzero topDown counts as true, and width and height go through as given.
  return plat::CreateBitmapDc(width, height, topDown != 0);
} MC_DOOR_FAILS(0)

MAPAPI void* WINAPI platGetBitmapBits(HDC dc, LONG* stride) MC_DOOR {
  // step starts at 0, so a stride of 0 is reported when BitmapDcBits leaves it unset. stride may
  // be null when only the bits are wanted.
  int step = 0;
  BYTE* bits = plat::BitmapDcBits(dc, &step);
  if (stride) *stride = step;
  return bits;
} MC_DOOR_FAILS(0)

MAPAPI int WINAPI platDeleteBitmapDC(HDC dc) MC_DOOR {
  // The platform's bool is turned into 1 or 0 for the C caller.
  return plat::DeleteBitmapDc(dc) ? 1 : 0;
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI platSetDeviceKind(HDC dc, LONG kind, LONG dpiX, LONG dpiY) MC_DOOR {
  // kind uses the PLATDEVICE values, which equal the platform's device kinds as asserted above.
  // dpiX and dpiY pass unchanged.
  return plat::SetBitmapDcKind(dc, kind, dpiX, dpiY);
} MC_DOOR_FAILS(0)

MAPAPI HDC WINAPI platGetDC(HWND window) MC_DOOR { return plat::GetDC(window); } MC_DOOR_FAILS(0)

MAPAPI int WINAPI platReleaseDC(HWND window, HDC dc) MC_DOOR {
  return plat::ReleaseDC(window, dc);
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI platReadWindowPixels(HWND window, void* bits, LONG stride, LONG width,
                                        LONG height) MC_DOOR {
  // bits is the caller's buffer, cast to bytes. stride, width and height describe its layout and
  // are passed as given.
  return plat::ReadWindowPixels(window, static_cast<BYTE*>(bits), stride, width, height);
} MC_DOOR_FAILS(0)
