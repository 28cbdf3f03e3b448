#include "modes/ModeExtras.h"

#include "platform/ShortcutsFolder.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QRegularExpression>

#include <algorithm>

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

// Folders whose entries are the running system rather than the user's files.
bool isSystemPath(const QString& path)
{
    for (const QLatin1StringView root : {QLatin1StringView("/proc"), QLatin1StringView("/sys"), QLatin1StringView("/dev")}) {
        if (path == root || path.startsWith(root + QLatin1Char('/')))
            return true;
    }
    return false;
}

// Whether the clean absolute `path` is the folder `home` or lies below it with no hidden
// component (a name starting with ".") on the way. No home, or "/" as home, holds nothing.
bool isVisibleWithin(const QString& path, const QString& home)
{
    if (home.isEmpty() || home == QLatin1String("/"))
        return false;
    if (path == home)
        return true;
    if (!path.startsWith(home + QLatin1Char('/')))
        return false;
    const QStringList parts = path.mid(home.size() + 1).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    return std::none_of(parts.cbegin(), parts.cend(), [](const QString& part) { return part.startsWith(QLatin1Char('.')); });
}

// A dotted IPv4 address in any of the forms resolvers accept ("127.1", "0x7f.1", "2130706433"),
// as one number; nothing for any other host.
std::optional<quint32> ipv4Number(const QString& host)
{
    const QStringList parts = host.split(QLatin1Char('.'));
    if (parts.isEmpty() || parts.size() > 4)
        return std::nullopt;
    QList<quint64> numbers;
    for (const QString& part : parts) {
        bool ok = false;
        const quint64 number = part.toULongLong(&ok, 0); // decimal, 0x hexadecimal, 0 octal
        if (!ok || part.startsWith(QLatin1Char('+')) || part.startsWith(QLatin1Char('-')))
            return std::nullopt;
        numbers.append(number);
    }
    quint64 value = 0;
    for (qsizetype i = 0; i + 1 < numbers.size(); ++i) {
        if (numbers[i] > 255)
            return std::nullopt;
        value |= numbers[i] << (8 * (3 - i));
    }
    const int lastBits = 8 * (5 - static_cast<int>(numbers.size()));
    if (lastBits < 64 && numbers.last() >= (quint64(1) << lastBits))
        return std::nullopt;
    return static_cast<quint32>(value | numbers.last());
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

bool ModeExtras::isThisMachine(const QUrl& url)
{
    QString host = url.host().toLower();
    while (host.endsWith(QLatin1Char('.')))
        host.chop(1);
    // The names the usual hosts files give the loopback addresses.
    for (const QLatin1StringView name : {QLatin1StringView("localhost"), QLatin1StringView("localhost.localdomain"),
                                         QLatin1StringView("ip6-localhost"), QLatin1StringView("ip6-loopback")}) {
        if (host == name)
            return true;
    }
    if (host.endsWith(QLatin1String(".localhost")))
        return true;
    std::optional<quint32> ipv4;
    if (host.contains(QLatin1Char(':'))) {
        QHostAddress address;
        if (!address.setAddress(host))
            return true; // an address nobody can judge is not trusted to be elsewhere
        const Q_IPV6ADDR bytes = address.toIPv6Address();
        auto zeros = [&bytes](int from, int to) {
            return std::all_of(bytes.c + from, bytes.c + to, [](quint8 byte) { return byte == 0; });
        };
        auto ones = [&bytes](int at) { return bytes[at] == 0xff && bytes[at + 1] == 0xff; };
        // An IPv4 address in IPv6 form: compatible (::a.b.c.d, which takes in :: and ::1),
        // mapped (::ffff:a.b.c.d) or translated (::ffff:0:a.b.c.d).
        if (!(zeros(0, 12) || (zeros(0, 10) && ones(10)) || (zeros(0, 8) && ones(8) && zeros(10, 12))))
            return false;
        ipv4 = quint32(bytes[12]) << 24 | quint32(bytes[13]) << 16 | quint32(bytes[14]) << 8 | quint32(bytes[15]);
    } else {
        ipv4 = ipv4Number(host);
    }
    // 127.0.0.0/8 is the loopback network; 0.0.0.0/8 means "this host" to whoever connects.
    return ipv4 && ((*ipv4 >> 24) == 127 || (*ipv4 >> 24) == 0);
}

std::optional<QString> ModeExtras::importedItem(const QString& text)
{
    const QString item = trimmed(text);
    if (item.isEmpty() || item.contains(QChar(0)))
        return std::nullopt;
    if (const std::optional<QUrl> url = webURL(item)) {
        // The authority as written, so that even an empty "user@" is seen.
        const qsizetype start = item.indexOf(QLatin1String("://")) + 3;
        const QString authority = item.mid(start).section(QRegularExpression(QStringLiteral("[/?#]")), 0, 0);
        if (!url->userInfo().isEmpty() || authority.contains(QLatin1Char('@')) || isThisMachine(*url))
            return std::nullopt;
        return item;
    }
    if (!item.startsWith(QLatin1Char('/')))
        return std::nullopt;
    const QFileInfo info(item);
    // The place the path leads to, links followed, so a link into /proc is judged as /proc.
    const QString target = info.canonicalFilePath();
    const QString written = QDir::cleanPath(item);
    if (target.isEmpty() || isSystemPath(written) || isSystemPath(target))
        return std::nullopt;
    // The user's own files only, and none they keep out of sight: both as written and where
    // the links lead.
    const QString home = QDir::cleanPath(QDir::homePath());
    const QString realHome = QDir(home).canonicalPath();
    if (!(isVisibleWithin(written, home) || isVisibleWithin(written, realHome)) || !isVisibleWithin(target, realHome))
        return std::nullopt;
    if (info.isDir())
        return item;
    if (!info.isFile())
        return std::nullopt;
    constexpr QFile::Permissions runnable = QFile::ExeOwner | QFile::ExeUser | QFile::ExeGroup | QFile::ExeOther;
    if (info.permissions() & runnable)
        return std::nullopt;
    for (const QString& name : {item, target}) {
        if (name.endsWith(QLatin1String(".desktop"), Qt::CaseInsensitive))
            return std::nullopt;
    }
    return item;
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
