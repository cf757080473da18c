/*
 * Tests SystemInfo2's kernel queries against a fixture system root, and init's choice between
 * kernel counts and host or CPUID fallbacks. Also covers the language mapping, kernel-release
 * parsing, and getCPUCaps through an emulated CPUID reader. Tests reset SystemInfo2's flag and
 * version before querying, because those caches otherwise keep their first result. The environment
 * test saves and restores the locale variables it touches.
 */
#include "gp/system/SystemInfo.h"
#include "platform/darwin/system/Sysctl.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <unistd.h>

namespace ZV::GP {
namespace {

namespace fs = std::filesystem;

// A fixture tree standing for "/", made fresh for each test and removed afterwards.
struct SystemFixtureRoot {
  // The directory name carries the process id, giving one tree per process.
  fs::path root = fs::temp_directory_path() / ("zv-sysinfo-" + std::to_string(getpid()));
  SystemFixtureRoot() {
    // Removes anything left under the same path before creating the tree.
    fs::remove_all(root);
    fs::create_directories(root / "proc");
    // Points platform::darwin queries at the fixture tree instead of the real root.
    platform::darwin::setSystemRoot(root);
  }
  ~SystemFixtureRoot() {
    // Restores the real root before deleting the tree, so later tests query the real system.
    platform::darwin::setSystemRoot("/");
    fs::remove_all(root);
  }
  void write(const fs::path& relative, const std::string& text) {
    fs::create_directories((root / relative).parent_path());
    std::ofstream(root / relative) << text;
  }
};

// Builds one processor block in the cpuinfo layout: vendor GenuineIntel, a package as "physical
// id", a "core id", and "cpu cores" per package, ending in a blank line.
std::string processor(int index, int package, int core, int coresPerPackage, const char* model) {
  return "processor\t: " + std::to_string(index) + "\nvendor_id\t: GenuineIntel\nmodel name\t: " +
         model + "\nphysical id\t: " + std::to_string(package) + "\ncore id\t\t: " +
         std::to_string(core) + "\ncpu cores\t: " + std::to_string(coresPerPackage) + "\n\n";
}

// Clearing both caches makes the next retrieveCPUInfo run and makes init rerun the OS query.
void resetKernelQuery() {
  SystemInfo2::s_calledRetrieveCPUInfo = false;
  SystemInfo2::s_osVersion = {};
}

TEST(SystemInfo2, KernelCountsFromCpuinfo) {
  SystemFixtureRoot fixture;
  // Two packages of two cores with two hardware threads each.
  std::string text;
  int index = 0;
  // 2 packages × 2 threads × 2 cores give 8 entries; each (package, core) pair appears twice, so 4
  // physical and 8 logical are expected.
  for (int package = 0; package < 2; ++package)
    for (int thread = 0; thread < 2; ++thread)
      for (int core = 0; core < 2; ++core)
        text += processor(index++, package, core, 2, "   Zavel Test CPU @ 3.00GHz");
  fixture.write("proc/cpuinfo", text);
  // Two frequency maxima in kilohertz; the expected speed of 4100 is the larger one, 4100000 kHz,
  // in megahertz.
  fixture.write("sys/devices/system/cpu/cpu0/cpufreq/cpuinfo_max_freq", "3400000\n");
  fixture.write("sys/devices/system/cpu/cpu1/cpufreq/cpuinfo_max_freq", "4100000\n");

  resetKernelQuery();
  SystemInfo2::retrieveCPUInfo();
  EXPECT_EQ(SystemInfo2::s_numLogicalCores, 8);
  EXPECT_EQ(SystemInfo2::s_numPhysicalCores, 4);
  EXPECT_EQ(SystemInfo2::s_numProcessorPacks, 2);
  // The model name's leading spaces are expected to be stripped.
  EXPECT_EQ(SystemInfo2::s_processorName, "Zavel Test CPU @ 3.00GHz");
  EXPECT_EQ(SystemInfo2::s_processorSpeed, 4100u);

  // The counts agree (2 ≤ 4 ≤ 8), so init takes them and divides them: 4/2 cores per package and
  // 8/4 units per core.
  ASSERT_TRUE(SystemInfo::init());
  EXPECT_EQ(SystemInfo::s_uNumberOfProcessingUnits, 8u);
  EXPECT_EQ(SystemInfo::s_uNumberOfCores, 4u);
  EXPECT_EQ(SystemInfo::s_uNumberOfPackages, 2u);
  EXPECT_EQ(SystemInfo::s_uNumberOfCoresPerPackage, 2u);
  EXPECT_EQ(SystemInfo::s_uNumberOfUnitsPerCore, 2u);
  EXPECT_EQ(SystemInfo::s_strProcessorName, "Zavel Test CPU @ 3.00GHz") << "the kernel's name wins";
  EXPECT_EQ(SystemInfo::s_eOSType, 4u);
}

TEST(SystemInfo2, MissingCoreCountMeansOnePackage) {
  SystemFixtureRoot fixture;
  // Two processors without physical or core ids: the test expects one package, two cores and speed
  // 0.
  fixture.write("proc/cpuinfo", "processor\t: 0\nmodel name\t: Solo\n\nprocessor\t: 1\nmodel name\t: Solo\n");
  resetKernelQuery();
  SystemInfo2::retrieveCPUInfo();
  EXPECT_EQ(SystemInfo2::s_numProcessorPacks, 1);
  EXPECT_EQ(SystemInfo2::s_numPhysicalCores, 2) << "processors without ids count as cores";
  EXPECT_EQ(SystemInfo2::s_processorSpeed, 0u) << "no cpufreq: 0";
}

TEST(SystemInfo2, QueryRunsOnce) {
  SystemFixtureRoot fixture;
  fixture.write("proc/cpuinfo", processor(0, 0, 0, 1, "First"));
  resetKernelQuery();
  SystemInfo2::retrieveCPUInfo();
  // This rewrite comes after the query has run; init must not rerun it while the flag is set, so
  // the first name stays.
  fixture.write("proc/cpuinfo", processor(0, 0, 0, 1, "Second"));
  SystemInfo::init();
  EXPECT_EQ(SystemInfo::s_strProcessorName, "First");
}

TEST(SystemInfo, DisagreeingKernelCountsFallBackToHostAndCpuid) {
  SystemFixtureRoot fixture;  // no cpuinfo at all: every kernel count is 0
  resetKernelQuery();
  ASSERT_TRUE(SystemInfo::init());
  const auto host = platform::darwin::hostBasicInfo();
  // With no kernel counts, packages is 0 and agree is false, so init falls back to host basic
  // info; packages then follow CPUID's cores per package.
  EXPECT_EQ(SystemInfo::s_uNumberOfProcessingUnits, static_cast<std::uint32_t>(host.logicalCpu));
  EXPECT_EQ(SystemInfo::s_uNumberOfCores, static_cast<std::uint32_t>(host.physicalCpu));
  EXPECT_EQ(SystemInfo::s_uNumberOfPackages, SystemInfo::s_uNumberOfCores / SystemInfo::s_uNumberOfCoresPerPackage);
  EXPECT_FALSE(SystemInfo::s_strProcessorName.empty()) << "the CPUID name or <Unkown>";
}

TEST(SystemInfo, ComputerNameAndOsVersion) {
  resetKernelQuery();
  ASSERT_TRUE(SystemInfo::init());
  char name[256] = {};
  ASSERT_EQ(gethostname(name, sizeof name - 1), 0);
  EXPECT_EQ(SystemInfo::s_strComputerName, name);
  EXPECT_GT(SystemInfo::s_uMajorVersion, 0u) << "the kernel release";
}

TEST(SystemInfo, LanguageAndLocaleFromEnvironment) {
  struct Case {
    const char* language;
    const char* lang;
    std::uint32_t expectedLanguage;
    std::uint32_t expectedLocale;
  };
  // The expected language follows LANGUAGE and falls back to LANG when LANGUAGE is empty; the
  // locale follows LANG. "C" maps to 5, and for "pt_BR:en_US" only the first entry counts, so pt
  // gives 5.
  const Case cases[] = {
      {"it_IT", "de_DE.UTF-8", 6, 2},
      {"", "fr_FR.UTF-8", 1, 1},
      {"", "C", 5, 5},
      {"pt_BR:en_US", "en_US.UTF-8", 5, 0},
  };
  std::map<std::string, std::string> saved;
  // All four variables are saved and unset first, since a leftover LC_ALL or LC_MESSAGES could
  // take precedence over the values being tested.
  for (const char* var : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
    if (const char* v = std::getenv(var)) saved[var] = v;
    unsetenv(var);
  }
  for (const auto& c : cases) {
    setenv("LANGUAGE", c.language, 1);
    setenv("LANG", c.lang, 1);
    SystemInfo::init();
    EXPECT_EQ(SystemInfo::s_eOSLanguage, c.expectedLanguage) << c.language << " / " << c.lang;
    EXPECT_EQ(SystemInfo::s_eOSLocale, c.expectedLocale) << c.lang;
  }
  // Removes the test's values, then restores the saved ones; variables unset at the start stay
  // unset.
  for (const char* var : {"LANGUAGE", "LANG"}) unsetenv(var);
  for (const auto& [var, value] : saved) setenv(var.c_str(), value.c_str(), 1);
}

TEST(SystemInfo, LanguageCodes) {
  using namespace platform::foundation;
  const std::pair<const char*, std::uint32_t> cases[] = {
      {"en_GB", 0}, {"fr", 1}, {"de-CH", 2}, {"ja_JP", 3}, {"es", 4}, {"it_IT", 6},
      {"pt_BR", 5}, {"e", 5},  {"", 5}};
  for (const auto& [identifier, code] : cases) {
    CFStringRef text = CFStringCreateWithCString(nullptr, identifier, kCFStringEncodingUTF8);
    EXPECT_EQ(convertMacLocaleToSystemLanguage(text), code) << identifier;
    CFRelease(text);
  }
  // A string built from UTF-16 units may have no direct UTF-8 pointer, which exercises the
  // buffer-copy path.
  const UniChar italian[] = {'i', 't'};
  CFStringRef units = CFStringCreateWithCharacters(nullptr, italian, 2);
  EXPECT_EQ(convertMacLocaleToSystemLanguage(units), 6u) << "a string without a C text";
  CFRelease(units);
}

TEST(SystemInfoDetail, KernelReleaseAndMachine) {
  // "weird" has no leading digit, so every part is 0; the fourth part is always 0.
  const std::pair<const char*, zv::commons::VersionNumber> releases[] = {
      {"6.1.0-18-amd64", {6, 1, 0, 0}}, {"5.15.133.1-microsoft", {5, 15, 133, 0}},
      {"4.19", {4, 19, 0, 0}},           {"weird", {0, 0, 0, 0}}};
  for (const auto& [text, v] : releases) {
    const auto got = DETAIL::parseKernelRelease(text);
    EXPECT_EQ(got.major, v.major) << text;
    EXPECT_EQ(got.minor, v.minor) << text;
    EXPECT_EQ(got.micro, v.micro) << text;
    EXPECT_EQ(got.fourth, 0) << text;
  }
  EXPECT_EQ(DETAIL::isaOfMachine("x86_64"), 2u);
  EXPECT_EQ(DETAIL::isaOfMachine("arm64"), 4u);
  EXPECT_EQ(DETAIL::isaOfMachine("aarch64"), 4u);
  EXPECT_EQ(DETAIL::isaOfMachine("riscv64"), 0u);
}

// An emulated processor: leaves by number, every other leaf answers zeros.
struct EmulatedCpu {
  // Leaves keyed by number; any missing leaf answers all-zero registers, which getCPUCaps reads as
  // features absent.
  std::map<std::uint32_t, IA32::CPUID::Registers> leaves;
  IA32::CPUID::Reader reader() const {
    // The lambda captures this, so the reader must not outlive the EmulatedCpu; read() uses it
    // only within the call.
    return [this](std::uint32_t leaf, std::uint32_t) {
      auto it = leaves.find(leaf);
      return it == leaves.end() ? IA32::CPUID::Registers{} : it->second;
    };
  }
  // Stores the 12 vendor characters as EBX, EDX, ECX, matching how getCPUCaps reassembles them,
  // and puts maxLeaf in EAX.
  void vendor(const char (&text)[13], std::uint32_t maxLeaf) {
    IA32::CPUID::Registers r;
    r.eax = maxLeaf;
    std::memcpy(&r.ebx, text, 4);
    std::memcpy(&r.edx, text + 4, 4);
    std::memcpy(&r.ecx, text + 8, 4);
    leaves[0] = r;
  }
  void brand(const std::string& text) {
    char bytes[48] = {};
    std::memcpy(bytes, text.data(), std::min<std::size_t>(text.size(), 48));
    // Spreads 48 zero-padded bytes over leaves 0x80000002 to 0x80000004. Leaf 0x80000000 must also
    // report at least 0x80000004, or the brand is never read.
    for (std::uint32_t i = 0; i < 3; ++i) std::memcpy(&leaves[0x80000002u + i], bytes + 16 * i, 16);
  }
};

struct Caps {
  unsigned simd, features, coresPerPackage, unitsPerCore, vendor, type, family, model, revision;
  std::string name;
};

Caps read(const EmulatedCpu& cpu) {
  // Value-initialised so every field starts at 0, although getCPUCaps resets them anyway.
  Caps c{};
  IA32::getCPUCaps(cpu.reader(), c.simd, c.features, c.coresPerPackage, c.unitsPerCore, c.vendor,
                   c.type, c.family, c.model, c.revision, c.name);
  return c;
}

TEST(CPUCaps, IntelWithHyperThreading) {
  EmulatedCpu cpu;
  cpu.vendor("GenuineIntel", 4);
  // Family 6, model 14, stepping 3; MMX SSE SSE2 HTT; SSE3 SSSE3 CX16 SSE4.1 SSE4.2 AVX.
  cpu.leaves[1] = {0x6E3, 8u << 16, (1u << 0) | (1u << 9) | (1u << 13) | (1u << 19) | (1u << 20) | (1u << 28),
                   (1u << 23) | (1u << 25) | (1u << 26) | (1u << 28)};
  // EAX bits 26-31 hold cores minus one, so 3 gives 4 cores. With 8 logical from leaf 1's EBX,
  // units per core is 2, which sets both the 0x01 and 0x08 features.
  cpu.leaves[4] = {3u << 26, 0, 0, 0};  // four cores per package
  cpu.leaves[0x80000000u] = {0x80000004u, 0, 0, 0};
  // Long mode (bit 29) and no-execute (bit 20) give features 0x02 and 0x04; CMPXCHG16B from leaf 1
  // adds 0x10.
  cpu.leaves[0x80000001u] = {0, 0, 0, (1u << 29) | (1u << 20)};
  cpu.brand("  Intel(R) Test CPU");
  const Caps c = read(cpu);
  EXPECT_EQ(c.vendor, 1u);
  EXPECT_EQ(c.family, 6u);
  EXPECT_EQ(c.model, 14u);
  EXPECT_EQ(c.revision, 3u);
  EXPECT_EQ(c.type, 3u) << "family 6 with model 13 or above";
  EXPECT_EQ(c.simd, 0x01u | 0x02u | 0x08u | 0x10u | 0x20u | 0x80u | 0x100u | 0x200u);
  EXPECT_EQ(c.coresPerPackage, 4u);
  EXPECT_EQ(c.unitsPerCore, 2u);
  EXPECT_EQ(c.features, 0x01u | 0x02u | 0x04u | 0x08u | 0x10u);
  EXPECT_EQ(c.name, "Intel(R) Test CPU");
  EXPECT_EQ(IA32::CPUID::Standard::uMaxCall, 4u);
  EXPECT_EQ(IA32::CPUID::Extended::uMaxCall, 0x80000004u);
}

TEST(CPUCaps, AmdCoresFromLeaf80000008) {
  struct Case {
    std::uint32_t ecx;
    unsigned cores;
    unsigned features;
  };
  // ecx 3<<12 gives 2^3 = 8 cores. ecx 5 has zero bits 12-15, so it gives 5+1 = 6. ecx 0 gives 1
  // core and no multi-core flag.
  for (const Case& k : {Case{3u << 12, 8, 0x08}, Case{0x05, 6, 0x08}, Case{0x00, 1, 0x00}}) {
    EmulatedCpu cpu;
    // Maximum standard leaf 1, so leaf 1 is read; no brand leaves are set, so the name is expected
    // to be "<Unkown>".
    cpu.vendor("AuthenticAMD", 1);
    cpu.leaves[1] = {0xF00, 0, 0, 0};  // family 15
    cpu.leaves[0x80000000u] = {0x80000008u, 0, 0, 0};
    cpu.leaves[0x80000001u] = {0, 0, 1u << 6, 1u << 30};
    cpu.leaves[0x80000008u] = {0, 0, k.ecx, 0};
    const Caps c = read(cpu);
    EXPECT_EQ(c.vendor, 2u);
    EXPECT_EQ(c.type, 5u);
    EXPECT_EQ(c.simd, 0x40u | 0x04u);
    EXPECT_EQ(c.coresPerPackage, k.cores) << k.ecx;
    EXPECT_EQ(c.features, k.features) << k.ecx;
    EXPECT_EQ(c.name, "<Unkown>") << "no brand text";
  }
}

TEST(CPUCaps, OtherVendors) {
  const std::pair<const char*, unsigned> vendors[] = {
      {"CyrixInstead", 5}, {"GenuineTMx86", 6}, {"VirtualApple", 7}, {"HygonGenuine", 0}};
  for (const auto& [text, number] : vendors) {
    EmulatedCpu cpu;
    char v[13] = {};
    std::memcpy(v, text, 12);
    // With maximum leaf 0, leaf 1 is not read. Vendors other than Intel and AMD take the default
    // branch, so the counts stay 1 and type 0; "HygonGenuine" is not in the table, so it gives
    // vendor 0.
    cpu.vendor(reinterpret_cast<const char(&)[13]>(v), 0);
    const Caps c = read(cpu);
    EXPECT_EQ(c.vendor, number) << text;
    EXPECT_EQ(c.type, 0u);
    EXPECT_EQ(c.coresPerPackage, 1u);
    EXPECT_EQ(c.unitsPerCore, 1u);
  }
}

TEST(SystemInfo, NoBrandTextAndDisagreeingCountsGiveUnknownName) {
  // The name rule of init without kernel agreement is the CPUID name; an emulated processor
  // without brand text names itself "<Unkown>".
  EmulatedCpu cpu;
  // Leaf 0x80000000 answers zero, so Extended::uMaxCall is 0 and no brand text is read.
  cpu.vendor("GenuineIntel", 1);
  EXPECT_EQ(read(cpu).name, "<Unkown>");
}

}  // namespace
}  // namespace ZV::GP
