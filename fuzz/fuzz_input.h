// The fuzz input as a stream of bytes that reads as zeros once it has run out, so that every
// choice a target takes from it has a harmless default ("pass", "no action").
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace kinexa::fuzz {

class Input {
 public:
  Input(const std::uint8_t* data, std::size_t size) : data_(data), end_(size) {}

  bool empty() const { return next_ >= end_; }
  // The next byte from the front.
  std::uint8_t byte() { return next_ < end_ ? data_[next_++] : 0; }
  // The next byte from the back: a second stream, so that one kind of choice (the line's)
  // does not shift the other (the operator's) when the fuzzer changes it.
  std::uint8_t backByte() { return next_ < end_ ? data_[--end_] : 0; }
  // A length byte, then up to `maxLength` bytes, from the front.
  std::string text(std::size_t maxLength) {
    std::size_t length = byte() % (maxLength + 1);
    std::string result;
    while (length-- > 0 && !empty()) result += static_cast<char>(byte());
    return result;
  }

 private:
  const std::uint8_t* data_;
  std::size_t end_;
  std::size_t next_ = 0;
};

}  // namespace kinexa::fuzz
