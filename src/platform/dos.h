// DOS process services and the mapping of DOS names onto the host file system.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "base/short_string.h"

namespace platform {

// --- Process
// The command tail split into parameters at every run of bytes of code 32 or less.
int ParamCount();
base::ShortString ParamStr(int index); // 1-based; "" past the last
// The environment block: NAME=value texts each ended by a zero byte, the whole ended by an
// empty text. PATH is in DOS form, followed by the shipped data directory.
const std::string& EnvironmentBlock();
uint8_t CurrentDriveNumber(); // 0 = A; always 2 (C)

struct DosDate {
    int year, month, day;
};
struct DosTime {
    int hour, minute, second, hundredths;
};
DosDate GetDate();
DosTime GetTime();
struct DosVersion {
    uint8_t major, minor;
};
DosVersion GetDosVersion(); // 5.0

// DOS error numbers used in reports and exit codes.
enum DosError : int {
    kFileNotFound = 2,
    kPathNotFound = 3,
    kTooManyOpenFiles = 4,
    kAccessDenied = 5,
    kReadError = 100,
    kWriteError = 101,
    kFileNotOpen = 103,
    kDriveNotReady = 152,
    kDeviceWriteFault = 160,
    kHardwareFailure = 162,
    // Not a DOS error: an open that waited for a named pipe's other end was given up because
    // Esc or Ctrl-C was typed. The caller stops the run as for that key.
    kStoppedByKey = 1000,
};

// Writes the standard report of an unchecked input/output error at the console cursor and
// ends the program with the error number as exit code.
[[noreturn]] void IoErrorStop(int dosError);

// --- Names
enum class DeviceKind { None, Null, Console, Printer, Serial };

struct HostName {
    DeviceKind device = DeviceKind::None;
    std::string path;      // host path (the device file for a device)
    bool exists = false;   // an existing file or device (for a plain path: a matched entry)
};

// Maps a DOS name onto the host: drive C: (or none) is the host root / working directory,
// components are matched without regard to case, device names are recognised. With
// forCreate, a last component that does not exist gets its lower-case form.
// Empty result: the name cannot be mapped (another drive, a directory missing on the way).
std::optional<HostName> MapDosName(std::string_view dosName, bool forCreate);

// Where the shipped data files are (share/tav of the installation, or data/ of the source).
std::string ShippedDataDirectory();
// The data directory this run puts last on the PATH, as a host path.
std::string DataDirectory();

} // namespace platform
