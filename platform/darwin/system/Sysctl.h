#pragma once
// The kernel's named system facts (sysctlbyname) and the host's processor counts (host_info with
// HOST_BASIC_INFO), answered on Linux from /proc/cpuinfo, /sys and sysconf.
//
// Names answered:
//   hw.logicalcpu            int32  processors listed in /proc/cpuinfo
//   hw.physicalcpu           int32  distinct (physical id, core id) pairs there; a processor
//                                   without them counts as a core of its own
//   machdep.cpu.core_count   int32  "cpu cores" of the first processor (cores per package)
//   machdep.cpu.brand_string text   "model name" of the first processor
//   hw.cpufrequency_max      int64  highest cpuinfo_max_freq of /sys/devices/system/cpu/cpu*/cpufreq,
//                                   in hertz
// Each call reads the files afresh; any thread; blocks only on those small reads; owns nothing.
#include <cstddef>
#include <filesystem>

namespace platform::darwin {

// sysctlbyname(3) for reading: copies the value into oldp (*oldlenp bytes available; integers
// are written as 4 or 8 bytes, as *oldlenp asks; texts with their NUL, cut to fit) and sets
// *oldlenp to the size written. 0 on success; -1 with errno ENOENT for a name not answered or a
// fact the machine does not offer, EINVAL for a missing or too small buffer, EPERM for newp.
int sysctlbyname(const char* name, void* oldp, std::size_t* oldlenp, const void* newp,
                 std::size_t newlen);

struct HostBasicInfo {
  int physicalCpu = 0;
  int logicalCpu = 0;
};

// The online processors as sysconf counts them; Linux does not tell cores from hardware threads
// there, so both counts are that number. Never fails (0 when sysconf cannot tell).
HostBasicInfo hostBasicInfo();

// The folder that stands for "/" when the facts above are read (tests point it at a fixture
// tree); "/" by default. Not synchronised: set it before the facts are read.
void setSystemRoot(const std::filesystem::path& root);
const std::filesystem::path& systemRoot();

}  // namespace platform::darwin
