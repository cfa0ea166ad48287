// The identifier table of the cross-reference: 2521 slots of open addressing, each entry with
// its occurrences from the newest line back, and the procedure list in key order. Entries,
// occurrences and procedure entries come from pooled blocks: nothing is allocated per
// occurrence, and nothing is freed before the run ends.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "common/text/short_string.h"

struct Lister;

constexpr int IdentifierSlots = 2521;

struct Occurrence {
    int32_t lineNumber;
    Occurrence* next; // older
};

struct IdentifierEntry {
    ShortString key{20};
    ShortString name{20};
    Occurrence* occurrences = nullptr; // newest first
};

struct ProcedureEntry {
    ShortString name{20};
    ShortString key{20};
    int32_t lineNumber = 0;
    ProcedureEntry* next = nullptr;
};

// Fixed-size blocks of T; Make hands out the next free one.
template <typename T, size_t BlockSize = 4096>
class Pool {
public:
    T* Make() {
        if (used_ == BlockSize || blocks_.empty()) {
            blocks_.push_back(std::make_unique<T[]>(BlockSize));
            used_ = 0;
        }
        return &blocks_.back()[used_++];
    }
    size_t Blocks() const { return blocks_.size(); }

private:
    std::vector<std::unique_ptr<T[]>> blocks_;
    size_t used_ = 0;
};

struct CrossReferenceStore {
    IdentifierEntry* slots[IdentifierSlots] = {};
    int32_t identifierCount = 0;
    int32_t occurrenceCount = 0;
    int32_t longestName = 0;
    int32_t procedureCount = 0;
    ProcedureEntry* procedureList = nullptr;
    Pool<IdentifierEntry, 256> entryPool;
    Pool<Occurrence> occurrencePool;
    Pool<ProcedureEntry, 64> procedurePool;
};

void CrossReferenceLine(Lister& lister, const ShortString& wordLine, const ShortString& currentLine,
                        int32_t lineNumber);
void AddOccurrence(Lister& lister, const ShortString& key, const ShortString& name, int32_t lineNumber);
void AddProcedure(Lister& lister, const ShortString& name);
// The next key word of wordLine after scanPosition (empty when none); sets wordStart.
ShortString NextKeyWord(Lister& lister, const ShortString& wordLine, const ShortString& currentLine,
                        int& scanPosition, int& wordStart);
[[noreturn]] void IdentifierTableFull(Lister& lister);
