// Seeded random mutations of a real profile file: header fields, flipped bits, torn and swapped pages,
// truncation. Every one must be loaded and saved to, or moved aside byte for byte, and looking at it
// must never change it (the sanitizer build runs this too). HC_FUZZ_ITERATIONS raises the count.
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>

#include "service_test_util.hpp"
#include "tests/engine/services/profile_fuzz_body.hpp"

namespace hc {
namespace {

using ::hc::testing::ScratchDir;
namespace fs = std::filesystem;

// A played profile's file, every change folded into the main file.
std::string seedProfile(const ScratchDir& dir) {
    const fs::path file = dir / "seed.db";
    {
        ProfileStore s(file);
        s.transaction([&] {
            for (int n = 1; n <= 28; ++n) s.setInt("level" + std::to_string(n), n % 5);
            for (int n = 0; n < 35; ++n) s.setInt("brejle" + std::to_string(n), n % 2);
            s.setInt("coins", 12345);
            s.setFloat("SetMusic", 0.8f);
            s.setString("catName", "Mourek");
            s.setString("beforeTime", std::string(300, '7'));  // long enough to need more pages
            for (int n = 0; n < 40; ++n)
                s.setString("note" + std::to_string(n), std::string(120, 'a' + n % 26));
        });
    }
    std::string bytes = ::hc::testing::readBytes(file);
    fs::remove(file);
    return bytes;
}

void putBigEndian(std::string& s, std::size_t at, std::uint32_t v, int width) {
    for (int i = 0; i < width && at + static_cast<std::size_t>(i) < s.size(); ++i)
        s[at + static_cast<std::size_t>(i)] = static_cast<char>((v >> (8 * (width - 1 - i))) & 0xff);
}

std::string mutate(std::string s, std::mt19937& rng) {
    auto pick = [&](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng); };
    const std::size_t page = 4096;
    const std::size_t pages = std::max<std::size_t>(1, s.size() / page);
    // Header fields SQLite reads before anything else: page size, versions, reserved bytes, page
    // count, freelist, schema cookie and format, text encoding, user version.
    static constexpr std::pair<std::size_t, int> kFields[] = {{16, 2}, {18, 1}, {19, 1}, {20, 1}, {21, 1},
                                                              {28, 4}, {32, 4}, {36, 4}, {40, 4}, {44, 4},
                                                              {52, 4}, {56, 4}, {60, 4}, {64, 4}, {96, 4}};
    static constexpr std::uint32_t kValues[] = {0,   1,    2,     3,     4,          255,
                                                512, 1024, 65535, 65536, 0x7fffffff, 0xffffffff};
    const int rounds = pick(3) == 0 ? 2 : 1;
    for (int r = 0; r < rounds && !s.empty(); ++r) {
        switch (pick(7)) {
            case 0: {  // a header field
                const auto [at, width] = kFields[pick(std::size(kFields))];
                putBigEndian(s, at, kValues[pick(std::size(kValues))], width);
                break;
            }
            case 1:  // flipped bits in the first page, where the schema lives
                for (std::size_t n = 1 + pick(8); n > 0; --n)
                    s[pick(std::min(s.size(), page))] ^= static_cast<char>(1 << pick(8));
                break;
            case 2:  // flipped bits anywhere
                for (std::size_t n = 1 + pick(8); n > 0; --n)
                    s[pick(s.size())] ^= static_cast<char>(1 << pick(8));
                break;
            case 3:  // torn: part of a page zeroed
            {
                const std::size_t at = pick(pages) * page + pick(page);
                const std::size_t len = std::min(s.size() - std::min(at, s.size()), 1 + pick(page));
                if (at < s.size()) s.replace(at, len, len, '\0');
                break;
            }
            case 4:  // one page copied over another
                if (pages > 1) {
                    const std::size_t from = pick(pages) * page, to = pick(pages) * page;
                    s.replace(to, page, s.substr(from, page));
                }
                break;
            case 5:  // truncated, at a page boundary or anywhere
                s.resize(pick(2) ? pick(pages) * page : pick(s.size()));
                break;
            default:  // grown by garbage
                for (std::size_t n = 1 + pick(page); n > 0; --n) s.push_back(static_cast<char>(pick(256)));
                break;
        }
    }
    return s;
}

// Every input is written and synced several times: in memory when the machine has a tmpfs.
class FastDir {
  public:
    FastDir() {
        const fs::path base = fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
        std::string pattern = (base / "hc_profile_fuzz_XXXXXX").string();
        if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        path_ = pattern;
    }
    ~FastDir() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    const fs::path& path() const { return path_; }

  private:
    fs::path path_;
};

TEST(ProfileFuzz, RandomlyDamagedFilesAreLoadedOrMovedAsideAndNeverChangedByLooking) {
    ScratchDir seedDir;
    FastDir work;
    const std::string original = seedProfile(seedDir);
    std::string problem;
    ASSERT_EQ(::hc::testing::exerciseProfileBytes(work.path(), original, &problem),
              ::hc::testing::ProfileFuzzOutcome::Loaded)
        << problem;
    int iterations = 200;
    if (const char* n = std::getenv("HC_FUZZ_ITERATIONS")) iterations = std::max(1, std::atoi(n));
    std::mt19937 rng(20261225);
    int loaded = 0, movedAside = 0;
    for (int i = 0; i < iterations; ++i) {
        const std::string bytes = mutate(original, rng);
        switch (::hc::testing::exerciseProfileBytes(work.path(), bytes, &problem)) {
            case ::hc::testing::ProfileFuzzOutcome::Loaded:
                ++loaded;
                break;
            case ::hc::testing::ProfileFuzzOutcome::MovedAside:
                ++movedAside;
                break;
            case ::hc::testing::ProfileFuzzOutcome::Broken:
                ADD_FAILURE() << "mutation " << i << ": " << problem;
                ::hc::testing::writeBytes(fs::temp_directory_path() / "profile-fuzz-failure.db", bytes);
                return;
        }
    }
    // Both outcomes occur, or the mutations miss what matters.
    EXPECT_GT(loaded, iterations / 20);
    EXPECT_GT(movedAside, iterations / 5);
    std::printf("profile fuzz: %d loaded, %d moved aside\n", loaded, movedAside);
}

}  // namespace
}  // namespace hc
