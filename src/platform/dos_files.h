// DOS files on the host: text files (lines ended by CR LF, lone CR or lone LF when read,
// Ctrl-Z ends the file, CR LF written) and files of bytes or fixed-size records.
//
// Every operation comes in two forms, as with the input/output check of the programs'
// language: the plain form ends the program through IoErrorStop on a failure; the Try form
// returns the DOS error number (0 = done) and leaves the decision to the caller.
// Closing happens on destruction too, so EndProgram never leaves a file open.
#pragma once

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "base/short_string.h"
#include "platform/line_search.h"

namespace platform {

struct FileStamp {
    int year, month, day, hour, minute, second; // local time, second even
};

class HostFile; // the open host file or device

// The buffers of an open file, where the operations that run for every line work inline;
// the rest of the open file is the platform's own.
struct FileBuffers {
    // Output goes out WriteUnit bytes at a time: whole pages at page-aligned places of a file,
    // which the host's page cache takes at the least cost. The buffer holds ReserveRoom bytes
    // more, for a reservation that starts before the unit's end and ends past it.
    static constexpr size_t WriteUnit = 256 * 1024;
    static constexpr size_t ReserveRoom = 4096;
    static constexpr size_t WriteBufferSize = WriteUnit + ReserveRoom;
    bool reading = false, writing = false;
    std::unique_ptr<char[]> readBuffer, writeBuffer;
    size_t pos = 0, length = 0; // the read buffer's next byte and its end
    size_t writeLength = 0;
    int pendingError = 0;       // a write error not yet reported
};

class TextFile {
public:
    TextFile();
    ~TextFile();
    TextFile(const TextFile&) = delete;
    TextFile& operator=(const TextFile&) = delete;
    TextFile(TextFile&&) noexcept;
    TextFile& operator=(TextFile&&) noexcept;

    int TryOpenRead(std::string_view dosName);   // Reset
    void OpenRead(std::string_view dosName);
    int TryCreate(std::string_view dosName);     // Rewrite: create or truncate
    void Create(std::string_view dosName);
    // Rewrite for an output that must not destroy the old file before the new one is done:
    // a regular file (or a new one) is written under a temporary name in its directory and
    // takes its name at the close, or when the program ends on the way. Devices, pipes, a
    // read-only file and a file in a directory we may not write are written directly.
    int TryCreateReplacing(std::string_view dosName);
    // Reset for a data file: only a regular file counts; anything else by that name (a pipe,
    // a device) is not there (file not found), so opening it never waits.
    int TryOpenDataFile(std::string_view dosName);
    void OpenDataFile(std::string_view dosName);
    bool IsOpen() const;
    // Closes an output and throws away what was written: a file being replaced stays as it
    // was. (A file written directly keeps what it got.)
    void Discard();
    // The DOS name a file was opened by that the program has read and that this output
    // would destroy (the same device and inode); empty when there is none.
    std::string OverwrittenInput() const;

    // Reading. AtEnd is true after the last line (or at a Ctrl-Z).
    bool AtEnd() {
        // Inside the read buffer the answer is at hand; at its end the buffer is refilled.
        if (file_ && file_->pos < file_->length) return file_->readBuffer[file_->pos] == 26;
        return AtEndOfBuffer();
    }
    // Reads one line into line, at most line.Maximum() (and at most maximum) characters; the
    // rest of a longer line is skipped.
    void ReadLine(base::ShortString& line, uint8_t maximum = 255);
    // Reads on in the current line, appending to line up to maximum characters, so a line of
    // any length can be read in pieces. True when the line has ended (its end is passed).
    bool ReadLinePart(base::ShortString& line, uint8_t maximum = 255);
    // The same, and marks says what the characters appended hold (found on the way, so the
    // reader need not look for them again).
    struct LineMarks {
        bool tabOrNul = false; // a tab or a character 0
        bool brace = false;    // a "{"
    };
    bool ReadLinePart(base::ShortString& line, uint8_t maximum, LineMarks& marks) {
        // The usual line ends inside the read buffer with its LF, or its CR and what follows
        // that, and fits: it is taken here. Any other goes the whole way (what was copied
        // here is copied again there, past the line's length until then).
        const size_t got = line.Length();
        const size_t limit = std::min(line.Maximum(), maximum);
        if (file_ && file_->pos < file_->length && got < limit) {
            const char* from = file_->readBuffer.get() + file_->pos;
            const size_t window = std::min(file_->length - file_->pos, limit - got);
            const LineSearch found = CopyLine(from, window, line.MutableData() + got, base::ShortString::kLimit - got);
            const size_t end = file_->pos + found.end; // where the line end is, if it is one
            if (found.end < window && end + 1 < file_->length && from[found.end] != 26) {
                marks.tabOrNul |= found.tabOrNul;
                marks.brace |= found.brace;
                line.SetLength(static_cast<int>(got + found.end));
                file_->pos = end + (from[found.end] == '\r' && from[found.end + 1] == '\n' ? 2 : 1);
                return true;
            }
        }
        return ReadLinePartOnTheWay(line, maximum, marks);
    }
    int TryRewind();                              // back to the first line
    void Rewind();

