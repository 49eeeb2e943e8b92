// The installed demo: this build installed into a temporary prefix, the prefix then moved, and
// the demo started from the root folder, where none of its data files are. It must find them
// in the installed data folder beside it and draw the golden picture; --data names a folder
// that replaces the lookup; the working directory still comes first.
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include <sys/stat.h>

#include "app/GoldenCases.h"
#include "tests/e2e/DemoSession.h"
#include "tests/e2e/GoldenPicture.h"
#include "tests/e2e/PngFile.h"

namespace {

bool Contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

// The words of a manual page's section as a reader sees them: font changes dropped, "\-" a
// hyphen, words split at spaces, quotes, commas and brackets.
std::vector<std::string> SectionWords(const std::string& page, const std::string& section)
{
    const std::size_t from = page.find("\n.SH " + section + "\n");
    if (from == std::string::npos)
        return {};
    std::string text = page.substr(from, page.find("\n.SH ", from + 1) - from);
    for (const char* font : {"\\fB", "\\fI", "\\fR", "\\fP"})
        for (std::size_t at; (at = text.find(font)) != std::string::npos;)
            text.erase(at, 3);
    for (std::size_t at; (at = text.find("\\-")) != std::string::npos;)
        text.erase(at, 1);
    std::vector<std::string> words;
    std::string word;
    for (char c : text + " ") {
        if (std::string(" \n\t\",()").find(c) == std::string::npos) {
            word += c;
        } else if (!word.empty()) {
            words.push_back(word);
            word.clear();
        }
    }
    return words;
}

}  // namespace

class InstalledDemo : public DemoTest {
protected:
    InstalledDemo()
    {
        screenWidth = 1024;
        screenHeight = 768;
    }

    void SetUp() override
    {
        DemoTest::SetUp();
        if (HasFatalFailure())
            return;
        const std::string installed = temp->File("installed");
        const std::string command = std::string("'") + FUR_CMAKE_COMMAND + "' --install '" +
                                    FUR_BUILD_DIR + "' --prefix '" + installed + "' > '" +
                                    temp->File("install.txt") + "' 2>&1";
        ASSERT_EQ(std::system(command.c_str()), 0) << ReadWholeFile(temp->File("install.txt"));
        // A moved prefix must work as well as the one installed to.
        prefix = temp->File("moved");
        ASSERT_EQ(std::rename(installed.c_str(), prefix.c_str()), 0);
    }

    // Runs the installed demo from `folder` with the golden arguments for the terrain and
    // `extra`; its standard error.
    std::string RunFrom(const std::string& folder, const std::vector<std::string>& extra,
                        Picture* picture)
    {
        const std::string shot = temp->File("shot.png");
        std::remove(shot.c_str());
        DemoOptions options;
        options.runDir = folder;
        options.binary = prefix + "/bin/furdemo";
        options.args = GoldenArguments("terrain", shot);
        options.args.insert(options.args.end(), extra.begin(), extra.end());
        demo = std::make_unique<DemoProcess>(options, x->Name(), temp->Path());
        EXPECT_EQ(demo->WaitForExit(120), 0) << demo->StandardError();
        EXPECT_TRUE(ReadPng(shot, picture)) << "no screenshot; standard error:\n"
                                            << demo->StandardError();
        return demo->StandardError();
    }

    std::string prefix;
};

