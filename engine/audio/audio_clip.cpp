/*
 * Turns WAV and Ogg Vorbis data, or samples made by code, into immutable shared clips, and writes
 * clips back out as 16-bit WAV. Loading reads the whole file into memory, picks a decoder from the
 * leading bytes and hands the samples to fromSamples; streaming only walks the chunk headers and
 * remembers where the samples lie, leaving ClipStreamReader to fetch them later. Bad files are
 * reported through an error string, while a bad layout passed by code throws, so the decoders
 * check ranges and trim partial frames before they build a clip.
 */
#include "engine/audio/audio_clip.hpp"

#include <SDL.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <system_error>

#include <unistd.h>

namespace hc {
namespace {

// Starts at 1 because id() returns 0 for an empty clip. It is atomic, so clips made on different
// threads still get different ids.
std::atomic<std::uint64_t> g_nextClipId{1};

// The channel test has to come first, since the last test divides by the channel count. Seven
// samples in two channels throw, because 7 % 2 is 1.
void checkLayout(std::size_t sampleCount, int channels, int sampleRate) {
    if (channels < 1 || channels > 8) throw std::invalid_argument("audio clip: channels must be 1..8");
    if (sampleRate < 8000 || sampleRate > 192000)
        throw std::invalid_argument("audio clip: sample rate must be 8000..192000 Hz");
    if (sampleCount % static_cast<std::size_t>(channels) != 0)
        throw std::invalid_argument("audio clip: sample count is not a whole number of frames");
}

// Clips larger than this are refused rather than read into memory.
constexpr std::uintmax_t kMaxFileBytes = 1024ull * 1024 * 1024;

// Takes the size first, so an oversized file is refused before any memory is allocated for it. An
// empty file succeeds with no bytes, and load() then rejects it because no signature matches.
bool readFile(const std::filesystem::path& path, std::vector<unsigned char>& bytes, std::string& error) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    if (ec) {
        error = "audio clip '" + path.string() + "': cannot read: " + ec.message();
        return false;
    }
    // The limit of 2^30 bytes also keeps the size within an int, which decodeWav needs when it
    // passes the length to SDL.
    if (size > kMaxFileBytes) {
        error = "audio clip '" + path.string() + "': file too large";
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "audio clip '" + path.string() + "': cannot open";
        return false;
    }
    bytes.resize(static_cast<std::size_t>(size));
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Catches a file that shrank after its size was taken, as well as a read error; otherwise the
    // tail of the buffer would be zeros passed off as file data.
    if (static_cast<std::uintmax_t>(in.gcount()) != size) {
        error = "audio clip '" + path.string() + "': short read";
        return false;
    }
    return true;
}

// Float data in native byte order stays float; SDL converts every other format to int16. Channel
// count and rate are kept as they are in both cases.
std::optional<AudioClip> decodeWav(const std::vector<unsigned char>& bytes, const std::string& label,
                                   std::string& error) {
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    if (!rw) {
        error = "audio clip '" + label + "': " + SDL_GetError();
        return std::nullopt;
    }
    SDL_AudioSpec spec{};
    Uint8* buf = nullptr;
    Uint32 len = 0;
    // The 1 makes SDL close rw whether or not loading succeeds, so no path here closes it.
    if (!SDL_LoadWAV_RW(rw, 1, &spec, &buf, &len)) {
        error = "audio clip '" + label + "': bad WAV data: " + SDL_GetError();
        return std::nullopt;
    }
    // SDL allocated this buffer, so SDL_FreeWAV must release it; from here on each return does so.
    std::unique_ptr<Uint8, void (*)(Uint8*)> owned(buf, SDL_FreeWAV);
    const int channels = spec.channels;
    const int rate = spec.freq;
    // Tests the same limits as checkLayout, but reports them as an error, because a file with an
    // odd layout is bad data and must not end in an exception.
    if (channels < 1 || channels > 8 || rate < 8000 || rate > 192000) {
        error = "audio clip '" + label + "': unsupported layout (" + std::to_string(channels) +
                " channels, " + std::to_string(rate) + " Hz)";
        return std::nullopt;
    }
    const std::string name = label;
    if (spec.format == AUDIO_F32SYS) {
        std::vector<float> f(len / sizeof(float));
        std::memcpy(f.data(), buf, f.size() * sizeof(float));
        // Drops a partial last frame, which fromSamples would throw on: 1001 stereo samples become
        // 1000.
        f.resize(f.size() - f.size() % static_cast<std::size_t>(channels));
        // NaN and infinity become silence. A NaN would pass through the std::clamp used in later
        // int16 conversion, and std::lrint has no defined result for it.
        for (float& x : f)
            if (!std::isfinite(x)) x = 0.0f;
        return AudioClip::fromSamples(name, std::move(f), channels, rate);
    }
    SDL_AudioCVT cvt;
    // The result is negative on failure, 0 when the data is already native int16, and positive
    // when SDL_ConvertAudio has to run.
    const int built = SDL_BuildAudioCVT(&cvt, spec.format, spec.channels, spec.freq, AUDIO_S16SYS,
                                        spec.channels, spec.freq);
    if (built < 0) {
        error = "audio clip '" + label + "': cannot convert samples: " + SDL_GetError();
        return std::nullopt;
    }
    // SDL converts in place and may need more room than the input on the way, so the buffer is len
    // times len_mult bytes.
    std::vector<Uint8> work(static_cast<std::size_t>(len) * static_cast<std::size_t>(cvt.len_mult));
    std::memcpy(work.data(), buf, len);
    cvt.buf = work.data();
    cvt.len = static_cast<int>(len);
    if (built > 0 && SDL_ConvertAudio(&cvt) < 0) {
        error = "audio clip '" + label + "': cannot convert samples: " + SDL_GetError();
        return std::nullopt;
    }
    // len_cvt is only set by a conversion. For example, 1000 bytes of 8-bit samples give a len_cvt
    // of 2000, or 1000 int16 samples; without a conversion the size is still len.
    const std::size_t outBytes = built > 0 ? static_cast<std::size_t>(cvt.len_cvt) : len;
    std::vector<std::int16_t> s(outBytes / sizeof(std::int16_t));
    std::memcpy(s.data(), work.data(), s.size() * sizeof(std::int16_t));
    s.resize(s.size() - s.size() % static_cast<std::size_t>(channels));
    return AudioClip::fromSamples(name, std::move(s), channels, rate);
}

// A read position over bytes owned by someone else, passed to vorbisfile as its data source. The
// callbacks keep pos within 0..size, and the bytes must outlive the decoder.
struct MemReader {
    const unsigned char* data;
    std::size_t size;
    std::size_t pos;
};

// Follows the fread contract: copies what is left, up to the request, and returns whole items.
// With 30 bytes left, a request for 100 one-byte items returns 30. The subtraction cannot wrap,
// because pos never exceeds size.
std::size_t memRead(void* ptr, std::size_t size, std::size_t n, void* src) {
    auto* r = static_cast<MemReader*>(src);
    if (size == 0) return 0;
    const std::size_t want = size * n;
    const std::size_t take = std::min(want, r->size - r->pos);
    std::memcpy(ptr, r->data + r->pos, take);
    r->pos += take;
    return take / size;
}

// SEEK_SET keeps the base at 0. A target outside the data returns -1 and leaves the position
// alone, while the exact end is allowed, since vorbisfile seeks there to find the length of the
// stream.
int memSeek(void* src, ogg_int64_t off, int whence) {
    auto* r = static_cast<MemReader*>(src);
    ogg_int64_t base = 0;
    if (whence == SEEK_CUR) base = static_cast<ogg_int64_t>(r->pos);
    if (whence == SEEK_END) base = static_cast<ogg_int64_t>(r->size);
    const ogg_int64_t to = base + off;
    if (to < 0 || to > static_cast<ogg_int64_t>(r->size)) return -1;
    r->pos = static_cast<std::size_t>(to);
    return 0;
}

long memTell(void* src) {
    return static_cast<long>(static_cast<MemReader*>(src)->pos);
}

// Decodes the whole stream to int16, appending one ov_read result after another. A hole or damage
// anywhere fails the load instead of giving a clip with a gap.
std::optional<AudioClip> decodeOgg(const std::vector<unsigned char>& bytes, const std::string& label,
                                   std::string& error) {
    MemReader reader{bytes.data(), bytes.size(), 0};
    // There is no close callback, because the bytes belong to the caller.
    ov_callbacks cb{memRead, memSeek, nullptr, memTell};
    OggVorbis_File vf;
    if (ov_open_callbacks(&reader, &vf, nullptr, 0, cb) != 0) {
        error = "audio clip '" + label + "': bad Ogg Vorbis data";
        return std::nullopt;
    }
    // The guard is made only after a successful open: vorbisfile cleans up after a failed one
    // itself, and ov_clear must not be called then.
    std::unique_ptr<OggVorbis_File, int (*)(OggVorbis_File*)> guard(&vf, ov_clear);
    const vorbis_info* info = ov_info(&vf, -1);
    if (!info || info->channels < 1 || info->channels > 8 || info->rate < 8000 || info->rate > 192000) {
        error = "audio clip '" + label + "': unsupported Ogg Vorbis layout";
        return std::nullopt;
    }
    const int channels = info->channels;
    const int rate = static_cast<int>(info->rate);
    std::vector<std::int16_t> samples;
    char buf[8192];
    int section = 0;
    for (;;) {
        // The arguments 0, 2 and 1 ask for little-endian, two-byte, signed samples. The result is
        // a byte count, 0 at the end and negative on an error.
        const long got = ov_read(&vf, buf, sizeof buf, 0, 2, 1, &section);
        if (got == 0) break;
        if (got < 0) {
            error = "audio clip '" + label + "': damaged Ogg Vorbis stream at sample " +
                    std::to_string(samples.size());
            return std::nullopt;
        }
        // An Ogg file can chain several streams, each with its own layout, and section tells which
        // one this block came from. A clip has a single channel count and rate, so a block that
        // differs cannot be appended.
        const vorbis_info* now = ov_info(&vf, section);
        if (!now || now->channels != channels || now->rate != rate) {
            error = "audio clip '" + label + "': Ogg stream changes its layout midway";
            return std::nullopt;
        }
        // Counts samples over all channels: 4096 bytes are 2048 samples, or 1024 stereo frames.
        const std::size_t n = static_cast<std::size_t>(got) / sizeof(std::int16_t);
        const std::size_t at = samples.size();
        samples.resize(at + n);
        std::memcpy(samples.data() + at, buf, n * sizeof(std::int16_t));
    }
    samples.resize(samples.size() - samples.size() % static_cast<std::size_t>(channels));
    return AudioClip::fromSamples(label, std::move(samples), channels, rate);
}

// Shifts put the low byte first whatever the byte order of the host, as WAV requires.
void put16(std::vector<unsigned char>& out, std::uint16_t v) {
    out.push_back(static_cast<unsigned char>(v & 0xff));
    out.push_back(static_cast<unsigned char>(v >> 8));
}
void put32(std::vector<unsigned char>& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<unsigned char>((v >> (8 * i)) & 0xff));
}

