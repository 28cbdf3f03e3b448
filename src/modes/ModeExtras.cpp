#include "modes/ModeExtras.h"

#include "platform/ShortcutsFolder.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>

namespace {

// White space and line breaks at both ends.
QString trimmed(const QString& text)
{
    return text.trimmed();
}

QString expandTilde(const QString& path)
{
    if (path == QLatin1String("~"))
        return QDir::homePath();
    if (path.startsWith(QLatin1String("~/")))
        return QDir::homePath() + path.mid(1);
    return path; // "~user" is left as it is
}

} // namespace

ModeExtras::ModeExtras(ShortcutsFolder& shortcuts, Opener opener)
    : m_shortcuts(shortcuts)
    , m_opener(opener ? std::move(opener) : Opener([](const QUrl& url) { return QDesktopServices::openUrl(url); }))
{
}

std::optional<QUrl> ModeExtras::webURL(const QString& text)
{
    const QUrl url(trimmed(text), QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        return std::nullopt;
    if (url.host().isEmpty())
        return std::nullopt;
    return url;
}

std::optional<QString> ModeExtras::normalized(const QString& text)
{
    const QString item = trimmed(text);
    if (item.isEmpty())
        return std::nullopt;
    if (webURL(item))
        return item;
    const QString expanded = expandTilde(item);
    if (expanded.startsWith(QLatin1Char('/')) && QFileInfo::exists(expanded))
        return expanded;
    if (!item.contains(QLatin1Char(' ')) && !item.contains(QLatin1Char(':')) && item.contains(QLatin1Char('.'))) {
        const QString secure = QStringLiteral("https://") + item;
        if (webURL(secure))
            return secure;
    }
    return std::nullopt;
}

QString ModeExtras::title(const QString& item)
{
    if (webURL(item)) {
        QString label = item;
        label.remove(QStringLiteral("https://"));
        return label;
    }
    // The last component, also of a path that ends in "/".
    QString path = item;
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return QFileInfo(path).fileName().isEmpty() ? path : QFileInfo(path).fileName();
}

void ModeExtras::shortcutNames(std::function<void(const QStringList&)> done)
{
    m_shortcuts.list(std::move(done));
}

void ModeExtras::runShortcut(const QString& name)
{
    m_shortcuts.run(name);
}

void ModeExtras::run(const Mode& mode)
{
    for (const QString& item : mode.openItems.value_or(QStringList{})) {
        if (const std::optional<QUrl> url = webURL(item)) {
            m_opener(*url);
            continue;
        }
        // The item exactly as stored: no trimming, no "~".
        if (!item.isEmpty() && QFileInfo::exists(item))
            m_opener(QUrl::fromLocalFile(QFileInfo(item).absoluteFilePath()));
    }
    if (mode.shortcutName && !mode.shortcutName->isEmpty())
        runShortcut(*mode.shortcutName);
}
