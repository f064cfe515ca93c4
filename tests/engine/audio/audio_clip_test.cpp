/*
 * Checks how audio clips are built in memory, loaded whole, streamed from disk and written back as
 * WAV. The inputs are generated on the spot: Vorbis streams through libvorbis, WAV files byte by
 * byte, so the expected samples are known in advance. Tests that touch the disk work in a
 * directory named after themselves and delete it as their last step, so a failed ASSERT leaves the
 * files behind for inspection. Files that must be refused have to yield no clip and an error text
 * containing the file's name.
 */
#include "engine/audio/audio_clip.hpp"

#include <gtest/gtest.h>
#include <vorbis/vorbisenc.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <random>

namespace hc {
namespace {

namespace fs = std::filesystem;

// The path joins the run's random seed and the running test's name, so tests of one run do not
// share files. It must be called from inside a test body, because current_test_info() is null
// elsewhere. A directory left by an earlier run is accepted as it is.
fs::path tempDir() {
    fs::path d = fs::temp_directory_path() /
                 ("hc_audio_clip_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(d);
    return d;
}

// Binary mode and the string's own length keep zero bytes and line ends unchanged. The stream
// closes on return, so the file is complete before a loader opens it.
void writeBytes(const fs::path& p, const std::string& bytes) {
    std::ofstream f(p, std::ios::binary);
    f << bytes;
}

// The empty braces become the end-of-stream iterator, so this reads to the end; a file that cannot
// be opened gives an empty string.
std::string readBytes(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

// Encodes interleaved stereo floats as Ogg Vorbis, so the loader is tested on a real stream.
std::string encodeOgg(const std::vector<float>& stereo, int rate) {
    vorbis_info vi;
    vorbis_info_init(&vi);
    EXPECT_EQ(vorbis_encode_init_vbr(&vi, 2, rate, 0.4f), 0);
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    vorbis_dsp_state vd;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block vb;
    vorbis_block_init(&vd, &vb);
    ogg_stream_state os;
    // The serial number only has to tell logical streams apart, and this file holds just one.
    ogg_stream_init(&os, 7);
    std::string out;
    ogg_page og;
    ogg_packet op;
    // A normal pageout gives a page only once enough data has gathered, while a forced flush also
    // emits a partly filled one. Either may have several pages ready, hence the loop until 0.
    auto flushPages = [&](bool force) {
        while ((force ? ogg_stream_flush(&os, &og) : ogg_stream_pageout(&os, &og)) != 0) {
            out.append(reinterpret_cast<char*>(og.header), static_cast<std::size_t>(og.header_len));
            out.append(reinterpret_cast<char*>(og.body), static_cast<std::size_t>(og.body_len));
        }
    };
    // A Vorbis stream starts with three header packets in this order: identification, comments and
    // codebooks. They are flushed by force so that the first audio packet begins on a new page, as
    // the format requires.
    ogg_packet h, hc, hcode;
    vorbis_analysis_headerout(&vd, &vc, &h, &hc, &hcode);
    ogg_stream_packetin(&os, &h);
    ogg_stream_packetin(&os, &hc);
    ogg_stream_packetin(&os, &hcode);
    flushPages(true);
    const std::size_t frames = stereo.size() / 2;
    // Moves each finished block from the analyser through bitrate management into Ogg packets.
    // vorbis_analysis gets a null packet because the packets are collected from
    // vorbis_bitrate_flushpacket instead.
    auto drain = [&] {
        while (vorbis_analysis_blockout(&vd, &vb) == 1) {
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            while (vorbis_bitrate_flushpacket(&vd, &op)) {
                ogg_stream_packetin(&os, &op);
                flushPages(false);
            }
        }
    };
    // The encoder is fed at most 1024 frames at a time, split into one plane per channel. For
    // 22050 frames that is 21 full rounds and a last one of 546.
    for (std::size_t at = 0; at < frames; at += 1024) {
        const std::size_t n = std::min<std::size_t>(1024, frames - at);
        float** buf = vorbis_analysis_buffer(&vd, static_cast<int>(n));
        for (std::size_t i = 0; i < n; ++i) {
            buf[0][i] = stereo[2 * (at + i)];
            buf[1][i] = stereo[2 * (at + i) + 1];
        }
        vorbis_analysis_wrote(&vd, static_cast<int>(n));
        drain();
    }
    vorbis_analysis_wrote(&vd, 0);  // end of stream
    // The end mark releases the blocks the encoder was still holding back, so they are drained
    // once more before the last page is forced out.
    drain();
    flushPages(true);
    // Torn down in the reverse order of setup, since the block refers to the analysis state and
    // that state refers to vi.
    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    return out;
}

TEST(AudioClip, MadeByCodeReportsLayoutAndLength) {
    const AudioClip c = AudioClip::fromSamples("beep", std::vector<float>{0.5f, -2.0f, 1.5f, 0.0f}, 2, 8000);
    EXPECT_EQ(c.name(), "beep");
    // Four samples over two channels are two frames; lengths are counted in frames, not samples.
    EXPECT_EQ(c.frameCount(), 2u);
    EXPECT_DOUBLE_EQ(c.length(), 2.0 / 8000);
    EXPECT_EQ(c.format(), AudioClip::Format::Float32);
    // Floats are clamped to -1..1 and then scaled by 32767 with rounding: 0.5 gives 16383.5 and so
    // 16384, -2.0 gives -32767, 1.5 gives 32767.
    EXPECT_EQ(c.toInt16(), (std::vector<std::int16_t>{16384, -32767, 32767, 0}));
    const AudioClip copy = c;
    // A copy keeps the id of its original, and id 0 belongs to the default-constructed, empty
    // clip.
    EXPECT_EQ(copy.id(), c.id());
    EXPECT_TRUE(AudioClip{}.empty());
    EXPECT_EQ(AudioClip{}.id(), 0u);

    // Three samples cannot be divided into stereo frames. The next two calls are refused for a
    // channel count of zero and for a rate of 100.
    EXPECT_THROW(AudioClip::fromSamples("x", std::vector<std::int16_t>{1, 2, 3}, 2, 44100),
                 std::invalid_argument);
    EXPECT_THROW(AudioClip::fromSamples("x", std::vector<std::int16_t>{1}, 0, 44100), std::invalid_argument);
    EXPECT_THROW(AudioClip::fromSamples("x", std::vector<std::int16_t>{1}, 1, 100), std::invalid_argument);
}

TEST(AudioClip, WavRoundTripKeepsEverySample) {
    const fs::path dir = tempDir();
    std::vector<std::int16_t> s(2 * 4410);
    std::mt19937 rng(3);
    // Values span the whole 16-bit range from -32768 to 32767, so clipping or scaling on the way
    // to disk would show. The fixed seed makes each run use the same noise.
    for (auto& v : s) v = static_cast<std::int16_t>(static_cast<int>(rng() % 65536) - 32768);
    const AudioClip c = AudioClip::fromSamples("noise", s, 2, 44100);
    std::string error;
    ASSERT_TRUE(writeWav(c, dir / "noise.wav", error)) << error;
    const auto back = AudioClip::load(dir / "noise.wav", error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(back->channels(), 2);
    EXPECT_EQ(back->sampleRate(), 44100);
    EXPECT_EQ(back->toInt16(), s);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1)
        << "temporary file left";
    fs::remove_all(dir);
}

// A WAV file of any sample format, written by hand.
std::string wavBytes(int format, int bits, int channels, int rate, const std::string& data) {
    std::string out = "RIFF";
    // Appends the low n bytes of v, least significant first, as RIFF wants: put(16, 4) adds 10 00
    // 00 00 in hex.
    auto put = [&](std::uint32_t v, int n) {
        for (int i = 0; i < n; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
    };
    // The RIFF length leaves out its own first 8 bytes: of the 44-byte header 36 remain, plus the
    // samples.
    put(static_cast<std::uint32_t>(36 + data.size()), 4);
    out += "WAVEfmt ";
    put(16, 4);
    put(static_cast<std::uint32_t>(format), 2);
    put(static_cast<std::uint32_t>(channels), 2);
    put(static_cast<std::uint32_t>(rate), 4);
    // Bytes per second, then bytes per frame: 44100 Hz stereo at 32 bits gives 352800 and 8.
    put(static_cast<std::uint32_t>(rate * channels * bits / 8), 4);
    put(static_cast<std::uint32_t>(channels * bits / 8), 2);
    put(static_cast<std::uint32_t>(bits), 2);
    out += "data";
    put(static_cast<std::uint32_t>(data.size()), 4);
    return out + data;
}

TEST(AudioClip, OtherWavSampleFormatsConvert) {
    const fs::path dir = tempDir();
    std::string error;
    // The explicit length 4 is needed because the third sample is a zero byte, which would
    // otherwise end the string.
    writeBytes(dir / "u8.wav", wavBytes(1, 8, 1, 8000, std::string("\x80\xff\x00\xc0", 4)));
    const auto u8 = AudioClip::load(dir / "u8.wav", error);
    ASSERT_TRUE(u8) << error;
    EXPECT_EQ(u8->format(), AudioClip::Format::Int16);
    // Eight-bit WAV is unsigned around 128, so a sample becomes (v - 128) * 256: 0x80 gives 0,
    // 0xff gives 32512, 0x00 gives -32768 and 0xc0 gives 16384.
    const std::vector<int> want{0, 32512, -32768, 16384};  // SDL may round the scale by one step
    ASSERT_EQ(u8->frameCount(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) EXPECT_NEAR(u8->toInt16()[i], want[i], 1) << i;

    const float f[4] = {0.5f, -0.25f, 1.0f, 0.0f};
    writeBytes(dir / "f32.wav",
               wavBytes(3, 32, 2, 44100, std::string(reinterpret_cast<const char*>(f), sizeof f)));
    const auto fl = AudioClip::load(dir / "f32.wav", error);
    ASSERT_TRUE(fl) << error;
    EXPECT_EQ(fl->format(), AudioClip::Format::Float32);
    EXPECT_EQ(fl->channels(), 2);
    EXPECT_EQ(fl->frameCount(), 2u);
    // Index 1 is the right channel of the first frame, so this also checks the interleaving.
    EXPECT_FLOAT_EQ(fl->floatSamples()[1], -0.25f);
    fs::remove_all(dir);
}

TEST(AudioClip, OggVorbisDecodes) {
    const fs::path dir = tempDir();
    // Half a second of stereo, with the left tone twice as strong as the right.
    std::vector<float> s(2 * 22050);
    for (std::size_t i = 0; i < s.size() / 2; ++i) {
        s[2 * i] = 0.5f * static_cast<float>(std::sin(2 * M_PI * 440 * i / 44100.0));
        s[2 * i + 1] = 0.25f * static_cast<float>(std::sin(2 * M_PI * 660 * i / 44100.0));
    }
    writeBytes(dir / "tone.ogg", encodeOgg(s, 44100));
    std::string error;
    const auto c = AudioClip::load(dir / "tone.ogg", error);
    ASSERT_TRUE(c) << error;
    EXPECT_EQ(c->channels(), 2);
    EXPECT_EQ(c->sampleRate(), 44100);
    EXPECT_EQ(c->frameCount(), 22050u);
    // Vorbis is lossy, so single samples are not compared. Summed magnitudes of two sines relate
    // like their amplitudes, 0.5 / 0.25 = 2; swapped channels would give about 0.5.
    double left = 0, right = 0;
    const auto pcm = c->toInt16();
    for (std::size_t i = 0; i < pcm.size() / 2; ++i) {
        left += std::abs(pcm[2 * i]);
        right += std::abs(pcm[2 * i + 1]);
    }
    EXPECT_NEAR(left / right, 2.0, 0.2);  // the channels keep their levels and order
    fs::remove_all(dir);
}

TEST(AudioClip, AStreamedClipReadsItsSamplesFromTheFileAsAsked) {
    const fs::path dir = tempDir();
    std::vector<std::int16_t> s(2 * 5000);
    // No value repeats within these 10000 samples, so a block read from a wrong offset cannot
    // match by chance. The subtraction wraps in unsigned arithmetic and the cast brings the
    // negative values back, so the first sample is -30000.
    for (std::size_t i = 0; i < s.size(); ++i) s[i] = static_cast<std::int16_t>(i * 37 % 60000 - 30000);
    std::string error;
    ASSERT_TRUE(writeWav(AudioClip::fromSamples("ramp", s, 2, 44100), dir / "ramp.wav", error)) << error;
    const auto c = AudioClip::stream(dir / "ramp.wav", "music/ramp", error);
    ASSERT_TRUE(c) << error;
    EXPECT_TRUE(c->streamed());
    EXPECT_FALSE(c->silent());
    EXPECT_EQ(c->name(), "music/ramp");
    EXPECT_EQ(c->channels(), 2);
    EXPECT_EQ(c->sampleRate(), 44100);
    EXPECT_EQ(c->frameCount(), 5000u);
    EXPECT_TRUE(c->int16Samples().empty()) << "nothing held in memory";
    EXPECT_EQ(c->toInt16(), s);

    ClipStreamReader r(*c);
    ASSERT_TRUE(r.ok());
    // Room for 1000 stereo frames; read() and seek() count frames, while offsets into s count
    // samples, hence the factor 2.
    std::vector<std::int16_t> block(2 * 1000);
    ASSERT_TRUE(r.seek(1234));
    EXPECT_EQ(r.read(block.data(), 1000), 1000u);
    EXPECT_TRUE(std::equal(block.begin(), block.end(), s.begin() + 2 * 1234));
    // Only 500 of the 5000 frames are left from here. The next read returns 0 and the position
    // stays at the end.
    ASSERT_TRUE(r.seek(4500));
    EXPECT_EQ(r.read(block.data(), 1000), 500u) << "stops at the clip's end";
    EXPECT_EQ(r.read(block.data(), 1000), 0u);
    EXPECT_EQ(r.position(), 5000u);

    // Written out again it is the same clip; a file cut short later reads as far as it goes.
    ASSERT_TRUE(writeWav(*c, dir / "copy.wav", error)) << error;
    EXPECT_EQ(AudioClip::load(dir / "copy.wav", error)->toInt16(), s);
    // Keeps the 44-byte header and 3000 frames of 4 bytes each, while the clip object still
    // believes in 5000 frames.
    fs::resize_file(dir / "ramp.wav", 44 + 4 * 3000);
    const auto cut = c->toInt16();
    // The 3000 frames still on disk are 6000 samples and must be intact; whatever follows them
    // must be silence.
    EXPECT_TRUE(std::equal(cut.begin(), cut.begin() + 6000, s.begin()));
    EXPECT_TRUE(std::all_of(cut.begin() + 6000, cut.end(), [](std::int16_t v) { return v == 0; }));
    ClipStreamReader late(*c);
    EXPECT_EQ(late.read(block.data(), 1000), 1000u);
    // From frame 2500 only 500 are left before the cut at 3000, so the read comes back short
    // instead of padded.
    ASSERT_TRUE(late.seek(2500));
    EXPECT_EQ(late.read(block.data(), 1000), 500u);
    fs::remove_all(dir);
}

TEST(AudioClip, OnlySixteenBitPcmWavFilesStream) {
    const fs::path dir = tempDir();
    // These 400 bytes are 200 mono or 100 stereo frames of 16 bits. Either way they are 200
    // samples of 0x1111, which is why one expected vector serves each accepted case.
    const std::string pcm(400, '\x11');
    // Offset 36 lies between the format chunk and the data chunk. The inserted chunk declares 5
    // bytes but occupies 6, since RIFF pads odd chunks to an even length; a reader that ignores
    // the padding would miss the data chunk.
    std::string withList = wavBytes(1, 16, 1, 8000, pcm);
    // A chunk before the samples (as many editors write) is stepped over.
    withList.insert(36, std::string("LIST\x05\x00\x00\x00" "abcde\x00", 14));
    std::string oversized = wavBytes(1, 16, 2, 22050, pcm);
    // Bytes 40 to 43 hold the data chunk's length. The clip must then be measured by what the file
    // really holds: 400 bytes / 4 = 100 frames.
    for (int i = 40; i < 44; ++i) oversized[static_cast<std::size_t>(i)] = '\xff';  // length never filled in
    struct Case {
        const char* file;
        std::string bytes;
        std::size_t frames;  // 0: refused
    };
    const Case cases[] = {
        {"mono.wav", wavBytes(1, 16, 1, 8000, pcm), 200},
        {"list.wav", withList, 200},
        {"oversized.wav", oversized, 100},
        {"eight_bit.wav", wavBytes(1, 8, 1, 8000, pcm), 0},
        {"float.wav", wavBytes(3, 32, 1, 8000, pcm), 0},
        {"no_samples.wav", wavBytes(1, 16, 1, 8000, ""), 0},
        {"header_only.wav", wavBytes(1, 16, 1, 8000, pcm).substr(0, 30), 0},
        {"text.wav", "hello, this is not audio", 0},
        {"clip.ogg", "OggS" + std::string(200, '\x5a'), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        writeBytes(dir / c.file, c.bytes);
        std::string error;
        const auto clip = AudioClip::stream(dir / c.file, c.file, error);
        if (c.frames == 0) {
            EXPECT_FALSE(clip);
            EXPECT_NE(error.find(c.file), std::string::npos) << error;
        } else {
            ASSERT_TRUE(clip) << error;
            EXPECT_EQ(clip->frameCount(), c.frames);
            EXPECT_EQ(clip->toInt16(), std::vector<std::int16_t>(200, 0x1111));
        }
    }
    std::string error;
    // The clip name given here lacks the extension, so finding "missing.wav" shows that the
    // message names the file.
    EXPECT_FALSE(AudioClip::stream(dir / "missing.wav", "missing", error));
    EXPECT_NE(error.find("missing.wav"), std::string::npos) << error;
    fs::remove_all(dir);
}

TEST(AudioClip, DamagedFilesFailWithTheirNameAndNeverCrash) {
    const fs::path dir = tempDir();
    std::string good;
    {
        std::string error;
        ASSERT_TRUE(writeWav(AudioClip::fromSamples("t", std::vector<std::int16_t>(800, 1000), 1, 8000),
                             dir / "good.wav", error));
        good = readBytes(dir / "good.wav");
    }
    struct Case {
        const char* file;
        std::string bytes;
    };
    // The cuts fall right after the WAVE tag (12 bytes) and inside the format chunk (30 bytes).
    // The last case swaps only the two bytes of the format code at offset 20.
    const Case cases[] = {
        {"empty.wav", ""},
        {"text.wav", "hello, this is not audio"},
        {"header.wav", good.substr(0, 12)},
        {"fmt_cut.wav", good.substr(0, 30)},
        {"bad_ogg.ogg", "OggS" + std::string(200, '\x5a')},
        {"bad_fmt.wav", good.substr(0, 20) + std::string("\x63\x00", 2) + good.substr(22)},
    };
    for (const Case& c : cases) {
        writeBytes(dir / c.file, c.bytes);
        std::string error;
        EXPECT_FALSE(AudioClip::load(dir / c.file, error)) << c.file;
        EXPECT_NE(error.find(c.file), std::string::npos) << error;
    }
    std::string error;
    EXPECT_FALSE(AudioClip::load(dir / "missing.wav", error));
    EXPECT_NE(error.find("missing.wav"), std::string::npos);

    // A data chunk cut short loads what is there, or fails; it never reads past the file.
    writeBytes(dir / "short.wav", good.substr(0, good.size() - 333));
    // Either outcome passes. If it loads, fewer than 800 frames may be reported: 1600 bytes less
    // 333 leave 1267, or 633 whole frames.
    if (auto c = AudioClip::load(dir / "short.wav", error)) {
        EXPECT_LT(c->frameCount(), 800u);
    }
    fs::remove_all(dir);
}

}  // namespace
}  // namespace hc
