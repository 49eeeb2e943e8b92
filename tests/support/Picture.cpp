// Colour classes, fur measurements and region comparisons over screenshots.
#include "tests/support/Picture.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

// Turns screenshots into numbers a test can compare. Classify sorts single pixels by colour, and
// ClassFraction and MeasureFur scan a region with it, while SimilarFraction compares two regions
// channel by channel. Pixels are read through Picture::At, which checks no bounds, so regions must
// lie inside their picture. Empty regions give zeros instead of a division by zero.
bool Picture::WritePpm(const std::string& path) const
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    std::fprintf(file, "P6\n%d %d\n255\n", width, height);
    const bool ok = std::fwrite(rgb.data(), 1, rgb.size(), file) == rgb.size();
    // The file is closed first, even after a short write, and a failing close counts as failure
    // because buffered bytes may be lost there.
    return std::fclose(file) == 0 && ok;
}

PixelClass Classify(Rgb p)
{
    if (p.r >= 250 && p.g >= 250 && p.b >= 250)
        return PixelClass::Text;
    if (p.r >= 60 && p.r <= 95 && p.g <= 16 && p.b <= 16)
        return PixelClass::Background;
    // Green must lead both other channels by at least 7: (100, 107, 100) is fur, (100, 106, 100)
    // is not.
    if (int(p.g) > int(p.r) + 6 && int(p.g) > int(p.b) + 6)
        return PixelClass::Fur;
    return PixelClass::Other;
}

double ClassFraction(const Picture& picture, Area region, PixelClass kind)
{
    if (region.width <= 0 || region.height <= 0)
        return 0;
    long count = 0;
    for (int y = region.y; y < region.y + region.height; ++y)
        for (int x = region.x; x < region.x + region.width; ++x)
            if (Classify(picture.At(x, y)) == kind)
                ++count;
    return double(count) / (double(region.width) * double(region.height));
}

FurShape MeasureFur(const Picture& picture, Area region)
{
    FurShape shape;
    double n = 0, sx = 0, sy = 0, sxx = 0, syy = 0, sxy = 0;
    std::vector<int> xs;
    for (int y = region.y; y < region.y + region.height; ++y)
        for (int x = region.x; x < region.x + region.width; ++x) {
            if (Classify(picture.At(x, y)) != PixelClass::Fur)
                continue;
            n += 1;
            sx += x;
            sy += y;
            sxx += double(x) * x;
            syy += double(y) * y;
            sxy += double(x) * y;
            xs.push_back(x);
        }
    if (n == 0)
        return shape;
    shape.area = n / (double(region.width) * double(region.height));
    shape.centreX = sx / n;
    shape.centreY = sy / n;
    // Variances and covariance of the pixel positions, each as the mean of the products minus the
    // product of the means.
    const double cxx = sxx / n - shape.centreX * shape.centreX;
    const double cyy = syy / n - shape.centreY * shape.centreY;
    const double cxy = sxy / n - shape.centreX * shape.centreY;
    // Half the atan2 angle gives the direction of greatest spread. Pixels along y = x have cxx
    // equal to cyy and cxy above 0, so atan2 gives 90 degrees and the result is 45.
    shape.angleDegrees = 0.5 * std::atan2(2 * cxy, cxx - cyy) * 180.0 / 3.14159265358979;
    std::sort(xs.begin(), xs.end());
    // Leaving out the outer 2 percent at both ends keeps stray pixels from stretching the width.
    // With 200 fur pixels it is xs[196] - xs[4].
    shape.width = xs[xs.size() * 98 / 100] - xs[xs.size() * 2 / 100];
    return shape;
}

double SimilarFraction(const Picture& a, Area ra, const Picture& b, Area rb, int tolerance)
{
    // Regions of different size count as not similar at all.
    if (ra.width != rb.width || ra.height != rb.height || ra.width <= 0 || ra.height <= 0)
        return 0;
    long same = 0;
    for (int y = 0; y < ra.height; ++y)
        for (int x = 0; x < ra.width; ++x) {
            const Rgb p = a.At(ra.x + x, ra.y + y);
            const Rgb q = b.At(rb.x + x, rb.y + y);
            if (std::abs(p.r - q.r) <= tolerance && std::abs(p.g - q.g) <= tolerance &&
                std::abs(p.b - q.b) <= tolerance)
                ++same;
        }
    return double(same) / (double(ra.width) * double(ra.height));
}

Area SceneRegion(const Picture& picture, int lineHeight, int overlayLines)
{
    // One line height and 4 pixels are added below the overlay. For a picture 480 high with lines
    // of 16 and 5 overlay lines, top is 100 and bottom 448, so the region is 348 high. The min and
    // max keep the height from going negative in small pictures.
    const int top = std::min(picture.height, (overlayLines + 1) * lineHeight + 4);
    const int bottom = std::max(top, picture.height - 2 * lineHeight);
    return Area{0, top, picture.width, bottom - top};
}
