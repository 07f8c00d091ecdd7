// The input of a fuzz target read as a stream of choices, from the front. Once the bytes run
// out every read gives 0, so that any input, however short, decodes to some sequence of calls.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

class byte_source {
public:
    byte_source(const uint8_t* data, size_t size) : data_(data), size_(size) {}

    bool empty() const { return used_ >= size_; }

    uint8_t byte()
    {
        return used_ < size_ ? data_[used_++] : 0;
    }

    // Little-endian; missing bytes count as 0.
    uint32_t u16() { return uint32_t{byte()} | uint32_t{byte()} << 8; }
    uint32_t u32() { return u16() | u16() << 16; }
    uint64_t u64() { return uint64_t{u32()} | uint64_t{u32()} << 32; }

    float f32()
    {
        const uint32_t bits = u32();
        float value;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }
    double f64()
    {
        const uint64_t bits = u64();
        double value;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }

    // Up to `length` bytes, fewer when the input ends first.
    std::string bytes(size_t length)
    {
        const size_t left = used_ < size_ ? size_ - used_ : 0;
        if (length > left) length = left;
        std::string text(reinterpret_cast<const char*>(data_ + used_), length);
        used_ += length;
        return text;
    }

private:
    const uint8_t* data_;
    size_t size_;
    size_t used_ = 0;
};