TEST_F(InstalledDemo, InstallsTheProgramItsDataTheManualAndTheDesktopEntry)
{
    struct stat info;
    ASSERT_EQ(stat((prefix + "/bin/furdemo").c_str(), &info), 0);
    EXPECT_TRUE(info.st_mode & S_IXUSR);
    // The data files are the sources (the programs with the bend put in) and the generators'
    // output, not the run folder's copies.
    for (const char* program : {"p1.vsh", "p2.vsh"})
        EXPECT_EQ(ReadWholeFile(prefix + "/share/furdemo/" + program),
                  SourceProgramWithBend(std::string("data/") + program))
            << program;
    for (const char* texture : {"grass2.tga", "fins.tga", "fur.tga", "blades.tga", "fins-fur.tga"})
        EXPECT_EQ(ReadWholeFile(prefix + "/share/furdemo/" + texture),
                  ReadWholeFile(std::string(FUR_BUILD_DIR) + "/data/" + texture))
            << texture;
    const std::string manual = ReadWholeFile(prefix + "/share/man/man6/furdemo.6");
    EXPECT_TRUE(Contains(manual, ".TH FURDEMO 6")) << manual;
    EXPECT_TRUE(Contains(manual, "\\fB\\-\\-data\\fR \\fIDIR\\fR")) << "options from --help:\n"
                                                                    << manual;
    const std::string entry = ReadWholeFile(prefix + "/share/applications/furdemo.desktop");
    EXPECT_TRUE(Contains(entry, "[Desktop Entry]\n")) << entry;
    EXPECT_TRUE(Contains(entry, "\nExec=furdemo\n")) << entry;
    // The entry's icon, by the name it gives, in the icon theme's folders.
    EXPECT_TRUE(Contains(entry, "\nIcon=furdemo\n")) << entry;
    EXPECT_EQ(ReadWholeFile(prefix + "/share/icons/hicolor/256x256/apps/furdemo.png"),
              ReadWholeFile(SourceDir() + "/dist/furdemo.png"));
    EXPECT_EQ(ReadWholeFile(prefix + "/share/icons/hicolor/scalable/apps/furdemo.svg"),
              ReadWholeFile(SourceDir() + "/dist/furdemo.svg"));
    const std::string metainfo =
        ReadWholeFile(prefix + "/share/metainfo/example.shellfur.furdemo.metainfo.xml");
    EXPECT_TRUE(Contains(metainfo, "<launchable type=\"desktop-id\">furdemo.desktop</launchable>"))
        << metainfo;
    EXPECT_TRUE(Contains(ReadWholeFile(prefix + "/share/doc/furdemo/LICENSE"), "MIT License"));
    EXPECT_TRUE(Contains(ReadWholeFile(prefix + "/share/doc/furdemo/NEWS"), "Shell fur 1.1.0"));
}

// The manual's FILES section names every data file installed, and the golden pictures' folder
// with the files in it that are not pictures.
TEST_F(InstalledDemo, TheManualNamesEveryDataFileInstalled)
{
    const std::vector<std::string> words =
        SectionWords(ReadWholeFile(prefix + "/share/man/man6/furdemo.6"), "FILES");
    ASSERT_FALSE(words.empty()) << "the manual has a FILES section";
    auto named = [&](const std::string& name) {
        return std::find(words.begin(), words.end(), name) != words.end();
    };
    const std::string data = prefix + "/share/furdemo";
    const std::vector<std::string> installed = FolderEntries(data);
    EXPECT_GE(installed.size(), 8u) << "the programs, the textures and golden/ are installed";
    for (const std::string& name : installed)
        EXPECT_TRUE(named(name)) << name << " is installed but not named in FILES";
    for (const std::string& name : FolderEntries(data + "/golden")) {
        const bool picture = name.size() > 4 && name.compare(name.size() - 4, 4, ".png") == 0;
        EXPECT_TRUE(picture || named(name))
            << "golden/" << name << " is installed but not named in FILES";
    }
}

TEST_F(InstalledDemo, TheDesktopEntryNamesTheClassOfTheWindow)
{
    // A taskbar ties a window to its entry by this class.
    const std::string entry = ReadWholeFile(prefix + "/share/applications/furdemo.desktop");
    const std::string key = "\nStartupWMClass=";
    const size_t at = entry.find(key);
    ASSERT_NE(at, std::string::npos) << entry;
    const size_t end = entry.find('\n', at + key.size());
    const std::string windowClass = entry.substr(at + key.size(), end - at - key.size());
    DemoOptions options;
    options.runDir = "/";
    options.binary = prefix + "/bin/furdemo";
    options.args = {"--size", "320x200"};
    demo = std::make_unique<DemoProcess>(options, x->Name(), temp->Path());
    EXPECT_NE(x->WaitForClientByClass(windowClass.c_str(), demo->Pid(), 60), 0u)
        << "no window of class '" << windowClass << "'";
}

