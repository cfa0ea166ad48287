// The in-process test machine: a temporary C: drive, scripted keys, a virtual clock and a
// fixed date.
#include "platform/test_machine.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <system_error>

#include "platform/dos.h"
#include "platform/machine_internal.h"

namespace platform::testing {

namespace fs = std::filesystem;

namespace {

// The link in the temporary directory through which the shipped data directory is on the
// PATH: C:\ is the temporary directory, so a directory outside it needs a way in.
constexpr const char* kDataLink = ".tavdata";

} // namespace

TestMachine::TestMachine() {
    std::string pattern = (fs::temp_directory_path() / "tav-test-XXXXXX").string();
    // mkdtemp fills in the six X's in place, so pattern holds the real name afterwards.
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temporary directory");
    directory_ = pattern;
    setup.adapter = Adapter::EgaOrBetter;
    options.virtualClock = true;
    options.fixedDateTime = true;
    options.year = 2026;
    options.month = 12;
    options.day = 21;
    options.hour = 14;
    options.minute = 5;
    options.second = 0;
    options.hundredths = 0;
    options.recordPortWrites = true;
    options.recordConsole = true;
    setup.rootDirectory = directory_;
    setup.currentDirectory = directory_;
}

TestMachine::~TestMachine() {
    // The error_code form keeps a failed removal from throwing out of the destructor. remove_all
    // deletes symbolic links without following them, so the link Run makes goes and the shipped
    // data stays.
    std::error_code error;
    fs::remove_all(directory_, error);
}

void TestMachine::WriteFile(const std::string& relativePath, std::string_view bytes) {
    fs::path path = fs::path(directory_) / relativePath;
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

// A missing file and an empty one both give an empty string; FileExists tells them apart.
std::string TestMachine::ReadFile(const std::string& relativePath) const {
    std::ifstream in(fs::path(directory_) / relativePath, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

bool TestMachine::FileExists(const std::string& relativePath) const {
    std::error_code error;
    return fs::exists(fs::path(directory_) / relativePath, error);
}

void TestMachine::MakeDirectory(const std::string& relativePath) {
    fs::create_directories(fs::path(directory_) / relativePath);
}

void TestMachine::WithoutShippedSettings() {
    const std::string data = "shipped-words-only";
    MakeDirectory(data);
    fs::copy_file(fs::path(ShippedDataDirectory()) / "TAV.WDS", fs::path(directory_) / data / "TAV.WDS",
                  fs::copy_options::overwrite_existing);
    // This stays set for later runs too. The folder lies inside the root, so Run makes no link for
    // it.
    setup.dataDirectory = (fs::path(directory_) / data).string();
}

void TestMachine::Type(std::string_view bytes) { keys_.append(bytes); }

void TestMachine::TypeExtended(uint8_t scanCode) {
    // Added as a single char because a C string passed to Type would end at the zero.
    keys_ += '\0';
    keys_ += static_cast<char>(scanCode);
}

void TestMachine::CtrlBreakAfterKeys(size_t keysRead) { options.breakAfterKeys = keysRead; }

int TestMachine::Run(const std::function<void()>& program) {
    // Worked on as a copy, so the link's path set below does not leak into setup and the next run.
    MachineSetup runSetup = setup;
    // The shipped data directory (or the one chosen) is reached through a link inside C:.
    std::string data = runSetup.dataDirectory.empty() ? ShippedDataDirectory() : runSetup.dataDirectory;
    std::error_code error;
    fs::path absoluteData = fs::absolute(data, error);
    std::string root = fs::path(runSetup.rootDirectory).lexically_normal().string();
    std::string dataText = absoluteData.lexically_normal().string();
    // The slash is part of the comparison: with root /tmp/a, /tmp/a/x is inside but /tmp/ab is
    // not.
    bool inside = dataText == root || dataText.compare(0, root.size() + 1, root + "/") == 0;
    if (!inside) {
        fs::path link = fs::path(runSetup.rootDirectory) / kDataLink;
        // A link left by an earlier run must go first, since making one over an existing name
        // fails.
        fs::remove(link, error);
        fs::create_directory_symlink(absoluteData, link, error);
        runSetup.dataDirectory = link.string();
    }

    // This destroys the previous run's machine, so references got from Last or Recorded before now
    // dangle.
    last_ = std::make_unique<Machine>(runSetup);
    TestHooks& hooks = Hooks(*last_);
    hooks.options = options;
    last_->pc.clockMs = options.startMs;
    for (char key : keys_) last_->pc.keyboard.push_back(static_cast<uint8_t>(key));
    // A count of 0 needs no key to be read first, so the break is pending from the start.
    if (options.breakAfterKeys == 0) last_->pc.breakPending = true;
    keys_.clear();
    // Reset only after hooks.options took its copy, so the run about to start still has its count.
    options.breakAfterKeys = TestOptions{}.breakAfterKeys; // for this run only, as the keys
    return RunProgram(*last_, program);
}

// Valid only after a first Run; until then last_ is null.
const TestHooks& TestMachine::Recorded() const { return *internal::HooksOf(*last_); }

TestHooks& Hooks(Machine& machine) { return internal::HookAccess::Attach(machine); }

std::string TestMachine::Row(int row) const {
    std::string text = last_->RowText(row);
    // "AB  " is cut from index 1 + 1 = 2. For a blank row the search gives npos, which wraps to 0
    // when 1 is added, so the whole text goes.
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

} // namespace platform::testing
