// Processor capabilities from CPUID (Intel SDM vol. 2A "CPUID"; AMD CPUID Specification #25481).
#include "gp/system/SystemInfo.h"

#include <cpuid.h>

#include <cstring>

namespace ZV::GP::IA32 {

// Each getCPUCaps call rewrites both maxima, so they describe whichever reader ran last, emulated
// or real.
std::uint32_t CPUID::Standard::uMaxCall = 0;
std::uint32_t CPUID::Extended::uMaxCall = 0;

// __cpuid_count fills all four registers for the leaf and sub-leaf; the sub-leaf only matters for
// leaves that take one, such as leaf 4.
CPUID::Registers CPUID::execute(std::uint32_t leaf, std::uint32_t subleaf) {
  Registers r;
  __cpuid_count(leaf, subleaf, r.eax, r.ebx, r.ecx, r.edx);
  return r;
}

namespace {

// Bit n of value, counting from 0 at the lowest bit; bit(0x200, 9) is true.
constexpr bool bit(std::uint32_t value, int n) { return (value >> n) & 1u; }

// Only the 12 vendor characters are compared, so the NUL at index 12 plays no part; an unlisted
// vendor such as "HygonGenuine" gives 0.
unsigned vendorNumber(const char (&text)[13]) {
  struct Known {
    const char* text;
    unsigned number;
  };
  static constexpr Known known[] = {{"GenuineIntel", 1}, {"AuthenticAMD", 2}, {"CyrixInstead", 5},
                                    {"GenuineTMx86", 6}, {"VirtualApple", 7}};
  for (const auto& k : known)
    if (std::memcmp(text, k.text, 12) == 0) return k.number;
  return 0;
}

}  // namespace

void getCPUCaps(unsigned& simd, unsigned& features, unsigned& coresPerPackage, unsigned& unitsPerCore,
                unsigned& vendor, unsigned& type, unsigned& family, unsigned& model,
                unsigned& revision, std::string& name) {
  // Passes the hardware instruction as the reader; the overload below does all the work.
  getCPUCaps(&CPUID::execute, simd, features, coresPerPackage, unitsPerCore, vendor, type, family,
             model, revision, name);
}

void getCPUCaps(const CPUID::Reader& cpuid, unsigned& simd, unsigned& features,
                unsigned& coresPerPackage, unsigned& unitsPerCore, unsigned& vendor, unsigned& type,
                unsigned& family, unsigned& model, unsigned& revision, std::string& name) {
  // Every output is reset first, so a processor without leaf 1 or extended leaves keeps these
  // defaults: one unit per core, one core per package, no name until the "<Unkown>" fallback at
  // the end.
  simd = 0;
  features = 0;
  unitsPerCore = 1;
  coresPerPackage = 1;
  name.clear();
  vendor = 0;
  type = 0;
  family = model = revision = 0;

  const CPUID::Registers leaf0 = cpuid(0, 0);
  CPUID::Standard::uMaxCall = leaf0.eax;
  char vendorText[13] = {};
  // The vendor text is laid out as EBX, EDX, ECX, which is why ECX is copied last.
  std::memcpy(vendorText, &leaf0.ebx, 4);
  std::memcpy(vendorText + 4, &leaf0.edx, 4);
  std::memcpy(vendorText + 8, &leaf0.ecx, 4);
  vendor = vendorNumber(vendorText);

  // leaf1 stays all zero when leaf 1 is above the maximum, so the Intel branch's bit-28 test below
  // reads false.
  CPUID::Registers leaf1;
  if (CPUID::Standard::uMaxCall >= 1) {
    leaf1 = cpuid(1, 0);
    // Only the base fields are read, without the extended family or model: eax 0x6E3 gives family
    // 6, model 14, revision 3.
    family = (leaf1.eax >> 8) & 0xF;
    model = (leaf1.eax >> 4) & 0xF;
    revision = leaf1.eax & 0xF;
    if (bit(leaf1.edx, 23)) simd |= 0x01;
    if (bit(leaf1.edx, 25)) simd |= 0x02;
    if (bit(leaf1.edx, 26)) simd |= 0x08;
    if (bit(leaf1.ecx, 0)) simd |= 0x10;
    if (bit(leaf1.ecx, 9)) simd |= 0x20;
    if (bit(leaf1.ecx, 19)) simd |= 0x80;
    if (bit(leaf1.ecx, 20)) simd |= 0x100;
    if (bit(leaf1.ecx, 28)) simd |= 0x200;
    if (bit(leaf1.ecx, 13)) features |= 0x10;
  }

  const std::uint32_t maxExtended = cpuid(0x80000000u, 0).eax;
  // Processors without extended leaves answer with a value below the extended range.
  CPUID::Extended::uMaxCall = maxExtended >= 0x80000000u ? maxExtended : 0;
  auto hasExtended = [](std::uint32_t leaf) { return CPUID::Extended::uMaxCall >= leaf; };
  // ext1 stays zero without leaf 0x80000001, so the AMD bits read from it below are false.
  CPUID::Registers ext1;
  std::string brand;
  if (CPUID::Extended::uMaxCall != 0) {
    if (hasExtended(0x80000001u)) {
      ext1 = cpuid(0x80000001u, 0);
      if (bit(ext1.edx, 29)) features |= 0x02;
      if (bit(ext1.edx, 20)) features |= 0x04;
    }
    char text[49] = {};
    // Leaves 0x80000002 to 0x80000004 give 16 brand bytes each; the loop stops at the first leaf
    // above the maximum. Byte 48 is never written, so the text stays NUL-terminated even when all
    // 48 bytes are filled.
    for (std::uint32_t i = 0; i < 3 && hasExtended(0x80000002u + i); ++i) {
      const CPUID::Registers r = cpuid(0x80000002u + i, 0);
      std::memcpy(text + 16 * i, &r, 16);
    }
    brand = text;  // up to the first NUL
  }

  switch (vendor) {
    case 1:  // Intel
      // Family 15 gives 2, family 6 with model below 13 gives 1, family 6 with model 13 or above
      // gives 3, anything else 0.
      type = family == 15 ? 2 : family == 6 ? (model < 13 ? 1 : 3) : 0;
      if (bit(leaf1.edx, 28)) {
        // EBX bits 16-23 give logical processors per package. With leaf 4, cores are EAX bits
        // 26-31 plus one, and units per core is the quotient: 8 logical over 4 cores gives 2.
        const unsigned logical = (leaf1.ebx >> 16) & 0xFF;
        unitsPerCore = logical;
        if (CPUID::Standard::uMaxCall >= 4) {
          coresPerPackage = (cpuid(4, 0).eax >> 26) + 1;
          if (coresPerPackage > 1) features |= 0x08;
          unitsPerCore = logical / coresPerPackage;
          if (unitsPerCore > 1) features |= 0x01;
        }
      }
      break;
    case 2:  // AMD
      // Family 6 gives 4, family 15 gives 5, anything else 0.
      type = family == 6 ? 4 : family == 15 ? 5 : 0;
      if (bit(ext1.ecx, 6)) simd |= 0x40;
      if (bit(ext1.edx, 30)) simd |= 0x04;
      if (hasExtended(0x80000008u)) {
        const std::uint32_t ecx = cpuid(0x80000008u, 0).ecx;
        // When ECX bits 12-15 are nonzero, they give log2 of the core count; otherwise bits 0-7
        // hold cores minus one. So ecx 3<<12 gives 8, ecx 5 gives 6, and ecx 0 gives 1.
        const unsigned n = (ecx >> 12) & 0xF;
        coresPerPackage = n != 0 ? 1u << n : (ecx & 0xFF) + 1;
        if (coresPerPackage != 1) features |= 0x08;
      }
      break;
    default:
      break;
  }

  // Leading spaces are dropped; an empty or all-space brand gives "<Unkown>".
  const auto first = brand.find_first_not_of(' ');
  name = first == std::string::npos ? "<Unkown>" : brand.substr(first);
}

}  // namespace ZV::GP::IA32
