// Text and record files: line ends, Ctrl-Z, cut lines, buffered writing and its errors,
// devices, stamps.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <cstring>
#include <ctime>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "platform/dos.h"
#include "platform/dos_files.h"
#include "platform/pc.h"
#include "platform/test_machine.h"

namespace platform {
namespace {

using testing::TestMachine;

// Asks AtEnd before each ReadLine, so a file with nothing to read gives no lines at all. The file
// is written as in.txt and opened as IN.TXT, so each caller also relies on names being found
// whatever their case.
std::vector<std::string> ReadAllLines(TestMachine& tm, const std::string& bytes, uint8_t maximum = 255) {
    tm.WriteFile("in.txt", bytes);
    std::vector<std::string> lines;
    int code = tm.Run([&] {
        TextFile in;
        in.OpenRead("IN.TXT");
        base::ShortString line;
        while (!in.AtEnd()) {
            in.ReadLine(line, maximum);
            lines.push_back(line.Std());
        }
        in.Close();
    });
    // An I/O error would have ended the run with its own number, so 0 also says that no read
    // stopped it.
    EXPECT_EQ(code, 0);
    return lines;
}

TEST(TextFiles, LineEndsCtrlZAndTheLastLine) {
    using Lines = std::vector<std::string>;
    struct Case {
        const char* what;
        std::string bytes;
        Lines lines;
    };
    // A CR takes one LF after it and no more: CR CR LF ends "a", then an empty line. An LF takes
    // nothing with it, so LF CR is two ends. The end of the file or a Ctrl-Z closes a line already
    // begun but adds no empty one. Literals are split after \x1a because a hex escape swallows the
    // hex digits that follow: "\x1acd" would be read as one character.
    const Case cases[] = {
        {"CR LF", "a\r\nb\r\n", {"a", "b"}},
        {"lone CR", "a\rb\r", {"a", "b"}},
        {"lone LF", "a\nb\n", {"a", "b"}},
        {"mixed", "a\r\nb\rc\nd", {"a", "b", "c", "d"}},
        {"CR CR LF", "a\r\r\nb", {"a", "", "b"}},
        {"LF CR is two ends", "a\n\rb", {"a", "", "b"}},
        {"no final line end", "one\r\ntwo", {"one", "two"}},
        {"empty file", "", {}},
        {"only a line end", "\r\n", {""}},
        {"empty lines", "\n\n", {"", ""}},
        {"Ctrl-Z after a line", std::string("a\r\n\x1a" "junk\r\n"), {"a"}},
        {"Ctrl-Z inside a line", std::string("ab\x1a" "cd"), {"ab"}},
        {"Ctrl-Z first", std::string("\x1a" "a"), {}},
        {"tabs and high bytes kept", "\tx\x82\xff\r\n", {"\tx\x82\xff"}},
    };
    for (const Case& c : cases) {
        TestMachine tm;
        EXPECT_EQ(ReadAllLines(tm, c.bytes), c.lines) << c.what;
    }
}

TEST(TextFiles, ALongLineIsCutAndItsRestSkipped) {
    TestMachine tm;
    std::string longLine(300, 'x');
    // Index 254 is the 255th character, the last one that fits. Finding the y at the back shows
    // the cut is neither early nor late; the 45 characters after it must be skipped up to the line
    // end, or they would come out as a line of their own.
    longLine[254] = 'y';
    std::vector<std::string> lines = ReadAllLines(tm, longLine + "\r\nnext\r\n");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].size(), 255u);
    EXPECT_EQ(lines[0].back(), 'y');
    EXPECT_EQ(lines[1], "next");

    // With a maximum of 3, "defgh" is dropped with the rest of its line, so the second read starts
    // at "ij".
    EXPECT_EQ(ReadAllLines(tm, "abcdefgh\nij\n", 3), (std::vector<std::string>{"abc", "ij"}));

    // The string's own maximum cuts too.
    tm.WriteFile("in.txt", "abcdefgh\nij\n");
    tm.Run([] {
        TextFile in;
        in.OpenRead("in.txt");
        base::ShortString small(4);
        in.ReadLine(small);
        EXPECT_EQ(small, "abcd");
        in.ReadLine(small);
        EXPECT_EQ(small, "ij");
        EXPECT_TRUE(in.AtEnd());
    });
}