TEST_F(InstalledDemo, UninstallRemovesWhatWasInstalledAndNothingElse)
{
    // Back where the installation was made, a file of the user's beside the demo's in each of
    // its folders, and a folder of the demo's that the user keeps nothing in.
    const std::string installed = temp->File("installed");
    ASSERT_EQ(std::rename(prefix.c_str(), installed.c_str()), 0);
    const std::vector<std::string> own = {installed + "/bin/other-program",
                                          installed + "/share/furdemo/my-p2.vsh"};
    for (const std::string& file : own) {
        std::ofstream(file) << "mine\n";
        ASSERT_EQ(ReadWholeFile(file), "mine\n") << file;
    }
    const std::string manifest =
        ReadWholeFile(std::string(FUR_BUILD_DIR) + "/install_manifest.txt");
    ASSERT_TRUE(Contains(manifest, installed + "/bin/furdemo\n")) << manifest;

    const std::string command = std::string("'") + FUR_CMAKE_COMMAND + "' --build '" +
                                FUR_BUILD_DIR + "' --target uninstall > '" +
                                temp->File("uninstall.txt") + "' 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << ReadWholeFile(temp->File("uninstall.txt"));
    struct stat info;
    size_t start = 0;
    while (start < manifest.size()) {
        size_t end = manifest.find('\n', start);
        if (end == std::string::npos)
            end = manifest.size();
        const std::string path = manifest.substr(start, end - start);
        EXPECT_NE(lstat(path.c_str(), &info), 0) << path << " is still there";
        start = end + 1;
    }
    for (const std::string& file : own)
        EXPECT_EQ(ReadWholeFile(file), "mine\n") << file;
    EXPECT_NE(stat((installed + "/share/doc/furdemo").c_str(), &info), 0)
        << "the demo's emptied folder is removed";
    for (const char* folder : {"/share/applications", "/share/icons/hicolor/256x256/apps"})
        EXPECT_EQ(stat((installed + folder).c_str(), &info), 0)
            << folder << ": a folder that is not the demo's own stays, even when emptied";
}

TEST_F(InstalledDemo, StartedFromTheRootFolderDrawsTheGoldenPicture)
{
    Picture picture;
    const std::string err = RunFrom("/", {}, &picture);
    EXPECT_EQ(err, "furdemo: reading data files from " + prefix + "/share/furdemo\n");
    ExpectGoldenPicture("terrain", picture, x->Name(), false);
}

TEST_F(InstalledDemo, DataNamesTheOnlyFolderReadFrom)
{
    // A full copy gives the golden picture and only its own line.
    const std::string own = temp->File("own");
    ASSERT_EQ(mkdir(own.c_str(), 0755), 0);
    ASSERT_TRUE(CopyDemoDataFiles(own, {}));
    Picture picture;
    std::string err = RunFrom("/", {"--data", own}, &picture);
    EXPECT_EQ(err, "furdemo: reading data files from " + own + "\n");
    ExpectGoldenPicture("terrain", picture, x->Name(), false);

    // A file missing there is not taken from anywhere else.
    ASSERT_EQ(std::remove((own + "/grass2.tga").c_str()), 0);
    err = RunFrom("/", {"--data=" + own}, &picture);
    EXPECT_TRUE(Contains(err, "furdemo: " + own + "/grass2.tga: cannot open it")) << err;
    EXPECT_FALSE(Contains(err, prefix)) << err;
}

TEST_F(InstalledDemo, TheWorkingDirectoryComesFirst)
{
    // The working directory's grass2.tga is taken, so its refusal is reported under its own
    // name; the two programs, missing there, come from the installed folder.
    const std::string work = temp->File("work");
    ASSERT_EQ(mkdir(work.c_str(), 0755), 0);
    ASSERT_EQ(mkdir((work + "/grass2.tga").c_str(), 0755), 0);
    Picture picture;
    const std::string err = RunFrom(work, {}, &picture);
    EXPECT_TRUE(Contains(err, "furdemo: reading data files from " + prefix + "/share/furdemo\n"))
        << err;
    EXPECT_TRUE(Contains(err, "furdemo: grass2.tga: refused: not a regular file but a directory"))
        << err;
}

