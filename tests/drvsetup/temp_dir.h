#pragma once
// The shared temporary directory with the settings file Gantry's tests work on.
#include "support/temp_dir.h"

class TempDirTest : public test_support::TempDirTest {
protected:
    void SetUp() override {
        test_support::TempDirTest::SetUp();
        ini = (dir / "TVKSCSI.INI").string();
    }

    std::string ini;
};