// Unlike ReadLine, ReadLinePart leaves the rest of a long line for the next call and returns true
// only when the line is finished. A full piece therefore has to look ahead: "abcd" followed by CR
// LF with a maximum of 4 is ended at once, otherwise an empty piece would follow it. The end of
// the file and Ctrl-Z finish a line too.
TEST(TextFiles, LinesReadInPiecesSayWhetherTheyEnded) {
    using Pieces = std::vector<std::pair<std::string, bool>>;
    struct Case {
        const char* what;
        std::string bytes;
        Pieces pieces; // each read of at most 4 characters, and whether the line ended there
    };
    const Case cases[] = {
        {"a line in pieces", "abcdefghij\nk\n", {{"abcd", false}, {"efgh", false}, {"ij", true}, {"k", true}}},
        {"a line end right after a full piece", "abcd\r\nefgh\rijkl", {{"abcd", true}, {"efgh", true}, {"ijkl", true}}},
        {"Ctrl-Z right after a full piece", std::string("abcd\x1a" "ef"), {{"abcd", true}}},
        {"Ctrl-Z inside a piece", std::string("abcdef\x1a" "gh"), {{"abcd", false}, {"ef", true}}},
        {"empty lines", "\r\n\n", {{"", true}, {"", true}}},
    };
    for (const Case& c : cases) {
        TestMachine tm;
        tm.WriteFile("in.txt", c.bytes);
        Pieces pieces;
        tm.Run([&] {
            TextFile in;
            in.OpenRead("IN.TXT");
            while (!in.AtEnd()) {
                // A new string for each piece, since ReadLinePart appends to what the string
                // already holds.
                base::ShortString line;
                const bool ended = in.ReadLinePart(line, 4);
                pieces.emplace_back(line.Std(), ended);
            }
        });
        EXPECT_EQ(pieces, c.pieces) << c.what;
    }
    // A piece is appended to what the line holds, up to the maximum.
    TestMachine tm;
    tm.WriteFile("in.txt", "cdefgh");
    tm.Run([] {
        TextFile in;
        in.OpenRead("IN.TXT");
        // The maximum counts what is already there: "ab" leaves room for three more of 5, so "cde"
        // is added and the line goes on. Without the Clear below, the full string could take
        // nothing more.
        base::ShortString line("ab");
        EXPECT_FALSE(in.ReadLinePart(line, 5));
        EXPECT_EQ(line, "abcde");
        line.Clear();
        EXPECT_TRUE(in.ReadLinePart(line, 5));
        EXPECT_EQ(line, "fgh");
    });
}

// A piece of a line read by ReadLinePart: its text, whether the line ended, what it holds.
struct Piece {
    std::string text;
    // Both marks speak of this piece alone; a tab or brace in an earlier piece of the same line
    // does not count.
    bool ended, tabOrNul, brace;
    bool operator==(const Piece&) const = default;
};

// The pieces a plain byte-by-byte reading of bytes gives, one for each maximum asked for (as
// many as the file has).
std::vector<Piece> PiecesByBytes(const std::string& bytes, const std::vector<uint8_t>& asked) {
    std::vector<Piece> pieces;
    size_t pos = 0;
    // asked[i] is the maximum for piece i. A Ctrl-Z at the start of a piece stops the loop just as
    // AtEnd does for the real reader, so no empty piece is added for it.
    for (size_t i = 0; i < asked.size() && pos < bytes.size() && bytes[pos] != '\x1a'; ++i) {
        // ended starts as true, and the breaks for the end of the bytes, a Ctrl-Z and a line end
        // leave it so. Only a full piece with another character waiting turns it off.
        Piece piece{"", true, false, false};
        for (;;) {
            if (pos == bytes.size()) break;
            const char c = bytes[pos];
            if (c == '\x1a') break;
            if (c == '\r' || c == '\n') {
                // The whole && chain is the condition of the ?:, so pos moves by 2 for CR LF and
                // by 1 for a lone CR or LF.
                pos += c == '\r' && pos + 1 < bytes.size() && bytes[pos + 1] == '\n' ? 2 : 1;
                break;
            }
            // This test must come after those for the ends: with a maximum of 4, "abcd" and a CR
            // LF is a finished line, not a cut one. The waiting character is not taken here, so
            // the next piece begins with it.
            if (piece.text.size() == asked[i]) {
                piece.ended = false;
                break;
            }
            piece.text += c;
            piece.tabOrNul |= c == '\t' || c == '\0';
            piece.brace |= c == '{';
            ++pos;
        }
        pieces.push_back(piece);
    }
    return pieces;
}