// Each byte is widened to 32 bits before it is shifted; as a plain int, a top byte of 0x80 or more
// would overflow at << 24. The bytes 44 AC 00 00 (hex) give 44100.
std::uint32_t le32(const unsigned char* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}
std::uint16_t le16(const unsigned char* p) {
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}

// offset is in bytes from the start of the file, while frames counts one sample per channel. The
// fields may be partly filled when readWavLayout fails, so use them only after it returns true.
struct WavLayout {
    int channels = 0;
    int rate = 0;
    std::uint64_t offset = 0;  // first sample
    std::uint64_t frames = 0;
};

// The layout of a 16-bit PCM WAV from its chunk headers, without reading its samples.
bool readWavLayout(const std::filesystem::path& path, WavLayout& out, std::string& error) {
    const std::string label = "audio clip '" + path.string() + "'";
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    if (ec) {
        error = label + ": cannot read: " + ec.message();
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    unsigned char head[12];
    if (!in.read(reinterpret_cast<char*>(head), 12) || std::memcmp(head, "RIFF", 4) != 0 ||
        std::memcmp(head + 8, "WAVE", 4) != 0) {
        error = label + ": not a WAV file";
        return false;
    }
    bool haveFormat = false;
    // The first chunk follows the 12 bytes of RIFF header.
    std::uint64_t at = 12;
    // The limit of 64 chunks bounds the walk through a damaged file, and at + 8 <= size means a
    // full chunk header must still fit.
    for (int chunks = 0; chunks < 64 && at + 8 <= size; ++chunks) {
        unsigned char c[8];
        // Seeks to each chunk from the start of the file, so bytes of the previous chunk that were
        // not read do not matter.
        in.seekg(static_cast<std::streamoff>(at));
        if (!in.read(reinterpret_cast<char*>(c), 8)) break;
        const std::uint32_t len = le32(c + 4);
        if (std::memcmp(c, "fmt ", 4) == 0) {
            unsigned char f[16];
            if (len < 16 || !in.read(reinterpret_cast<char*>(f), 16)) break;
            const std::uint16_t tag = le16(f);
            out.channels = le16(f + 2);
            out.rate = static_cast<int>(le32(f + 4));
            const std::uint16_t bits = le16(f + 14);
            // Plain PCM, or the extensible header (whose sub-format is checked by the bit depth).
            if ((tag != 1 && tag != 0xfffe) || bits != 16 || out.channels < 1 || out.channels > 8 ||
                out.rate < 8000 || out.rate > 192000) {
                error = label + ": only 16-bit PCM WAV files of 1..8 channels at 8000..192000 Hz stream";
                return false;
            }
            haveFormat = true;
        } else if (std::memcmp(c, "data", 4) == 0) {
            // Without the format the size of a frame is unknown, so a data chunk that comes first
            // counts as a damaged header.
            if (!haveFormat) break;
            out.offset = at + 8;
            // A writer that never came back to fill in the length leaves it too large: the file's end
            // is where the samples end.
            const std::uint64_t bytes = std::min<std::uint64_t>(len, size - out.offset);
            // Whole frames only. With samples at offset 44 in a file of 1046 bytes and an
            // oversized length field, 1002 bytes remain, which is 250 stereo frames with 2 bytes
            // dropped.
            out.frames = bytes / (2u * static_cast<unsigned>(out.channels));
            return true;
        }
        // Chunks are padded to an even length: a chunk of 5 bytes is followed by one pad byte, so
        // the next header is 8 + 5 + 1 = 14 bytes on.
        at += 8 + static_cast<std::uint64_t>(len) + (len & 1u);
    }
    error = label + (haveFormat ? ": no sample data" : ": damaged WAV header");
    return false;
}

}  // namespace

