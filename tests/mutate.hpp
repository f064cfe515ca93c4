#pragma once
// Seeded text mutations for the fuzz tests of the normal suite: mostly one small change that
// keeps the text's shape (so many inputs get past the first check), sometimes two.
#include <random>
#include <string>
#include <vector>

namespace hc::test {

inline std::string mutateText(std::string s, std::mt19937& rng, const std::vector<std::string>& interesting) {
    auto pick = [&](size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(rng); };
    const int rounds = pick(4) == 0 ? 2 : 1;
    for (int r = 0; r < rounds; ++r) {
        const size_t at = pick(s.size() + 1);
        switch (pick(6)) {
            case 0:  // flip a bit
                if (!s.empty()) s[pick(s.size())] ^= static_cast<char>(1 << pick(8));
                break;
            case 1:  // insert a byte
                s.insert(at, 1, static_cast<char>(pick(256)));
                break;
            case 2:  // cut
                s.erase(at, pick(16) + 1);
                break;
            case 3: {  // repeat a piece
                const size_t len = std::min(s.size() - std::min(at, s.size()), pick(24) + 1);
                s.insert(at, s.substr(std::min(at, s.size()), len));
                break;
            }
            default:  // an interesting word
                s.insert(at, interesting[pick(interesting.size())]);
                break;
        }
    }
    return s;
}

}  // namespace hc::test
