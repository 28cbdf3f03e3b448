#pragma once

#include <QPainterPath>
#include <QWidget>

// The background of floating surfaces (the banner). Linux has no system material that blurs
// what lies behind a window, so this is a plain fill of the appearance's window colour, a
// little translucent where a compositor shows it.
class VisualEffect : public QWidget {
public:
    enum class Material {
        hudWindow
    };

    explicit VisualEffect(Material material, QWidget* parent = nullptr);

    // Fills `shape` with the material's colour (for views that paint their own background).
    static void paint(QPainter& painter, const QPainterPath& shape, Material material, const QPalette& palette);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Material m_material;
};