// The pieces ReadLinePart gives for the same file and maxima.
std::vector<Piece> PiecesRead(const std::string& bytes, const std::vector<uint8_t>& asked) {
    TestMachine tm;
    tm.WriteFile("in.txt", bytes);
    std::vector<Piece> pieces;
    tm.Run([&] {
        TextFile in;
        in.OpenRead("IN.TXT");
        for (size_t i = 0; i < asked.size() && !in.AtEnd(); ++i) {
            base::ShortString line;
            // Made anew for each piece, so that a mark left from the piece before cannot hide one
            // that was not set.
            TextFile::LineMarks marks;
            const bool ended = in.ReadLinePart(line, asked[i], marks);
            pieces.push_back({line.Std(), ended, marks.tabOrNul, marks.brace});
        }
        // Holds only when asked has at least as many maxima as the file has pieces; otherwise the
        // loop above stops early and this reports it.
        EXPECT_TRUE(in.AtEnd());
    });
    return pieces;
}

void ExpectPiecesByBytes(const std::string& bytes, const std::vector<uint8_t>& asked, const std::string& what) {
    const std::vector<Piece> expected = PiecesByBytes(bytes, asked);
    const std::vector<Piece> pieces = PiecesRead(bytes, asked);
    // The sizes must agree before the loop below indexes both lists. A failed ASSERT leaves only
    // this helper, so a caller that loops over cases goes on with the next one.
    ASSERT_EQ(pieces.size(), expected.size()) << what;
    for (size_t i = 0; i < pieces.size(); ++i) ASSERT_EQ(pieces[i], expected[i]) << what << ", piece " << i;
}

// Pieces read from a file of generated lines (every kind of line end, Ctrl-Z only at the end,
// tabs, characters 0 and braces, lines far longer than a piece, more than one read buffer)
// are what a plain byte-by-byte reading gives, and so is what each piece is said to hold.
TEST(TextFiles, PiecesOfGeneratedLinesAreWhatAByteByByteReadingGives) {
    // A fixed seed gives the same bytes and maxima on every run, so a failing piece number can be
    // found again.
    std::mt19937 random(1224);
    const std::string ends[] = {"\r\n", "\r", "\n", "\n\r"};
    // Ctrl-Z is kept out of this list: it would end the file for both readers and leave everything
    // after it untested.
    const char inside[] = {'a', ' ', '\t', '\0', '{', '}', '\x1b', '\xff'};
    std::string bytes;
    while (bytes.size() < 700 * 1024) {
        const int length = static_cast<int>(random() % 8 == 0 ? random() % 600 : random() % 40);
        for (int i = 0; i < length; ++i) bytes += random() % 6 == 0 ? inside[random() % sizeof inside] : 'x';
        // A line ended by CR may be followed by an empty one ended by LF, and the two then read as
        // a single CR LF. That does not upset the test, because the expected pieces come from the
        // bytes and not from the lines generated here.
        bytes += ends[random() % 4];
    }
    bytes += "last line without an end\x1a" "after the end";
    const uint8_t maxima[] = {1, 4, 15, 16, 17, 200, 255};
    std::vector<uint8_t> asked;
    // One maximum for each byte is enough: the smallest is 1, so every piece takes at least one
    // byte, be it a character or a line end.
    for (size_t i = 0; i < bytes.size(); ++i) asked.push_back(maxima[random() % sizeof maxima]);
    ExpectPiecesByBytes(bytes, asked, "generated lines");
}

