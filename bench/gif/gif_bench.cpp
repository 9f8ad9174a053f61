// Decode throughput of this GIF decoder and of giflib's on the same files,
// in one run, with the ratio giflib time / our time per file (above 1.0: we
// are faster), from the fastest of the repetitions.
//
//   gif_bench [benchmark options] [FILE.gif...]
//   gif_bench --benchmark_repetitions=10 --benchmark_enable_random_interleaving=true
//
// Without files it uses the large pictures of the test corpus (made by
// tests/gif/make_corpus.sh, which the tests run). Each iteration decodes the
// whole file from memory: ours through the hooks as the program calls it
// (a function-pointer byte source and row sink) and with the inline source;
// giflib through DGifOpen with a memory reader and DGifGetLine per row.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "giflib_walk.h"
#include "image/gif_stream.h"

namespace {

namespace gif = vanto::gif;
using Bytes = std::vector<std::uint8_t>;

struct Picture {
  std::string name;
  Bytes data;
  std::uint64_t pixels = 0;
};

gif::GifDecoder& Decoder() {
  static gif::GifDecoder decoder;
  return decoder;
}

std::uint64_t DecodeHooks(const Bytes& data) {
  gif::GifDecoder& decoder = Decoder();
  std::uint64_t rows = 0;
  auto sink = [&rows] { ++rows; };
  decoder.rowSink = gif::GifRowSink::Bind(sink);
  gif::WalkGifMemory(decoder, data.data(), data.size());
  return rows;
}

std::uint64_t DecodeInline(const Bytes& data) {
  gif::GifDecoder& decoder = Decoder();
  std::uint64_t rows = 0;
  gif::GifWalkEvents events;
  gif::WalkGifMemoryInline(decoder, data.data(), data.size(), [&rows] { ++rows; }, events);
  return rows;
}

std::uint64_t DecodeGiflib(const Bytes& data) {
  std::uint64_t rows = 0;
  giftest::WalkWithGiflib(data, [](const GifFileType*) {}, [](const GifFileType*, bool) {},
                          [&rows](const GifPixelType*, int) { ++rows; });
  return rows;
}

std::uint64_t CountPixels(const Bytes& data) {
  gif::GifDecoder& decoder = Decoder();
  std::uint64_t pixels = 0;
  auto sink = [&] { pixels += decoder.imageWidth; };
  decoder.rowSink = gif::GifRowSink::Bind(sink);
  gif::WalkGifMemory(decoder, data.data(), data.size());
  return pixels;
}

// Keeps each run's time, then prints the ratio table after the usual output.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    // The fastest repetition: on a shared machine the others only measure
    // what else was running.
    for (const Run& run : runs) {
      if (run.run_type != Run::RT_Iteration) continue;
      const std::string name = run.run_name.function_name;
      const double t = run.GetAdjustedCPUTime();
      const auto it = times_.find(name);
      if (it == times_.end() || t < it->second) times_[name] = t;
    }
  }
  void PrintRatios(const std::vector<Picture>& pictures) const {
    std::printf("\n%-44s %12s %12s %12s %9s %9s\n", "file", "giflib ms", "hooks ms", "inline ms", "ratio", "inline");
    for (const Picture& p : pictures) {
      const auto find = [&](const std::string& who) {
        const auto it = times_.find(who + "/" + p.name);
        return it == times_.end() ? 0.0 : it->second;
      };
      const double g = find("giflib"), h = find("hooks"), i = find("inline");
      if (g == 0 || h == 0 || i == 0) continue;
      std::printf("%-44s %12.3f %12.3f %12.3f %9.2f %9.2f\n", p.name.c_str(), g, h, i, g / h, g / i);
    }
    std::printf("ratio = giflib time / this decoder's time (hooks: as the program calls it), processor time of the fastest runs\n");
  }

 private:
  std::map<std::string, double> times_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  std::vector<std::string> files(argv + 1, argv + argc);
  if (files.empty()) {
    for (const char* name : {"photo-1600x1200.gif", "photo-800x600.gif", "photo-800x600-interlaced.gif", "rose-640x480.gif",
                             "plasma-1024x768-pamtogif.gif", "plasma-1024x768-noclear.gif", "logo-640x480.gif",
                             "bw-61x23.gif"}) {
      files.push_back(std::string(GIF_BENCH_CORPUS) + "/" + name);
    }
  }
  std::vector<Picture> pictures;
  for (const std::string& file : files) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
      std::fprintf(stderr, "gif_bench: cannot open %s (make the corpus with tests/gif/make_corpus.sh %s)\n",
                   file.c_str(), GIF_BENCH_CORPUS);
      return 1;
    }
    Picture p;
    p.name = std::filesystem::path(file).filename().string();
    p.data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    p.pixels = CountPixels(p.data);
    if (DecodeHooks(p.data) != DecodeGiflib(p.data)) {
      std::fprintf(stderr, "gif_bench: %s: the decoders deliver different row counts\n", file.c_str());
      return 1;
    }
    pictures.push_back(std::move(p));
  }
  for (const Picture& p : pictures) {
    const auto add = [&](const char* who, std::uint64_t (*decode)(const Bytes&)) {
      benchmark::RegisterBenchmark((std::string(who) + "/" + p.name).c_str(), [&p, decode](benchmark::State& state) {
        for (auto _ : state) benchmark::DoNotOptimize(decode(p.data));
        state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * p.pixels));
        state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * p.data.size()));
      })->Unit(benchmark::kMillisecond);
    };
    add("giflib", DecodeGiflib);
    add("hooks", DecodeHooks);
    add("inline", DecodeInline);
  }
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatios(pictures);
  benchmark::Shutdown();
  return 0;
}
