#pragma once

#include "modes/Mode.h"

#include <QByteArray>
#include <QList>

// The mode list's compact JSON text as the store writes it, kept per mode: a mode equal to one
// the text was last made for keeps its encoded text, so a save after one edit encodes one mode,
// whatever the length of the list. Main thread (the store's).
class ModeListText {
public:
    // Byte for byte Mode::encodeList(modes).
    QByteArray text(const QList<Mode>& modes);

private:
    QList<Mode> m_modes; // what m_texts were made for
    QList<QByteArray> m_texts;
};
