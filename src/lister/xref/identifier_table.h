// The identifier table of the cross-reference: 2521 slots of open addressing, each entry with
// its occurrences from the newest line back, and the procedure list in key order. Once the
// slots are all taken the table grows: further entries are appended after them (the report
// sorts every entry by key, so where an entry stands is never seen). Entries, occurrence
// blocks and procedure entries come from pooled blocks: nothing is allocated per occurrence,
// and nothing is freed before the run ends. A pool that cannot get another block throws
// std::bad_alloc, which ListerMain turns into the end of a run that cannot go on.
//
// How the scanner feeds it: RecordOccurrence takes one identifier of a line as it is met;
// CrossReferenceLine records every word of a word line (the printed line with everything
// but identifiers blanked, upper case) at once, and AddOccurrence a single word. The
// scanner hands each procedure heading's name to AddProcedure.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "base/short_string.h"
#include "platform/pc.h"
#include "platform/zeroed_pages.h"

namespace lister {

constexpr int IdentifierSlots = 2521;
constexpr int NameLength = 63; // the first 63 characters of a name count, as for the compiler
constexpr int HeadLength = 20; // the characters compared a word at a time

// A name of at most 63 characters kept in place (the characters past its length are 0). The
// length byte and the first 20 characters compare as three overlapping words (bytes 0-7, 8-15
// and 13-20); a longer name compares its tail after them.
struct IdentifierName {
    uint8_t length = 0;
    char text[NameLength] = {};

    std::string_view View() const { return {text, length}; }
    void Assign(std::string_view from) {
        length = static_cast<uint8_t>(from.size() < NameLength ? from.size() : NameLength);
        std::memcpy(text, from.data(), length);
        std::memset(text + length, 0, NameLength - length);
    }
    bool operator==(const IdentifierName& other) const { return View() == other.View(); }
};
static_assert(sizeof(IdentifierName) == 1 + NameLength);

// The occurrences of one identifier: a chain of blocks of 15 line numbers, the oldest block
// first, the numbers inside a block in the order they came. Every block but the newest is
// full; how much of the newest is used the entry's place in the index of known keys says
// (KnownKey::nextLine). An occurrence so takes a little over 4 bytes, nothing is written but
// its line number and the next place, and the report reads the chain in order a cache line at
// a time. Blocks are named by their 28-bit index in the pool (0 = none).
//
// A long chain's blocks are taken a run at a time, one after another in memory and linked in
// that order (the blocks past the newest are reserved for it): the report so finds the next
// few blocks of a name without waiting for each link. Each block knows its place in the chain
// (counted up to 15), which sets how many blocks the next run takes.
constexpr int LinesPerBlock = 15;
constexpr uint32_t BlockIndexBits = 28;
constexpr uint32_t BlockIndexMask = (1u << BlockIndexBits) - 1;
constexpr uint32_t LastCountedPlace = 15;
// A block is one cache line: the pool's blocks are aligned to 64 bytes, so a block is read and
// written a line at a time and its link shares the line with its line numbers.
struct alignas(64) OccurrenceBlock {
    uint32_t link; // the newer block's index (0 = none), above it the block's place
    int32_t lineNumbers[LinesPerBlock];

