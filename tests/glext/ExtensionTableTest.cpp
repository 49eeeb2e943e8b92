// Checks the registry table itself: how many names, groups and loads it holds, that every
// entry point has exactly one pointer, and that each group loads as many entry points as
// its extension defines. Everything is counted by expanding the table, not typed again.
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "glext/Extensions.h"

namespace {

// Holds strings where the table row holds character pointers, so that == in the tests compares the
// text and not addresses.
struct Load {
    std::string flag;
    std::string name;
    bool again;   // a second load of a pointer that another group declares
    bool window;  // loaded with the window-system entry points
};

// Plain constant tables, so that the expansion stays cheap to compile.
struct LoadRow {
    const char* flag;
    const char* name;
    bool again;
    bool window;
};

// Rows keep the order of the list, which the test of the shared pair relies on to tell the first
// listing from the second. GL_ENTRY_AGAIN has no type because it declares no pointer.
const LoadRow kLoads[] = {
#define GL_ENTRY(flag, name, type) {#flag, #name, false, false},
#define GL_ENTRY_AGAIN(flag, name) {#flag, #name, true, false},
#define WINDOW_ENTRY(flag, name, type) {#flag, #name, false, true},
#include "glext/ExtensionList.inc"
};

const char* const kGlNames[] = {
#define GL_EXTENSION(name) #name,
#include "glext/ExtensionList.inc"
};

const char* const kWindowNames[] = {
#define WINDOW_EXTENSION(name) #name,
#include "glext/ExtensionList.inc"
};

const char* const kVersionNames[] = {
#define GL_VERSION_FLAG(flag) #flag,
#include "glext/ExtensionList.inc"
};

// The address of every pointer variable the registry declares.
const void* const kPointerAddresses[] = {
#define GL_ENTRY(flag, name, type) &glext::name,
#define WINDOW_ENTRY(flag, name, type) &glext::name,
#include "glext/ExtensionList.inc"
};

// Returns a new vector at each call. A test that keeps pointers or references to its elements must
// hold the result in a variable of its own.
std::vector<Load> AllLoads()
{
    std::vector<Load> loads;
    for (const LoadRow& row : kLoads)
        loads.push_back({row.flag, row.name, row.again, row.window});
    return loads;
}

std::vector<std::string> GlNames() { return {std::begin(kGlNames), std::end(kGlNames)}; }
std::vector<std::string> WindowNames()
{
    return {std::begin(kWindowNames), std::end(kWindowNames)};
}
std::vector<std::string> VersionNames()
{
    return {std::begin(kVersionNames), std::end(kVersionNames)};
}

// Only flags that load something get a key, so the map has 43 entries although the registry has 75
// + 9 + 3 = 87 names.
std::map<std::string, int> LoadsPerGroup()
{
    std::map<std::string, int> counts;
    for (const Load& load : AllLoads())
        ++counts[load.flag];
    return counts;
}

TEST(ExtensionTable, NameListsHaveTheirLengthsAndNoRepeats)
{
    const std::vector<std::string> gl = GlNames();
    const std::vector<std::string> window = WindowNames();
    EXPECT_EQ(gl.size(), 75u);
    EXPECT_EQ(window.size(), 9u);
    EXPECT_EQ(VersionNames().size(), 3u);
    // A set drops repeats, so its size falls below the list's as soon as one name occurs twice.
    EXPECT_EQ(std::set<std::string>(gl.begin(), gl.end()).size(), gl.size())
        << "an OpenGL name is listed twice";
    EXPECT_EQ(std::set<std::string>(window.begin(), window.end()).size(), window.size());
    // Calling front or back on an empty vector is undefined, so the test has to stop here in that
    // case.
    ASSERT_FALSE(gl.empty());
    EXPECT_EQ(gl.front(), "GL_ARB_depth_texture") << "test order starts with the ARB names";
    EXPECT_EQ(gl.back(), "GL_SGIX_shadow");
    EXPECT_EQ(window.front(), "WGL_ARB_buffer_region");
    EXPECT_EQ(window.back(), "WGL_NV_render_texture_rectangle");
}

TEST(ExtensionTable, FlagRecordHoldsOneIntPerFlagAndNothingElse)
{
    // 75 OpenGL, 9 window-system, 3 version and 2 extension-string flags.
    EXPECT_EQ(sizeof(ExtensionFlagSet), (75u + 9u + 3u + 2u) * sizeof(int));
}

TEST(ExtensionTable, GroupsLoadsAndDistinctNamesAddUp)
{
    const std::vector<Load> loads = AllLoads();
    std::set<std::string> distinct;
    int declared = 0;
    for (const Load& load : loads) {
        distinct.insert(load.name);
        // Counts only the listings that declare a pointer. Together with the distinct names this
        // catches a name declared twice: declared would rise to 537 while the set stayed at 536.
        declared += load.again ? 0 : 1;
    }
    // 37 OpenGL and 6 window-system groups. The loads exceed the distinct names by two because
    // glBlendColor and glBlendEquation are each loaded by two groups.
    EXPECT_EQ(LoadsPerGroup().size(), 43u) << "groups";
    EXPECT_EQ(loads.size(), 538u) << "loads";
    EXPECT_EQ(distinct.size(), 536u) << "distinct entry-point names";
    EXPECT_EQ(declared, 536) << "every distinct name is declared exactly once";
}

TEST(ExtensionTable, OnlyTheBlendPairIsSharedAndItHasOnePointerEach)
{
    std::map<std::string, std::vector<const Load*>> byName;
    // The map stores addresses of these elements, so the vector must be a named variable that does
    // not grow afterwards; looping over AllLoads() directly would leave the pointers dangling.
    const std::vector<Load> loads = AllLoads();
    for (const Load& load : loads)
        byName[load.name].push_back(&load);

    std::set<std::string> shared;
    for (const auto& [name, uses] : byName) {
        if (uses.size() == 1) {
            // A name with a single listing must be the declaring one, or there would be a load
            // into a variable that no entry declares.
            EXPECT_FALSE(uses[0]->again) << name << " is loaded again but declared nowhere";
            continue;
        }
        shared.insert(name);
        // Stops the test before uses[1] is read. The elements stand in list order, so index 0 is
        // the earlier listing.
        ASSERT_EQ(uses.size(), 2u) << name;
        EXPECT_FALSE(uses[0]->again) << name << ": the first listing declares the pointer";
        EXPECT_TRUE(uses[1]->again) << name << ": the second listing only loads it";
        EXPECT_EQ(uses[0]->flag, "GL_VERSION_1_4") << name;
        EXPECT_EQ(uses[1]->flag, "GL_ARB_imaging") << name;
    }
    EXPECT_EQ(shared, (std::set<std::string>{"glBlendColor", "glBlendEquation"}));

    // One pointer variable per distinct name: count the distinct addresses.
    const std::set<const void*> pointers(std::begin(kPointerAddresses),
                                         std::end(kPointerAddresses));
    // The address table leaves out GL_ENTRY_AGAIN, so the shared pair contributes one address each
    // and the total matches the distinct names, not the 538 loads.
    EXPECT_EQ(pointers.size(), 536u);
}

TEST(ExtensionTable, EveryGroupIsGuardedByAKnownFlagOfItsKind)
{
    const std::vector<std::string> gl = GlNames();
    const std::vector<std::string> window = WindowNames();
    const std::vector<std::string> versions = VersionNames();
    std::set<std::string> glFlags(gl.begin(), gl.end());
    glFlags.insert(versions.begin(), versions.end());
    const std::set<std::string> windowFlags(window.begin(), window.end());

    std::vector<Load> glLoads, windowLoads;
    // Splits the loads by the macro that listed them, not by the prefix of the name, so that each
    // half can be held against the flags of its own kind.
    for (const Load& load : AllLoads())
        (load.window ? windowLoads : glLoads).push_back(load);
    for (const Load& load : glLoads)
        EXPECT_TRUE(glFlags.count(load.flag)) << load.name << " is loaded under " << load.flag;
    for (const Load& load : windowLoads)
        EXPECT_TRUE(windowFlags.count(load.flag)) << load.name << " is loaded under " << load.flag;
    // 519 and 19 add up to the 538 loads, so none is lost in the split.
    EXPECT_EQ(glLoads.size(), 519u) << "37 OpenGL groups";
    EXPECT_EQ(windowLoads.size(), 19u) << "6 window-system groups";
}

TEST(ExtensionTable, EachGroupLoadsAsManyEntryPointsAsItsExtensionDefines)
{
    // The maps are compared whole: a missing group, an extra one or a count that is off by one
    // fails. The blend pair is counted under both GL_VERSION_1_4 and GL_ARB_imaging, so these
    // numbers sum to 538 and not to 536.
    const std::map<std::string, int> expected = {
        {"GL_VERSION_1_2", 4},
        {"GL_VERSION_1_3", 46},
        {"GL_VERSION_1_4", 45},
        {"GL_ARB_imaging", 34},
        {"GL_ARB_matrix_palette", 5},
        {"GL_ARB_multisample", 1},
        {"GL_ARB_multitexture", 34},
        {"GL_ARB_point_parameters", 2},
        {"GL_ARB_texture_compression", 7},
        {"GL_ARB_transpose_matrix", 4},
        {"GL_ARB_vertex_blend", 10},
        {"GL_ARB_vertex_program", 62},
        {"GL_ARB_window_pos", 16},
        {"GL_EXT_blend_function_separate", 1},
        {"GL_EXT_compiled_vertex_array", 2},
        {"GL_EXT_cull_vertex", 2},
        {"GL_EXT_draw_range_elements", 1},
        {"GL_EXT_fog_coord", 5},
        {"GL_EXT_multi_draw_arrays", 2},
        {"GL_EXT_point_parameters", 2},
        {"GL_EXT_secondary_color", 17},
        {"GL_EXT_stencil_two_side", 1},
        {"GL_EXT_vertex_shader", 42},
        {"GL_EXT_vertex_weighting", 3},
        {"GL_ATI_element_array", 3},
        {"GL_ATI_envmap_bumpmap", 4},
        {"GL_ATI_fragment_shader", 14},
        {"GL_ATI_pn_triangles", 2},
        {"GL_ATI_vertex_array_object", 12},
        {"GL_ATI_vertex_streams", 37},
        {"GL_NV_fence", 7},
        {"GL_NV_occlusion_query", 7},
        {"GL_NV_point_sprite", 2},
        {"GL_NV_register_combiners", 13},
        {"GL_NV_register_combiners2", 2},
        {"GL_NV_vertex_array_range", 4},
        {"GL_NV_vertex_program", 64},
        {"WGL_ARB_buffer_region", 4},
        {"WGL_ARB_make_current_read", 2},
        {"WGL_ARB_pbuffer", 5},
        {"WGL_ARB_pixel_format", 3},
        {"WGL_ARB_render_texture", 3},
        {"WGL_EXT_swap_control", 2},
    };
    EXPECT_EQ(LoadsPerGroup(), expected);
}

TEST(ExtensionTable, ExpandedNamesLandInTheirGroups)
{
    // A few names from the far ends of the brace expansions.
    const std::vector<Load> loads = AllLoads();
    // Returns the first group in list order that loads the name; for glBlendColor that would be
    // GL_VERSION_1_4.
    const auto groupOf = [&](const std::string& name) {
        for (const Load& load : loads)
            if (load.name == name)
                return load.flag;
        // Built as a std::string because both returns of the lambda must have the same deduced
        // type. The text matches no flag, so a missing name fails its comparison with a readable
        // message.
        return std::string("(absent)");
    };
    EXPECT_EQ(groupOf("glMultiTexCoord4svARB"), "GL_ARB_multitexture");
    EXPECT_EQ(groupOf("glMultiTexCoord1d"), "GL_VERSION_1_3");
    EXPECT_EQ(groupOf("glMultTransposeMatrixd"), "GL_VERSION_1_3");
    EXPECT_EQ(groupOf("glCompressedTexSubImage1DARB"), "GL_ARB_texture_compression");
    EXPECT_EQ(groupOf("glWindowPos3sv"), "GL_VERSION_1_4");
    EXPECT_EQ(groupOf("glWindowPos2dARB"), "GL_ARB_window_pos");
    EXPECT_EQ(groupOf("glSecondaryColor3usvEXT"), "GL_EXT_secondary_color");
    EXPECT_EQ(groupOf("glVertexAttrib4NuivARB"), "GL_ARB_vertex_program");
    EXPECT_EQ(groupOf("glGetProgramLocalParameterfvARB"), "GL_ARB_vertex_program");
    EXPECT_EQ(groupOf("glGetLocalConstantFloatvEXT"), "GL_EXT_vertex_shader");
    EXPECT_EQ(groupOf("glSetInvariantEXT"), "GL_EXT_vertex_shader");
    EXPECT_EQ(groupOf("glAlphaFragmentOp3ATI"), "GL_ATI_fragment_shader");
    EXPECT_EQ(groupOf("glVertexStream4dvATI"), "GL_ATI_vertex_streams");
    EXPECT_EQ(groupOf("glNormalStream3bATI"), "GL_ATI_vertex_streams");
    EXPECT_EQ(groupOf("glVertexAttribs4ubvNV"), "GL_NV_vertex_program");
    EXPECT_EQ(groupOf("glProgramParameters4fvNV"), "GL_NV_vertex_program");
    // A window-system function in an OpenGL group: the flag that guards it decides where it
    // belongs, not its wgl prefix.
    EXPECT_EQ(groupOf("wglFreeMemoryNV"), "GL_NV_vertex_array_range");
    EXPECT_EQ(groupOf("wglRestoreBufferRegionARB"), "WGL_ARB_buffer_region");
}

}  // namespace

