// tavprint's command line, its input and its three outputs.
#include "tavprint/tavprint.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>

#include "common/settings/printer_settings.h"
#include "platform/cp437.h"
#include "platform/dos.h"
#include "render/cups_printer.h"
#include "render/paper_size.h"
#include "render/pdf_writer.h"
#include "printer/printer_emulation.h"
#include "printer/terminal_text.h"

#ifndef TAV_VERSION
#define TAV_VERSION "0"
#endif

namespace tavprint {

namespace {

constexpr int kDone = 0, kFailed = 1, kUsage = 2;
constexpr const char* kUsageText =
    "Usage: tavprint [OPTION]... [LISTING]\n"
    "Render a listing that tav wrote (the printer's byte stream) as the printer would print it.\n"
    "LISTING is a file, or standard input when it is missing or \"-\".\n"
    "\n"
    "  -o, --output FILE.pdf   write a PDF (the paper size is the system's, A4 by default)\n"
    "  -T, --terminal          write text with underline and bold for the terminal (for less -R);\n"
    "                          this is what happens when no output is named\n"
    "  -P, --printer DEST      send a PDF to the CUPS printer DEST as one job\n"
    "                          (\"-P -\": the printer PRINTER or LPDEST names, else the default)\n"
    "  -s, --settings TAV.PRN  the printer settings the listing was written for\n"
    "                          (default: TAV.PRN found as tav finds it)\n"
    "  -t, --title TITLE       the title of the PDF or the job (default: the listing's name)\n"
    "      --help              show this help and exit\n"
    "      --version           show the version and exit\n"
    "\n"
    "Exit status: 0 done, 1 a failure (listing, settings, PDF or printer), 2 bad usage.\n";

// Messages go to standard error, because standard output may be carrying the rendered pages.
void Say(const std::string& message) { std::fprintf(stderr, "tavprint: %s\n", message.c_str()); }

int UsageError(const std::string& message) {
    Say(message);
    std::fprintf(stderr, "Try 'tavprint --help' for more information.\n");
    return kUsage;
}

enum class Output { Terminal, Pdf, Printer };

struct Options {
    Output output = Output::Terminal;
    // Tells an explicit -T from the default, so that "-T -o x.pdf" is refused while "-o x.pdf"
    // alone is not.
    bool outputGiven = false;
    std::string pdfPath, destination, settingsPath, title;
    std::string listing = "-";
};

// Appends everything up to the end of the file. On false, errno is that of the failed read and
// into may hold part of the data.
bool ReadAll(int fd, std::string& into) {
    char buffer[1 << 16];
    for (;;) {
        ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return false;
        if (got == 0) return true;
        into.append(buffer, static_cast<size_t>(got));
    }
}

bool SameIgnoringCase(const char* a, const char* b) {
    for (; *a && *b; ++a, ++b)
        if (std::tolower(static_cast<unsigned char>(*a)) != std::tolower(static_cast<unsigned char>(*b))) return false;
    // The loop stops at the end of the shorter name, so this is true only when both have ended:
    // "TAV.PR" against "TAV.PRN" compares the terminator with N and fails.
    return *a == *b;
}

// The entry named TAV.PRN in directory, exact spelling first, else the first in byte order.
std::string SettingsIn(const std::string& directory) {
    std::string exact = directory + "/TAV.PRN";
    struct stat info;
    // stat follows symbolic links, so a link to a regular file counts, while a directory of this
    // name does not.
    if (::stat(exact.c_str(), &info) == 0 && S_ISREG(info.st_mode)) return exact;
    std::string best;
    if (DIR* dir = ::opendir(directory.c_str())) {
        while (const dirent* entry = ::readdir(dir)) {
            if (!SameIgnoringCase(entry->d_name, "TAV.PRN")) continue;
            std::string path = directory + "/" + entry->d_name;
            if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
            // readdir promises no order; keeping the least path makes the choice repeatable. Of
            // tav.prn and Tav.prn the second wins, as T (84) sorts before t (116).
            if (best.empty() || path < best) best = path;
        }
        ::closedir(dir);
    }
    return best;
}

// Finds an option's value in one of three places: after the equals sign of a long option, joined
// to a short one, or in the next argument. In the last case i moves on, so the caller's loop does
// not read the value again as an option or a listing.
bool TakeValue(const std::vector<std::string>& args, size_t& i, const std::string& option, std::string& value,
               std::string& error) {
    const std::string& arg = args[i];
    // The equals sign counts only after two dashes: "--output=a.pdf" gives a.pdf, but "-oa=b" goes
    // on to the next test and gives "a=b".
    if (size_t equals = arg.find('='); arg.rfind("--", 0) == 0 && equals != std::string::npos) {
        value = arg.substr(equals + 1);
        return true;
    }
    if (arg.size() > 2 && arg[0] == '-' && arg[1] != '-') {
        value = arg.substr(2); // -oFILE
        return true;
    }
    if (i + 1 >= args.size()) {
        error = "option " + option + " needs a value";
        return false;
    }
    // Taken as it stands even when it begins with a dash, which is what lets "-P -" work.
    value = args[++i];
    return true;
}

std::string BaseName(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// These are warnings only: the pages are still delivered and the exit status does not change.
void WarnAbout(const printer::EmulationNotes& notes, const std::string& listingName) {
    if (notes.unknownCodes > 0)
        Say("warning: " + listingName + " holds " + std::to_string(notes.unknownCodes) +
            " control bytes that are no code of TAV.PRN (written for another TAV.PRN?); they print nothing");
    if (notes.endedInCode) Say("warning: " + listingName + " ends in the middle of a printer code");
    if (notes.endedUnderlined) Say("warning: " + listingName + " ends with underlining still on");
}

} // namespace

// Searches the current directory, then those of PATH in order, then the shipped data directory and
// last the root. Returns the first match, or an empty string when there is none.
std::string FindSettingsFile() {
    std::vector<std::string> directories{"."};
    if (const char* path = std::getenv("PATH")) {
        std::string list = path;
        size_t start = 0;
        while (start <= list.size()) {
            size_t end = list.find(':', start);
            if (end == std::string::npos) end = list.size();
            // Empty entries are skipped. With "/a::/b" the pieces are 0 to 2, 3 to 3 and 4 to 6,
            // so only /a and /b are added; start then becomes 7, past the size of 6, and the loop
            // ends.
            if (end > start) directories.push_back(list.substr(start, end - start));
            start = end + 1;
        }
    }
    directories.push_back(platform::ShippedDataDirectory());
    directories.push_back("");
    for (const std::string& directory : directories) {
        std::string found = SettingsIn(directory.empty() ? "/" : directory);
        // A directory of "/" yields "//TAV.PRN"; one slash is cut off for the name shown in
        // messages.
        if (!found.empty()) return found.rfind("//", 0) == 0 ? found.substr(1) : found;
    }
    return {};
}

// Reads the arguments, loads the settings, opens the listing and feeds it to the emulation, which
// hands back finished pages one at a time. The order matters: the settings give the printer model,
// the model makes the emulation, and the emulation gives the line width and page length the PDF is
// laid out with.
int Run(const std::vector<std::string>& args) {
    Options options;
    bool listingGiven = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        std::string error;
        // True for the short name alone, the long name alone, the long name with "=", and a short
        // option with its value attached. The attached form is only for the letters that take a
        // value, so "-Tx" ends up as an unknown option.
        auto is = [&](const char* shortName, const char* longName) {
            return arg == shortName || arg == longName || (arg.rfind(std::string(longName) + "=", 0) == 0) ||
                   (shortName[0] && arg.size() > 2 && arg.compare(0, 2, shortName) == 0 && arg[1] != '-' &&
                    std::strchr("oPst", shortName[1]));
        };
        // Repeating the same kind of output is allowed and the last value wins; a second kind is
        // refused.
        auto setOutput = [&](Output output) {
            if (options.outputGiven && options.output != output) return false;
            options.output = output;
            options.outputGiven = true;
            return true;
        };
        // Acted on as soon as it is met: a usage error earlier on the line comes first, and
        // arguments after it are not looked at.
        if (arg == "--help" || arg == "-h") {
            std::fputs(kUsageText, stdout);
            return kDone;
        }
        if (arg == "--version") {
            std::printf("tavprint %s\n", TAV_VERSION);
            return kDone;
        }
        if (arg == "-T" || arg == "--terminal") {
            if (!setOutput(Output::Terminal)) return UsageError("only one of -o, -T and -P");
        } else if (is("-o", "--output")) {
            if (!TakeValue(args, i, "-o", options.pdfPath, error)) return UsageError(error);
            if (!setOutput(Output::Pdf)) return UsageError("only one of -o, -T and -P");
            if (options.pdfPath.empty()) return UsageError("-o needs a file name");
        } else if (is("-P", "--printer")) {
            if (!TakeValue(args, i, "-P", options.destination, error)) return UsageError(error);
            if (!setOutput(Output::Printer)) return UsageError("only one of -o, -T and -P");
            if (options.destination == "-") options.destination.clear();
        } else if (is("-s", "--settings")) {
            if (!TakeValue(args, i, "-s", options.settingsPath, error)) return UsageError(error);
        } else if (is("-t", "--title")) {
            if (!TakeValue(args, i, "-t", options.title, error)) return UsageError(error);
        } else if (arg == "--") {
            // After "--" a single argument may follow, and it is the listing even if it begins
            // with a dash: "-- -x" reads the file -x.
            if (i + 1 < args.size()) {
                if (listingGiven || i + 2 < args.size()) return UsageError("only one listing at a time");
                options.listing = args[i + 1];
                listingGiven = true;
            }
            break;
        } else if (arg.size() > 1 && arg[0] == '-') {
            return UsageError("unknown option " + arg);
        } else {
            if (listingGiven) return UsageError("only one listing at a time");
            options.listing = arg;
            listingGiven = true;
        }
    }

