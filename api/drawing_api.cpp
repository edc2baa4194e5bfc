// Screen precision.
#include "api/drawing_api.h"

#include "common/door.h"
#include "drawing/markcontour.h"
#include "drawing/paintcontext.h"

// Screen size, scale and precision are library-wide values with no handle. Each getter and setter
// pair reads and writes one value through the painting context.
MAPAPI LONG WINAPI mapGetScreenSize(void) MC_DOOR { return GetScreenSizeValue(); } MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapSetScreenSize(LONG size) MC_DOOR {
  return SetScreenSizeValue(size);
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapSetScreenSizeEx(LONG size, LONG) MC_DOOR {
  // The second argument is ignored, so mapSetScreenSizeEx sets exactly what mapSetScreenSize does.
  return SetScreenSizeValue(size);
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapGetScreenScale(void) MC_DOOR {
  return GetScreenScaleValue();
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapSetScreenScale(LONG scale) MC_DOOR {
  return SetScreenScaleValue(scale);
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapGetScreenPrecision(void) MC_DOOR {
  // Precision is kept as pixels per metre, so these two functions read and set that value
  // directly.
  return GetScreenPixelsPerMeter();
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapSetScreenPrecision(LONG precision) MC_DOOR {
  return SetScreenPixelsPerMeter(precision);
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapScreenMeter2Pixel(double metre) MC_DOOR {
  return ScreenMeter2Pixel(metre);
} MC_DOOR_FAILS(0)

MAPAPI double WINAPI mapScreenPixel2Meter(LONG pixel) MC_DOOR {
  return ScreenPixel2Meter(pixel);
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapMarkVectorization(LONG size, const char* mark, LONG length,
                                        char* buffer) MC_DOOR {
  // The mark text, its length and the caller's output buffer go to VectorizeMark as given, and the
  // answer is its return.
  return VectorizeMark(size, mark, length, buffer);
} MC_DOOR_FAILS(0)
