#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

#include <optional>

class QLabel;

// A settings-style row label: a small icon tile, then the title and, when given, a detail
// line in the caption font and secondary colour that wraps as far as it needs to.
class RowLabel : public QWidget {
public:
    RowLabel(const QString& title, const QString& symbol, const QColor& tint, const std::optional<QString>& detail,
             QWidget* parent = nullptr);

    QLabel* titleLabel() const { return m_title; }
    QLabel* detailLabel() const { return m_detail; } // null without a detail

private:
    QLabel* m_title;
    QLabel* m_detail = nullptr;
};
