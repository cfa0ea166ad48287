// DOS text and record files on the host.
#include "platform/dos_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cassert>
#include <cstring>
#include <ctime>
#include <optional>

#include "platform/dos.h"
#include "platform/line_search.h"
#include "platform/machine.h"
#include "platform/machine_internal.h"
#include "platform/write_all.h"
#include "platform/output_wait.h"
#include "platform/replaced_files.h"
#include "platform/waiting_open.h"

namespace platform {

namespace internal {

int DosErrorFor(int error, Operation operation) {
    switch (error) {
    case ENOENT: return kFileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP: return kPathNotFound;
    case EMFILE:
    case ENFILE: return kTooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case EBADF:
    case ETXTBSY: return kAccessDenied;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
    case EPIPE: return kWriteError;
    case ENXIO:
    case ENODEV: return kDriveNotReady;
    case EIO: return operation == Operation::Read ? kReadError : kWriteError;
    default: break;
    }
    switch (operation) {
    case Operation::Open: return kAccessDenied;
    case Operation::Read: return kReadError;
    case Operation::Write: return kWriteError;
    }
    return kWriteError;
}

} // namespace internal

namespace {

constexpr size_t kReadBufferSize = 256 * 1024;
constexpr size_t kWriteUnit = FileBuffers::WriteUnit;
constexpr size_t kSmallestReadBuffer = 4096 - LineSearchOverread;
constexpr size_t kWriteBufferSize = FileBuffers::WriteBufferSize;

using internal::DosErrorFor;
using internal::Operation;

struct OpenResult {
    int fd = -1;
    bool ownsFd = true;
    bool offlinePrinter = false;
    bool printer = false;
    int error = 0;
    std::string temporary;  // written under this name, renamed over target at the close
    std::string target;
    std::unique_ptr<RenderedOutput> rendered; // written as rendered, not as bytes
};

// The listing rendered for target, when the machine has renderers: false when it has none
// or they cannot make the output (error then tells why).
bool RenderInstead(OpenResult& result, RenderTarget target, const std::string& hostPath) {
    Machine& m = CurrentMachine();
    const OutputRenderers* renderers = m.setup.outputRenderers;
    if (!renderers) return false;
    if (target == RenderTarget::PrintJob && !renderers->printerAvailable()) return false;
    result.rendered = renderers->create(target, hostPath, m.process.listing, result.error);
    return result.rendered != nullptr;
}

// Standard output is a terminal (the one the screen is shown on, or another): the listing's
// printer codes would reach it as terminal controls.
bool ConsoleIsTerminal() { return ::isatty(STDOUT_FILENO) != 0; }

bool NamesPdf(const std::string& hostPath) {
    if (hostPath.size() < 4) return false;
    std::string tail = hostPath.substr(hostPath.size() - 4);
    for (char& c : tail) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    return tail == ".pdf";
}

// How a file is opened, beyond reading or writing.
enum class OpenKind {
    Any,        // a file, a pipe or a device
    Regular,    // a data file: only a regular file counts, anything else is not there
    Replacing,  // an output: a regular file (or a new one) is replaced at the close
};

// Notes a regular file opened for reading, so an output can be refused that would replace it.
void NoteRead(int fd, std::string_view dosName, const std::string& hostPath) {
    struct stat info;
    if (fd < 0 || ::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) return;
    CurrentMachine().process.filesRead.push_back(
        {static_cast<uint64_t>(info.st_dev), static_cast<uint64_t>(info.st_ino), std::string(dosName), hostPath});
}

// Whether the file read is still there under its name: one replaced or removed since is not
// what an output would destroy (and its inode may be given to a new file meanwhile).
bool StillThere(const FileRead& read) {
    struct stat info;
    return ::stat(read.hostPath.c_str(), &info) == 0 && static_cast<uint64_t>(info.st_dev) == read.device &&
           static_cast<uint64_t>(info.st_ino) == read.inode;
}

// Where a replacing output goes: the file a link points to, so the link itself stays.
std::string ReplacedPath(const std::string& path) {
    struct stat info;
    if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return path;
    char* resolved = ::realpath(path.c_str(), nullptr);
    if (!resolved) return path;
    std::string target(resolved);
    std::free(resolved);
    return target;
}

// Starts a replacing output: a temporary file beside the file when that is an existing
// regular file we may write, or no file at all yet. False when it has to be written directly
// (a pipe or device, a read-only file, a directory we may not write).
bool StartReplacement(const std::string& path, OpenResult& result) {
    const std::string target = ReplacedPath(path);
    struct stat info;
    if (::stat(target.c_str(), &info) == 0) {
        if (!S_ISREG(info.st_mode) || ::access(target.c_str(), W_OK) != 0) return false;
        // In a sticky directory (/tmp) only the file's owner may rename over it.
        const size_t slash = target.rfind('/');
        struct stat directory;
        if (slash != std::string::npos && info.st_uid != ::geteuid() && ::geteuid() != 0 &&
            ::stat(target.substr(0, slash + 1).c_str(), &directory) == 0 && (directory.st_mode & S_ISVTX))
            return false;
    } else if (errno != ENOENT) {
        return false;
    }
    const int fd = internal::CreateReplacement(target, result.temporary);
    if (fd < 0) return false;
    result.fd = fd;
    result.target = target;
    return true;
}

// Opens what a DOS name stands for: a file (never a directory) or a device.
OpenResult OpenDosName(std::string_view dosName, bool write, bool create, bool readWrite,
                       OpenKind kind = OpenKind::Any) {
    OpenResult result;
    std::optional<HostName> name = MapDosName(dosName, create);
    if (!name) {
        result.error = dosName.empty() ? kFileNotFound : kPathNotFound;
        return result;
    }
    int flags = O_CLOEXEC | O_NOCTTY;
    if (readWrite) flags |= O_RDWR;
    else flags |= write ? O_WRONLY : O_RDONLY;
    switch (name->device) {
    case DeviceKind::Console:
        if (!write) { // the keyboard belongs to the machine, not to a file
            result.error = kAccessDenied;
            return result;
        }
        result.fd = STDOUT_FILENO;
        result.ownsFd = false;
        if (!readWrite && ConsoleIsTerminal()) (void)RenderInstead(result, RenderTarget::Terminal, "");
        result.error = 0; // no rendering: the byte stream, as to any other console
        return result;
    case DeviceKind::Printer:
        if (!write) {
            result.error = kAccessDenied;
            return result;
        }
        result.printer = true;
        if (::access(name->path.c_str(), W_OK) == 0) result.fd = ::open(name->path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
        // No port (or none we may use): the system's printer, when there is one, gets the
        // listing as a print job; with neither, it is off line, as on a PC without a printer.
        if (result.fd < 0 && (readWrite || !RenderInstead(result, RenderTarget::PrintJob, name->path))) {
            result.offlinePrinter = true;
            result.error = 0;
        }
        return result;
    case DeviceKind::Null:
    case DeviceKind::Serial:
        result.fd = ::open(name->path.c_str(), flags | (name->device == DeviceKind::Serial ? O_NONBLOCK : 0));
        if (result.fd < 0) {
            result.error = DosErrorFor(errno, Operation::Open);
        } else if (name->device == DeviceKind::Serial) {
            int current = ::fcntl(result.fd, F_GETFL);
            if (current >= 0) ::fcntl(result.fd, F_SETFL, current & ~O_NONBLOCK);
        }
        return result;
    case DeviceKind::None:
        break;
    }
    if (kind == OpenKind::Regular && name->device != DeviceKind::None) {
        result.error = kFileNotFound;
        return result;
    }
    if (IsHostDirectory(name->path)) {
        result.error = kAccessDenied;
        return result;
    }
    if (!create && !name->exists) {
        result.error = kFileNotFound;
        return result;
    }
    if (create && !readWrite && NamesPdf(name->path)) {
        // A listing named *.PDF is that listing as a PDF.
        if (RenderInstead(result, RenderTarget::PdfFile, name->path) || result.error) return result;
    }
    if (kind == OpenKind::Replacing && StartReplacement(name->path, result)) return result;
    struct stat info;
    const bool known = ::stat(name->path.c_str(), &info) == 0;
    if (kind == OpenKind::Regular && !(known && S_ISREG(info.st_mode))) {
        result.error = kFileNotFound;
        return result;
    }
    if (known && S_ISFIFO(info.st_mode) && !readWrite) {
        result.error = internal::OpenPipeWaiting(name->path, flags, write, result.fd);
        return result;
    }
    if (create) flags |= O_CREAT | O_TRUNC;
    // A data file swapped for a pipe since it was looked at must not block the open.
    if (kind == OpenKind::Regular) flags |= O_NONBLOCK;
    result.fd = ::open(name->path.c_str(), flags, 0666);
    if (result.fd < 0 && readWrite && !create && (errno == EACCES || errno == EROFS || errno == EPERM))
        result.fd = ::open(name->path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY); // a read-only file
    if (result.fd < 0) {
        result.error = DosErrorFor(errno, Operation::Open);
        return result;
    }
    if (kind == OpenKind::Regular) {
        if (::fstat(result.fd, &info) != 0 || !S_ISREG(info.st_mode)) {
            ::close(result.fd);
            result.fd = -1;
            result.error = kFileNotFound;
            return result;
        }
        const int current = ::fcntl(result.fd, F_GETFL);
        if (current >= 0) ::fcntl(result.fd, F_SETFL, current & ~O_NONBLOCK);
    }
    if (!write && !readWrite) NoteRead(result.fd, dosName, name->path);
    return result;
}

int StampOf(int fd, FileStamp& stamp) {
    std::time_t when;
    if (fd >= 0) {
        struct stat info;
        if (::fstat(fd, &info) != 0) return DosErrorFor(errno, Operation::Read);
        when = info.st_mtime;
    } else {
        when = std::time(nullptr); // a device with no file behind it: now
    }
    std::tm local{};
    if (!::localtime_r(&when, &local)) return kReadError;
    stamp = {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
             (local.tm_sec > 59 ? 58 : local.tm_sec) & ~1};
    return 0;
}

} // namespace

std::string FileReadAt(std::string_view dosName) {
    std::optional<HostName> name = MapDosName(dosName, true);
    struct stat info;
    if (!name || name->device != DeviceKind::None || ::stat(name->path.c_str(), &info) != 0) return std::string();
    for (const FileRead& read : CurrentMachine().process.filesRead)
        if (read.device == static_cast<uint64_t>(info.st_dev) && read.inode == static_cast<uint64_t>(info.st_ino) &&
            StillThere(read))
            return read.dosName;
    return std::string();
}

int ProbeRead(std::string_view dosName, bool dataFile) {
    std::optional<HostName> name = MapDosName(dosName, false);
    if (!name) return dosName.empty() ? kFileNotFound : kPathNotFound;
    if (name->device != DeviceKind::None) {
        if (dataFile) return kFileNotFound;
        TextFile device; // opening a device waits for nothing
        return device.TryOpenRead(dosName);
    }
    // A name that matched no entry is no file and no directory either.
    if (!name->exists) return kFileNotFound;
    struct stat info;
    if (::stat(name->path.c_str(), &info) != 0) return DosErrorFor(errno, Operation::Open);
    if (S_ISDIR(info.st_mode)) return kAccessDenied;
    if (dataFile && !S_ISREG(info.st_mode)) return kFileNotFound;
    if (::access(name->path.c_str(), R_OK) != 0) return DosErrorFor(errno, Operation::Open);
    return 0;
}

int TryReadDataFile(std::string_view dosName, std::span<uint8_t> buffer, size_t& got) {
    got = 0;
    OpenResult opened = OpenDosName(dosName, false, false, false, OpenKind::Regular);
    if (opened.error) return opened.error;
    int error = 0;
    while (got < buffer.size()) {
        const ssize_t n = ::read(opened.fd, buffer.data() + got, buffer.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) error = DosErrorFor(errno, Operation::Read);
        if (n <= 0) break;
        got += static_cast<size_t>(n);
    }
    ::close(opened.fd);
    return error;
}

bool IsHostDirectory(const std::string& hostPath) {
    struct stat info;
    return ::stat(hostPath.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool HostFileExists(const std::string& hostPath) {
    struct stat info;
    return ::stat(hostPath.c_str(), &info) == 0;
}

bool IsHostWritable(const std::string& hostPath) { return ::access(hostPath.c_str(), W_OK) == 0; }

bool SameFile(const std::string& hostPathA, const std::string& hostPathB) {
    struct stat a, b;
    return ::stat(hostPathA.c_str(), &a) == 0 && ::stat(hostPathB.c_str(), &b) == 0 && a.st_dev == b.st_dev &&
           a.st_ino == b.st_ino;
}

// --- The open host file

class HostFile : public FileBuffers {
public:
    HostFile(OpenResult& opened, bool forRead, bool forWrite)
        : fd(opened.fd), ownsFd(opened.ownsFd), offlinePrinter(opened.offlinePrinter), printer(opened.printer),
          temporary(opened.temporary), target(opened.target), rendered(std::move(opened.rendered)) {
        reading = forRead;
        writing = forWrite;
        struct stat info;
        regularFile = fd >= 0 && ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
        if (reading) {
            // A small file is read whole in a buffer of about its size, so a short run maps no
            // 256 KB for each file it reads (one that grows meanwhile is read on in steps of
            // that size). The line search looks at 16 bytes a step: room for its last step
            // past the data.
            if (regularFile && info.st_size >= 0 && static_cast<uint64_t>(info.st_size) < kReadBufferSize)
                readCapacity = std::max(static_cast<size_t>(info.st_size) + 1, kSmallestReadBuffer);
            readBuffer.reset(new char[readCapacity + LineSearchOverread]);
        }
        if (writing) writeBuffer.reset(new char[kWriteBufferSize]);
        if (regularFile) written = {static_cast<uint64_t>(info.st_dev), static_cast<uint64_t>(info.st_ino)};
        // The file the output replaces counts as written too: reading it now would read
        // what the close is about to throw away.
        if (!target.empty() && ::stat(target.c_str(), &info) == 0)
            replaced = {static_cast<uint64_t>(info.st_dev), static_cast<uint64_t>(info.st_ino)};
    }
    ~HostFile() {
        // Ended on the way (an error report, a Ctrl-Break): what was written takes its place,
        // as the listing a DOS run leaves behind.
        Flush();
        CloseDescriptor();
    }
    HostFile(const HostFile&) = delete;
    HostFile& operator=(const HostFile&) = delete;

    // Closes the descriptor; a replacing output then takes the name of the file it replaces.
    int CloseDescriptor() {
        int error = 0;
        if (fd >= 0 && ownsFd && ::close(fd) != 0 && writing) error = DosErrorFor(errno, Operation::Write);
        fd = -1;
        if (!temporary.empty()) {
            const int renameError = internal::CommitReplacement(temporary, target);
            if (renameError && !error) error = DosErrorFor(renameError, Operation::Write);
            temporary.clear();
        }
        return error;
    }
    // Closes without replacing anything: the temporary file is removed.
    void Drop() {
        if (rendered) rendered->Cancel();
        if (fd >= 0 && ownsFd) ::close(fd);
        fd = -1;
        writeLength = 0;
        if (!temporary.empty()) internal::DropReplacement(temporary);
        temporary.clear();
    }
    // A file the run has read that writing this output destroys: its name, or empty.
    std::string OverwrittenInput() const {
        for (const FileRead& read : CurrentMachine().process.filesRead) {
            const Identity identity{read.device, read.inode};
            if (((written.inode != 0 && identity == written) || (replaced.inode != 0 && identity == replaced)) &&
                StillThere(read))
                return read.dosName;
        }
        return std::string();
    }

    // --- reading
    // Refills the buffer; false at the end of the file.
    bool Fill() {
        if (atEof) return false;
        ssize_t got;
        do {
            got = fd >= 0 ? ::read(fd, readBuffer.get(), readCapacity) : 0;
        } while (got < 0 && errno == EINTR);
        if (got < 0) IoErrorStop(DosErrorFor(errno, Operation::Read));
        pos = 0;
        length = static_cast<size_t>(got);
        // The bytes the line search may look at past the data are defined ones.
        std::memset(readBuffer.get() + length, 0, LineSearchOverread);
        if (got == 0) atEof = true;
        return got > 0;
    }
    bool AtEnd() {
        if (pos == length && !Fill()) return true;
        return readBuffer[pos] == 26;
    }
    void ReadLine(base::ShortString& line, size_t maximum) {
        line.Clear();
        size_t got = 0;
        char* out = line.MutableData();
        for (;;) {
            if (pos == length && !Fill()) break; // a last line without a line end
            const size_t end = pos + SearchLine(readBuffer.get() + pos, length - pos).end;
            size_t take = std::min(end - pos, maximum - got);
            std::memcpy(out + got, readBuffer.get() + pos, take);
            got += take;
            if (end == length) {
                pos = length;
                continue;
            }
            char c = readBuffer[end];
            if (c == '\x1a') { // Ctrl-Z ends the file and stays there
                pos = end;
                break;
            }
            pos = end + 1;
            if (c == '\r' && (pos < length || Fill()) && readBuffer[pos] == '\n') ++pos;
            break;
        }
        line.SetLength(static_cast<int>(got));
    }
    // Reads on in the current line, appending to line until it holds maximum characters.
    // True when the line's end was reached and passed; a line end (or the file's end) that
    // directly follows the last character taken counts as reached, so a line that just fits
    // is never taken for one that goes on. Only the characters that fit are searched: the
    // line end is looked for among them and in the one byte after them.
    bool ReadLinePart(base::ShortString& line, size_t maximum, TextFile::LineMarks& marks) {
        size_t got = static_cast<size_t>(line.Length());
        char* out = line.MutableData();
        for (;;) {
            if (pos == length && !Fill()) break; // a last line without a line end
            const size_t window = std::min(length - pos, maximum > got ? maximum - got : 0);
            const LineSearch found =
                CopyLine(readBuffer.get() + pos, window, out + got, base::ShortString::kLimit - got);
            marks.tabOrNul |= found.tabOrNul;
            marks.brace |= found.brace;
            got += found.end;
            pos += found.end;
            if (found.end == window) { // no line end among the characters that fit
                if (pos == length) continue; // the line goes on in the next buffer
                const char next = readBuffer[pos];
                if (next != '\r' && next != '\n' && next != '\x1a') { // full, and the line goes on
                    line.SetLength(static_cast<int>(got));
                    return false;
                }
            }
            // The line end (or the Ctrl-Z that ends the file, and stays there) is at pos.
            const char c = readBuffer[pos];
            if (c == '\x1a') break;
            ++pos;
            if (c == '\r' && (pos < length || Fill()) && readBuffer[pos] == '\n') ++pos;
            break;
        }
        line.SetLength(static_cast<int>(got));
        return true;
    }
    int Rewind() {
        if (::lseek(fd, 0, SEEK_SET) < 0) return DosErrorFor(errno, Operation::Read);
        pos = length = 0;
        atEof = false;
        return 0;
    }

    // --- writing
    void Write(std::string_view bytes) {
        if (pendingError) return; // the error is reported first; what follows it is lost anyway
        while (!bytes.empty()) {
            if (writeLength >= kWriteUnit) {
                SendUnit();
                if (pendingError) return;
            }
            const size_t take = std::min(bytes.size(), kWriteUnit - writeLength);
            std::memcpy(writeBuffer.get() + writeLength, bytes.data(), take);
            writeLength += take;
            bytes.remove_prefix(take);
        }
    }
    // Room for size bytes at the end of the buffer; what is committed of it counts as written.
    // When they do not fit, the buffer holds more than a unit (size is at most the room past
    // it): the unit goes out first.
    char* Reserve(size_t size) {
        if (writeLength + size > kWriteBufferSize) SendUnit();
        return writeBuffer.get() + writeLength;
    }
    // Sends the buffer's first unit; what follows it moves to the front.
    void SendUnit() {
        assert(writeLength >= kWriteUnit);
        Send(writeBuffer.get(), kWriteUnit);
        writeLength -= kWriteUnit;
        std::memmove(writeBuffer.get(), writeBuffer.get() + kWriteUnit, writeLength);
    }
    void Flush() {
        if (!writing || writeLength == 0) return;
        size_t size = writeLength;
        writeLength = 0;
        Send(writeBuffer.get(), size);
    }
    void Send(const char* data, size_t size) {
        if (pendingError) return;
        if (offlinePrinter) {
            pendingError = kDeviceWriteFault;
            return;
        }
        if (rendered) {
            pendingError = rendered->Write(data, size);
            return;
        }
        // A disk file takes its data at once; anything else may keep the run waiting.
        if (regularFile) {
            if (int error = WriteAll(fd, std::string_view(data, size))) pendingError = DosErrorFor(error, Operation::Write);
        } else if (int error = WriteKeepingUp(fd, data, size)) {
            pendingError = DosErrorFor(error, Operation::Write);
        }
        // A printer that fails on the way (paper out, off line) is a device fault, as on a PC.
        if (pendingError && printer) pendingError = kDeviceWriteFault;
    }
    int TakeError() {
        int error = pendingError;
        pendingError = 0;
        return error;
    }
    // A file whose every name has gone (its directory removed, or the file itself deleted)
    // keeps taking writes that nobody will ever read: that output is lost.
    bool Vanished() const {
        struct stat info;
        return regularFile && writing && fd >= 0 && ::fstat(fd, &info) == 0 && info.st_nlink == 0;
    }

    struct Identity {
        uint64_t device = 0, inode = 0;
        bool operator==(const Identity&) const = default;
    };

    int fd;
    bool ownsFd;
    bool offlinePrinter;
    bool printer;
    std::string temporary, target; // a replacing output's two names
    Identity written, replaced;
    bool regularFile = false;
    size_t readCapacity = kReadBufferSize; // the read buffer's size, less the search's room
    std::unique_ptr<RenderedOutput> rendered;
    bool atEof = false;
};

// --- Text files

void TextFile::HostFileDelete::operator()(FileBuffers* file) const { delete static_cast<HostFile*>(file); }

HostFile& TextFile::Host() const { return *static_cast<HostFile*>(file_.get()); }

TextFile::TextFile() = default;
TextFile::~TextFile() = default;
TextFile::TextFile(TextFile&&) noexcept = default;
TextFile& TextFile::operator=(TextFile&&) noexcept = default;

int TextFile::TryOpenRead(std::string_view dosName) {
    file_.reset();
    OpenResult opened = OpenDosName(dosName, false, false, false);
    if (opened.error) return opened.error;
    file_.reset(new HostFile(opened, true, false));
    return 0;
}

void TextFile::OpenRead(std::string_view dosName) {
    if (int error = TryOpenRead(dosName)) IoErrorStop(error);
}

int TextFile::TryCreate(std::string_view dosName) {
    file_.reset();
    OpenResult opened = OpenDosName(dosName, true, true, false);
    if (opened.error) return opened.error;
    file_.reset(new HostFile(opened, false, true));
    return 0;
}

void TextFile::Create(std::string_view dosName) {
    if (int error = TryCreate(dosName)) IoErrorStop(error);
}

int TextFile::TryCreateReplacing(std::string_view dosName) {
    file_.reset();
    OpenResult opened = OpenDosName(dosName, true, true, false, OpenKind::Replacing);
    if (opened.error) return opened.error;
    file_.reset(new HostFile(opened, false, true));
    return 0;
}

int TextFile::TryOpenDataFile(std::string_view dosName) {
    file_.reset();
    OpenResult opened = OpenDosName(dosName, false, false, false, OpenKind::Regular);
    if (opened.error) return opened.error;
    file_.reset(new HostFile(opened, true, false));
    return 0;
}

void TextFile::OpenDataFile(std::string_view dosName) {
    if (int error = TryOpenDataFile(dosName)) IoErrorStop(error);
}

void TextFile::Discard() {
    if (!file_) return;
    Host().Drop();
    file_.reset();
}

std::string TextFile::OverwrittenInput() const { return file_ && file_->writing ? Host().OverwrittenInput() : ""; }

bool TextFile::IsOpen() const { return file_ != nullptr; }

bool TextFile::AtEndOfBuffer() {
    if (!file_ || !file_->reading) IoErrorStop(kFileNotOpen);
    return Host().AtEnd();
}

void TextFile::ReadLine(base::ShortString& line, uint8_t maximum) {
    if (!file_ || !file_->reading) IoErrorStop(kFileNotOpen);
    Host().ReadLine(line, std::min(line.Maximum(), maximum));
}

bool TextFile::ReadLinePart(base::ShortString& line, uint8_t maximum) {
    LineMarks marks;
    return ReadLinePart(line, maximum, marks);
}

bool TextFile::ReadLinePartOnTheWay(base::ShortString& line, uint8_t maximum, LineMarks& marks) {
    if (!file_ || !file_->reading) IoErrorStop(kFileNotOpen);
    return Host().ReadLinePart(line, std::min(line.Maximum(), maximum), marks);
}

int TextFile::TryRewind() {
    if (!file_ || !file_->reading) return kFileNotOpen;
    return Host().Rewind();
}

void TextFile::Rewind() {
    if (int error = TryRewind()) IoErrorStop(error);
}

void TextFile::Write(std::string_view bytes) {
    if (!file_ || !file_->writing) IoErrorStop(kFileNotOpen);
    Host().Write(bytes);
}

char* TextFile::ReserveWriteAfterFlush(size_t size) {
    if (!file_ || !file_->writing) IoErrorStop(kFileNotOpen);
    return Host().Reserve(size);
}

void TextFile::WriteLineEnd() { Write(std::string_view("\r\n", 2)); }

int TextFile::TryCheck() {
    if (!file_) return kFileNotOpen;
    // A device (printer, console, pipe) gets what is written at every check, so it prints as
    // the run goes and a failure shows at once; a disk file fills its buffer first, and a
    // failure shows at the first check after the buffer was written, or at the close.
    if (!Host().regularFile) Host().Flush();
    return Host().TakeError();
}

void TextFile::Check() {
    if (int error = TryCheck()) IoErrorStop(error);
}

int TextFile::TryClose() {
    if (!file_) return kFileNotOpen;
    Host().Flush();
    int error = Host().TakeError();
    if (!error && Host().Vanished()) error = kWriteError;
    if (Host().rendered) {
        if (error) Host().rendered->Cancel();
        int finished = Host().rendered->Finish();
        if (!error) error = finished;
    }
    int closeError = Host().CloseDescriptor();
    file_.reset();
    return error ? error : closeError;
}

void TextFile::Close() {
    if (int error = TryClose()) IoErrorStop(error);
}

void TextFile::CancelPrintJob() {
    if (file_ && Host().rendered) Host().rendered->Cancel();
}

bool TextFile::SendsPrintJob() const { return file_ && Host().rendered && Host().printer; }

int TextFile::TryStamp(FileStamp& stamp) {
    if (!file_) return kFileNotOpen;
    return StampOf(Host().fd, stamp);
}

FileStamp TextFile::Stamp() {
    FileStamp stamp{};
    if (int error = TryStamp(stamp)) IoErrorStop(error);
    return stamp;
}

// --- Record files

RecordFile::RecordFile() = default;
RecordFile::~RecordFile() = default;

int RecordFile::TryOpen(std::string_view dosName, uint16_t recordSize) {
    file_.reset();
    OpenResult opened = OpenDosName(dosName, true, false, true);
    if (opened.error) return opened.error;
    file_ = std::make_unique<HostFile>(opened, false, false);
    recordSize_ = recordSize ? recordSize : 1;
    return 0;
}

void RecordFile::Open(std::string_view dosName, uint16_t recordSize) {
    if (int error = TryOpen(dosName, recordSize)) IoErrorStop(error);
}

int RecordFile::TryCreate(std::string_view dosName, uint16_t recordSize) {
    file_.reset();
    OpenResult opened = OpenDosName(dosName, true, true, true);
    if (opened.error) return opened.error;
    file_ = std::make_unique<HostFile>(opened, false, false);
    recordSize_ = recordSize ? recordSize : 1;
    return 0;
}

void RecordFile::Create(std::string_view dosName, uint16_t recordSize) {
    if (int error = TryCreate(dosName, recordSize)) IoErrorStop(error);
}

bool RecordFile::IsOpen() const { return file_ != nullptr; }

int RecordFile::TrySize(int32_t& records) {
    records = 0;
    if (!file_) return kFileNotOpen;
    if (file_->fd < 0) return 0; // an off-line printer holds nothing
    struct stat info;
    if (::fstat(file_->fd, &info) != 0) return DosErrorFor(errno, Operation::Read);
    if (!S_ISREG(info.st_mode)) return 0;
    records = static_cast<int32_t>(info.st_size / recordSize_);
    return 0;
}

int32_t RecordFile::Size() {
    int32_t records = 0;
    if (int error = TrySize(records)) IoErrorStop(error);
    return records;
}

void RecordFile::CheckRecordSize(size_t size) const {
    if (size != recordSize_) [[unlikely]]
        internal::ProgrammingError("a record read or written with a size other than the file's");
}

int RecordFile::TryRead(std::span<uint8_t> record) {
    if (!file_) return kFileNotOpen;
    CheckRecordSize(record.size());
    if (file_->fd < 0) return kReadError;
    uint8_t* into = record.data();
    size_t wanted = recordSize_;
    while (wanted > 0) {
        ssize_t got = ::read(file_->fd, into, wanted);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return DosErrorFor(errno, Operation::Read);
        if (got == 0) return kReadError; // past the end
        into += got;
        wanted -= static_cast<size_t>(got);
    }
    return 0;
}

void RecordFile::Read(std::span<uint8_t> record) {
    if (int error = TryRead(record)) IoErrorStop(error);
}

int RecordFile::TryWrite(std::span<const uint8_t> record) {
    if (!file_) return kFileNotOpen;
    CheckRecordSize(record.size());
    if (file_->offlinePrinter) return kDeviceWriteFault;
    const int error = WriteAll(file_->fd, record);
    if (error == 0) return 0;
    return file_->printer ? kDeviceWriteFault : DosErrorFor(error, Operation::Write);
}

void RecordFile::Write(std::span<const uint8_t> record) {
    if (int error = TryWrite(record)) IoErrorStop(error);
}

int RecordFile::TryClose() {
    if (!file_) return kFileNotOpen;
    int error = file_->CloseDescriptor();
    file_.reset();
    return error;
}

void RecordFile::Close() {
    if (int error = TryClose()) IoErrorStop(error);
}

} // namespace platform
