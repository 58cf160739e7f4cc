#include "tool/midi_file.h"

#include <algorithm>
#include <array>
#include <map>
#include <utility>

#include "tool/tool_error.h"

namespace {

// One tick is one millisecond: 500 ticks to a quarter note at 120 beats a minute.
constexpr std::uint16_t kTicksPerQuarter = 500;
constexpr std::uint32_t kTempoUsPerQuarter = 500000;
constexpr std::uint8_t kSquareLeadProgram = 80;  // General MIDI "Lead 1 (square)"
constexpr std::uint8_t kVelocity = 100;
constexpr std::uint8_t kReleaseVelocity = 64;
constexpr int kPercussionChannel = 9;  // channel 10 as musicians count

// --- Writing ----------------------------------------------------------------

void PutBigEndian(std::vector<std::uint8_t>& out, std::uint32_t value, int bytes) {
  for (int shift = 8 * (bytes - 1); shift >= 0; shift -= 8) {
    out.push_back(static_cast<std::uint8_t>(value >> shift));
  }
}

void PutVariableLength(std::vector<std::uint8_t>& out, std::uint32_t value) {
  std::array<std::uint8_t, 5> groups{};
  std::size_t count = 0;
  do {
    groups[count++] = static_cast<std::uint8_t>(value & 0x7F);
    value >>= 7;
  } while (value != 0);
  while (--count > 0) out.push_back(groups[count] | 0x80);
  out.push_back(groups[0]);
}

struct TrackEvent {
  std::uint32_t tick;
  bool press;  // at one tick releases go first, so a repeated note starts afresh
  std::vector<std::uint8_t> message;
};

// --- Reading ----------------------------------------------------------------

// Reads one span of the file; messages give offsets from the file's start.
class ByteReader {
 public:
  ByteReader(std::span<const std::uint8_t> bytes, std::size_t fileOffset)
      : bytes_(bytes), fileOffset_(fileOffset) {}

  bool AtEnd() const { return pos_ >= bytes_.size(); }
  std::size_t Remaining() const { return bytes_.size() - pos_; }
  std::size_t FileOffset() const { return fileOffset_ + pos_; }

  [[noreturn]] void Fail(const std::string& what) const {
    throw ToolError("byte " + std::to_string(FileOffset()) + ": " + what);
  }

  std::uint8_t Peek(const std::string& inside) const {
    if (AtEnd()) Fail("the data ends inside " + inside);
    return bytes_[pos_];
  }

  std::uint8_t Byte(const std::string& inside) {
    const std::uint8_t byte = Peek(inside);
    ++pos_;
    return byte;
  }

  std::uint32_t BigEndian(int count, const std::string& inside) {
    std::uint32_t value = 0;
    for (int i = 0; i < count; ++i) value = value << 8 | Byte(inside);
    return value;
  }

  std::uint32_t VariableLength(const std::string& inside) {
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i) {
      const std::uint8_t byte = Byte(inside);
      value = value << 7 | (byte & 0x7F);
      if ((byte & 0x80) == 0) return value;
    }
    Fail("a number in " + inside + " runs over 4 bytes");
  }

  std::span<const std::uint8_t> Take(std::size_t count, const std::string& inside) {
    if (count > Remaining()) {
      Fail(inside + " claims " + std::to_string(count) + " bytes, but only " + std::to_string(Remaining()) +
           " remain");
    }
    const auto taken = bytes_.subspan(pos_, count);
    pos_ += count;
    return taken;
  }

 private:
  std::span<const std::uint8_t> bytes_;
  std::size_t fileOffset_;
  std::size_t pos_ = 0;
};

struct TickNote {
  std::uint64_t startTick;
  std::uint64_t endTick;
  int note;
};

struct Contents {
  std::vector<TickNote> notes;
  std::map<std::uint64_t, std::uint32_t> tempos;  // tick -> microseconds a quarter note
  std::uint64_t endTick = 0;
};

std::size_t DataBytesOf(std::uint8_t status) {
  const int kind = status & 0xF0;
  return kind == 0xC0 || kind == 0xD0 ? 1 : 2;
}

