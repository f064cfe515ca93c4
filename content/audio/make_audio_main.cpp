// hc_make_audio DIR: writes every sound effect and music track as WAV into DIR, to listen to them.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "content/audio/audio_catalogue.hpp"

// Exits with 2 for a wrong argument count, 1 when the folders or any file could not be written,
// and 0 otherwise.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT_DIR\n", argv[0]);
        return 2;
    }
    namespace fs = std::filesystem;
    using Clock = std::chrono::steady_clock;
    const fs::path out = argv[1];
    std::error_code ec;
    fs::create_directories(out / "sounds", ec);
    fs::create_directories(out / "music", ec);
    if (ec) {
        std::fprintf(stderr, "cannot create %s: %s\n", out.c_str(), ec.message().c_str());
        return 1;
    }
    int failures = 0;
    // A failed write is reported and counted instead of ending the run, so one bad file does not
    // keep the others from being written.
    auto write = [&](const hc::AudioClip& clip, const fs::path& file) {
        std::string error;
        if (!hc::writeWav(clip, file, error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            ++failures;
        }
    };
    const auto t0 = Clock::now();
    for (const std::string& name : hc::content::soundNames())
        write(hc::content::makeSound(name), out / "sounds" / (name + ".wav"));
    const auto t1 = Clock::now();
    for (std::size_t i = 0; i < hc::content::musicTrackCount(); ++i) {
        const auto info = hc::content::musicTrackInfo(i);
        // Only the rendering lies between s and e, so the time printed per track leaves out the
        // disk, unlike the totals at the end.
        const auto s = Clock::now();
        // Renders directly instead of going through the cache loaders, so the output always comes
        // from the current score and synthesizer.
        const hc::AudioClip clip = hc::content::makeMusicTrack(i);
        const auto e = Clock::now();
        std::printf("music %zu %-10s \"%s\" %s, %.0f bpm, %.1f s: rendered in %.0f ms\n", i,
                    info.name.c_str(), info.title.c_str(), info.key.c_str(), info.bpm, clip.length(),
                    std::chrono::duration<double, std::milli>(e - s).count());
        // The index prefix ties each file to its place in the catalogue: track 0 named "menu"
        // becomes 0_menu.wav.
        write(clip, out / "music" / (std::to_string(i) + "_" + info.name + ".wav"));
    }
    const auto t2 = Clock::now();
    std::printf("%zu sounds in %.0f ms, %zu tracks in %.0f ms (including writing)\n",
                hc::content::soundNames().size(), std::chrono::duration<double, std::milli>(t1 - t0).count(),
                hc::content::musicTrackCount(), std::chrono::duration<double, std::milli>(t2 - t1).count());
    // The failures counted by the write lambda only show in the exit code here, after everything
    // has been tried.
    return failures == 0 ? 0 : 1;
}
