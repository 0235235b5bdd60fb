// The cost of the save in a frame that saves: the plug-in's save of the state file, and the
// plain write it is compared with (open, cut, write, close), each repeated in a game folder of
// its own. Prints the median and quartiles of the wall time of one save; scripts/bench counts
// the system calls from outside, as the difference of a run with saves and one without.
//   save_bench plug-in|plain SAVES
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "sim/game_folder.h"
#include "src/persistence/holster_state_file.h"

namespace {

// Each save changes the worn flag, as every save in the game does.
void pluginSave(unsigned i) {
    offhand::saveHolsterState(offhand::Hash{2779093147u}, (i % 2) == 0, (i % 2) != 0);
}

void plainWrite(unsigned i) {
    const char* text = (i % 2) == 0 ? "2779093147 1 0" : "2779093147 0 1";
    if (std::FILE* file = std::fopen(offhand::holsterStatePath, "wb")) {
        std::fwrite(text, 1, std::strlen(text), file);
        std::fclose(file);
    }
}

double quantile(std::vector<double> values, double q) {
    const auto at =
        values.begin() + static_cast<std::ptrdiff_t>(q * static_cast<double>(values.size() - 1));
    std::nth_element(values.begin(), at, values.end());
    return *at;
}

int usage() {
    std::fprintf(stderr, "usage: save_bench plug-in|plain SAVES\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        return usage();
    }
    const std::string way = argv[1];
    if (way != "plug-in" && way != "plain") {
        return usage();
    }
    char* end = nullptr;
    const unsigned long saves = std::strtoul(argv[2], &end, 10);
    if (*argv[2] == '\0' || *end != '\0' || saves > 100000) {
        return usage();
    }
    void (*save)(unsigned) = way == "plain" ? plainWrite : pluginSave;
    std::vector<double> micros;
    micros.reserve(saves);
    {
        sim::GameFolder folder;
        sim::writeStateFile("2779093147 0 1");
        for (unsigned i = 0; i < saves; ++i) {
            const auto start = std::chrono::steady_clock::now();
            save(i);
            micros.push_back(
                std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
                    .count());
        }
        if (saves > 0 &&
            sim::readStateFile() !=
                std::string((saves - 1) % 2 == 0 ? "2779093147 1 0" : "2779093147 0 1")) {
            std::fprintf(stderr, "save_bench: the last save did not land\n");
            return 1;
        }
    }
    if (saves > 0) {
        std::printf("%s: %lu saves, us per save: median %.1f (quartiles %.1f-%.1f)\n", way.c_str(),
                    saves, quantile(micros, 0.5), quantile(micros, 0.25), quantile(micros, 0.75));
    }
    return 0;
}
