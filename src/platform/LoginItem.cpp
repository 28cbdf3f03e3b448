#include "platform/LoginItem.h"

#include "platform/StoredFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <glib.h>

#include <memory>

namespace {

const char* const entryGroup = "Desktop Entry";

// GIO makes sure the command's first word is a program before it turns "%%" into "%", so it
// refuses an entry whose program path holds a "%" (the session managers of GNOME and its
// relatives read entries through GIO). Such a path is handed to env instead, which GIO finds.
// env would take a word with "=" for a variable, so such a path goes without it.
const QString envProgram = QStringLiteral("/usr/bin/env");

struct KeyFileDeleter {
    void operator()(GKeyFile* file) const { g_key_file_free(file); }
};
using KeyFile = std::unique_ptr<GKeyFile, KeyFileDeleter>;

// Inside a quoted argument these four stand for themselves only after a backslash.
bool reservedInQuotes(QChar c)
{
    return c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\');
}

// A string value of a key file: backslashes doubled and the control characters a line cannot
// hold written as escapes.
QString keyFileString(const QString& value)
{
    QString escaped;
    escaped.reserve(value.size() + 8);
    for (const QChar c : value) {
        if (c == QLatin1Char('\\'))
            escaped += QStringLiteral("\\\\");
        else if (c == QLatin1Char('\n'))
            escaped += QStringLiteral("\\n");
        else if (c == QLatin1Char('\t'))
            escaped += QStringLiteral("\\t");
        else if (c == QLatin1Char('\r'))
            escaped += QStringLiteral("\\r");
        else
            escaped += c;
    }
    return escaped;
}

bool samePath(const QString& a, const QString& b)
{
    if (a == b)
        return true;
    const QString canonical = QFileInfo(a).canonicalFilePath();
    return !canonical.isEmpty() && canonical == QFileInfo(b).canonicalFilePath();
}

} // namespace

LoginItem::LoginItem(QString entryPath, QString program)
    : m_entryPath(std::move(entryPath))
    , m_program(std::move(program))
{
}

QString LoginItem::execValue(const QString& program)
{
    const bool throughEnv = program.contains(QLatin1Char('%')) && !program.contains(QLatin1Char('='));
    QString quoted = throughEnv ? envProgram + QStringLiteral(" \"") : QStringLiteral("\"");
    for (const QChar c : program) {
        if (reservedInQuotes(c))
            quoted += QLatin1Char('\\');
        if (c == QLatin1Char('%'))
            quoted += QLatin1Char('%'); // a literal "%" is written "%%" wherever it stands
        quoted += c;
    }
    quoted += QLatin1Char('"');
    return keyFileString(quoted);
}

std::optional<QString> LoginItem::commandProgram(const QString& exec)
{
    // Field codes first, as session managers do: "%%" is a percent sign, every other code
    // stands for arguments this entry never gets at log-in.
    QString expanded;
    for (qsizetype i = 0; i < exec.size(); ++i) {
        if (exec.at(i) != QLatin1Char('%')) {
            expanded += exec.at(i);
            continue;
        }
        if (i + 1 < exec.size() && exec.at(i + 1) == QLatin1Char('%'))
            expanded += QLatin1Char('%');
        ++i;
    }
    gint count = 0;
    gchar** arguments = nullptr;
    if (!g_shell_parse_argv(expanded.toUtf8().constData(), &count, &arguments, nullptr))
        return std::nullopt;
    std::optional<QString> program;
    const int first = count > 1 && QString::fromUtf8(arguments[0]) == envProgram ? 1 : 0;
    if (count > first && arguments[first][0] != '\0')
        program = QString::fromUtf8(arguments[first]);
    g_strfreev(arguments);
    return program;
}

bool LoginItem::isEnabled() const
{
    KeyFile file(g_key_file_new());
    if (!g_key_file_load_from_file(file.get(), QFile::encodeName(m_entryPath).constData(), G_KEY_FILE_NONE, nullptr))
        return false;
    if (g_key_file_get_boolean(file.get(), entryGroup, "Hidden", nullptr) == TRUE)
        return false;
    gchar* exec = g_key_file_get_string(file.get(), entryGroup, "Exec", nullptr);
    if (!exec)
        return false;
    const std::optional<QString> program = commandProgram(QString::fromUtf8(exec));
    g_free(exec);
    return program && samePath(*program, m_program);
}

bool LoginItem::setEnabled(bool on)
{
    if (!on)
        return !QFileInfo::exists(m_entryPath) || QFile::remove(m_entryPath);

    if (!QDir().mkpath(QFileInfo(m_entryPath).absolutePath()))
        return false;
    const QByteArray entry = QByteArrayLiteral("[Desktop Entry]\n"
                                               "Type=Application\n"
                                               "Name=Quorvant\n"
                                               "Exec=")
                           + execValue(m_program).toUtf8()
                           + QByteArrayLiteral("\n"
                                               "Icon=quorvant\n"
                                               "Terminal=false\n");
    return !StoredFile::replace(m_entryPath, entry);
}
