// The two pure rules of the extension loader, checked on given strings without a context:
// the whole-token test of an extension string and the version steps of a version string,
// plus the window-system test fed through stand-in extension-string entry points.
#include <cctype>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "glext/Extensions.h"

namespace {

// A test-name suffix from free text: its index, then its letters and digits.
std::string CaseName(size_t index, const char* text)
{
    // The index keeps names unique, which GoogleTest requires: kReachCases holds the same strings
    // several times over. It also keeps a name from being empty, so the empty version string at
    // index 19 becomes "19_".
    std::string name = std::to_string(index) + "_";
    // A null text is spelled out, so the null version string at index 20 becomes "20_null". Each
    // byte goes through unsigned char first, because isalnum is undefined for negative values
    // other than EOF. "1.2.1" at index 1 gives "1_1_2_1".
    for (const char* p = text ? text : "null"; *p; ++p)
        name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return name;
}

// One question to ExtensionTokenPresent. The expected value is 1 only where the name stands in the
// string as a complete token, bounded by spaces or by the ends of the string.
struct TokenCase {
    const char* label;
    const char* extensionString;
    const char* name;
    int expected;
};

// Several rows make the first substring hit a wrong one, so a search has to go on after a rejected
// hit. In "XGL_EXT_abgr GL_EXT_abgrX GL_EXT_abgr" the name is found at offsets 1, 13 and 26: the
// first has an X before it, the second an X after it, and only the third is whole. In "aaa aa" the
// hits for "aa" are at 0, 1 and 4, and the first two overlap.
const TokenCase kTokenCases[] = {
    {"first token", "GL_ARB_vertex_program GL_EXT_abgr GL_EXT_texture3D", "GL_ARB_vertex_program",
     1},
    {"middle token", "GL_ARB_vertex_program GL_EXT_abgr GL_EXT_texture3D", "GL_EXT_abgr", 1},
    {"last token", "GL_ARB_vertex_program GL_EXT_abgr GL_EXT_texture3D", "GL_EXT_texture3D", 1},
    {"only token", "GL_ARB_vertex_program", "GL_ARB_vertex_program", 1},
    {"before a trailing space", "GL_EXT_abgr GL_ARB_vertex_program ", "GL_ARB_vertex_program", 1},
    {"after two spaces", "GL_EXT_abgr  GL_ARB_vertex_program", "GL_ARB_vertex_program", 1},
    {"longer token with the same prefix", "GL_EXT_abgr GL_ARB_vertex_program2",
     "GL_ARB_vertex_program", 0},
    {"prefix of a middle token", "GL_EXT_texture3D GL_EXT_abgr", "GL_EXT_texture", 0},
    {"suffix of a token", "GL_EXT_abgr XGL_ARB_vertex_program", "GL_ARB_vertex_program", 0},
    {"substring hits before the real token", "XGL_EXT_abgr GL_EXT_abgrX GL_EXT_abgr", "GL_EXT_abgr",
     1},
    {"substring hits and no real token", "GL_EXT_abgrX XGL_EXT_abgr XGL_EXT_abgrX", "GL_EXT_abgr",
     0},
    {"overlapping hits, token at the end", "aaa aa", "aa", 1},
    {"empty name", "GL_EXT_abgr GL_EXT_bgra", "", 0},
    {"empty name, empty string", "", "", 0},
    {"name with a space that is a substring", "GL_EXT_abgr GL_EXT_bgra", "GL_EXT_abgr GL_EXT_bgra",
     0},
    {"name that is a single space", "GL_EXT_abgr GL_EXT_bgra", " ", 0},
    {"empty string", "", "GL_EXT_abgr", 0},
    {"null string", nullptr, "GL_EXT_abgr", 0},
    {"null name", "GL_EXT_abgr", nullptr, 0},
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// TokenCase. Without it a failing parameter would be printed as raw bytes.
void PrintTo(const TokenCase& c, std::ostream* os) { *os << c.label; }

class TokenTest : public ::testing::TestWithParam<TokenCase> {};

TEST_P(TokenTest, MatchesOnlyWholeTokens)
{
    const TokenCase& c = GetParam();
    // The result is compared as an integer, so a found token must give exactly 1, not just some
    // non-zero value.
    EXPECT_EQ(ExtensionTokenPresent(c.extensionString, c.name), c.expected)
        << c.label << ": \"" << (c.name ? c.name : "(null)") << "\" in \""
        << (c.extensionString ? c.extensionString : "(null)") << "\"";
}

INSTANTIATE_TEST_SUITE_P(Strings, TokenTest, ::testing::ValuesIn(kTokenCases),
                         [](const auto& info) { return CaseName(info.index, info.param.label); });

struct VersionCase {
    const char* version;
    // Expected flags for at least 1.2, 1.3 and 1.4. They build on each other: a later flag is 1
    // only if those before it are, as in "1.3.0" with 1, 1, 0.
    int v12, v13, v14;
};

// Only the number at the very start counts. "2.1 Mesa 10.1" has major 2, which is past 1.4, so it
// sets all three flags, while "0.9 Mesa 1.4" sets none in spite of its later 1.4. A major alone,
// as in "1" or "1.", is not a version.
const VersionCase kVersionCases[] = {
    {"1.1.0", 0, 0, 0},
    {"1.2.1", 1, 0, 0},
    {"1.3.0", 1, 1, 0},
    {"1.4.0", 1, 1, 1},
    {"1.5.0", 1, 1, 1},
    {"1.9", 1, 1, 1},
    {"1.0", 0, 0, 0},
    {"2.1 Mesa 10.1", 1, 1, 1},
    {"4.5 (Compatibility Profile) Mesa 22.3.6", 1, 1, 1},
    {"3.0 Mesa 21.3", 1, 1, 1},
    {"10.0", 1, 1, 1},
    {"123456789012345678901234567890.0", 1, 1, 1},  // must not overflow into "major 1"
    {"0.9 Mesa 1.4", 0, 0, 0},
    {"Mesa 1.4", 0, 0, 0},  // no leading number, though "1.4" is in it
    {" 1.4.0", 0, 0, 0},    // does not begin with a number
    {"OpenGL ES 3.2", 0, 0, 0},
    {"1.", 0, 0, 0},
    {"1", 0, 0, 0},
    {"1.x", 0, 0, 0},  // the minor version must be a digit
    {"", 0, 0, 0},
    {nullptr, 0, 0, 0},
};

// Writing a null char pointer to a std::ostream is undefined, so the null row needs its own text
// here.
void PrintTo(const VersionCase& c, std::ostream* os)
{
    *os << '"' << (c.version ? c.version : "(null)") << '"';
}

class VersionTest : public ::testing::TestWithParam<VersionCase> {};

TEST_P(VersionTest, StepsFollowTheLeadingMajorMinor)
{
    const VersionCase& c = GetParam();
    const GlVersionSteps steps = VersionStepsFromString(c.version);
    const char* shown = c.version ? c.version : "(null)";
    EXPECT_EQ(steps.version1_2, c.v12) << "1.2 for \"" << shown << "\"";
    EXPECT_EQ(steps.version1_3, c.v13) << "1.3 for \"" << shown << "\"";
    EXPECT_EQ(steps.version1_4, c.v14) << "1.4 for \"" << shown << "\"";
}

INSTANTIATE_TEST_SUITE_P(Strings, VersionTest, ::testing::ValuesIn(kVersionCases),
                         [](const auto& info) { return CaseName(info.index, info.param.version); });

// The version test of the entries beyond the registry: the whole leading major.minor.
struct ReachCase {
    const char* version;
    // The version asked for, not the one expected to be parsed from the string.
    int major, minor;
    // 1 if the string's major is greater, or if it is equal and the minor is at least the one
    // asked for. "3.0 Mesa 21.3" against 3.3 has equal majors but 0 < 3, so it gives 0.
    int reaches;
};

const ReachCase kReachCases[] = {
    {"4.5 (Compatibility Profile) Mesa 22.3.6", 3, 0, 1},
    {"4.5 (Compatibility Profile) Mesa 22.3.6", 3, 3, 1},
    {"3.0 Mesa 21.3", 3, 0, 1},
    {"3.0 Mesa 21.3", 3, 3, 0},
    {"3.3", 3, 3, 1},
    {"3.10", 3, 3, 1},  // minor ten, not one
    {"2.1 Mesa 10.1", 3, 0, 0},
    {"10.0", 3, 3, 1},  // major ten, not one
    {"123456789012345678901234567890.0", 3, 3, 1},
    {"1.5", 3, 0, 0},
    {"3", 3, 0, 0},
    {"3.", 3, 0, 0},
    {"Mesa 4.5", 3, 0, 0},
    {"", 3, 0, 0},
    {nullptr, 3, 0, 0},
};

// The version asked for is printed too, because the string alone does not tell two rows such as
// 3.0 and 3.3 against "4.5" apart.
void PrintTo(const ReachCase& c, std::ostream* out)
{
    *out << '"' << (c.version ? c.version : "(null)") << "\" against " << c.major << '.' << c.minor
         << (c.reaches ? ": reaches" : ": falls short");
}

class ReachTest : public ::testing::TestWithParam<ReachCase> {};

TEST_P(ReachTest, ComparesTheLeadingMajorMinor)
{
    const ReachCase& c = GetParam();
    EXPECT_EQ(VersionReaches(c.version, c.major, c.minor), c.reaches)
        << '"' << (c.version ? c.version : "(null)") << "\" against " << c.major << '.' << c.minor;
}

INSTANTIATE_TEST_SUITE_P(Strings, ReachTest, ::testing::ValuesIn(kReachCases),
                         [](const auto& info) { return CaseName(info.index, info.param.version); });

// Stand-ins for the window system's extension-string entry points.
const char* FakeStringArb(HDC) { return "WGL_ARB_pbuffer WGL_EXT_swap_control"; }
// Chosen to differ from the ARB string: WGL_ARB_pixel_format occurs only here, and WGL_ARB_pbuffer
// is here only as the start of a longer token.
const char* FakeStringExt() { return "WGL_ARB_pixel_format WGL_ARB_pbuffer_float"; }

class WindowStringTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        glext::wglGetExtensionsStringARB = nullptr;
        glext::wglGetExtensionsStringEXT = nullptr;
    }
};