void ReadTrack(ByteReader track, const std::string& name, Contents& contents) {
  const std::string event = "an event of " + name;
  std::uint64_t tick = 0;
  std::uint8_t runningStatus = 0;
  std::map<std::pair<int, int>, std::uint64_t> soundingSince;  // (channel, note) -> tick
  const auto release = [&](int channel, int note) {
    const auto found = soundingSince.find({channel, note});
    if (found == soundingSince.end()) return;
    if (tick > found->second) contents.notes.push_back({found->second, tick, note});
    soundingSince.erase(found);
  };
  while (!track.AtEnd()) {
    tick += track.VariableLength(event);
    std::uint8_t status = track.Peek(event);
    if (status >= 0x80) {
      track.Byte(event);
    } else if (runningStatus == 0) {
      track.Fail("a data byte of " + name + " stands where a status byte belongs");
    } else {
      status = runningStatus;
    }
    if (status == 0xFF) {
      runningStatus = 0;
      const std::uint8_t type = track.Byte(event);
      const std::uint32_t length = track.VariableLength(event);
      if (type == 0x51) {
        if (length != 3) track.Fail("a tempo event holds " + std::to_string(length) + " bytes, not 3");
        const std::uint32_t usPerQuarter = track.BigEndian(3, event);
        if (usPerQuarter == 0) track.Fail("a tempo of 0 microseconds a quarter note");
        contents.tempos[tick] = usPerQuarter;
      } else {
        track.Take(length, "a meta event of " + name);
      }
      if (type == 0x2F) break;  // the end of the track; what follows is ignored
    } else if (status == 0xF0 || status == 0xF7) {
      runningStatus = 0;
      track.Take(track.VariableLength(event), "a system exclusive event of " + name);
    } else if (status > 0xF0) {
      track.Fail("status byte " + std::to_string(status) + " has no place in a MIDI file");
    } else {
      runningStatus = status;
      std::array<std::uint8_t, 2> data{};
      for (std::size_t i = 0; i < DataBytesOf(status); ++i) {
        data[i] = track.Byte(event);
        if (data[i] >= 0x80)
          track.Fail("a data byte of " + name + " is " + std::to_string(data[i]) + ", above 127");
      }
      const int channel = status & 0x0F;
      const int kind = status & 0xF0;
      if (channel == kPercussionChannel) continue;
      if (kind == 0x90 && data[1] > 0) {
        release(channel, data[0]);  // a note struck again while sounding starts afresh
        soundingSince[{channel, data[0]}] = tick;
      } else if (kind == 0x80 || kind == 0x90) {
        release(channel, data[0]);
      }
    }
  }
  // Notes still held when the track ends last to its end.
  for (const auto& [key, since] : soundingSince) {
    if (tick > since) contents.notes.push_back({since, tick, key.second});
  }
  contents.endTick = std::max(contents.endTick, tick);
}

// Milliseconds at any tick, on the tempo map (or the SMPTE rate) of the file.
class TimeMap {
 public:
  TimeMap(std::uint16_t division, const std::map<std::uint64_t, std::uint32_t>& tempos) {
    if (division & 0x8000) {
      const int framesPerSecond = -static_cast<std::int8_t>(division >> 8);
      const int ticksPerFrame = division & 0xFF;
      const double frameRate = framesPerSecond == 29 ? 29.97 : framesPerSecond;
      smpteMsPerTick_ = 1000.0 / (frameRate * ticksPerFrame);
      return;
    }
    ticksPerQuarter_ = division;
    std::uint64_t tick = 0;
    double ms = 0;
    std::uint32_t usPerQuarter = kTempoUsPerQuarter;
    for (const auto& [at, tempo] : tempos) {
      ms += MsOver(at - tick, usPerQuarter);
      tick = at;
      usPerQuarter = tempo;
      segments_.push_back({tick, ms, usPerQuarter});
    }
  }

  double MsAt(std::uint64_t tick) const {
    if (smpteMsPerTick_ > 0) return static_cast<double>(tick) * smpteMsPerTick_;
    Segment from{0, 0, kTempoUsPerQuarter};
    const auto after = std::upper_bound(segments_.begin(), segments_.end(), tick,
                                        [](std::uint64_t t, const Segment& s) { return t < s.tick; });
    if (after != segments_.begin()) from = *(after - 1);
    return from.ms + MsOver(tick - from.tick, from.usPerQuarter);
  }

 private:
  struct Segment {
    std::uint64_t tick;
    double ms;
    std::uint32_t usPerQuarter;
  };

  double MsOver(std::uint64_t ticks, std::uint32_t usPerQuarter) const {
    return static_cast<double>(ticks) * usPerQuarter / (1000.0 * ticksPerQuarter_);
  }

  std::uint16_t ticksPerQuarter_ = 1;
  double smpteMsPerTick_ = 0;
  std::vector<Segment> segments_;
};

}  // namespace