// --validate from the installation: every golden case drawn and held to the pictures installed
// with the data files, on the references' renderer with the golden tolerance, on another
// renderer with the block measure; and a real fault, put into a copy of the installed data
// files or the environment, fails both measures. The stories with another renderer or a fault
// validate a few cases of the list (both models plain, multisampled, and with every look at
// once), copied with the pictures into a data folder of their own.
class InstalledValidation : public InstalledDemo {
protected:
    // The installed program's --validate with `extra`, from the root folder; its exit status.
    int Validate(const std::vector<std::string>& extra,
                 const std::vector<std::pair<std::string, std::string>>& env = {})
    {
        DemoOptions options;
        options.runDir = "/";
        options.binary = prefix + "/bin/furdemo";
        options.args = {"--validate"};
        options.args.insert(options.args.end(), extra.begin(), extra.end());
        options.env = env;
        demo = std::make_unique<DemoProcess>(options, x->Name(), temp->Path());
        return demo->WaitForExit(150);
    }

    std::vector<std::string> Lines() const
    {
        std::vector<std::string> lines;
        std::string out = demo->StandardOutput();
        for (std::size_t newline; (newline = out.find('\n')) != std::string::npos;) {
            lines.push_back(out.substr(0, newline));
            out.erase(0, newline + 1);
        }
        return lines;
    }

    static std::vector<GoldenCase> ListedCases(const std::string& path)
    {
        std::vector<GoldenCase> cases;
        std::string error;
        EXPECT_TRUE(ReadGoldenCases(path, &cases, &error)) << error;
        return cases;
    }

    // A copy of the installed data folder with its golden pictures, listing only the few cases
    // named above; the folder to break and to validate with --data.
    std::string FewCasesCopy()
    {
        const std::string copy = temp->File("data");
        const std::string command = "cp -r '" + prefix + "/share/furdemo' '" + copy + "'";
        EXPECT_EQ(std::system(command.c_str()), 0);
        std::ofstream list(copy + "/golden/cases.json", std::ios::trunc);
        const char* separator = "[\n";
        for (const GoldenCase& c : ListedCases(SourceDir() + "/tests/golden/cases.json")) {
            if (c.name != "terrain" && c.name != "torus" && c.name != "torus-msaa-4" &&
                c.name != "terrain-look-best")
                continue;
            list << separator << "{\"name\": \"" << c.name << "\", \"model\": \"" << c.model
                 << "\", \"frames\": " << c.frames << ", \"options\": [";
            for (std::size_t i = 0; i < c.options.size(); ++i)
                list << (i ? ", " : "") << '"' << c.options[i] << '"';
            list << "]}";
            separator = ",\n";
        }
        list << "\n]\n";
        return copy;
    }

    // The references' renderer file naming another renderer, so that this one is measured with
    // the block measure.
    static void AsIfAnotherRenderer(const std::string& data)
    {
        std::ofstream(data + "/golden/renderer.txt", std::ios::trunc) << "another / 1.0\n";
    }

    // One line a case of `casesPath`, in its order, saying `verdict` ("matches" or "DIFFERS"),
    // and a last line with the count and the measure.
    void ExpectEveryCase(const std::string& casesPath, const std::string& verdict,
                         const std::string& measure)
    {
        const std::vector<GoldenCase> cases = ListedCases(casesPath);
        const std::vector<std::string> lines = Lines();
        ASSERT_EQ(lines.size(), cases.size() + 1) << demo->StandardOutput();
        for (std::size_t i = 0; i < cases.size(); ++i)
            EXPECT_EQ(lines[i].rfind(cases[i].name + ": " + verdict + " (", 0), 0u) << lines[i];
        const std::string matching = verdict == "matches" ? std::to_string(cases.size()) : "0";
        EXPECT_EQ(lines.back().rfind("furdemo: " + matching + " of " +
                                         std::to_string(cases.size()) + " golden pictures match",
                                     0),
                  0u)
            << lines.back();
        EXPECT_TRUE(Contains(lines.back(), measure)) << lines.back();
    }
};

