#pragma once

#include <QPalette>

#include <optional>

class QApplication;
class QWidget;

// Quorvant's own light and dark looks: the Fusion style with a palette of each scheme. The
// program follows the desktop's preference where it can be read; the screenshot run and the
// tests force one scheme (for the whole program or for one widget tree).
class Appearance {
public:
    enum class Scheme {
        light,
        dark
    };

    // The palette of a scheme: window, text and control colours. Brand colours that depend on
    // the appearance are read back from a palette (Brand::isDark).
    static QPalette palette(Scheme scheme);

    // The scheme in force: the forced one, else the desktop's preference, else light.
    static Scheme current();
    // Forces a scheme for the rest of the process (nothing: follow the desktop again). Takes
    // effect at the next apply().
    static void force(std::optional<Scheme> scheme);

    // The room between a text button's label and the outer edge of its frame, on each side.
    static constexpr int buttonSideRoom = 18;

    // Sets the Fusion style and the palette of current() on the application.
    static void apply(QApplication& application);
    // Gives one widget tree the palette of `scheme` (for rendering both looks side by side).
    static void apply(QWidget& widget, Scheme scheme);
};
