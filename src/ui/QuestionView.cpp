/*
 * Builds a fixed-width question dialog, with the icon and two wrapped texts above two buttons, and
 * turns the pressed button into the dialog's result. All of it happens in the constructor, from
 * texts the caller has already translated.
 */
#include "ui/QuestionView.h"

#include "ui/Brand.h"
#include "ui/NBButton.h"
#include "ui/Widgets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int padding = 22;
constexpr int iconSize = 48;

// A path such as ~/Applications is never broken after a slash: the line breaks before it.
QString keepingPathsWhole(QString text)
{
    // U+2060 is the word joiner, which has no width and forbids a line break where it stands. The
    // label's text therefore differs from the string passed in: "a/b" becomes four characters.
    return text.replace(QLatin1Char('/'), QStringLiteral("/\u2060"));
}

} // namespace

QuestionView::QuestionView(const QString& message, const QString& informativeText, const QString& action,
                           const QString& decline, QWidget* parent)
    : QDialog(parent)
{
    setSizeGripEnabled(false);
    setFixedWidth(width);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(padding, padding, padding, padding);
    column->setSpacing(18);

    auto* header = new QHBoxLayout;
    header->setSpacing(12);
    header->addWidget(Widgets::applicationIcon(iconSize), 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(6);
    m_message = Widgets::plainLabel(keepingPathsWhole(message), Brand::font(17, QFont::Bold), {.wraps = true});
    m_informative = Widgets::plainLabel(keepingPathsWhole(informativeText), Brand::body(), {.secondary = true, .wraps = true});
    texts->addWidget(m_message);
    texts->addWidget(m_informative);
    // The texts take the width left over: 420 less two paddings of 22, the icon's 48 and the gap
    // of 12 is 316.
    header->addLayout(texts, 1);
    column->addLayout(header);

    auto* answers = new QHBoxLayout;
    answers->setSpacing(12);
    m_decline = new QPushButton(decline);
    // Buttons in a dialog are auto-default unless told otherwise, so with the focus on it this one
    // would take Return away from the action.
    m_decline->setAutoDefault(false);
    answers->addWidget(m_decline, 0, Qt::AlignVCenter);
    m_action = new NBButton(action, NBButtonStyle{Brand::yellow(), Brand::yellowInk()});
    // Return presses it wherever the focus is.
    m_action->setAutoDefault(false);
    m_action->setDefault(true);
    answers->addWidget(m_action, 1, Qt::AlignVCenter);
    column->addLayout(answers);

    connect(m_action, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_decline, &QPushButton::clicked, this, &QDialog::reject);
}
