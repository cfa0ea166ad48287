// Which file a save writes. The TAV.PRN shipped with the programs is every user's default
// and is never replaced, nor is a file the user cannot write: the edited settings then go
// into a new TAV.PRN in the current directory, which is found before it from then on.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "installer/installer.h"
#include "platform/dos.h"

namespace installer {

namespace {

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// Whether the host file lies in the data directory the programs ship.
bool InShippedDirectory(const std::string& hostPath) {
    std::error_code error;
    std::filesystem::path real = std::filesystem::canonical(hostPath, error);
    if (error) return false;
    struct stat directory {};
    struct stat shipped {};
    return ::stat(real.parent_path().c_str(), &directory) == 0 &&
           ::stat(platform::DataDirectory().c_str(), &shipped) == 0 && SameFile(directory, shipped);
}

} // namespace

void ChooseSaveTarget(Installer& inst) {
    inst.keptFile = KeptFile::None;
    inst.saveRefused = false;
    auto found = platform::MapDosName(inst.settingsFileName.View(), false);
    struct stat foundStat {};
    if (!found || found->device != platform::DeviceKind::None || ::stat(found->path.c_str(), &foundStat) != 0)
        return;
    KeptFile kept = InShippedDirectory(found->path)              ? KeptFile::Shipped
                    : ::access(found->path.c_str(), W_OK) != 0 ? KeptFile::WriteProtected
                                                               : KeptFile::None;
    if (kept == KeptFile::None) return;
    // The file found may be the current directory's own TAV.PRN: there is no other place then.
    auto here = platform::MapDosName("TAV.PRN", true);
    struct stat hereStat {};
    if (!here || (::stat(here->path.c_str(), &hereStat) == 0 && SameFile(hereStat, foundStat))) {
        inst.saveRefused = kept == KeptFile::Shipped;
        return;
    }
    inst.keptFile = kept;
}

} // namespace installer
