#pragma once

#include "modes/WindowSnapshot.h"

#include <QAbstractButton>
#include <QList>
#include <QRectF>
#include <QString>

#include <functional>
#include <optional>

class LayoutThumbnail;

// One mode in the quick switcher: a miniature of its layout, its title and, for the first
// nine modes, the hot key that switches to it (struck through when the desktop refused it). The selected row sits on a lavender plate with
// an ink border. The whole row takes clicks and never takes the keyboard focus, which stays in
// the search field. Texts are drawn as plain text, on one line.
class PaletteRow final : public QAbstractButton {
public:
    static constexpr int thumbnailWidth = 44;
    static constexpr int thumbnailHeight = 28;
    static constexpr qreal radius = 7;

    // The mode's name and emoji are shown verbatim; an empty `hint` shows none; `hintWorks`
    // false marks the hint's key as not working here. `bounds` is the area the miniature shows.
    PaletteRow(const QString& name, const std::optional<QString>& symbol, const QString& hint, bool hintWorks,
               const QList<WindowSnapshot>& preview, bool selected, std::function<QRectF()> bounds,
               QWidget* parent = nullptr);

    const QString& title() const { return m_title; }
    const QString& hint() const { return m_hint; }
    bool hintWorks() const { return m_hintWorks; }
    bool isSelected() const { return m_selected; }
    LayoutThumbnail* thumbnail() const { return m_thumbnail; }

    // The title a mode is listed under: its symbol, a blank and its name, or the name alone.
    static QString titleText(const QString& name, const std::optional<QString>& symbol);

    // Where the title and the hint's keys are drawn.
    QRectF titleRect() const;
    QRectF hintRect() const;
    // The name as drawn at the current width.
    QString shownName() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    int hintWidth() const;
    qreal symbolWidth() const;

    QString m_name;
    std::optional<QString> m_symbol;
    QString m_title;
    QString m_hint;
    bool m_hintWorks;
    bool m_selected;
    LayoutThumbnail* m_thumbnail;
};
