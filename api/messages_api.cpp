// Errors, messages, the host message window and library settings.
#include "api/messages_api.h"

#include "common/door.h"
#include "common/language.h"
#include "common/messages.h"
#include "platform/ui.h"

MAPAPI int WINAPI ErrorMessageEx(HWND owner, int code, const char* name) MC_DOOR {
  // Shows the message for the code and name with the given owner window. ErrorMessage and
  // mapErrorMessage do the same without an owner.
  return ShowErrorMessageEx(owner, code, name);
} MC_DOOR_FAILS(0)

MAPAPI int WINAPI ErrorMessage(int code, const char* name) MC_DOOR {
  return ShowErrorMessage(code, name);
} MC_DOOR_FAILS(0)

MAPAPI int WINAPI mapErrorMessage(int code, const char* name) MC_DOOR {
  return ShowErrorMessage(code, name);
} MC_DOOR_FAILS(0)

MAPAPI int WINAPI mapMessageEnable(int enable) MC_DOOR {
  // Returns whatever MessageEnableSet reports. The flag is read back by both mapIsMessageEnable
  // and IsMessageEnable.
  return MessageEnableSet(enable);
} MC_DOOR_FAILS(0)

MAPAPI int WINAPI mapIsMessageEnable() MC_DOOR { return MessageEnableGet(); } MC_DOOR_FAILS(0)

MAPAPI int WINAPI IsMessageEnable() MC_DOOR { return MessageEnableGet(); } MC_DOOR_FAILS(0)

MAPAPI HWND WINAPI mapSetHandleForMessage(HWND window) MC_DOOR {
  return MessageWindowSet(window);
} MC_DOOR_FAILS(0)

MAPAPI HWND WINAPI mapGetHandleForMessage() MC_DOOR { return MessageWindowGet(); } MC_DOOR_FAILS(0)

MAPAPI int WINAPI mapMessageBox(HWND owner, const char* text, const char* caption,
                                unsigned flags) MC_DOOR {
  // Goes straight to the platform message box; the flags and the result are its own.
  return plat::MessageBoxA(owner, text, caption, flags);
} MC_DOOR_FAILS(0)

MAPAPI int WINAPI SetMapAccessLanguage(int language) MC_DOOR {
  LanguageSet(language);
  // Returns the value asked for, not the value LanguageGet would now report.
  return language;
} MC_DOOR_FAILS(0)

MAPAPI int WINAPI GetMapAccessLanguage() MC_DOOR { return LanguageGet(); } MC_DOOR_FAILS(0)

MAPAPI int WINAPI mapSetMapAccessLanguage(int language) MC_DOOR {
  // Identical to SetMapAccessLanguage, including its return value.
  return SetMapAccessLanguage(language);
} MC_DOOR_FAILS(0)

MAPAPI int WINAPI mapGetMapAccessLanguage() MC_DOOR { return LanguageGet(); } MC_DOOR_FAILS(0)

MAPAPI int WINAPI mapSetPathShell(const char* fileName) MC_DOOR {
  // A null file name returns 0 and leaves the shell path as it was.
  return fileName != nullptr ? PathShellSet(fileName) : 0;
} MC_DOOR_FAILS(0)

MAPAPI const char* WINAPI mapGetPathShell() MC_DOOR { return PathShellGet(); } MC_DOOR_FAILS(0)
