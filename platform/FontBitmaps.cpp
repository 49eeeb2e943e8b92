// The bitmap font: a monospace face found with Fontconfig, rasterised with FreeType into one
// glBitmap display list per Latin-1 code, its metrics from the same face at the same size, and
// the loading text painted with those lists.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include <GL/gl.h>
#include <fontconfig/fontconfig.h>

#include "platform/PlatformInternal.h"

namespace {

constexpr int FontPixelSize = 13;  // gives a cell of about 15-16 pixels

std::string FindMonospaceFile(int* index)
{
    std::string path;
    *index = 0;
    if (!FcInit())
        return path;
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("monospace"));
    if (!pattern)
        return path;
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    if (match) {
        FcChar8* file = nullptr;
        if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file)
            path = reinterpret_cast<const char*>(file);
        FcPatternGetInteger(match, FC_INDEX, 0, index);
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
    return path;
}

// The one line on standard error when there is no font, in the form the data files use.
void ReportNoFont(const std::string& problem)
{
    std::fprintf(stderr, "furdemo: monospace font: %s; the overlay's text is not drawn\n",
                 problem.c_str());
    std::fflush(stderr);
}

int Pixels(FT_Pos value26_6) { return int(std::lround(double(value26_6) / 64.0)); }

// Loads the face once; later calls reuse it.
PlatformFont& LoadFont()
{
    PlatformFont& font = platformState.font;
    if (font.tried)
        return font;
    font.tried = true;
    int index = 0;
    std::string path = FindMonospaceFile(&index);
    if (path.empty()) {
        SetPlatformError("no monospace font found");
        ReportNoFont("Fontconfig finds none");
        return font;
    }
    if (FT_Init_FreeType(&font.library) != 0) {
        font.library = nullptr;
        ReportNoFont("FreeType cannot be set up");
        return font;
    }
    if (FT_New_Face(font.library, path.c_str(), index, &font.face) != 0) {
        font.face = nullptr;
        SetPlatformError("cannot open the font " + path);
        ReportNoFont("cannot open " + path);
        return font;
    }
    FT_Set_Pixel_Sizes(font.face, 0, FontPixelSize);
    font.path = path;
    const FT_Size_Metrics& size = font.face->size->metrics;
    font.metrics.tmAscent = Pixels(size.ascender);
    font.metrics.tmDescent = -Pixels(size.descender);
    font.metrics.tmHeight = font.metrics.tmAscent + font.metrics.tmDescent;
    font.metrics.tmMaxCharWidth = Pixels(size.max_advance);
    font.metrics.tmAveCharWidth = font.metrics.tmMaxCharWidth;
    if (FT_Load_Char(font.face, 'x', FT_LOAD_DEFAULT) == 0)
        font.metrics.tmAveCharWidth = Pixels(font.face->glyph->advance.x);
    return font;
}

// A code without a glyph draws nothing and advances. Mesa refuses to compile a bitmap with
// no data into a list (out of memory), so it is one blank pixel rather than none; its origin
// puts that pixel far left of any window, where the driver has nothing to rasterise.
void BlankGlyph(int advance)
{
    static const GLubyte blank = 0;
    glBitmap(1, 1, 65536.0f, 0, GLfloat(advance), 0, &blank);
}

