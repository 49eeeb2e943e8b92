// A small SVG line-chart writer for the benchmark's results: a grid of panels, each with
// linear axes, a few series of points and a legend. No dependencies beyond the standard library.
#pragma once

#include <string>
#include <vector>

struct PlotSeries {
    std::string name;
    std::string color;  // any SVG colour, e.g. "#1f77b4"
    bool dashed;
    std::vector<double> x;
    std::vector<double> y;
};

struct PlotPanel {
    std::string title;
    std::string xLabel;
    std::string yLabel;
    std::vector<PlotSeries> series;
};

// The panels laid out `columns` to a row under a common title. Non-finite points are skipped.
std::string RenderSvg(const std::string& title, const std::vector<PlotPanel>& panels, int columns);
bool WriteTextFile(const std::string& path, const std::string& text);
