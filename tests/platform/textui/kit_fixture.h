/*
 * Gives tests read access to the kit's screen between startKit and stopKit, as single cells or as
 * a run of text.
 */
#pragma once
#include <gtest/gtest.h>

#include "platform/textui/host_headless.h"
#include "platform/textui/kit.h"

// A fresh kit on a headless host per test.
class KitTest : public ::testing::Test {
protected:
    void SetUp() override { textui::startKit(host); }
    void TearDown() override { textui::stopKit(); }
    textui::Cell cell(int row, int col) { return textui::kit().screen().at(row, col); }
    std::string rowText(int row, int col, int len) {
        std::string s;
        // One char is kept per cell, so the result is len bytes long.
        for (int c = col; c < col + len; ++c) s += static_cast<char>(cell(row, c).ch);
        return s;
    }
    textui::HeadlessHost host;
};
