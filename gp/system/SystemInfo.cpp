/*
 * Fills SystemInfo's statics from SystemInfo2's kernel queries, from CPUID and from the locale
 * calls. The kernel's processor counts and name are used only when they are consistent; otherwise
 * counts come from host basic info, and per-package figures come from CPUID. The kernel processor
 * query and the OS query each run only while their cached result is missing. Language and locale
 * codes come from the first preferred language and the current locale identifier through
 * convertMacLocaleToSystemLanguage.
 */
#include "gp/system/SystemInfo.h"
#include "platform/darwin/system/Sysctl.h"
#include "platform/foundation/locale/Locale.h"

#include <unistd.h>

#include <climits>

namespace ZV::GP {

std::uint32_t SystemInfo::s_eOSType = 0;
std::uint32_t SystemInfo::s_uMajorVersion = 0;
std::uint32_t SystemInfo::s_uMinorVersion = 0;
std::uint32_t SystemInfo::s_uMicroVersion = 0;
// Both codes start at 5, the code for any other language, until init runs.
std::uint32_t SystemInfo::s_eOSLanguage = 5;
std::uint32_t SystemInfo::s_eOSLocale = 5;
std::string SystemInfo::s_strComputerName;
std::uint32_t SystemInfo::s_uNumberOfProcessingUnits = 0;
std::uint32_t SystemInfo::s_uNumberOfCores = 0;
std::uint32_t SystemInfo::s_uNumberOfPackages = 0;
std::uint32_t SystemInfo::s_uNumberOfCoresPerPackage = 0;
std::uint32_t SystemInfo::s_uNumberOfUnitsPerCore = 0;
std::uint32_t SystemInfo::s_uProcessorVendor = 0;
std::uint32_t SystemInfo::s_uProcessorType = 0;
std::uint32_t SystemInfo::s_uProcessorFamilyCode = 0;
std::uint32_t SystemInfo::s_uProcessorModelNumber = 0;
std::uint32_t SystemInfo::s_uProcessorRevision = 0;
std::string SystemInfo::s_strProcessorName;
std::uint32_t SystemInfo::s_eSIMDSupport = 0;
std::uint32_t SystemInfo::s_eProcessorFeatures = 0;

namespace {

// Wraps the identifier in a temporary CFString and releases it afterwards; if creation fails, the
// converter receives nullptr and returns 5.
std::uint32_t languageCode(const std::string& identifier) {
  using namespace platform::foundation;
  CFStringRef text = CFStringCreateWithCString(nullptr, identifier.c_str(), kCFStringEncodingUTF8);
  const std::uint32_t code = convertMacLocaleToSystemLanguage(text);
  if (text != nullptr) CFRelease(text);
  return code;
}

}  // namespace

bool SystemInfo::init() {
  s_uProcessorRevision = 0;
  s_eSIMDSupport = 0;
  const platform::darwin::HostBasicInfo host = platform::darwin::hostBasicInfo();

  // Once the flag is set, later init calls reuse the earlier counts and name, even if the kernel's
  // answers have changed since.
  if (!SystemInfo2::s_calledRetrieveCPUInfo) SystemInfo2::retrieveCPUInfo();
  const std::int32_t physical = SystemInfo2::s_numPhysicalCores;
  const std::int32_t logical = SystemInfo2::s_numLogicalCores;
  const std::int32_t packages = SystemInfo2::s_numProcessorPacks;
  // For example, 2 packages, 4 physical and 8 logical cores agree; 0 packages, as a failed query
  // leaves, does not.
  const bool agree = packages != 0 && physical >= packages && logical >= physical;

  s_uNumberOfProcessingUnits = static_cast<std::uint32_t>(agree ? logical : host.logicalCpu);
  s_uNumberOfCores = static_cast<std::uint32_t>(agree ? physical : host.physicalCpu);

  unsigned simd = 0, features = 0, coresPerPackage = 1, unitsPerCore = 1, vendor = 0, type = 0,
           family = 0, model = 0, revision = 0;
  // CPUID runs on every init, even when the kernel counts win, because SIMD bits, features, vendor
  // and family come only from it.
  IA32::getCPUCaps(simd, features, coresPerPackage, unitsPerCore, vendor, type, family, model,
                   revision, s_strProcessorName);
  s_eSIMDSupport = simd;
  s_eProcessorFeatures = features;
  s_uProcessorVendor = vendor;
  s_uProcessorType = type;
  s_uProcessorFamilyCode = family;
  s_uProcessorModelNumber = model;
  s_uProcessorRevision = revision;
  s_uNumberOfCoresPerPackage = coresPerPackage;
  s_uNumberOfUnitsPerCore = unitsPerCore;

  if (agree) {
    s_uNumberOfPackages = static_cast<std::uint32_t>(packages);
    // Kernel counts replace CPUID's per-package figures: 4 cores over 2 packages gives 2, and 8
    // units over 4 cores gives 2. The kernel's brand name also replaces the CPUID name.
    s_uNumberOfCoresPerPackage = s_uNumberOfCores / s_uNumberOfPackages;
    s_uNumberOfUnitsPerCore = s_uNumberOfProcessingUnits / s_uNumberOfCores;
    s_strProcessorName = SystemInfo2::s_processorName;
  } else {
    // CPUID never reports fewer than one core per package.
    s_uNumberOfPackages = s_uNumberOfCores / s_uNumberOfCoresPerPackage;
  }

  s_eOSType = 4;
  // The OS query runs only while the stored version is null; otherwise the earlier result is
  // reused.
  if (zv::commons::isNull(SystemInfo2::s_osVersion)) SystemInfo2::retrieveOSInfo();
  s_uMajorVersion = static_cast<std::uint32_t>(SystemInfo2::s_osVersion.major);
  s_uMinorVersion = static_cast<std::uint32_t>(SystemInfo2::s_osVersion.minor);
  s_uMicroVersion = static_cast<std::uint32_t>(SystemInfo2::s_osVersion.micro);

  const auto languages = platform::foundation::locale::preferredLanguages();
  // Only the first preferred language counts; an empty list gives 5.
  s_eOSLanguage = languages.empty() ? 5 : languageCode(languages.front());
  s_eOSLocale = languageCode(platform::foundation::locale::currentLocaleIdentifier());

  // The buffer is zero-filled and gethostname gets one byte less than its size, so the last byte
  // stays NUL even for a truncated name; a failed call gives an empty name.
  char host_name[HOST_NAME_MAX + 1] = {};
  s_strComputerName = gethostname(host_name, sizeof host_name - 1) == 0 ? host_name : "";
  return true;
}

// Releases nothing; the statics keep their values.
bool SystemInfo::deInit() { return true; }

}  // namespace ZV::GP
