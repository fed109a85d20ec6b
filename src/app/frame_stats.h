#pragma once
// How smoothly a window run went, scene by scene (--frame-stats FILE): frames a second, and
// the median, 99th percentile and worst of the frames' lengths (from the start of one frame to
// the start of the next, what the eye sees) and of the work in them (input, logic and drawing,
// before the loop waits for the display). Written once, as the run ends:
//
//   {"scenes": [{"scene": 0, "name": "MainMenu", "frames": 600, "seconds": 10.0, "fps": 60.0,
//                "medianMs": 16.7, "p99Ms": 17.9, "worstMs": 21.0,
//                "workMedianMs": 1.2, "workP99Ms": 3.4, "workWorstMs": 9.8, "presented": 41}]}
//
// A scene visited more than once is one entry, in the order the scenes first came.
#include <string>
#include <vector>

namespace app {

class FrameStats {
public:
    // One frame of the scene: its length, the work in it (seconds), and whether it was shown
    // (a frame like the one before is not presented again).
    void frame(int scene, const std::string& name, double seconds, double workSeconds, bool presented);
    bool empty() const { return scenes_.empty(); }
    std::string json() const;
    // Writes json() to the file; false with the reason naming the file.
    bool write(const std::string& path, std::string& error) const;

private:
    struct Scene {
        int index = 0;
        std::string name;
        std::vector<float> ms, workMs;
        long presented = 0;
    };
    std::vector<Scene> scenes_;
};

// The p-th percentile (0..100) of the values, the nearest rank: 0 when there are none.
double percentile(std::vector<float> values, double p);

}  // namespace app