TEST_F(WindowStringTest, NoEntryPointMeansNothingIsSupported)
{
    EXPECT_EQ(IsWglExtensionSupported("WGL_ARB_pbuffer"), 0);
}

TEST_F(WindowStringTest, EntryPointStringIsSearchedForWholeTokens)
{
    glext::wglGetExtensionsStringEXT = FakeStringExt;
    EXPECT_EQ(IsWglExtensionSupported("WGL_ARB_pixel_format"), 1);
    EXPECT_EQ(IsWglExtensionSupported("WGL_ARB_pbuffer"), 0)
        << "only WGL_ARB_pbuffer_float is there";
    EXPECT_EQ(IsWglExtensionSupported(""), 0);
    // The name equals the complete string, with a proper boundary at both ends, yet it is two
    // tokens and so must not match.
    EXPECT_EQ(IsWglExtensionSupported("WGL_ARB_pixel_format WGL_ARB_pbuffer_float"), 0);
}

TEST_F(WindowStringTest, ArbStringIsPreferredOverExt)
{
    glext::wglGetExtensionsStringARB = FakeStringArb;
    glext::wglGetExtensionsStringEXT = FakeStringExt;
    // The ARB string has this token whole and the EXT string does not, so a 1 shows which of the
    // two was searched.
    EXPECT_EQ(IsWglExtensionSupported("WGL_ARB_pbuffer"), 1);
    EXPECT_EQ(IsWglExtensionSupported("WGL_ARB_pixel_format"), 0)
        << "the EXT string must not be read when the ARB entry point is there";
}

}  // namespace
