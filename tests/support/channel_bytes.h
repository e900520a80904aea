// Bytes through the sources and sinks of channels, for tests of what a channel reads or writes.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "textio/channels.h"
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

// The error number with which opening `name` on `channel` fails, 0 when the open succeeds.
int openError(textio::ChannelTable& table, const std::string& name, int channel,
              textio::ChannelMode mode);

}  // namespace support
