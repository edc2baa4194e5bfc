// Code-page conversion of texts.
#include "api/codepage_api.h"

#include "common/codepage.h"
#include "common/door.h"

// Each wrapper passes the text pointer and length straight to its converter and returns the
// converter's pointer unchanged.
MAPAPI char* WINAPI Win2Dos(char* text, int length) MC_DOOR {
  return cpWin2Dos(text, length);
} MC_DOOR_FAILS(0)
MAPAPI char* WINAPI Ansi2Dos(char* text, int length) MC_DOOR {
  return cpAnsi2Dos(text, length);
} MC_DOOR_FAILS(0)
MAPAPI char* WINAPI Dos2Win(char* text, int length) MC_DOOR {
  return cpDos2Win(text, length);
} MC_DOOR_FAILS(0)
MAPAPI char* WINAPI Text2Win(char* text, int length) MC_DOOR {
  return cpText2Win(text, length);
} MC_DOOR_FAILS(0)
MAPAPI char* WINAPI Koi82Win(char* text, int length) MC_DOOR {
  return cpKoi82Win(text, length);
} MC_DOOR_FAILS(0)
MAPAPI char* WINAPI mapDos2Win(char* text, int length) MC_DOOR {
  // mapDos2Win calls the same converter as Text2Win, cpText2Win, and not cpDos2Win.
  return cpText2Win(text, length);
} MC_DOOR_FAILS(0)
