// A mask line written in one run against the print statement of the same mask: the same bytes
// for every value, into a memory sink, and into a channel whose block fills in
// the middle of a line.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "tests/support/channel_bytes.h"
#include "tests/support/console_rig.h"
#include "tests/support/memory_file_system.h"
#include "tests/support/memory_sink.h"
#include "tests/support/recording_display.h"
#include "tests/support/scripted_keys.h"
#include "textio/channels.h"
#include "textio/error.h"
#include "textio/print.h"

namespace textio {
namespace {

// The line a print statement of `mask` writes: every value Adjacent, the last with LineEnd.
void printed(Printer& printer, OutputSink& sink, const char* mask,
             const std::vector<float>& values) {
  printer.select(sink);
  printer.setNumberMask(Text(mask));
  for (std::size_t i = 0; i < values.size(); ++i) {
    printer.printSingle(values[i],
                        i + 1 == values.size() ? ItemSeparator::LineEnd : ItemSeparator::Adjacent);
  }
}

TEST(MaskedLine, WritesWhatThePrintStatementWrites) {
  const char* const masks[] = {
      "Hole (####.#### ####.####);",
      "CHANGE DRIL ###.####;",
      "Change Dril ##.####;",
      "#.####",
      "P ## Q #.## R ###.####### S",
      "a literal of more than thirty-two bytes in front ####.#### and behind it, also long",
  };
  std::mt19937 random(7);
  std::uniform_int_distribution<std::uint32_t> bits;
  std::uniform_int_distribution<int> decimal(-2000000, 2000000);
  support::ConsoleRig rig;
  Printer printer(rig.console);
  for (const char* mask : masks) {
    const MaskedLine line{Text(mask)};
    ASSERT_TRUE(line.usable()) << mask;
    for (int round = 0; round < 20000; ++round) {
      std::vector<float> values;
      for (int i = 0; i < line.fieldCount(); ++i) {
        const int kind = round % 4;
        values.push_back(kind == 0   ? std::bit_cast<float>(bits(random))
                         : kind == 1 ? static_cast<float>(decimal(random)) / 1000.0f
                         : kind == 2 ? (static_cast<float>(decimal(random)) + 0.5f) / 10000.0f
                                     : static_cast<float>(decimal(random)) * 0.01f);
      }
      if (round == 0) values.assign(values.size(), INFINITY);
      if (round == 1) values.assign(values.size(), -0.0f);
      support::MemorySink general;
      printed(printer, general, mask, values);
      support::MemorySink lean;
      line.write(lean, values.data());
      ASSERT_EQ(lean.bytes(), general.bytes()) << mask << " round " << round;
    }
  }
}

TEST(MaskedLine, MasksThatTheScanFailsOnAreLeftToThePrintStatement) {
  for (const char* mask : {"no field", "#########################.#", ""}) {
    EXPECT_FALSE(MaskedLine(Text(mask)).usable()) << mask;
  }
}

// Into a channel, a line that does not fit the rest of the block goes as its bytes and a line
// end, so the blocks, the file and a full disk on the way are as with a print statement.
TEST(MaskedLine, IntoAChannelTheBlocksAreThoseOfThePrintStatement) {
  const char* mask = "Hole (####.#### ####.####);";
  const MaskedLine line{Text(mask)};
  for (std::size_t before :
       {FileBlockSize - 40, FileBlockSize - 29, FileBlockSize - 28, FileBlockSize - 10}) {
    for (bool diskFull : {false, true}) {
      auto run = [&](bool lean) {
        support::MemoryFileSystem files;
        support::ScriptedKeys keys;
        support::RecordingStream output;
        support::ConsoleRig rig;
        Printer printer(rig.console);
        ChannelTable table{files, rig.console, keys, output};
        if (diskFull) files.limitWrites(FileBlockSize - 20);
        table.openChannel(Text("board.scr"), 2, ChannelMode::Write);
        OutputSink& sink = table.selectOutputChannel(2);
        std::vector<std::string> seen;
        try {
          sink.writeBytes(support::pattern(before));
          for (int i = 0; i < 3; ++i) {
            const std::vector<float> values = {12.345f * static_cast<float>(i), -1.5f};
            if (lean) {
              line.write(sink, values.data());
            } else {
              printed(printer, sink, mask, values);
            }
          }
          table.closeChannels({2});
        } catch (const RuntimeError& error) {
          seen.push_back("failure " + std::to_string(error.code()));
        }
        seen.insert(seen.end(), files.log().begin(), files.log().end());
        seen.push_back(files.contents("C:\\PCB\\BOARD.SCR"));
        return seen;
      };
      EXPECT_EQ(run(true), run(false)) << before << (diskFull ? " on a full disk" : "");
    }
  }
}

}  // namespace
}  // namespace textio