// The layout is checked before anything is built, so a throw leaves no clip behind and uses up no
// id. Copies of the returned clip share one const Data.
AudioClip AudioClip::fromSamples(std::string name, std::vector<std::int16_t> interleaved, int channels,
                                 int sampleRate) {
    checkLayout(interleaved.size(), channels, sampleRate);
    auto d = std::make_shared<Data>();
    d->name = std::move(name);
    d->channels = channels;
    d->sampleRate = sampleRate;
    d->format = Format::Int16;
    // Has to be computed before the next line moves the vector away.
    d->frames = interleaved.size() / static_cast<std::size_t>(channels);
    d->s16 = std::move(interleaved);
    d->id = g_nextClipId.fetch_add(1);
    AudioClip c;
    c.data_ = std::move(d);
    return c;
}

// Works as the int16 version does, but fills f32 and leaves s16 empty; readers tell the two apart
// by which vector holds samples.
AudioClip AudioClip::fromSamples(std::string name, std::vector<float> interleaved, int channels,
                                 int sampleRate) {
    checkLayout(interleaved.size(), channels, sampleRate);
    auto d = std::make_shared<Data>();
    d->name = std::move(name);
    d->channels = channels;
    d->sampleRate = sampleRate;
    d->format = Format::Float32;
    d->frames = interleaved.size() / static_cast<std::size_t>(channels);
    d->f32 = std::move(interleaved);
    d->id = g_nextClipId.fetch_add(1);
    AudioClip c;
    c.data_ = std::move(d);
    return c;
}

