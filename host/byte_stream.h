// A sink of bytes: the standard output of the output stream mode and of the fatal report.
#pragma once

#include <string_view>

namespace host {

class ByteStream {
 public:
  virtual ~ByteStream() = default;
  virtual void write(std::string_view bytes) = 0;
  virtual void flush() = 0;
};

}  // namespace host
