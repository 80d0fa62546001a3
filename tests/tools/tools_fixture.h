#pragma once
// A small simulated PC with the tools program's resources and custom controls, its DOS
// drives mounted; message boxes are answered from a queue and recorded.
#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/dlls/vantrol/vantrol.h"
#include "platform/dos/interrupts.h"
#include "platform/host/session.h"
#include "platform/machine/machine_startup.h"
#include "platform/win/dialog_manager.h"
#include "platform/win/resources.h"
#include "platform/win/system.h"
#include "platform/zapp/zapp.h"
#include "support/sim_pc.h"

namespace tools_test {

// The small PC: disks that the BIOS serves as 80h, 81h and 82h at 0:0, 0:1 and 0:2, a
// processor at 0:3, a removable disk at 0:4 and a scanner at 1:2:1.
inline const char kToolsPc[] = R"([ASPI]
Manager = Test ASPI

[Adapter 0]
Name = RV-TEST
ScsiId = 7

[Adapter 1]
Name = SECOND BUS
ScsiId = 7

[Target 0:0]
Kind = disk
Vendor = TAVIK
Product = TEST DISK
Image = disk0.img
BiosDrive = 0x80

[Target 0:1]
Kind = disk
Vendor = TAVIK
Product = SECOND DISK
Image = disk1.img
BiosDrive = 0x81

[Target 0:2]
Kind = disk
Vendor = TAVIK
Product = THIRD DISK
Image = disk2.img
BiosDrive = 0x82

[Target 0:3]
Kind = other
Type = 3
Vendor = TAVIK
Product = TEST PROCESSOR

[Target 0:4]
Kind = disk
Vendor = TAVIK
Product = REMOVABLE
Removable = yes
Image = disk4.img

[Target 1:2:1]
Kind = other
Type = 6
Vendor = ACME
Product = FLATBED
Removable = yes

[Drives]
C = drive_c
)";

inline std::vector<test_support::Image> toolsImages()
{
    return {{"disk0.img", 64 * 512}, {"disk1.img", 64 * 512}, {"disk2.img", 64 * 512}, {"disk4.img", 64 * 512}};
}

// The PC's interrupt vectors are made before the drivers that hook into them, so that at the
// end of the run they are destroyed after them.
struct VectorsFirst {
    VectorsFirst() { dos::interrupts(); }
};

struct ToolsFixture : VectorsFirst, ::testing::Test {
    explicit ToolsFixture(const std::string& profile = kToolsPc,
                          const std::vector<test_support::Image>& images = toolsImages())
        : pc(profile, images)
    {
        machine::startMachine(pc.profile());
        VTREGISTERDEFAULTS();
        win::setMessageBoxHook([this](const win::MessageBoxCall& call) {
            boxes.push_back(call.text);
            captions.push_back(call.caption);
            if (answers.empty()) return static_cast<int>(IDOK);
            const int answer = answers.front();
            answers.pop_front();
            return static_cast<int>(answer);
        });
    }
    ~ToolsFixture() override
    {
        win::setMessageBoxHook(nullptr);
        VTRELEASEDEFAULTS();
        machine::resetMachine();
    }

    // A file of the PC's C: drive.
    std::string hostFile(const std::string& name) const { return pc.file("drive_c/" + name); }
    void writeFile(const std::string& name, const std::string& text) const
    {
        std::filesystem::create_directories(std::filesystem::path(hostFile(name)).parent_path());
        std::ofstream(hostFile(name), std::ios::binary) << text;
    }
    std::string readFile(const std::string& name) const
    {
        std::ifstream in(hostFile(name), std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // The lines of a text file of C: (CR LF ends).
    std::vector<std::string> lines(const std::string& name) const
    {
        std::vector<std::string> out;
        std::istringstream in(readFile(name));
        for (std::string l; std::getline(in, l);) {
            if (!l.empty() && l.back() == '\r') l.pop_back();
            out.push_back(l);
        }
        return out;
    }

    host::Session session;
    test_support::SimPc pc;
    zApp app{win::moduleInstance("PROBIX")};
    std::deque<int> answers;
    std::vector<std::string> boxes;
    std::vector<std::string> captions;
};

}  // namespace tools_test