    // Without this a bare "tavprint" would sit waiting for typed input. An explicit "-" is still
    // obeyed at a terminal.
    if (options.listing == "-" && !listingGiven && ::isatty(STDIN_FILENO))
        return UsageError("no listing named (and standard input is the terminal)");

    // The settings.
    common::LoadedSettings loaded;
    // An empty value for -s counts as not given and starts the search.
    std::string settingsPath = options.settingsPath.empty() ? FindSettingsFile() : options.settingsPath;
    if (settingsPath.empty()) {
        common::SettingsFromFileBytes(std::string_view(), loaded, 4); // the plain values
        loaded.format = common::SettingsFormat::FormatNone;
    } else {
        int fd = ::open(settingsPath.c_str(), O_RDONLY | O_CLOEXEC);
        struct stat info;
        std::string bytes;
        if (fd < 0 || ::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || !ReadAll(fd, bytes)) {
            Say("cannot read the printer settings " + settingsPath + ": " +
                (fd >= 0 && errno == 0 ? "not a file" : std::strerror(errno ? errno : EISDIR)));
            if (fd >= 0) ::close(fd);
            return kFailed;
        }
        ::close(fd);
        common::SettingsFromFileBytes(bytes, loaded, 4);
        if (loaded.format == common::SettingsFormat::FormatForeign)
            Say("warning: " + settingsPath + " is no printer settings file (" + std::to_string(bytes.size()) +
                " bytes); the plain settings apply: 66 lines a page, no codes");
    }

