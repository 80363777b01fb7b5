// Where tarnwell.ini lives: the place rule on its own, and rini and wini on the sim's real
// files with folders and files the user may not write.
#include <filesystem>
#include <optional>

#include "settings/location.h"
#include "settings/settings.h"
#include "sim_fixture.h"

namespace tw::test {
namespace {

// Checks which settings file the program reads and which one it writes. The first two tests feed
// tables of plain values to chooseSettingsPlace and xdgConfigHome, so the rule is tested as a
// function of its arguments. The later two build a program folder and a home folder on disk, mark
// paths read-only in the sim, and go through rini and wini. There the environment, the files and
// the read-only marks are set up before the first read or write, and afterwards the files
// themselves are compared.
TEST(SettingsPlaceRule, BesideTheProgramWhenItCanBeKeptThereElseTheUsersFile) {
    const std::string b = "/opt/tw/tarnwell.ini", u = "/home/u/.config/tarnwell/tarnwell.ini";
    struct Case {
        const char* what;
        // Rows with four values leave installed at its default, which has to be false: {false,
        // false, true, false} expects the file beside the program, while the same facts with
        // installed true expect the user's file.
        PlaceFacts facts;  // besideExists, besideWritable, folderWritable, userExists, installed
        std::string user;
        // read and write differ only in the rows with a seed: b is read, u is written, and
        // seedFrom is b. An empty seedFrom with firstWrite true means the user's file starts out
        // new, with nothing to copy.
        SettingsPlace want;  // read, write, seedFrom, user, firstWrite
    } cases[] = {
        {"portable: the file is there and can be written", {true, true, false, false}, u, {b, b, "", false, false}},
        {"portable: no file yet, the folder can be written", {false, false, true, false}, u, {b, b, "", false, false}},
        {"portable wins over a user's file", {true, true, true, true}, u, {b, b, "", false, false}},
        {"read-only file: read it until the first write copies it",
         {true, false, true, false},
         u,
         {b, u, b, true, true}},
        {"read-only file, the user's file exists", {true, false, true, true}, u, {u, u, "", true, false}},
        {"read-only folder, no file anywhere", {false, false, false, false}, u, {u, u, "", true, true}},
        {"read-only folder, the user's file exists", {false, false, false, true}, u, {u, u, "", true, false}},
        {"no user folder: beside the program, as ever", {true, false, false, false}, "", {b, b, "", false, false}},
        {"no user folder, read-only folder", {false, false, false, false}, "", {b, b, "", false, false}},
        {"installed, the folder writable: the user's file",
         {false, false, true, false, true},
         u,
         {u, u, "", true, true}},
        {"installed: an earlier version's file beside it is the seed",
         {true, true, true, false, true},
         u,
         {b, u, b, true, true}},
        {"installed, the user's file exists", {true, true, true, true, true}, u, {u, u, "", true, false}},
        {"installed, no user folder: beside the program",
         {false, false, true, false, true},
         "",
         {b, b, "", false, false}},
    };
    for (const Case& c : cases) {
        // An empty user path outranks the other facts: even with a read-only folder or an
        // installed copy, the result is b for both reading and writing.
        const SettingsPlace got = chooseSettingsPlace(b, c.user, c.facts);
        EXPECT_EQ(got.read, c.want.read) << c.what;
        EXPECT_EQ(got.write, c.want.write) << c.what;
        EXPECT_EQ(got.seedFrom, c.want.seedFrom) << c.what;
        EXPECT_EQ(got.user, c.want.user) << c.what;
        // In this table firstWrite is true just when the user's file is chosen and does not exist
        // yet; once it exists, the file beside the program is neither read nor copied.
        EXPECT_EQ(got.firstWrite, c.want.firstWrite) << c.what;
    }
}

// Only an absolute path counts, for either variable. An accepted XDG value comes back untouched,
// trailing slash included, while a home of "/" must give "/.config" without a doubled slash. With
// no absolute path in either, the result is empty.
TEST(SettingsPlaceRule, XdgConfigHomeAbsoluteElseDotConfigInHome) {
    struct Case {
        const char* xdg;
        const char* home;
        std::string want;
    } cases[] = {
        {"/cfg", "/home/u", "/cfg"},
        {"/cfg/", "/home/u", "/cfg/"},
        {nullptr, "/home/u", "/home/u/.config"},
        {"", "/home/u", "/home/u/.config"},     // set but empty: as unset
        {"cfg", "/home/u", "/home/u/.config"},  // relative: not valid, ignored
        {nullptr, "/", "/.config"},
        {nullptr, nullptr, ""},
        {nullptr, "relative", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(xdgConfigHome(c.xdg, c.home), c.want) << (c.xdg ? c.xdg : "(unset)") << " " << (c.home ? c.home : "");
}

// A program folder and a home folder on real files; the sim refuses writes where the user may not.
TEST(SettingsPlace, ReadsAndWritesGoWhereTheRuleSays) {
    // The wx values differ so that the number read tells which file it came from: 11 beside the
    // program, 22 the user's. Only this text holds ct2, which shows whether the whole file was
    // copied or just one value.
    const std::string kBeside = "[wx]\r\nwx=11\r\n[timer]\r\nct2=8\r\n";
    const std::string kUsers = "[wx]\r\nwx=22\r\n";
    enum class Xdg { Unset, Absolute, Relative };
    struct Case {
        const char* what;
        Xdg xdg;
        std::optional<std::string> beside;  // the file beside the program before the start
        bool besideReadOnly, folderReadOnly;
        std::optional<std::string> user;  // the user's file before the start
        // 50 is what a start reads when neither file exists.
        int32_t wx;                       // what the start reads
        bool writesBeside;                // the write lands beside the program, else in the user's file
        std::string userAfter;            // the user's file after the write ("" absent)
        bool installed = false;           // the installer's mark stands beside the program
    } cases[] = {
        {"portable copy with its file", Xdg::Unset, kBeside, false, false, std::nullopt, 11, true, ""},
        {"portable copy, first start", Xdg::Unset, std::nullopt, false, false, std::nullopt, 50, true, ""},
        {"read-only file: the user's file starts as its copy", Xdg::Unset, kBeside, true, false, std::nullopt, 11,
         false, "[wx]\r\nwx=11\r\n[timer]\r\nct2=8\r\n[wy]\r\nwy=77\r\n"},
        {"read-only folder: the file cannot be replaced, copied", Xdg::Unset, kBeside, false, true, std::nullopt, 11,
         false, "[wx]\r\nwx=11\r\n[timer]\r\nct2=8\r\n[wy]\r\nwy=77\r\n"},
        {"read-only folder, no file: a new user's file", Xdg::Unset, std::nullopt, false, true, std::nullopt, 50, false,
         "[wy]\r\nwy=77\r\n"},
        {"the user's file exists: no copy again", Xdg::Unset, kBeside, true, true, kUsers, 22, false,
         "[wx]\r\nwx=22\r\n[wy]\r\nwy=77\r\n"},
        {"XDG_CONFIG_HOME names the folder", Xdg::Absolute, std::nullopt, false, true, std::nullopt, 50, false,
         "[wy]\r\nwy=77\r\n"},
        {"a relative XDG_CONFIG_HOME is ignored", Xdg::Relative, std::nullopt, false, true, std::nullopt, 50, false,
         "[wy]\r\nwy=77\r\n"},
        {"installed, writable folder: a new user's file", Xdg::Unset, std::nullopt, false, false, std::nullopt, 50,
         false, "[wy]\r\nwy=77\r\n", true},
        {"installed over an earlier version's file: read once as the seed", Xdg::Unset, kBeside, false, false,
         std::nullopt, 11, false, "[wx]\r\nwx=11\r\n[timer]\r\nct2=8\r\n[wy]\r\nwy=77\r\n", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new folder for each case keeps the files one case writes from being found by the next.
        TempFolder tmp;
        const std::string prog = tmp.path() + "/Program Folder", home = tmp.path() + "/home/u";
        const std::string xdg = tmp.path() + "/xdg";
        std::filesystem::create_directories(prog);
        std::filesystem::create_directories(home);
        sim::SimPlatform p(prog);
        p.env["HOME"] = home;
        if (c.xdg == Xdg::Absolute) p.env["XDG_CONFIG_HOME"] = xdg;
        if (c.xdg == Xdg::Relative) p.env["XDG_CONFIG_HOME"] = "xdg";
        // The relative case expects the same path as the unset one, under .config in the home
        // folder.
        const std::string userFile = (c.xdg == Xdg::Absolute ? xdg : home + "/.config") + "/tarnwell/tarnwell.ini";
        if (c.beside) writeFile(p.settingsFile(), *c.beside);
        if (c.user) {
            std::filesystem::create_directories(std::filesystem::path(userFile).parent_path());
            writeFile(userFile, *c.user);
        }
        if (c.installed) writeFile(prog + "/" + kInstalledMark, "");
        if (c.besideReadOnly) p.readOnly.insert(p.settingsFile());
        // Marking the folder alone is enough to send the write to the user's file, although the
        // file beside the program is not itself marked: replacing it needs the folder.
        if (c.folderReadOnly) p.readOnly.insert(prog);

        EXPECT_EQ(rini(p, kSettingWx), c.wx);
        // A read never makes a file or a folder.
        EXPECT_EQ(std::filesystem::exists(userFile), c.user.has_value());
        // ct2 tells whether the two files are ever merged. When both exist the user's file is the
        // only one read, and as it has no ct2 the default 7 is expected, not the 8 from beside the
        // program.
        EXPECT_EQ(rini(p, kSettingCt[1]), c.beside && !c.user ? 8 : 7);
        wini(p, kSettingWy, "77");

        // In the seed cases this read comes from another file than the reads above: they used the
        // one beside the program, and the write has since made the user's file, which now takes
        // over.
        EXPECT_EQ(rini(p, kSettingWy), 77);
        // No starting text has a [wy] section, so a write beside the program appends one at the
        // end. When the write goes to the user's file, the one beside the program must stay byte
        // for byte as it was, also after serving as the seed.
        const std::string besideAfter =
            c.writesBeside ? c.beside.value_or("") + "[wy]\r\nwy=77\r\n" : c.beside.value_or("");
        EXPECT_EQ(readFile(p.settingsFile()), besideAfter);
        // Existence is checked apart from the text, as comparing text alone would not tell an
        // empty file from an absent one.
        EXPECT_EQ(std::filesystem::exists(p.settingsFile()), c.beside || c.writesBeside);
        EXPECT_EQ(readFile(userFile), c.userAfter);
        // The count covers the whole case, reads included. The folder is made once, by the write
        // that creates the user's file, and not at all when that file is already there or the
        // write stays beside the program.
        EXPECT_EQ(p.count("CreateFolders"), c.writesBeside || c.user ? 0u : 1u);
    }
}

TEST(SettingsPlace, AUserFolderThatCannotBeMadeLosesTheWriteAndMakesNothing) {
    TempFolder tmp;
    const std::string prog = tmp.path() + "/prog", home = tmp.path() + "/home";
    std::filesystem::create_directories(prog);
    std::filesystem::create_directories(home);
    sim::SimPlatform p(prog);
    p.env["HOME"] = home;
    writeFile(p.settingsFile(), "[seh]\r\nseh=-1\r\n");
    // The read-only program folder turns the write towards the user's file, and the read-only home
    // then keeps .config from being made, so neither place can take it.
    p.readOnly.insert(prog);
    p.readOnly.insert(home);
    wini(p, kSettingSeh, "0");
    // The write is still attempted once. It fails quietly: wini reports nothing here, and the test
    // sees the loss only in the files and in the value read back.
    EXPECT_EQ(p.count("WritePrivateProfileStringA"), 1u);
    EXPECT_FALSE(std::filesystem::exists(home + "/.config"));
    // There is no falling back to the file beside the program when the user's folder fails.
    EXPECT_EQ(readFile(p.settingsFile()), "[seh]\r\nseh=-1\r\n");
    EXPECT_EQ(rini(p, kSettingSeh), -1);  // the earlier value stays
}

}  // namespace
}  // namespace tw::test