// Every kind of line end, and a line that just fits, at each place around the end of the
// first read buffer: a CR there must still take the LF that starts the next one.
TEST(TextFiles, LineEndsAtTheEndOfTheReadBufferAreTakenWhole) {
    // Has to match the size of the reader's first buffer. If that changes and this does not, the
    // line ends fall elsewhere and the test passes without trying the boundary.
    constexpr size_t bufferSize = 256 * 1024;
    const std::string tails[] = {"\r\nnext\r\n", "\rnext\r", "\nnext\n", "\n\rnext", "\x1a" "after"};
    for (const std::string& tail : tails) {
        // before is the offset at which the tail starts. At bufferSize - 1 the CR of "\r\n" is the
        // last byte of the first buffer and its LF the first of the next; at bufferSize the buffer
        // ends just before the line end.
        for (size_t before = bufferSize - 3; before <= bufferSize + 1; ++before) {
            // Lines of 99 characters up to where the case starts, the last of them shorter.
            std::string bytes;
            while (bytes.size() + 100 < before) bytes += std::string(99, 'x') + "\n";
            // The loop above stops with 1 to 100 bytes to fill, so there is always a last line.
            // For a before of 262141 it stops at 262100 and 41 y's follow.
            bytes += std::string(before - bytes.size(), 'y');
            bytes += tail;
            // The search starts at before - 1, so line ends in the tail are not found. Used as the
            // maximum, this length makes the last line exactly one full piece, which must still
            // take the line end after it.
            const size_t lastLine = before - bytes.rfind('\n', before - 1) - 1;
            for (size_t maximum : {size_t{255}, lastLine}) {
                // Keeps the cast to uint8_t below from wrapping and leaves out a maximum of 0,
                // with which no piece could get past a character. The last lines here have 41 to
                // 45 characters, so nothing is skipped now.
                if (maximum == 0 || maximum > 255) continue;
                ExpectPiecesByBytes(bytes, std::vector<uint8_t>(bytes.size(), static_cast<uint8_t>(maximum)),
                                    "end at " + std::to_string(before) + ", maximum " + std::to_string(maximum));
            }
        }
    }
}

TEST(TextFiles, LinesAcrossTheReadBufferStayWhole) {
    TestMachine tm;
    // A huge first line whose CR is the last byte of the first buffer load and whose LF the
    // first byte of the next: no empty line may appear between the two.
    std::string bytes(256 * 1024 - 1, 'x');
    bytes += "\r\nsecond\r\n";
    for (int i = 0; i < 50000; ++i) bytes += "line " + std::to_string(i) + "\n";
    std::vector<std::string> lines = ReadAllLines(tm, bytes);
    // The huge line, "second" and the 50000 numbered ones; hence the + 2 in the index below.
    ASSERT_EQ(lines.size(), 50002u);
    EXPECT_EQ(lines[0], std::string(255, 'x'));
    EXPECT_EQ(lines[1], "second");
    for (int i : {0, 12345, 49999}) EXPECT_EQ(lines[static_cast<size_t>(i) + 2], "line " + std::to_string(i));
}

// A small file is read in a buffer of about its size; one that grows after it was opened is
// read on in steps of that size, with its lines (CR LF split between two steps among them)
// whole and in order.
TEST(TextFiles, ASmallFileThatGrowsAfterItsOpenIsReadWhole) {
    TestMachine tm;
    tm.WriteFile("in.txt", "first\r\n");
    std::vector<std::string> expected{"first"};
    std::string added;
    for (int i = 0; added.size() < 40000; ++i) {
        // The changing number of dots, 0 to 96, moves the line ends about, so that they meet the
        // small read steps at many different places.
        expected.push_back("line " + std::to_string(i) + std::string(static_cast<size_t>(i % 97), '.'));
        added += expected.back() + (i % 3 == 0 ? "\n" : "\r\n");
    }
    std::vector<std::string> lines;
    tm.Run([&] {
        TextFile in;
        in.OpenRead("IN.TXT");
        // Rewritten only after the open, when the reader has seen the short size. The new contents
        // begin with the old ones, so the first line is the same whether it was loaded before or
        // after this.
        tm.WriteFile("in.txt", "first\r\n" + added); // the same file, rewritten longer
        base::ShortString line;
        while (!in.AtEnd()) {
            in.ReadLine(line);
            lines.push_back(line.Std());
        }
        in.Close();
    });
    EXPECT_EQ(lines, expected);
}