// Passes a sample count of 0, so only channels and rate are checked. Both sample vectors stay
// empty while frames is set, which is how silent() recognises such a clip.
AudioClip AudioClip::silence(std::string name, std::size_t frames, int channels, int sampleRate) {
    checkLayout(0, channels, sampleRate);
    auto d = std::make_shared<Data>();
    d->name = std::move(name);
    d->channels = channels;
    d->sampleRate = sampleRate;
    d->frames = frames;
    d->id = g_nextClipId.fetch_add(1);
    AudioClip c;
    c.data_ = std::move(d);
    return c;
}

// The file name extension plays no part. The size tests come before memcmp, so a very short file
// is rejected without reading past its end.
std::optional<AudioClip> AudioClip::load(const std::filesystem::path& path, std::string& error) {
    std::vector<unsigned char> bytes;
    if (!readFile(path, bytes, error)) return std::nullopt;
    const std::string label = path.string();
    if (bytes.size() >= 12 && std::memcmp(bytes.data(), "RIFF", 4) == 0 &&
        std::memcmp(bytes.data() + 8, "WAVE", 4) == 0)
        return decodeWav(bytes, label, error);
    if (bytes.size() >= 4 && std::memcmp(bytes.data(), "OggS", 4) == 0) return decodeOgg(bytes, label, error);
    error = "audio clip '" + label + "': not a WAV or Ogg Vorbis file";
    return std::nullopt;
}

