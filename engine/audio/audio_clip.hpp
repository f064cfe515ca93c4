#pragma once
// A clip of PCM samples: loaded from a file or made by code. Copies share the samples.
#include <cstdint>
#include <cstdio>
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

    // A clip whose samples stay in a 16-bit PCM WAV file and are read while it plays (long music: a
    // few kilobytes in memory instead of tens of megabytes). Only the header is read here; a file that
    // is not such a WAV returns nothing and sets `error`. The file must stay in place while the clip
    // is used; a file cut short later plays silence where its samples are missing.
    static std::optional<AudioClip> stream(const std::filesystem::path& path, std::string name,
                                           std::string& error);

    bool empty() const { return frameCount() == 0; }
    // Made by silence(): a length and no stored samples.
    bool silent() const {
        return data_ && data_->frames > 0 && data_->s16.empty() && data_->f32.empty() && data_->file.empty();
    }
    // Made by stream(): the samples are in file() from byte fileOffset() on, 16-bit little-endian.
    bool streamed() const { return data_ && !data_->file.empty(); }
    const std::filesystem::path& file() const;
    std::uint64_t fileOffset() const { return data_ ? data_->offset : 0; }
    const std::string& name() const;
    int channels() const { return data_ ? data_->channels : 0; }
    int sampleRate() const { return data_ ? data_->sampleRate : 0; }
    Format format() const { return data_ ? data_->format : Format::Int16; }
    std::size_t frameCount() const;
    // Seconds.
    double length() const;

    // The stored samples of the clip's own format (the other one is empty; both are for a streamed clip).
    std::span<const std::int16_t> int16Samples() const;
    std::span<const float> floatSamples() const;
    // The samples as int16 whatever the stored format (floats are clamped to -1..1; a silent
    // clip gives zeros; a streamed one is read from its file, zeros where it falls short).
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
        std::filesystem::path file;  // streamed from here
        std::uint64_t offset = 0;    // of the first sample in `file`
    };
    std::shared_ptr<const Data> data_;
};

// Reads a streamed clip's samples from its file, a block at a time, as 16-bit interleaved frames.
class ClipStreamReader {
  public:
    explicit ClipStreamReader(const AudioClip& clip);
    ~ClipStreamReader();
    ClipStreamReader(const ClipStreamReader&) = delete;
    ClipStreamReader& operator=(const ClipStreamReader&) = delete;

    bool ok() const { return file_ != nullptr; }
    // Frame index the next read starts at; seeking past the end leaves nothing to read.
    bool seek(std::size_t frame);
    std::size_t position() const { return frame_; }
    // Up to `frames` frames into `out` (frames x channels samples); fewer at the clip's end or where
    // the file falls short.
    std::size_t read(std::int16_t* out, std::size_t frames);

  private:
    AudioClip clip_;
    std::FILE* file_ = nullptr;
    std::size_t frame_ = 0;
};

// Writes the clip as 16-bit PCM WAV. Writes to a temporary file and renames it, so a reader never sees a
// half-written file. Returns false and sets `error` on failure.
bool writeWav(const AudioClip& clip, const std::filesystem::path& path, std::string& error);

}  // namespace hc