TEST(TextFiles, RewindStartsOver) {
    TestMachine tm;
    tm.WriteFile("in.txt", "first\nsecond\n");
    tm.Run([] {
        TextFile in;
        in.OpenRead("IN.TXT");
        base::ShortString line;
        in.ReadLine(line);
        in.ReadLine(line);
        EXPECT_TRUE(in.AtEnd());
        // The end has been reached here, so Rewind must forget that state as well as go back, or
        // the next ReadLine would find nothing.
        in.Rewind();
        in.ReadLine(line);
        EXPECT_EQ(line, "first");
    });
}

TEST(TextFiles, WritingIsBufferedAndComesOutWhole) {
    TestMachine tm;
    std::string expected;
    tm.Run([&] {
        TextFile out;
        out.Create("OUT.LST");
        for (int i = 0; i < 20000; ++i) {
            std::string piece = std::string(static_cast<size_t>(i % 37), static_cast<char>('a' + i % 26));
            out.Write(piece);
            // The line end is CR LF whatever the host uses, as expected spells out.
            out.WriteLineEnd();
            expected += piece + "\r\n";
        }
        out.Write(std::string(100000, 'z')); // larger than the buffer
        expected += std::string(100000, 'z');
        out.Check();
        out.Close();
    });
    EXPECT_EQ(tm.ReadFile("out.lst"), expected);
}

// Writes in place and plain writes of every size, mixed, come out in their order; until the
// close a disk file only ever gets whole units of the buffer, so it grows by whole pages.
TEST(TextFiles, ReservedAndPlainWritesComeOutInOrderAndInWholeUnits) {
    TestMachine tm;
    std::mt19937 random(2412);
    std::string expected;
    tm.Run([&] {
        TextFile out;
        out.Create("OUT.LST");
        while (expected.size() < 5 * FileBuffers::WriteUnit) {
            const char fill = static_cast<char>('a' + random() % 26);
            if (random() % 50 == 0) { // now and then a piece longer than the buffer
                const std::string piece(random() % (2 * FileBuffers::WriteBufferSize), fill);
                out.Write(piece);
                expected += piece;
            } else if (random() % 3 == 0) {
                const std::string piece(random() % 300, fill);
                out.Write(piece);
                expected += piece;
            } else {
                // Half of the reservations ask for the largest size allowed, the others for 1 to
                // 300 bytes.
                const size_t size = random() % 2 == 0 ? TextFile::MaxReservedWrite : 1 + random() % 300;
                // Anything from 0 to the whole reservation is used. Room reserved but not
                // committed must leave no trace: the next write has to follow directly on the
                // bytes committed.
                const size_t used = random() % (size + 1);
                char* room = out.ReserveWrite(size);
                std::memset(room, fill, used);
                out.CommitWrite(used);
                expected += std::string(used, fill);
            }
            // Looks at the disk after each write, while the file is still open. The last
            // incomplete unit may arrive only with the Close below, so before it the size is a
            // multiple of WriteUnit, 0 included.
            const size_t onDisk = tm.ReadFile("out.lst").size();
            ASSERT_EQ(onDisk % FileBuffers::WriteUnit, 0u) << "after " << expected.size() << " bytes";
            ASSERT_LE(onDisk, expected.size());
        }
        out.Close();
    });
    EXPECT_EQ(tm.ReadFile("out.lst"), expected);
}

TEST(TextFiles, CreateTruncatesTheExistingFileWhateverItsCase) {
    TestMachine tm;
    tm.WriteFile("Demo.Lst", "old contents");
    tm.Run([] {
        TextFile out;
        out.Create("DEMO.LST");
        out.Write("new");
        out.Close();
    });
    // The existing file is found under another case and keeps its name. A file that had to be made
    // would get a lower-case name, so the check below shows that no second one appeared beside it.
    EXPECT_EQ(tm.ReadFile("Demo.Lst"), "new");
    EXPECT_FALSE(tm.FileExists("demo.lst"));
}

