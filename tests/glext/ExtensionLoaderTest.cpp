// The extension loader against the real driver (Mesa under Xvfb): which flags it sets, which
// pointers it fills and which it leaves alone, and the same with an extension switched off
// through Mesa's override variable, in a process of its own.
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "glext/Extensions.h"
#include "tests/support/GlTestContext.h"

namespace {

// The pointer variable is a template argument, so every registry entry gets its own function with
// the one signature bool(*)(), whatever type the entry point has. That lets pointers of many types
// share one table column. The variable is read at each call, so a later load is seen.
template <auto* Pointer>
bool IsSet()
{
    return *Pointer != nullptr;
}

// Every load of the registry with its group's flag and a test of its pointer, as constant
// tables so that the expansion stays cheap to compile.
struct EntryRow {
    const char* flag;
    const char* name;
    // Address of the live flag, not a copy: the table can exist before the loader has run, and
    // each read gives the flag as it is at that moment.
    const int* flagValue;
    bool (*isSet)();
};

// An entry point that two groups load gets two rows with the same name and the same test, but
// different flags. The flag name passes through GL_ENTRY into ROW, so it is macro-expanded before
// # quotes it; if GL_ARB_imaging were still defined as 1 here, the row would not compile.
const EntryRow kEntries[] = {
#define ROW(flag, name) {#flag, #name, &ExtensionFlags.flag, &IsSet<&glext::name>},
#define GL_ENTRY(flag, name, type) ROW(flag, name)
#define GL_ENTRY_AGAIN(flag, name) ROW(flag, name)
#define WINDOW_ENTRY(flag, name, type) ROW(flag, name)
#include "glext/ExtensionList.inc"
#undef ROW
};

struct FlagRow {
    const char* name;
    const int* value;
};

// Holds the OpenGL extension and version flags. The window-system flags have their own table
// because the tests expect them all to be 0, while these follow the driver.
const FlagRow kGlFlags[] = {
#define GL_EXTENSION(name) {#name, &ExtensionFlags.name},
#define GL_VERSION_FLAG(flag) {#flag, &ExtensionFlags.flag},
#include "glext/ExtensionList.inc"
};

const FlagRow kWindowFlags[] = {
#define WINDOW_EXTENSION(name) {#name, &ExtensionFlags.name},
#include "glext/ExtensionList.inc"
};

// One pointer of the registry: whether it is set, and whether any group that loads it
// (two groups for the shared blend pair) has its flag set.
struct PointerState {
    bool set = false;
    bool anyFlag = false;
    std::set<std::string> flags;
};

// Folds the rows by name, so the 538 loads become 536 states. A shared pointer's second row
// overwrites set with the same answer but adds its flag: with GL_VERSION_1_4 at 1 and
// GL_ARB_imaging at 0, glBlendColor still ends with anyFlag true.
std::map<std::string, PointerState> PointerStates()
{
    std::map<std::string, PointerState> states;
    for (const EntryRow& row : kEntries) {
        PointerState& state = states[row.name];
        state.set = row.isSet();
        state.anyFlag = state.anyFlag || *row.flagValue == 1;
        state.flags.insert(row.flag);
    }
    return states;
}

// Copies the values as they are now, so it has to be called after the loader run that is to be
// checked.
std::map<std::string, int> GlFlags()
{
    std::map<std::string, int> flags;
    for (const FlagRow& row : kGlFlags)
        flags[row.name] = *row.value;
    return flags;
}

// The driver's extensions one by one, through the indexed query of newer contexts: an
// account of the list that does not go through the extension string at all.
std::set<std::string> IndexedExtensions()
{
    std::set<std::string> names;
    const auto getStringi = reinterpret_cast<PFNGLGETSTRINGIPROC>(GetGlProcAddress("glGetStringi"));
    GLint count = 0;
    glGetIntegerv(GL_NUM_EXTENSIONS, &count);
    // Without glGetStringi the loop does not start and the set stays empty, which the caller has
    // to treat as a failure and not as a driver without extensions.
    for (GLint i = 0; getStringi != nullptr && i < count; ++i)
        names.insert(reinterpret_cast<const char*>(getStringi(GL_EXTENSIONS, GLuint(i))));
    return names;
}

class ExtensionLoaderTest : public GlTest {
protected:
    // A fatal failure in the base SetUp only returns from that function, so it is asked for here
    // before the loader runs without a usable context. Flags and pointers are globals that outlive
    // a test, and a new load does not clear the pointers of unflagged groups; a test that changes
    // one must put it back.
    void SetUp() override
    {
        GlTest::SetUp();
        if (!HasFatalFailure())
            ExtensionLoaderInit();
    }
};

TEST_F(ExtensionLoaderTest, FlagsAndEntryPointsTheSceneNeedsAreThere)
{
    EXPECT_EQ(ExtensionFlags.GL_ARB_vertex_program, 1);
    EXPECT_EQ(ExtensionFlags.GL_EXT_texture_filter_anisotropic, 1);
    EXPECT_NE(glext::glGenProgramsARB, nullptr);
    EXPECT_NE(glext::glBindProgramARB, nullptr);
    EXPECT_NE(glext::glProgramStringARB, nullptr);
    EXPECT_NE(glext::glProgramLocalParameter4fARB, nullptr);
    EXPECT_NE(glext::glDeleteProgramsARB, nullptr);

    const std::map<std::string, PointerState> states = PointerStates();
    int vertexProgramPointers = 0;
    for (const auto& [name, state] : states) {
        if (state.flags.count("GL_ARB_vertex_program")) {
            ++vertexProgramPointers;
            EXPECT_TRUE(state.set) << name << " was not fetched";
        }
    }
    // Guards the loop above against passing with nothing checked: if no state carried the flag,
    // none of its expectations would run.
    EXPECT_EQ(vertexProgramPointers, 62);
}

TEST_F(ExtensionLoaderTest, VersionStepsFollowTheDriversVersion)
{
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    ASSERT_NE(version, nullptr);
    const GlVersionSteps steps = VersionStepsFromString(version);
    EXPECT_EQ(ExtensionFlags.GL_VERSION_1_2, steps.version1_2) << version;
    EXPECT_EQ(ExtensionFlags.GL_VERSION_1_3, steps.version1_3) << version;
    EXPECT_EQ(ExtensionFlags.GL_VERSION_1_4, steps.version1_4) << version;
    EXPECT_EQ(ExtensionFlags.GL_VERSION_1_4, 1)
        << "a compatibility context of today's Mesa is far past 1.4: " << version;
    // One entry point from each version step, 1.2, 1.3 and 1.4, so that a flag set without its
    // group being fetched shows up.
    EXPECT_NE(glext::glTexImage3D, nullptr);
    EXPECT_NE(glext::glSampleCoverage, nullptr);
    EXPECT_NE(glext::glBlendColor, nullptr);
}

TEST_F(ExtensionLoaderTest, EveryPointerIsSetExactlyWhenOneOfItsGroupsIsFlagged)
{
    // The null half of this check needs groups the driver lacks; Mesa has neither of these.
    ASSERT_EQ(ExtensionFlags.GL_ATI_vertex_streams, 0)
        << "expected Mesa to lack GL_ATI_vertex_streams";
    ASSERT_EQ(ExtensionFlags.GL_NV_register_combiners, 0)
        << "expected Mesa to lack GL_NV_register_combiners";

    const std::map<std::string, PointerState> states = PointerStates();
    ASSERT_EQ(states.size(), 536u);
    int clear = 0;
    for (const auto& [name, state] : states) {
        // Mesa hands out an entry point for every name asked for, so a flagged group's
        // pointers are all non-null here.
        EXPECT_EQ(state.set, state.anyFlag)
            << name << (state.anyFlag ? " should be fetched" : " should stay null");
        // Counts the names that had to be null, so the equality above is known to have been tried
        // in that direction too.
        clear += state.anyFlag ? 0 : 1;
    }
    // 37 and 13 are the sizes of the two groups asserted absent at the top. It is a lower bound,
    // since other groups, the window-system ones among them, may be clear as well.
    EXPECT_GE(clear, 37 + 13)
        << "at least the ATI vertex-stream and NV register-combiner pointers stay null";
    EXPECT_EQ(glext::glClientActiveVertexStreamATI, nullptr);
    EXPECT_EQ(glext::glCombinerParameterfvNV, nullptr);
}

const EntryRow kOwnEntries[] = {
#define OWN_ENTRY(flag, name, type) {#flag, #name, &OwnFlags.flag, &IsSet<&glext::name>},
#include "glext/OwnEntryList.inc"
};

TEST_F(ExtensionLoaderTest, OwnFlagsFollowTheVersionAndStringAndTheirPointersTheFlags)
{
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    EXPECT_EQ(OwnFlags.GL_VERSION_3_0, VersionReaches(version, 3, 0)) << version;
    EXPECT_EQ(OwnFlags.GL_VERSION_3_3, VersionReaches(version, 3, 3)) << version;
    EXPECT_EQ(OwnFlags.GL_VERSION_3_0, 1) << "today's Mesa has framebuffer objects: " << version;
    EXPECT_EQ(OwnFlags.GL_ARB_sample_shading, IsGlExtensionSupported("GL_ARB_sample_shading"));
    for (const EntryRow& row : kOwnEntries)
        EXPECT_EQ(row.isSet(), *row.flagValue != 0)
            << row.name << (*row.flagValue ? " should be fetched" : " should stay null");
    EXPECT_EQ(OwnGroupLoaded(OwnFlags.GL_VERSION_3_0), 1);
    // From here the flag and one pointer are changed by hand to show that OwnGroupLoaded needs
    // both. The flag goes back to 1 before the pointer is cleared, so the second 0 can only come
    // from the pointer.
    OwnFlags.GL_VERSION_3_0 = 0;
    EXPECT_EQ(OwnGroupLoaded(OwnFlags.GL_VERSION_3_0), 0) << "a clear flag loads no group";
    OwnFlags.GL_VERSION_3_0 = 1;
    const auto kept = glext::glBlitFramebuffer;
    glext::glBlitFramebuffer = nullptr;
    EXPECT_EQ(OwnGroupLoaded(OwnFlags.GL_VERSION_3_0), 0) << "one pointer missing";
    // Compared with the flag itself because the driver may lack this extension: 0 and 1 are both
    // right answers, as long as the missing blit pointer does not alter them.
    EXPECT_EQ(OwnGroupLoaded(OwnFlags.GL_ARB_sample_shading), OwnFlags.GL_ARB_sample_shading)
        << "another group is not affected";
    glext::glBlitFramebuffer = kept;
}

TEST_F(ExtensionLoaderTest, FlagsAgreeWithTheDriversOwnList)
{
    const std::set<std::string> indexed = IndexedExtensions();
    ASSERT_FALSE(indexed.empty()) << "the driver listed no extensions through glGetStringi";
    for (const auto& [name, flag] : GlFlags()) {
        // rfind with position 0 tests for a prefix. Version flags come from the version string and
        // have no entry in the extension list.
        if (name.rfind("GL_VERSION_", 0) == 0)
            continue;
        // Checks both directions, a flag without an extension and an extension without a flag, but
        // only for names in the registry; other extensions of the driver are ignored.
        EXPECT_EQ(flag, indexed.count(name) ? 1 : 0) << name;
    }
}

TEST_F(ExtensionLoaderTest, WindowSystemFlagsAndStringEntryPointsStayClear)
{
    EXPECT_EQ(ExtensionFlags.WGL_ARB_extensions_string, 0);
    EXPECT_EQ(ExtensionFlags.WGL_EXT_extensions_string, 0);
    EXPECT_EQ(glext::wglGetExtensionsStringARB, nullptr);
    EXPECT_EQ(glext::wglGetExtensionsStringEXT, nullptr);
    for (const FlagRow& row : kWindowFlags)
        EXPECT_EQ(*row.value, 0) << row.name;
    EXPECT_EQ(std::size(kWindowFlags), 9u);
    EXPECT_EQ(glext::wglCreatePbufferARB, nullptr);
    EXPECT_EQ(glext::wglSwapIntervalEXT, nullptr);
}

TEST_F(ExtensionLoaderTest, TokenTestReadsTheCurrentContextsString)
{
    EXPECT_EQ(IsGlExtensionSupported("GL_ARB_vertex_program"), 1);
    // A plain substring search would find this name, and the one with a trailing space below,
    // inside the driver's string; only a comparison of whole tokens gives 0 for both.
    EXPECT_EQ(IsGlExtensionSupported("GL_ARB_vertex_progra"), 0)
        << "a prefix of a token is no token";
    EXPECT_EQ(IsGlExtensionSupported("GL_ARB_vertex_program "), 0)
        << "a name with a space is never found";
    EXPECT_EQ(IsGlExtensionSupported(""), 0);
    EXPECT_EQ(IsGlExtensionSupported("GL_ATI_vertex_streams"), 0);
}

TEST_F(ExtensionLoaderTest, LoadedVertexProgramEntryPointsReachTheDriver)
{
    const char text[] = "!!ARBvp1.0\nMOV result.position, vertex.position;\nEND\n";
    GLuint program = 0;
    glext::glGenProgramsARB(1, &program);
    ASSERT_NE(program, 0u);
    glext::glBindProgramARB(GL_VERTEX_PROGRAM_ARB, program);
    glext::glProgramStringARB(GL_VERTEX_PROGRAM_ARB, GL_PROGRAM_FORMAT_ASCII_ARB,
                              GLsizei(std::strlen(text)), text);
    glext::glProgramLocalParameter4fARB(GL_VERTEX_PROGRAM_ARB, 0, 0.5f, 0.5f, 0.5f, 0.5f);
    // Starts at zero, so the 0.5 expected below must have come back from the driver. 0.5 is exact
    // in a float, which allows the comparison without a tolerance.
    GLfloat local[4] = {};
    glext::glGetProgramLocalParameterfvARB(GL_VERTEX_PROGRAM_ARB, 0, local);
    EXPECT_EQ(local[2], 0.5f) << "the local parameter did not reach the program";
    // A generated name counts as a program only once it has been bound, so this also shows that
    // the bind call arrived.
    EXPECT_EQ(glext::glIsProgramARB(program), GL_TRUE);
    glext::glDeleteProgramsARB(1, &program);
    EXPECT_EQ(glext::glIsProgramARB(program), GL_FALSE);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// Has the signature of the stream pointer and serves only as a recognisable address; it is never
// called.
void SentinelStream(GLenum) {}

TEST_F(ExtensionLoaderTest, RunningAgainRefetchesFlaggedGroupsAndLeavesOthersAlone)
{
    glext::glBindProgramARB = nullptr;
    glext::glClientActiveVertexStreamATI = SentinelStream;
    ExtensionLoaderInit();
    EXPECT_NE(glext::glBindProgramARB, nullptr) << "a flagged group is fetched again";
    EXPECT_EQ(glext::glClientActiveVertexStreamATI, &SentinelStream)
        << "a group whose flag is 0 keeps its pointers as they were";
    // The loader would not clear this pointer, and other tests in the same process expect it to be
    // null.
    glext::glClientActiveVertexStreamATI = nullptr;
}

TEST_F(ExtensionLoaderTest, WithoutAVersionStringNoOpenGlFlagIsReported)
{
    ASSERT_EQ(ExtensionFlags.GL_ARB_vertex_program, 1);
    ASSERT_TRUE(MakeGlContextCurrent(nullptr, nullptr));
    if (glGetString(GL_VERSION) != nullptr)
        GTEST_SKIP() << "this OpenGL library answers glGetString without a current context";
    ExtensionLoaderInit();
    // The context comes back before the checks; the flags still hold what the loader found without
    // it.
    MakeGlContextCurrent(gl->dc, gl->context);

    for (const auto& [name, flag] : GlFlags())
        EXPECT_EQ(flag, 0) << name;
    EXPECT_NE(glext::glBindProgramARB, nullptr) << "skipped groups keep the pointers they had";
}

// With MESA_EXTENSION_OVERRIDE=-GL_ARB_vertex_program Mesa leaves the extension out. Mesa
// reads the variable once per process, so the test runs itself again in a child process
// that has it from the start; the child does the checks.
const char kOverride[] = "-GL_ARB_vertex_program";

// Compares the whole value, so another override in the environment still counts as the parent. If
// the variable already has exactly this value, the checks run directly and no child is started.
bool IsOverrideChild()
{
    const char* value = std::getenv("MESA_EXTENSION_OVERRIDE");
    return value != nullptr && std::strcmp(value, kOverride) == 0;
}

TEST(ExtensionOverride, SwitchedOffExtensionHasClearFlagAndNullPointers)
{
    if (!IsOverrideChild()) {
        char self[4096] = {};
        // readlink adds no terminator; the zeroed array and the byte held back supply it.
        const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
        ASSERT_GT(length, 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            setenv("MESA_EXTENSION_OVERRIDE", kOverride, 1);
            // A fork alone would inherit a Mesa that may have read its environment already; exec
            // starts afresh. The filter limits the child to this test, where the variable sends it
            // past the fork.
            execl(
                self, self,
                "--gtest_filter=ExtensionOverride.SwitchedOffExtensionHasClearFlagAndNullPointers",
                static_cast<char*>(nullptr));
            // Reached only when execl fails. _exit skips the exit handlers copied from the parent,
            // and 127 makes the parent's status check fail.
            _exit(127);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status)) << "the child process did not exit normally";
        EXPECT_EQ(WEXITSTATUS(status), 0)
            << "the checks in the child process failed (its output is above)";
        return;
    }

    GlTestContext context;
    ASSERT_TRUE(context.Ok()) << PlatformLastError();
    ExtensionLoaderInit();
    EXPECT_EQ(ExtensionFlags.GL_ARB_vertex_program, 0);
    EXPECT_EQ(IsGlExtensionSupported("GL_ARB_vertex_program"), 0);
    EXPECT_EQ(ExtensionFlags.GL_EXT_texture_filter_anisotropic, 1)
        << "only the one extension is switched off";

    int groupPointers = 0;
    for (const auto& [name, state] : PointerStates()) {
        if (state.flags.count("GL_ARB_vertex_program")) {
            ++groupPointers;
            EXPECT_FALSE(state.set) << name << " was fetched although its flag is 0";
        }
    }
    EXPECT_EQ(groupPointers, 62);
    // Shows that the null pointers above come from the loader heeding the flag, not from a lookup
    // that found nothing.
    EXPECT_NE(GetGlProcAddress("glBindProgramARB"), nullptr)
        << "the lookup would have handed the entry point out; the loader did not ask";
}

}  // namespace
