// The marker in the DOS session of the PC control tool, typed at as a person would.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include "support/temp_dir.h"

namespace {

const std::string kTool = TAVIKPC;

}  // namespace

class DosSessionTest : public test_support::TempDirTest {
protected:
    // Runs "tavikpc dos" on the commands; its output and exit code.
    std::string session(const std::string& commands, int& code)
    {
        // The commands go through a file because popen opened for reading gives only the output
        // side.
        const std::string input = (dir / "commands.txt").string();
        writeFile(input, commands);
        std::string out;
        FILE* p = popen((kTool + " dos < " + input + " 2>&1").c_str(), "r");
        // Leaves code as the caller set it, so a caller should start from a value that no
        // successful run gives.
        if (p == nullptr)
            return out;
        char buf[4096];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, p)) > 0)
            out.append(buf, n);
        // pclose waits for the tool to end and returns a wait status, from which the exit code is
        // extracted. The output has been read to its end by then, so the tool cannot be stuck on a
        // full pipe.
        code = WEXITSTATUS(pclose(p));
        return out;
    }
};

TEST_F(DosSessionTest, StartTheMarkerTwiceAndAskIt)
{
    int code = -1;
    // The name works in either case and with or without .EXE. INT 21h function 4Dh reports how the
    // last program ended, and zero stands for the second start's normal end. The last hailmark
    // comes after exit and must print nothing.
    const std::string out = session("hailmark\n"
                                    "HAILMARK.EXE\n"
                                    "mem\n"
                                    "int 2f ax=c000\n"
                                    "int 2f ax=c001\n"
                                    "int 2f ax=c002 bx=1\n"
                                    "int 2f ax=c003 si=abcd\n"
                                    "int 21 ax=4d00\n"
                                    "vector 2f\n"
                                    "int 2f ax=g\n"
                                    "format c:\n"
                                    "exit\n"
                                    "hailmark\n",
                                    code);
    EXPECT_EQ(code, 0);
    // The addresses depend on each other: block 0104h plus the 10h paragraphs of the prefix gives
    // segment 0114h, seen again in the vector. Each block has a one-paragraph header before it, so
    // 0104h + 0804h + 1 = 0909h, and the last free block ends at A000h, the top of 640 KiB.
    EXPECT_EQ(out,
              "HAILMARK.EXE stays resident with exit code 0, 0804h paragraphs kept\n"
              "HAILMARK.EXE ended with exit code 0\n"
              "Segment  Paragraphs  Owner  Name\n"
              "0101     0002        free\n"
              "0104     0804        0104   HAILMARK\n"
              "0909     96F7        free\n"
              "AX=C0FF BX=4154 CX=4956 DX=014B SI=0000 DI=0000 BP=0000 DS=0000 ES=0000 CY=0\n"
              "AX=0035 BX=0000 CX=0000 DX=0000 SI=0000 DI=0000 BP=0000 DS=0000 ES=0000 CY=0\n"
              "AX=0114 BX=0001 CX=0000 DX=0000 SI=0000 DI=0000 BP=0000 DS=0000 ES=0000 CY=0\n"
              "AX=C003 BX=0000 CX=0000 DX=0000 SI=ABCD DI=0000 BP=0000 DS=0000 ES=0000 CY=0  (no handler answered)\n"
              "AX=0000 BX=0000 CX=0000 DX=0000 SI=0000 DI=0000 BP=0000 DS=0000 ES=0000 CY=0\n"
              "INT 2F: 0114:0005\n"
              "Not a register setting: ax=g (write REG=VALUE, e.g. AX=C000)\n"
              "No such command or program: FORMAT\n");
}