TEST(TextFiles, AWriteErrorIsKeptUntilTheStatusIsTested) {
    TestMachine tm;
    // /dev/full opens like a file, but each write to it fails for want of space, so the open
    // succeeds and the error arises later.
    ASSERT_EQ(::symlink("/dev/full", (tm.Directory() + "/full.lst").c_str()), 0);
    tm.Run([] {
        TextFile out;
        ASSERT_EQ(out.TryCreate("FULL.LST"), 0);
        out.Write("line");
        out.WriteLineEnd();
        // Write returns nothing, so the error is kept for this call. The few bytes written fill no
        // buffer; they must have been sent on by TryCheck at the latest, while a disk file keeps
        // them back, as a later test shows.
        EXPECT_EQ(out.TryCheck(), kWriteError);
        EXPECT_EQ(out.TryCheck(), 0); // reported once
        out.Write("more");
        // The close reports the failure of the new write but still closes the file, so it is not
        // to be tried again.
        EXPECT_EQ(out.TryClose(), kWriteError);
        EXPECT_FALSE(out.IsOpen());
    });

    // The plain forms end the program with the standard report.
    int code = tm.Run([] {
        TextFile out;
        out.Create("FULL.LST");
        out.Write("x");
        // Puts the cursor at the start of row 3, where the report is then looked for; from the
        // middle of a row it would go to the next one.
        GotoXY(1, 3);
        out.Check();
        ADD_FAILURE() << "Check returned after a write error";
    });
    EXPECT_EQ(code, kWriteError);
    EXPECT_EQ(tm.Row(3), "I/O error 101: write error");
}

TEST(TextFiles, ADiskFileIsWrittenWhenItsBufferFillsAndAnOutputThatLostItsNameFailsToClose) {
    TestMachine tm;
    ASSERT_EQ(::mkdir((tm.Directory() + "/out").c_str(), 0777), 0);
    tm.Run([&] {
        TextFile out;
        // The backslash path in capitals has to lead to the host's out/a.lst, in the directory
        // made above.
        ASSERT_EQ(out.TryCreate("OUT\\A.LST"), 0);
        out.Write("page one");
        EXPECT_EQ(out.TryCheck(), 0);
        EXPECT_EQ(tm.ReadFile("out/a.lst"), ""); // still in the buffer: no write per check
        EXPECT_EQ(out.TryClose(), 0);
        EXPECT_EQ(tm.ReadFile("out/a.lst"), "page one");

        ASSERT_EQ(out.TryCreate("OUT\\B.LST"), 0);
        out.Write("lost");
        // The host goes on taking writes to an open file whose name is gone, so no write fails.
        // Only a look at the name during the close can tell that the output would be lost.
        ASSERT_EQ(::unlink((tm.Directory() + "/out/b.lst").c_str()), 0);
        EXPECT_EQ(out.TryClose(), kWriteError);
    });
}

TEST(TextFiles, APrinterThatIsNotThereIsOffLine) {
    if (::access("/dev/lp0", W_OK) == 0 || ::access("/dev/lp1", W_OK) == 0) GTEST_SKIP() << "this host has a printer";
    TestMachine tm;
    tm.Run([] {
        for (const char* name : {"PRN", "LPT2:"}) {
            TextFile printer;
            // Opening succeeds without a printer; the fault shows when something is written, and
            // each new write brings it again. Once TryCheck has reported it, nothing is left over
            // for TryClose.
            ASSERT_EQ(printer.TryCreate(name), 0) << name;
            EXPECT_TRUE(printer.IsOpen());
            printer.Write("page");
            EXPECT_EQ(printer.TryCheck(), kDeviceWriteFault) << name;
            printer.Write("again");
            EXPECT_EQ(printer.TryCheck(), kDeviceWriteFault) << name;
            EXPECT_EQ(printer.TryClose(), 0);
            EXPECT_NE(printer.TryOpenRead(name), 0) << "a printer cannot be read";
        }
    });
}

TEST(TextFiles, NulSwallowsWritesAndReadsAsEmpty) {
    TestMachine tm;
    tm.Run([] {
        TextFile sink;
        ASSERT_EQ(sink.TryCreate("NUL"), 0);
        sink.Write("gone");
        EXPECT_EQ(sink.TryCheck(), 0);
        EXPECT_EQ(sink.TryClose(), 0);
        TextFile source;
        // A device name keeps its meaning in lower case and with an extension, so this opens the
        // device and not a file called nul.pas.
        ASSERT_EQ(source.TryOpenRead("nul.pas"), 0);
        EXPECT_TRUE(source.AtEnd());
    });
}