namespace {

// Reuses the row type of the registry table. The last two fields are false throughout, since this
// list has neither shared nor window-system entries.
const LoadRow kOwnLoads[] = {
#define OWN_ENTRY(flag, name, type) {#flag, #name, false, false},
#include "glext/OwnEntryList.inc"
};

// Version and extension flags go into one list, because an entry may be guarded by either kind.
// The version numbers are not needed here.
const char* const kOwnFlags[] = {
#define OWN_VERSION(flag, major, minor) #flag,
#define OWN_EXTENSION(name) #name,
#include "glext/OwnEntryList.inc"
};

}  // namespace

TEST(OwnEntryTable, EveryEntryHasAnOwnFlagAndNoNameOfTheRegistry)
{
    const std::set<std::string> flags(std::begin(kOwnFlags), std::end(kOwnFlags));
    EXPECT_EQ(flags.size(), std::size(kOwnFlags)) << "a flag is listed twice";
    // Uses the length of the array, not of the set, so a flag listed twice does not also upset
    // this check.
    EXPECT_EQ(sizeof(OwnFlagSet), std::size(kOwnFlags) * sizeof(int))
        << "one int per flag and nothing else";
    std::set<std::string> registry;
    for (const Load& load : AllLoads())
        registry.insert(load.name);
    std::set<std::string> names;
    std::map<std::string, int> perFlag;
    for (const LoadRow& row : kOwnLoads) {
        EXPECT_TRUE(flags.count(row.flag)) << row.name << " is loaded under " << row.flag;
        // Both lists name pointer variables in namespace glext, so a name may stand in only one of
        // them.
        EXPECT_FALSE(registry.count(row.name)) << row.name << " is the registry's already";
        // insert reports false in second when the name was there already, which turns the set into
        // a check for repeats.
        EXPECT_TRUE(names.insert(row.name).second) << row.name << " is listed twice";
        ++perFlag[row.flag];
    }
    // Walks the flags and not the counts: a flag without entries has no key in perFlag, and
    // operator[] then yields 0, which fails the comparison.
    for (const std::string& flag : flags)
        EXPECT_GT(perFlag[flag], 0) << flag << " loads nothing";
}
