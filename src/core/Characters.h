#pragma once

#include <QString>
#include <QStringList>

// Text counted in user-perceived characters (extended grapheme clusters): a flag, an emoji with
// a skin tone or a joined family counts as one and is never cut apart.
namespace Characters {

// Every character of `text`, in order.
QStringList split(const QString& text);
// The first `count` characters of `text` (all of it when it has fewer).
QString leading(const QString& text, qsizetype count);
// The last `count` characters of `text` (all of it when it has fewer).
QString trailing(const QString& text, qsizetype count);
// `text` with at most `most` combining marks in a row: each further mark stacked on the same
// letter is dropped. Marks drawn on one letter by the thousand smear over the lines around it;
// no script needs more than a few.
QString withMarksCapped(const QString& text, int most);

} // namespace Characters
