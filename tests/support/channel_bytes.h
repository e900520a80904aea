// Bytes through the sources and sinks of channels, for tests of what a channel reads or writes.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "textio/input_source.h"
#include "textio/output_sink.h"

namespace support {

// Every byte the source gives until its end.
std::string readAll(textio::InputSource& source);

// The bytes one writeChar call at a time, as a program printing character by character does.
void writeAll(textio::OutputSink& sink, std::string_view bytes);

// `size` bytes of the letters a to z over and over: a run whose every slice shows where it came
// from.
std::string pattern(std::size_t size);

}  // namespace support
