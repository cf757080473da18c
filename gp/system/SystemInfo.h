#pragma once
// A description of the machine gathered once at the platform library's start: processor counts
// and identity, instruction-set extensions, operating-system version, user language and locale,
// computer name. Plain statics written on the main thread during start-up, without a lock.
#include "commons/system/VersionNumber.h"
#include "platform/foundation/strings/CFString.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace ZV::GP {

class SystemInfo {
 public:
  // Fills every value below; true. Running it again recomputes them.
  static bool init();
  // Keeps the values; true.
  static bool deInit();

  static std::uint32_t s_eOSType;  // 4
  static std::uint32_t s_uMajorVersion, s_uMinorVersion, s_uMicroVersion;
  // Language codes: 0 English, 1 French, 2 German, 3 Japanese, 4 Spanish, 5 other, 6 Italian.
  static std::uint32_t s_eOSLanguage;
  static std::uint32_t s_eOSLocale;
  static std::string s_strComputerName;
  static std::uint32_t s_uNumberOfProcessingUnits, s_uNumberOfCores, s_uNumberOfPackages;
  static std::uint32_t s_uNumberOfCoresPerPackage, s_uNumberOfUnitsPerCore;
  // 0 other, 1 Intel, 2 AMD, 5 Cyrix, 6 Transmeta, 7 Apple's translation layer.
  static std::uint32_t s_uProcessorVendor;
  static std::uint32_t s_uProcessorType;
  static std::uint32_t s_uProcessorFamilyCode, s_uProcessorModelNumber, s_uProcessorRevision;
  static std::string s_strProcessorName;
  // 0x01 MMX, 0x02 SSE, 0x04 AMD extended 3DNow!, 0x08 SSE2, 0x10 SSE3, 0x20 SSSE3, 0x40 SSE4a,
  // 0x80 SSE4.1, 0x100 SSE4.2, 0x200 AVX.
  static std::uint32_t s_eSIMDSupport;
  // 0x01 several units per core, 0x02 long mode, 0x04 no-execute, 0x08 several cores per
  // package, 0x10 CMPXCHG16B.
  static std::uint32_t s_eProcessorFeatures;
};

// The kernel's view, each query run on first use.
class SystemInfo2 {
 public:
  // Processor counts, brand string and highest speed; runs at most once (the flag is set first).
  static void retrieveCPUInfo();
  // Operating-system version (the kernel release, major.minor.patch.0) and architecture.
  static void retrieveOSInfo();

  static bool s_calledRetrieveCPUInfo;
  static std::int32_t s_numPhysicalCores, s_numLogicalCores, s_numProcessorPacks;
  static std::string s_processorName;
  static std::uint64_t s_processorSpeed;  // MHz
  static zv::commons::VersionNumber s_osVersion;
  static std::uint32_t s_osTargetISA;  // 0 other, 2 x86-64, 4 arm64
  // Kept by the class, not filled in this program.
  static std::string s_modelIdentifier;
  static std::vector<std::string> s_gpuNames;
  static std::vector<std::uint64_t> s_gpuMemorySizes;
};

namespace IA32 {

namespace CPUID {
struct Registers {
  std::uint32_t eax = 0, ebx = 0, ecx = 0, edx = 0;
};
// Executes CPUID for a leaf and sub-leaf.
using Reader = std::function<Registers(std::uint32_t leaf, std::uint32_t subleaf)>;
// The processor's own CPUID instruction.
Registers execute(std::uint32_t leaf, std::uint32_t subleaf);

struct Standard {
  static std::uint32_t uMaxCall;  // highest standard leaf
};
struct Extended {
  static std::uint32_t uMaxCall;  // highest extended leaf (0x8000xxxx), 0 when none
};
}  // namespace CPUID

// Reads the processor's capabilities through CPUID.
void getCPUCaps(unsigned& simd, unsigned& features, unsigned& coresPerPackage, unsigned& unitsPerCore,
                unsigned& vendor, unsigned& type, unsigned& family, unsigned& model,
                unsigned& revision, std::string& name);
// The same through another reader (an emulated processor).
void getCPUCaps(const CPUID::Reader& cpuid, unsigned& simd, unsigned& features,
                unsigned& coresPerPackage, unsigned& unitsPerCore, unsigned& vendor, unsigned& type,
                unsigned& family, unsigned& model, unsigned& revision, std::string& name);

}  // namespace IA32

// The language code of a locale or language identifier by its first two characters.
std::uint32_t convertMacLocaleToSystemLanguage(platform::foundation::CFStringRef identifier);

namespace DETAIL {
// "6.1.0-18-amd64" -> 6.1.0.0; missing parts are 0.
zv::commons::VersionNumber parseKernelRelease(const char* release);
// uname's machine field -> 2 x86-64, 4 arm64, 0 anything else.
std::uint32_t isaOfMachine(const char* machine);
}  // namespace DETAIL

}  // namespace ZV::GP
