// Bytes per second through the terminal emulator: plain text, colour-heavy
// ANSI, cursor addressing, and text that keeps the scrollback busy.
#include <benchmark/benchmark.h>

#include <string>

#include "term_rig.h"

namespace {

std::string PlainText() {
  std::string s;
  for (int i = 0; i < 200; ++i) {
    s += "The quick brown fox jumps over the lazy dog; line " + std::to_string(i);
    s += "\r\n";
  }
  return s;
}

// For i = 9 the sequence is ESC[1;33;41m; with 7 foregrounds against 8 backgrounds, a pair comes
// back only after 56 items.
std::string ColourText() {
  std::string s;
  static const char* const kColours[] = {"31", "32", "33", "34", "35", "36", "37"};
  for (int i = 0; i < 400; ++i) {
    s += "\x1b[1;" + std::string(kColours[i % 7]) + ";4" + std::to_string(i % 8) + "m";
    s += "menu item " + std::to_string(i);
    s += "\x1b[0m ";
    if (i % 5 == 4) s += "\r\n";
  }
  return s;
}

std::string CursorAddressing() {
  std::string s;
  for (int i = 0; i < 400; ++i) {
    // Columns step by 7 and wrap at 70, so they run from 1 to 64: i = 10 goes to row 11, column 1.
    s += "\x1b[" + std::to_string(1 + i % 24) + ";" + std::to_string(1 + (i * 7) % 70) + "H";
    s += "cell" + std::to_string(i);
    // The last clear falls on i = 399, so the text ends with the cursor home and can be fed again
    // from the same position.
    if (i % 50 == 49) s += "\x1b[H\x1b[2J";
  }
  return s;
}

std::string ScrollingLines() {
  std::string s;
  for (int i = 0; i < 500; ++i) s += "scrolling line number " + std::to_string(i) + "\r\n";
  return s;
}

// The rig is built once, outside the timed loop, so its state carries over from one pass to the
// next.
void Run(benchmark::State& state, const std::string& bytes, int scrollbackLines) {
  term_rig::TermRig rig(scrollbackLines);
  for (auto _ : state) {
    rig.Feed(bytes);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}

void BM_PlainText(benchmark::State& state) { Run(state, PlainText(), 24); }
void BM_ColourHeavyAnsi(benchmark::State& state) { Run(state, ColourText(), 24); }
void BM_CursorAddressing(benchmark::State& state) { Run(state, CursorAddressing(), 24); }
// Each pass feeds 500 lines, more than the 400 asked for here.
void BM_ScrollingIntoALargeScrollback(benchmark::State& state) { Run(state, ScrollingLines(), 400); }

BENCHMARK(BM_PlainText);
BENCHMARK(BM_ColourHeavyAnsi);
BENCHMARK(BM_CursorAddressing);
BENCHMARK(BM_ScrollingIntoALargeScrollback);

}  // namespace

// Stays outside the unnamed namespace because it defines main.
BENCHMARK_MAIN();