std::optional<AudioClip> AudioClip::stream(const std::filesystem::path& path, std::string name,
                                           std::string& error) {
    WavLayout w;
    if (!readWavLayout(path, w, error)) return std::nullopt;
    if (w.frames == 0) {
        error = "audio clip '" + path.string() + "': no samples";
        return std::nullopt;
    }
    auto d = std::make_shared<Data>();
    d->name = std::move(name);
    d->channels = w.channels;
    d->sampleRate = w.rate;
    d->format = Format::Int16;
    d->frames = static_cast<std::size_t>(w.frames);
    // A non-empty path is what makes streamed() true, so toInt16 and writeWav go to the file
    // instead of the empty sample vectors.
    d->file = path;
    d->offset = w.offset;
    d->id = g_nextClipId.fetch_add(1);
    AudioClip c;
    c.data_ = std::move(d);
    return c;
}

// The static fallback lets an empty clip return a reference too. Otherwise the reference points
// into the shared data and lasts only while some copy of the clip does.
const std::filesystem::path& AudioClip::file() const {
    static const std::filesystem::path none;
    return data_ ? data_->file : none;
}

const std::string& AudioClip::name() const {
    static const std::string none;
    return data_ ? data_->name : none;
}

std::size_t AudioClip::frameCount() const {
    return data_ ? data_->frames : 0;
}

// The rate cannot be 0 here, because each way of making a clip enforces at least 8000 Hz. For
// example, 66150 frames at 44100 Hz last 1.5 seconds.
double AudioClip::length() const {
    return data_ ? static_cast<double>(frameCount()) / data_->sampleRate : 0.0;
}

