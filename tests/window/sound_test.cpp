// The speaker without a sound device: silent, one line of our own, none of
// the sound libraries' noise.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "host/frontend/sdl_audio.h"

namespace {

namespace fs = std::filesystem;

// What is written on standard error (the descriptor, as a library in
// another language writes it) while it lives.
class StderrCapture {
 public:
  StderrCapture() : file_(std::tmpfile()) {
    std::fflush(stderr);
    saved_ = dup(STDERR_FILENO);
    dup2(fileno(file_), STDERR_FILENO);
  }
  ~StderrCapture() {
    Stop();
    std::fclose(file_);
  }
  std::string Stop() {
    if (saved_ >= 0) {
      std::fflush(stderr);
      dup2(saved_, STDERR_FILENO);
      close(saved_);
      saved_ = -1;
    }
    std::string text;
    std::rewind(file_);
    for (int c; (c = std::fgetc(file_)) != EOF;) text += static_cast<char>(c);
    return text;
  }

 private:
  std::FILE* file_;
  int saved_ = -1;
};

TEST(WindowSound, WithoutADeviceTheFirstToneSaysSoOnceAndTheLibrariesSayNothing) {
  // The ALSA library with a configuration that has no device in it, as on
  // a machine without a sound card; it would complain on standard error.
  const fs::path config = fs::temp_directory_path() / ("vanto-no-sound-" + std::to_string(getpid()) + ".conf");
  std::ofstream(config).flush();
  setenv("ALSA_CONFIG_PATH", config.c_str(), 1);
  setenv("SDL_AUDIODRIVER", "alsa", 1);

  std::vector<std::string> told;
  StderrCapture capture;
  {
    host::SdlAudio audio([&](const std::string& why) { told.push_back(why); });
    audio.Tone(440);
    audio.Tone(0);
    audio.Tone(880);
    EXPECT_FALSE(audio.has_device());
    // Closed and tried again (the window closed and opened): still once.
    audio.Close();
    audio.Tone(440);
  }
  const std::string printed = capture.Stop();
  unsetenv("ALSA_CONFIG_PATH");
  unsetenv("SDL_AUDIODRIVER");
  fs::remove(config);

  EXPECT_EQ(printed, "");
  ASSERT_EQ(told.size(), 1u);
  EXPECT_EQ(told[0].rfind("no sound: ", 0), 0u) << told[0];
  EXPECT_GT(told[0].size(), std::string("no sound: ").size()) << "a reason";
}

}  // namespace