    uint32_t Next() const { return link & BlockIndexMask; }
    uint32_t Place() const { return link >> BlockIndexBits; }
};
// The blocks a run takes that starts at this place of a chain: one at a time for the first
// four, then two, then four, so that what is reserved past the newest block stays a small
// part of a long chain and nothing of a short one.
constexpr uint32_t RunAt(uint32_t place) { return place < 4 ? 1 : place < 8 ? 2 : 4; }
static_assert(sizeof(OccurrenceBlock) == 64 && offsetof(OccurrenceBlock, lineNumbers) == 4);

struct IdentifierEntry {
    IdentifierName key;       // upper case
    IdentifierName name;      // as written at the first occurrence
    uint32_t occurrences = 0; // the oldest block
    uint32_t knownPlace = 0;  // its place in CrossReferenceStore::knownKeys
};

// A procedure, function, constructor or destructor: its name is the qualified name as
// written (TList.Add), up to 255 characters.
struct ProcedureEntry {
    base::ShortString name; // as written at the declaration
    base::ShortString key;  // the name with a-z made A-Z
    int32_t lineNumber = 0;
    ProcedureEntry* next = nullptr;
};

// A place of the procedures' key hash: the key's hash and the procedure's number in the
// order declared (1 on; 0 = free).
struct ProcedurePlace {
    uint32_t hash = 0;
    uint32_t order = 0;
};

// Told of the bytes of every block a pool takes, so a run's heap limit holds (it throws
// std::bad_alloc when the heap is used up); nullptr: nothing to tell.
using HeapCharge = void (*)(size_t bytes);

// Fixed-size blocks of T; Make hands out the next free one.
template <typename T, size_t BlockSize = 4096>
class Pool {
public:
    T* Make(HeapCharge charge) {
        if (used_ == BlockSize || blocks_.empty()) {
            if (charge != nullptr) charge(sizeof(T) * BlockSize);
            blocks_.push_back(std::make_unique<T[]>(BlockSize));
            used_ = 0;
        }
        return &blocks_.back()[used_++];
    }

private:
    std::vector<std::unique_ptr<T[]>> blocks_;
    size_t used_ = 0;
};

// The occurrence blocks of a run, 4096 to a pool block, addressed by index; index 0 is
// never handed out.
class OccurrencePool {
public:
    // At most 2^28 blocks, so that a block's index fits its field and a line number's place
    // in them (16 fields a block) is a 32-bit number.
    static constexpr uint32_t IndexBits = BlockIndexBits;
    static constexpr uint32_t BlockShift = 12;
    static constexpr uint32_t BlockMask = (1u << BlockShift) - 1;

