// The battery: the machine's, read from the kernel's power-supply folder, or the one a test sets
// on the headless backend; for the handhelds' query and the desktop's alike.
#include <dirent.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "State.h"
#include "crt.h"

namespace {

using namespace standin::detail;

// The first line of one of the kernel's small files; empty when there is none.
std::string readLine(const std::string& path) {
  std::vector<uint8_t> bytes;
  // An unreadable file gives an empty string; a file without a newline is returned whole, since
  // find gives npos and substr runs to the end.
  if (!crt::readWholeFile(standin::fromUtf8(path).c_str(), 4096, &bytes)) return {};
  const std::string text(bytes.begin(), bytes.end());
  return text.substr(0, text.find('\n'));
}

struct Machine {
  bool battery = false;
  bool charging = false;
  bool mains = false;
  // -1 stands for a capacity that could not be read.
  int percent = -1;
};

Machine readMachine() {
  Machine m;
  const std::string root = "/sys/class/power_supply/";
  DIR* dir = opendir(root.c_str());
  if (!dir) return m;
  // Dot entries are skipped. Any online Mains supply sets `mains`, and only the first Battery
  // found is read, because later ones fail the !m.battery test.
  while (dirent* e = readdir(dir)) {
    if (e->d_name[0] == '.') continue;
    const std::string base = root + e->d_name + "/";
    const std::string type = readLine(base + "type");
    if (type == "Mains") {
      if (readLine(base + "online") == "1") m.mains = true;
    } else if (type == "Battery" && !m.battery) {
      m.battery = true;
      const std::string capacity = readLine(base + "capacity");
      if (!capacity.empty()) m.percent = std::atoi(capacity.c_str());
      m.charging = readLine(base + "status") == "Charging";
    }
  }
  closedir(dir);
  return m;
}

// The game asks for every frame it draws; a battery changes slowly.
const Machine& machine() {
  // The folder is read again only when 10 seconds have passed on the steady clock, which changes
  // of the wall clock do not move.
  static Machine cached;
  static std::chrono::steady_clock::time_point readAt;
  static bool read = false;
  const auto now = std::chrono::steady_clock::now();
  if (!read || now - readAt > std::chrono::seconds(10)) {
    cached = readMachine();
    readAt = now;
    read = true;
  }
  return cached;
}

void fromMachine(SYSTEM_POWER_STATUS_EX2& out) {
  const Machine& m = machine();
  out.BatteryLifeTime = out.BatteryFullLifeTime = 0xFFFFFFFFu;
  // A machine with no battery counts as running on mains.
  out.ACLineStatus = m.mains || !m.battery ? AC_LINE_ONLINE : AC_LINE_OFFLINE;
  if (!m.battery) {
    out.BatteryFlag = BATTERY_FLAG_NO_BATTERY;
    out.BatteryLifePercent = BATTERY_PERCENTAGE_UNKNOWN;
    return;
  }
  if (m.percent < 0) {
    out.BatteryFlag = BATTERY_FLAG_UNKNOWN;
    out.BatteryLifePercent = BATTERY_PERCENTAGE_UNKNOWN;
    return;
  }
  // Only values above 100 need clipping here, since a negative percent returned above.
  const int percent = m.percent > 100 ? 100 : m.percent;
  out.BatteryLifePercent = static_cast<BYTE>(percent);
  // The thresholds of a handheld's gauge: low under a third, critical under a twentieth.
  BYTE flag = percent < 5 ? BATTERY_FLAG_CRITICAL : percent < 33 ? BATTERY_FLAG_LOW : BATTERY_FLAG_HIGH;
  // Charging is added to the level: 20% while charging gives LOW with CHARGING.
  if (m.charging) flag |= BATTERY_FLAG_CHARGING;
  out.BatteryFlag = flag;
}

}  // namespace

DWORD GetSystemPowerStatusEx2(PSYSTEM_POWER_STATUS_EX2 status, DWORD length, BOOL) {
  // The buffer must hold the whole struct; a shorter length fails with ERROR_INVALID_PARAMETER and
  // 0.
  if (!status || length < sizeof(SYSTEM_POWER_STATUS_EX2)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::memset(status, 0, sizeof *status);
  State& s = state();
  // SDL reports the real machine; other backends report what setPowerStatus stored. When powerOk
  // is false, the call returns 0 and leaves the struct zeroed.
  if (impl().kind() == standin::Backend::Sdl) {
    fromMachine(*status);
  } else {
    if (!s.powerOk) return 0;
    status->ACLineStatus = AC_LINE_ONLINE;
    status->BatteryFlag = s.batteryFlag;
    status->BatteryLifePercent = s.batteryPercent;
  }
  status->BackupBatteryFlag = BATTERY_FLAG_UNKNOWN;
  status->BackupBatteryLifePercent = BATTERY_PERCENTAGE_UNKNOWN;
  return sizeof(SYSTEM_POWER_STATUS_EX2);
}

BOOL GetSystemPowerStatus(LPSYSTEM_POWER_STATUS status) {
  if (!status) return FALSE;
  *status = SYSTEM_POWER_STATUS{};
  // Defaults: on mains, flag 128 for no battery, 255 for an unknown percent. Headless returns
  // these unchanged and does not read the values set by setPowerStatus.
  status->ACLineStatus = 1;
  status->BatteryFlag = 128;  // no battery
  status->BatteryLifePercent = 255;
  status->BatteryLifeTime = status->BatteryFullLifeTime = 0xFFFFFFFFu;
  if (impl().kind() == standin::Backend::Headless) return TRUE;
  const Machine& m = machine();
  status->ACLineStatus = m.mains || !m.battery ? 1 : 0;
  if (!m.battery) return TRUE;
  const int percent = std::clamp(m.percent, 0, 100);
  status->BatteryLifePercent = static_cast<BYTE>(percent);
  // Above 66 gives 1, under 5 gives 4, under 33 gives 2, and 33 to 66 gives 0; charging adds 8, so
  // 50% while charging gives 8.
  status->BatteryFlag =
      static_cast<BYTE>((percent > 66 ? 1 : percent < 5 ? 4 : percent < 33 ? 2 : 0) | (m.charging ? 8 : 0));
  return TRUE;
}

namespace standin {

// Read only by GetSystemPowerStatusEx2 on backends other than SDL.
void setPowerStatus(bool ok, BYTE batteryFlag, BYTE lifePercent) {
  State& s = state();
  s.powerOk = ok;
  s.batteryFlag = batteryFlag;
  s.batteryPercent = lifePercent;
}

}  // namespace standin
