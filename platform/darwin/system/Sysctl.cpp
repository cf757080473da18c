/*
 * Answers a few sysctl names and the host's processor counts from Linux's /proc/cpuinfo, the
 * cpufreq files under /sys and sysconf. Every lookup rereads those files under the root held by
 * rootSlot, so a test can swap in a fixture tree with setSystemRoot. sysctlbyname answers the
 * brand text itself and passes every other name to integerFact, then writes the integer in the
 * width that the buffer size selects.
 */
#include "platform/darwin/system/Sysctl.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform::darwin {
namespace {

// A function-local static, so "/" is set before its first use. Every path below is appended to it
// as a relative path, because appending an absolute path would replace the root.
std::filesystem::path& rootSlot() {
  static std::filesystem::path root = "/";
  return root;
}

using Processor = std::vector<std::pair<std::string, std::string>>;

std::string trim(std::string_view s) {
  const auto first = s.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  const auto last = s.find_last_not_of(" \t\r");
  return std::string(s.substr(first, last - first + 1));
}

// The "key : value" lines of /proc/cpuinfo, one block per processor; each block starts at its
// "processor" line.
std::vector<Processor> readCpuinfo() {
  std::vector<Processor> processors;
  std::ifstream in(rootSlot() / "proc/cpuinfo");
  std::string line;
  while (std::getline(in, line)) {
    const auto colon = line.find(':');
    if (colon == std::string::npos) continue;
    std::string key = trim(std::string_view(line).substr(0, colon));
    if (key == "processor") processors.emplace_back();
    // Lines before the first "processor" line have no block to go into and are dropped. A missing
    // file yields no blocks.
    if (processors.empty()) continue;
    processors.back().emplace_back(std::move(key), trim(std::string_view(line).substr(colon + 1)));
  }
  return processors;
}

std::optional<std::string> field(const Processor& p, std::string_view key) {
  for (const auto& [k, v] : p)
    if (k == key) return v;
  return std::nullopt;
}

std::optional<std::int64_t> number(const std::optional<std::string>& text) {
  if (!text || text->empty()) return std::nullopt;
  std::int64_t value = 0;
  for (char c : *text) {
    // Only plain decimal digits are accepted, so "-1" or "12a" give nothing. The bound stops the
    // loop before the next step could pass INT64_MAX.
    if (c < '0' || c > '9' || value > (INT64_MAX - 9) / 10) return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return value;
}

std::optional<std::int64_t> integerFact(std::string_view name) {
  if (name == "hw.cpufrequency_max") {
    std::optional<std::int64_t> best;
    std::error_code ec;
    const auto cpus = rootSlot() / "sys/devices/system/cpu";
    for (const auto& entry : std::filesystem::directory_iterator(cpus, ec)) {
      std::ifstream in(entry.path() / "cpufreq/cpuinfo_max_freq");
      std::string text;
      if (!(in >> text)) continue;
      // cpuinfo_max_freq is in kHz, so 3600000 becomes 3,600,000,000 Hz. Values that would
      // overflow when multiplied are skipped, and so are entries without that readable file.
      if (auto khz = number(text); khz && *khz <= INT64_MAX / 1000)
        best = std::max(best.value_or(0), *khz * 1000);
    }
    return best;
  }
  // The frequency is answered above without /proc/cpuinfo. Every other name needs the file, and an
  // empty or missing file leaves them unanswered.
  const auto processors = readCpuinfo();
  if (processors.empty()) return std::nullopt;
  if (name == "hw.logicalcpu") return static_cast<std::int64_t>(processors.size());
  if (name == "hw.physicalcpu") {
    std::set<std::pair<std::string, std::string>> cores;
    std::int64_t unnamed = 0;
    for (const auto& p : processors) {
      // Hardware threads share one (physical id, core id) pair and collapse in the set. Two
      // processors with ids 0/0 plus one without ids give 1 + 1 = 2.
      auto package = field(p, "physical id"), core = field(p, "core id");
      if (package && core)
        cores.emplace(*package, *core);
      else
        ++unnamed;
    }
    return static_cast<std::int64_t>(cores.size()) + unnamed;
  }
  if (name == "machdep.cpu.core_count") return number(field(processors.front(), "cpu cores"));
  return std::nullopt;
}

int fail(int error) {
  errno = error;
  return -1;
}

}  // namespace

int sysctlbyname(const char* name, void* oldp, std::size_t* oldlenp, const void* newp, std::size_t) {
  // The checks run in this order, so a write attempt reports EPERM even when the name or the
  // buffer is also missing.
  if (newp != nullptr) return fail(EPERM);
  if (name == nullptr) return fail(ENOENT);
  if (oldp == nullptr || oldlenp == nullptr) return fail(EINVAL);
  if (std::string_view(name) == "machdep.cpu.brand_string") {
    const auto processors = readCpuinfo();
    const auto brand = processors.empty() ? std::nullopt : field(processors.front(), "model name");
    if (!brand) return fail(ENOENT);
    if (*oldlenp == 0) return fail(EINVAL);
    // The text is cut to leave room for the NUL: a 4-byte buffer gets three characters, and
    // *oldlenp becomes 4.
    const std::size_t n = std::min(brand->size(), *oldlenp - 1);
    std::memcpy(oldp, brand->data(), n);
    static_cast<char*>(oldp)[n] = '\0';
    *oldlenp = n + 1;
    return 0;
  }
  const auto value = integerFact(name);
  if (!value) return fail(ENOENT);
  if (*oldlenp == sizeof(std::int64_t)) {
    const std::int64_t v = *value;
    std::memcpy(oldp, &v, sizeof v);
  } else if (*oldlenp == sizeof(std::int32_t)) {
    // The value is clamped at INT32_MAX to fit 4 bytes; a buffer size other than 4 or 8 is
    // refused.
    const auto v = static_cast<std::int32_t>(std::min<std::int64_t>(*value, INT32_MAX));
    std::memcpy(oldp, &v, sizeof v);
  } else {
    return fail(EINVAL);
  }
  return 0;
}

HostBasicInfo hostBasicInfo() {
  const long online = sysconf(_SC_NPROCESSORS_ONLN);
  // sysconf returns -1 when it cannot tell, which becomes 0 here.
  const int count = online > 0 ? static_cast<int>(std::min<long>(online, INT32_MAX)) : 0;
  return HostBasicInfo{count, count};
}

void setSystemRoot(const std::filesystem::path& root) { rootSlot() = root; }

const std::filesystem::path& systemRoot() { return rootSlot(); }

}  // namespace platform::darwin
