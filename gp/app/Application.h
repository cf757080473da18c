#pragma once
// The application's name and creator code, set at the platform library's start.

#include "gp/filetypes/FileTypeMacMagic.h"

namespace ZV::GP {

class Application {
public:
    // Copies at most 255 bytes of the name followed by a NUL (a longer name is cut).
    static void setName(char const* name);
    static void setSignature(FileTypeMacMagic signature);

    // The name, initially "Zavel"; the message box's default caption.
    static char s_pAppName[256];
    // The creator code; 0 until the library's start.
    static FileTypeMacMagic s_appSignature;
};

// Whether the process runs with root rights.
class Authentication {
public:
    // s_bProcessElevated = effective and real user ids are both 0. Always true.
    static bool init();
    static void deInit();

    static bool s_bProcessElevated;
};

} // namespace ZV::GP
