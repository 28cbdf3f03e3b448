#pragma once

#include <QString>
#include <QToolButton>

// A borderless button that shows a symbol in the secondary text colour of its palette (also
// after the appearance changes), with a tooltip that is its accessible name as well.
class SymbolButton final : public QToolButton {
public:
    SymbolButton(const QString& symbol, const QString& toolTip, QWidget* parent = nullptr);

    static constexpr int symbolSize = 14;

protected:
    void changeEvent(QEvent* event) override;

private:
    void updateIcon();

    QString m_symbol;
};
