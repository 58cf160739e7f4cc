// noterama-tool wav: a playback rendered into a WAV file, faster than it plays.
#include <sndfile.h>

#include <cmath>
#include <memory>
#include <vector>

#include "platform/tone_generator.h"
#include "tool/atomic_file.h"
#include "tool/commands.h"
#include "tool/playback_pc.h"
#include "tool/recording_file.h"
#include "tool/tool_error.h"

namespace {

constexpr int kSampleRateHz = 48000;
constexpr std::size_t kBlockFrames = 4800;
// After the playback's last step the tone's off edge and the speaker's
// filters still ring for a moment; cutting them off would click.
constexpr double kFadeOutMs = 5;

struct SoundFileCloser {
  void operator()(SNDFILE* file) const { sf_close(file); }
};

std::size_t FrameAt(double ms) { return static_cast<std::size_t>(std::llround(ms * kSampleRateHz / 1000.0)); }

}  // namespace

void RenderWav(const std::filesystem::path& recording, const std::filesystem::path& wav, int speedSlot,
               bool forward) {
  LoadRecording(recording);
  const SpeakerStream stream = CapturePlayback(speedSlot, forward);

  AtomicFile target(wav);
  SF_INFO format{};
  format.samplerate = kSampleRateHz;
  format.channels = 1;
  format.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  std::unique_ptr<SNDFILE, SoundFileCloser> file(
      sf_open_fd(target.Descriptor(), SFM_WRITE, &format, SF_FALSE));
  if (!file) throw ToolError("cannot write " + wav.string() + ": " + sf_strerror(nullptr));
  sf_command(file.get(), SFC_SET_CLIPPING, nullptr, SF_TRUE);
  const std::string title = recording.filename().string();
  sf_set_string(file.get(), SF_STR_TITLE, title.c_str());
  sf_set_string(file.get(), SF_STR_SOFTWARE, "noterama-tool");

  ToneGenerator generator(kSampleRateHz);
  const std::size_t totalFrames = FrameAt(stream.endMs + kFadeOutMs);
  std::vector<float> block(kBlockFrames);
  std::vector<ToneChange> changes;
  std::size_t next = 0;
  for (std::size_t start = 0; start < totalFrames; start += kBlockFrames) {
    const std::size_t frames = std::min(kBlockFrames, totalFrames - start);
    changes.clear();
    while (next < stream.changes.size() && FrameAt(stream.changes[next].timeMs) < start + frames) {
      changes.push_back({FrameAt(stream.changes[next].timeMs) - start, stream.changes[next].hz});
      ++next;
    }
    generator.Render(std::span<float>(block.data(), frames), changes);
    if (sf_writef_float(file.get(), block.data(), static_cast<sf_count_t>(frames)) !=
        static_cast<sf_count_t>(frames)) {
      throw ToolError("cannot write " + wav.string() + ": " + sf_strerror(file.get()));
    }
  }
  if (sf_close(file.release()) != 0)
    throw ToolError("cannot write " + wav.string() + ": " + sf_strerror(nullptr));
  target.Commit();
}