std::span<const std::int16_t> AudioClip::int16Samples() const {
    return data_ ? std::span<const std::int16_t>(data_->s16) : std::span<const std::int16_t>();
}

std::span<const float> AudioClip::floatSamples() const {
    return data_ ? std::span<const float>(data_->f32) : std::span<const float>();
}

// Silent and streamed clips are handled first, because their sample vectors are empty and the code
// below would return nothing for them.
std::vector<std::int16_t> AudioClip::toInt16() const {
    if (!data_) return {};
    if (silent()) return std::vector<std::int16_t>(data_->frames * static_cast<std::size_t>(data_->channels));
    if (streamed()) {
        std::vector<std::int16_t> out(data_->frames * static_cast<std::size_t>(data_->channels));
        ClipStreamReader r(*this);
        if (r.ok()) r.read(out.data(), data_->frames);
        return out;
    }
    if (data_->format == Format::Int16) return data_->s16;
    std::vector<std::int16_t> out(data_->f32.size());
    for (std::size_t i = 0; i < out.size(); ++i) {
        const float x = std::clamp(data_->f32[i], -1.0f, 1.0f);
        // Scaling by 32767 maps -1..1 to -32767..32767, so full scale fits int16 on both sides.
        out[i] = static_cast<std::int16_t>(std::lrint(x * 32767.0f));
    }
    return out;
}

// Keeps its own copy of the clip, so the shared data outlives the caller's copy. For a clip that
// is not streamed no file is opened and ok() is false.
ClipStreamReader::ClipStreamReader(const AudioClip& clip) : clip_(clip) {
    if (clip_.streamed()) file_ = std::fopen(clip_.file().c_str(), "rb");
    if (file_ && !seek(0)) {
        std::fclose(file_);
        file_ = nullptr;
    }
}

ClipStreamReader::~ClipStreamReader() {
    if (file_) std::fclose(file_);
}

// Clamping keeps frame_ within the clip, which read() relies on. Frame 1000 of a stereo clip whose
// samples start at byte 44 is at 44 + 1000 * 2 * 2 = 4044.
bool ClipStreamReader::seek(std::size_t frame) {
    if (!file_) return false;
    frame_ = std::min(frame, clip_.frameCount());
    const auto bytes = clip_.fileOffset() +
                       static_cast<std::uint64_t>(frame_) * 2u * static_cast<unsigned>(clip_.channels());
    return fseeko(file_, static_cast<off_t>(bytes), SEEK_SET) == 0;
}

std::size_t ClipStreamReader::read(std::int16_t* out, std::size_t frames) {
    if (!file_) return 0;
    // Stops at the end of the sample data, so chunks that follow it in the file are not played as
    // sound.
    frames = std::min(frames, clip_.frameCount() - frame_);
    const auto ch = static_cast<std::size_t>(clip_.channels());
    // One item is a whole frame, so got counts frames and leaves out a partial one at the end of a
    // file cut short.
    const std::size_t got = std::fread(out, 2 * ch, frames, file_);
    // The file is little-endian, so a big-endian host swaps each sample: 0x3412 as read becomes
    // 0x1234.
    if constexpr (std::endian::native == std::endian::big) {
        for (std::size_t i = 0; i < got * ch; ++i) {
            const auto v = static_cast<std::uint16_t>(out[i]);
            out[i] = static_cast<std::int16_t>((v >> 8) | (v << 8));
        }
    }
    frame_ += got;
    return got;
}

