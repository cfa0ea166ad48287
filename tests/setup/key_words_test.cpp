// TAV.WDS, the key-word table built from it, and the codes the options take from TAV.PRN.
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "lister/setup/key_words.h"
#include "support/test_support.h"

using namespace lister;

namespace {

std::string ReadSource(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

const std::string kTestDir = std::filesystem::path(__FILE__).parent_path().string();
const std::string kShippedList = kTestDir + "/../../data/TAV.WDS";

// n distinct words that start with a letter: A00, A01, ...
std::string NumberedWords(int n) {
    std::string text;
    for (int i = 0; i < n; ++i) text += "A" + std::to_string(100 + i).substr(1) + "\r\n";
    return text;
}

int ChainLength(const KeyWordTable& table, char letter) {
    int n = 0;
    for (const KeyWordNode* node = table.heads[letter - 'A']; node != nullptr; node = node->next) ++n;
    return n;
}

class KeyWords : public SetUpTest {
protected:
    // Builds the table from a TAV.WDS in the current directory.
    void Build(const std::string& wordFile) {
        tm.WriteFile("TAV.WDS", wordFile);
        Run([](Lister& l) { BuildKeyWordTable(l.keyWords, l.olderDialect, l.End()); });
        ASSERT_TRUE(reachedEnd);
    }
    bool Is(const char* word) const { return IsKeyWord(lister->keyWords, word); }
};

TEST_F(KeyWords, FortyFiveLinesMarkTheNewerDialect) {
    Build(NumberedWords(44));
    EXPECT_TRUE(lister->olderDialect);
    Build(NumberedWords(45));
    EXPECT_FALSE(lister->olderDialect);
}

TEST_F(KeyWords, EntriesAreUpperCasedCutAndCompareExactly) {
    Build("begin\r\nEND \r\nabcdefghijklmnopqrstuvwxy\nWhile\r\n");
    EXPECT_TRUE(Is("BEGIN"));
    EXPECT_FALSE(Is("BEGI"));
    EXPECT_FALSE(Is("BEGINS"));
    EXPECT_FALSE(Is("END"));  // the stored word holds a blank
    EXPECT_TRUE(Is("WHILE"));
    EXPECT_TRUE(Is("ABCDEFGHIJKLMNOPQRST"));
    EXPECT_FALSE(Is("ABCDEFGHIJKLMNOPQRSTUVWXY"));
    EXPECT_EQ(lister->keyWords.longestKeyWord, 20);
}

TEST_F(KeyWords, EmptyFileGivesAnEmptyTable) {
    Build("");
    EXPECT_EQ(lister->keyWords.longestKeyWord, 0);
    EXPECT_FALSE(Is("BEGIN"));
    EXPECT_FALSE(Is("A"));
    EXPECT_TRUE(lister->olderDialect);
}

TEST_F(KeyWords, DuplicateWordsStayInListOrder) {
    Build("DO\r\nDOWNTO\r\nDO\r\n");
    EXPECT_TRUE(Is("DO"));
    EXPECT_TRUE(Is("DOWNTO"));
    ASSERT_EQ(ChainLength(lister->keyWords, 'D'), 3);
    const KeyWordNode* node = lister->keyWords.heads['D' - 'A'];
    EXPECT_EQ(node->text.Std(), "DO");
    EXPECT_EQ(node->next->text.Std(), "DOWNTO");
}

TEST_F(KeyWords, LinesPastTheHundredthAreIgnored) {
    Build(NumberedWords(99) + "LAST\r\nPAST\r\n");
    EXPECT_TRUE(Is("A98"));
    EXPECT_TRUE(Is("LAST"));
    EXPECT_FALSE(Is("PAST"));
}

// Entries that cannot start a word still count as lines, but no chain holds them.
TEST_F(KeyWords, EntriesNotStartingWithALetterAreSkipped) {
    std::string odd = "\r\n 123456789012345678\r\n1ABC\r\n_UNDER\r\n\r\n";
    Build(odd + NumberedWords(40)); // 45 lines
    EXPECT_FALSE(lister->olderDialect);
    EXPECT_EQ(lister->keyWords.nodes.size(), 40u);
    EXPECT_EQ(lister->keyWords.longestKeyWord, 3);
    EXPECT_FALSE(Is("1ABC"));
    EXPECT_FALSE(Is("_UNDER"));
    EXPECT_FALSE(Is(""));
}

TEST(KeyWordTable, LongerThanTheLongestIsRefused) {
    KeyWordTable table;
    AddKeyWord(table, "PROCEDURE");
    table.longestKeyWord = 4; // as if only short words were counted
    EXPECT_FALSE(IsKeyWord(table, "PROCEDURE"));
    table.longestKeyWord = 9;
    EXPECT_TRUE(IsKeyWord(table, "PROCEDURE"));
}

TEST_F(KeyWords, OlderDialectList) {
    Build(ReadSource(kTestDir + "/older.wds"));
    EXPECT_TRUE(lister->olderDialect);
    EXPECT_TRUE(Is("PROCEDURE"));
    EXPECT_FALSE(Is("UNIT"));
}

// Our own list: the newer dialect, every line a word the scanner can find.
TEST_F(KeyWords, ShippedListIsTheNewerDialect) {
    std::string text = ReadSource(kShippedList);
    ASSERT_FALSE(text.empty());
    std::istringstream lines(text);
    std::vector<std::string> words;
    for (std::string line; std::getline(lines, line);) words.push_back(line);
    EXPECT_GE(words.size(), 45u);
    EXPECT_LT(words.size(), 100u);
    Build(text);
    EXPECT_FALSE(lister->olderDialect);
    EXPECT_EQ(lister->keyWords.nodes.size(), words.size()); // no entry skipped
    for (const std::string& word : words) {
        EXPECT_TRUE(Is(word.c_str())) << word;
        EXPECT_EQ(word.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ"), std::string::npos) << word;
    }
    for (const char* word : {"BEGIN", "END", "UNIT", "IMPLEMENTATION", "XOR", "STRING"}) EXPECT_TRUE(Is(word));
    for (const char* word : {"WRITELN", "INTEGER", "TRUE", "X"}) EXPECT_FALSE(Is(word));
}

TEST_F(KeyWords, FoundOnTheShippedDataDirectory) {
    Run([](Lister& l) { BuildKeyWordTable(l.keyWords, l.olderDialect, l.End()); });
    ASSERT_TRUE(reachedEnd);
    EXPECT_TRUE(IsKeyWord(lister->keyWords, "BEGIN"));
}

struct MissingCase {
    bool batch;
    int exitCode;
};

class MissingWordFile : public KeyWords, public ::testing::WithParamInterface<MissingCase> {};

TEST_P(MissingWordFile, StopsTheRun) {
    tm.MakeDirectory("nodata");
    tm.setup.dataDirectory = tm.Directory() + "/nodata";
    bool batch = GetParam().batch;
    int code = Run([batch](Lister& l) {
        l.options.batchRun = batch;
        BuildKeyWordTable(l.keyWords, l.olderDialect, l.End());
    });
    EXPECT_FALSE(reachedEnd);
    EXPECT_EQ(code, GetParam().exitCode);
    ExpectCentred(10, "Can't continue");
    ExpectCentred(12, "Error reading TAV.WDS");
    ExpectCentred(13, "Can't find it on path.");
    EXPECT_EQ(ToneFrequencies(), (std::vector<uint16_t>{456, 362}));
}

INSTANTIATE_TEST_SUITE_P(Runs, MissingWordFile, ::testing::Values(MissingCase{false, 0}, MissingCase{true, 1}));

struct ApplyCase {
    uint8_t pageControl;
    bool markKeyWords;
    bool feedBlankPage;
    const char* markStart;
    const char* markStop;
    bool feedAfter;
};

class ApplyOptions : public SetUpTest, public ::testing::WithParamInterface<ApplyCase> {};

TEST_P(ApplyOptions, TakesTheCodesTheOptionsCallFor) {
    const ApplyCase& c = GetParam();
    Run([&](Lister& l) {
        common::PrinterSettings& s = l.printer.settings;
        s.pageControl = c.pageControl;
        s.underlineStart = common::PrinterCode{2, {27, 45, 0, 0, 0, 0, 0}};
        s.underlineStop = common::PrinterCode{3, {27, 45, 1, 0, 0, 0, 0}};
        l.options.markKeyWords = c.markKeyWords;
        l.options.feedBlankPage = c.feedBlankPage;
        ApplyListOptions(l.options, l.markStart, l.markStop, l.printer.settings);
    });
    ASSERT_TRUE(reachedEnd);
    EXPECT_EQ(lister->markStart.Std(), c.markStart);
    EXPECT_EQ(lister->markStop.Std(), c.markStop);
    EXPECT_EQ(lister->options.feedBlankPage, c.feedAfter);
}

INSTANTIATE_TEST_SUITE_P(Options, ApplyOptions,
                         ::testing::Values(ApplyCase{12, true, true, "\x1b-", "\x1b-\x01", true},
                                           ApplyCase{66, false, true, "", "", false},
                                           ApplyCase{12, false, false, "", "", false}));

// The lookup answers as a walk of the chain would: a word is found only when its chain holds
// the same text; words of a length that the chain lacks, and texts of a length it has but
// with other characters, are refused; in place or as a ShortString alike.
struct LookupCase {
    const char* word;
    bool found;
};

class KeyWordLookup : public ::testing::TestWithParam<LookupCase> {};

TEST_P(KeyWordLookup, AsTheChainWalkAnswers) {
    KeyWordTable table;
    for (const char* word : {"DO", "DOWNTO", "DIV", "IF", "IN", "IMPLEMENTATION", "A"}) AddKeyWord(table, word);
    table.longestKeyWord = 14;
    const LookupCase& c = GetParam();
    const std::string word = c.word;
    EXPECT_EQ(IsKeyWord(table, base::ShortString(word)), c.found) << word;
    EXPECT_EQ(IsKeyWord(table, word.data(), static_cast<int>(word.size())), c.found) << word;
    // In place, whatever follows the word: the rest of a longer key word, blanks, other bytes.
    if (!word.empty())
        for (const char* after : {"WNTO", "MPLEMENTATION", "          ", "\xff\x01\x80", "\0\0\0"}) {
            std::string text = word + std::string(after, std::strlen(after) + 1);
            text.resize(word.size() + KeyWordReadBytes, 'N');
            EXPECT_EQ(FindKeyWordInPlace(table, text.data(), static_cast<int>(word.size())) != nullptr, c.found)
                << word << " followed by " << after;
        }
    bool walked = false;
    if (!word.empty() && word[0] >= 'A' && word[0] <= 'Z')
        for (const KeyWordNode* node = table.heads[word[0] - 'A']; node != nullptr; node = node->next)
            walked = walked || node->text == word;
    EXPECT_EQ(walked, c.found) << "the case itself agrees with the chains";
}

INSTANTIATE_TEST_SUITE_P(Table, KeyWordLookup,
                         ::testing::Values(LookupCase{"DO", true}, LookupCase{"DOWNTO", true},
                                           LookupCase{"DIV", true}, LookupCase{"DOW", false},
                                           LookupCase{"DOWN", false}, LookupCase{"D", false},
                                           LookupCase{"IN", true}, LookupCase{"IS", false},
                                           LookupCase{"I", false}, LookupCase{"IMPLEMENTATION", true},
                                           LookupCase{"IMPLEMENTATIOM", false}, LookupCase{"A", true},
                                           LookupCase{"AB", false}, LookupCase{"Z", false},
                                           LookupCase{"", false}, LookupCase{"DOWNTODOWNTODOWNTODOW", false}));

// The index, as the scanner asks it (any length a line holds, 0 for a word it rules out),
// answers as the chains do: with the shipped list, for every key word, the words made of one
// and a letter more or less, and words past every key word's length; the same text added
// twice is found as the first one.
TEST(KeyWordIndex, AnswersAsTheChainsForEveryLength) {
    KeyWordTable table;
    std::istringstream lines(ReadSource(kShippedList));
    std::vector<std::string> words;
    for (std::string line; std::getline(lines, line);) {
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
        if (line.empty()) continue;
        words.push_back(line);
        AddKeyWord(table, base::ShortString(line));
    }
    AddKeyWord(table, "BEGIN");
    ASSERT_TRUE(table.indexComplete);
    ASSERT_TRUE(table.directComplete);
    std::vector<std::string> probes = {"", "X", "Q", std::string(20, 'A'), std::string(255, 'Z')};
    for (const std::string& word : words) {
        probes.push_back(word);
        probes.push_back(word.substr(0, word.size() - 1));
        probes.push_back(word + "S");
        probes.push_back(word + std::string(255 - word.size(), 'E'));
    }
    int found = 0;
    for (const std::string& word : probes) {
        std::string text = word;
        text.resize(255 + KeyWordReadBytes, ' ');
        const int n = static_cast<int>(word.size());
        const KeyWordNode* walked =
            n > 0 && n <= internal::MaxWord ? internal::WalkChain(table, word[0] - 'A', text.data(), n)
                                                   : nullptr;
        EXPECT_EQ(internal::FindInIndex(table, text.data(), n), walked) << word;
        if (n > 0) {
            const internal::DirectAnswer direct = internal::FindDirect(table, text.data(), n);
            EXPECT_EQ(direct.found, walked != nullptr) << word;
            EXPECT_EQ(direct.kind, walked != nullptr ? walked->kind : KeyWordKind::Plain) << word;
        }
        found += walked != nullptr;
    }
    EXPECT_GE(found, static_cast<int>(words.size()));
}

// Each key word carries what it does for the block count and the procedure collection.
TEST(KeyWordKinds, TakenFromTheText) {
    KeyWordTable table;
    const std::pair<const char*, KeyWordKind> words[] = {
        {"BEGIN", KeyWordKind::OpensBlock},   {"REPEAT", KeyWordKind::OpensBlock},
        {"CASE", KeyWordKind::OpensBlock},    {"TRY", KeyWordKind::OpensBlock},
        {"ASM", KeyWordKind::OpensBlock},     {"RECORD", KeyWordKind::Record},
        {"END", KeyWordKind::End},            {"UNTIL", KeyWordKind::Until},
        {"CLASS", KeyWordKind::TypeBody},     {"OBJCCATEGORY", KeyWordKind::TypeBody},
        {"INTERFACE", KeyWordKind::TypeBody}, {"PACKED", KeyWordKind::Packed},
        {"UNIT", KeyWordKind::Unit},          {"IMPLEMENTATION", KeyWordKind::Implementation},
        {"FUNCTION", KeyWordKind::Procedure}, {"DESTRUCTOR", KeyWordKind::Procedure},
        {"BEGINS", KeyWordKind::Plain},       {"THEN", KeyWordKind::Plain},
    };
    for (const auto& [word, kind] : words) AddKeyWord(table, word);
    table.longestKeyWord = 20;
    for (const auto& [word, kind] : words) {
        const KeyWordNode* node = FindKeyWord(table, word, static_cast<int>(std::strlen(word)));
        ASSERT_NE(node, nullptr) << word;
        EXPECT_EQ(node->kind, kind) << word;
    }
}

// More words than the index holds: every one is still found, and no other word.
TEST(KeyWordKinds, ManyWordsAllFound) {
    KeyWordTable table;
    std::vector<std::string> words;
    for (int i = 0; i < 300; ++i) words.push_back(std::string(1, static_cast<char>('A' + i % 26)) + std::to_string(i));
    for (const std::string& word : words) AddKeyWord(table, base::ShortString(word));
    table.longestKeyWord = 20;
    EXPECT_FALSE(table.indexComplete);
    EXPECT_FALSE(table.directComplete);
    for (const std::string& word : words) EXPECT_TRUE(IsKeyWord(table, base::ShortString(word))) << word;
    EXPECT_FALSE(IsKeyWord(table, base::ShortString("A300")));
    EXPECT_FALSE(IsKeyWord(table, base::ShortString("B0")));
    ClearKeyWords(table);
    EXPECT_FALSE(IsKeyWord(table, base::ShortString("A0")));
    AddKeyWord(table, "A0");
    EXPECT_TRUE(table.indexComplete);
    table.longestKeyWord = 2;
    EXPECT_TRUE(IsKeyWord(table, base::ShortString("A0")));
}

// The direct table parts every word the index holds, up to a full index: seeds are sought
// again as words are added. Each word of every length up to 20 is found with its kind, the
// same letters one shorter or one longer are not, nor words that differ in one character, and
// the first of two copies of a text answers.
TEST(KeyWordDirect, PartsAFullIndexOfWords) {
    KeyWordTable table;
    std::vector<std::string> words;
    uint32_t seed = 5;
    while ((table.indexed + 3) * 2 <= KeyWordTable::IndexSize) {
        seed = seed * 1103515245u + 12345u;
        std::string word(1, static_cast<char>('A' + seed % 26));
        const size_t length = 1 + (seed >> 8) % 20;
        while (word.size() < length) word += "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_"[(seed >> (word.size() % 24)) % 37];
        words.push_back(word);
        AddKeyWord(table, base::ShortString(word));
    }
    AddKeyWord(table, "END");
    AddKeyWord(table, "END"); // the index is full now
    table.longestKeyWord = 20;
    ASSERT_EQ(table.indexed * 2, KeyWordTable::IndexSize);
    ASSERT_TRUE(table.directComplete);
    EXPECT_GT(table.directSeedsTried, 0);
    auto ask = [&](const std::string& word) {
        std::string text = word;
        text.resize(word.size() + KeyWordReadBytes, 'Q');
        return internal::FindDirect(table, text.data(), static_cast<int>(word.size()));
    };
    for (const std::string& word : words) {
        const internal::DirectAnswer answer = ask(word);
        const KeyWordNode* node = FindKeyWord(table, word.data(), static_cast<int>(word.size()));
        ASSERT_NE(node, nullptr) << word;
        EXPECT_TRUE(answer.found) << word;
        EXPECT_EQ(answer.kind, node->kind) << word;
        for (const std::string& other : {word.substr(0, word.size() - 1), word + "Q", word.substr(1) + "#"}) {
            if (other.empty()) continue;
            EXPECT_EQ(ask(other).found, FindKeyWord(table, other.data(), static_cast<int>(other.size())) != nullptr)
                << other;
        }
    }
    EXPECT_FALSE(ask("#").found);
    EXPECT_EQ(ask("END").kind, KeyWordKind::End);
    ClearKeyWords(table);
    AddKeyWord(table, "END");
    AddKeyWord(table, "END");
    EXPECT_TRUE(table.directComplete);
    EXPECT_TRUE(ask("END").found);
    EXPECT_EQ(ask("END").kind, KeyWordKind::End);
    EXPECT_FALSE(ask("ENDS").found);
}

// Two key words of the same length and first eight characters are placed alike by every seed:
// the direct table is given up at once, and the index still finds both.
TEST(KeyWordDirect, WordsNoSeedPartsLeaveTheIndex) {
    KeyWordTable table;
    for (const char* word : {"BEGIN", "SUBROUTINEX", "SUBROUTINEY"}) AddKeyWord(table, word);
    table.longestKeyWord = 11;
    EXPECT_FALSE(table.directComplete);
    EXPECT_TRUE(table.indexComplete);
    EXPECT_LT(table.directSeedsTried, 2);
    for (const char* word : {"BEGIN", "SUBROUTINEX", "SUBROUTINEY"}) EXPECT_TRUE(IsKeyWord(table, word)) << word;
    EXPECT_FALSE(IsKeyWord(table, "SUBROUTINEZ"));
}

} // namespace
