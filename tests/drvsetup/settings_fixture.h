#pragma once
// The driver settings model on a settings file in the test's directory.
#include "drvsetup/driver_settings.h"
#include "temp_dir.h"

class SettingsFixture : public TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        driverSettings = DriverSettings{};
        SetSettingsFileOverride(ini);
    }
    void TearDown() override {
        SetSettingsFileOverride("");
        TempDirTest::TearDown();
    }
    void readAll() {
        driverSettings = DriverSettings{};
        ReadCdromSettings();
        ReadOpticalSettings();
    }
};
