// Two ports that lead to one device get one name, so a machine's device is searched once.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/system_serial.h"

namespace kinexa {
namespace {

#ifdef _WIN32
TEST(LocalDeviceIdentity, ComNamesInAnyCaseAndTheDeviceNamespaceAreOneDevice) {
  EXPECT_EQ(localDeviceIdentity("COM3"), localDeviceIdentity("\\\\.\\COM3"));
  EXPECT_EQ(localDeviceIdentity("com3"), localDeviceIdentity("COM3"));
  EXPECT_NE(localDeviceIdentity("COM3"), localDeviceIdentity("COM13"));
}
#else
TEST(LocalDeviceIdentity, ALinkAndTheDeviceItNamesAreOneDevice) {
  namespace fs = std::filesystem;
  const fs::path folder = fs::temp_directory_path() / "kinexa-device-identity";
  fs::remove_all(folder);
  fs::create_directories(folder / "by-id");
  std::ofstream(folder / "ttyUSB0") << "";
  fs::create_symlink("../ttyUSB0", folder / "by-id" / "usb-FTDI_A1");
  const std::string device = (folder / "ttyUSB0").string();
  EXPECT_EQ(localDeviceIdentity((folder / "by-id" / "usb-FTDI_A1").string()), device);
  EXPECT_EQ(localDeviceIdentity((folder / "by-id" / ".." / "ttyUSB0").string()), device);
  EXPECT_NE(localDeviceIdentity((folder / "ttyUSB1").string()), device);
  // A device not plugged in yet keeps its name.
  EXPECT_EQ(localDeviceIdentity("/dev/kinexa-not-here"), "/dev/kinexa-not-here");
  fs::remove_all(folder);
}
#endif

}  // namespace
}  // namespace kinexa
