// SVG line charts: each panel gets "nice" round axis ticks from zero to just above its largest
// value, polylines for the series and a legend in its top-left corner.
#include "bench/SvgPlot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>

namespace {

// RenderSvg lays the panels out in a grid and hands RenderPanel the top-left corner of each, and
// both append to one growing string, so later elements paint over earlier ones. RenderPanel goes
// over the points once to find the axis ranges and again to draw them, with the same test for
// usable points both times. Coordinates are pixels with y growing downwards. WriteTextFile is
// separate and stores whatever text it is given.
constexpr double PanelWidth = 460;
constexpr double PanelHeight = 320;
constexpr double MarginLeft = 60;
constexpr double MarginRight = 16;
constexpr double MarginTop = 34;
constexpr double MarginBottom = 44;
// Taken once, above the whole grid; the margins are inside each panel and leave a plot area of 384
// by 242.
constexpr double TitleHeight = 36;

// Works one character at a time, so the '&' of an inserted entity is not escaped again.
std::string Escape(const std::string& text)
{
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c; break;
        }
    }
    return out;
}

std::string Num(double v)
{
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.1f", v);
    return buffer;
}

// Six significant digits hide the rounding error of repeated addition, and trailing zeros are
// dropped: 20 and 0.5 stay short.
std::string TickLabel(double v)
{
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%g", v);
    return buffer;
}

// A step of 1, 2 or 5 times a power of ten giving about five intervals up to max.
double NiceStep(double max)
{
    // Written as a negation so that NaN lands here as well as zero, for which the logarithm below
    // has no finite value.
    if (!(max > 0))
        return 1;
    const double raw = max / 5;
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    const double f = raw / power;
    // Rounding the step up keeps it to five intervals at most: max 47 gives raw 9.4, power 1 and
    // step 10, while max 12 gives raw 2.4 and step 5.
    return (f <= 1 ? 1 : f <= 2 ? 2 : f <= 5 ? 5 : 10) * power;
}

