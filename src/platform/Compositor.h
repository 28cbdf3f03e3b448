#pragma once

// Whether the desktop composites windows, so that translucent windows show what lies behind
// them and rounded corners come out clean. Main thread (it asks the display Qt uses).
class Compositor {
public:
    static bool isRunning();
};