    // A run of count (at most 16) new blocks one after another in one pool block, from this
    // place of a chain on, each linked to the next and the last to none: the first one's index.
    uint32_t Make(uint32_t count, uint32_t place, HeapCharge charge) {
        if (next_ == 0 || (next_ & BlockMask) == 0 || (next_ & BlockMask) + count > BlockMask + 1) NewBlock(charge);
        const uint32_t first = next_;
        for (uint32_t i = 0; i < count; ++i) {
            const uint32_t link = i + 1 < count ? first + i + 1 : 0;
            (*this)[first + i].link = link | std::min(place + i, LastCountedPlace) << BlockIndexBits;
        }
        next_ += count;
        return first;
    }
    OccurrenceBlock& operator[](uint32_t index) { return blocks_[index >> BlockShift][index & BlockMask]; }
    // Stores a line number at a place counted in int32 fields (block * 16 + 1 + its place in
    // the block): the place's low bits are its offset in the pool block, so it takes no more
    // than the one store.
    void PutLine(uint32_t place, int32_t lineNumber) {
        constexpr uint32_t FieldShift = BlockShift + 4;
        char* const start = reinterpret_cast<char*>(blocks_[place >> FieldShift].get());
        const size_t offset = size_t{place & ((1u << FieldShift) - 1)} * sizeof(int32_t);
        std::memcpy(start + offset, &lineNumber, sizeof lineNumber);
    }
    const OccurrenceBlock& operator[](uint32_t index) const { return blocks_[index >> BlockShift][index & BlockMask]; }

private:
    void NewBlock(HeapCharge charge);
    std::vector<std::unique_ptr<OccurrenceBlock[]>> blocks_;
    uint32_t next_ = 0;
};

// A second index of the entries by a well-mixed hash of the key. The slots follow the start
// and step rules, under which keys of one length and first letter share their probe chain;
// the index finds a known key without walking that chain, so only a new key probes. It starts
// with 4096 places and doubles before it is three quarters full.
constexpr int KnownKeyBits = 12;

// A place of that index, two to a cache line: all an occurrence of a known key reads and
// writes but its line number. The key's head is held here (its name's three words), so a short
// key is compared without reading its entry; where the entry's next line number goes is held
// here too. That place counts int32 fields of the occurrence pool: block * 16 + 1 + the line
// numbers the newest block holds (1..15), so it is a multiple of 16 when that block is full.
struct alignas(32) KnownKey {
    uint64_t words[3] = {}; // words[0] is 0 in a free place: every key has a length
    uint32_t entry = 0;     // the entry's index in CrossReferenceStore::entries
    uint32_t nextLine = 0;
};
static_assert(sizeof(KnownKey) == 32);
// A free place is all zero bytes, so the index lies on zero-filled pages and is never cleared.
static_assert(std::bit_cast<std::array<uint8_t, 32>>(KnownKey{}) == std::array<uint8_t, 32>{});
using KnownKeyIndex = std::vector<KnownKey, platform::ZeroedPagesAllocator<KnownKey>>;

struct CrossReferenceStore {
    // The run's heap: every pool block is charged to the machine the listing runs on.
    HeapCharge chargeHeap = platform::TakeHeap;
    // The 2521 slots, then the entries that came after they were all taken.
    std::vector<IdentifierEntry*> slots = std::vector<IdentifierEntry*>(IdentifierSlots);
    // The entries in the order they came.
    std::vector<IdentifierEntry*> entries;
    KnownKeyIndex knownKeys = KnownKeyIndex(size_t{1} << KnownKeyBits);
    // Read at every occurrence: the index's places, its size less 1, and the shift that takes
    // a hash to a place.
    KnownKey* knownPlaces = knownKeys.data();
    size_t knownMask = knownKeys.size() - 1;
    int knownShift = 64 - KnownKeyBits;
    int32_t identifierCount = 0;
    int32_t occurrenceCount = 0;
    int32_t longestName = 0;
    int32_t procedureCount = 0;
    // The number of the last line that holds an occurrence or a declaration.
    int32_t largestLineNumber = 0;
    // Set by the report: line numbers per row, the columns of one, the entries printed so far.
    int32_t perRow = 1;
    int32_t numberWidth = 5;
    int32_t doneCount = 0;
    // The procedure list in ascending key order, each key once. While the listing runs the
    // entries are kept in the order they were declared (procedureOrder) with a hash of their
    // keys for the repeat test; OrderProcedureList links them by key before the report.
    ProcedureEntry* procedureList = nullptr;
    std::vector<ProcedureEntry*> procedureOrder;
    std::vector<ProcedurePlace> procedureKeys; // open addressing, size a power of 2 (or 0)
    Pool<IdentifierEntry, 256> entryPool;
    OccurrencePool occurrencePool;
    Pool<ProcedureEntry, 64> procedurePool;
};

// How an occurrence finds its key's place in the index of known keys.
namespace internal {

// A key's length byte and first 20 characters as the three words a place holds, built in
// registers from the key's characters: 20 bytes must be readable at key (only the first
// length are used). A key of more than 20 characters adds a hash of the rest (its tail).
static_assert(std::endian::native == std::endian::little);
struct KeyWords {
    uint64_t w[3];
};
// The masks that keep the first length characters of the three words, by length up to 20:
// a table, so a key's words take no branches on its length.
constexpr uint64_t LowestMask(int keep) {
    return keep >= 8 ? ~uint64_t{0} : keep <= 0 ? 0 : (uint64_t{1} << (8 * keep)) - 1;
}
struct HeadMasks {
    uint64_t m[3];
};
inline constexpr std::array<HeadMasks, HeadLength + 1> HeadMaskTable = [] {
    std::array<HeadMasks, HeadLength + 1> table{};
    for (int n = 0; n <= HeadLength; ++n) table[n] = {{LowestMask(n), LowestMask(n - 8), LowestMask(n - 12)}};
    return table;
}();

[[gnu::always_inline]] inline KeyWords MakeKeyWords(const char* key, int length) {
    uint64_t c0, c1, c2; // characters 0-7, 8-15 and 12-19
    std::memcpy(&c0, key, 8);
    std::memcpy(&c1, key + 8, 8);
    std::memcpy(&c2, key + 12, 8);
    const HeadMasks& keep = HeadMaskTable[static_cast<size_t>(length < HeadLength ? length : HeadLength)];
    c0 &= keep.m[0];
    c1 &= keep.m[1];
    c2 &= keep.m[2];
    return {{static_cast<uint64_t>(length) | (c0 << 8), (c0 >> 56) | (c1 << 8), c2}};
}

inline bool SameHead(const KnownKey& known, const KeyWords& key) {
    return ((known.words[0] ^ key.w[0]) | (known.words[1] ^ key.w[1]) | (known.words[2] ^ key.w[2])) == 0;
}

inline size_t KnownKeyStart(const KeyWords& key, uint64_t tail, int shift) {
    const uint64_t h = (key.w[0] * 0x9E3779B97F4A7C15ull) ^ (key.w[1] * 0xC2B2AE3D27D4EB4Full) ^
                       (key.w[2] * 0x165667B19E3779F9ull) ^ tail;
    return static_cast<size_t>((h ^ (h >> 29)) >> shift);
}

// The ways out of the usual occurrence: a key not at the first two places its probe looks at,
// or longer than its head, goes the whole way; a key whose newest block is full starts a new one.
void RecordOccurrenceProbing(CrossReferenceStore& store, const char* key, const char* name, int length,
                             int32_t lineNumber);
void AppendInNewBlock(CrossReferenceStore& store, KnownKey& known, int32_t lineNumber);

} // namespace internal

/// Records one occurrence of the key (1..63 characters, upper case; HeadLength bytes must be
/// readable from key on) with its name as written; the heap running out ends the run.
/// The usual occurrence, a known key of at most 20 characters found at one of the first two
/// places looked at, is recorded in line: a hash, a look at one place (rarely two) and a store.
inline void RecordOccurrence(CrossReferenceStore& store, const char* key, const char* name, int length,
                             int32_t lineNumber) {
    using namespace internal;
    ++store.occurrenceCount;
    if (length > HeadLength) [[unlikely]]
        return RecordOccurrenceProbing(store, key, name, length, lineNumber);
    const KeyWords probe = MakeKeyWords(key, length);
    const size_t at = KnownKeyStart(probe, 0, store.knownShift);
    KnownKey* known = &store.knownPlaces[at];
    if (!SameHead(*known, probe)) [[unlikely]] {
        // A key is never taken out, so one found at the next place is on its probe chain.
        known = &store.knownPlaces[(at + 1) & store.knownMask];
        if (!SameHead(*known, probe)) return RecordOccurrenceProbing(store, key, name, length, lineNumber);
    }
    const uint32_t next = known->nextLine;
    if ((next & 15) == 0) [[unlikely]]
        return AppendInNewBlock(store, *known, lineNumber);
    store.occurrencePool.PutLine(next, lineNumber);
    known->nextLine = next + 1;
}
/// Records each word of the word line as an occurrence; the heap running out ends the run.
void CrossReferenceLine(CrossReferenceStore& store, const base::ShortString& wordLine,
                        const base::ShortString& currentLine, int32_t lineNumber);
/// Records one occurrence in the store; the heap running out ends the run.
void AddOccurrence(CrossReferenceStore& store, const base::ShortString& key, const base::ShortString& name,
                   int32_t lineNumber);
/// Adds the procedure declared at lineNumber unless its key is known; the heap running out ends the run.
void AddProcedure(CrossReferenceStore& store, const base::ShortString& name, int32_t lineNumber);
/// Links the collected procedures into procedureList, ascending by key; never ends the run.
void OrderProcedureList(CrossReferenceStore& store);

/// The index of the entry's newest occurrence block and the line numbers it holds (1..15); pure.
inline std::pair<uint32_t, uint32_t> NewestBlock(const CrossReferenceStore& store, const IdentifierEntry& entry) {
    const uint32_t last = store.knownPlaces[entry.knownPlace].nextLine - 1; // the newest number's place
    return {last >> 4, last & 15};
}
/// The entry's line numbers, oldest first; pure.
std::vector<int32_t> OccurrenceLines(const CrossReferenceStore& store, const IdentifierEntry& entry);

/// The slot where the probe for a key starts; pure.
inline int StartSlot(std::string_view key) {
    return (static_cast<int>(key.size()) + 256 * static_cast<uint8_t>(key[0])) % IdentifierSlots;
}
/// The step the probe for a key goes on by; pure.
inline int ProbeStep(std::string_view key) { return static_cast<uint8_t>(key.back()); }

} // namespace lister