TEST_F(InstalledValidation, EveryGoldenPictureMatchesOnTheReferencesRenderer)
{
    ASSERT_EQ(Validate({}), 0) << demo->StandardOutput() << demo->StandardError();
    const std::string installed = prefix + "/share/furdemo/golden";
    ExpectEveryCase(installed + "/cases.json", "matches", "with the golden tolerance");
    EXPECT_EQ(ReadWholeFile(installed + "/cases.json"),
              ReadWholeFile(SourceDir() + "/tests/golden/cases.json"));
    for (const GoldenCase& c : ListedCases(installed + "/cases.json"))
        EXPECT_EQ(ReadWholeFile(installed + "/" + c.name + ".png"),
                  ReadWholeFile(SourceDir() + "/tests/golden/" + c.name + ".png"))
            << c.name << ": the installed picture is the source tree's";
    EXPECT_TRUE(demo->StandardError().empty()) << demo->StandardError();
}

// Mesa's other software rasteriser rounds and samples differently and draws no multisampled
// frame: the pixels differ, the blocks' averages stay (measured: no block more than 8.1 levels
// off without multisampling, 21 where the references are multisampled).
TEST_F(InstalledValidation, AnotherConformantRendererMeetsTheBlockMeasure)
{
    const std::string data = FewCasesCopy();
    ASSERT_EQ(Validate({"--data", data}, {{"GALLIUM_DRIVER", "softpipe"}}), 0)
        << demo->StandardOutput() << demo->StandardError();
    ExpectEveryCase(data + "/golden/cases.json", "matches", "so with the block measure");
    EXPECT_TRUE(Contains(Lines().back(), "drawn by softpipe")) << Lines().back();
}

// A fault put into the data files or the environment, as a broken installation has it.
struct ValidationFault {
    const char* name;
    void (*breakData)(const std::string& data);
    bool fontsGone;  // Fontconfig without a single font folder: no overlay text can be drawn
};

void PrintTo(const ValidationFault& f, std::ostream* out) { *out << f.name; }

const ValidationFault ValidationFaults[] = {
    {"TextureNotLoaded",
     [](const std::string& data) {
         // The strand textures too: --look best draws with those.
         for (const char* texture : {"/grass2.tga", "/fur.tga", "/blades.tga"})
             std::ofstream(data + texture, std::ios::trunc) << "not an image";
     },
     false},
    {"NoProgramBound",
     [](const std::string& data) {
         for (const char* program : {"/p1.vsh", "/p2.vsh"})
             std::ofstream(data + program, std::ios::trunc) << "!!ARBvp1.0\nNOT A PROGRAM;\nEND\n";
     },
     false},
    {"ShellsInTheWrongOrder",
     [](const std::string& data) {
         // Each program lifts shell i to the height of shell N - 1 - i: the innermost, densest
         // shell is drawn at the top. 0.3 and 0.5 are the models' fur heights.
         for (auto [program, height] : {std::pair{"/p1.vsh", "0.3"}, {"/p2.vsh", "0.5"}}) {
             std::string text = ReadWholeFile(data + program);
             const std::string lift = "MAD lifted.xyz, inNormal, shell, inPos;";
             const std::size_t at = text.find(lift);
             ASSERT_NE(at, std::string::npos) << program;
             text.replace(at, lift.size(),
                          std::string("PARAM top = { ") + height + ", " + height + ", " + height +
                              ", " + height +
                              " };\nTEMP down;\nSUB down, top, shell;\n"
                              "MAD lifted.xyz, inNormal, down, inPos;");
             std::ofstream(data + program, std::ios::trunc) << text;
         }
     },
     false},
    {"OverlayMissing", [](const std::string&) {}, true},
};

