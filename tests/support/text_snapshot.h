#pragma once
// Compares a text-screen snapshot with the committed reference file beside the test.
// A mismatch (or a missing reference) writes NAME.actual.txt beside the reference so
// a person can look at it and, when it is right, take it over.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "platform/textui/host_headless.h"

namespace testsupport {

inline std::string snapshotText(const textui::ScreenShot& shot) {
    return shot.text + "\n" + shot.attributes;
}

inline ::testing::AssertionResult matchesSnapshot(const textui::ScreenShot& shot, const std::string& referencePath) {
    std::string actual = snapshotText(shot);
    std::ifstream in(referencePath, std::ios::binary);
    std::ostringstream expected;
    if (in) expected << in.rdbuf();
    if (in && expected.str() == actual) return ::testing::AssertionSuccess();
    std::string actualPath = referencePath.substr(0, referencePath.rfind(".txt")) + ".actual.txt";
    std::ofstream(actualPath, std::ios::binary) << actual;
    return ::testing::AssertionFailure() << (in ? "screen differs from " : "no reference ") << referencePath
                                         << "; the screen is in " << actualPath;
}

}  // namespace testsupport