std::vector<std::uint8_t> EncodeMidiFile(const std::vector<MidiNote>& notes, double endMs,
                                         const std::string& trackName) {
  const auto ticks = [](double ms) { return static_cast<std::uint32_t>(ms + 0.5); };
  std::vector<TrackEvent> events;
  std::vector<std::uint8_t> name(trackName.begin(), trackName.end());
  std::vector<std::uint8_t> nameEvent = {0xFF, 0x03};
  PutVariableLength(nameEvent, static_cast<std::uint32_t>(name.size()));
  nameEvent.insert(nameEvent.end(), name.begin(), name.end());
  events.push_back({0, false, nameEvent});
  events.push_back({0, false, {0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20}});
  events.push_back({0, false, {0xC0, kSquareLeadProgram}});
  for (const MidiNote& note : notes) {
    const auto number = static_cast<std::uint8_t>(note.note);
    events.push_back({ticks(note.startMs), true, {0x90, number, kVelocity}});
    events.push_back({ticks(note.endMs), false, {0x80, number, kReleaseVelocity}});
  }
  std::stable_sort(events.begin(), events.end(), [](const TrackEvent& a, const TrackEvent& b) {
    return a.tick != b.tick ? a.tick < b.tick : a.press < b.press;
  });
  events.push_back({std::max(ticks(endMs), events.back().tick), false, {0xFF, 0x2F, 0x00}});

  std::vector<std::uint8_t> track;
  std::uint32_t tick = 0;
  for (const TrackEvent& event : events) {
    PutVariableLength(track, event.tick - tick);
    tick = event.tick;
    track.insert(track.end(), event.message.begin(), event.message.end());
  }
  std::vector<std::uint8_t> file = {'M', 'T', 'h', 'd'};
  PutBigEndian(file, 6, 4);
  PutBigEndian(file, 0, 2);  // format 0
  PutBigEndian(file, 1, 2);  // one track
  PutBigEndian(file, kTicksPerQuarter, 2);
  file.insert(file.end(), {'M', 'T', 'r', 'k'});
  PutBigEndian(file, static_cast<std::uint32_t>(track.size()), 4);
  file.insert(file.end(), track.begin(), track.end());
  return file;
}

MidiTune ParseMidiFile(std::span<const std::uint8_t> bytes) {
  ByteReader file(bytes, 0);
  const std::string header = "the header";
  const auto tag = file.Take(std::min<std::size_t>(4, file.Remaining()), header);
  if (!std::equal(tag.begin(), tag.end(), "MThd") || tag.size() < 4) {
    throw ToolError("not a Standard MIDI File: it does not begin with MThd");
  }
  const std::uint32_t headerLength = file.BigEndian(4, header);
  if (headerLength < 6) file.Fail("the header is " + std::to_string(headerLength) + " bytes long, not 6");
  ByteReader fields(file.Take(headerLength, header), 8);
  const std::uint16_t format = static_cast<std::uint16_t>(fields.BigEndian(2, header));
  const std::uint16_t trackCount = static_cast<std::uint16_t>(fields.BigEndian(2, header));
  const std::uint16_t division = static_cast<std::uint16_t>(fields.BigEndian(2, header));
  if (format == 2) throw ToolError("format 2 (a set of independent patterns) cannot be imported");
  if (format > 2) throw ToolError("unknown MIDI file format " + std::to_string(format));
  if (division == 0 || ((division & 0x8000) && (division & 0xFF) == 0)) {
    throw ToolError("the header's time division is 0");
  }
  if (division & 0x8000) {
    const int framesPerSecond = -static_cast<std::int8_t>(division >> 8);
    if (framesPerSecond != 24 && framesPerSecond != 25 && framesPerSecond != 29 && framesPerSecond != 30) {
      throw ToolError("the header's SMPTE rate of " + std::to_string(framesPerSecond) +
                      " frames a second is none of 24, 25, 29 and 30");
    }
  }

  Contents contents;
  int tracksRead = 0;
  while (tracksRead < trackCount) {
    if (file.AtEnd()) {
      throw ToolError("the header promises " + std::to_string(trackCount) + " tracks, but the file holds " +
                      std::to_string(tracksRead));
    }
    const std::string chunk = "a chunk header";
    const auto chunkTag = file.Take(4, chunk);
    const std::uint32_t length = file.BigEndian(4, chunk);
    const std::size_t dataOffset = file.FileOffset();
    const std::string name = "track " + std::to_string(tracksRead + 1);
    const auto data =
        file.Take(length, std::equal(chunkTag.begin(), chunkTag.end(), "MTrk") ? name : "a chunk");
    if (!std::equal(chunkTag.begin(), chunkTag.end(), "MTrk")) continue;  // chunks of other kinds are skipped
    ReadTrack(ByteReader(data, dataOffset), name, contents);
    ++tracksRead;
  }

  const TimeMap time(division, contents.tempos);
  MidiTune tune;
  std::stable_sort(contents.notes.begin(), contents.notes.end(),
                   [](const TickNote& a, const TickNote& b) { return a.startTick < b.startTick; });
  for (const TickNote& note : contents.notes) {
    tune.notes.push_back({time.MsAt(note.startTick), time.MsAt(note.endTick), note.note});
  }
  tune.endMs = time.MsAt(contents.endTick);
  return tune;
}