class InstalledValidationFault : public InstalledValidation,
                                 public ::testing::WithParamInterface<ValidationFault> {};

TEST_P(InstalledValidationFault, FailsBothMeasures)
{
    const ValidationFault& fault = GetParam();
    const std::string data = FewCasesCopy();
    fault.breakData(data);
    std::vector<std::pair<std::string, std::string>> env;
    if (fault.fontsGone) {
        const std::string fonts = temp->File("fonts.conf");
        std::ofstream(fonts) << "<?xml version=\"1.0\"?>\n<fontconfig><dir>" << temp->File("none")
                             << "</dir><cachedir>" << temp->File("cache")
                             << "</cachedir></fontconfig>\n";
        env.push_back({"FONTCONFIG_FILE", fonts});
    }
    const std::string cases = data + "/golden/cases.json";
    EXPECT_EQ(Validate({"--data", data}, env), 1) << demo->StandardOutput();
    ExpectEveryCase(cases, "DIFFERS", "with the golden tolerance");
    AsIfAnotherRenderer(data);
    EXPECT_EQ(Validate({"--data", data}, env), 1) << demo->StandardOutput();
    ExpectEveryCase(cases, "DIFFERS", "so with the block measure");
}

INSTANTIATE_TEST_SUITE_P(Faults, InstalledValidationFault, ::testing::ValuesIn(ValidationFaults),
                         [](const ::testing::TestParamInfo<ValidationFault>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(InstalledValidation, MissingPicturesOrAWrongCommandLineFail)
{
    const std::string empty = temp->File("empty");
    ASSERT_EQ(mkdir(empty.c_str(), 0755), 0);
    EXPECT_EQ(Validate({"--data", empty}), 1);
    EXPECT_EQ(demo->StandardError(),
              "furdemo: --validate: " + empty + "/golden/cases.json: cannot be read\n");
    const std::string data = FewCasesCopy();
    ASSERT_EQ(std::remove((data + "/golden/torus.png").c_str()), 0);
    EXPECT_EQ(Validate({"--data", data}), 1);
    EXPECT_TRUE(Contains(demo->StandardOutput(),
                         "\ntorus: FAILED: no readable reference " + data + "/golden/torus.png\n"))
        << demo->StandardOutput();
    EXPECT_TRUE(Contains(demo->StandardOutput(), "\ntorus-msaa-4: matches ("))
        << demo->StandardOutput();
    EXPECT_EQ(Validate({"--frames", "3"}), 2);
    EXPECT_EQ(
        demo->StandardError().rfind("furdemo: --validate takes no other option but --data\n", 0),
        0u)
        << demo->StandardError();
}

// Where /proc is not mounted, the executable's folder and with it the installed data folder
// cannot be found: one line says so and how to name the folder, before the files missing from
// the working directory are reported; the run still ends as usual.
TEST_F(InstalledDemo, WithoutProcTheMissingDataFolderIsSaid)
{
    const std::string shot = temp->File("shot.png");
    DemoOptions options;
    options.runDir = "/";
    options.binary = prefix + "/bin/furdemo";
    options.hiddenProc = true;
    options.args = GoldenArguments("terrain", shot);
    demo = std::make_unique<DemoProcess>(options, x->Name(), temp->Path());
    const int status = demo->WaitForExit(120);
    if (status == 125)
        GTEST_SKIP() << "the demo could not be started with /proc hidden (it needs root): "
                     << demo->StandardError();
    EXPECT_EQ(status, 0) << demo->StandardError();
    const std::string err = demo->StandardError();
    const std::string line =
        "furdemo: the installed data folder cannot be found (the system does not say where this "
        "program is); name the data folder with --data DIR\n";
    EXPECT_EQ(err.rfind(line, 0), 0u) << err;
    EXPECT_EQ(err.find(line, 1), std::string::npos) << "said once: " << err;
    EXPECT_TRUE(Contains(err, "furdemo: grass2.tga: cannot open it")) << err;
}
