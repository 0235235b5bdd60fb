// The recorder's room as its players' read-me tells it
// (packaging/OffHandHolster-recorder-README.txt, IT IS BOUNDED, the one place that gives it in
// hours): held to the recording's limits and to the bytes a frame that scripts/bench measured
// (bench/results.txt).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "src/recorder/recording_format.h"

namespace {

std::string fileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The read-me's prose on one line, as a reader takes it.
std::string prose(const std::string& text) {
    return std::regex_replace(text, std::regex("[ \r\n]+"), " ");
}

std::string oneDecimal(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", value);
    return text;
}

// 10000000 as the read-me writes it: "10 000 000".
std::string grouped(std::uint64_t value) {
    std::string digits = std::to_string(value);
    for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3) {
        digits.insert(static_cast<std::size_t>(at), " ");
    }
    return digits;
}

// The largest bytes a frame that bench/results.txt gives for the rides whose name begins so.
double measuredBytes(const std::string& results, const std::string& ride) {
    const std::regex row("^" + ride + "[^\\n]*? (60|144) +([0-9.]+) +[0-9.]+ +[0-9]+$",
                         std::regex::multiline);
    double most = 0;
    for (auto it = std::sregex_iterator(results.begin(), results.end(), row);
         it != std::sregex_iterator(); ++it) {
        most = std::max(most, std::stod((*it)[2]));
    }
    return most;
}

TEST(RecorderRoom, TheReadMeGivesTheHoursThatTheLimitsHold) {
    namespace recording = offhand::recording;
    const std::string readMe = "packaging/OffHandHolster-recorder-README.txt";
    const std::string text = prose(fileText(OFFHAND_SOURCE_DIR "/" + readMe));
    ASSERT_NE(text.find("IT IS BOUNDED"), std::string::npos) << readMe;
    const std::string results = fileText(OFFHAND_SOURCE_DIR "/bench/results.txt");
    const double riding = measuredBytes(results, "riding");
    const double onFoot = measuredBytes(results, "walking, the horse standing");
    ASSERT_GT(riding, 0) << "bench/results.txt gives no bytes a frame for riding";
    ASSERT_GT(onFoot, 0) << "bench/results.txt gives no bytes a frame for walking";

    const auto hours = [](double frames, int perSecond) {
        return oneDecimal(frames / perSecond / 3600);
    };
    const double ridingFrames = static_cast<double>(recording::sizeLimit) / std::round(riding);
    const double frameLimit = static_cast<double>(recording::frameLimit);
    const std::string said[] = {
        "about " + std::to_string(std::lround(onFoot)) + " bytes on foot",
        "about " + std::to_string(std::lround(riding)) + " riding",
        "The file stops at " + std::to_string(recording::sizeLimit >> 20) + " MiB",
        "that holds about " + hours(ridingFrames, 60) + " hours of riding at 60 frames a second" +
            " and about " + hours(ridingFrames, 144) + " hours at 144",
        "it stops after " + grouped(recording::frameLimit) + " frames, about " +
            hours(frameLimit, 60) + " hours at 60 frames a second and about " +
            hours(frameLimit, 144) + " at 144",
        "less than " + std::to_string(recording::diskReserve >> 10) + " KiB free",
    };
    for (const std::string& words : said) {
        EXPECT_NE(text.find(words), std::string::npos)
            << readMe << " (IT IS BOUNDED) does not say \"" << words
            << "\", which src/recorder/recording_format.h and bench/results.txt give";
    }
}

}  // namespace
