// The control bytes of code page 437 text that the services act on, named once.
#pragma once

#include <cstdint>

namespace textio::control {

inline constexpr std::uint8_t Nul = 0;
inline constexpr std::uint8_t CtrlC = 3;
inline constexpr std::uint8_t Bell = 7;
inline constexpr std::uint8_t Backspace = 8;
inline constexpr std::uint8_t Tab = 9;
inline constexpr std::uint8_t LineFeed = 10;
inline constexpr std::uint8_t Home = 11;  // cursor to the top-left corner of the text window
inline constexpr std::uint8_t FormFeed = 12;
inline constexpr std::uint8_t CarriageReturn = 13;
inline constexpr std::uint8_t EndOfText = 26;  // Ctrl+Z: ends the text of an input file
inline constexpr std::uint8_t Escape = 27;
inline constexpr std::uint8_t CursorRight = 28;
inline constexpr std::uint8_t CursorLeft = 29;
inline constexpr std::uint8_t CursorUp = 30;
inline constexpr std::uint8_t CursorDown = 31;
inline constexpr std::uint8_t Blank = 32;
inline constexpr std::uint8_t Delete = 127;

}  // namespace textio::control
