/*
 * Answers whether a port can be offered by opening its device and closing it again at once,
 * through a dispatcher or directly as ProbeWithDispatcher chooses. When the open fails, the last
 * system error decides whether the port is merely busy.
 */
#include "serial/port_probe.h"

#include "platform/os/serial_device.h"
#include "platform/os/system_errors.h"
#include "serial/com_port.h"
#include "serial/device_dispatcher.h"

bool ProbeWithDispatcher = true;
bool ShowPortsInUse = true;

namespace {

// A dispatcher without a port whose device open and close the probe may call.
class TProbeDispatcher : public TSerWin32Dispatcher {
public:
  TProbeDispatcher() : TSerWin32Dispatcher(nullptr) {}
  using TSerWin32Dispatcher::CloseDevice;
  using TSerWin32Dispatcher::OpenDevice;
};

bool InUse() { return ShowPortsInUse && GetLastSystemError() == sys_error::AccessDenied; }

}  // namespace

bool IsPortAvailable(uint16_t n) {
  if (n == 0) return false;
  const std::string path = ComDevicePath(n);
  if (ProbeWithDispatcher) {
    auto* probe = new TProbeDispatcher();
    const bool opened = probe->OpenDevice(path) >= 0;
    // InUse reads the last system error, so it runs before Free, whose own calls could replace
    // that error.
    const bool available = opened || InUse();
    if (opened) probe->CloseDevice();
    probe->Free();
    return available;
  }
  TSerialDevice device;
  if (device.Open(path)) {
    device.Close();
    return true;
  }
  return InUse();
}

std::string FormatComDeviceName(uint16_t n) { return "\\\\.\\COM" + std::to_string(n); }
