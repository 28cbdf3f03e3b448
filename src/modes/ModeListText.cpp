#include "modes/ModeListText.h"

#include <QHash>

#include <optional>

QByteArray ModeListText::text(const QList<Mode>& modes)
{
    // Modes are mostly where they were (an edit, an append); after a move or a removal they are
    // found by id. Built only when first needed.
    std::optional<QHash<QUuid, qsizetype>> earlier;
    const auto kept = [&](qsizetype position, const Mode& mode) -> const QByteArray* {
        if (position < m_modes.size() && m_modes.at(position) == mode)
            return &m_texts.at(position);
        if (!earlier) {
            earlier.emplace();
            earlier->reserve(m_modes.size());
            for (qsizetype k = m_modes.size() - 1; k >= 0; --k)
                earlier->insert(m_modes.at(k).id, k);
        }
        const auto found = earlier->constFind(mode.id);
        if (found != earlier->cend() && m_modes.at(*found) == mode)
            return &m_texts.at(*found);
        return nullptr;
    };

    QList<QByteArray> texts;
    texts.reserve(modes.size());
    qsizetype length = 2;
    for (qsizetype i = 0; i < modes.size(); ++i) {
        const QByteArray* known = kept(i, modes.at(i));
        texts.append(known ? *known : Mode::encode(modes.at(i)));
        length += texts.constLast().size() + 1;
    }
    m_modes = modes;
    m_texts = texts;
    return Mode::joinEncoded(m_texts, length);
}
