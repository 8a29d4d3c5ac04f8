// The process's one Embree device: its threads and memory serve every ray server, so a render or a test that
// builds many small scenes pays for the device once.
#include "embree_device.h"

#include <cstdio>

namespace KUtils {

namespace {

void reportError(void*, RTCError code, const char* text) {
  std::fprintf(stderr, "Embree error %d: %s\n", int(code), text ? text : "");
}

// The thread sanitizer cannot see how Embree's task threads hand work to each other, so under it the builds run on
// the calling thread alone.
#if defined(__SANITIZE_THREAD__)
constexpr const char* deviceConfig = "threads=1";
#else
constexpr const char* deviceConfig = nullptr;
#endif

struct Device {
  RTCDevice handle = rtcNewDevice(deviceConfig);
  Device() {
    if (handle)
      rtcSetDeviceErrorFunction(handle, reportError, nullptr);
  }
  ~Device() {
    if (handle)
      rtcReleaseDevice(handle);
  }
  Device(const Device&) = delete;
  Device& operator=(const Device&) = delete;
};

}  // namespace

RTCDevice embreeDevice() {
  static const Device device;
  return device.handle;
}

}  // namespace KUtils
