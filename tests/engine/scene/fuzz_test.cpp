// Seeded random mutations of a few small valid scene and prefab files: the loader must answer
// every one with either a working scene or an error naming the file, and never crash (the
// sanitizer build runs this too). HC_FUZZ_ITERATIONS raises the count for a longer local run.
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>

#include "engine/core/log.hpp"
#include "tests/engine/scene/fuzz_body.hpp"

namespace hc::test {
namespace {

struct Token {
    size_t at, len;
    bool value;  // a string, number or literal that is not an object key
};

std::vector<Token> tokenize(const std::string& s) {
    std::vector<Token> out;
    size_t i = 0;
    while (i < s.size()) {
        char c = s[i];
        if (std::isspace(static_cast<unsigned char>(c))) {
            ++i;
        } else if (c == '"') {
            size_t j = i + 1;
            while (j < s.size() && s[j] != '"') j += s[j] == '\\' ? 2 : 1;
            j = std::min(j + 1, s.size());
            size_t k = j;
            while (k < s.size() && std::isspace(static_cast<unsigned char>(s[k]))) ++k;
            out.push_back({i, j - i, k >= s.size() || s[k] != ':'});
            i = j;
        } else if (std::strchr("{}[]:,", c)) {
            out.push_back({i, 1, false});
            ++i;
        } else {
            size_t j = i;
            while (j < s.size() && !std::isspace(static_cast<unsigned char>(s[j])) &&
                   !std::strchr("{}[]:,\"", s[j]))
                ++j;
            out.push_back({i, j - i, true});
            i = j;
        }
    }
    return out;
}

// Values that tend to find edges: wrong kinds, extremes, paths that climb, names of real prefabs.
const char* const kInteresting[] = {
    "null",
    "true",
    "[]",
    "{}",
    "0",
    "-1",
    "1e309",
    "-1e400",
    "2147483648",
    "1.5",
    "\"\"",
    "\"..\"",
    "\"/\"",
    "\"../x\"",
    "{\"ref\": \"..\"}",
    "{\"ref\": \"/\"}",
    "{\"ref\": \"\"}",
    "\"crate\"",
    "\"loopA\"",
    "{\"prefab\": \"crate\"}",
    "{\"expand\": \"none\"}",
    "\"#zz0000\"",
    "[1, 2]",
    "[[[]]]",
    "\"Linker\"",
};

std::string mutate(std::string s, std::mt19937& rng) {
    auto pick = [&](size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(rng); };
    // Mostly one structure-keeping change, so that many inputs get past the JSON parser.
    int rounds = pick(4) == 0 ? 2 : 1;
    for (int r = 0; r < rounds && !s.empty(); ++r) {
        auto toks = tokenize(s);
        size_t op = pick(10);
        op = op >= 7 ? 5 : op >= 4 ? 4 : op;
        switch (op) {
            case 0:  // flip a bit, or insert a random byte
                if (pick(2))
                    s[pick(s.size())] ^= static_cast<char>(1 << pick(8));
                else
                    s.insert(pick(s.size() + 1), 1, static_cast<char>(pick(256)));
                break;
            case 1:  // truncate
                s.resize(pick(s.size()));
                break;
            case 2:  // delete a token
                if (!toks.empty()) {
                    auto t = toks[pick(toks.size())];
                    s.erase(t.at, t.len);
                }
                break;
            case 3:  // duplicate a token
                if (!toks.empty()) {
                    auto t = toks[pick(toks.size())];
                    s.insert(t.at, s.substr(t.at, t.len));
                }
                break;
            case 4: {  // swap two values
                std::vector<Token> vals;
                for (auto& t : toks)
                    if (t.value) vals.push_back(t);
                if (vals.size() < 2) break;
                Token a = vals[pick(vals.size())], b = vals[pick(vals.size())];
                if (a.at > b.at) std::swap(a, b);
                if (a.at == b.at) break;
                std::string va = s.substr(a.at, a.len), vb = s.substr(b.at, b.len);
                s.replace(b.at, b.len, va);
                s.replace(a.at, a.len, vb);
                break;
            }
            case 5:  // replace a value with an interesting one
                for (int tries = 0; tries < 8 && !toks.empty(); ++tries) {
                    auto t = toks[pick(toks.size())];
                    if (!t.value) continue;
                    s.replace(t.at, t.len, kInteresting[pick(std::size(kInteresting))]);
                    break;
                }
                break;
            default:
                break;
        }
    }
    return s;
}

TEST(SceneFuzz, RandomMutationsNeverCrashAndAlwaysExplain) {
    registerSceneTestTypes();
    ContentLibrary lib(fixtureDir());
    struct Seed {
        std::filesystem::path file;
        bool isPrefab;
    };
    const Seed seeds[] = {{fixtureDir() / "corpus/fields.json", false},
                          {fixtureDir() / "scenes/level.json", false},
                          {fixtureDir() / "prefabs/crate.json", true}};
    int iterations = 1500;
    if (const char* n = std::getenv("HC_FUZZ_ITERATIONS")) iterations = std::max(1, std::atoi(n));
    std::mt19937 rng(20240611);
    log::setEnabled(false);  // thousands of expected warnings
    int loaded = 0, refused = 0;
    for (const Seed& seed : seeds) {
        const std::string original = readText(seed.file);
        ASSERT_EQ(exerciseSceneText(lib, original, seed.isPrefab), "") << seed.file;
        for (int i = 0; i < iterations; ++i) {
            std::string text = mutate(original, rng);
            std::string err = exerciseSceneText(lib, text, seed.isPrefab);
            if (err.empty()) {
                ++loaded;
                continue;
            }
            ++refused;
            // Every refusal names the file it came from.
            if (err.rfind("fuzz.json: ", 0) != 0) {
                ADD_FAILURE() << "error without the file name: " << err << "\ninput:\n" << text;
                break;
            }
        }
    }
    log::setEnabled(true);
    // Both outcomes occur, or the mutations are not reaching past the parser.
    EXPECT_GT(loaded, iterations / 20);
    EXPECT_GT(refused, iterations / 2);
    std::printf("scene fuzz: %d loaded, %d refused\n", loaded, refused);
}

}  // namespace
}  // namespace hc::test
