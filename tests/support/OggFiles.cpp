/*
 * Supplies Ogg Vorbis test data: shippedSound reads a sound from the game's data folder, and
 * encodeSilence has the external oggenc encode zero samples with the given rate, channels, tags
 * and stream serial.
 */
#include "support/OggFiles.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "support/Process.h"
#include "support/TempDir.h"

std::string shippedSound(const std::string& name) {
  std::ifstream in(std::string(TVN_DATA_DIR) + "/sounds/" + name + ".ogg", std::ios::binary);
  // A missing file yields an empty string.
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string encodeSilence(int rate, int channels, double seconds, const std::vector<std::string>& tags, int serial) {
  TempDir dir;
  const size_t frames = static_cast<size_t>(seconds * rate);
  // Raw input is 16-bit samples, two bytes per channel per frame: 0.5 s at 22050 Hz in stereo is
  // 11025 frames, or 44100 zero bytes.
  dir.write("silence.raw", std::string(frames * static_cast<size_t>(channels) * 2, '\0'));
  std::vector<std::string> args = {"oggenc", "-Q", "-r", "-B", "16", "-R", std::to_string(rate), "-C",
                                   std::to_string(channels), "-s", std::to_string(serial)};
  for (const std::string& tag : tags) args.insert(args.end(), {"-c", tag});
  args.insert(args.end(), {"-o", dir.file("silence.ogg"), dir.file("silence.raw")});
  const int code = finishProcess(startProcess("/usr/bin/env", args));
  EXPECT_EQ(code, 0) << "oggenc (vorbis-tools) made no file";
  // A failed encode marks the test failed and returns an empty string; the output is read while
  // dir is still in scope.
  return code == 0 ? dir.read("silence.ogg") : std::string();
}