void RenderPanel(std::string& svg, const PlotPanel& panel, double ox, double oy)
{
    // Starting from zero keeps the origin on both axes; negative values do not widen the range.
    double maxX = 0, maxY = 0;
    for (const PlotSeries& s : panel.series) {
        // If x and y differ in length, the surplus of the longer one is ignored.
        for (std::size_t i = 0; i < s.x.size() && i < s.y.size(); ++i) {
            if (std::isfinite(s.x[i]) && std::isfinite(s.y[i])) {
                maxX = std::max(maxX, s.x[i]);
                maxY = std::max(maxY, s.y[i]);
            }
        }
    }
    const double stepX = NiceStep(maxX), stepY = NiceStep(maxY);
    // The outer max matters when no value is above zero: the axis then ends at 1, and px and py do
    // not divide by zero.
    const double topX = std::max(stepX, std::ceil(maxX / stepX) * stepX);
    // Five percent of headroom before rounding up: with step 10, a largest value of 47 ends the
    // axis at 50, but 49 becomes 51.45 and ends it at 60.
    const double topY = std::max(stepY, std::ceil(maxY * 1.05 / stepY) * stepY);
    const double x0 = ox + MarginLeft, x1 = ox + PanelWidth - MarginRight;
    const double y0 = oy + PanelHeight - MarginBottom, y1 = oy + MarginTop;
    auto px = [&](double v) { return x0 + (x1 - x0) * v / topX; };
    // Subtracted from y0 because y grows downwards: 0 lies on the bottom edge and topY on the top
    // edge.
    auto py = [&](double v) { return y0 - (y0 - y1) * v / topY; };

    svg += "<text x=\"" + Num(ox + PanelWidth / 2) + "\" y=\"" + Num(oy + 20) +
           "\" text-anchor=\"middle\" font-size=\"14\" font-weight=\"bold\">" +
           Escape(panel.title) + "</text>\n";
    // Half a step of slack keeps the last tick even when rounding errors have carried v slightly
    // past topX.
    for (double v = 0; v <= topX + stepX / 2; v += stepX) {
        svg += "<line x1=\"" + Num(px(v)) + "\" y1=\"" + Num(y0) + "\" x2=\"" + Num(px(v)) +
               "\" y2=\"" + Num(y1) + "\" stroke=\"#e4e4e4\"/>\n";
        svg += "<text x=\"" + Num(px(v)) + "\" y=\"" + Num(y0 + 16) +
               "\" text-anchor=\"middle\" font-size=\"11\">" + TickLabel(v) + "</text>\n";
    }
    for (double v = 0; v <= topY + stepY / 2; v += stepY) {
        svg += "<line x1=\"" + Num(x0) + "\" y1=\"" + Num(py(v)) + "\" x2=\"" + Num(x1) +
               "\" y2=\"" + Num(py(v)) + "\" stroke=\"#e4e4e4\"/>\n";
        svg += "<text x=\"" + Num(x0 - 6) + "\" y=\"" + Num(py(v) + 4) +
               "\" text-anchor=\"end\" font-size=\"11\">" + TickLabel(v) + "</text>\n";
    }
    svg += "<rect x=\"" + Num(x0) + "\" y=\"" + Num(y1) + "\" width=\"" + Num(x1 - x0) +
           "\" height=\"" + Num(y0 - y1) + "\" fill=\"none\" stroke=\"#888\"/>\n";
    svg += "<text x=\"" + Num((x0 + x1) / 2) + "\" y=\"" + Num(y0 + 34) +
           "\" text-anchor=\"middle\" font-size=\"12\">" + Escape(panel.xLabel) + "</text>\n";
    // Moving the origin first and then rotating turns the text about its own anchor and not about
    // the corner of the picture.
    svg += "<text transform=\"translate(" + Num(ox + 16) + "," + Num((y0 + y1) / 2) +
           ") rotate(-90)\" text-anchor=\"middle\" font-size=\"12\">" + Escape(panel.yLabel) +
           "</text>\n";

    double legendY = y1 + 16;
    for (const PlotSeries& s : panel.series) {
        std::string points;
        for (std::size_t i = 0; i < s.x.size() && i < s.y.size(); ++i) {
            // A skipped point leaves no gap: the line joins its neighbours directly.
            if (std::isfinite(s.x[i]) && std::isfinite(s.y[i]))
                points += Num(px(s.x[i])) + "," + Num(py(s.y[i])) + " ";
        }
        const std::string dash = s.dashed ? " stroke-dasharray=\"6,4\"" : "";
        svg += "<polyline fill=\"none\" stroke=\"" + s.color + "\" stroke-width=\"2\"" + dash +
               " points=\"" + points + "\"/>\n";
        // Dots mark the samples of solid series, and they make a series with a single point
        // visible, which a polyline alone would not.
        if (!s.dashed) {
            for (std::size_t i = 0; i < s.x.size() && i < s.y.size(); ++i) {
                if (std::isfinite(s.x[i]) && std::isfinite(s.y[i]))
                    svg += "<circle cx=\"" + Num(px(s.x[i])) + "\" cy=\"" + Num(py(s.y[i])) +
                           "\" r=\"2.5\" fill=\"" + s.color + "\"/>\n";
            }
        }
        svg += "<line x1=\"" + Num(x0 + 10) + "\" y1=\"" + Num(legendY - 4) + "\" x2=\"" +
               Num(x0 + 34) + "\" y2=\"" + Num(legendY - 4) + "\" stroke=\"" + s.color +
               "\" stroke-width=\"2\"" + dash + "/>\n";
        svg += "<text x=\"" + Num(x0 + 40) + "\" y=\"" + Num(legendY) + "\" font-size=\"11\">" +
               Escape(s.name) + "</text>\n";
        // A series without usable points still takes its legend row.
        legendY += 15;
    }
}

}  // namespace

std::string RenderSvg(const std::string& title, const std::vector<PlotPanel>& panels, int columns)
{
    // Zero or negative would break the divisions and remainders below.
    columns = std::max(1, columns);
    // Rounded up, so 5 panels in 2 columns take 3 rows.
    const int rows = int((panels.size() + std::size_t(columns) - 1) / std::size_t(columns));
    const double width = PanelWidth * columns;
    const double height = TitleHeight + PanelHeight * std::max(1, rows);
    std::string svg = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    svg += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + Num(width) + "\" height=\"" +
           Num(height) + "\" viewBox=\"0 0 " + Num(width) + " " + Num(height) +
           "\" font-family=\"sans-serif\">\n";
    svg += "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n";
    svg += "<text x=\"" + Num(width / 2) + "\" y=\"24\" text-anchor=\"middle\" font-size=\"16\">" +
           Escape(title) + "</text>\n";
    for (std::size_t i = 0; i < panels.size(); ++i) {
        const double ox = PanelWidth * double(int(i) % columns);
        // In 2 columns, the panel at index 3 goes to column 1, row 1, with its corner at (460,
        // 356).
        const double oy = TitleHeight + PanelHeight * double(int(i) / columns);
        RenderPanel(svg, panels[i], ox, oy);
    }
    svg += "</svg>\n";
    return svg;
}

bool WriteTextFile(const std::string& path, const std::string& text)
{
    // Binary mode writes line ends unchanged, and an existing file is replaced. If the path cannot
    // be opened, the write does nothing and the result is false.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    return bool(out);
}
