#pragma once

#include <QString>
#include <QWidget>

#include <optional>

class QScrollArea;
class QVBoxLayout;

// One group of a form in the grouped style: rows on a rounded card of the base colour, with
// a hairline between each two rows that are shown. Rows come and go by being shown or hidden;
// the hairlines follow. Rows are laid out with the form's row margins.
class FormGroup : public QWidget {
public:
    explicit FormGroup(QWidget* parent = nullptr);

    // Adds `row` at the bottom; the group owns it. Returns it.
    QWidget* addRow(QWidget* row);
    // Puts `row` at `index` among the rows (hidden ones count); the group owns it. Returns it.
    QWidget* insertRow(int index, QWidget* row);

    // A row of `label` on the left and `control` at the right edge, centred on each other.
    static QWidget* labelledRow(QWidget* label, QWidget* control);
    // A row that holds `content` across its whole width.
    static QWidget* wideRow(QWidget* content);

    // A section of a form: `title` (with `symbol` in front) over the body (as a rule a group),
    // or the body alone.
    static QWidget* section(QWidget* body, const std::optional<QString>& title = std::nullopt,
                            const std::optional<QString>& symbol = std::nullopt);

    // A page's form in a vertical scroll area, both on the window's colour rather than the
    // scroll area's base; the area owns the form.
    static QScrollArea* scrolling(QWidget* form);

    static constexpr int radius = 8;
    static constexpr int rowPadding = 10;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QVBoxLayout* m_rows;
};