    // Writing: buffered. Write errors are kept and reported by TryCheck / Check (the output's
    // error status), by Close, or by the plain forms of the next operation that tests them.
    void Write(std::string_view bytes);
    void Write(const base::ShortString& text) { Write(text.View()); }
    void Write(const char* text) { Write(std::string_view(text)); }
    void WriteLineEnd();                          // CR LF
    // Writing in place: ReserveWrite gives room for up to size bytes (at most
    // MaxReservedWrite) in the write buffer, CommitWrite then writes the first used of them,
    // with the errors of Write. Nothing else may be written between the two.
    static constexpr size_t MaxReservedWrite = FileBuffers::ReserveRoom;
    char* ReserveWrite(size_t size) {
        assert(size <= MaxReservedWrite);
        if (file_ && file_->writing && file_->writeLength + size <= FileBuffers::WriteBufferSize)
            return file_->writeBuffer.get() + file_->writeLength;
        return ReserveWriteAfterFlush(size);
    }
    void CommitWrite(size_t used) {
        if (file_->pendingError == 0) file_->writeLength += used; // as for Write: what follows an error is lost
    }
    // The pending error. A device is flushed first; a disk file only when its buffer is full.
    int TryCheck();
    void Check();

    // Flush and close; the error if any, a write error too when the file written has lost
    // every name on the way (its directory removed), as its contents are lost.
    int TryClose();
    void Close();

    // A printer with no port of its own sends the listing to the system's printer as one job
    // when the file is closed; a run that was stopped or failed cancels that job first.
    bool SendsPrintJob() const;
    void CancelPrintJob();

    int TryStamp(FileStamp& stamp);               // of the open file
    FileStamp Stamp();

private:
    bool ReadLinePartOnTheWay(base::ShortString& line, uint8_t maximum, LineMarks& marks);
    bool AtEndOfBuffer();
    char* ReserveWriteAfterFlush(size_t size);
    HostFile& Host() const;
    // Frees the open file as the HostFile it is.
    struct HostFileDelete {
        void operator()(FileBuffers* file) const;
    };
    std::unique_ptr<FileBuffers, HostFileDelete> file_;
};

// A file of bytes or of records of a fixed size (1 = bytes).
class RecordFile {
public:
    RecordFile();
    ~RecordFile();
    RecordFile(const RecordFile&) = delete;
    RecordFile& operator=(const RecordFile&) = delete;

    int TryOpen(std::string_view dosName, uint16_t recordSize);   // existing file, read/write
    void Open(std::string_view dosName, uint16_t recordSize);
    int TryCreate(std::string_view dosName, uint16_t recordSize); // create or truncate
    void Create(std::string_view dosName, uint16_t recordSize);
    bool IsOpen() const;

    int TrySize(int32_t& records);  // size in records
    int32_t Size();
    // One record, given as a span of exactly the record size (anything else is a programming
    // error that aborts). Reading past the end: read error 100.
    int TryRead(std::span<uint8_t> record);
    void Read(std::span<uint8_t> record);
    int TryWrite(std::span<const uint8_t> record);
    void Write(std::span<const uint8_t> record);
    int TryClose();
    void Close();

private:
    void CheckRecordSize(size_t size) const;
    std::unique_ptr<HostFile> file_;
    uint16_t recordSize_ = 1;
};

// The DOS name a file was opened by that the program has read and that dosName reaches now
// (the same device and inode); empty when there is none. Asked before an output is opened,
// as one written in place is emptied by the open.
std::string FileReadAt(std::string_view dosName);

// What TryOpenRead (dataFile: TryOpenDataFile) of the name would give, without opening a
// file: looking along the PATH must not wait for a named pipe nor cost an open per place.
int ProbeRead(std::string_view dosName, bool dataFile);

// Reads a data file's first bytes, at most the buffer's size, with one open: got is how many
// there were. Only a regular file counts (file not found otherwise).
int TryReadDataFile(std::string_view dosName, std::span<uint8_t> buffer, size_t& got);

// Whether a host path (already mapped) is a directory; used to refuse opening one as a file.
bool IsHostDirectory(const std::string& hostPath);
// Whether something exists at a host path (a file, directory or device).
bool HostFileExists(const std::string& hostPath);
// Whether the user may write the file at a host path.
bool IsHostWritable(const std::string& hostPath);
// Whether two host paths lead to one file (same device and inode: a link, another spelling);
// false when either does not exist.
bool SameFile(const std::string& hostPathA, const std::string& hostPathB);

} // namespace platform
