/*
 * Keeps the application's name and creator code in static storage, and records at start whether
 * the process's real and effective user ids are both 0.
 */
#include "gp/app/Application.h"

#include <cstring>
#include <unistd.h>

namespace ZV::GP {

char Application::s_pAppName[256] = "Zavel";
FileTypeMacMagic Application::s_appSignature;

void Application::setName(char const* name)
{
    // strnlen reads at most 255 bytes, so the name needs no NUL within that reach, and index
    // length is at most 255, which leaves room for the NUL in the 256-byte array.
    std::size_t const length = strnlen(name, sizeof s_pAppName - 1);
    std::memcpy(s_pAppName, name, length);
    s_pAppName[length] = '\0';
}

void Application::setSignature(FileTypeMacMagic signature) { s_appSignature = signature; }

bool Authentication::s_bProcessElevated = false;

bool Authentication::init()
{
    s_bProcessElevated = ::geteuid() == 0 && ::getuid() == 0;
    return true;
}

void Authentication::deInit() {}

} // namespace ZV::GP