// One glyph as a glBitmap: rows bottom-up, most significant bit first, byte-aligned rows.
void CompileGlyph(FT_Face face, unsigned code, int fallbackAdvance)
{
    // Control codes have no picture of their own, even where a face maps them to an empty
    // glyph without an advance.
    const bool control = code < 0x20 || (code >= 0x7F && code < 0xA0);
    const FT_UInt glyphIndex = control ? 0 : FT_Get_Char_Index(face, code);
    if (glyphIndex == 0 ||
        FT_Load_Glyph(face, glyphIndex, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO) != 0 ||
        face->glyph->bitmap.pixel_mode != FT_PIXEL_MODE_MONO) {
        BlankGlyph(fallbackAdvance);
        return;
    }
    const FT_GlyphSlot slot = face->glyph;
    const FT_Bitmap& bitmap = slot->bitmap;
    const int width = int(bitmap.width);
    const int rows = int(bitmap.rows);
    const int advance = Pixels(slot->advance.x) > 0 ? Pixels(slot->advance.x) : fallbackAdvance;
    if (width == 0 || rows == 0) {
        BlankGlyph(advance);
        return;
    }
    const int rowBytes = (width + 7) / 8;
    std::vector<GLubyte> bits(size_t(rowBytes) * size_t(rows), 0);
    for (int r = 0; r < rows; ++r) {
        const unsigned char* source = bitmap.buffer + std::ptrdiff_t(r) * bitmap.pitch;
        std::memcpy(&bits[size_t(rows - 1 - r) * size_t(rowBytes)], source, size_t(rowBytes));
    }
    glBitmap(GLsizei(width), GLsizei(rows), GLfloat(-slot->bitmap_left),
             GLfloat(rows - slot->bitmap_top), GLfloat(advance), 0, bits.data());
}

}  // namespace

std::string PlatformFontPath() { return LoadFont().path; }

bool UseFontBitmaps(HDC dc, int first, int count, unsigned listBase)
{
    PlatformFont& f = LoadFont();
    if (!dc || !f.face || count <= 0 || listBase == 0)
        return false;
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
    glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
    glPixelStorei(GL_UNPACK_LSB_FIRST, GL_FALSE);
    for (int i = 0; i < count; ++i) {
        const int code = first + i;
        glNewList(listBase + unsigned(i), GL_COMPILE);
        if (code >= 0 && code < 256)
            CompileGlyph(f.face, unsigned(code), f.metrics.tmAveCharWidth);
        else
            BlankGlyph(f.metrics.tmAveCharWidth);
        glEndList();
    }
    glPopClientAttrib();
    if (first == 0) {
        dc->fontListBase = listBase;
        dc->fontListCount = count;
    }
    return true;
}

bool GetTextMetrics(HDC dc, TEXTMETRIC* metrics)
{
    PlatformFont& f = LoadFont();
    if (!dc || !metrics || !f.face)
        return false;
    *metrics = f.metrics;
    return true;
}

void DrawLoadingText(HWND window, HDC dc, const char* text)
{
    if (!window || !dc || !text)
        return;
    int width = 0, height = 0;
    GetClientSize(window, &width, &height);
    GLint drawBuffer = GL_BACK;
    glGetIntegerv(GL_DRAW_BUFFER, &drawBuffer);

    glPushAttrib(GL_COLOR_BUFFER_BIT | GL_CURRENT_BIT | GL_ENABLE_BIT | GL_LIST_BIT |
                 GL_VIEWPORT_BIT | GL_TRANSFORM_BIT);
    glDrawBuffer(GL_FRONT);
    glViewport(0, 0, width, height);
    glClearColor(1, 1, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);

    const size_t length = std::strlen(text);
    if (dc->fontListBase != 0 && length > 0 && width > 0 && height > 0) {
        const PlatformFont& f = LoadFont();
        glDisable(GL_TEXTURE_2D);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_LIGHTING);
        glDisable(GL_BLEND);
        glDisable(GL_ALPHA_TEST);
        glMatrixMode(GL_PROJECTION);
        glPushMatrix();
        glLoadIdentity();
        glOrtho(0, width, height, 0, -1, 1);
        glMatrixMode(GL_MODELVIEW);
        glPushMatrix();
        glLoadIdentity();
        // Centred as a single line: horizontally by the advance, vertically by the cell.
        const int textWidth = int(length) * f.metrics.tmAveCharWidth;
        const int x = (width - textWidth) / 2;
        const int baseline = (height - f.metrics.tmHeight) / 2 + f.metrics.tmAscent;
        glColor3f(0, 0, 0);
        glRasterPos2i(x, baseline);
        glListBase(dc->fontListBase);
        glCallLists(GLsizei(length), GL_UNSIGNED_BYTE, text);
        glMatrixMode(GL_PROJECTION);
        glPopMatrix();
        glMatrixMode(GL_MODELVIEW);
        glPopMatrix();
    }
    glFlush();
    glPopAttrib();
    glDrawBuffer(GLenum(drawBuffer));
}
