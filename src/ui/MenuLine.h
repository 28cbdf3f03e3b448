#pragma once

#include <QString>
#include <QWidget>

#include <optional>

class OneLine;
class QLabel;
class SymbolImage;

// The content of one action row of the popover: a symbol in a frame of fixed width, the title
// and, at the row's end, an optional hot-key hint. It only draws; the row around it (a
// HoverRow) takes the clicks. Every symbol frame is equally wide, so titles line up whether or
// not a row has a hint. The title and hint are shown as given (already translated and
// composed by the caller), as plain text; a hint whose key does not work here is struck
// through (KeyHint). The hint keeps its whole width; a title too long for the room left
// beside it ends in an ellipsis.
class MenuLine final : public QWidget {
public:
    static constexpr int symbolWidth = 18;
    static constexpr int spacing = 8;

    MenuLine(const QString& icon, const QString& title, const std::optional<QString>& shortcut,
             bool shortcutWorks = true, QWidget* parent = nullptr);

    const QString& icon() const { return m_icon; }
    OneLine* title() const { return m_title; }
    // The hint; nothing when the row has none.
    QLabel* shortcutLabel() const { return m_shortcut; }

private:
    QString m_icon;
    OneLine* m_title;
    QLabel* m_shortcut = nullptr;
};