TEST(TextFiles, ConGoesToStandardOutput) {
    TestMachine tm;
    ::testing::internal::CaptureStdout();
    tm.Run([] {
        TextFile con;
        ASSERT_EQ(con.TryCreate("CON"), 0);
        con.Write("to the console");
        con.WriteLineEnd();
        // Closed before the captured text is fetched, so nothing can still be waiting in the
        // buffer.
        EXPECT_EQ(con.TryClose(), 0);
    });
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "to the console\r\n");
}

TEST(TextFiles, UsingAFileThatIsNotOpenEndsWithError103) {
    TestMachine tm;
    int code = tm.Run([] {
        TextFile never;
        EXPECT_EQ(never.TryClose(), kFileNotOpen);
        EXPECT_EQ(never.TryCheck(), kFileNotOpen);
        base::ShortString line;
        // The Try forms above hand the error back, while this plain form ends the run with it;
        // that is where the 103 in code comes from.
        never.ReadLine(line);
    });
    EXPECT_EQ(code, kFileNotOpen);
}

TEST(TextFiles, StampIsLocalTimeWithEvenSeconds) {
    TestMachine tm;
    tm.WriteFile("prog.pas", "begin end.\n");
    struct Case {
        int second, expected;
    };
    // DOS stamps hold seconds in steps of two, so an odd second goes down to the even one before
    // it: 59 gives 58 and 1 gives 0.
    for (const Case& c : {Case{31, 30}, Case{30, 30}, Case{59, 58}, Case{0, 0}, Case{1, 0}}) {
        std::tm local{};
        local.tm_year = 2024 - 1900;
        // tm_mon counts from 0, so 2 is March, the month 3 expected below.
        local.tm_mon = 2;
        local.tm_mday = 5;
        local.tm_hour = 10;
        local.tm_min = 20;
        local.tm_sec = c.second;
        // -1 leaves it to mktime to find out whether summer time applies, so the hour stays 10 in
        // the host's own zone.
        local.tm_isdst = -1;
        // Access and modification time are set alike.
        struct timeval times[2] = {{std::mktime(&local), 0}, {std::mktime(&local), 0}};
        ASSERT_EQ(::utimes((tm.Directory() + "/prog.pas").c_str(), times), 0);
        FileStamp stamp{};
        tm.Run([&] {
            TextFile in;
            in.OpenRead("PROG.PAS");
            stamp = in.Stamp();
        });
        EXPECT_EQ(stamp.year, 2024);
        EXPECT_EQ(stamp.month, 3);
        EXPECT_EQ(stamp.day, 5);
        EXPECT_EQ(stamp.hour, 10);
        EXPECT_EQ(stamp.minute, 20);
        EXPECT_EQ(stamp.second, c.expected) << c.second;
    }
}

