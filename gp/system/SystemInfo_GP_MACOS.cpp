// The kernel and Foundation queries behind SystemInfo.
#include "gp/system/SystemInfo.h"
#include "platform/darwin/system/Sysctl.h"

#include <sys/utsname.h>

#include <cctype>
#include <cstring>

namespace ZV::GP {

// Cached results of retrieveCPUInfo and retrieveOSInfo; the tests reset the flag and version to
// force a rerun.
bool SystemInfo2::s_calledRetrieveCPUInfo = false;
std::int32_t SystemInfo2::s_numPhysicalCores = 0;
std::int32_t SystemInfo2::s_numLogicalCores = 0;
std::int32_t SystemInfo2::s_numProcessorPacks = 0;
std::string SystemInfo2::s_processorName;
std::uint64_t SystemInfo2::s_processorSpeed = 0;
zv::commons::VersionNumber SystemInfo2::s_osVersion;
std::uint32_t SystemInfo2::s_osTargetISA = 0;
std::string SystemInfo2::s_modelIdentifier;
std::vector<std::string> SystemInfo2::s_gpuNames;
std::vector<std::uint64_t> SystemInfo2::s_gpuMemorySizes;

namespace {

// Reads one fixed-size sysctl value; a failed read returns a value-initialised T, so callers
// cannot tell a failure from a real zero.
template <class T>
T sysctlValue(const char* name) {
  T value{};
  std::size_t size = sizeof value;
  if (platform::darwin::sysctlbyname(name, &value, &size, nullptr, 0) != 0) return T{};
  return value;
}

}  // namespace

void SystemInfo2::retrieveCPUInfo() {
  // The flag is set before any query, so a failing query is not retried on the next call.
  s_calledRetrieveCPUInfo = true;
  s_numPhysicalCores = sysctlValue<std::int32_t>("hw.physicalcpu");
  s_numLogicalCores = sysctlValue<std::int32_t>("hw.logicalcpu");
  const std::int32_t coreCount = sysctlValue<std::int32_t>("machdep.cpu.core_count");
  // Packages are physical cores divided by cores per package: 4 physical with core_count 2 gives
  // 2. A missing or zero core_count gives 1.
  s_numProcessorPacks = coreCount < 1 ? 1 : s_numPhysicalCores / coreCount;

  // One byte is kept back from sysctl, so the zeroed last byte keeps the name terminated; a failed
  // query leaves the buffer empty.
  char brand[512] = {};
  std::size_t size = sizeof brand - 1;
  platform::darwin::sysctlbyname("machdep.cpu.brand_string", brand, &size, nullptr, 0);
  const char* text = brand;
  while (*text != '\0' && std::isspace(static_cast<unsigned char>(*text))) ++text;
  s_processorName = text;

  // Hertz to megahertz: 4100000000 gives 4100; a failed query gives 0.
  s_processorSpeed = static_cast<std::uint64_t>(sysctlValue<std::int64_t>("hw.cpufrequency_max")) / 1000000;
}

void SystemInfo2::retrieveOSInfo() {
  utsname names{};
  // If uname fails, both version and ISA are reset to zero.
  if (uname(&names) != 0) {
    s_osVersion = {};
    s_osTargetISA = 0;
    return;
  }
  s_osVersion = DETAIL::parseKernelRelease(names.release);
  s_osTargetISA = DETAIL::isaOfMachine(names.machine);
}

namespace DETAIL {

zv::commons::VersionNumber parseKernelRelease(const char* release) {
  std::int32_t parts[3] = {};
  const char* p = release;
  for (int i = 0; i < 3 && p != nullptr; ++i) {
    if (!std::isdigit(static_cast<unsigned char>(*p))) break;
    std::int64_t value = 0;
    while (std::isdigit(static_cast<unsigned char>(*p))) {
      value = std::min<std::int64_t>(value * 10 + (*p++ - '0'), INT32_MAX);
    }
    parts[i] = static_cast<std::int32_t>(value);
    if (*p != '.') break;
    ++p;
  }
  return {parts[0], parts[1], parts[2], 0};
}

std::uint32_t isaOfMachine(const char* machine) {
  // Only exact names match; "riscv64" and any other machine give 0.
  if (std::strcmp(machine, "x86_64") == 0) return 2;
  if (std::strcmp(machine, "arm64") == 0 || std::strcmp(machine, "aarch64") == 0) return 4;
  return 0;
}

}  // namespace DETAIL

// Uses the string's direct UTF-8 pointer when it has one, and otherwise copies into the buffer; a
// failed copy leaves empty text. Only two characters are compared, so "en_GB" and "de-CH" match,
// while "e" and "" match nothing and give 5.
std::uint32_t convertMacLocaleToSystemLanguage(platform::foundation::CFStringRef identifier) {
  using namespace platform::foundation;
  if (identifier == nullptr) return 5;
  char buffer[255] = {};
  const char* text = CFStringGetCStringPtr(identifier, kCFStringEncodingUTF8);
  if (text == nullptr) {
    if (!CFStringGetCString(identifier, buffer, sizeof buffer, kCFStringEncodingUTF8)) buffer[0] = '\0';
    text = buffer;
  }
  struct Code {
    const char* prefix;
    std::uint32_t code;
  };
  static constexpr Code codes[] = {{"en", 0}, {"fr", 1}, {"de", 2}, {"ja", 3}, {"es", 4}, {"it", 6}};
  for (const auto& c : codes)
    if (std::strncmp(text, c.prefix, 2) == 0) return c.code;
  return 5;
}

}  // namespace ZV::GP
