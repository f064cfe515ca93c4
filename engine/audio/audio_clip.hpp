#pragma once
// A clip of PCM samples: loaded from a file or made by code. Copies share the samples.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace hc {

class AudioClip {
  public:
    enum class Format { Int16, Float32 };

    // An empty clip: no samples, length 0. Playing it does nothing.
    AudioClip() = default;

    // Interleaved samples; channels 1..8, sample rate 8000..192000 Hz, the sample count a whole number of
    // frames. Anything else throws std::invalid_argument (a programming error, not bad data).
    static AudioClip fromSamples(std::string name, std::vector<std::int16_t> interleaved, int channels,
                                 int sampleRate);
    static AudioClip fromSamples(std::string name, std::vector<float> interleaved, int channels,
                                 int sampleRate);

    // A clip as long as `frames` whose samples are never made: what a run without sound output
    // needs of a long track (its length), without the memory. Bad layouts throw as above.
    static AudioClip silence(std::string name, std::size_t frames, int channels, int sampleRate);

    // WAV (any layout SDL reads) or Ogg Vorbis, chosen by the file's contents. On failure returns nothing
    // and sets `error` to a line naming the file and the problem.
    static std::optional<AudioClip> load(const std::filesystem::path& path, std::string& error);

    bool empty() const { return frameCount() == 0; }
    // Made by silence(): a length and no stored samples.
    bool silent() const { return data_ && data_->frames > 0 && data_->s16.empty() && data_->f32.empty(); }
    const std::string& name() const;
    int channels() const { return data_ ? data_->channels : 0; }
    int sampleRate() const { return data_ ? data_->sampleRate : 0; }
    Format format() const { return data_ ? data_->format : Format::Int16; }
    std::size_t frameCount() const;
    // Seconds.
    double length() const;

    // The stored samples of the clip's own format (the other one is empty).
    std::span<const std::int16_t> int16Samples() const;
    std::span<const float> floatSamples() const;
    // The samples as int16 whatever the stored format (floats are clamped to -1..1; a silent
    // clip gives zeros).
    std::vector<std::int16_t> toInt16() const;

    // Identifies the shared sample data; equal for copies of one clip, 0 for an empty clip.
    std::uint64_t id() const { return data_ ? data_->id : 0; }

  private:
    struct Data {
        std::string name;
        int channels = 0;
        int sampleRate = 0;
        Format format = Format::Int16;
        std::vector<std::int16_t> s16;
        std::vector<float> f32;
        std::size_t frames = 0;
        std::uint64_t id = 0;
    };
    std::shared_ptr<const Data> data_;
};

// Writes the clip as 16-bit PCM WAV. Writes to a temporary file and renames it, so a reader never sees a
// half-written file. Returns false and sets `error` on failure.
bool writeWav(const AudioClip& clip, const std::filesystem::path& path, std::string& error);

}  // namespace hc