// The bytes of a text, as a record.
std::span<const uint8_t> Record(std::string_view text) {
    // The span only points at the text, which must outlive it; the string literals passed below
    // do.
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

TEST(RecordFiles, CreateWriteReopenReadAndSize) {
    TestMachine tm;
    tm.Run([] {
        RecordFile out;
        // The second argument is the record size in bytes, and Size counts records: the six bytes
        // are 2 records of 3 here and 6 records of 1 when the file is opened again further down.
        ASSERT_EQ(out.TryCreate("TAV.PRN", 3), 0);
        out.Write(Record("abc"));
        out.Write(Record("def"));
        EXPECT_EQ(out.Size(), 2);
        out.Close();

        RecordFile in;
        ASSERT_EQ(in.TryOpen("tav.prn", 3), 0);
        EXPECT_EQ(in.Size(), 2);
        uint8_t record[3];
        in.Read(record);
        EXPECT_EQ(std::string(record, record + 3), "abc");
        in.Read(record);
        EXPECT_EQ(std::string(record, record + 3), "def");
        // Each read moves on by one record, so after two of them a third finds nothing; the Try
        // form returns the error instead of ending the run.
        EXPECT_EQ(in.TryRead(record), kReadError); // past the end
        in.Close();

        RecordFile bytes;
        ASSERT_EQ(bytes.TryOpen("TAV.PRN", 1), 0);
        EXPECT_EQ(bytes.Size(), 6);
        EXPECT_EQ(bytes.TryClose(), 0);
        EXPECT_EQ(bytes.TryClose(), kFileNotOpen);
    });
    EXPECT_EQ(tm.ReadFile("tav.prn"), "abcdef");
}

TEST(RecordFiles, AShortLastRecordDoesNotCount) {
    TestMachine tm;
    // 71 bytes hold one whole record of 51 and 20 bytes more. Those 20 are not counted by Size,
    // and reading them is an error, not a partly filled record.
    tm.WriteFile("tav.prn", std::string(51 + 20, 'x'));
    tm.Run([] {
        RecordFile in;
        in.Open("TAV.PRN", 51);
        EXPECT_EQ(in.Size(), 1);
        uint8_t record[51];
        EXPECT_EQ(in.TryRead(record), 0);
        EXPECT_EQ(in.TryRead(record), kReadError);
    });
}

// A record handed over in a buffer of another size than the file's records would be read
// past its end or written short: the platform stops the process instead.
TEST(RecordFilesDeathTest, ARecordOfTheWrongSizeAborts) {
    TestMachine tm;
    // Two whole records, so there is data enough for each read and only the size of the buffer can
    // be at fault.
    tm.WriteFile("tav.prn", std::string(102, 'x'));
    tm.Run([] {
        RecordFile file;
        file.Open("TAV.PRN", 51);
        uint8_t shorter[50], longer[52];
        // EXPECT_DEATH runs its statement in a child process and matches what that writes to
        // standard error. The file here stays open throughout, so the read of the right size at
        // the end can still work.
        EXPECT_DEATH(file.Read(shorter), "size other than the file's");
        EXPECT_DEATH(file.TryRead(longer), "size other than the file's");
        EXPECT_DEATH(file.Write(std::span<const uint8_t>(longer)), "size other than the file's");
        uint8_t record[51];
        EXPECT_EQ(file.TryRead(record), 0) << "the right size still reads";
    });
}

TEST(IoErrorStop, ReportsTheNumberAndItsMeaningAndEndsWithIt) {
    struct Case {
        int error;
        const char* line;
    };
    // A number without a known meaning, such as 42, is reported alone, without the colon.
    const Case cases[] = {
        {2, "I/O error 2: file not found"},       {3, "I/O error 3: path not found"},
        {4, "I/O error 4: too many open files"},  {5, "I/O error 5: access denied"},
        {100, "I/O error 100: read error"},       {101, "I/O error 101: write error"},
        {103, "I/O error 103: file not open"},    {152, "I/O error 152: drive not ready"},
        {160, "I/O error 160: device write fault"}, {162, "I/O error 162: hardware failure"},
        {42, "I/O error 42"},
    };
    for (const Case& c : cases) {
        TestMachine tm;
        int code = tm.Run([&] {
            // Leaves the cursor in the middle of row 10 once "busy" is written. The report must
            // then begin on row 11 and leave the cursor on row 12.
            GotoXY(20, 10);
            ConsoleWrite("busy");
            IoErrorStop(c.error);
        });
        EXPECT_EQ(code, c.error);
        EXPECT_EQ(tm.Row(11), c.line); // on a line of its own
        EXPECT_EQ(tm.Last().pc.cursorRow, 12);
    }
}

TEST(HostFiles, SameFileIsTheSameDeviceAndInode) {
    TestMachine tm;
    tm.WriteFile("one.txt", "1");
    tm.WriteFile("two.txt", "1");
    const std::string dir = tm.Directory();
    ASSERT_EQ(::link((dir + "/one.txt").c_str(), (dir + "/hard.txt").c_str()), 0);
    // The target is relative and is looked up in the link's own directory, so it means the one.txt
    // beside it.
    ASSERT_EQ(::symlink("one.txt", (dir + "/soft.txt").c_str()), 0);
    // Equal contents do not make two names the same file: one.txt and two.txt both hold "1". A
    // name that does not exist is the same as nothing, not even itself.
    struct Case {
        const char* a;
        const char* b;
        bool same;
    } cases[] = {
        {"one.txt", "one.txt", true},  {"one.txt", "./one.txt", true}, {"one.txt", "hard.txt", true},
        {"soft.txt", "one.txt", true}, {"one.txt", "two.txt", false},  {"one.txt", "missing.txt", false},
        {"missing.txt", "missing.txt", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SameFile(dir + "/" + c.a, dir + "/" + c.b), c.same) << c.a << " / " << c.b;
}

} // namespace
} // namespace platform