    // The listing.
    std::string listingName = options.listing == "-" ? "standard input" : options.listing;
    // Stays standard input unless a file is opened; cleanUp compares against it to decide whether
    // there is a descriptor to close.
    int input = STDIN_FILENO;
    if (options.listing != "-") {
        input = ::open(options.listing.c_str(), O_RDONLY | O_CLOEXEC);
        struct stat info;
        if (input < 0) {
            Say("cannot read " + options.listing + ": " + std::strerror(errno));
            return kFailed;
        }
        // Opening a directory for reading succeeds and only read would fail, so it is refused
        // here, before any output is begun. Pipes and devices are accepted as listings.
        if (::fstat(input, &info) == 0 && S_ISDIR(info.st_mode)) {
            Say("cannot read " + options.listing + ": " + std::strerror(EISDIR));
            ::close(input);
            return kFailed;
        }
    }
    // For example, logs/run.lst is titled run.lst unless -t says otherwise.
    std::string title = !options.title.empty() ? options.title
                        : options.listing == "-" ? std::string("listing")
                                                 : BaseName(options.listing);

    printer::PrinterModel model = printer::ModelFor(loaded);
    std::unique_ptr<render::PdfWriter> writer;
    std::string pdfPath;
    std::string jobDirectory;
    printer::TerminalStyle style;
    style.utf8 = platform::LocaleIsUtf8();
    std::string text;
    bool writeFailed = false;

