// "-" as the input or the output of both programs, in real shell pipelines:
// the bytes are those of the same conversion between files, and standard
// output carries nothing else.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "run_program.h"

namespace fs = std::filesystem;

namespace {

// A palette whose words hold the bytes 0A (a line feed) and 00, and words
// that hold CR, LF and Ctrl-Z bytes (0D 0A 1A), which text-mode streams on
// Windows would change or end at.
const std::string palette = "GIMP Palette\nName: Level\nColumns: 4\n#\n"
                            "160 0 160\n0 0 0\n255 255 255\n";
const std::string words = std::string("\x0d\x0a\x1a\x00\x0a\x0a", 6);

// Runs `script` in sh, in `folder`, with $PACK and $UNPACK as the two
// programs' commands: what it prints on standard output, and its status.
ProgramRun runScript(const TemporaryFolder& folder, const std::string& script)
{
    CommandOptions options;
    options.folder = folder.path();
    options.environment = {"PACK=" + programCommand("tintpack"),
                           "UNPACK=" + programCommand("tintunpack")};
    return runCommand({"sh", "-c", script}, options);
}

class StandardStreams : public testing::Test {
protected:
    void SetUp() override
    {
        writeFileBytes(folder / "in.gpl", palette);
        writeFileBytes(folder / "words.bin", words);
        ASSERT_EQ(runProgram("tintpack",
                             {(folder / "in.gpl").string(), (folder / "expected.bin").string()})
                      .status,
                  0);
        ASSERT_EQ(runProgram("tintunpack", {(folder / "words.bin").string(),
                                            (folder / "expected.gpl").string(), "4", "Level"})
                      .status,
                  0);
    }
    TemporaryFolder folder;
};

// Each pipeline prints nothing when its bytes are right: cmp says where
// they differ, and the shell's status is the last command's.
TEST_F(StandardStreams, CarryTheSameBytesAsFilesThroughAPipeline)
{
    for (const std::string script : {
             "cat in.gpl | $PACK - - | cmp - expected.bin",
             "$PACK in.gpl - | cmp - expected.bin",
             "cat in.gpl | $PACK -q - out.bin && cmp out.bin expected.bin",
             "cat words.bin | $UNPACK - - 4 Level | cmp - expected.gpl",
             "$UNPACK words.bin - 4 Level | cmp - expected.gpl",
             "$UNPACK - out.gpl 4 Level < words.bin && cmp out.gpl expected.gpl",
             // Both ways at once: the palette back, as tintunpack writes it.
             "$PACK -q in.gpl - | $UNPACK - - 4 Level | $PACK - - | cmp - expected.bin",
         }) {
        const ProgramRun run = runScript(folder, "{ " + script + "; } 2>/dev/null; echo $?");
        EXPECT_EQ(run.output, "0\n") << script;
    }
}

// With the output on standard output, every message goes to standard error;
// otherwise they stay on standard output, naming standard input.
TEST_F(StandardStreams, SendTheMessagesToStandardErrorWhenTheOutputIsThere)
{
    const std::string reading = "Reading GIMP Palette file (standard input)...\n";
    const ProgramRun toOutput = runScript(folder, "$PACK - - < in.gpl 2>&1 >/dev/null");
    EXPECT_EQ(toOutput.output,
              expectedOutput(reading + "Writing Megadrive/Genesis Palette file (standard "
                                       "output)...\n",
                             "tintpack"));
    const ProgramRun toFile = runScript(folder, "$PACK - out.bin < in.gpl 2>/dev/null");
    EXPECT_EQ(toFile.output,
              expectedOutput(reading + "Writing Megadrive/Genesis Palette file (out.bin)...\n",
                             "tintpack"));

    // A failure leaves standard output empty, and says why on standard error.
    writeFileBytes(folder / "bad.gpl", "GIMP Palette\n300 0 0\n");
    const ProgramRun refused =
        runScript(folder, "$PACK - - < bad.gpl > out.bin 2>err.txt; echo $?");
    EXPECT_EQ(refused.output, "2\n");
    EXPECT_EQ(readFileBytes(folder / "out.bin"), "");
    EXPECT_EQ(readFileBytes(folder / "err.txt"),
              expectedOutput("Reading GIMP Palette file (standard input)...\n"
                             "{P}: ERROR!!! standard input is not a valid GIMP Palette!\n"
                             "standard input:2: red 300 is outside 0 to 255\n",
                             "tintpack"));
    const ProgramRun columns =
        runScript(folder, "$UNPACK words.bin - x Level > out.gpl 2>/dev/null; echo $?");
    EXPECT_EQ(columns.output, "1\n");
    EXPECT_EQ(readFileBytes(folder / "out.gpl"), "");
}

TEST_F(StandardStreams, LeaveAFileNamedDashReachableAsDotSlashDash)
{
    fs::copy_file(folder / "in.gpl", folder / "-");
    const ProgramRun run = runScript(folder, "$PACK -q ./- - < /dev/null | cmp - expected.bin; "
                                             "echo $?");
    EXPECT_EQ(run.output, "0\n");
}

// An Adobe Color Table is told by its name, which standard input has not.
TEST_F(StandardStreams, RefuseWhatOnlyANameTellsAndWhatIsTooLarge)
{
    writeFileBytes(folder / "palette.act", std::string(768, '\x10'));
    const ProgramRun act = runScript(folder, "$PACK - out.bin < palette.act; echo $?");
    EXPECT_NE(act.output.find("standard input: not a palette: its first bytes match no format; "),
              std::string::npos)
        << act.output;
    EXPECT_NE(act.output.find("; an Adobe Color Table or Photoshop swatches file is told by its "
                              "name, so give it as a file"),
              std::string::npos)
        << act.output;
    EXPECT_EQ(act.output.substr(act.output.size() - 2), "2\n");

    // One byte more than the most that standard input may hold.
    for (const std::string program : {"$PACK - out.bin", "$UNPACK - out.gpl 16 x"}) {
        const ProgramRun large =
            runScript(folder, "head -c 67108865 /dev/zero | " + program + "; echo $?");
        EXPECT_EQ(large.output,
                  expectedOutput("{P}: ERROR!!! standard input is too large!\n"
                                 "standard input: more than 64 MiB, the most read from standard "
                                 "input; give the file's name instead\n",
                                 program == "$PACK - out.bin" ? "tintpack" : "tintunpack") +
                      "2\n")
            << program;
    }
    // Exactly the most is read whole, and then found to be no palette.
    const ProgramRun most =
        runScript(folder, "head -c 67108864 /dev/zero | $PACK - out.bin; echo $?");
    EXPECT_NE(most.output.find("standard input: not a palette: its first bytes match no format"),
              std::string::npos)
        << most.output.substr(0, 200);
    EXPECT_EQ(most.output.substr(most.output.size() - 2), "2\n");
    EXPECT_FALSE(fs::exists(folder / "out.bin"));
    EXPECT_FALSE(fs::exists(folder / "out.gpl"));
}

} // namespace