bool writeWav(const AudioClip& clip, const std::filesystem::path& path, std::string& error) {
    if (clip.empty()) {
        error = "writing '" + path.string() + "': the clip is empty";
        return false;
    }
    const auto ch = static_cast<std::uint16_t>(clip.channels());
    const std::size_t samples = clip.frameCount() * ch;
    const auto dataBytes = static_cast<std::uint32_t>(samples * sizeof(std::int16_t));
    const auto rate = static_cast<std::uint32_t>(clip.sampleRate());
    std::vector<unsigned char> head;
    head.insert(head.end(), {'R', 'I', 'F', 'F'});
    // The RIFF size leaves out its own 8 bytes: 4 for WAVE, 24 for the format chunk and 8 for the
    // data header make 36, plus the samples.
    put32(head, 36 + dataBytes);
    head.insert(head.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    put32(head, 16);
    put16(head, 1);  // PCM
    put16(head, ch);
    put32(head, rate);
    // Bytes per second: 44100 Hz in stereo gives 44100 * 2 * 2 = 176400. The next field is the
    // size of one frame, here 4.
    put32(head, rate * ch * 2);
    put16(head, static_cast<std::uint16_t>(ch * 2));
    put16(head, 16);
    head.insert(head.end(), {'d', 'a', 't', 'a'});
    put32(head, dataBytes);

    // The samples go out a block at a time, so a long track is never copied whole.
    std::unique_ptr<ClipStreamReader> reader;
    if (clip.streamed()) reader = std::make_unique<ClipStreamReader>(clip);
    const auto s16 = clip.int16Samples();
    const auto f32 = clip.floatSamples();
    constexpr std::size_t kBlockFrames = 16384;
    std::vector<std::int16_t> block;
    std::vector<unsigned char> bytes;
    // Both arguments count samples, not frames, and the result is left in bytes. The block starts
    // as zeros, so a silent clip, an unreadable file or a short read still writes the length that
    // the header promises.
    auto fill = [&](std::size_t from, std::size_t count) {
        block.assign(count, 0);
        if (!s16.empty()) {
            std::copy_n(s16.begin() + static_cast<std::ptrdiff_t>(from), count, block.begin());
        } else if (!f32.empty()) {
            for (std::size_t i = 0; i < count; ++i)
                block[i] =
                    static_cast<std::int16_t>(std::lrint(std::clamp(f32[from + i], -1.0f, 1.0f) * 32767.0f));
        } else if (reader && reader->ok()) {
            // The reader goes on from its own position and ignores from, so the blocks must be
            // requested in order and without gaps.
            reader->read(block.data(), count / ch);
        }
        bytes.resize(count * 2);
        for (std::size_t i = 0; i < count; ++i) {
            const auto v = static_cast<std::uint16_t>(block[i]);
            bytes[2 * i] = static_cast<unsigned char>(v & 0xff);
            bytes[2 * i + 1] = static_cast<unsigned char>(v >> 8);
        }
    };

    // A name of its own per writer, so two processes filling one cache never share a temporary file.
    static std::atomic<unsigned> counter{0};
    // The temporary file sits beside the target, so the rename stays within one directory.
    std::filesystem::path tmp = path;
    tmp += ".tmp." + std::to_string(::getpid()) + "." + std::to_string(counter.fetch_add(1));
    {
        // The stream has its own scope, so the file is closed before it is renamed.
        std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
        if (!f) {
            error = "writing '" + tmp.string() + "': cannot open";
            return false;
        }
        f.write(reinterpret_cast<const char*>(head.data()), static_cast<std::streamsize>(head.size()));
        // Each step is a whole number of frames, 32768 samples for stereo, and the loop stops at
        // the first failed write.
        for (std::size_t at = 0; at < samples && f; at += kBlockFrames * ch) {
            fill(at, std::min(kBlockFrames * ch, samples - at));
            f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        }
        // Flushing before the test brings out errors in data that was still buffered.
        f.flush();
        if (!f) {
            error = "writing '" + tmp.string() + "': write failed";
            std::error_code ignored;
            std::filesystem::remove(tmp, ignored);
            return false;
        }
    }
    std::error_code ec;
    std::filesystem::rename(tmp, path, ec);
    if (ec) {
        error = "writing '" + path.string() + "': " + ec.message();
        // The message is built before this call, which overwrites ec.
        std::filesystem::remove(tmp, ec);
        return false;
    }
    return true;
}

}  // namespace hc
