// Disc and track titles typed into the options panel, saved into the title database and
// found again by the next run, with the backups of the data files before every save.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

#include "cdplayer/player_fixture.h"
#include "cdplayer/player_ids.h"
#include "cdplayer/player_state.h"
#include "cdplayer/title_database.h"
#include "platform/dbf/dbf_table.h"
#include "support/kill_points.h"

namespace player_test {
namespace {

class TitleTest : public PlayerTest {
protected:
    // Tabbing into an edit selects its text, so typing replaces it.
    void typeInto(uint16_t id, const std::string& text)
    {
        SetFocus(item(id));
        session().pump();
        session().type(text);
        session().pump();
    }
    // The program ends and starts again, as a new process would.
    void restart()
    {
        ASSERT_EQ(0, close());
        ResetPlayerState();
        ASSERT_EQ(0, start());
    }
    std::string file(const std::string& name) const { return (programDir() / name).string(); }
    // The title database's files by name, and putting them back.
    std::map<std::string, std::string> databaseFiles() const
    {
        std::map<std::string, std::string> files;
        for (const auto& e : std::filesystem::directory_iterator(programDir())) {
            const std::string name = e.path().filename().string();
            if (name.find("VINYRA.") != std::string::npos) files[name] = bytes(e.path().string());
        }
        return files;
    }
    void putBack(const std::map<std::string, std::string>& files) const
    {
        for (const auto& e : std::filesystem::directory_iterator(programDir()))
            if (e.path().filename().string().find("VINYRA.") != std::string::npos) std::filesystem::remove(e.path());
        for (const auto& [name, data] : files) std::ofstream(file(name), std::ios::binary) << data;
    }
    // Records in a data file.
    uint32_t records(const std::string& name) const
    {
        dbf::Table t;
        if (t.open("C:\\TAVIK\\" + name) != dbf::Status::ok) return 0;
        return t.recordCount();
    }
    static std::string bytes(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
};

TEST_F(TitleTest, TitlesTypedAndSavedAreFoundAfterARestart)
{
    ASSERT_EQ(0, start());
    typeInto(IDC_ARTIST, "Tone Makers");
    typeInto(IDC_DISC, "Three Tones");
    selectRow(1);
    EXPECT_EQ("Track 02", text(IDC_TRACKTITLE));
    typeInto(IDC_TRACKTITLE, "Middle tone");
    key(VK_RETURN);
    // Enter stores the title and moves on to the next track.
    EXPECT_EQ("Middle tone", std::string(TrackOf(2).title));
    EXPECT_EQ(3, EditedTrack);
    EXPECT_EQ("Track 03", text(IDC_TRACKTITLE));
    session().type("High tone");
    key(VK_RETURN);
    EXPECT_EQ("High tone", std::string(TrackOf(3).title));
    EXPECT_EQ(1, EditedTrack);   // after the last track, the first
    EXPECT_TRUE(TitlesChanged);
    click(IDC_SAVE);
    EXPECT_FALSE(TitlesChanged);
    EXPECT_TRUE(std::filesystem::exists(file("DVINYRA.DBF")));
    EXPECT_TRUE(std::filesystem::exists(file("TVINYRA.NDX")));

    restart();
    EXPECT_EQ("Tone Makers", text(IDC_ARTIST));
    EXPECT_EQ("Three Tones", text(IDC_DISC));
    EXPECT_EQ("Track 01", std::string(TrackOf(1).title));
    EXPECT_EQ("Middle tone", std::string(TrackOf(2).title));
    EXPECT_EQ("High tone", std::string(TrackOf(3).title));
    EXPECT_EQ(0, DiscRecord >= 1 ? 0 : -1);

    // The records as another dBASE reader sees them: the signature of the table of
    // contents (starts 0, 300, 750; last sector 899) in upper-case hexadecimal.
    dbf::Table discs;
    ASSERT_EQ(dbf::Status::ok, discs.open("C:\\TAVIK\\DVINYRA.DBF"));
    EXPECT_EQ(1u, discs.recordCount());
    ASSERT_EQ(dbf::Status::ok, discs.go(1));
    std::string signature, artist;
    discs.getText("SIGNATURE", signature);
    discs.getText("ARTIST", artist);
    EXPECT_EQ("   386C2", signature);
    EXPECT_EQ("Tone Makers", artist.substr(0, 11));
    double tracks = 0;
    discs.getNumber("TRACKS", tracks);
    EXPECT_EQ(3, tracks);
    discs.close();
    EXPECT_EQ(0, close());
}

TEST_F(TitleTest, EverySaveBacksUpTheDataFilesAndRewritesTheSameRecords)
{
    ASSERT_EQ(0, start());
    typeInto(IDC_ARTIST, "First");
    click(IDC_SAVE);
    const std::string firstDiscs = bytes(file("DVINYRA.DBF"));
    const std::string firstTracks = bytes(file("TVINYRA.DBF"));
    typeInto(IDC_ARTIST, "Second");
    click(IDC_SAVE);
    EXPECT_EQ(firstDiscs, bytes(file("DVINYRA.BAK")));
    EXPECT_EQ(firstTracks, bytes(file("TVINYRA.BAK")));
    // The same disc saved again keeps one disc record and one record per track.
    dbf::Table discs, tracks;
    ASSERT_EQ(dbf::Status::ok, discs.open("C:\\TAVIK\\DVINYRA.DBF"));
    ASSERT_EQ(dbf::Status::ok, tracks.open("C:\\TAVIK\\TVINYRA.DBF"));
    EXPECT_EQ(1u, discs.recordCount());
    EXPECT_EQ(3u, tracks.recordCount());
    discs.close();
    tracks.close();
    EXPECT_EQ(0, close());
}

TEST_F(TitleTest, ASaveOverADamagedDataFileKeepsTheGoodBackup)
{
    ASSERT_EQ(0, start());
    typeInto(IDC_ARTIST, "First");
    click(IDC_SAVE);
    typeInto(IDC_ARTIST, "Second");
    click(IDC_SAVE);
    const std::string goodBackup = bytes(file("TVINYRA.BAK"));
    // The track file loses its last record's end, as a disk error or a cut copy leaves it.
    std::string cut = bytes(file("TVINYRA.DBF"));
    cut.resize(cut.size() - 30);
    std::ofstream(file("TVINYRA.DBF"), std::ios::binary | std::ios::trunc) << cut;
    typeInto(IDC_ARTIST, "Third");
    click(IDC_SAVE);
    EXPECT_TRUE(boxShown("TrackFileOpen"));
    EXPECT_TRUE(boxShown("File write error\nDatabase maybe corrupted"));
    EXPECT_EQ(goodBackup, bytes(file("TVINYRA.BAK")));
    EXPECT_EQ(cut, bytes(file("TVINYRA.DBF")));
    EXPECT_TRUE(TitlesChanged);   // the titles were not saved, and are asked about again
    answer(IDNO);
    EXPECT_EQ(0, close());
}

TEST_F(TitleTest, AKilledSaveLosesNeitherTheBackupsNorTheNextSave)
{
    ASSERT_EQ(0, start());
    struct Case {
        const char* name;
        bool savedBefore;
    } cases[] = {{"first save of the disc", false}, {"a later save", true}};
    for (const Case& c : cases) {
        if (c.savedBefore) {
            typeInto(IDC_ARTIST, "Earlier");
            click(IDC_SAVE);
            click(IDC_SAVE);   // with backups of a saved disc
        }
        const auto before = databaseFiles();
        test_support::KillPoints run([] { return SaveDisc() == 0 ? 1 : 0; });
        typeInto(IDC_ARTIST, "Killed");
        ASSERT_EQ(run.runToEnd().exitCode, 1) << c.name;
        ASSERT_GT(run.points(), 10) << c.name;
        for (int point = 0; point < run.points(); ++point) {
            putBack(before);
            answer(IDNO);
            restart();
            typeInto(IDC_ARTIST, "Killed");
            // A run whose calls differ from the counted one (a sanitizer's own) may end before its point.
            const test_support::ChildEnd end = run.runKilledAt(point);
            EXPECT_TRUE(end.killed || end.exitCode == 1) << c.name << " " << point;
            // A backup is the one before or the new one, never cut.
            for (const std::string bak : {"DVINYRA.BAK", "TVINYRA.BAK"}) {
                const auto old = before.find(bak);
                const bool kept = old == before.end() ? !std::filesystem::exists(file(bak)) : bytes(file(bak)) == old->second;
                EXPECT_TRUE(kept || bytes(file(bak)) == before.at(bak.substr(0, 7) + ".DBF"))
                    << c.name << ": " << bak << " after a kill at " << point;
            }
            // The next run reads the disc without an error and saves it into the same records.
            answer(IDNO);
            restart();
            click(IDC_SAVE);
            for (const Box& b : boxes())
                EXPECT_EQ("Save current track list", b.text) << c.name << " " << point;
            EXPECT_EQ(1u, records("DVINYRA.DBF")) << c.name << " " << point;
            EXPECT_EQ(3u, records("TVINYRA.DBF")) << c.name << " " << point;
        }
        putBack(before);
        answer(IDNO);
        restart();
    }
    EXPECT_EQ(0, close());
}

TEST_F(TitleTest, RemovingTheDiscAsksOnceAboutChangedTitles)
{
    ASSERT_EQ(0, start());
    typeInto(IDC_DISC, "Unsaved");
    selectRow(2);
    typeInto(IDC_TRACKTITLE, "Last one");
    key(VK_RETURN);
    click(IDC_PLAY);
    tick();
    answer(IDYES);
    ejectDisc();
    tick(3);
    int asked = 0;
    for (const Box& b : boxes())
        asked += b.text == "Save current track list";
    EXPECT_EQ(1, asked);
    EXPECT_EQ("", text(IDC_DISC));
    insertDisc(pc().file("disc.cue"));
    tick(3);
    EXPECT_EQ("Unsaved", text(IDC_DISC));
    // The track titles were saved with the disc's, after the disc had gone.
    EXPECT_EQ("Last one", std::string(TrackOf(3).title));
    EXPECT_EQ(0, close());
}

TEST_F(TitleTest, ExclusionsAreSavedWithTheTitles)
{
    ASSERT_EQ(0, start());
    selectRow(1);
    command(IDC_DELETE);
    click(IDC_SAVE);
    restart();
    EXPECT_EQ(eAudioTrack | eExcluded, TrackOf(2).flags);
    command(IDC_INCLUDE_ALL);
    EXPECT_EQ(eAudioTrack, TrackOf(2).flags);
    EXPECT_EQ(0, close());
}

TEST_F(TitleTest, ReadOnlyFilesAreMadeWritableAndFewerTrackRecordsKeepDefaults)
{
    ASSERT_EQ(0, start());
    ASSERT_EQ(0, close());
    // The first run made the files; the track file now knows only the first track of this disc.
    {
        dbf::Table tracks;
        ASSERT_EQ(dbf::Status::ok, tracks.open("C:\\TAVIK\\TVINYRA.DBF"));
        ASSERT_EQ(dbf::Status::ok, tracks.openIndex("C:\\TAVIK\\TVINYRA.NDX"));
        ASSERT_EQ(dbf::Status::ok, tracks.appendBlank());
        tracks.assignText("KEY", "   386C2");
        tracks.assignNumber("TRACK", 1);
        tracks.assignText("MODE", " 2");
        tracks.assignText("NAME", "Low tone");
        ASSERT_EQ(dbf::Status::ok, tracks.close());
    }
    std::filesystem::permissions(file("TVINYRA.DBF"), std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::remove);
    ResetPlayerState();
    ASSERT_EQ(0, start());
    EXPECT_EQ("Low tone", std::string(TrackOf(1).title));
    EXPECT_EQ("Track 02", std::string(TrackOf(2).title));
    EXPECT_EQ("Track 03", std::string(TrackOf(3).title));
    EXPECT_TRUE((std::filesystem::status(file("TVINYRA.DBF")).permissions() & std::filesystem::perms::owner_write) !=
                std::filesystem::perms::none);
    EXPECT_EQ(0, close());
}

TEST_F(TitleTest, LostIndexesAreRebuiltFromTheDataFiles)
{
    ASSERT_EQ(0, start());
    typeInto(IDC_ARTIST, "Indexed");
    click(IDC_SAVE);
    std::ofstream(file("DVINYRA.NDX"), std::ios::binary | std::ios::trunc) << "broken";
    command(IDC_REINDEX);
    restart();
    EXPECT_EQ("Indexed", text(IDC_ARTIST));
    EXPECT_TRUE(boxes().empty());
    EXPECT_EQ(0, close());
}

TEST_F(TitleTest, WithTheDatabaseOffNothingIsReadWrittenOrAsked)
{
    setting("DatabaseOff", "1");
    ASSERT_EQ(0, start());
    typeInto(IDC_ARTIST, "Nowhere");
    EXPECT_EQ(0, close());
    EXPECT_FALSE(std::filesystem::exists(file("DVINYRA.DBF")));
    EXPECT_TRUE(boxes().empty());
}

TEST_F(TitleTest, ADatabaseThatCannotBeOpenedIsReported)
{
    std::ofstream(file("DVINYRA.DBF"), std::ios::binary) << "not a data file";
    ASSERT_EQ(0, start());
    ASSERT_GE(boxes().size(), 2u);
    EXPECT_EQ("DiskFileOpen", boxes()[0].text);
    EXPECT_EQ("C:\\TAVIK\\DVINYRA.DBF", boxes()[0].caption);
    EXPECT_EQ("File read error\nDatabase maybe corrupted", boxes()[1].text);
    EXPECT_EQ("Artist Title", text(IDC_ARTIST));
    EXPECT_EQ(0, close());
}

}  // namespace
}  // namespace player_test
