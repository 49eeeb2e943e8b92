// The golden cases: the pictures the demo is held to, each one's model, options and frame
// count, listed once in the golden folder's cases.json beside the pictures (name.png) and the
// renderer they were made with (renderer.txt). The end-to-end suite renders them from the
// source tree; --validate from the folder installed with the data files.
#pragma once

#include <string>
#include <vector>

struct GoldenCase {
    std::string name;                  // the picture is name.png
    std::string model;                 // torus or terrain
    std::vector<std::string> options;  // further options that change the picture
    int frames = 0;                    // the picture is the last of these frames
};

// Reads the list; false with the reason in *error when the file cannot be read or is not a
// list of such records (a name of letters, digits and '-', a model, a frame count from 1).
bool ReadGoldenCases(const std::string& path, std::vector<GoldenCase>* cases, std::string* error);

// The demo's arguments that draw the case's picture at width x height into `screenshot`.
std::vector<std::string> GoldenCaseArguments(const GoldenCase& golden, int width, int height,
                                             const std::string& screenshot);
