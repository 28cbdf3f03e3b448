#pragma once

#include <QString>
#include <QWidget>

#include <optional>

// A section's title, with a small bold symbol in the secondary colour in front when given.
class SectionTitle : public QWidget {
public:
    SectionTitle(const QString& title, const std::optional<QString>& symbol, QWidget* parent = nullptr);
};
