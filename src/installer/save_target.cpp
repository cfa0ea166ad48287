// Which file a save writes. The TAV.PRN shipped with the programs is every user's default
// and is never replaced, nor is a file the user cannot write: the edited settings then go
// into a new TAV.PRN in the current directory, which is found before it from then on.
#include <filesystem>
#include <string>

#include "installer/installer.h"
#include "platform/dos.h"
#include "platform/dos_files.h"

namespace installer {

namespace {

// Whether the host file lies in the data directory the programs ship.
bool InShippedDirectory(const std::string& hostPath) {
    std::error_code error;
    std::filesystem::path real = std::filesystem::canonical(hostPath, error);
    if (error) return false;
    return platform::SameFile(real.parent_path().string(), platform::DataDirectory());
}

} // namespace

bool IsDirectoryName(const base::ShortString& dosName) {
    auto host = platform::MapDosName(dosName.View(), false);
    return host && host->exists && host->device == platform::DeviceKind::None &&
           platform::IsHostDirectory(host->path);
}

void ChooseSaveTarget(Installer& inst) {
    inst.keptFile = KeptFile::None;
    inst.saveRefused = false;
    auto found = platform::MapDosName(inst.settingsFileName.View(), false);
    if (!found || found->device != platform::DeviceKind::None || !platform::HostFileExists(found->path)) return;
    KeptFile kept = InShippedDirectory(found->path)               ? KeptFile::Shipped
                    : !platform::IsHostWritable(found->path) ? KeptFile::WriteProtected
                                                                 : KeptFile::None;
    if (kept == KeptFile::None) return;
    // The file found may be the current directory's own TAV.PRN: there is no other place then.
    auto here = platform::MapDosName("TAV.PRN", true);
    if (!here || platform::SameFile(here->path, found->path)) {
        inst.saveRefused = kept == KeptFile::Shipped;
        return;
    }
    inst.keptFile = kept;
}

} // namespace installer
