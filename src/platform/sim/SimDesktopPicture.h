#pragma once

#include "platform/DesktopPicture.h"

#include <QHash>

// Desktop pictures kept in memory, one per screen, each screen its own monitor ("monitor0",
// …); every change is accepted.
class SimDesktopPicture final : public DesktopPicture {
public:
    QString monitor(int screen) override { return QStringLiteral("monitor%1").arg(screen); }
    std::optional<QString> picture(int screen) override
    {
        const auto found = m_pictures.constFind(screen);
        return found == m_pictures.cend() ? std::nullopt : std::optional<QString>(*found);
    }
    bool setPicture(int screen, const QString& path) override
    {
        m_pictures.insert(screen, path);
        return true;
    }

private:
    QHash<int, QString> m_pictures;
};
