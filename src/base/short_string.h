// A counted string of at most 255 bytes, the text type of both programs.
//
// A ShortString has a length byte, room for 255 bytes and a maximum (255 unless a smaller
// one is named where it is declared). Positions are 1-based. Every operation cuts its result
// at the maximum of the string that receives it instead of growing; nothing allocates.
// Bytes are code page 437 characters and are never converted.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace base {

class ShortString {
public:
    static constexpr uint8_t kLimit = 255;

    constexpr ShortString() = default;
    constexpr explicit ShortString(uint8_t maximum) : max_(maximum) {}
    // A text literal or other bytes, cut at the maximum.
    ShortString(std::string_view text, uint8_t maximum = kLimit) : max_(maximum) { Assign(text); }
    ShortString(const char* text, uint8_t maximum = kLimit) : ShortString(std::string_view(text), maximum) {}

    // A copy keeps the source's maximum; an assignment keeps the target's and cuts.
    ShortString(const ShortString& other) = default;
    ShortString& operator=(const ShortString& other) {
        if (this != &other) Assign(other.View());
        return *this;
    }
    ShortString& operator=(std::string_view text) {
        Assign(text);
        return *this;
    }
    ShortString& operator=(const char* text) { return *this = std::string_view(text); }

    uint8_t Length() const { return len_; }
    uint8_t Maximum() const { return max_; }
    bool Empty() const { return len_ == 0; }

    // 1-based access; position 0 or past the length is the caller's fault.
    uint8_t operator[](int position) const { return static_cast<uint8_t>(data_[position - 1]); }
    char& At(int position) { return data_[position - 1]; }
    void Set(int position, uint8_t value) { data_[position - 1] = static_cast<char>(value); }
    uint8_t First() const { return len_ ? static_cast<uint8_t>(data_[0]) : 0; }
    uint8_t Last() const { return len_ ? static_cast<uint8_t>(data_[len_ - 1]) : 0; }

    const char* Data() const { return data_; }
    char* MutableData() { return data_; }
    std::string_view View() const { return {data_, len_}; }
    std::string Std() const { return std::string(data_, len_); }

    // Sets the length directly (cut at the maximum); bytes past the old length are as they were.
    void SetLength(int length) { len_ = static_cast<uint8_t>(std::clamp(length, 0, static_cast<int>(max_))); }
    void Clear() { len_ = 0; }

    void Assign(std::string_view text) {
        len_ = static_cast<uint8_t>(std::min<size_t>(text.size(), max_));
        std::memmove(data_, text.data(), len_);
    }
    ShortString& Append(std::string_view text) {
        size_t n = std::min<size_t>(text.size(), static_cast<size_t>(max_ - len_));
        std::memmove(data_ + len_, text.data(), n);
        len_ = static_cast<uint8_t>(len_ + n);
        return *this;
    }
    ShortString& Append(const ShortString& text) { return Append(text.View()); }
    ShortString& Append(const char* text) { return Append(std::string_view(text)); }
    ShortString& Append(char c) {
        if (len_ < max_) data_[len_++] = c;
        return *this;
    }
    ShortString& operator+=(std::string_view text) { return Append(text); }
    ShortString& operator+=(const ShortString& text) { return Append(text.View()); }
    ShortString& operator+=(const char* text) { return Append(text); }
    ShortString& operator+=(char c) { return Append(c); }

    bool operator==(const ShortString& other) const { return View() == other.View(); }
    bool operator==(std::string_view other) const { return View() == other; }
    bool operator==(const char* other) const { return View() == std::string_view(other); }

private:
    uint8_t len_ = 0;
    uint8_t max_ = kLimit;
    char data_[kLimit];
};

// Concatenation: the result holds at most 255 characters.
inline ShortString operator+(const ShortString& a, std::string_view b) {
    ShortString r(a.View());
    r.Append(b);
    return r;
}
inline ShortString operator+(const ShortString& a, const ShortString& b) { return a + b.View(); }
inline ShortString operator+(const ShortString& a, const char* b) { return a + std::string_view(b); }
inline ShortString operator+(const char* a, const ShortString& b) {
    ShortString r(a);
    r.Append(b);
    return r;
}
inline ShortString operator+(const ShortString& a, char b) {
    ShortString r(a.View());
    r.Append(b);
    return r;
}

// Position of the first occurrence of needle in text, 1-based; 0 when absent or needle empty.
inline int Pos(std::string_view needle, const ShortString& text) {
    if (needle.empty()) return 0;
    size_t at = text.View().find(needle);
    return at == std::string_view::npos ? 0 : static_cast<int>(at) + 1;
}
inline int Pos(const ShortString& needle, const ShortString& text) { return Pos(needle.View(), text); }
inline int Pos(const char* needle, const ShortString& text) { return Pos(std::string_view(needle), text); }
inline int Pos(char needle, const ShortString& text) {
    const void* at = std::memchr(text.Data(), needle, text.Length());
    return at ? static_cast<int>(static_cast<const char*>(at) - text.Data()) + 1 : 0;
}
inline bool Contains(const ShortString& text, std::string_view needle) { return Pos(needle, text) > 0; }
inline bool Contains(const ShortString& text, char needle) { return Pos(needle, text) > 0; }

// Up to count characters from position index (1-based). An index past the end gives "".
inline ShortString Copy(const ShortString& text, int index, int count) {
    ShortString r;
    if (index < 1) index = 1;
    if (index > text.Length() || count <= 0) return r;
    int n = std::min(count, text.Length() - index + 1);
    r.Assign(std::string_view(text.Data() + index - 1, static_cast<size_t>(n)));
    return r;
}

// Removes up to count characters from position index; nothing when index is outside the text.
inline void Delete(ShortString& text, int index, int count) {
    if (index < 1 || index > text.Length() || count <= 0) return;
    int n = std::min(count, text.Length() - index + 1);
    char* at = text.MutableData() + index - 1;
    std::memmove(at, at + n, static_cast<size_t>(text.Length() - index + 1 - n));
    text.SetLength(text.Length() - n);
}

// Inserts source before position index (past the end: appended); what passes the maximum is cut.
inline void Insert(std::string_view source, ShortString& text, int index) {
    if (source.empty()) return;
    source = source.substr(0, ShortString::kLimit); // more could never fit, nor fit the buffer
    if (index < 1) index = 1;
    if (index > text.Length()) {
        text.Append(source);
        return;
    }
    char buffer[ShortString::kLimit * 2];
    size_t head = static_cast<size_t>(index - 1);
    std::memcpy(buffer, text.Data(), head);
    std::memcpy(buffer + head, source.data(), source.size());
    std::memcpy(buffer + head + source.size(), text.Data() + head, text.Length() - head);
    text.Assign(std::string_view(buffer, text.Length() + source.size()));
}
inline void Insert(const ShortString& source, ShortString& text, int index) { Insert(source.View(), text, index); }
inline void Insert(const char* source, ShortString& text, int index) { Insert(std::string_view(source), text, index); }

// A text of count copies of c (at most 255).
inline ShortString Repeated(char c, int count) {
    ShortString r;
    for (int i = 0; i < count && i < ShortString::kLimit; ++i) r.Append(c);
    return r;
}

} // namespace base
