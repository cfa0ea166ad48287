// The identifier table: probe slots and steps, keys without regard to case and cut at 63,
// occurrences with repeats, the table growing past its slots, and the key-word search over a word line.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/ascii.h"
#include "lister/engine/source_scanner.h"
#include "lister/lister.h"
#include "lister/xref/identifier_table.h"
#include "support/test_support.h"

using namespace lister;

namespace {

using xref_test::Line;
using xref_test::NthIdentifier;
using xref_test::XrefTest;

// The line numbers of an entry, newest first.
std::vector<int32_t> Lines(const Lister& lister, const IdentifierEntry& entry) {
    std::vector<int32_t> lines = OccurrenceLines(lister.listing.xref, entry);
    std::reverse(lines.begin(), lines.end());
    return lines;
}

const IdentifierEntry* Find(const Lister& lister, std::string_view key) {
    for (const IdentifierEntry* e : lister.listing.xref.slots)
        if (e != nullptr && e->key.View() == key) return e;
    return nullptr;
}

struct ProbeCase {
    const char* key;
    int start;
    int step;
};

class ProbeTest : public ::testing::TestWithParam<ProbeCase> {};

TEST_P(ProbeTest, StartAndStepFromLengthFirstAndLastCharacter) {
    EXPECT_EQ(StartSlot(GetParam().key), GetParam().start);
    EXPECT_EQ(ProbeStep(GetParam().key), GetParam().step);
}

INSTANTIATE_TEST_SUITE_P(Keys, ProbeTest,
                         ::testing::Values(ProbeCase{"COUNT", 2031, 84}, ProbeCase{"I", 1042, 73},
                                           ProbeCase{"AB", 1516, 66},
                                           ProbeCase{"ZZZZZZZZZZZZZZZZZZZZ", 371, 90}));

TEST_F(XrefTest, KeysShareAStartSlotAndStepOn) {
    Run([](Lister& l) {
        Line(l, "Count ab AC", 7);
        const CrossReferenceStore& x = l.listing.xref;
        ASSERT_NE(x.slots[2031], nullptr);
        EXPECT_EQ(x.slots[2031]->key.View(), "COUNT");
        const int start = 1516; // the slot "AB" starts at
        ASSERT_NE(x.slots[start], nullptr);
        EXPECT_EQ(x.slots[start]->name.View(), "ab");
        ASSERT_NE(x.slots[start + 'C'], nullptr) << "AC steps on by the code of C";
        EXPECT_EQ(x.slots[start + 'C']->name.View(), "AC");
    });
}

TEST_F(XrefTest, CaseRepeatsAndSixtyThreeCharacters) {
    const std::string long63 = "Abcdefghijklmnopqrstuvwxyz_abcdefghijklmnopqrstuvwxyz_0123456789";
    ASSERT_EQ(long63.size(), 64u);
    std::string upper63 = long63.substr(0, 63);
    for (char& c : upper63)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    Run([&](Lister& l) {
        Line(l, "Count COUNT", 12);
        Line(l, "count x x x", 40);
        // Agreeing in their first 20 characters, or in all but the last: two entries each.
        Line(l, "FPC_SYSTEM_HAS_MOVE_BYTE FPC_SYSTEM_HAS_MOVE_WORD fpc_system_has_move_byte", 41);
        Line(l, long63.substr(0, 62) + "a " + long63.substr(0, 62) + "b", 41);
        // 64 characters count with their first 63; so do 70 at the end of a line of 255.
        Line(l, long63 + " " + long63.substr(0, 63) + "xyz", 42);
        Line(l, std::string(183, ' ') + long63 + "qrstuv", 43);
        Line(l, std::string(236, ' ') + "LongNameAtTheEnd_", 44); // read from a copy
        const CrossReferenceStore& x = l.listing.xref;

        const IdentifierEntry* count = Find(l, "COUNT");
        ASSERT_NE(count, nullptr);
        EXPECT_EQ(count->name.View(), "Count") << "the name as at its first occurrence";
        EXPECT_EQ(Lines(l, *count), (std::vector<int32_t>{40, 12, 12}));
        const IdentifierEntry* x3 = Find(l, "X");
        ASSERT_NE(x3, nullptr);
        EXPECT_EQ(Lines(l, *x3), (std::vector<int32_t>{40, 40, 40}));

        const IdentifierEntry* byte = Find(l, "FPC_SYSTEM_HAS_MOVE_BYTE");
        ASSERT_NE(byte, nullptr);
        EXPECT_EQ(Lines(l, *byte), (std::vector<int32_t>{41, 41}));
        ASSERT_NE(Find(l, "FPC_SYSTEM_HAS_MOVE_WORD"), nullptr);
        ASSERT_NE(Find(l, upper63.substr(0, 62) + "A"), nullptr);
        ASSERT_NE(Find(l, upper63.substr(0, 62) + "B"), nullptr);

        const IdentifierEntry* cut = Find(l, upper63);
        ASSERT_NE(cut, nullptr);
        EXPECT_EQ(cut->name.View(), long63.substr(0, 63));
        EXPECT_EQ(Lines(l, *cut), (std::vector<int32_t>{43, 42, 42}));

        const IdentifierEntry* late = Find(l, "LONGNAMEATTHEEND_");
        ASSERT_NE(late, nullptr);
        EXPECT_EQ(late->name.View(), "LongNameAtTheEnd_");

        EXPECT_EQ(x.identifierCount, 8);
        EXPECT_EQ(x.occurrenceCount, 15);

        // Past the first block of line numbers.
        std::vector<int32_t> expected;
        for (int32_t n = 100; n < 131; ++n) {
            Line(l, "many", n);
            expected.insert(expected.begin(), n);
        }
        const IdentifierEntry* many = Find(l, "MANY");
        ASSERT_NE(many, nullptr);
        EXPECT_EQ(Lines(l, *many), expected);
        EXPECT_EQ(x.longestName, 63);
    });
}

// Long keys alike in their first 20 and their last characters but not in between: two
// entries, each with its own occurrences.
TEST_F(XrefTest, LongKeysAlikeButInTheMiddleAreTwo) {
    Run([](Lister& l) {
        Line(l, "FPC_SYSTEM_HAS_MOVE_BYTE_ALIGNED fpc_system_has_move_word_aligned FPC_SYSTEM_HAS_MOVE_BYTE_ALIGNED", 5);
        Line(l, "Fpc_System_Has_Move_Word_Aligned", 6);
        const IdentifierEntry* byte = Find(l, "FPC_SYSTEM_HAS_MOVE_BYTE_ALIGNED");
        const IdentifierEntry* word = Find(l, "FPC_SYSTEM_HAS_MOVE_WORD_ALIGNED");
        ASSERT_NE(byte, nullptr);
        ASSERT_NE(word, nullptr);
        EXPECT_EQ(Lines(l, *byte), (std::vector<int32_t>{5, 5}));
        EXPECT_EQ(Lines(l, *word), (std::vector<int32_t>{6, 5}));
        EXPECT_EQ(word->name.View(), "fpc_system_has_move_word_aligned");
        EXPECT_EQ(l.listing.xref.identifierCount, 2);
    });
}

// Keys of every length past the head that share their head and their last eight characters,
// told apart by one character at each place between: each is its own entry, found again.
TEST_F(XrefTest, LongKeysDifferingAtAnyPlaceOfTheTailAreTwo) {
    Run([](Lister& l) {
        int32_t line = 1;
        std::vector<std::pair<std::string, int32_t>> keys; // each with the line it came on first
        for (int length = 29; length <= NameLength; ++length)
            for (int place = HeadLength; place < length - 8; ++place) {
                std::string key = "K" + std::to_string(length * 100 + place);
                key += std::string(static_cast<size_t>(length) - key.size(), 'Q');
                std::string twin = key;
                twin[static_cast<size_t>(place)] = 'R';
                Line(l, key + " " + twin, line);
                Line(l, twin, line + 1);
                keys.push_back({key, line});
                keys.push_back({twin, line});
                line += 2;
            }
        EXPECT_EQ(l.listing.xref.identifierCount, static_cast<int32_t>(keys.size()));
        for (size_t i = 0; i < keys.size(); ++i) {
            const IdentifierEntry* entry = Find(l, keys[i].first);
            ASSERT_NE(entry, nullptr) << keys[i].first;
            const int32_t first = keys[i].second;
            const std::vector<int32_t> expected =
                i % 2 == 0 ? std::vector<int32_t>{first} : std::vector<int32_t>{first + 1, first};
            EXPECT_EQ(Lines(l, *entry), expected) << keys[i].first;
        }
    });
}

// Long chains of line numbers grown side by side, and short ones among them: every number is
// found again in order, past the pool's first block of occurrence blocks, where the blocks an
// identifier takes together must not run over the end of a pool block.
TEST_F(XrefTest, LongChainsKeepEveryLineInOrder) {
    Run([](Lister& l) {
        const std::vector<std::pair<std::string, int>> names = {{"A", 1}, {"BB", 1}, {"CCC", 3}, {"D", 7}, {"E", 97}};
        std::vector<std::vector<int32_t>> expected(names.size());
        for (int32_t line = 1; line <= 30000; ++line)
            for (size_t i = 0; i < names.size(); ++i) {
                if (line % names[i].second != 0) continue;
                AddOccurrence(l.listing.xref, base::ShortString(names[i].first), base::ShortString(names[i].first),
                              line);
                expected[i].insert(expected[i].begin(), line);
            }
        for (size_t i = 0; i < names.size(); ++i) {
            const IdentifierEntry* entry = Find(l, names[i].first);
            ASSERT_NE(entry, nullptr) << names[i].first;
            EXPECT_EQ(Lines(l, *entry), expected[i]) << names[i].first;
        }
    });
}

// The slots take the first 2521 identifiers by their rules; after them the table grows, and
// every identifier, early or late, is found again with all its occurrences. One whose newest
// block was part filled before the index grew goes on filling it after.
TEST_F(XrefTest, TableGrowsPastTheSlots) {
    const int total = 20000;
    Run([&](Lister& l) {
        std::vector<int32_t> early;
        auto addEarly = [&](int32_t line) {
            AddOccurrence(l.listing.xref, base::ShortString("EARLY"), base::ShortString("Early"), line);
            early.insert(early.begin(), line);
        };
        for (int32_t n = 1; n <= 20; ++n) addEarly(n);
        for (int i = 0; i < total; ++i)
            AddOccurrence(l.listing.xref, base::ShortString(NthIdentifier(i)), base::ShortString(NthIdentifier(i)),
                          i + 1);
        const CrossReferenceStore& x = l.listing.xref;
        EXPECT_EQ(x.identifierCount, total + 1);
        int inSlots = 0;
        for (int i = 0; i < IdentifierSlots; ++i) inSlots += x.slots[i] != nullptr;
        EXPECT_EQ(inSlots, IdentifierSlots);
        EXPECT_EQ(x.slots.size(), static_cast<size_t>(total + 1));
        for (int i : {0, 5, IdentifierSlots - 1, IdentifierSlots, total - 1})
            AddOccurrence(l.listing.xref, base::ShortString(NthIdentifier(i)), "again", total + 1);
        for (int32_t n = total + 2; n < total + 25; ++n) addEarly(n);
        const IdentifierEntry* earlyEntry = Find(l, "EARLY");
        ASSERT_NE(earlyEntry, nullptr);
        EXPECT_EQ(Lines(l, *earlyEntry), early);
        EXPECT_EQ(x.identifierCount, total + 1) << "known identifiers are not added again";
        for (int i : {0, 5, IdentifierSlots - 1, IdentifierSlots, total - 1}) {
            const IdentifierEntry* e = Find(l, NthIdentifier(i));
            ASSERT_NE(e, nullptr) << i;
            EXPECT_EQ(Lines(l, *e), (std::vector<int32_t>{total + 1, i + 1})) << i;
        }
        EXPECT_EQ(x.occurrenceCount, total + 5 + static_cast<int32_t>(early.size()));
    });
}

// The key-word search over a word line: skips words without a chain, stops at the first key
// word.
TEST_F(XrefTest, NextKeyWordStopsAtKeyWords) {
    Run([](Lister& l) {
        for (const char* w : {"BEGIN", "END", "PROCEDURE"}) AddKeyWord(l.keyWords, w);
        l.keyWords.longestKeyWord = 9;
        const base::ShortString source(" xyz Beginning bEgin q END ");
        base::ShortString words(source);
        for (int i = 1; i <= words.Length(); ++i)
            if (words[i] >= 'a' && words[i] <= 'z') words.Set(i, static_cast<uint8_t>(words[i] - 32));

        int position = 1;
        int start = 0;
        EXPECT_EQ(NextKeyWord(l.keyWords, words, position, start).Std(), "BEGIN");
        EXPECT_EQ(start, 16);
        position = start + 5;
        EXPECT_EQ(NextKeyWord(l.keyWords, words, position, start).Std(), "END");
        EXPECT_EQ(start, 24);
        position = start + 3;
        EXPECT_TRUE(NextKeyWord(l.keyWords, words, position, start).Empty());

    });
}

TEST_F(XrefTest, ProcedureListInKeyOrderEachKeyOnce) {
    Run([](Lister& l) {
        const char* names[] = {"Zeta", "alpha", "ZETA", "Beta_1", "BETA", "a", "AlphaBetaGammaDeltaEpsilon"};
        for (int i = 0; i < 7; ++i) {
            AddProcedure(l.listing.xref, names[i], 10 * (i + 1));
        }
        OrderProcedureList(l.listing.xref);
        std::vector<std::string> listed;
        for (const ProcedureEntry* p = l.listing.xref.procedureList; p != nullptr; p = p->next)
            listed.push_back(std::string(p->key.View()) + "/" + std::string(p->name.View()) + "@" +
                             std::to_string(p->lineNumber));
        EXPECT_EQ(listed, (std::vector<std::string>{"A/a@60", "ALPHA/alpha@20",
                                                    "ALPHABETAGAMMADELTAEPSILON/AlphaBetaGammaDeltaEpsilon@70",
                                                    "BETA/BETA@50",
                                                    "BETA_1/Beta_1@40", "ZETA/Zeta@10"}));
    });
}

// A procedure's key is its name with a-z made A-Z and every other byte kept: each byte value at
// each place of an eight-character group, names ending inside a group and at 255 characters.
TEST_F(XrefTest, ProcedureKeysRaiseOnlyTheLettersAToZ) {
    Run([](Lister& l) {
        std::vector<std::string> names;
        for (int c = 1; c < 256; ++c)
            for (int place = 0; place < 8; ++place) {
                // A number first keeps every name's key apart.
                std::string name = std::to_string(names.size()) + "_";
                name += std::string(static_cast<size_t>(place), 'm') + static_cast<char>(c) + "z";
                names.push_back(name);
            }
        std::string longest;
        for (int i = 0; i < 255; ++i) longest += static_cast<char>(i % 255 + 1);
        names.push_back(longest);
        for (const std::string& name : names) AddProcedure(l.listing.xref, base::ShortString(name), 1);
        ASSERT_EQ(l.listing.xref.procedureOrder.size(), names.size());
        for (size_t i = 0; i < names.size(); ++i) {
            std::string key = names[i];
            for (char& c : key) c = base::AsciiUpper(c);
            ASSERT_EQ(l.listing.xref.procedureOrder[i]->key.View(), key) << names[i];
        }
    });
}

// Many procedures, the key hash growing under them: each declared again in another case after
// the growth is still known, and keeps the line of its first declaration.
TEST_F(XrefTest, ProcedureKeysKnownAcrossGrowth) {
    Run([](Lister& l) {
        const int count = 300;
        for (int i = 0; i < count; ++i) AddProcedure(l.listing.xref, base::ShortString(NthIdentifier(i)), i + 1);
        for (int i = count; i-- > 0;) {
            std::string lower = NthIdentifier(i);
            for (char& c : lower) c = static_cast<char>(c - 'A' + 'a');
            AddProcedure(l.listing.xref, base::ShortString(lower), 1000 + i);
        }
        OrderProcedureList(l.listing.xref);
        std::vector<std::string> listed, expected;
        for (const ProcedureEntry* p = l.listing.xref.procedureList; p != nullptr; p = p->next)
            listed.push_back(std::string(p->name.View()) + "@" + std::to_string(p->lineNumber));
        for (int i = 0; i < count; ++i) expected.push_back(NthIdentifier(i) + "@" + std::to_string(i + 1));
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(listed, expected);
    });
}

} // namespace
