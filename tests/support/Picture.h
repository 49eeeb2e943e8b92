// Screenshots and the few ways a person tells pictures apart: the colour class of a pixel
// (the dark red background, greenish fur, white overlay text), how much of a region is of a
// class, where the fur sits and how it is oriented, and whether two regions look the same.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct Rgb {
    std::uint8_t r, g, b;
};

struct Area {
    int x, y, width, height;
};

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgb;  // rows top to bottom, three bytes per pixel

    bool Empty() const { return width <= 0 || height <= 0; }
    Rgb At(int x, int y) const
    {
        const std::uint8_t* p = &rgb[(std::size_t(y) * std::size_t(width) + std::size_t(x)) * 3];
        return Rgb{p[0], p[1], p[2]};
    }
    Area Whole() const { return Area{0, 0, width, height}; }
    bool WritePpm(const std::string& path) const;
};

enum class PixelClass { Background, Fur, Text, Other };

// Background: the clear colour (0.3, 0, 0), about (76, 0, 0). Fur: green stronger than red
// and blue. Text: white. Loading text is black on white and is read with its own ink test.
PixelClass Classify(Rgb pixel);

double ClassFraction(const Picture& picture, Area region, PixelClass kind);

// Area, centre and orientation of the fur pixels of a region (image axes, y downwards).
struct FurShape {
    double area = 0;     // fraction of the region's pixels
    double centreX = 0;  // in picture pixels
    double centreY = 0;
    double width = 0;         // extent between the 2nd and 98th percentile of x
    double angleDegrees = 0;  // major axis against the x axis; positive: its right end is lower
};
FurShape MeasureFur(const Picture& picture, Area region);

// Fraction of the pixels of two equally sized regions whose channels all differ by at most
// `tolerance`.
double SimilarFraction(const Picture& a, Area ra, const Picture& b, Area rb, int tolerance);

// The region of a picture below the overlay's first `overlayLines` text lines and above the
// frame-rate line: where only the scene is drawn.
Area SceneRegion(const Picture& picture, int lineHeight, int overlayLines);
