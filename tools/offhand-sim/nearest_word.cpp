// The edit distance of a mistyped word to each known one.
#include "tools/offhand-sim/nearest_word.h"

#include <algorithm>
#include <vector>

namespace offhand_sim {
namespace {

// Letters added, dropped, changed, or two side by side swapped ("wiat": wait), each one edit.
std::size_t editDistance(std::string_view a, std::string_view b) {
    // d[i][j]: the edits from a's first i letters to b's first j
    std::vector<std::vector<std::size_t>> d(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
    for (std::size_t i = 0; i <= a.size(); ++i) {
        for (std::size_t j = 0; j <= b.size(); ++j) {
            if (i == 0 || j == 0) {
                d[i][j] = i + j;
                continue;
            }
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1,
                                d[i - 1][j - 1] + (a[i - 1] != b[j - 1] ? 1 : 0)});
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) {
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
            }
        }
    }
    return d[a.size()][b.size()];
}

}  // namespace

std::optional<std::string_view> nearestWord(std::string_view word,
                                            const std::vector<std::string_view>& known) {
    std::optional<std::string_view> nearest;
    std::size_t best = 0;
    for (const std::string_view candidate : known) {
        const std::size_t allowed = std::max<std::size_t>(1, candidate.size() / 3);
        // A word far longer than every known one is none of them: no need to compare it.
        if (word.size() > candidate.size() + allowed || candidate.size() > word.size() + allowed) {
            continue;
        }
        const std::size_t distance = editDistance(word, candidate);
        if (distance <= allowed && (!nearest || distance < best)) {
            nearest = candidate;
            best = distance;
        }
    }
    return nearest;
}

}  // namespace offhand_sim