    // Every return from here on goes through this. The writer goes first: if unfinished, its
    // destructor removes the temporary file beside pdfPath, and rmdir needs an empty directory.
    // jobDirectory is set only for -P, so a PDF named with -o is never deleted here.
    auto cleanUp = [&] {
        writer.reset();
        if (!jobDirectory.empty()) {
            ::unlink(pdfPath.c_str());
            ::rmdir(jobDirectory.c_str());
        }
        if (input != STDIN_FILENO) ::close(input);
    };

    // Called for each page. The captures are references, so the writer made further down is seen
    // here, provided it exists before the first Feed; no writer means terminal output.
    printer::PrinterEmulation emulation(model, [&](const printer::PrintedPage& page) {
        if (writer) {
            writer->AddPage(page);
            return;
        }
        // After a failed write the remaining pages are dropped, but the listing is still read to
        // its end, and the failure is reported once the warnings are out.
        if (writeFailed) return;
        text.clear();
        printer::AppendTerminalPage(text, page, style);
        if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size()) writeFailed = true;
    });

    if (options.output != Output::Terminal) {
        if (options.output == Output::Printer) {
            const char* tmp = std::getenv("TMPDIR");
            std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/tavprint.XXXXXX";
            // mkdtemp replaces the X's in place, so it needs a writable array with its own
            // terminator.
            std::vector<char> name(pattern.begin(), pattern.end());
            name.push_back('\0');
            if (!::mkdtemp(name.data())) {
                Say(std::string("cannot make a temporary directory: ") + std::strerror(errno));
                cleanUp();
                return kFailed;
            }
            // Set only once the directory has been made, so cleanUp cannot remove one that is not
            // ours.
            jobDirectory = name.data();
            pdfPath = jobDirectory + "/listing.pdf";
        } else {
            pdfPath = options.pdfPath;
            struct stat info;
            // The writer renames its file to this name only at the very end, and that would fail
            // on a directory; checking now saves rendering the whole listing first. A failing stat
            // is normal, as the file need not exist yet.
            if (::stat(pdfPath.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
                Say("cannot write " + pdfPath + ": " + std::strerror(EISDIR));
                cleanUp();
                return kFailed;
            }
        }
        render::PdfLayout layout;
        layout.paper = render::SystemPaperSize();
        layout.lineWidth = emulation.LineWidth();
        layout.pageLength = emulation.PageLength();
        layout.title = title;
        std::string error;
        writer = render::PdfWriter::Create(pdfPath, layout, error);
        if (!writer) {
            Say(error);
            cleanUp();
            return kFailed;
        }
    }

    char buffer[1 << 16];
    for (;;) {
        // Pieces end wherever read stops, so a printer code may be split between two calls of
        // Feed.
        ssize_t got = ::read(input, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            Say("cannot read " + listingName + ": " + std::strerror(errno));
            // Text pages already written stay written, whereas an unfinished PDF disappears with
            // its temporary file.
            cleanUp();
            return kFailed;
        }
        if (got == 0) break;
        emulation.Feed(std::string_view(buffer, static_cast<size_t>(got)));
    }
    // Must come before Notes: whether the listing ends inside a code or with underlining on is
    // known only once the input is over.
    emulation.Finish();
    WarnAbout(emulation.Notes(), listingName);

    if (!writer) {
        // The flush comes first because stdio buffers its output: a full disk may not show in any
        // fwrite of a short listing, only here.
        if (std::fflush(stdout) != 0 || writeFailed) {
            Say(std::string("cannot write the text: ") + std::strerror(errno));
            cleanUp();
            return kFailed;
        }
        cleanUp();
        return kDone;
    }
    std::string error;
    // On failure nothing takes the PDF's name, and a file that was already there is left as it
    // was.
    if (!writer->Finish(error)) {
        Say(error);
        cleanUp();
        return kFailed;
    }
    // Finish has closed and renamed the file, so the writer is no longer needed while the job is
    // sent.
    writer.reset();
    if (options.output == Output::Printer) {
        // The PDF has to exist until this returns; cleanUp then removes it and its directory
        // whether or not the job was taken.
        bool sent = render::SendPdfToCups(pdfPath, title, options.destination, error);
        cleanUp();
        if (!sent) {
            Say("the printer did not take the listing: " + error);
            return kFailed;
        }
        return kDone;
    }
    cleanUp();
    return kDone;
}

} // namespace tavprint
